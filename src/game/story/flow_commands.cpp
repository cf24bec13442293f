/*
 * Implements the flow commands of the story scripts: branches, timers, variables, script control,
 * checkpoints and checks on the world. Init reads a command's fields, and Execute returns the
 * identity of the command to run next; returning the command's own identity means waiting and
 * being executed again. What a waiting command must remember lives in the context's local
 * variables, not in the command, so contexts can run the same command independently. Such a local
 * has to be erased on leaving, because commands share the keys. A table at the end ties each
 * command name to its class, and RegisterFlowCommands hands it to the registry.
 */
#include "game/story/flow_commands.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/call_helpers.h"
#include "game/action/condition.h"
#include "game/action/crit_map.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/character/character.h"
#include "game/character/level_player_controller.h"
#include "game/gui/font_mgr.h"
#include "game/gui/label.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/script_context.h"
#include "game/story/script_object.h"
#include "game/story/sensor_volume.h"
#include "game/story/story_globals.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "game/world/save_game_manager.h"
#include "mod/engbase/pos_base.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "util/quilm/extract.h"

#include <cmath>

namespace story {

namespace {

using namespace ScriptLocals;

// Key of the chapter among the story's float variables, shared by the commands that set and check
// it.
constexpr const char* kChapter = "chapter";

// The timers and the skip prompt keep their time under this one key, so a context can have only
// one of them in progress.
const v3d_CUtilStr& DelayKey() {
    return DelayLocalKey();
}

/// A uniform draw from 0 to 1, both included.
float DrawUnit() {
    return static_cast<float>(platform::NextRandom()) / static_cast<float>(platform::kRandomMax);
}

/// The script object of the id, reported when missing, with the running command as requester.
ScriptObject* FindScriptObject(Context& context, world::Identity id) {
    world::ObjectManager* manager = context.GetObjectManager();
    if (manager == nullptr) return nullptr;
    // An object that is not a script object gives null as well, so callers have a single case to
    // handle.
    return dynamic_cast<ScriptObject*>(manager->GetObjectReportError(id, context.GetCurrent()));
}

// Needs an existing game state. These variables are shared by all scripts, unlike the locals in a
// context's Vars.
world::VariableSet& StoryVariables() {
    return world::GameState::Get()->vars;
}

// A variable that was never set leaves the preset value alone and so reads as 0.
int StoryInt(world::Identity id) {
    int value = 0;
    StoryVariables().ints.Get(id, value);
    return value;
}

/// A float field read as a float and cut toward zero; a value beyond the int range saturates.
int ReadTruncatedInt(v3d_CUtilQlmExtract& fields, const char* name) {
    // For example 3.9 becomes 3 and -2.7 becomes -2.
    float value = 0.0f;
    fields.Require(name, value, 0.0f);
    // Only a value that is not a number differs from itself; it has no int counterpart and becomes
    // 0.
    if (!(value == value)) return 0;
    // As a float this constant rounds up to 2147483648, the first value that no longer fits, so
    // the test catches all values for which the cast would be undefined.
    if (value >= 2147483647.0f) return 2147483647;
    // The lowest int is written as a difference because 2147483648 is itself too large for an int
    // literal.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

/// Commands with one continuation and nothing else.
class NextCommand : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override { return m_next; }

private:
    world::Identity m_next = world::kNoIdentity;
};

// These three behave alike and go straight to their continuation; they are separate types so that
// each command name has a class of its own.
class NoopCommand final : public NextCommand {};
class StartCommand final : public NextCommand {};
class TestCommand final : public NextCommand {};

// Returns no identity, which leaves the context without a next command.
class EndCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract&, const world::Identity&) override {}
    world::Identity Execute(Context&, float) override { return world::kNoIdentity; }
};

/// Commands that choose between two continuations.
class BranchCommand : public ScriptCommandBase {
protected:
    // For the Init of derived commands. A branch that stays null is allowed: choosing it has the
    // same outcome as reaching "end".
    void ReadBranches(v3d_CUtilQlmExtract& fields) {
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Branch(bool condition) const { return condition ? m_nextTrue : m_nextFalse; }

    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

// Splits the flow in two: the running context takes the true branch and a new context in the same
// runner takes the false one.
class ForkCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override { ReadBranches(fields); }
    world::Identity Execute(Context& context, float) override {
        // With a branch missing there is nothing to split, so the flow just follows the other one;
        // with both missing it ends.
        if (m_nextTrue.IsNull()) return m_nextFalse;
        if (m_nextFalse.IsNull()) return m_nextTrue;
        // If the runner gives no new context, the false branch is dropped and the true one still
        // runs.
        if (Context* fork = context.GetScriptObject()->GetRunner().Fork()) fork->SetCurrent(m_nextFalse);
        return m_nextTrue;
    }
};

// Starts another script and, with "wait", stays on this command until that script has finished.
// The local kStarted tells the first execution from the later polls.
class StartScriptCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_script = ReadIdentityField(fields, "script");
        fields.Require("wait", m_wait, false);
        m_next = ReadNext(fields);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* target = FindScriptObject(context, m_script);
        if (target == nullptr) {
            // The target can disappear while this command waits for it. The mark must go then too,
            // or the next waiting "startscript" of this context would skip its start and only
            // poll.
            context.Vars().EraseBool(kStarted);
            return m_next;
        }
        if (!m_wait) {
            target->StartScript();
            return m_next;
        }
        // First execution: start the script, leave the mark and stay. A script that finishes at
        // once is therefore noticed on the next execution.
        if (!context.Vars().HasBool(kStarted)) {
            target->StartScript();
            context.Vars().SetBool(kStarted, true);
            return m_self;
        }
        // The target is finished when its last context has gone, its forks included.
        if (target->GetRunner().HasContexts()) return m_self;
        context.Vars().EraseBool(kStarted);
        return m_next;
    }

private:
    world::Identity m_script = world::kNoIdentity;
    bool m_wait = false;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

class StopScriptCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_script = ReadIdentityField(fields, "script");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        // The target may be the very script that runs this command, so the running context is
        // passed along with the stop.
        if (ScriptObject* target = FindScriptObject(context, m_script)) target->GetRunner().Stop(&context);
        return m_next;
    }

private:
    world::Identity m_script = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

/// The timers: the wait time is set when the command is reached and counted down from the next frame.
class TimerCommand : public ScriptCommandBase {
public:
    // With a wait of 1.0 and steps of 0.4, the first call stores 1.0 without using its dt, the
    // next two leave 0.6 and 0.2, and the fourth reaches -0.2 and moves on. Even a wait of 0
    // therefore takes a second call.
    world::Identity Execute(Context& context, float dt) override {
        // Points at the stored value itself, so the countdown below writes through it; it must not
        // be used after the erase.
        float* remaining = context.Vars().floats.FindValue(DelayKey());
        if (remaining == nullptr) {
            context.Vars().floats[DelayKey()] = WaitTime();
            return m_self;
        }
        const float left = *remaining - dt;
        if (left <= 0.0f) {
            // Without this the next timer of the context would find the old value and carry on
            // from it instead of setting its own time.
            context.Vars().floats.Erase(DelayKey());
            return m_next;
        }
        *remaining = left;
        return m_self;
    }

protected:
    // Asked once per wait, when the command is reached, so a random time is not drawn again on
    // each frame.
    virtual float WaitTime() const = 0;

    world::Identity m_next = world::kNoIdentity;
    // Init of each derived timer has to set this to the command's own identity, because it is what
    // keeps the context waiting here.
    world::Identity m_self = world::kNoIdentity;
};

class DelayCommand final : public TimerCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        fields.Require("delay", m_delay, 0.0f);
        m_next = ReadNext(fields);
        m_self = id;
    }

private:
    float WaitTime() const override { return m_delay; }

    float m_delay = 0.0f;
};

class RandomWaitCommand final : public TimerCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        fields.Require("min", m_min, 0.0f).Require("max", m_max, 0.0f);
        m_next = ReadNext(fields);
        m_self = id;
    }

private:
    // With "min" 2 and "max" 5, a draw of 0.5 gives a wait of 3.5; the draws 0 and 1 give the two
    // limits.
    float WaitTime() const override { return m_min + (m_max - m_min) * DrawUnit(); }

    float m_min = 0.0f;
    float m_max = 0.0f;
};

class RandomBranchCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("chance", m_chance, 0.0f);
        ReadBranches(fields);
    }
    world::Identity Execute(Context&, float) override { return Branch(DrawUnit() > m_chance); }

private:
    float m_chance = 0.0f;
};

// Stores the script's result in the context and goes on; it does not end the script, and a later
// "setresult" in the same context replaces the value.
class SetResultCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("result", m_result, false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        context.Vars().SetBool(kResult, m_result);
        return m_next;
    }

private:
    bool m_result = false;
    world::Identity m_next = world::kNoIdentity;
};

class ErrorCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("message", m_message, v3d_CUtilStr());
        m_next = ReadIdentityField(fields, "next", false);
    }
    world::Identity Execute(Context&, float) override { return m_next; }

private:
    v3d_CUtilStr m_message;
    world::Identity m_next = world::kNoIdentity;
};

// Sends a command to the story's dispatcher actor, with a parameter of the chosen type or none.
// The script object acts as the sender, under its own name.
class DispatchCommand final : public ScriptCommandBase {
public:
    enum class Param : int { None = 0, Int = 1, Float = 2, String = 3 };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("cmd", m_cmd, v3d_CUtilStr());
        v3d_CUtilStr kind;
        // This text selects both the type in which "param" is read and the slot used for sending.
        // An absent or unknown type keeps Param::None, and "param" is then not read.
        fields.Get("paramtype", kind, v3d_CUtilStr());
        if (kind == "int") {
            m_kind = Param::Int;
            fields.Require("param", m_int, 0);
        } else if (kind == "float") {
            m_kind = Param::Float;
            fields.Require("param", m_float, 0.0f);
        } else if (kind == "string") {
            m_kind = Param::String;
            fields.Require("param", m_str, v3d_CUtilStr());
        }
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        StoryGlobals* story = StoryGlobals::Find();
        v3d_CFrmActor* dispatcher = story != nullptr ? story->dispatcher.Get() : nullptr;
        // Without story globals or a dispatcher the command is passed over and the script
        // continues.
        if (dispatcher == nullptr) return m_next;
        // Keeps hold of the dispatcher for the length of the call, since the command it receives
        // may have far-reaching effects.
        const v3d_CFrmActorHold hold(dispatcher);
        ScriptObject* sender = context.GetScriptObject();
        const v3d_CUtilStr& info = sender->GetName();
        switch (m_kind) {
            case Param::None: dispatcher->call(info, sender, m_cmd); break;
            case Param::Int: dispatcher->callInt(info, sender, m_cmd, m_int); break;
            case Param::Float: dispatcher->callFloat(info, sender, m_cmd, m_float); break;
            case Param::String: dispatcher->callStr(info, sender, m_cmd, m_str); break;
        }
        return m_next;
    }

private:
    v3d_CUtilStr m_cmd;
    Param m_kind = Param::None;
    int m_int = 0;
    float m_float = 0.0f;
    v3d_CUtilStr m_str;
    world::Identity m_next = world::kNoIdentity;
};

class SetBoolCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_variable = ReadIdentityField(fields, "variable");
        fields.Require("newvalue", m_value, false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        // Goes to the story variables and not to the context's locals, so the value outlives this
        // script and other scripts see it.
        StoryVariables().SetBool(m_variable, m_value);
        return m_next;
    }

private:
    world::Identity m_variable = world::kNoIdentity;
    bool m_value = false;
    world::Identity m_next = world::kNoIdentity;
};

class CheckBoolCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_variable = ReadIdentityField(fields, "variable");
        ReadBranches(fields);
    }
    world::Identity Execute(Context&, float) override {
        bool value = false;
        // A variable that was never set takes the false branch, just like one that holds false.
        return Branch(StoryVariables().GetBool(m_variable, value) && value);
    }

private:
    world::Identity m_variable = world::kNoIdentity;
};

class SetIntCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_variable = ReadIdentityField(fields, "variable");
        // The field is a float in the data and is cut toward zero once, when the script is read.
        m_value = ReadTruncatedInt(fields, "newvalue");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        StoryVariables().SetInt(m_variable, m_value);
        return m_next;
    }

private:
    world::Identity m_variable = world::kNoIdentity;
    int m_value = 0;
    world::Identity m_next = world::kNoIdentity;
};

// Adds to an int variable; a negative "value" subtracts, and a variable that was never set counts
// as 0, so adding 5 to it stores 5.
class AddIntCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_variable = ReadIdentityField(fields, "variable");
        m_value = ReadTruncatedInt(fields, "value");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        // The sum wraps around instead of overflowing.
        const auto sum = static_cast<std::uint32_t>(StoryInt(m_variable)) + static_cast<std::uint32_t>(m_value);
        // Unsigned arithmetic is defined for every sum: 2147483647 plus 1 comes back as
        // -2147483648.
        StoryVariables().SetInt(m_variable, static_cast<int>(sum));
        return m_next;
    }

private:
    world::Identity m_variable = world::kNoIdentity;
    int m_value = 0;
    world::Identity m_next = world::kNoIdentity;
};

/// "checkintequals" and "checkintless": the int variable as a float against a float value.
template <bool Less>
class CompareIntCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_variable = ReadIdentityField(fields, "variable");
        fields.Require("value", m_value, 0.0f);
        ReadBranches(fields);
    }
    world::Identity Execute(Context&, float) override {
        // Floats hold whole numbers exactly up to 16777216; beyond that, neighbours can merge, so
        // 16777217 compares equal to 16777216. A value with a fraction, such as 2.5, equals no
        // int.
        const auto value = static_cast<float>(StoryInt(m_variable));
        return Branch(Less ? value < m_value : value == m_value);
    }

private:
    world::Identity m_variable = world::kNoIdentity;
    float m_value = 0.0f;
};

class SetChapterCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("newvalue", m_value, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        // The chapter is a float, which allows steps between whole chapters, such as 2.5.
        StoryVariables().floats[kChapter] = m_value;
        return m_next;
    }

private:
    float m_value = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

class CheckChapterCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("min_value", m_min, 0.0f).Require("max_value", m_max, 0.0f);
        ReadBranches(fields);
    }
    world::Identity Execute(Context&, float) override {
        float chapter = 0.0f;
        StoryVariables().floats.Get(kChapter, chapter);
        // Both limits belong to the range: with 2 and 3, the chapters 2, 2.5 and 3 pass. An unset
        // chapter counts as 0, and a minimum above the maximum lets nothing pass.
        return Branch(m_min <= chapter && chapter <= m_max);
    }

private:
    float m_min = 0.0f;
    float m_max = 0.0f;
};

// Asks the save game manager to store a checkpoint or load the last one, then waits until the
// manager has no request left. As in "startscript", kStarted separates the one request from the
// polls that follow.
class CheckpointCommand final : public ScriptCommandBase {
public:
    enum class Operation : int { None = 0, SaveCheckpoint = 1, LoadLast = 2 };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        v3d_CUtilStr operation;
        fields.Require("operation", operation, v3d_CUtilStr());
        const std::string_view text = operation.View();
        // Only the leading number and dot decide; the rest of the text is free. "2." and "3." both
        // load, and other text leaves Operation::None.
        if (text.starts_with("1.")) {
            m_operation = Operation::SaveCheckpoint;
        } else if (text.starts_with("2.") || text.starts_with("3.")) {
            m_operation = Operation::LoadLast;
        }
        m_description = ReadIdentityField(fields, "description");
        m_next = ReadNext(fields);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        // Looked up on each execution and not kept, so a manager that goes away during the wait is
        // noticed.
        auto* manager = dynamic_cast<world::SaveGameManager*>(
            Actor_FindByPath(base::GameActorPath::kSaveGameManager, context.GetScriptObject()->GetScope()));
        if (manager == nullptr) {
            // Clears the mark so that a later command sharing this key does not take itself for
            // already started.
            context.Vars().EraseBool(kStarted);
            return m_next;
        }
        if (context.Vars().HasBool(kStarted)) {
            // The manager clears its request when it is done; until then the script stays here.
            if (manager->GetRequest() != world::SaveGameManager::Request::None) return m_self;
            context.Vars().EraseBool(kStarted);
            return m_next;
        }
        const v3d_CFrmActorHold hold(manager);
        if (m_operation == Operation::SaveCheckpoint) {
            manager->RequestCheckpoint(m_description);
        } else if (m_operation == Operation::LoadLast) {
            ScriptObject* object = context.GetScriptObject();
            manager->call(object->GetName(), object, "load_last");
        }
        // Set for Operation::None too, so an unknown operation passes through one poll and then
        // moves on.
        context.Vars().SetBool(kStarted, true);
        return m_self;
    }

private:
    Operation m_operation = Operation::None;
    world::Identity m_description = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

class CheckJoypadCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override { ReadBranches(fields); }
    // The preference is read on each execution, so a change of controller during play is taken
    // into account.
    world::Identity Execute(Context&, float) override { return Branch(base::Globals().prefs.controller == 0); }
};

// Tests how a character stands to a sensor volume: just entered, just left, inside or outside.
class CheckSensorCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        m_sensor = ReadIdentityField(fields, "sensorvolume");
        v3d_CUtilStr compare;
        fields.Require("compare", compare, v3d_CUtilStr());
        static constexpr struct {
            const char* name;
            int mask;
        } kMasks[] = {{"entering", SensorVolume::kEntered},
                      {"leaving", SensorVolume::kLeft},
                      {"inside", SensorVolume::kInside},
                      {"outside", SensorVolume::kOutside}};
        // Text that matches none of the names leaves the mask at 0, which Execute treats as a
        // failed check.
        for (const auto& m : kMasks)
            if (compare == m.name) m_mask = m.mask;
        ReadBranches(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::ObjectManager* manager = context.GetObjectManager();
        auto* sensor = manager != nullptr
                           ? dynamic_cast<SensorVolume*>(manager->GetObjectReportError(m_sensor, context.GetCurrent()))
                           : nullptr;
        // An unknown comparison names no state: it is never true.
        if (sensor == nullptr || m_mask == 0) return m_nextFalse;
        // Without a character in the data the main character is tested, determined now and not at
        // Init, so the check follows a change of main character.
        const world::Identity tested = m_character.IsNull() ? MainCharacterIdentity() : m_character;
        // All bits of the mask have to be present; one out of several would not be enough.
        return Branch((sensor->GetFlags(tested) & m_mask) == m_mask);
    }

private:
    world::Identity m_character = world::kNoIdentity;
    world::Identity m_sensor = world::kNoIdentity;
    int m_mask = 0;
};

// Compares the straight-line distance between two positioned objects with a limit, using the
// positions they have at the moment of execution.
class CheckDistanceCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_source1 = ReadIdentityField(fields, "source1", false);
        m_source2 = ReadIdentityField(fields, "source2", false);
        fields.Require("distance", m_distance, 0.0f);
        ReadBranches(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::PositionBase* first = world::PositionBase::FromIdentity(m_source1, context.GetCurrent());
        world::PositionBase* second = world::PositionBase::FromIdentity(m_source2, context.GetCurrent());
        if (first == nullptr || second == nullptr || !IsEngPosActor(*first) || !IsEngPosActor(*second))
            return m_nextTrue;
        const v3d_CUtilPtr<v3d_CEngPos> a = first->GetEngPos();
        const v3d_CUtilPtr<v3d_CEngPos> b = second->GetEngPos();
        if (a == nullptr || b == nullptr) return m_nextFalse;
        const v3d_EngTranslQuatf ta = a->GetTotalTransf();
        const v3d_EngTranslQuatf tb = b->GetTotalTransf();
        const float dx = ta.t.x - tb.t.x;
        const float dy = ta.t.y - tb.t.y;
        const float dz = ta.t.z - tb.t.z;
        // The limit itself counts as near enough: offsets of 3, 4 and 0 give 5, which passes for a
        // "distance" of 5.
        return Branch(std::sqrt(dx * dx + dy * dy + dz * dz) <= m_distance);
    }

private:
    // Tells whether the object's position actor is of the engine type; Execute checks this before
    // it asks for an engine position.
    static bool IsEngPosActor(const world::PositionBase& object) {
        return dynamic_cast<v3d_CModEngUtilPosBase*>(object.GetPosActor()) != nullptr;
    }

    world::Identity m_source1 = world::kNoIdentity;
    world::Identity m_source2 = world::kNoIdentity;
    float m_distance = 0.0f;
};

/// The skip prompt: waits for the player's skip, in the twice mode for a second skip while the prompt
/// that the first one brought up is shown. The local timer is -1 until the prompt starts, then the
/// prompt's remaining time.
class WaitForSkipCommand final : public ScriptCommandBase {
public:
    static constexpr int kPromptText = 170;
    // The three units are used as one of fading in, one fully visible and one of fading out; the
    // alpha steps in Execute rely on this split and must change with it.
    static constexpr float kPromptTime = 3.0f;

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_self = id;
        v3d_CUtilStr type;
        fields.Require("type", type, v3d_CUtilStr());
        // The data has to use exactly this spelling; with other text a single skip is enough.
        m_twice = type == "twize";
        m_next = ReadNext(fields);
        // The label belongs to the command and is made once, while the prompt's time is kept per
        // context.
        m_label = new gui::Label({320.0f, 384.0f}, gui::GetFontOfType(1), gui::Align::kCentreX | gui::Align::kCentreY);
        m_label->SetColor(gui::GetColorOfType(3));
        m_label->SetText(base::Texts().GetGuiText(kPromptText).View());
    }
    world::Identity Execute(Context& context, float dt) override {
        bool skip = false;
        // Without a current controller no skip can arrive, and the command goes on waiting.
        if (character::LevelPlayerController* controller = character::LevelPlayerController::GetCurrent()) {
            controller->SetSkipPromptFrames(3);
            skip = controller->IsSkipRequested();
        }
        const float* stored = context.Vars().floats.FindValue(DelayKey());
        // The first execution only sets the timer; a skip requested in that same call is not acted
        // on.
        if (stored == nullptr) {
            context.Vars().floats[DelayKey()] = -1.0f;
            return m_self;
        }
        float t = *stored;
        // In the single mode the first skip leaves at once. The timer never becomes positive
        // there, so the prompt is not shown.
        if (!m_twice && skip) return LeaveWait(context, m_next);
        // Remaining times of 2.6, 1.5 and 0.3 give alphas of 0.4, 1 and 0.3: the prompt fades in,
        // stays and fades out.
        if (t > 0.0f) {
            float alpha = 1.0f;
            if (t > 2.0f) {
                alpha = 3.0f - t;
            } else if (t < 1.0f) {
                alpha = t;
            }
            m_label->SetAlpha(alpha);
            m_label->Paint(dt);
            // This is the second skip, made while the prompt is up. Its tick count is noted
            // globally before the wait ends.
            if (skip) {
                base::Globals().lastSkipTime = platform::TickCount();
                return LeaveWait(context, m_next);
            }
        } else if (skip) {
            // The first skip of the twice mode, or one after the prompt has run out, starts the
            // prompt; it is painted from the next execution on.
            t = kPromptTime;
        }
        // The timer also runs on below zero while no prompt is up, which changes nothing, since
        // only its sign matters there. A skip with a dt of 0.1 stores 2.9.
        context.Vars().floats[DelayKey()] = t - dt;
        return m_self;
    }

    // Valid only after Init, which creates the label.
    const gui::Label& GetPrompt() const noexcept { return *m_label; }

private:
    world::Identity m_self = world::kNoIdentity;
    bool m_twice = false;
    world::Identity m_next = world::kNoIdentity;
    v3d_CUtilPtr<gui::Label> m_label;
};

/// A criteria expression over a character's criteria, refreshed first.
class CheckCriteriaCommand final : public BranchCommand {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_character = ReadIdentityField(fields, "character", false);
        fields.Require("expression", m_expression, v3d_CUtilStr());
        ReadBranches(fields);
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        character::Character* character = character::Character::FindCharacter(sender, m_character);
        v3d_CFrmActor* collector = character != nullptr ? character->GetCriteria() : nullptr;
        // A missing character, or one without criteria, takes the false branch before the
        // expression is looked at.
        if (collector == nullptr) return m_nextFalse;
        static constexpr const char* kInfo = "CheckCriteriaCommand::Execute";
        // Holds the collector across both calls below.
        const v3d_FrmActorPtr held(collector);
        // Has to come before the map is fetched, or the expression could be judged on criteria
        // from an earlier update.
        collector->call(kInfo, sender, "do_complete_update");
        const v3d_CUtilPtr<zt_CUtilCritMap> map =
            FrmActorUtil_CallObj<zt_CUtilCritMap>(sender->GetMsgHandler(), kInfo, held, sender, "get_criteria_map");
        return Branch(action::EvaluateCondition(m_expression, map.Get(), sender->GetMsgHandler(), kInfo, false));
    }

private:
    world::Identity m_character = world::kNoIdentity;
    v3d_CUtilStr m_expression;
};

// The texts are the command names used in script data, so renaming one breaks the scripts that use
// it. A new command class needs a row here to be available by name, and the two int comparisons
// share one template.
constexpr ScriptCommandRow kFlowRows[] = {
    ScriptCommandOf<StartCommand>("start"),
    ScriptCommandOf<EndCommand>("end"),
    ScriptCommandOf<NoopCommand>("noop"),
    ScriptCommandOf<DelayCommand>("delay"),
    ScriptCommandOf<TestCommand>("test"),
    ScriptCommandOf<ErrorCommand>("error"),
    ScriptCommandOf<CheckpointCommand>("checkpoint"),
    ScriptCommandOf<CheckBoolCommand>("checkbool"),
    ScriptCommandOf<CompareIntCommand<true>>("checkintless"),
    ScriptCommandOf<CompareIntCommand<false>>("checkintequals"),
    ScriptCommandOf<SetBoolCommand>("setbool"),
    ScriptCommandOf<SetIntCommand>("setint"),
    ScriptCommandOf<AddIntCommand>("addint"),
    ScriptCommandOf<SetResultCommand>("setresult"),
    ScriptCommandOf<DispatchCommand>("dispatch"),
    ScriptCommandOf<ForkCommand>("fork"),
    ScriptCommandOf<StartScriptCommand>("startscript"),
    ScriptCommandOf<StopScriptCommand>("stopscript"),
    ScriptCommandOf<CheckJoypadCommand>("checkjoypad"),
    ScriptCommandOf<SetChapterCommand>("setchapter"),
    ScriptCommandOf<CheckChapterCommand>("checkchapter"),
    ScriptCommandOf<RandomBranchCommand>("randombranch"),
    ScriptCommandOf<RandomWaitCommand>("randomwait"),
    ScriptCommandOf<CheckSensorCommand>("checksensor"),
    ScriptCommandOf<CheckDistanceCommand>("checkdistance"),
    ScriptCommandOf<WaitForSkipCommand>("waitforskip"),
    ScriptCommandOf<CheckCriteriaCommand>("checkcriteria"),
};

}  // namespace

// The reference stays valid until the program ends, so callers may use it without copying. The
// timers here and code outside this namespace block reach the same local through it.
const v3d_CUtilStr& DelayLocalKey() {
    // Made once: a key built from its text each step would take a heap block each time.
    static const v3d_CUtilStr key(kDelay);
    return key;
}

// Made once on first use, like the delay key, and shared by all callers.
const v3d_CUtilStr& LastPhaseLocalKey() {
    static const v3d_CUtilStr key(kLastPhase);
    return key;
}

// Adds the whole table in one call; it has to run before scripts that use these names are read.
void RegisterFlowCommands(ScriptCommandRegistry& registry) {
    registry.Register(kFlowRows);
}

}  // namespace story
