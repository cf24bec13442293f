/*
 * Builds a view context from each client image that arrives and sends it to a list of actors.
 * `InitActor` resolves the environment object and the target names once; after that, two command
 * tables drive the work. `SetClientImage` replaces `m_viewCtx` and passes it on, while `Complete`
 * uses whatever `m_viewCtx` holds when its command arrives and does nothing if that is null. A
 * command found in neither table goes to the actor base.
 */
#include "mod/engbase/view_ctx_actor.h"

#include "eng/interf/enum_job_std.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

v3d_CModEngBaseViewCtx::v3d_CModEngBaseViewCtx() noexcept = default;

v3d_CModEngBaseViewCtx::~v3d_CModEngBaseViewCtx() = default;

void v3d_CModEngBaseViewCtx::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr envName, envInfo, targetsInfo;
    v3d_CUtilArray<v3d_CUtilStr> targets;
    cfg.Name().ExtractStr(envName, envInfo, "gfxenv", true, {});
    cfg.ExtractStrArray(targets, targetsInfo, "targets", true);
    cfg.Finish();
    cfg.Register(m_entry);
    v3d_CFrmActor* envActor = v3d_FrmFindActorReq(scope, envInfo, envName);
    m_gfxEnv = FrmActorUtil_CallObj<v3d_CEngGfxEnv>(cfg.GetMsgHandler(), envInfo, envActor, this, "get_gfxenvobj");
    for (const v3d_CUtilStr& name : targets) {
        v3d_CUtilEye<v3d_CFrmActor> eye;
        eye.Set(v3d_FrmFindActorReq(scope, targetsInfo, name));
        m_targets.PushBack(eye);
    }
}

void v3d_CModEngBaseViewCtx::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseViewCtx;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"complete", [](Self& self, v3d_FrmCaller) { self.Complete(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngBaseViewCtx::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngBaseViewCtx;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_clientimageobj",
         [](Self& self, v3d_FrmCaller caller, v3d_CCompObj* image) { self.SetClientImage(caller.sender, image); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void v3d_CModEngBaseViewCtx::SetClientImage(v3d_CFrmActor* sender, v3d_CCompObj* param) {
    auto* image = dynamic_cast<v3d_CEngClientImage*>(param);

    m_image.Set(image);
    // Cleared before `CreateViewCtx` runs, so this actor no longer holds the old context while the
    // new one is made. Without an image the member stays null and the loop below still runs.
    m_viewCtx = nullptr;
    if (image != nullptr) m_viewCtx = image->CreateViewCtx(v3d_FrmGetActorName(sender), m_gfxEnv.Get());
    // The list may change while the targets are told: each is held for its call only.
    const v3d_CUtilPtr<v3d_CEngViewCtx> handed = m_viewCtx;
    // The count is read anew in each round, so a target that shortens the list cannot lead the
    // index past its end.
    for (int i = 0; i < m_targets.GetCount(); ++i) {
        const v3d_CFrmActorHold target(m_targets[i].Get());
        if (target) target->callObj(GetName(), this, "set_viewctxobj", handed.Get());
    }
}

void v3d_CModEngBaseViewCtx::Complete() {
    // A second reference keeps the view context alive through the calls below even if `m_viewCtx`
    // is replaced meanwhile.
    const v3d_CUtilPtr<v3d_CEngViewCtx> viewCtx = m_viewCtx;
    if (!viewCtx) return;
    v3d_CEngAccessBase* access = viewCtx->GetAccess();
    v3d_CUtilMemStack* stack = viewCtx->GetMemStack();
    if (access == nullptr || stack == nullptr) return;
    // Declared before `ids` and `job`, so it is destroyed after both of them.
    const v3d_CUtilMemStackFrame frame(*stack);
    v3d_CUtilMemStackArray<int> ids;
    v3d_CEngUtilEnumJobStd job(*stack, {}, &ids);
    access->EnumInsts(job, -1);
    for (int i = 0; i < ids.GetCount(); ++i) viewCtx->UpdateInstQueries(ids[i]);
}
