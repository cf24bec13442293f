/*
 * Carries out transitions, keeps the stack of earlier states, and writes and restores both.
 * `SetState`, `PushState` and `PopState` all end in `SetStateIndex`, the one place that checks the
 * current state's `next` list; `Load` skips that list and only checks that the indices exist. A
 * command sent by an event may come back into the same machine, so the order of firing, assigning
 * `m_current` and touching the stack matters throughout.
 */
#include "game/action/fsm.h"

#include <algorithm>

namespace {

bool Contains(const zt_StateIndexList& list, int index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

}  // namespace

zt_CStateV3DCallEvent::zt_CStateV3DCallEvent(Setup setup)
    : m_exceptStates(std::move(setup.exceptStates)),
      m_command(std::move(setup.command)),
      m_parameter(std::move(setup.parameter)),
      m_target(setup.target),
      m_sender(setup.sender),
      m_callerInfo(std::move(setup.callerInfo)),
      m_callOnLoad(setup.callOnLoad) {}

void zt_CStateV3DCallEvent::Fire(zt_StateIndex other, bool loading) {
    if (loading && !m_callOnLoad) return;
    if (Contains(m_exceptStates, other)) return;
    // Both actors are held across the call because the event itself only watches them. A dead
    // sender does not stop the event; the command then goes out without one.
    const v3d_CFrmActorHold target(m_target.Get());
    if (!target) return;
    const v3d_CFrmActorHold sender(m_sender.Get());
    if (m_parameter.IsEmpty()) {
        target->call(m_callerInfo, sender.Get(), m_command);
    } else {
        target->callStr(m_callerInfo, sender.Get(), m_command, m_parameter);
    }
}

int zt_CFSMDef::FindState(std::string_view name) const {
    for (int i = GetStateCount() - 1; i >= 0; --i)
        if (m_states[static_cast<std::size_t>(i)].name.View() == name) return i;
    return -1;
}

int zt_CFSMDef::FindOrAdd(const v3d_CUtilStr& name) {
    const int found = FindState(name);
    if (found >= 0) return found;
    // With 32767 states the last index is 32766, which a signed 16-bit index still holds, so the
    // cast below loses nothing.
    if (GetStateCount() >= kMaxStates) return -1;
    zt_CState& state = m_states.emplace_back();
    state.name = name;
    state.index = static_cast<zt_StateIndex>(GetStateCount() - 1);
    return state.index;
}

void zt_CFSM::SetDefinition(zt_FSMDefPtr def) {
    m_def = std::move(def);
    m_current = m_def ? m_def->GetDefaultState() : zt_StateIndex(0);
    m_stack.clear();
}

zt_FSMResult zt_CFSM::SetState(std::string_view name) {
    const int index = m_def ? m_def->FindState(name) : -1;
    if (index < 0) return zt_FSMResult::NoSuchState;
    return SetStateIndex(index, false);
}

zt_FSMResult zt_CFSM::SetStateIndex(int index, bool loading) {
    // Compared before the definition is looked at: index 0 on a machine without a definition
    // answers AlreadyThere.
    if (index == m_current) return zt_FSMResult::AlreadyThere;
    // Held: an event may replace the machine's definition.
    const zt_FSMDefPtr def = m_def;
    if (!def || !def->IsValidIndex(index)) return zt_FSMResult::NoSuchState;
    if (!def->IsValidIndex(m_current)) return zt_FSMResult::NotAllowed;
    const zt_CState& left = def->GetState(m_current);
    if (!Contains(left.next, index)) return zt_FSMResult::NotAllowed;

    const auto entered = static_cast<zt_StateIndex>(index);
    FireAll(left.leaveEvents, entered, loading);
    // Assigned between the two lists, so a change made by a leave event is overwritten here, while
    // one made by an enter event comes later and stands.
    m_current = entered;
    FireAll(def->GetState(index).enterEvents, left.index, loading);
    return zt_FSMResult::Changed;
}

zt_FSMResult zt_CFSM::PushState(std::string_view name) {
    const int index = m_def ? m_def->FindState(name) : -1;
    if (index < 0) return zt_FSMResult::NoSuchState;
    const zt_StateIndex remembered = m_current;
    const zt_FSMResult result = SetStateIndex(index, false);
    // AlreadyThere pushes too, which keeps pushes and pops paired: pushing "talk" while in "talk"
    // stores "talk", and the matching pop answers AlreadyThere and removes it.
    if (result == zt_FSMResult::Changed || result == zt_FSMResult::AlreadyThere) m_stack.push_back(remembered);
    return result;
}

zt_FSMResult zt_CFSM::PopState() {
    if (m_stack.empty()) return zt_FSMResult::NotAllowed;
    // Going back is an ordinary transition: after a push from "walk" to "talk", "talk" must list
    // "walk" in `next`, or the answer is NotAllowed and the entry stays.
    const zt_FSMResult result = SetStateIndex(m_stack.back(), false);
    const bool popped = result == zt_FSMResult::Changed || result == zt_FSMResult::AlreadyThere;
    if (popped && !m_stack.empty()) m_stack.pop_back();
    return result;
}

v3d_CUtilStr zt_CFSM::GetCurrentName() const {
    return m_def && m_def->IsValidIndex(m_current) ? m_def->GetState(m_current).name : v3d_CUtilStr();
}

void zt_CFSM::Save(v3d_CUtilQlmChunk& chunk) const {
    v3d_CUtilQlmField* state = QlmChunk_GetOrAddField(&chunk, "state");
    QlmField_Clear(state);
    state->m_Ints.PushBack(m_current);
    v3d_CUtilQlmField* stack = QlmChunk_GetOrAddField(&chunk, "stack");
    QlmField_Clear(stack);
    for (const zt_StateIndex index : m_stack) stack->m_Ints.PushBack(index);
}

void zt_CFSM::Load(const v3d_CUtilQlmChunk& chunk) {
    const zt_FSMDefPtr def = m_def;
    const v3d_CUtilQlmField* state = chunk.FindField("state");
    if (!def || state == nullptr || state->m_Ints.GetCount() == 0) return;
    const int restored = state->m_Ints[0];
    if (!def->IsValidIndex(restored)) return;
    const v3d_CUtilQlmField* stackField = chunk.FindField("stack");
    zt_StateIndexList stack;
    if (stackField != nullptr) {
        // Collected in a local list, so that a bad index returns before anything is sent or
        // changed.
        for (const int index : stackField->m_Ints) {
            if (!def->IsValidIndex(index)) return;
            stack.push_back(static_cast<zt_StateIndex>(index));
        }
    }

    const zt_StateIndex left = m_current;
    const auto entered = static_cast<zt_StateIndex>(restored);
    if (def->IsValidIndex(left)) FireAll(def->GetState(left).leaveEvents, entered, true);
    m_current = entered;
    // Replaced before the enter events, so one that pushes or pops works on the restored stack.
    if (stackField != nullptr) m_stack = std::move(stack);
    FireAll(def->GetState(restored).enterEvents, left, true);
}

void zt_CFSM::FireAll(const zt_StateEventList& events, zt_StateIndex other, bool loading) {
    for (const zt_StateEventPtr& event : events) event->Fire(other, loading);
}
