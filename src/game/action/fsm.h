/// State machines defined by configuration: a definition (`zt_CFSMDef`) lists the states, the states
/// each may change to and the commands sent when a state is entered or left; an instance (`zt_CFSM`)
/// runs one definition with a current state and a stack of earlier states.
///
/// A state is known by its index, its place in the definition: indices are signed 16-bit, handed out
/// by find-or-add in the order in which the configuration first names each state, and saved games hold
/// them, so that order is part of the save format. Changing state sends the leave events of the old
/// state, then the enter events of the new one; an event may itself change the same machine, and by
/// the time the enter events are sent the leave events have been sent and the current state changed.
///
/// Operations answer a result code and never report: unknown states, forbidden transitions and
/// popping an empty stack change nothing. Loading a saved state is checked against the definition: a
/// load whose "state" holds no int, or whose state or stack names an index outside the definition, is
/// ignored as a whole.
///
/// Ownership: a definition is counted and shared by its actor and every instance made from it; the
/// instances keep it alive. Events watch their target and sender; once the target has died an event
/// sends nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/quilm/tree.h"

using zt_StateIndex = std::int16_t;
using zt_StateIndexList = std::vector<zt_StateIndex, v3d_CUtilMemAllocator<zt_StateIndex>>;

/// The answer of a state change.
enum class zt_FSMResult : int { Changed = 0, AlreadyThere = 1, NotAllowed = 2, NoSuchState = 3 };

class zt_CStateEvent : public v3d_CUtilPtrBase {
public:
    /// The other state is the one entered (for a leave event) or left (for an enter event); loading
    /// is set only while a saved state is restored.
    virtual void Fire(zt_StateIndex other, bool loading) = 0;
};

/// Sends a command, with its parameter as a string when there is one, to an actor.
class zt_CStateV3DCallEvent final : public zt_CStateEvent {
public:
    struct Setup {
        v3d_CUtilStr command;
        /// Empty for a plain `call`.
        v3d_CUtilStr parameter;
        v3d_CFrmActor* target = nullptr;
        v3d_CFrmActor* sender = nullptr;
        v3d_CUtilStr callerInfo;
        bool callOnLoad = false;
        zt_StateIndexList exceptStates;
    };

    explicit zt_CStateV3DCallEvent(Setup setup);

    /// Nothing while loading unless the event is marked for it, nothing when the other state is one of
    /// the exceptions, nothing once the target has died.
    void Fire(zt_StateIndex other, bool loading) override;

private:
    zt_StateIndexList m_exceptStates;
    v3d_CUtilStr m_command;
    v3d_CUtilStr m_parameter;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilEye<v3d_CFrmActor> m_sender;
    v3d_CUtilStr m_callerInfo;
    bool m_callOnLoad;
};

using zt_StateEventPtr = v3d_CUtilPtr<zt_CStateEvent>;
using zt_StateEventList = std::vector<zt_StateEventPtr, v3d_CUtilMemAllocator<zt_StateEventPtr>>;

struct zt_CState {
    v3d_CUtilStr name;
    zt_StateIndex index = 0;
    /// The states this one may change to, in definition order.
    zt_StateIndexList next;
    zt_StateEventList enterEvents;
    zt_StateEventList leaveEvents;
};

class zt_CFSMDef final : public v3d_CUtilPtrBase {
public:
    /// The largest number of states an index can tell apart.
    static constexpr int kMaxStates = 32767;

    /// The index of the state of that name, searching from the last state; -1 when there is none.
    int FindState(std::string_view name) const;
    /// The index of the state of that name, a new state without transitions or events appended when
    /// there is none; -1 when the definition is full.
    int FindOrAdd(const v3d_CUtilStr& name);

    int GetStateCount() const noexcept { return static_cast<int>(m_states.size()); }
    bool IsValidIndex(int index) const noexcept { return index >= 0 && index < GetStateCount(); }
    /// The state at a valid index.
    const zt_CState& GetState(int index) const { return m_states[static_cast<std::size_t>(index)]; }
    zt_CState& GetState(int index) { return m_states[static_cast<std::size_t>(index)]; }

    zt_StateIndex GetDefaultState() const noexcept { return m_defaultState; }
    void SetDefaultState(zt_StateIndex index) noexcept { m_defaultState = index; }

private:
    std::vector<zt_CState, v3d_CUtilMemAllocator<zt_CState>> m_states;
    zt_StateIndex m_defaultState = 0;
};

using zt_FSMDefPtr = v3d_CUtilPtr<zt_CFSMDef>;

class zt_CFSM final : public v3d_CUtilPtrBase {
public:
    /// Takes the definition and starts in its default state with an empty stack, sending nothing; null
    /// leaves the machine without states.
    void SetDefinition(zt_FSMDefPtr def);
    const zt_CFSMDef* GetDefinition() const noexcept { return m_def.Get(); }

    zt_FSMResult SetState(std::string_view name);
    /// The transition: AlreadyThere for the current state (nothing sent), NoSuchState outside the
    /// definition, NotAllowed unless the current state lists it as a next state; else the events.
    zt_FSMResult SetStateIndex(int index, bool loading);
    /// As `SetState`; when the answer is Changed or AlreadyThere the state left is pushed.
    zt_FSMResult PushState(std::string_view name);
    /// NotAllowed with an empty stack; else `SetStateIndex` to the top, which is removed when the
    /// answer is Changed or AlreadyThere (unless the events have emptied the stack meanwhile).
    zt_FSMResult PopState();
    /// Sends nothing; the current state stays.
    void ClearStack() noexcept { m_stack.clear(); }

    zt_StateIndex GetCurrentIndex() const noexcept { return m_current; }
    /// The current state's name; empty without a definition.
    v3d_CUtilStr GetCurrentName() const;
    std::span<const zt_StateIndex> GetStack() const noexcept { return m_stack; }

    /// The int fields "state" (the current index) and "stack" (bottom first), emptied first.
    void Save(v3d_CUtilQlmChunk& chunk) const;
    /// Restores what `Save` wrote, sending only the events marked for loading: the leave events of the
    /// current state, then the enter events of the restored one, also when the two are the same. An
    /// absent "stack" keeps the current stack. Ignored as a whole without a definition, without an int
    /// in "state", or with an index outside the definition.
    void Load(const v3d_CUtilQlmChunk& chunk);

private:
    static void FireAll(const zt_StateEventList& events, zt_StateIndex other, bool loading);

    zt_FSMDefPtr m_def;
    zt_StateIndex m_current = 0;
    zt_StateIndexList m_stack;
};
