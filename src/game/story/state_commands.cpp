/*
 * Implements the script commands that test or change the play state machine, the meta states of
 * characters and the modes of objects. Init reads a command's fields, and Execute returns the
 * identity of the command to go on with; a command that has to wait returns its own. Targets are
 * looked up again on every Execute, so an object that comes or goes between frames is handled.
 * Where a wait must remember that it has begun, the mark is kept in the context's local bools and
 * not in the command. RegisterStateCommands makes the commands known by their script names.
 */
#include "game/story/state_commands.h"

#include <string_view>
#include <vector>

#include "frm/actor/actor_path.h"
#include "game/action/fsm.h"
#include "game/action/fsm_actors.h"
#include "game/action/meta_state_engine.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/character/character.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/mode_test.h"
#include "game/story/script_object.h"
#include "game/story/story_globals.h"
#include "game/world/mode_base.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace story {

namespace {

/// Local bool of a "setmetastate" that has set its state.
constexpr int kMetaStateSet = 5;
/// A float field of "modifymode" holding this value counts as not given.
constexpr float kNotGiven = 1234.0f;
// Largest finite float, used as a target for cyclic modes so that they keep running in one
// direction.
constexpr float kLargestFloat = 3.4028235e38f;

// A request for the state that is already set counts as a success; otherwise a waiting command
// would repeat it without end.
bool Accepted(zt_FSMResult result) {
    return result == zt_FSMResult::Changed || result == zt_FSMResult::AlreadyThere;
}

// Null when the actor is missing or is no state machine. The pointer leads into the actor, so use
// it within the same Execute and do not store it.
zt_CFSM* FindPlayFsm(Context& context) {
    auto* actor = dynamic_cast<zt_CModFSM*>(
        Actor_FindByPath(base::GameActorPath::kPlayFsm, context.GetScriptObject()->GetScope()));
    return actor != nullptr ? &actor->GetFSM() : nullptr;
}

// Null both for an unknown character and for one without meta states; callers treat the two alike.
zt_CModMetaStateEngine* FindMetaStates(Context& context, world::Identity character) {
    character::Character* found = character::Character::FindCharacter(context.GetScriptObject(), character);
    return found != nullptr ? found->GetMetaStates() : nullptr;
}

world::ModeBase* FindMode(Context& context, world::Identity mode) {
    world::ObjectManager* manager = context.GetObjectManager();
    if (manager == nullptr) return nullptr;
    // Passes the current command along for the error report. An object that exists but is not a
    // mode also gives null.
    return dynamic_cast<world::ModeBase*>(manager->GetObjectReportError(mode, context.GetCurrent()));
}

// Shared fields of the commands that decide at once between two successors and never wait.
class StateBranchBase : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("state", m_state, v3d_CUtilStr());
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }

protected:
    v3d_CUtilStr m_state;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

// Asks the machine a single time: a refusal leads to "next_false" and is not tried again. A
// missing machine counts as a refusal.
class SetStateAndBranchCommand final : public StateBranchBase {
public:
    world::Identity Execute(Context& context, float) override {
        zt_CFSM* fsm = FindPlayFsm(context);
        if (fsm == nullptr) return m_nextFalse;
        return Accepted(fsm->SetState(m_state.View())) ? m_nextTrue : m_nextFalse;
    }
};

// Compares names without changing the machine. If there is no machine, the answer is no.
class IfStateCommand final : public StateBranchBase {
public:
    world::Identity Execute(Context& context, float) override {
        zt_CFSM* fsm = FindPlayFsm(context);
        if (fsm == nullptr) return m_nextFalse;
        return fsm->GetCurrentName() == m_state ? m_nextTrue : m_nextFalse;
    }
};

class IfInputCommand final : public StateBranchBase {
public:
    world::Identity Execute(Context&, float) override {
        const float(&movement)[3] = base::Globals().playerInput.previousMovement;
        // Compares with exact zero on each axis and has no dead zone: a movement of 0.01 on one
        // axis already leads to "next_true".
        return movement[0] != 0.0f || movement[1] != 0.0f || movement[2] != 0.0f ? m_nextTrue : m_nextFalse;
    }
};

/// The play-state commands that repeat their request each frame until the machine takes it.
class StateWaitBase : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        // Goes through a virtual method so that a subclass can change how "state" is read without
        // repeating the rest of Init.
        ReadState(fields);
        m_next = ReadNext(fields);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        zt_CFSM* fsm = FindPlayFsm(context);
        // Without a machine the script stays on this command and looks again at the next Execute,
        // unlike the branching commands, which take "next_false".
        if (fsm == nullptr) return m_self;
        return Done(*fsm) ? m_next : m_self;
    }

protected:
    virtual void ReadState(v3d_CUtilQlmExtract& fields) { fields.Require("state", m_state, v3d_CUtilStr()); }
    // One attempt or test per Execute; true lets the script go on. Since it runs again after each
    // false, it must be harmless to repeat.
    virtual bool Done(zt_CFSM& fsm) = 0;

    v3d_CUtilStr m_state;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

// Repeats the request while the machine refuses it and goes on in the same Execute in which it is
// accepted.
class SetStateAndWaitCommand final : public StateWaitBase {
    bool Done(zt_CFSM& fsm) override { return Accepted(fsm.SetState(m_state.View())); }
};

// The first accepted push ends the command, so repeating does not stack the state several times.
class PushStateAndWaitCommand final : public StateWaitBase {
    bool Done(zt_CFSM& fsm) override { return Accepted(fsm.PushState(m_state.View())); }
};

class PopStateAndWaitCommand final : public StateWaitBase {
    // "state" may be left out here, because PopState takes no name.
    void ReadState(v3d_CUtilQlmExtract& fields) override { fields.Get("state", m_state, v3d_CUtilStr()); }
    bool Done(zt_CFSM& fsm) override { return Accepted(fsm.PopState()); }
};

// Makes no request of its own; something else has to bring the machine into the state, or the
// script stays here.
class WaitForStateCommand final : public StateWaitBase {
    bool Done(zt_CFSM& fsm) override { return fsm.GetCurrentName() == m_state; }
};

// Translates a fixed action text into one message to the dispatcher or the letterbox and goes on
// at once, without waiting for the effect.
class SingleActionCommand final : public ScriptCommandBase {
public:
    enum class Effect { None, Normal, Cinematic, ShowLetterbox, HideLetterbox };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        v3d_CUtilStr action;
        fields.Require("action", action, v3d_CUtilStr());
        // The input, movement and interaction actions all end in the same two play states. They
        // are neither counted nor kept apart: after "Movement disable" and "Interaction disable",
        // a single "Movement enable" asks for "normal" and so covers both.
        static constexpr struct {
            const char* action;
            Effect effect;
        } kActions[] = {
            {"Input enable", Effect::Normal},
            {"Input disable", Effect::Cinematic},
            {"Movement enable", Effect::Normal},
            {"Movement disable", Effect::Cinematic},
            {"Movement controls enable", Effect::Normal},
            {"Movement controls disable", Effect::Cinematic},
            {"Interaction enable", Effect::Normal},
            {"Interaction disable", Effect::Cinematic},
            {"Movement and Interaction enable", Effect::Normal},
            {"Movement and Interaction disable", Effect::Cinematic},
            {"Letterbox show", Effect::ShowLetterbox},
            {"Letterbox hide", Effect::HideLetterbox},
        };
        // A text that is not in the table leaves the effect at None; the command then does nothing
        // but pass on to "next".
        for (const auto& row : kActions)
            if (action == row.action) m_effect = row.effect;
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        switch (m_effect) {
            case Effect::None: break;
            case Effect::Normal:
            case Effect::Cinematic: {
                StoryGlobals* story = StoryGlobals::Find();
                v3d_CFrmActor* dispatcher = story != nullptr ? story->dispatcher.Get() : nullptr;
                // No story globals or no dispatcher means the request is dropped; the break still
                // reaches the return below, so the script does not hang.
                if (dispatcher == nullptr) break;
                const v3d_CFrmActorHold hold(dispatcher);
                // The state is requested through the dispatcher, not set on the play machine
                // directly, and the outcome is not checked.
                dispatcher->callStr(sender->GetName(), sender, "client_play_set_state",
                                    m_effect == Effect::Normal ? "normal" : "cinematic");
                break;
            }
            case Effect::ShowLetterbox:
            case Effect::HideLetterbox:
                if (v3d_CFrmActor* letterbox = Actor_FindByPath(base::GameActorPath::kLetterbox, sender->GetScope())) {
                    const v3d_CFrmActorHold hold(letterbox);
                    letterbox->call(sender->GetName(), sender, m_effect == Effect::ShowLetterbox ? "show" : "hide");
                }
                break;
        }
        return m_next;
    }

private:
    Effect m_effect = Effect::None;
    world::Identity m_next = world::kNoIdentity;
};

// Chooses its successor in one step. A missing character or one without meta states gives the same
// answer as an inactive state.
class CheckMetaStateCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("metastate", m_state, v3d_CUtilStr());
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Execute(Context& context, float) override {
        zt_CModMetaStateEngine* engine = FindMetaStates(context, m_character);
        return engine != nullptr && engine->IsStateActive(m_state.View()) ? m_nextTrue : m_nextFalse;
    }

private:
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_state;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

// Sets a meta state and, with "wait", stays until that state is no longer active. Example: the
// first Execute sets the state and the mark and returns m_self; later ones return m_self while the
// state is active; once it has ended, the mark prevents a second request and the script goes on.
class SetMetaStateCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("metastate", m_state, v3d_CUtilStr());
        m_next = ReadNext(fields);
        fields.Get("wait", m_wait, false);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        zt_CModMetaStateEngine* engine = FindMetaStates(context, m_character);
        // If the character disappears during a wait, the script goes on and is not held up. Both
        // ways out hand the mark's number to LeaveWait.
        if (engine == nullptr) return LeaveWait(context, m_next, kMetaStateSet);
        bool active = engine->IsStateActive(m_state.View());
        // The mark tells a state not yet requested from one that was requested and has ended;
        // without it, the state would be started anew each time it ran out.
        if (!active && !context.Vars().HasBool(kMetaStateSet)) {
            engine->SetStateActiveByName(m_state.View());
            context.Vars().SetBool(kMetaStateSet, true);
            // Taken as active without asking again, so a waiting command stays for at least one
            // more Execute.
            active = true;
        }
        if (m_wait && active) return m_self;
        return LeaveWait(context, m_next, kMetaStateSet);
    }

private:
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_state;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
    bool m_wait = false;
};

class CheckModeCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_test.Read(fields);
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Execute(Context& context, float) override {
        const v3d_CUtilPtr<v3d_CEngMode> mode = m_test.FindMode(context);
        // A mode that cannot be found counts as a failed test.
        if (mode == nullptr) return m_nextFalse;
        float passed = 0.0f;
        // The yes or no alone picks the successor; the value in passed is not looked at.
        return m_test.Evaluate(context, *mode, passed) ? m_nextTrue : m_nextFalse;
    }

private:
    ModeTest m_test;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

// Changes speed, phase and target of a mode and can wait until it arrives. An explicit "target"
// takes precedence over "operation": with target 0.5 and "play_forw" the operation stays None and
// the mode heads for 0.5.
class ModifyModeCommand final : public ScriptCommandBase {
public:
    enum class Operation { None, PlayForward, PlayBack, Stop };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_mode = ReadIdentityField(fields, "mode");
        fields.Get("target", m_target, kNotGiven);
        v3d_CUtilStr operation;
        fields.Require("operation", operation, v3d_CUtilStr());
        fields.Get("velocity", m_velocity, kNotGiven);
        fields.Get("velocity_factor", m_factor, kNotGiven);
        fields.Get("phase", m_phase, kNotGiven);
        fields.Get("wait", m_wait, false);
        m_next = ReadNext(fields);
        m_self = id;
        // Must be worked out before the operation is decoded, because that writes 1.0 or 0.0 into
        // m_target, which would then look like a target from the script.
        m_targetGiven = m_target != kNotGiven;
        m_velocityGiven = m_velocity != kNotGiven;
        m_factorGiven = m_factor != kNotGiven;
        m_phaseGiven = m_phase != kNotGiven;
        if (!m_targetGiven) {
            if (operation == "play_forw") {
                m_operation = Operation::PlayForward;
                // Kept for the comparison in a waiting Execute; a cyclic mode is given a different
                // target there and is not waited for.
                m_target = 1.0f;
            } else if (operation == "play_back") {
                m_operation = Operation::PlayBack;
                m_target = 0.0f;
            } else if (operation == "stop") {
                m_operation = Operation::Stop;
            }
        }
        // When both are given, the factor wins and the absolute velocity is ignored.
        if (m_velocityGiven && m_factorGiven) m_velocityGiven = false;
    }
    world::Identity Execute(Context& context, float) override {
        world::ModeBase* object = FindMode(context, m_mode);
        const v3d_CUtilPtr<v3d_CEngMode> mode = object != nullptr ? object->GetModeObj() : nullptr;
        if (mode == nullptr) return LeaveWait(context, m_next);
        // Bit 0 of the properties marks a mode that runs round and has no end position.
        const bool cyclic = (mode->GetProperty() & 1) != 0;
        bool waiting = m_wait && m_operation != Operation::Stop;
        // Without an explicit target there must be an end to wait for: an unknown operation has
        // none, nor has a cyclic mode that is played. With an explicit target, a cyclic mode is
        // waited for too.
        if (!m_targetGiven && (m_operation == Operation::None || cyclic)) waiting = false;
        // Later runs of a wait stop here and just look. Going on would set velocity, phase and
        // target again each frame, and with a "phase" the mode would be thrown back every time.
        if (waiting && context.Vars().HasBool(ScriptLocals::kStarted)) {
            // Ends on arrival, or when someone else has given the mode another target, since it
            // might then never reach ours. For "play_forw", phase 0.7 with target 1.0 keeps
            // waiting and phase 1.0 goes on.
            if (mode->GetTarget() != m_target || mode->GetPhase() == m_target) return LeaveWait(context, m_next);
            return m_self;
        }
        // Relative to the object's reference velocity, not the current one, so repeating the
        // command does not add up: reference 2.0 with factor 0.5 gives 1.0 each time.
        if (m_factorGiven) mode->SetVel(object->GetRefVelocity() * m_factor);
        if (m_velocityGiven) mode->SetVel(m_velocity);
        // Done before the target is set, so the movement starts from the new phase: "play_back"
        // with phase 1 jumps to the end and then runs to 0.
        if (m_phaseGiven) {
            mode->JumpPhase(m_phase);
            mode->MarkJump();
        }
        if (m_targetGiven) {
            mode->SetTarget(m_target);
        } else {
            switch (m_operation) {
                // A cyclic mode would stop at 1.0 after one round, so it gets a target too far
                // away to reach; playing back uses the negative value.
                case Operation::PlayForward: mode->SetTarget(cyclic ? kLargestFloat : 1.0f); break;
                case Operation::PlayBack: mode->SetTarget(cyclic ? -kLargestFloat : 0.0f); break;
                case Operation::Stop: mode->Stop(); break;
                case Operation::None: break;
            }
        }
        // Leaves without LeaveWait, as this path has set no mark in the context.
        if (!waiting) return m_next;
        context.Vars().SetBool(ScriptLocals::kStarted, true);
        return m_self;
    }

private:
    Operation m_operation = Operation::None;
    world::Identity m_mode = world::kNoIdentity;
    float m_target = kNotGiven;
    float m_velocity = kNotGiven;
    float m_factor = kNotGiven;
    float m_phase = kNotGiven;
    bool m_targetGiven = false;
    bool m_velocityGiven = false;
    bool m_factorGiven = false;
    bool m_phaseGiven = false;
    bool m_wait = false;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

// Script names and the classes behind them. A new command of this group needs a row here, or
// scripts cannot name it. The table has static lifetime, so a reference to it stays valid after
// registration.
constexpr ScriptCommandRow kStateRows[] = {
    ScriptCommandOf<SetStateAndBranchCommand>("setstateandbranch"),
    ScriptCommandOf<IfStateCommand>("ifstate"),
    ScriptCommandOf<IfInputCommand>("ifinput"),
    ScriptCommandOf<SetStateAndWaitCommand>("setstateandwait"),
    ScriptCommandOf<PushStateAndWaitCommand>("pushstateandwait"),
    ScriptCommandOf<PopStateAndWaitCommand>("popstateandwait"),
    ScriptCommandOf<WaitForStateCommand>("waitforstate"),
    ScriptCommandOf<SingleActionCommand>("singleaction"),
    ScriptCommandOf<CheckMetaStateCommand>("checkmetastate"),
    ScriptCommandOf<SetMetaStateCommand>("setmetastate"),
    ScriptCommandOf<CheckModeCommand>("checkmode"),
    ScriptCommandOf<ModifyModeCommand>("modifymode"),
};

}  // namespace

// Has to run before scripts that use these commands are read, since the names are found through
// the registry.
void RegisterStateCommands(ScriptCommandRegistry& registry) {
    registry.Register(kStateRows);
}

}  // namespace story
