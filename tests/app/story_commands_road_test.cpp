// Script commands against the real program's world, in this process (sample_run.h): "checkvisibility"
// traces through the courtyard's own collision geometry, so its west wall hides what lies behind it;
// "die" naming a player character opens the front end's death screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/story/script_object.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

// Asks every frame whether the target is seen from the source (within 45 degrees of the source's +y
// axis) and writes the answer into 100970.
constexpr const char* kLookScript = R"(script { name "look" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "checkvisibility" source "171901" target "171902" angle_horiz 45.0 angle_vert 45.0
        next_true "100003" next_false "100004" }
    { id 100003 cmdtype "setint" variable "100970" newvalue 1.0 next "100005" }
    { id 100004 cmdtype "setint" variable "100970" newvalue 2.0 next "100005" }
    { id 100005 cmdtype "delay" delay 0.0 next "100002" } })";

constexpr const char* kDieScript = R"(script { name "die" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "die" character "550869452" states "" next "100003" }
    { id 100003 cmdtype "addint" variable "100971" value 1.0 next "" } })";

// Two engine positions of the courtyard's state, each the place of a positioned game object; a
// character of a player's id, its links naming actors that exist; the front end and the scripts.
constexpr const char* kCommandActors = R"(
  { type "mod_engobj_zantor.gamestate" param { name "gamestate" } }
  { type "mod_engobj_zantor.objectmanager" param { name "objectmanager" } }
  { type "mod_engobj.createpos" param { name "probe_source" state "state_world" } }
  { type "mod_engobj.createpos" param { name "probe_target" state "state_world" } }
  { type "mod_engobj_zantor.sensorvolume" param { id 171901 selectpos_actor "probe_source" } }
  { type "mod_engobj_zantor.sensorvolume" param { id 171902 selectpos_actor "probe_target" } }
  { type "mod_engobj_zantor.character" param { id 550869452 combat_actor "gamestate" dispatch "gamestate"
      criteria "gamestate" motionserver_actor "gamestate" metastate_actor "gamestate"
      capsule_deleg_actor "gamestate" focusfieldmanager "" it_res "" jump_message "" name_id 0
      mesh_to_show "" } }
  { type "mod_engobj_zantor.scriptobject" param { id 171903 res "data/scripts/look.qlm" runflag "noautostart" } }
  { type "mod_engobj_zantor.scriptobject" param { id 171904 res "data/scripts/die.qlm" runflag "noautostart" } }
  { type "mod_core.oninit" param { target "objectmanager" cmd "start" } }
)";

Files CommandLevel(const std::string& extra = "") {
    std::string moving = ReadFile(fs::path(VELMORA_SAMPLE) / "init/data/config/client/moving/moving.cdr");
    const auto end = moving.rfind('}');
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos) moving.insert(end, kCommandActors + extra);
    return {{"data/config/client/moving/moving.cdr", Bytes(moving)},
            {"data/scripts/look.qlm", Bytes(kLookScript)},
            {"data/scripts/die.qlm", Bytes(kDieScript)}};
}

int IntOf(int variable) {
    int value = 0;
    GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

ScriptObject* ScriptOf(int id) {
    return dynamic_cast<ScriptObject*>(ObjectManager::Get()->GetObject(id));
}

class StoryCommandsRoadTest : public Fixture {
protected:
    /// Puts the probe at the point, its +y axis turned by the heading (radians towards -x).
    void PlaceProbe(const char* probe, float x, float y, float z, float heading) {
        const TQ at{{x, y, z}, {0, 0, std::sin(heading / 2), std::cos(heading / 2)}};
        Actor(probe)->callTranslquatf("test", nullptr, "update_transf", at);
    }
};

}  // namespace

TEST_F(StoryCommandsRoadTest, CheckVisibilityIsBlockedByTheCourtyardsWestWall) {
    const SamplePacks packs(CommandLevel());
    ASSERT_TRUE(Start(packs));
    Frames(3);
    ScriptObject* look = ScriptOf(171903);
    ASSERT_NE(look, nullptr);
    look->StartScript();
    // The source looks west (-x) at the height of the video's screen on the west wall, 2 m in front of
    // the wall; the wall stands at x = -10 from y = -5.6 to -2.4 at least.
    PlaceProbe("/client/probe_source", -8.0f, -4.0f, 1.5f, kPi / 2);
    const struct {
        const char* name;
        float x, y, z;
        int seen;  // 1 seen, 2 not
    } cases[] = {
        {"in front of the wall", -9.5f, -4.0f, 1.5f, 1},      {"behind the wall", -11.0f, -4.0f, 1.5f, 2},
        {"far behind the wall", -14.0f, -4.2f, 1.6f, 2},      {"behind the source", -6.0f, -4.0f, 1.5f, 2},
        {"beside, outside the angle", -8.5f, -1.0f, 1.5f, 2}, {"in front again", -9.0f, -3.5f, 1.2f, 1},
    };
    for (const auto& c : cases) {
        PlaceProbe("/client/probe_target", c.x, c.y, c.z, 0);
        Frames(2);
        EXPECT_EQ(IntOf(100970), c.seen) << c.name;
    }
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}

TEST_F(StoryCommandsRoadTest, DieNamingAPlayerCharacterOpensTheDeathScreen) {
    const SamplePacks packs(CommandLevel(R"(
  { type "mod_engobj_zantor.frontend" param { name "frontend" start_action "" } }
)"));
    ASSERT_TRUE(Start(packs));
    Frames(5);
    FrontEnd* front = FrontEnd::Current();
    ASSERT_NE(front, nullptr);
    front->CloseAllScreens();
    Frames(2);
    ASSERT_FALSE(front->IsOnStack(ScreenId::kDeath));
    ScriptObject* die = ScriptOf(171904);
    ASSERT_NE(die, nullptr);
    die->StartScript();
    Frames(3);
    EXPECT_EQ(IntOf(100971), 1) << "the script went on behind the death";
    EXPECT_TRUE(front->IsOnStack(ScreenId::kDeath));
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}
