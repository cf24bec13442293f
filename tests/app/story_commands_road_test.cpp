// Script commands against the real program's world, in this process (sample_run.h): "checkvisibility"
// traces through the courtyard's own collision geometry, so its west wall hides what lies behind it;
// "die" naming a player character opens the front end's death screen; "moveto" and "linkpos" place
// engine positions of the courtyard's state as their modes say.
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

// "moveto" and the four "linkpos" modes, one script each: the source 171911, the parent or
// destination 171912.
std::string PlaceScript(const char* name, const char* command) {
    return std::string("script { name \"") + name +
           "\" commands { id 100001 cmdtype \"start\" next \"100002\" } { id 100002 " + command +
           " next \"100003\" } { id 100003 cmdtype \"addint\" variable \"100972\" value 1.0 next \"\" } }";
}

constexpr struct {
    int id;
    const char* name;
    const char* command;
} kPlaceScripts[] = {
    {171920, "moveto", R"(cmdtype "moveto" source "171911" destination "171912")"},
    {171921, "keep_local", R"(cmdtype "linkpos" source "171911" newparent "171912" mode "1.")"},
    {171922, "snap", R"(cmdtype "linkpos" source "171911" newparent "171912" mode "2.")"},
    {171923, "keep_world", R"(cmdtype "linkpos" source "171911" newparent "171912" mode "3.")"},
    {171924, "world_as_local", R"(cmdtype "linkpos" source "171911" newparent "171912" mode "4.")"},
    {171925, "detach", R"(cmdtype "linkpos" source "171911" mode "3.")"},
};

// Two engine positions of the courtyard's state, each the place of a positioned game object; the
// scripts. The character of a player's id that "die" names is the sample's own player.
constexpr const char* kCommandActors = R"(
  { type "mod_engobj.createpos" param { name "probe_source" state "state_world" } }
  { type "mod_engobj.createpos" param { name "probe_target" state "state_world" } }
  { type "mod_engobj_zantor.sensorvolume" param { id 171901 selectpos_actor "probe_source" } }
  { type "mod_engobj_zantor.sensorvolume" param { id 171902 selectpos_actor "probe_target" } }
  { type "mod_engobj_zantor.scriptobject" param { id 171903 res "data/scripts/look.qlm" runflag "noautostart" } }
  { type "mod_engobj_zantor.scriptobject" param { id 171904 res "data/scripts/die.qlm" runflag "noautostart" } }
  { type "mod_engobj.createpos" param { name "probe_moved" state "state_world" } }
  { type "mod_engobj.createpos" param { name "probe_parent" state "state_world" } }
  { type "mod_engobj_zantor.sensorvolume" param { id 171911 selectpos_actor "probe_moved" } }
  { type "mod_engobj_zantor.sensorvolume" param { id 171912 selectpos_actor "probe_parent" } }
)";

std::string PlaceActors() {
    std::string actors;
    for (const auto& script : kPlaceScripts)
        actors += "  { type \"mod_engobj_zantor.scriptobject\" param { id " + std::to_string(script.id) +
                  " res \"data/scripts/" + script.name + ".qlm\" runflag \"noautostart\" } }\n";
    return actors;
}

Files CommandLevel(const std::string& extra = "") {
    std::string moving = ReadFile(fs::path(VELMORA_SAMPLE) / "init/data/config/client/moving/moving.cdr");
    const auto end = moving.rfind('}');
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos) moving.insert(end, kCommandActors + PlaceActors() + extra);
    Files files = {{"data/config/client/moving/moving.cdr", Bytes(moving)},
                   {"data/scripts/look.qlm", Bytes(kLookScript)},
                   {"data/scripts/die.qlm", Bytes(kDieScript)}};
    for (const auto& script : kPlaceScripts)
        files[std::string("data/scripts/") + script.name + ".qlm"] = Bytes(PlaceScript(script.name, script.command));
    return files;
}

int IntOf(int variable) {
    int value = 0;
    world::GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

story::ScriptObject* ScriptOf(int id) {
    return dynamic_cast<story::ScriptObject*>(world::ObjectManager::Get()->GetObject(id));
}

TQ Turned(float x, float y, float z, float heading) {
    return {{x, y, z}, {0, 0, std::sin(heading / 2), std::cos(heading / 2)}};
}

/// The placement b in the frame a: a's rotation of b's point, moved by a's point, and the rotations
/// one after the other.
TQ Compose(const TQ& a, const TQ& b) {
    const auto& q = a.q;
    const auto& p = b.t;
    // v' = v + 2w (u x v) + 2 u x (u x v), u the quaternion's vector part.
    const float cx = q.y * p.z - q.z * p.y, cy = q.z * p.x - q.x * p.z, cz = q.x * p.y - q.y * p.x;
    const float dx = q.y * cz - q.z * cy, dy = q.z * cx - q.x * cz, dz = q.x * cy - q.y * cx;
    TQ out;
    out.t = {a.t.x + p.x + 2 * (q.w * cx + dx), a.t.y + p.y + 2 * (q.w * cy + dy), a.t.z + p.z + 2 * (q.w * cz + dz)};
    const auto& r = b.q;
    out.q = {q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y, q.w * r.y - q.x * r.z + q.y * r.w + q.z * r.x,
             q.w * r.z + q.x * r.y - q.y * r.x + q.z * r.w, q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z};
    return out;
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
    story::ScriptObject* look = ScriptOf(171903);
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
    // The front end is the sample root's.
    const SamplePacks packs(CommandLevel());
    ASSERT_TRUE(Start(packs));
    Frames(5);
    frontend::FrontEnd* front = frontend::FrontEnd::Current();
    ASSERT_NE(front, nullptr);
    front->CloseAllScreens();
    Frames(2);
    ASSERT_FALSE(front->IsOnStack(frontend::ScreenId::kDeath));
    story::ScriptObject* die = ScriptOf(171904);
    ASSERT_NE(die, nullptr);
    die->StartScript();
    Frames(3);
    EXPECT_EQ(IntOf(100971), 1) << "the script went on behind the death";
    EXPECT_TRUE(front->IsOnStack(frontend::ScreenId::kDeath));
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}

TEST_F(StoryCommandsRoadTest, MoveToAndTheFourLinkModesGiveTheirWorldPlacements) {
    const SamplePacks packs(CommandLevel());
    ASSERT_TRUE(Start(packs));
    Frames(3);
    const TQ parent = Turned(2.0f, 3.0f, 1.0f, kPi / 2);
    const TQ source = Turned(5.0f, -1.0f, 2.0f, kPi / 6);
    const TQ sourceTurnOnly = {{0, 0, 0}, source.q};
    const struct {
        int script;
        const char* name;
        TQ world;
    } cases[] = {
        {171920, "moveto: the source takes the destination's place", parent},
        {171921, "1.: the local placement kept under the parent", Compose(parent, source)},
        {171922, "2.: on the parent's origin, its own turn kept", Compose(parent, sourceTurnOnly)},
        {171923, "3.: the world placement kept", source},
        {171924, "4.: the world values taken as local ones", Compose(parent, source)},
        {171925, "no parent: detached where it stands", source},
    };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the same start: the source alone at its place, the parent at its own.
        Actor("/client/probe_moved")->callInt("test", nullptr, "set_posparent_count", 0);
        Actor("/client/probe_moved")->callTranslquatf("test", nullptr, "update_transf", source);
        Actor("/client/probe_parent")->callTranslquatf("test", nullptr, "update_transf", parent);
        Frames(1);
        story::ScriptObject* script = ScriptOf(c.script);
        ASSERT_NE(script, nullptr);
        script->StartScript();
        Frames(2);
        EXPECT_EQ(IntOf(100972), ++count);
        const TQ world = Transf("/client/probe_moved");
        EXPECT_NEAR(world.t.x, c.world.t.x, 1e-4f);
        EXPECT_NEAR(world.t.y, c.world.t.y, 1e-4f);
        EXPECT_NEAR(world.t.z, c.world.t.z, 1e-4f);
        // A rotation and its negation are the same placement.
        const float dot =
            world.q.x * c.world.q.x + world.q.y * c.world.q.y + world.q.z * c.world.q.z + world.q.w * c.world.q.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
    }
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}
