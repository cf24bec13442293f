#include "mod/engbase/transf_base.h"

v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetTotalTransf(v3d_CFrmActor* requester) {
    return GetTransf(requester);
}
void v3d_CModEngUtilTransfBase::JumpTransf(v3d_CFrmActor*) {}
v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetMotionTransf(v3d_CFrmActor* requester) {
    return GetTransf(requester);
}
void v3d_CModEngUtilTransfBase::AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) {
    UpdateTransf(requester, GetTransf(requester).Concat(motion));
}
int v3d_CModEngUtilTransfBase::intCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CFrmActor::intCall(info, sender, cmd);
}
float v3d_CModEngUtilTransfBase::floatCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}
v3d_FrmVec3f v3d_CModEngUtilTransfBase::vec3fCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CFrmActor::vec3fCall(info, sender, cmd);
}
v3d_FrmQuatf v3d_CModEngUtilTransfBase::quatfCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CFrmActor::quatfCall(info, sender, cmd);
}
v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::translquatfCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CFrmActor::translquatfCall(info, sender, cmd);
}
void v3d_CModEngUtilTransfBase::call(V3D_FRM_SLOT_PARAMS()) {
    v3d_CFrmActor::call(info, sender, cmd);
}
void v3d_CModEngUtilTransfBase::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    v3d_CFrmActor::callFloat(info, sender, cmd, param);
}
void v3d_CModEngUtilTransfBase::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) {
    v3d_CFrmActor::callVec3f(info, sender, cmd, param);
}
void v3d_CModEngUtilTransfBase::callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) {
    v3d_CFrmActor::callQuatf(info, sender, cmd, param);
}
void v3d_CModEngUtilTransfBase::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) {
    v3d_CFrmActor::callTranslquatf(info, sender, cmd, param);
}
void v3d_CModEngUtilTransfBase::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    v3d_CFrmActor::callActor(info, sender, cmd, param);
}
void v3d_CModEngUtilTransfBase::DumpInfo(v3d_FrmLines& lines) {
    DumpTransf(lines);
}
v3d_FrmTranslQuatf v3d_CModEngUtilTransfBase::GetTransfUnsupported(v3d_CFrmActor*) {
    return {};
}
void v3d_CModEngUtilTransfBase::UpdateTransfUnsupported(v3d_CFrmActor*, const v3d_FrmTranslQuatf&) {}
void v3d_CModEngUtilTransfBase::AddMotionChecked(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) {
    if (motion.IsFinite() && !motion.IsAllZero()) AddMotion(requester, motion);
}
void v3d_CModEngUtilTransfBase::DumpTransf(v3d_FrmLines&) {}
float v3d_ModEngUtilRotAngle(const v3d_FrmQuatf&) {
    return 0.0f;
}
bool v3d_ModEngUtilIsTransfNull(const v3d_FrmTranslQuatf& t) {
    return t.IsAllZero();
}
bool v3d_ModEngUtilIsTransfIdentity(const v3d_FrmTranslQuatf& t) {
    return t.EqualsScalar(1.0f);
}
v3d_CUtilStr v3d_ModEngUtilTransfText(const v3d_FrmTranslQuatf&) {
    return {};
}
