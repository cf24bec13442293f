/// `ScriptObject` ("mod_engobj_zantor.scriptobject"): the game data object that owns one level script:
/// it loads the program once at set-up, starts it on its first or second update with time (or leaves
/// that to others) and steps its contexts in every update the object manager gives it.
///
///     type "mod_engobj_zantor.scriptobject"
///     param { id 100200  res "scripts/gate.qlm"  runflag "firstframe" }
///
/// "res" names the script resource (program.h); "runflag" is "firstframe", "secondframe" (the
/// default, also for any other text), "lastframe" (never reached: such a script never starts itself)
/// or "noautostart". An update with frame time 0 does nothing. It registers under the kind "script".
///
/// Saved fields: "frame" (the update phase, when not 0) and the runner's ("run", "con",
/// "secondary"); a load of an empty chunk stops every context and keeps the phase.
#pragma once

#include "frm/actor/admin.h"
#include "game/story/program.h"
#include "game/story/script_runner.h"
#include "game/world/data_object.h"
#include "util/base/ptr.h"

namespace story {

class ScriptObject final : public world::DataObjectBase {
public:
    enum class StartMode : int { FirstFrame = 1, SecondFrame = 2, LastFrame = 3, NoAutoStart = 4 };

    ScriptObject();
    ~ScriptObject() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    bool Update(float frameTime) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;

    /// Replaces the main context by a new one on its own script; forked contexts go on.
    void StartScript();

    ScriptRunner& GetRunner() noexcept { return m_runner; }
    const Program& GetProgram() const noexcept { return m_program; }
    v3d_CFrmAdmin* GetScope() const noexcept { return m_scope.Get(); }
    StartMode GetStartMode() const noexcept { return m_startMode; }
    int GetPhase() const noexcept { return m_phase; }

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    ScriptRunner m_runner;
    Program m_program;
    StartMode m_startMode = StartMode::SecondFrame;
    int m_phase = 0;
};

}  // namespace story
