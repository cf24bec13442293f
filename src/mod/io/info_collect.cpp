#include "mod/io/info_collect.h"

#include "frm/actor/config.h"

void v3d_CModIoInfoCollect::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    m_collector = new v3d_CFrmInfoCollect;
}

v3d_FrmObjPtr v3d_CModIoInfoCollect::objCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_infocollectobj") return m_collector.Get();
    return v3d_CFrmActor::objCall(info, sender, cmd);
}
