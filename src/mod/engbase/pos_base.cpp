#include "mod/engbase/pos_base.h"

#include "eng/interf/eng_inst.h"

void v3d_CModEngUtilPosBase::SelectPos(v3d_CFrmActor*, const v3d_CUtilStr&) {}
void v3d_CModEngUtilPosBase::SetPos(v3d_CFrmActor*, v3d_CEngPos*) {}
v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngUtilPosBase::GetPos(v3d_CFrmActor*) {
    return nullptr;
}
v3d_FrmTranslQuatf v3d_CModEngUtilPosBase::GetTransf(v3d_CFrmActor* requester) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetPos(requester);
    return pos ? pos->GetTransf() : v3d_FrmTranslQuatf{};
}
v3d_FrmTranslQuatf v3d_CModEngUtilPosBase::GetTotalTransf(v3d_CFrmActor* requester) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetPos(requester);
    return pos ? pos->GetTotalTransf() : v3d_FrmTranslQuatf{};
}
void v3d_CModEngUtilPosBase::UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) {
    if (const v3d_CUtilPtr<v3d_CEngPos> pos = GetPos(requester)) pos->SetTransf(transf);
}
void v3d_CModEngUtilPosBase::JumpTransf(v3d_CFrmActor* requester) {
    if (const v3d_CUtilPtr<v3d_CEngPos> pos = GetPos(requester)) pos->IncJumpCount();
}
int v3d_CModEngUtilPosBase::intCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CModEngUtilTransfBase::intCall(info, sender, cmd);
}
float v3d_CModEngUtilPosBase::floatCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CModEngUtilTransfBase::floatCall(info, sender, cmd);
}
v3d_CUtilStr v3d_CModEngUtilPosBase::strCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CFrmActor::strCall(info, sender, cmd);
}
v3d_FrmObjPtr v3d_CModEngUtilPosBase::objCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CFrmActor::objCall(info, sender, cmd);
}
void v3d_CModEngUtilPosBase::call(V3D_FRM_SLOT_PARAMS()) {
    v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}
void v3d_CModEngUtilPosBase::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    v3d_CFrmActor::callInt(info, sender, cmd, param);
}
void v3d_CModEngUtilPosBase::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    v3d_CModEngUtilTransfBase::callStr(info, sender, cmd, param);
}
void v3d_CModEngUtilPosBase::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    v3d_CModEngUtilTransfBase::callActor(info, sender, cmd, param);
}
void v3d_CModEngUtilPosBase::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}
void v3d_CModEngUtilPosBase::DumpInfo(v3d_FrmLines& lines) {
    v3d_CFrmActor::DumpInfo(lines);
}
void v3d_CModEngUtilPosBase::SerializePosBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
}
void v3d_CModEngUtilPosBase::DumpPosInfo(v3d_FrmLines& lines) {
    DumpTransf(lines);
}

v3d_CUtilStr v3d_DescribeObj(v3d_CEngHandle*) {
    return "null";
}
v3d_CUtilPtr<v3d_CEngPos> v3d_ModEngUtilGetPosObj(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmActor*) {
    return nullptr;
}
v3d_CUtilPtr<v3d_CEngPos> v3d_ModEngUtilSelectPosObj(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmActor*,
                                                     const v3d_CUtilStr&) {
    return nullptr;
}
void v3d_ModEngUtilSelectPosObjArray(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmActor*, std::span<const v3d_CUtilStr>,
                                     v3d_CUtilPtrArrayBase<v3d_CEngPos>&) {}
v3d_CUtilPtr<v3d_CEngInst> v3d_ModEngUtilGetInstObj(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmActor*) {
    return nullptr;
}
v3d_CUtilPtr<v3d_CEngInst> v3d_ModEngUtilSelectInstObj(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmActor*,
                                                       const v3d_CUtilStr&) {
    return nullptr;
}
void v3d_ModEngUtilSelectInstObjArray(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmActor*,
                                      std::span<const v3d_CUtilStr>, v3d_CUtilPtrArrayBase<v3d_CEngInst>&) {}
