/// The application root: the top of the actor tree and the one actor the frame talks to.
///
/// It is two actors. The inner root (`zt_CAppRootInt`) reads the root configuration file through the
/// environment's resource manager, creates the root name scope, registers itself there under the
/// file's "name", creates the one child from which the configured tree grows, steps that child every
/// frame and answers a small vocabulary: the default configuration ("get_config"), "quit", resource
/// refreshes, frame-time control and user reports. The outer root (`zt_CAppRoot`) is a delegate that
/// forwards every call to the actor the file names as "deleg_target" and hands its steps to the inner
/// root, which it owns.
///
/// The root configuration file is Quilm text with exactly the string fields "scope", "name",
/// "deleg_target", "child_type" and the chunk "child_param". A file that cannot be opened is reported
/// as such, and so is a set-up that ends without a child; the caller then runs no frame. "fatal_error"
/// throws, and nothing here catches. Main thread only.
#pragma once

#include <deque>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

inline constexpr v3d_UtilMsgDef kAppRootNoEnv{"app/root/app_root.no_root_env",
                                              "[0:]Root actor: No environment assigned."};
inline constexpr v3d_UtilMsgDef kAppRootNoConfig{"app/root/app_root.no_root_config",
                                                 "[0:]Root actor: The root configuration \"[1]\" was not found."};
inline constexpr v3d_UtilMsgDef kAppRootNoChild{
    "app/root/app_root.no_child", "[0:]Root actor: No actor tree was built from \"[1]\"; nothing to run."};
inline constexpr v3d_UtilMsgDef kAppRootIgnoreFrameTime{"app/root/app_root.ignore_frametime",
                                                        "Ignoring frame time of [0]."};
inline constexpr v3d_UtilMsgDef kAppRootUserInfo{"app/root/app_root.report_user_info", "Reporting user info: [#0]"};
inline constexpr v3d_UtilMsgDef kAppRootUserError{"app/root/app_root.report_user_error", "Reporting user error: [#0]"};
inline constexpr v3d_UtilMsgDef kAppRootFatalUserError{"app/root/app_root.fatal_user_error", "Fatal user error: [#0]"};

class zt_CAppRootInt final : public v3d_CFrmActor {
public:
    zt_CAppRootInt(const v3d_CUtilStr& name, v3d_CFrmEnv* env);
    ~zt_CAppRootInt() override;

    /// Tears a previous tree down, reads the file and builds the tree; see the contract above.
    void SetupRoot(const v3d_CUtilStr& path);
    /// `DoneActor` on the child, then lets it go.
    void ReleaseChild();

    void SetDefaultConfig(v3d_CUtilQlmChunkPtr config) { m_defaultConfig = std::move(config); }
    void SetContextObj(v3d_CCompObj* obj) { m_ctxObj = obj; }
    void SetFixedFrameTime(float seconds) noexcept { m_fixedFrameTime = seconds; }
    bool IsQuitRequested() const noexcept { return m_quit; }
    v3d_CFrmActor* GetChild() const noexcept { return m_child.Get(); }
    v3d_CFrmActor* GetDelegTarget() const noexcept { return m_target.Get(); }
    /// The root scope, null before the set-up has read a file.
    v3d_CFrmAdmin* GetScope() const noexcept { return m_scope.Get(); }

    /// Act on the root scope: its dump, its names, and the plain look-up of a name in it.
    void DumpInfo(v3d_FrmLines& lines) override;
    void GetChildNames(v3d_FrmLines& lines) override;
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override;
    /// Statistics, queued refreshes, then the child's step, unless a refresh or "ignore_frame_time"
    /// asks to skip this frame.
    void Action(float frameTime) override;

    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilQlmChunkPtr chunkCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

private:
    /// The root file's chunk; null after the missing file has been reported.
    v3d_CUtilQlmChunkPtr LoadRootConfig(const v3d_CUtilStr& path);
    void RunRefreshes();

    v3d_CUtilPtr<v3d_CCompObj> m_ctxObj;
    v3d_CUtilQlmChunkPtr m_defaultConfig;
    v3d_CUtilStr m_cmdLineOpt;
    int m_cmdLineArg = 0;
    float m_fixedFrameTime = 0;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_FrmActorPtr m_child;
    bool m_quit = false;
    bool m_ignoreFrame = false;
    bool m_refreshAll = false;
    std::deque<v3d_CUtilStr> m_refreshQueue;
};

class zt_CAppRoot final : public v3d_CFrmDeleg {
public:
    /// Makes the inner root with the same name and environment.
    zt_CAppRoot(const v3d_CUtilStr& name, v3d_CFrmEnv* env);

    void SetDefaultConfig(v3d_CUtilQlmChunkPtr config) { m_inner->SetDefaultConfig(std::move(config)); }
    /// The inner root's set-up, then its delegation target becomes this delegate's target and local
    /// target (none when it was not found).
    void Setup(const v3d_CUtilStr& path);

    zt_CAppRootInt* GetInner() const noexcept { return m_inner.Get(); }

    void Action(float frameTime) override;

private:
    v3d_CUtilPtr<zt_CAppRootInt> m_inner;
};
