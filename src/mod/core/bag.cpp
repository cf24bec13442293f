/*
 * Fills and steps the bag through its bag manager. Set-up reads the keys, builds and registers the
 * manager and activates last; from then on each step and each "insert_actor" goes to that manager,
 * and has no effect while there is none.
 */
#include "mod/core/bag.h"
#include "frm/actor/cmd_table.h"

void v3d_CModCoreBag::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeContainer(ctx, info);
}

void v3d_CModCoreBag::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    ReadKeys(cfg);
    cfg.Finish();
    SetUp(scope, cfg);
    Activate();
}

void v3d_CModCoreBag::Action(float frameTime) {
    // The counted pointer keeps the manager alive through both calls, even if a member's step
    // makes the bag let go of it.
    const v3d_CUtilPtr<v3d_CModCoreBagMgr> mgr = GetMgr();
    if (!mgr) return;
    mgr->DestroyRecycled();
    mgr->Action(frameTime);
}

void v3d_CModCoreBag::callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                v3d_CFrmActor* param) {
    using Self = v3d_CModCoreBag;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"insert_actor",
         [](Self& self, v3d_FrmCaller caller, v3d_CFrmActor* actor) {
             if (self.GetMgr() != nullptr) self.GetMgr()->InsertActor(v3d_FrmGetActorName(caller.sender), actor);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}
