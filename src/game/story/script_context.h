/// `Context`: one running invocation of a script: where it stands in its program (the command to run
/// next and the one run before), its local variables and the script object whose program it runs.
///
/// Each frame its runner (script_runner.h) calls `Process`, which runs commands one after the other
/// until one waits (answers its own identity) or the script ends. More than 50 transitions in one frame
/// end the script with a report; a missing command or script object ends it too. The script object is
/// looked up through the object manager at the start of every frame, never held between frames, so a
/// destroyed object is noticed at once; it is held for the length of the frame's steps.
///
/// A context that its runner destroys while it is being processed (a command restarted or stopped its
/// own script) lives on until its step returns and then counts as finished; a context that is being
/// processed is not run again from inside its own step.
///
/// Saved record (a chunk appended to "con"): "last", "ip", "script" and the local variables as
/// `VariableSet` writes them. A record missing a value keeps that value's start state.
#pragma once

#include <cstdint>

#include "game/world/identity.h"
#include "game/world/object_manager.h"
#include "game/world/variable_set.h"
#include "util/base/eye.h"

namespace world {
class SaveGame;
}  // namespace world

class v3d_CUtilQlmChunk;

namespace story {

class ScriptObject;

class Context {
public:
    /// The most transitions a context makes in one frame.
    static constexpr int kMaxSteps = 50;

    /// Not started: it begins at its program's start command.
    Context(world::Identity script, world::ObjectManager* manager);
    /// A copy of the position, the variables and the links; the copy is not being processed.
    Context(const Context& other);
    Context& operator=(const Context&) = delete;

    /// One frame; true when the context has finished.
    bool Process(float frameTime);

    world::VariableSet& Vars() noexcept { return m_variables; }
    const world::VariableSet& Vars() const noexcept { return m_variables; }
    /// The script object found for this frame; null outside `Process`.
    ScriptObject* GetScriptObject() const noexcept { return m_scriptObject; }
    world::ObjectManager* GetObjectManager() const noexcept { return m_objectManager.Get(); }
    world::Identity GetScript() const noexcept { return m_script; }
    world::Identity GetCurrent() const noexcept { return m_current; }
    world::Identity GetLast() const noexcept { return m_last; }
    void SetCurrent(world::Identity id) noexcept { m_current = id; }
    /// The result flag (local bool 1); false when absent.
    bool GetResult() const;

    /// True while its `Process` runs.
    bool IsProcessing() const noexcept { return m_depth > 0; }
    /// Its runner let it go during its step: the step ends the context.
    void MarkDiscarded() noexcept { m_discarded = true; }

    /// Appends the record to the "con" field of save.
    void Save(world::SaveGame& save) const;
    /// Reads a record of the save (null: stays as it is).
    void Load(const world::SaveGame& save, v3d_CUtilQlmChunk* record);

    /// The runner's walk that last visited it.
    std::uint64_t walkStamp = 0;

private:
    ScriptObject* FindScriptObject() const;
    /// The script object without a report, or null.
    ScriptObject* FindQuietly() const;
    bool RunSteps(ScriptObject& object, float frameTime);

    world::Identity m_last = world::kNoIdentity;
    world::Identity m_script = world::kNoIdentity;
    world::Identity m_current = world::kNoIdentity;
    world::VariableSet m_variables;
    ScriptObject* m_scriptObject = nullptr;
    v3d_CUtilEye<world::ObjectManager> m_objectManager;
    int m_depth = 0;
    bool m_discarded = false;
};

}  // namespace story
