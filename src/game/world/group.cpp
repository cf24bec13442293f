/*
 * Builds child actors from configuration and steps them in two lists, one on game time and one on
 * real time. The manager holds the children, while the lists only watch them and fix the stepping
 * order, so a child has to be entered in both.
 */
#include "game/world/group.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "game/base/globals.h"

namespace {

/// Each active child in order, held for the length of its step.
void StepAll(const zt_Group::StepList& children, float frameTime) {
    // The count is read again on each pass, so the loop also ends properly when a child's step
    // clears the list.
    for (int i = 0; i < children.GetCount(); ++i) {
        const v3d_CFrmActorHold child(children[i].Get());
        if (child && child->IsActive()) child->Action(frameTime);
    }
}

}  // namespace

void zt_Group::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    bool activateNow = true;
    v3d_CUtilQlmChunkArray children;
    cfg.Get("activate_now", activateNow, true).Require("children", children).Finish();

    m_mgr = new v3d_CFrmActorMgr;
    m_mgr->SetEnv(scope != nullptr ? scope->GetEnv() : GetEnv());
    m_normal.Clear();
    m_realTime.Clear();
    for (const v3d_CUtilQlmChunkPtr& childChunk : children) {
        v3d_CUtilQlmExtract fields(cfg.GetMsgHandler(), childChunk);
        v3d_CUtilStr type, typeInfo;
        v3d_CUtilQlmChunkPtr childParam;
        bool realTime = false;
        fields.ExtractStr(type, typeInfo, "type", true, {});
        fields.Require("param", childParam).Get("special_delta", realTime, false).Finish();
        const v3d_FrmActorPtr made = v3d_FrmCreateActor(GetEnv(), typeInfo, type, scope, childParam.Get());
        if (!made) continue;
        // A child that asked to go during its set-up is released here, with the last reference, and so
        // must not stay behind in a step list.
        const v3d_FrmActorState state = made->GetActorState();
        if (state != v3d_FrmActorState::Deactive && state != v3d_FrmActorState::Active) continue;
        (realTime ? m_realTime : m_normal).PushBack(made.Get());
        // The lists do not keep a child alive; without this insertion it would go when made leaves
        // scope.
        m_mgr->Insert(made->GetName(), made.Get());
    }
    if (activateNow) SetActorState(v3d_FrmActorState::Active);
}

void zt_Group::DoneActor() {
    m_normal.Clear();
    m_realTime.Clear();
    // The local pointer holds the manager until Clear returns, whatever releasing the children
    // does to m_mgr.
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->Clear();
}

void zt_Group::Action(float frameTime) {
    StepAll(m_normal, frameTime);
    // Children configured as normal A, real-time B, normal C therefore step as A, C, B.
    StepAll(m_realTime, base::Globals().realFrameTime);
}

void zt_Group::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    // The argument order is the layout of the saved state. Which list a child is in is the only
    // record of its "special_delta".
    v3d_CompSer(ctx, GetName(), m_scope, m_mgr, m_normal, m_realTime);
}
