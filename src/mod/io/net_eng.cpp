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
    const v3d_CModIoDriverSettings settings = v3d_ModIoReadDriverSettings(GetMsgHandler(), ext.Chunk(paramEntry), true);
    cfg.Register(m_entry);

    if (!settings.enable) return;
    const v3d_CModIoDriverEnv drv(*this);
    m_driver = drv.Create<v3d_CDrvNetEng>(settings.typeInfo, settings.type);
    if (m_driver) {
        m_driver->Init(drv.handler, cfg.GetInfo(), drv.factory, drv.memStack, drv.storage, drv.resMgr, scope,
                       settings.param.Get());
    }
}

v3d_FrmObjPtr v3d_CModIoNetEng::objCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd.View() == v3d_DrvNetEngObjCall) return m_driver.Get();
    return v3d_CFrmActor::objCall(info, sender, cmd);
}
