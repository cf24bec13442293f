/// The client mode ("mod_engbase.clientmode"): steers one animation mode of its client image on the
/// client side, by mode id, without the server: its enable flag, phase, velocity and target.
///
///     type "mod_engbase.clientmode"  param { name "door_mode" }
///     callInt "set_modeid_ctrl_on" 12, then "set_ctrl_off", "play_forw", ...
///
/// The image applies steering only to marked modes: "set_ctrl_off" marks the mode, "set_ctrl_on"
/// unmarks it (so steering stops). Every command acts only with an image attached and a mode id other
/// than 0, and says nothing otherwise. The actor takes and gives no transformation: the transformation
/// commands report that they are not supported.
///
/// Ownership: the image is watched, not held. Main thread only.
#pragma once

#include "eng/interf/client_image.h"
#include "frm/actor/admin.h"
#include "mod/engbase/transf_base.h"
#include "util/base/eye.h"

class v3d_CModEngBaseClientMode final : public v3d_CModEngUtilTransfBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;

    int GetModeId() const noexcept { return m_modeId; }

private:
    /// The image when a mode is chosen, else null.
    v3d_CEngClientImage* Steered() const;
    /// Runs change(image, mode id) on the steered image; nothing when none is.
    template <class F>
    void Steer(F change) const {
        if (v3d_CEngClientImage* image = Steered()) change(*image, m_modeId);
    }

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CEngClientImage> m_image;
    int m_modeId = 0;
};
