#include "mod/engobj/inst_base.h"

void v3d_CModEngUtilInstBase::SelectInst(v3d_CFrmActor*, const v3d_CUtilStr&) {}
void v3d_CModEngUtilInstBase::SetInst(v3d_CFrmActor*, v3d_CEngInst*) {}
v3d_CUtilPtr<v3d_CEngInst> v3d_CModEngUtilInstBase::GetInst(v3d_CFrmActor*) {
    return nullptr;
}
void v3d_CModEngUtilInstBase::SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) {
    if (const v3d_CUtilPtr<v3d_CEngInst> inst = GetInst(requester)) inst->SetPos(pos);
}
v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngUtilInstBase::GetPos(v3d_CFrmActor* requester) {
    const v3d_CUtilPtr<v3d_CEngInst> inst = GetInst(requester);
    return inst ? inst->GetPos() : nullptr;
}
int v3d_CModEngUtilInstBase::intCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CModEngUtilPosBase::intCall(info, sender, cmd);
}
float v3d_CModEngUtilInstBase::floatCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CModEngUtilPosBase::floatCall(info, sender, cmd);
}
v3d_CUtilStr v3d_CModEngUtilInstBase::strCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CModEngUtilPosBase::strCall(info, sender, cmd);
}
v3d_FrmObjPtr v3d_CModEngUtilInstBase::objCall(V3D_FRM_SLOT_PARAMS()) {
    return v3d_CModEngUtilPosBase::objCall(info, sender, cmd);
}
void v3d_CModEngUtilInstBase::call(V3D_FRM_SLOT_PARAMS()) {
    v3d_CModEngUtilPosBase::call(info, sender, cmd);
}
void v3d_CModEngUtilInstBase::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    v3d_CModEngUtilPosBase::callInt(info, sender, cmd, param);
}
void v3d_CModEngUtilInstBase::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    v3d_CModEngUtilPosBase::callFloat(info, sender, cmd, param);
}
void v3d_CModEngUtilInstBase::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    v3d_CModEngUtilPosBase::callStr(info, sender, cmd, param);
}
void v3d_CModEngUtilInstBase::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    v3d_CModEngUtilPosBase::callActor(info, sender, cmd, param);
}
void v3d_CModEngUtilInstBase::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    v3d_CModEngUtilPosBase::callObj(info, sender, cmd, param);
}
void v3d_CModEngUtilInstBase::DumpInstInfo(v3d_FrmLines& lines) {
    DumpPosInfo(lines);
}
