/*
 * Builds the configuration record and copies its logger part into the settings the logger takes;
 * the frame times, the root file and the root actor name are not copied, since the set-up and the
 * frame read them from the record itself.
 */
#include "app/shell/app_cfg_data.h"

namespace {

#ifdef VORAK_LOG_CONSOLE
constexpr bool kConsole = true;
#else
constexpr bool kConsole = false;
#endif

}  // namespace

v3d_CUtilPtr<v3d_CAppCfgData> App_MakeCfgData() {
    v3d_CUtilPtr<v3d_CAppCfgData> cfg = new v3d_CAppCfgData;
    // One build constant drives both switches, so information and error lines reach the console
    // together or not at all.
    cfg->m_Stdout = kConsole;
    cfg->m_Stderr = kConsole;
    return cfg;
}

v3d_CUtilStdIoCfg App_LoggerSettings(const v3d_CAppCfgData& cfg) {
    v3d_CUtilStdIoCfg settings;
    settings.m_Title = "Vorak 3D Player";
    settings.m_AbortErrors = cfg.m_AbortErrors;
    settings.m_Stdout = cfg.m_Stdout;
    settings.m_Stderr = cfg.m_Stderr;
    settings.m_DebugOutput = cfg.m_DebugOutput;
    settings.m_FatalBox = cfg.m_FatalBox;
    settings.m_CodeLocFormat = cfg.m_CodeLocFormat;
    settings.m_LogFormat = cfg.m_LogFormat;
    settings.m_LogFormatInfo = cfg.m_LogFormatInfo;
    settings.m_LogFileName = cfg.m_LogFileName;
    settings.m_LogFileInfo = cfg.m_LogFileInfo;
    settings.m_LogMaxSize = cfg.m_LogMaxSize;
    settings.m_LogBackupName = cfg.m_LogBackupName;
    settings.m_Extra = cfg.m_Extra;
    settings.m_LineFlush = cfg.m_LineFlush;
    return settings;
}
