/// The application configuration record: the program's fixed settings for the logger, the frame clock
/// and the root configuration file. It is built in code, never read from a file; the set-up gives it
/// the values below and the application record holds it for the whole run.
///
/// Every log output is off, so a run shows nothing and only counts its errors, unless the build turns
/// on the console switches (the CMake option VORAK_LOG_CONSOLE, on in the project's presets).
#pragma once

#include <cstdint>

#include "util/base/ptr.h"
#include "util/base/std_io.h"
#include "util/base/str.h"

class v3d_CAppCfgData : public v3d_CUtilPtrBase {
public:
    /// The logger writes information lines to standard output.
    bool m_Stdout = false;
    /// The logger writes error and fatal lines to standard error.
    bool m_Stderr = false;
    bool m_DebugOutput = false;
    /// A fatal message shows the "Fatal Exception" box.
    bool m_FatalBox = true;
    /// The log file settings, as the logger takes them; an empty file name writes no log file.
    v3d_CUtilStr m_CodeLocFormat;
    v3d_CUtilStr m_LogFormat;
    v3d_CUtilStr m_LogFormatInfo;
    v3d_CUtilStr m_LogFileName;
    v3d_CUtilStr m_LogFileInfo;
    std::int32_t m_LogMaxSize = 0;
    v3d_CUtilStr m_LogBackupName;
    v3d_CUtilStr m_Extra;
    bool m_LineFlush = false;
    /// An error is also logged as fatal and thrown.
    bool m_AbortErrors = false;
    /// Seconds; the frame clamps its measured time to this when it is above 0.
    float m_MaxFrameTime = 0.5f;
    /// Seconds; above 0 the root steps its child with this time instead of the frame time.
    float m_FixedFrameTime = 0;
    v3d_CUtilStr m_RootConfigFile = "data/config/client/main.cdr";
    /// The name both application root actors are created with.
    v3d_CUtilStr m_RootActorName;
};

/// The record with the program's values, the console switches as the build sets them.
v3d_CUtilPtr<v3d_CAppCfgData> App_MakeCfgData();
/// What the logger is configured with: the title "Vorak 3D Player", then the record's switches and log
/// file settings.
v3d_CUtilStdIoCfg App_LoggerSettings(const v3d_CAppCfgData& cfg);
