/*
 * Sends changes to a position as commands through `Head()` and has the simulation work out its
 * transforms. Jump count, switches and physics name are read from the store; parents, modes,
 * generator and model are held by the handle itself. Reference setters hand a callback to the
 * shared slot helpers, which gives them the id to send. The alias and the local physics state go
 * to the simulation directly, without a command.
 */
#include "eng/state/pos_imp.h"

namespace {

// Exact comparison without tolerance. A quaternion and its negative describe the same rotation but
// count as different, and a NaN never equals itself; in both cases the transform is simply sent
// again.
bool SameTransf(const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) {
    return a.t.x == b.t.x && a.t.y == b.t.y && a.t.z == b.t.z && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z &&
           a.q.w == b.q.w;
}

}  // namespace

// The base takes the id before the incarnation is drawn, and both must be known before the create
// command, which carries them.
v3d_CEngImpPos::v3d_CEngImpPos(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name)
    : v3d_CEngImpHandle(state, state.GetPosMgr().AllocId(), source, name), m_incarn(state.GetPosMgr().NextIncarn()) {
    Head().CreatePos(GetId(), m_incarn, source, name);
    State().GetPosMgr().Enter(GetId(), this);
}

v3d_CEngImpPos::~v3d_CEngImpPos() {
    Head().DestroyPos(GetId());
    State().GetPosMgr().Leave(GetId());
}

bool v3d_CEngImpPos::IsValid() {
    return Sim().IsPosValid(GetId());
}
v3d_EngTranslQuatf v3d_CEngImpPos::GetTotalTransf() {
    return Sim().GetPosTotalTransf(GetId());
}
v3d_EngTranslQuatf v3d_CEngImpPos::GetLastTotalTransf() {
    return Sim().GetPosLastTotalTransf(GetId());
}
v3d_EngTranslQuatf v3d_CEngImpPos::GetAliasTotalTransf() {
    // The alias is only an id, not a reference, so it does not keep the other position alive. With
    // alias 7 the transform of position 7 is returned; with no alias it is the position's own.
    return m_alias != kNoAlias ? Sim().GetPosTotalTransf(m_alias) : GetTotalTransf();
}
v3d_EngTranslQuatf v3d_CEngImpPos::GetAliasLastTotalTransf() {
    return m_alias != kNoAlias ? Sim().GetPosLastTotalTransf(m_alias) : GetLastTotalTransf();
}
void v3d_CEngImpPos::SetAlias(int aliasId) {
    // Kept here as well because the two alias getters choose by it.
    m_alias = aliasId;
    // The simulation's "no alias" is 0: handing it -1 would alias a position that does not exist.
    Sim().SetPosAlias(GetId(), aliasId == kNoAlias ? 0 : aliasId);
}
void v3d_CEngImpPos::GetTotalTransfArray(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) {
    // The array may already hold entries, so the test is whether the count grew, not whether the
    // array is empty. With 3 entries and nothing added by the simulation, a default transform
    // becomes the fourth, and the caller can rely on at least one new entry.
    const int before = out.GetCount();
    Sim().GetPosTotalTransfArray(GetId(), stack, out);
    if (out.GetCount() == before) out.PushBack(stack, v3d_EngTranslQuatf{});
}
void v3d_CEngImpPos::GetTotalTransfList(v3d_CUtilArray<v3d_EngTranslQuatf>& out) {
    const int before = out.GetCount();
    Sim().GetPosTotalTransfList(GetId(), out);
    if (out.GetCount() == before) out.PushBack(v3d_EngTranslQuatf{});
}
void v3d_CEngImpPos::SetEnable(bool on) {
    if (on != GetEnable()) Head().SetPosEnable(GetId(), on);
}
bool v3d_CEngImpPos::GetEnable() {
    return Sim().GetPosEnable(GetId());
}
void v3d_CEngImpPos::IncJumpCount() {
    Head().IncPosJumpCount(GetId());
}
int v3d_CEngImpPos::GetJumpCount() const {
    const v3d_CEngEmpStorePos* pos = Stored();
    return pos != nullptr ? pos->jumpCount : 0;
}
void v3d_CEngImpPos::SetPosGen(v3d_CEngPosGen* posGen) {
    SetRef(m_posGen, posGen, [&](int posGenId) { Head().SetPosPosGen(GetId(), posGenId); });
}
void v3d_CEngImpPos::SetTransf(const v3d_EngTranslQuatf& transf) {
    // Compared with the transform the simulation reports, not with the store's record.
    if (!SameTransf(transf, GetTransf())) Head().SetPosTransf(GetId(), transf);
}
v3d_EngTranslQuatf v3d_CEngImpPos::GetTransf() {
    return Sim().GetPosTransf(GetId());
}
bool v3d_CEngImpPos::DependsOn(v3d_CEngPos* other) {
    CheckSame(other);
    // Asks whether this position depends on the other, directly or not as the store decides. Null
    // gives false.
    return other != nullptr && Store().PosDependsOn(GetId(), other->GetId());
}
void v3d_CEngImpPos::SetParentCount(int count) {
    SetSlotCount(m_parents, count, [&] { Head().SetPosParentCount(GetId(), count); });
}
void v3d_CEngImpPos::SetParentAt(int index, v3d_CEngPos* parent) {
    CheckSame(parent);
    if (index < 0) return;
    // Setting the same parent again ends here, before the dependency search. A null parent for a
    // slot past the end is not caught by this test and goes on to `SetSlot`.
    if (m_parents.IsValidIdx(index) && m_parents.GetAt(index) == parent) return;
    // The question is asked in reverse: does the new parent already depend on this position? If B
    // has parent A, making B a parent of A finds that B depends on A and throws. This must precede
    // `SetSlot`, so that a refused parent leaves both the list and the state as they were.
    if (parent != nullptr && Store().PosDependsOn(parent->GetId(), GetId())) v3d_UtilMsgThrow(kCircular, GetSource());
    SetSlot(m_parents, index, parent, [&](int parentId) { Head().SetPosParentAt(GetId(), index, parentId); });
}
void v3d_CEngImpPos::SetModeCount(int count) {
    SetSlotCount(m_modes, count, [&] { Head().SetPosModeCount(GetId(), count); });
}
void v3d_CEngImpPos::SetModeAt(int index, v3d_CEngMode* mode) {
    SetSlot(m_modes, index, mode, [&](int modeId) { Head().SetPosModeAt(GetId(), index, modeId); });
}
void v3d_CEngImpPos::SetSwitchCount(int count) {
    // A negative count is ignored, as is one equal to the present count.
    if (count >= 0 && count != GetSwitchCount()) Head().SetPosSwitchCount(GetId(), count);
}
int v3d_CEngImpPos::GetSwitchCount() const {
    const v3d_CEngEmpStorePos* pos = Stored();
    return pos != nullptr ? pos->switches.GetCount() : 0;
}
void v3d_CEngImpPos::SetSwitchAt(int index, int value) {
    if (index < 0) return;
    // A missing switch reads as 0, so comparing values alone would drop a 0 written past the end.
    // With 2 switches, setting switch 5 to 0 is therefore still sent, while setting switch 1 to
    // the value it has is not.
    if (index >= GetSwitchCount() || value != GetSwitchAt(index)) Head().SetPosSwitchAt(GetId(), index, value);
}
int v3d_CEngImpPos::GetSwitchAt(int index) const {
    const v3d_CEngEmpStorePos* pos = Stored();
    return pos != nullptr && pos->switches.IsValidIdx(index) ? pos->switches.GetAt(index) : 0;
}
void v3d_CEngImpPos::SetModel(v3d_CEngModel* model) {
    SetRef(m_model, model, [&](int modelId) { Head().SetPosModel(GetId(), modelId); });
}
void v3d_CEngImpPos::SetPhys(const v3d_CUtilStr& name) {
    Head().SetPosPhys(GetId(), name);
    if (!name.IsEmpty()) m_hasPhys = true;
}
v3d_CUtilStr v3d_CEngImpPos::GetPhys() const {
    const v3d_CEngEmpStorePos* pos = Stored();
    return pos != nullptr ? pos->phys : v3d_CUtilStr{};
}
void v3d_CEngImpPos::SetPhysStateLocal(const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) {
    Sim().SetPosPhysState(GetId(), a, b);
}
bool v3d_CEngImpPos::GetPhysState(v3d_EngTranslQuatf& a, v3d_EngTranslQuatf& b) {
    // Cleared before the test, so a false answer still leaves defined values in both results.
    a = {};
    b = {};
    if (!m_hasPhys) return false;
    Sim().GetPosPhysState(GetId(), a, b);
    return true;
}
