/*
 * Obtains one context driver at set-up, from another actor or by creating it, and keeps it for the
 * steps and object calls that follow. Settings are read first, since both ways end in the same
 * Init with the configured chunk.
 */
#include "mod/io/ctx.h"

#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "mod/io/driver_env.h"
#include "mod/io/ext_config.h"

void v3d_CModIoCtx::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr srcActor, srcInfo, srcCmd, configName, configInfo, paramEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Register(m_entry);
    cfg.ExtractStr(srcActor, srcInfo, "src_actor", true, {});
    cfg.Require("src_cmd", srcCmd);
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_param", paramEntry).Finish();

    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    const v3d_CModIoDriverSettings settings =
        v3d_ModIoReadDriverSettings(GetMsgHandler(), ext.Chunk(paramEntry), false);

    const v3d_CModIoDriverEnv drv(*this);
    v3d_CFrmActor* source = v3d_FrmFindActorReq(scope, srcInfo, srcActor.View());
    // The choice is made by the configuration, not by the result: if the source actor exists but
    // answers nothing, no driver is created instead and the error below is reported.
    if (source != nullptr && !srcCmd.IsEmpty()) {
        m_driver = FrmActorUtil_CallObj<v3d_CDrvCtx>(drv.handler, GetName(), source, this, srcCmd);
    } else {
        m_driver = drv.Create<v3d_CDrvCtx>(settings.typeInfo, settings.type);
    }
    if (m_driver) {
        m_driver->Init(drv.handler, cfg.GetInfo(), drv.factory, drv.memStack, drv.storage, drv.resMgr, scope,
                       settings.param.Get());
    } else {
        ReportError(kModIoNoCtxDriver, cfg.GetInfo());
    }
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModIoCtx::Action(float) {
    // Pumps through a local copy of the pointer, so the call doesn't depend on m_driver while
    // messages are handled.
    if (const v3d_CUtilPtr<v3d_CDrvCtx> driver = m_driver) driver->PumpMessages();
}

v3d_FrmObjPtr v3d_CModIoCtx::objCall(V3D_FRM_SLOT_PARAMS()) {
    // Answers null while there is no driver.
    if (cmd.View() == v3d_DrvCtxObjCall) return m_driver.Get();
    return v3d_CFrmActor::objCall(info, sender, cmd);
}
