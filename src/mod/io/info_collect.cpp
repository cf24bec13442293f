/*
 * Makes one shared text collector at set-up and hands out the same object to whoever asks.
 */
#include "mod/io/info_collect.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

void v3d_CModIoInfoCollect::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    // Until this has run the object call answers null, so this actor must be set up before those
    // that fetch the collector during their own set-up.
    m_collector = new v3d_CFrmInfoCollect;
}

v3d_FrmObjPtr v3d_CModIoInfoCollect::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoInfoCollect;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_infocollectobj", [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_collector.Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}
