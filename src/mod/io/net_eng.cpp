#include "mod/io/net_eng.h"

#include "frm/actor/config.h"
#include "mod/io/driver_env.h"
#include "mod/io/ext_config.h"

void v3d_CModIoNetEng::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr configName, configInfo, paramEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_param", paramEntry).Finish();

    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    bool enable = true;
    v3d_CUtilStr type, typeInfo;
    v3d_CUtilQlmChunkPtr driverParam;
    v3d_CUtilQlmExtract settings(GetMsgHandler(), ext.Chunk(paramEntry));
    settings.Get("enable", enable, true);
    settings.ExtractStr(type, typeInfo, "type", true, {});
    settings.Require("param", driverParam);
    cfg.Register(m_entry);

    if (!enable) return;
    const v3d_CModIoDriverEnv drv(*this);
    m_driver = drv.Create<v3d_CDrvNetEng>(typeInfo, type);
    if (m_driver) {
        m_driver->Init(drv.handler, cfg.GetInfo(), drv.factory, drv.memStack, drv.storage, drv.resMgr, scope,
                       driverParam.Get());
    }
}

v3d_FrmObjPtr v3d_CModIoNetEng::objCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd.View() == v3d_DrvNetEngObjCall) return m_driver.Get();
    return v3d_CFrmActor::objCall(info, sender, cmd);
}
