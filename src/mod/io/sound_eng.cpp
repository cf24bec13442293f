/*
 * Sets up a sound driver from two lookups, the settings in the external configuration actor and
 * the window context of another actor, and then passes the frame step and the object request on to
 * it. `InitActor` is where `m_driver` is filled; the other methods accept it being null.
 */
#include "mod/io/sound_eng.h"

#include "drv/interf/ctx.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/io/driver_env.h"
#include "mod/io/ext_config.h"

namespace {

constexpr const char* kSoundEngObjCall = "get_soundengobj";

}  // namespace

void v3d_CModIoSoundEng::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr ctxName, ctxInfo, configName, configInfo, paramEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(ctxName, ctxInfo, "ctx", true, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_param", paramEntry).Finish();

    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    const v3d_CModIoDriverSettings settings = v3d_ModIoReadDriverSettings(GetMsgHandler(), ext.Chunk(paramEntry), true);
    // Registering comes before the test of `enable`, so the actor is registered with or without a
    // driver.
    cfg.Register(m_entry);

    if (settings.enable) {
        const v3d_CModIoDriverEnv drv(*this);
        v3d_CFrmActor* ctxActor = v3d_FrmFindActorReq(scope, ctxInfo, ctxName.View());
        // The counted pointer keeps the context alive until `Init` has returned; this actor does
        // not keep it afterwards.
        const v3d_CUtilPtr<v3d_CDrvCtx> ctx =
            FrmActorUtil_CallObj<v3d_CDrvCtx>(drv.handler, GetName(), ctxActor, this, v3d_DrvCtxObjCall.data());
        m_driver = drv.Create<v3d_CDrvSoundEng>(settings.typeInfo, settings.type);
        if (m_driver) {
            m_driver->Init(drv.handler, cfg.GetInfo(), drv.factory, drv.memStack, drv.storage, drv.resMgr, ctx.Get(),
                           scope, settings.param.Get());
        }
    }
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModIoSoundEng::Action(float) {
    // The local counted pointer keeps the driver alive until `Update` returns, even if `m_driver`
    // changes meanwhile.
    if (const v3d_CUtilPtr<v3d_CDrvSoundEng> driver = m_driver) driver->Update();
}

v3d_FrmObjPtr v3d_CModIoSoundEng::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoSoundEng;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {kSoundEngObjCall, [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_driver.Get(); }},
    };
    v3d_FrmObjPtr answer;
    // A matched command ends here even when its answer is null; the base class sees just the
    // unmatched ones.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}
