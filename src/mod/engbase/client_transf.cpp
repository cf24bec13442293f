/*
 * Implements one actor that is read and one that passes on what it is sent. The position actor
 * keeps only an id and a watched image and asks the image at each read, so its answer follows the
 * image without any update. The extra actor builds its fixed part once at set-up; after that each
 * UpdateTransf stores the received value and the combined one, then sends the combined one to the
 * target.
 */
#include "mod/engbase/client_transf.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engbase/ext_config.h"

void v3d_CModEngBasePosIdTransf::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    m_posId = 0;
}

void v3d_CModEngBasePosIdTransf::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBasePosIdTransf;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset", [](Self& self, v3d_FrmCaller) { self.m_posId = 0; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEngBasePosIdTransf::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = v3d_CModEngBasePosIdTransf;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_posid", [](Self& self, v3d_FrmCaller, int posId) { self.m_posId = posId; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callInt(info, sender, cmd, param);
}

void v3d_CModEngBasePosIdTransf::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngBasePosIdTransf;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_clientimageobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* image) {
             // An object of another class counts as null and detaches the image; the position id
             // stays and applies to the next image.
             self.m_image.Set(dynamic_cast<v3d_CEngClientImage*>(image));
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEngBasePosIdTransf::GetTransf(v3d_CFrmActor* /*requester*/) {
    v3d_CEngClientImage* image = m_image.Get();
    // Without an image the result is the zero value, whose rotation is all zero too and so is not
    // the identity.
    return image != nullptr ? image->GetPosTotalTransf(m_posId) : v3d_FrmTranslQuatf{};
}

void v3d_CModEngBasePosIdTransf::UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) {
    UpdateTransfUnsupported(requester, transf);
}

void v3d_CModEngBaseExtraTransf::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr target, targetInfo, ext, extInfo, entryName;
    cfg.Name().ExtractStr(target, targetInfo, "transf_target", true, {});
    m_target.Set(v3d_FrmFindActorReq(scope, targetInfo, target));
    cfg.Require("transf_cmd", m_targetCmd);
    cfg.ExtractStr(ext, extInfo, "extconfig_actor", true, {});
    // The configuration actor's path has to be read before this line, and the entry name before
    // the entry is fetched below.
    const v3d_CModEngBaseExtConfig extConfig(*this, scope, extInfo, ext);
    cfg.Require("extconfig_entry_extratransf", entryName).Finish();

    v3d_CUtilQlmExtract entry(cfg.GetMsgHandler(), extConfig.Chunk(entryName));
    // The identity rotation is set first, so it stays in force when the checks below turn the
    // entry's rotation down.
    m_extra = {{0, 0, 0}, {0, 0, 0, 1}};
    v3d_FrmVec3f axis;
    float degree = 0;
    entry.Require("offset_x", m_extra.t.x, 0.0F).Require("offset_y", m_extra.t.y, 0.0F);
    entry.Require("offset_z", m_extra.t.z, 0.0F).Require("axis_x", axis.x, 0.0F).Require("axis_y", axis.y, 0.0F);
    entry.Require("axis_z", axis.z, 0.0F).Require("degree", degree, 0.0F).Finish();
    // Degrees become radians by way of 1/180 and pi: 90 gives 0.5, then about 1.5708.
    const float angle = degree * 0.0055555557F * 3.1415927F;
    // A zero axis has no direction to turn about, and a zero angle needs no turn.
    if ((axis.x != 0 || axis.y != 0 || axis.z != 0) && angle != 0) {
        const v3d_FrmQuatf q = v3d_FrmQuatf::FromAxisAngle(axis, angle);
        // A NaN or infinite part would spread into every total computed from it, so such a
        // rotation is not taken over.
        if (q.IsFinite()) m_extra.q = q;
    }
    cfg.Register(m_entry);
}

v3d_FrmTranslQuatf v3d_CModEngBaseExtraTransf::GetTransf(v3d_CFrmActor* /*requester*/) {
    return m_received;
}

v3d_FrmTranslQuatf v3d_CModEngBaseExtraTransf::GetTotalTransf(v3d_CFrmActor* /*requester*/) {
    return m_total;
}

void v3d_CModEngBaseExtraTransf::UpdateTransf(v3d_CFrmActor* /*requester*/, const v3d_FrmTranslQuatf& transf) {
    m_received = transf;
    // The order matters: the extra offset is turned by the received rotation. If that is a quarter
    // turn about z, an extra offset of (1, 0, 0) moves the result along y.
    m_total = transf.Concat(m_extra);
    // Both values are stored by now, so a target that reads this actor back while handling the
    // command gets the new ones. A target that is gone, or an empty command, ends the update here.
    const v3d_CFrmActorHold target(m_target.Get());
    if (target && !m_targetCmd.IsEmpty()) target->callTranslquatf(GetName(), this, m_targetCmd, m_total);
}
