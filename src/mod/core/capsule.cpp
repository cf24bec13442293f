/*
 * Builds the capsule's two parts and routes calls between them. Steps, activation, tear-down and
 * inspection go from the outer part to the inner one and on to the child or the inner scope; state
 * commands travel the other way, from the inner part to the outer part's state. The outer part
 * takes its target only after the inner part's SetUp, because the target can be found only once
 * the child has been made.
 */
#include "mod/core/capsule.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/core/companion.h"

v3d_CModCoreCapsule::v3d_CModCoreCapsule() noexcept = default;
v3d_CModCoreCapsule::~v3d_CModCoreCapsule() = default;

void v3d_CModCoreCapsule::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_inner = new v3d_CModCoreCapsuleInt;
    // The inner part needs its type, name and environment before SetUp, which creates the child
    // with that environment.
    v3d_ModCoreSetUpCompanion(*m_inner, *this, "_int");
    // m_inner is already set when SetUp runs, so a call that reaches the outer part during set-up
    // finds its inner part.
    const v3d_CUtilPtr<v3d_CModCoreCapsuleInt> inner = m_inner;
    inner->SetUp(scope, param, *this);
    // Both targets get the same actor, or null when the lookup in SetUp found none.
    SetTarget(inner->GetDelegTarget());
    SetLocalTarget(inner->GetDelegTarget());
}

void v3d_CModCoreCapsule::DoneActor() {
    // The local counted pointer keeps the inner part alive until the call returns, even if the
    // tear-down makes m_inner let go. Action and SetActive do the same, and the inner part holds
    // its child in the same way.
    if (const v3d_CUtilPtr<v3d_CModCoreCapsuleInt> inner = m_inner) inner->DoneActor();
}

void v3d_CModCoreCapsule::DumpInfo(v3d_FrmLines& lines) {
    if (m_inner) m_inner->DumpInfo(lines);
}

void v3d_CModCoreCapsule::GetChildNames(v3d_FrmLines& lines) {
    if (m_inner) m_inner->GetChildNames(lines);
}

v3d_CFrmActor* v3d_CModCoreCapsule::FindChild(const v3d_CUtilStr& name) {
    return m_inner ? m_inner->FindChild(name) : nullptr;
}

void v3d_CModCoreCapsule::Action(float frameTime) {
    if (const v3d_CUtilPtr<v3d_CModCoreCapsuleInt> inner = m_inner) inner->Action(frameTime);
}

void v3d_CModCoreCapsule::SetActive(bool active) {
    if (const v3d_CUtilPtr<v3d_CModCoreCapsuleInt> inner = m_inner) inner->SetActive(active);
}

void v3d_CModCoreCapsule::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CFrmDeleg::SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_inner);
}

v3d_CModCoreCapsuleInt::v3d_CModCoreCapsuleInt() noexcept = default;
v3d_CModCoreCapsuleInt::~v3d_CModCoreCapsuleInt() = default;

void v3d_CModCoreCapsuleInt::InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) {}

void v3d_CModCoreCapsuleInt::SetUp(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param, v3d_CModCoreCapsule& outer) {
    v3d_CFrmConfig cfg(*this, scope, param);
    // Each name read by ExtractStr has an info text beside it, which goes along to the
    // registration, lookup or creation that uses the name, so that a message can point at the
    // right place in the configuration.
    v3d_CUtilStr localName, localInfo, localDelegName, localDelegInfo, exportName, exportInfo;
    v3d_CUtilStr targetName, targetInfo, scopeName, childType, childInfo;
    v3d_CUtilQlmChunkPtr childParam;
    bool activateNow = true;
    cfg.ExtractStr(localName, localInfo, "local_name", false, {});
    cfg.ExtractStr(localDelegName, localDelegInfo, "local_deleg_name", false, {});
    cfg.ExtractStr(exportName, exportInfo, "export_deleg_name", false, {});
    cfg.ExtractStr(targetName, targetInfo, "deleg_target", true, {});
    cfg.Require("scope", scopeName);
    cfg.ExtractStr(childType, childInfo, "child_type", true, {});
    cfg.Require("child_param", childParam).Get("activate_now", activateNow, true).Finish();

    // Set before the child is made, so that a child sending "activate" or "is_active" to the local
    // name during its own set-up already reaches the outer part.
    m_outer = &outer;
    // The outer part is named by the info text of its export name, not by the export name itself.
    outer.SetName(exportInfo);

    m_scope = new v3d_CFrmAdmin;
    // The enclosing scope's environment is preferred; the inner part's own serves only when there
    // is no enclosing scope.
    m_scope->SetEnv(scope != nullptr ? scope->GetEnv() : GetEnv());
    m_scope->SetName(scopeName);
    m_scope->SetParent(scope);
    // The parent and both local names are in place before the child, whose set-up may look up
    // either name or reach outward with "^".
    m_scope->Register(localInfo, m_localEntry, localName, this);
    m_scope->Register(localDelegInfo, m_localDelegEntry, localDelegName, &outer);

    // A failed creation leaves m_child null and set-up still goes on to the target, the export and
    // the activation; later steps then find no child and do nothing.
    m_child = v3d_FrmCreateActor(GetEnv(), childInfo, childType, m_scope.Get(), childParam.Get());
    // Any actor registered in the inner scope can be the target: if "deleg_target" repeats
    // "local_name", it is the inner part itself. m_target only watches the actor, so something
    // else must keep it alive.
    m_target = m_scope->FindActorReq(targetInfo, targetName);

    // The export comes after the child, so the enclosing scope cannot reach a half-built capsule
    // by this name.
    if (scope != nullptr) scope->Register(exportInfo, m_exportEntry, exportName, &outer);
    // Activation is the last step, when the child exists. The outer part receives its target only
    // after this function returns.
    if (activateNow) outer.SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModCoreCapsuleInt::DoneActor() {
    if (const v3d_FrmActorPtr child = m_child) child->DoneActor();
}

void v3d_CModCoreCapsuleInt::Action(float frameTime) {
    if (const v3d_FrmActorPtr child = m_child) child->Action(frameTime);
}

void v3d_CModCoreCapsuleInt::SetActive(bool active) {
    if (const v3d_FrmActorPtr child = m_child) child->SetActive(active);
}

void v3d_CModCoreCapsuleInt::DumpInfo(v3d_FrmLines& lines) {
    if (m_scope) m_scope->DumpInfo(lines);
}

void v3d_CModCoreCapsuleInt::GetChildNames(v3d_FrmLines& lines) {
    if (m_scope) m_scope->GetNames(lines);
}

// Searches the whole inner scope, not just the child: with "local_name" set to "me", the name "me"
// answers this inner part.
v3d_CFrmActor* v3d_CModCoreCapsuleInt::FindChild(const v3d_CUtilStr& name) {
    return m_scope ? m_scope->FindActor(name) : nullptr;
}

int v3d_CModCoreCapsuleInt::intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    // The state commands set the outer part's state, so that is the state to answer.
    using Self = v3d_CModCoreCapsuleInt;
    // m_outer only watches, so the answer is 0 when the outer part is gone as well as when it is
    // inactive.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"is_active", [](Self& self, v3d_FrmCaller) { return self.m_outer && self.m_outer->IsActive() ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void v3d_CModCoreCapsuleInt::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    // The state commands give their state to the outer part.
    using Self = v3d_CModCoreCapsuleInt;
    using State = v3d_FrmActorState;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"activate", [](Self& self, v3d_FrmCaller) { self.SetOuterState(State::Active); }},
        {"deactivate", [](Self& self, v3d_FrmCaller) { self.SetOuterState(State::Deactive); }},
        {"recycle", [](Self& self, v3d_FrmCaller) { self.SetOuterState(State::Recycle); }},
        {"destroy", [](Self& self, v3d_FrmCaller) { self.SetOuterState(State::Destroy); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

// The outer part owns this object, so losing it in the middle of the state change would destroy
// this one too; the hold prevents that. Without an outer part nothing happens.
void v3d_CModCoreCapsuleInt::SetOuterState(v3d_FrmActorState state) {
    if (const v3d_CFrmActorHold outer(m_outer.Get()); outer) outer->SetActorState(state);
}

void v3d_CModCoreCapsuleInt::callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                     const v3d_CUtilStr& param) {
    using Self = v3d_CModCoreCapsuleInt;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_export_deleg_name",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) {
             // With no enclosing scope there is nowhere to export to; the command still counts as
             // handled and does not go on to the base class.
             if (!self.m_scope || self.m_scope->GetParent() == nullptr) return;
             // The export names the target itself, not the outer part.
             self.m_scope->GetParent()->Register(self.GetName(), self.m_exportEntry, name, self.m_target.Get());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModCoreCapsuleInt::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    // The order of these elements is their order in the stored state, so changing it breaks the
    // reading of states already saved.
    v3d_CompSer(ctx, GetName(), m_child, m_target, m_outer, m_scope, m_localEntry, m_localDelegEntry, m_exportEntry);
}
