/// The view context actor ("mod_engbase.viewctx"): makes the engine's view context over each client
/// image it is handed ("set_clientimageobj") for the configured graphics environment, and hands that
/// view context to its targets, normally view ports, with "set_viewctxobj".
///
///     type "mod_engbase.viewctx"
///     param { name "vc" gfxenv "gfxenv" targets "viewport_world" }
///
/// A new hand-over releases the previous view context before the targets hear of the next; a null
/// object, one of another class, or an environment without a driver gives the targets a null view
/// context. "complete" has every instance of the image prepare its draw batches now rather than when
/// first drawn.
///
/// Ownership: the actor holds its scope, the environment and the view context; targets and the image
/// are watched. A target name not found is reported with its file position and keeps an empty slot,
/// which hand-overs skip. Main thread only.
#pragma once

#include "eng/interf/access_gfx.h"
#include "eng/interf/client_image.h"
#include "eng/interf/gfx_env.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/cont/array.h"

class v3d_CModEngBaseViewCtx final : public v3d_CFrmActor {
public:
    v3d_CModEngBaseViewCtx() noexcept;
    ~v3d_CModEngBaseViewCtx() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    v3d_CEngViewCtx* GetViewCtx() const noexcept { return m_viewCtx.Get(); }
    v3d_CEngGfxEnv* GetGfxEnv() const noexcept { return m_gfxEnv.Get(); }
    int GetTargetCount() const noexcept { return m_targets.GetCount(); }

private:
    void Complete();
    /// Takes the client image (an `v3d_CEngClientImage`, else none), makes its view context and hands
    /// that to every target.
    void SetClientImage(v3d_CFrmActor* sender, v3d_CCompObj* param);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngViewCtx> m_viewCtx;
    v3d_CUtilArray<v3d_CUtilEye<v3d_CFrmActor>> m_targets;
    v3d_CUtilEye<v3d_CEngClientImage> m_image;
};
