/// Two transformation actors of the client side.
///
/// The position-id transformation ("mod_engbase.posidtransf") shows the total transformation of one
/// position of its client image, chosen by id with "set_posid" ("reset" chooses none), as its own, so
/// that others read it with the "get_transf" family. It takes no transformation.
///
///     type "mod_engbase.posidtransf"  param { name "hero_pos" }
///
/// The extra transformation ("mod_engbase.extratransf") appends a fixed transformation, read from an
/// external configuration entry, to every transformation it receives and sends the result on: a
/// received T goes to the target as T ∘ extra, the extra part applied first, in T's frame.
///
///     type "mod_engbase.extratransf"
///     param { name "eye" transf_target "viewport_world" transf_cmd "update_transf" extconfig_actor "cfg"
///             extconfig_entry_extratransf "eye_offset" }
///     entry { offset_x 0.0 offset_y 0.0 offset_z 1.7 axis_x 0.0 axis_y 0.0 axis_z 1.0 degree 90.0 }
///
/// Ownership: both watch what they name (image, target) and hold nothing. Missing keys are reported
/// with their file position and read as 0: an entry that gives no rotation, or a non-finite one,
/// leaves the identity rotation while its offset still applies. Main thread only.
#pragma once

#include "eng/interf/client_image.h"
#include "frm/actor/admin.h"
#include "mod/engbase/transf_base.h"
#include "util/base/eye.h"
#include "util/base/str.h"

class v3d_CModEngBasePosIdTransf final : public v3d_CModEngUtilTransfBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// The image's total transformation of the position; all zero without an image.
    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;

    int GetPosId() const noexcept { return m_posId; }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CEngClientImage> m_image;
    int m_posId = 0;
};

class v3d_CModEngBaseExtraTransf final : public v3d_CModEngUtilTransfBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    /// The last transformation received.
    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    /// The last one received, with the extra part appended.
    v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester) override;
    /// Keeps it, appends the extra part and sends the result to the target.
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;

    const v3d_FrmTranslQuatf& GetExtra() const noexcept { return m_extra; }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_FrmTranslQuatf m_extra{{0, 0, 0}, {0, 0, 0, 1}};
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_targetCmd;
    v3d_FrmTranslQuatf m_received;
    v3d_FrmTranslQuatf m_total;
};
