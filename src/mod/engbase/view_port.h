/// The view port ("mod_engbase.viewport"): the actor through which a configured scene is drawn. It
/// owns one standard render context, fills that context's view record from its configuration, changes
/// single fields of it on commands, takes the camera as its transformation, and on "paint" has the
/// context draw its chain of view ports into the main target, which it selects and clears first.
///
///     type "mod_engbase.viewport"
///     param { name "viewport_world" target_neg_x 0.0 ... next "" coupled 0 extconfig_actor "cfg"
///             extconfig_entry_proj "proj_world" extconfig_entry_param "viewport" renderstat ""
///             proj_ortho 0 proj_open_x 0.0 ... proj_neg_z 0.1 proj_pos_z 100.0 }
///
/// View ports chain through "next": the chain head's "paint" draws them all, and any other member
/// refuses "paint" with "not_first". A coupled member renders with its predecessor's view but keeps its
/// own depth range and fog, with the camera at the origin (it follows the rotation only). The actor does
/// not end the frame: the graphics engine actor presents on "end_render".
///
/// Ownership: the view port holds its scope, the render statistics and its render context (created at
/// set-up, kept for the actor's life); chain links and the user object are not held. Every
/// transformation received also becomes the process-wide camera matrix. Bad configuration is reported
/// by the extractor and the scope with its file position and replaced by defaults; without a view
/// context or a graphics driver "paint" draws nothing and says nothing. Main thread only.
#pragma once

#include "frm/actor/admin.h"
#include "frm/eng/render/render_ctx_std.h"
#include "mod/engbase/transf_base.h"
#include "util/base/ptr.h"

class v3d_CEngRenderStat;

class v3d_CModEngBaseViewPort final : public v3d_CModEngUtilTransfBase {
public:
    v3d_CModEngBaseViewPort() noexcept;
    ~v3d_CModEngBaseViewPort() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmMat4x4f mat4x4fCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) override;
    void callMat4x4f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmMat4x4f& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// The camera of the view record; all zero without a render context.
    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    /// Both eye points and the camera of the view record, and the process-wide camera matrix.
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;

    v3d_CEngUtilStdRenderCtx* GetRenderCtx() const noexcept { return m_ctx.Get(); }
    int GetPaintMethod() const noexcept { return m_method; }

private:
    /// The context's effective view (derived from the predecessor when coupled); the cleared record
    /// without a context.
    v3d_CEngViewRec EffectiveView() const;
    /// Copies the context's own record, lets change alter it and hands it back; nothing without a
    /// context.
    template <class F>
    void ChangeView(F change);
    void Paint(const v3d_CUtilStr& info, v3d_CFrmCmd cmd);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngRenderStat> m_stat;
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> m_ctx;
    int m_method = 1;
};

/// The camera matrix that the last transformation received by any view port gave: the rotation of its
/// quaternion in the first three rows (row-vector form), the translation and 1 in the fourth. The
/// identity before the first.
const v3d_FrmMat4x4f& v3d_ModEngBaseGetCameraMatrix() noexcept;
/// The matrix a transformation gives, as a view port stores it.
v3d_FrmMat4x4f v3d_ModEngBaseCameraMatrixOf(const v3d_FrmTranslQuatf& transf) noexcept;
