/*
 * Loads a script program at set-up, starts it in the update its start mode names, and passes each
 * update with time on to the runner. The start hangs on `m_phase`, which goes from 1 to 2 to 0 and
 * is compared with the number of the start mode. Saving and loading cover that phase and the
 * runner's contexts, but not the program.
 */
#include "game/story/script_object.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/story/story_globals.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"

namespace story {

namespace {

constexpr const char* kFrame = "frame";
constexpr const char* kScriptKind = "script";

ScriptObject::StartMode StartModeOf(const v3d_CUtilStr& text) {
    if (text == "firstframe") return ScriptObject::StartMode::FirstFrame;
    if (text == "lastframe") return ScriptObject::StartMode::LastFrame;
    if (text == "noautostart") return ScriptObject::StartMode::NoAutoStart;
    return ScriptObject::StartMode::SecondFrame;
}

}  // namespace

ScriptObject::ScriptObject() = default;

// The contexts are let go here while `m_program` still exists; as members are destroyed in reverse
// order, the program would otherwise go before the runner.
ScriptObject::~ScriptObject() {
    if (world::ObjectManager* manager = world::ObjectManager::Find()) manager->UnregisterKinds(this);
    m_runner.Stop(nullptr);
}

void ScriptObject::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    v3d_CUtilStr resource;
    v3d_CUtilStr runflag;
    cfg.Require("res", resource, v3d_CUtilStr());
    // Shared by all script objects: each one that is set up overwrites it with what it finds from
    // its own scope.
    StoryGlobals::Get().dispatcher = Actor_FindByPath(base::GameActorPath::kDispatch, scope);
    cfg.Get("runflag", runflag, v3d_CUtilStr("secondframe"));
    m_startMode = StartModeOf(runflag);
    cfg.Finish();
    m_scope = scope;
    m_program.LoadInstructionset(resource, *this, scope);
    m_phase = 1;
    world::ObjectManager::Get()->RegisterKind(kScriptKind, this);
}

bool ScriptObject::Update(float frameTime) {
    if (frameTime == 0.0f) return false;
    // The test comes before the phase moves. With "secondframe" (2), the first update sees 1 and
    // only moves on to 2; the second starts the script, sets 0, and runs the new context in the
    // same update. Modes 3 and 4 match no phase.
    if (m_phase == static_cast<int>(m_startMode)) StartScript();
    if (m_phase == 1) {
        m_phase = 2;
    } else if (m_phase == 2) {
        m_phase = 0;
    }
    return m_runner.Process(frameTime);
}

void ScriptObject::StartScript() {
    m_runner.Start(GetIdentity(), world::ObjectManager::Find());
}

void ScriptObject::Save(world::SaveGame& save) {
    if (m_phase != 0) save.SetInt(kFrame, m_phase);
    m_runner.Save(save);
}

void ScriptObject::Load(world::SaveGame& save) {
    // Comes before the test for an empty chunk, because the runner must stop its old contexts in
    // that case too.
    m_runner.Load(save, GetIdentity());
    if (!save.HasFields()) return;
    // A missing "frame" has to give 0, since `Save` leaves that value out; a script past its start
    // phase is thus not started a second time.
    int phase = 0;
    // Only the phases the updates pass through mean anything; another value would never move.
    m_phase = save.ReadInt(kFrame, phase) && phase >= 0 && phase <= 2 ? phase : 0;
}

}  // namespace story
