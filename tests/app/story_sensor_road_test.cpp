// A sensor volume through the real program, in this process (sample_run.h): the sample's figure walks,
// by the player's bound walk command, into the courtyard's door zone and out again. A character of the
// game stands for the figure; a volume notifier of its own ("mod_engobj.notifyvol") watches the figure's
// feet with the character as its sender, and a responder on the door zone forwards "volume_enter" and
// "volume_leave" to the sensor volume. A script asks the volume every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/story/sensor_volume.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

constexpr int kCharacter = 171600;
constexpr int kVolume = 171601;

// Counts the asks that see the character entering (100930), leaving (100931) and inside (100932).
constexpr const char* kSensorScript = R"(script { name "sensor" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "checksensor" character "171600" sensorvolume "171601" compare "entering"
        next_true "100003" next_false "100004" }
    { id 100003 cmdtype "addint" variable "100930" value 1.0 next "100004" }
    { id 100004 cmdtype "checksensor" character "171600" sensorvolume "171601" compare "leaving"
        next_true "100005" next_false "100006" }
    { id 100005 cmdtype "addint" variable "100931" value 1.0 next "100006" }
    { id 100006 cmdtype "checksensor" character "171600" sensorvolume "171601" compare "inside"
        next_true "100007" next_false "100008" }
    { id 100007 cmdtype "addint" variable "100932" value 1.0 next "100008" }
    { id 100008 cmdtype "delay" delay 0.0 next "100002" } })";

// The character (its links name the root's game state, which exists, and none of which it needs here),
// the sensor volume with its notifier and responder, and the script.
constexpr const char* kSensorActors = R"(
  { type "mod_engobj_zantor.character" param { id 171600 combat_actor "gamestate" dispatch "gamestate"
      criteria "gamestate" motionserver_actor "gamestate" metastate_actor "gamestate"
      capsule_deleg_actor "gamestate" focusfieldmanager "" it_res "" jump_message "" name_id 0
      mesh_to_show "" } }
  { type "mod_engobj_zantor.sensorvolume" param { id 171601 } }
  { type "mod_engobj.notifyvol" param { name "sensor_watch" state "state_world" transf_actor "player"
      sender "171600" enum_prec 0.01 max_step 0.5 kind "sensor" cmd_enter "volume_enter"
      cmd_leave "volume_leave" target "" } }
  { type "mod_engobj.resp" param { name "sensor_resp" state "state_world" pos_actor "moving_scene"
      pos_names "door_zone" kinds "sensor" target "171601" } }
  { type "mod_engobj_zantor.scriptobject" param { id 171602 res "data/scripts/sensor.qlm" runflag "firstframe" } }
)";

Files SensorLevel() {
    std::string moving = ReadFile(fs::path(VELMORA_SAMPLE) / "init/data/config/client/moving/moving.cdr");
    const auto end = moving.rfind('}');
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos) moving.insert(end, kSensorActors);
    return {{"data/config/client/moving/moving.cdr", Bytes(moving)}, {"data/scripts/sensor.qlm", Bytes(kSensorScript)}};
}

int IntOf(int variable) {
    int value = 0;
    world::GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

class StorySensorRoadTest : public Fixture {};

}  // namespace

TEST_F(StorySensorRoadTest, AWalkingCharacterIsEnteringAndLeavingAVolumeForOneStepEach) {
    const SamplePacks packs(SensorLevel());
    ASSERT_TRUE(Start(packs));
    auto* volume = dynamic_cast<story::SensorVolume*>(world::ObjectManager::Get()->GetObject(kVolume));
    ASSERT_NE(volume, nullptr);
    Place(-3, 0, kPi / 2);
    Frames(5);
    EXPECT_EQ(volume->GetFlags(kCharacter), story::SensorVolume::kOutside);

    // Towards the doorway and back, one frame at a time: the flags the volume holds after each frame.
    std::vector<int> flags;
    const auto walk = [&](const char* cmd, int frames) {
        Press(cmd, 1);
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            flags.push_back(volume->GetFlags(kCharacter));
        }
        Press(cmd, 0);
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            flags.push_back(volume->GetFlags(kCharacter));
        }
    };
    walk("w", 150);
    const float deepest = Figure().t.x;
    walk("s", 170);
    EXPECT_LT(deepest, -7.5f) << "the figure did not reach the zone";
    EXPECT_GT(Figure().t.x, -6.5f) << "the figure did not leave the zone";

    const auto framesWith = [&](int bit) {
        int count = 0;
        for (int f : flags) count += (f & bit) != 0 ? 1 : 0;
        return count;
    };
    // The frames whose ends hold the bit: the notifier steps after the volume, so a bit set in frame n
    // is still held after the volume's step of frame n + 1 and gone after its step of frame n + 2.
    const auto heldOneStep = [&](int bit) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < flags.size(); ++i)
            if ((flags[i] & bit) != 0) at.push_back(i);
        return at.size() == 2 && at[1] == at[0] + 1;
    };
    std::string seen;
    for (int f : flags) seen += std::to_string(f) + " ";
    EXPECT_TRUE(heldOneStep(story::SensorVolume::kEntered)) << seen;
    EXPECT_TRUE(heldOneStep(story::SensorVolume::kLeft)) << seen;
    EXPECT_GT(framesWith(story::SensorVolume::kInside), 20) << seen;
    EXPECT_EQ(flags.back(), story::SensorVolume::kOutside) << seen;

    // The script asks once a frame, before the volume steps: in the two frames after the crossing,
    // up to the step that clears the bit, it sees the bit, and never again.
    EXPECT_EQ(IntOf(100930), 2);
    EXPECT_EQ(IntOf(100931), 2);
    EXPECT_EQ(IntOf(100932), framesWith(story::SensorVolume::kInside));
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}
