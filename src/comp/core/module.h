/// Modules: the entry through which a module is admitted and yields its factory, the entry function
/// each module exports, and the environment handed to every module's factory.
///
/// Each module has one static entry, built on the first call of its entry function and alive until the
/// process ends; it is not counted. The entry function answers that entry only to a caller built with
/// the same build tag, and null to any other, which is how code of another version is kept out.
/// The module environment is counted: a factory whose components need its directories keeps a
/// reference. The application shell creates and fills it.
#pragma once

#include "comp/core/factory.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// Handed to every entry function; compared with its terminating zero.
inline constexpr const char* v3d_CompBuildTag = "cvsds5o_h82m9b_fwin32vc7x1release";
/// What every module entry answers to `GetBuildId`.
inline constexpr const char* v3d_CompBuildId =
    "vorak3d_v4x10x1a_t93x4u_c93x4a_lumbrix_win32_vc7x1_release_fwin32vc7x1release";

/// The directories the placeholders "[homedir]", "[appdir]" and "[dllbasedir]" stand for; empty when
/// not set.
class v3d_CCompModuleEnv : public v3d_CUtilPtrBase {
public:
    v3d_CUtilStr m_HomeDir;
    v3d_CUtilStr m_AppDir;
    v3d_CUtilStr m_ModuleBaseDir;
};

class v3d_CCompModuleEntry {
public:
    v3d_CCompModuleEntry() = default;
    v3d_CCompModuleEntry(const v3d_CCompModuleEntry&) = delete;
    v3d_CCompModuleEntry& operator=(const v3d_CCompModuleEntry&) = delete;
    virtual ~v3d_CCompModuleEntry() = default;

    /// As "mod_core".
    virtual v3d_CUtilStr GetModuleName() const = 0;
    /// `v3d_CompBuildId` for every module of this system.
    virtual v3d_CUtilStr GetBuildId() const;
    /// A new factory of the module; reserved is always 0.
    virtual v3d_CUtilPtr<v3d_CCompFactory> CreateFactory(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         v3d_CCompModuleEnv* env, int reserved) = 0;
};

/// A module's exported function: its entry for the right build tag, else null.
using v3d_CompModuleEntryFn = v3d_CCompModuleEntry* (*)(const char* buildTag);

/// True when the text is exactly the build tag (a null text is not).
bool v3d_CompMatchBuildTag(const char* buildTag) noexcept;
