// The script ramps in the real program, in this process (sample_run.h), on the test's clock of 20 ms a
// frame: the screen filter, the frame-time adjustment and an object's fade ("enablepos") move linearly
// from the frame after their command is reached, a camera's field of view from that frame itself, and
// each lands exactly on its target in the frame that uses its time up, in which the script goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/globals.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_interface.h"
#include "game/story/script_object.h"
#include "game/story/sensor_volume.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

constexpr int kFaded = 171801;

// Each ramp takes 0.1 s, five frames; the script counts in 100960 once behind each.
constexpr const char* kRampScript = R"(script { name "ramps" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "modifyfsfilter" time 0.1 glow_iterations 3.0 streak_iterations 0.0 glow_level 1.0
        glow_intensity 0.0 glow_screen_factor 0.0 glow_geometry_factor 0.0 streak_weight 0.0 streak_level 0.0
        streak_intensity 0.0 streak_screen_factor 0.0 streak_geometry_factor 0.0 streak_angle_0 0.0
        streak_angle_1 0.0 distortion_level 0.0 contrast_level 0.3 saturation_level 0.7 saturation_color "ff8000"
        next "100003" }
    { id 100003 cmdtype "addint" variable "100960" value 1.0 next "100004" }
    { id 100004 cmdtype "modifydeltatime" modifier -0.5 time 0.1 next "100005" }
    { id 100005 cmdtype "addint" variable "100960" value 1.0 next "100006" }
    { id 100006 cmdtype "enablepos" action "hide" object "171801" time 0.1 next "100007" }
    { id 100007 cmdtype "addint" variable "100960" value 1.0 next "100008" }
    { id 100008 cmdtype "camera_fov" camera "171803" fov_horiz 40.0 fade_time 0.1 next "100009" }
    { id 100009 cmdtype "addint" variable "100960" value 1.0 next "100010" }
    { id 100010 cmdtype "delay" delay 1000.0 next "" } })";

// An object placed on the figure for the fade, a camera, and the script; the game's managers are the
// sample root's.
constexpr const char* kRampActors = R"(
  { type "mod_engobj_zantor.sensorvolume" param { id 171801 selectpos_actor "player" } }
  { type "mod_engobj_zantor.camera" param { name "ramp_camera" state "/client/state_world" } }
  { type "mod_engobj_zantor.camerainterface" param { id 171803 selectpos_actor "ramp_camera" } }
  { type "mod_engobj_zantor.scriptobject" param { id 171802 res "data/scripts/ramps.qlm" runflag "noautostart" } }
)";

Files RampLevel() {
    std::string moving = ReadFile(fs::path(VELMORA_SAMPLE) / "init/data/config/client/moving/moving.cdr");
    const auto end = moving.rfind('}');
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos) moving.insert(end, kRampActors);
    return {{"data/config/client/moving/moving.cdr", Bytes(moving)}, {"data/scripts/ramps.qlm", Bytes(kRampScript)}};
}

int IntOf(int variable) {
    int value = 0;
    world::GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

/// What the ramps move, after one frame.
struct Sample {
    int count = 0;
    float glowLevel = 0, glowIterations = 0, contrast = 0, saturation = 0, red = 0, green = 0;
    float adjustment = 0;
    float alpha = 0;
    float fov = 0;
};

class StoryRampsRoadTest : public Fixture {};

}  // namespace

TEST_F(StoryRampsRoadTest, EachRampLandsOnItsTargetInTheFrameThatUsesItsTimeUp) {
    const SamplePacks packs(RampLevel());
    ASSERT_TRUE(Start(packs));
    Frames(5);
    auto* faded = dynamic_cast<world::PositionBase*>(world::ObjectManager::Get()->GetObject(kFaded));
    auto* script = dynamic_cast<story::ScriptObject*>(world::ObjectManager::Get()->GetObject(171802));
    ASSERT_NE(faded, nullptr);
    ASSERT_NE(script, nullptr);
    ASSERT_NE(faded->GetEngPos().Get(), nullptr);
    base::Globals().effects = base::ScreenEffectParams{};
    base::Globals().timeAdjustment = 0.0f;
    const base::ScreenEffectParams before = base::Globals().effects;
    const float alphaBefore = faded->GetAlpha();
    auto* camera = dynamic_cast<camera::CameraInterface*>(world::ObjectManager::Get()->GetObject(171803));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetCamera(), nullptr);
    const float fovBefore = camera->GetCamera()->GetFov();
    ASSERT_NE(fovBefore, 40.0f);

    script->StartScript();
    std::vector<Sample> samples;
    for (int frame = 0; frame < 25; ++frame) {
        Frames(1);
        const base::ScreenEffectParams& e = base::Globals().effects;
        samples.push_back({IntOf(100960), e.glowLevel, e.glowIterations, e.contrastLevel, e.saturationLevel,
                           e.saturationColor[0], e.saturationColor[1], base::Globals().timeAdjustment,
                           faded->GetAlpha(), camera->GetCamera()->GetFov()});
    }
    // Frame 0 reaches the filter's ramp; it moves in frames 1 to 5 and the script goes on in frame 5,
    // reaching the next ramp there, which moves in frames 6 to 10, and so on.
    std::vector<int> counts;
    for (const Sample& s : samples) counts.push_back(s.count);
    // The field of view counts the frame that reaches it: it moves in frames 15 to 19.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4}));

    // The filter: the iteration counts at once with the first step, the rest linearly.
    EXPECT_EQ(samples[0].glowLevel, before.glowLevel);
    EXPECT_EQ(samples[1].glowIterations, 3.0f);
    for (int k = 1; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(samples[static_cast<std::size_t>(k)].glowLevel,
                    before.glowLevel + (1.0f - before.glowLevel) * static_cast<float>(k) / 5, 1e-5f);
        EXPECT_NE(samples[static_cast<std::size_t>(k)].glowLevel, 1.0f);
    }
    EXPECT_EQ(samples[5].glowLevel, 1.0f);
    EXPECT_EQ(samples[5].contrast, 0.3f);
    EXPECT_EQ(samples[5].saturation, 0.7f);
    EXPECT_EQ(samples[5].red, 1.0f);
    EXPECT_EQ(samples[5].green, 128.0f / 255.0f);

    // The frame-time adjustment.
    EXPECT_EQ(samples[5].adjustment, 0.0f);
    for (int k = 6; k < 10; ++k)
        EXPECT_NEAR(samples[static_cast<std::size_t>(k)].adjustment, -0.5f * static_cast<float>(k - 5) / 5, 1e-5f) << k;
    EXPECT_EQ(samples[10].adjustment, -0.5f);
    EXPECT_EQ(samples[19].adjustment, -0.5f);

    // The fade: the object ends at nothing and its engine position disabled.
    EXPECT_EQ(samples[10].alpha, alphaBefore);
    for (int k = 11; k < 15; ++k)
        EXPECT_NEAR(samples[static_cast<std::size_t>(k)].alpha, alphaBefore * static_cast<float>(15 - k) / 5, 1e-5f)
            << k;
    EXPECT_EQ(samples[15].alpha, 0.0f);
    EXPECT_FALSE(faded->GetEngPos()->GetEnable());

    // The field of view.
    EXPECT_EQ(samples[14].fov, fovBefore);
    for (int k = 15; k < 19; ++k)
        EXPECT_NEAR(samples[static_cast<std::size_t>(k)].fov,
                    fovBefore + (40.0f - fovBefore) * static_cast<float>(k - 14) / 5, 1e-3f)
            << k;
    EXPECT_EQ(samples[19].fov, 40.0f);
    EXPECT_EQ(samples[24].fov, 40.0f);
    base::Globals().timeAdjustment = 0.0f;
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}
