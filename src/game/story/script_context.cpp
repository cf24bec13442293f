/*
 * Steps one script context through its program and writes or reads its place in a save. `Process`
 * finds the script object, picks the start command if the context has no position, and hands over
 * to `RunSteps`, which executes commands until one waits, the script ends or the runner has let
 * the context go. `m_depth` and `m_discarded` link it to the runner: the first shows that a step
 * is still on the stack, the second ends the context once that step returns.
 */
#include "game/story/script_context.h"

#include "game/story/program.h"
#include "game/story/script_object.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"

namespace story {

namespace {

constexpr v3d_UtilMsgDef kMissingCommand{"Context::Process",
                                         "[0:] Script [1]: Command [2] refers to nonexistent command [3]"};
constexpr v3d_UtilMsgDef kTooManySteps{"Context::Process",
                                       "[0:] Script [1]: Command [2] used more than allowed time in one frame! This "
                                       "might just be a too big or a forever looping script. Terminating script."};

constexpr const char* kCon = "con";
constexpr const char* kLast = "last";
constexpr const char* kIp = "ip";
constexpr const char* kScript = "script";

/// Counts the nesting of `Process` for the length of a call.
class ProcessingMark {
public:
    explicit ProcessingMark(int& depth) noexcept : m_depth(depth) { ++m_depth; }
    ProcessingMark(const ProcessingMark&) = delete;
    ProcessingMark& operator=(const ProcessingMark&) = delete;
    ~ProcessingMark() { --m_depth; }

private:
    int& m_depth;
};

}  // namespace

Context::Context(world::Identity script, world::ObjectManager* manager) : m_script(script), m_objectManager(manager) {}

// `m_depth`, `m_discarded` and `walkStamp` are left at their start values, so the copy can be run
// at once. A copy made during a step still stands at the command being executed, because
// `RunSteps` moves `m_current` only after `Execute` returns.
Context::Context(const Context& other)
    : m_last(other.m_last),
      m_script(other.m_script),
      m_current(other.m_current),
      m_variables(other.m_variables),
      m_scriptObject(other.m_scriptObject),
      m_objectManager(other.m_objectManager.Get()) {}

bool Context::GetResult() const {
    bool result = false;
    m_variables.GetBool(ScriptLocals::kResult, result);
    return result;
}

ScriptObject* Context::FindScriptObject() const {
    world::ObjectManager* manager = m_objectManager.Get();
    if (manager == nullptr || m_script.IsNull()) return nullptr;
    return dynamic_cast<ScriptObject*>(manager->GetObjectReportError(m_script));
}

bool Context::Process(float frameTime) {
    // A nested call answers false for a context that is still wanted, so nobody drops it as
    // finished in the middle of its step.
    if (m_depth > 0 || m_discarded) return m_discarded;
    const ProcessingMark mark(m_depth);
    ScriptObject* object = FindScriptObject();
    // No position means not started, but also ended with -1: a finished context would begin again
    // here, so the caller has to drop it when `Process` answers true.
    if (m_current == world::kNoIdentity) {
        if (object != nullptr) m_current = object->GetProgram().GetStart();
        m_last = world::kNoIdentity;
    }
    if (m_script == world::kNoIdentity && m_current == world::kNoIdentity) return true;
    if (object == nullptr) return true;
    // A command may cause the script object to be destroyed; `RunSteps` keeps references to it and
    // its program until the last step has returned.
    const v3d_CFrmActorHold hold(object);
    m_scriptObject = object;
    const bool finished = m_current == world::kNoIdentity || RunSteps(*object, frameTime);
    m_scriptObject = nullptr;
    return finished || m_discarded;
}

bool Context::RunSteps(ScriptObject& object, float frameTime) {
    const Program& program = object.GetProgram();
    for (int steps = 1;; ++steps) {
        ScriptCommandBase* command = program.Find(m_current);
        if (command == nullptr) {
            object.ReportError(kMissingCommand, object.GetName(), world::Identity::ToStr(m_script),
                               world::Identity::ToStr(m_last), world::Identity::ToStr(m_current));
            return true;
        }
        const world::Identity next = command->Execute(*this, frameTime);
        // Tested before the answer is used: a context let go by its own command neither moves on
        // nor runs another command.
        if (m_discarded) return true;
        // A command whose continuation is itself therefore counts as waiting and never reaches the
        // step limit.
        if (next == m_current) return false;
        m_last = m_current;
        m_current = next;
        // With a limit of 50, the 51st command may still wait and go on next frame; if it moves on
        // instead, `steps` is 51 and the script ends with a report naming that command, now in
        // `m_last`.
        if (steps > kMaxSteps) {
            object.ReportError(kTooManySteps, object.GetName(), world::Identity::ToStr(m_script),
                               world::Identity::ToStr(m_last));
            return true;
        }
        if (m_current.IsNull()) return true;
    }
}

void Context::Save(world::SaveGame& save) const {
    const v3d_CUtilPtr<world::SaveGame> record = save.NewPart();
    record->SetId(kLast, m_last);
    record->SetId(kIp, m_current);
    record->SetId(kScript, m_script);
    // Looked up without a report, since a save must also work when the object is gone; the
    // variables are then written with no message handler and an empty name.
    const ScriptObject* object = FindQuietly();
    m_variables.Save(*record, object != nullptr ? object->GetMsgHandler() : nullptr,
                     object != nullptr ? object->GetName() : v3d_CUtilStr());
    save.GetOrAddField(kCon)->m_Chunks.PushBack(record->GetChunkPtr());
}

void Context::Load(const world::SaveGame& save, v3d_CUtilQlmChunk* record) {
    if (record == nullptr) return;
    const v3d_CUtilPtr<world::SaveGame> saved = save.PartOver(v3d_CUtilQlmChunkPtr(record));
    saved->ReadId(kLast, m_last);
    saved->ReadId(kIp, m_current);
    saved->ReadId(kScript, m_script);
    m_variables.Load(*saved);
}

ScriptObject* Context::FindQuietly() const {
    world::ObjectManager* manager = m_objectManager.Get();
    return manager != nullptr ? dynamic_cast<ScriptObject*>(manager->GetObject(m_script)) : nullptr;
}

}  // namespace story
