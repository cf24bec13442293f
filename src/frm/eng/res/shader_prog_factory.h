/// The standard shader-program factory: one driver program per graphics environment and program name,
/// built from the Quilm description in the resource of that name, and renewed when the resource (or a
/// file the driver says the program depends on) changes.
///
/// Ownership: the factory's cache holds no references; a program object lives while a user, or a
/// user's change store through its entry, holds it, and destroys its driver program when it dies. A
/// changed program leaves the cache at once, so the next request builds a new one while the holders of
/// the old one keep it until they let it go. The resource manager is borrowed for the creation only.
///
/// Failure: a missing or unreadable program file leaves the id 0, and such a program counts as valid
/// (users draw without it); the Quilm reader's reports go to the message handler (thrown without one).
/// Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "comp/core/res_mgr.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/shader_prog.h"
#include "util/cont/notify.h"

class v3d_CEngFrmStdShaderProgGfx;

class v3d_CEngFrmStdShaderProgFactory final : public v3d_CEngShaderProgFactory {
public:
    v3d_CEngFrmStdShaderProgFactory(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr);
    ~v3d_CEngFrmStdShaderProgFactory() override;

    void CreateProgGfx(v3d_CUtilPtr<v3d_CEngShaderProgGfx>& result, const v3d_CUtilStr& info,
                       v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& name) override;

    int GetCacheCount() const noexcept { return static_cast<int>(m_cache.size()); }

private:
    friend class v3d_CEngFrmStdShaderProgGfx;
    using Key = std::pair<v3d_CEngGfxEnv*, std::string>;

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    std::map<Key, v3d_CEngFrmStdShaderProgGfx*> m_cache;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
};

class v3d_CEngFrmStdShaderProgGfx final : public v3d_CEngShaderProgGfx {
public:
    /// Reads and builds the program at once.
    v3d_CEngFrmStdShaderProgGfx(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CEngGfxEnv* gfxEnv,
                                v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& name);
    ~v3d_CEngFrmStdShaderProgGfx() override;

    /// The driver's answer for a built program; true without one.
    bool IsValid() override;
    int GetProgId() override { return m_progId; }

    /// Told once when the program changed; the entries handed to users' stores wait here.
    v3d_CUtilNotifyMgr& GetChangeList() noexcept { return m_changes; }
    /// True while the program depends on a watched file.
    bool HasDependencies() const noexcept { return !m_store.IsEmpty(); }

private:
    friend class v3d_CEngFrmStdShaderProgFactory;

    void LeaveCache();
    void OnChanged();

    v3d_CEngFrmStdShaderProgFactory* m_factory = nullptr;
    v3d_CEngFrmStdShaderProgFactory::Key m_key;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilStr m_name;
    int m_progId = 0;
    v3d_CUtilNotifyMgr m_changes;
    v3d_CUtilNotifyStoreObj<v3d_CEngFrmStdShaderProgGfx> m_store;
};

/// The entry a user's change store keeps for a program: it holds the program and is told with the
/// program's change list.
class v3d_CEngFrmStdShaderProgEntry final : public v3d_CUtilNotifyEntry {
public:
    explicit v3d_CEngFrmStdShaderProgEntry(v3d_CEngFrmStdShaderProgGfx* prog) : m_prog(prog) {}

private:
    v3d_CUtilPtr<v3d_CEngFrmStdShaderProgGfx> m_prog;
};
