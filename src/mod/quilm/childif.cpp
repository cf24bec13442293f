/*
 * Decides once, in `InitActor`, whether a child actor is created, and from then on forwards calls
 * to it. The decision comes from `ReadSwitch`, which asks a data actor by command; the forwarding
 * methods do nothing while `m_child` is null.
 */
#include "mod/quilm/childif.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"

v3d_CModQlmChildIf::v3d_CModQlmChildIf() noexcept = default;

v3d_CModQlmChildIf::~v3d_CModQlmChildIf() = default;

void v3d_CModQlmChildIf::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_FrmSerActor(ctx, GetName(), m_child);
}

void v3d_CModQlmChildIf::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr childType;
    v3d_CUtilStr childTypeInfo;
    v3d_CUtilQlmChunkPtr childParam;
    v3d_CUtilStr actorName;
    v3d_CUtilStr path;
    bool invert = false;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.ExtractStr(childType, childTypeInfo, "child_type", false, {});
    cfg.Require("child_param", childParam)
        .Require("extconfig_actor", actorName)
        .Require("extconfig_entry_switch", path)
        .Get("not", invert, false)
        .Finish();

    // A field of 3 reads as true: without "not" the child is created, with "not" both sides are
    // true and it is not. A missing data actor reads as false, so "not" then creates the child.
    if (ReadSwitch(scope, actorName, path) != invert) {
        m_child = v3d_FrmCreateActor(GetEnv(), childTypeInfo, childType, scope, childParam.Get());
    }
    if (m_child) SetActorState(v3d_FrmActorState::Active);
}

bool v3d_CModQlmChildIf::ReadSwitch(v3d_CFrmAdmin* scope, const v3d_CUtilStr& actorName, const v3d_CUtilStr& path) {
    v3d_CFrmActor* data = v3d_FrmFindActorReq(scope, GetName(), actorName);
    if (data == nullptr) return false;
    const v3d_CFrmActorHold hold(data);
    // Selecting and reading are two commands joined by the data actor's own selection, so nothing
    // may select there in between. The selection stays on this path afterwards.
    data->callStr(GetName(), this, "select_field_req", path);
    return data->intCall(GetName(), this, "field_access_int") != 0;
}

void v3d_CModQlmChildIf::DoneActor() {
    // The child may let go of this actor during the call.
    if (const v3d_FrmActorPtr child = m_child) child->DoneActor();
}

void v3d_CModQlmChildIf::Action(float frameTime) {
    // As in `DoneActor`, the counted copy keeps the child alive until the call returns.
    if (const v3d_FrmActorPtr child = m_child) child->Action(frameTime);
}

void v3d_CModQlmChildIf::SetActive(bool active) {
    if (const v3d_FrmActorPtr child = m_child) child->SetActive(active);
}
