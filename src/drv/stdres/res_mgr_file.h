/// The file resource manager ("drv_stdres.resmgr_file"): serves each resource name as the file of that
/// relative path below a reference directory.
///
///     type "drv_stdres.resmgr_file"
///     param { name_prefix "res:" ref_dir "[appdir]data" strict_filename 0 file_cache_size 65536 }
///
/// Names are looked up as the disk layer does (platform/file_system.h): either slash separates, and each
/// component is found in any letter case, unless "strict_filename" asks for the case as written. Unless
/// "allow_any_filename" is set, a name that is absolute, or that climbs out of the reference directory,
/// is refused with an error and no file is touched. The stream handed out is named by the name prefix
/// and the name, and owns its file; it keeps no reference to the manager. A missing file is the file
/// layer's error report when the caller calls it an error, else silent. Every report goes to the handler
/// given to `Init` (thrown without one). The manager has no change notification: watchers are ignored,
/// and `Done`, `Step`, `RefreshAll` and `Refresh` do nothing.
#pragma once

#include <cstdint>

#include "comp/core/module.h"
#include "comp/core/res_mgr.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef kDrvStdResNameGoesBack{"drv_imp/stdres/drv_stdres_file.name_goes_back",
                                                       "[0:]Resource name \"[1]\" goes back."};
inline constexpr v3d_UtilMsgDef kDrvStdResNameIsAbs{"drv_imp/stdres/drv_stdres_file.name_is_abs",
                                                    "[0:]Resource name \"[1]\" is an absolute path."};
inline constexpr v3d_UtilMsgDef kDrvStdResFileLogFound{"drv_imp/stdres/drv_stdres_file.log_found",
                                                       "[0:]Resource file \"[1]\" opened, [2] bytes. "};
inline constexpr v3d_UtilMsgDef kDrvStdResFileLogNotFound{"drv_imp/stdres/drv_stdres_file.log_not_found",
                                                          "[0:]Resource file \"[1]\" not found. "};

/// Why a resource name is refused before any file is opened.
enum class v3d_DrvStdResNameFault { None, GoesBack, IsAbsolute };

/// Checks the name as the caller wrote it: a name that begins with ".." goes back; one that begins with
/// a slash or a backslash, or with a letter and ":", is absolute. Then the same name once normalised:
/// one whose ".." steps climb above its start goes back ("a/../../x"), one that normalises to an
/// absolute path is absolute ("a/../\\x"). "a/../x" passes.
v3d_DrvStdResNameFault v3d_DrvStdResCheckName(std::string_view name) noexcept;

class v3d_CDrvStdResResMgrFile final : public v3d_CDrvResMgr {
public:
    /// The environment supplies the directories of the placeholders in "ref_dir"; null leaves them empty.
    explicit v3d_CDrvStdResResMgrFile(v3d_CCompModuleEnv* env = nullptr) : m_env(env) {}

    /// Reads the settings; "ref_dir" is expanded, then made absolute against the current directory
    /// (empty means the current directory now).
    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn,
              v3d_CUtilQlmChunk* settings) override;
    void Done() override {}
    void Step() override {}
    /// Final is always true.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher,
                     const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                     v3d_DrvResGenerosity generosity) override;
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    const v3d_CUtilStr& GetRefDir() const noexcept { return m_refDir; }
    const v3d_CUtilStr& GetNamePrefix() const noexcept { return m_namePrefix; }

private:
    /// False after reporting why the name is refused.
    bool AdmitName(const v3d_CUtilStr& info, const v3d_CUtilStr& name);
    int OpenFlags(bool missingIsError) const noexcept;

    v3d_CUtilPtr<v3d_CCompModuleEnv> m_env;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_namePrefix;
    v3d_CUtilStr m_refDir;
    bool m_allowAnyFilename = false;
    bool m_strictFilename = false;
    std::int32_t m_fileCacheSize = 0;
    bool m_enableLog = false;
};
