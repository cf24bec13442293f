// The sample's figure, door and platform in the real program, in this process (sample_run.h), on a
// level of test geometry in place of the courtyard: a floor, walls with the side room's doorway, the
// steps and the terrace. Where the level draws, its floor and walls take their light from a lamp
// with shadow volumes of its own and the figure, in its own shader, is lit by that lamp and a fill
// light and throws its own shadow: what the figure's shader needs works on a level that is not the
// courtyard. (The figure in the courtyard itself: sample_world_test.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dds_file.h"
#include "mesh_kit.h"
#include "model_builder.h"
#include "moving.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

/// The courtyard's solid parts that the figure meets: painted (a paved floor, grey walls) when the
/// packs draw, else collision geometry only.
std::vector<std::uint8_t> GroundModels(bool painted) {
    std::vector<ModelSource> models;
    const auto block = [&](const char* name, Vec3 lo, Vec3 hi) {
        ModelSource model =
            MeshKit_Model(name, painted ? "ground.dds" : "", (painted ? 0x1 | 0x2 | 0x4 : 0) | 0x8 | 0x10);
        model.hasCoords = painted;
        MeshKit_AddBox(model, lo, hi, {0, 0, 1, 32});
        models.push_back(model);
    };
    // The floor in tiles of 2 m, so that its lighting, computed at the corners, has corners to work with.
    for (int i = 0; i < 14; ++i) {
        for (int j = 0; j < 12; ++j) {
            const std::string name = "floor_" + std::to_string(i) + "_" + std::to_string(j);
            const float x = -16 + 2 * static_cast<float>(i), y = -12 + 2 * static_cast<float>(j);
            block(name.c_str(), {x, y, -0.2f}, {x + 2, y + 2, 0});
        }
    }
    block("wall_n", {-10.4f, 10, 0}, {10.4f, 10.4f, 4});
    block("wall_s", {-10.4f, -10.4f, 0}, {10.4f, -10, 4});
    block("wall_e", {10, -10, 0}, {10.4f, 10, 4});
    block("wall_w1", {-10.4f, -10, 0}, {-10, -0.8f, 4});
    block("wall_w2", {-10.4f, 0.8f, 0}, {-10, 10, 4});
    block("lintel", {-10.4f, -0.8f, 2.4f}, {-10, 0.8f, 4});
    block("terrace", {7, -4, 0}, {10, 4, 1});
    for (int k = 0; k < 5; ++k) {
        const std::string name = "step" + std::to_string(k);
        block(name.c_str(), {5 + 0.4f * static_cast<float>(k), -2, 0}, {7, 2, 0.2f * static_cast<float>(k + 1)});
    }
    const ModelBuild build = ModelBuilder_Build(models);
    EXPECT_EQ(build.error, "");
    return build.chunk ? ModelBuilder_Store(build.chunk.Get(), false) : std::vector<std::uint8_t>{};
}

std::string GroundTree(bool painted) {
    std::string tree = "format \"vorak3d_std_inst_3x0\"\ndata { root { name \"ground\" child_array\n";
    std::vector<std::string> names = {"wall_n",  "wall_s", "wall_e", "wall_w1", "wall_w2", "lintel",
                                      "terrace", "step0",  "step1",  "step2",   "step3",   "step4"};
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 12; ++j) names.push_back("floor_" + std::to_string(i) + "_" + std::to_string(j));
    for (const std::string& name : names) {
        tree += std::string("  { name \"") + name + "\" model \"" + name + "\"" + (painted ? " shader \"stone\"" : "") +
                " }\n";
    }
    if (painted) {
        tree += "  { name \"lamp\" shader \"lamp\" transl -8.0 3.0 3.5 }\n";
        tree += "  { name \"fill\" shader \"fill\" transl 4.0 -2.0 3.0 }\n";
    }
    return tree + "} }\n";
}

/// The ground's shaders: the floor and walls paint a faint light of their own in the view's paint
/// (method 1) and the lamp's light where no shadow volume marks them (method 16); the lamp's job asks
/// for the marks with 4 and their removal with 8 (the ground casts none). The fill light, weaker and
/// behind the figure's start, lights the figure's back, which faces away from the lamp.
constexpr const char* kGroundShaders = R"(shaders
  { name "stone" type "eng_shader_std.shaderfactory|basic" param {
      passes { method_mask 1 key_group 2 use_vertex_normals 1 material { diffuse 0. 0. 0. emission 0.18 0.18 0.18 }
               samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { } }
               attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } }
             { method_mask 16 key_group 2 use_vertex_normals 1 material { diffuse 1. 1. 1. }
               blend_mode_src "one" blend_mode_dest "one" depth_write 0
               samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { } }
               attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } } } }
  { name "lamp" type "eng_shader_shvol.shaderfactory|light" param {
      child_type "eng_shader_std.shaderfactory|light" child_param { basecolor 1. 0.9 0.75 range 30. }
      method_mask 1 cap_exp_paint "" cap_exp_shvol "" key_group 20 max_abs_length 50.0 max_rel_length 100.0
      method_mark 4 method_unmark 8 method_paint 16 } }
  { name "fill" type "eng_shader_std.shaderfactory|light" param { basecolor 0.45 0.45 0.45 range 30. } }
)";

/// Paving: light grey squares with darker joints.
std::vector<std::uint8_t> GroundTexture() {
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t v =
                (x % 16 == 0 || y % 16 == 0) ? 70 : static_cast<std::uint8_t>(140 + (x * 5 + y * 3) % 12);
            texels.push_back(Argb(255, v, v, static_cast<std::uint8_t>(v - 8)));
        }
    }
    return DdsFile_Argb(32, 32, texels, true);
}

constexpr const char* kTestLevel = R"(actor_type "mod_core.group"
actor_param { children
  { type "mod_engobj.loadtree" param { name "ground" state "state_world" tree "data/test/ground.tre"
      model_prefix "eng_model_std.modelfactory|$.smr#" shader_prefix "$.sdr#" tex_prefix "data/test/" } }
  { type "mod_core.extern" param { name "moving_ext" res "data/config/client/moving/moving.cdr" } }
}
)";

/// The sample's packs with the test level in place of its own, written once for the binary; when they
/// draw, the level has a floor, walls and a lamp to see.
Files TestLevel(bool drawing) {
    return {{"data/config/client/level.cdr", Bytes(kTestLevel)},
            {"data/test/ground.tre", Bytes(GroundTree(drawing))},
            {"data/test/ground.smr", GroundModels(drawing)},
            {"data/test/ground.sdr", Bytes(kGroundShaders)},
            {"data/test/ground.dds", GroundTexture()}};
}

class SampleMovingTest : public Fixture {
protected:
    static void SetUpTestSuite() {
        s_packs = new SamplePacks(TestLevel(false));
        s_drawingPacks = new SamplePacks(TestLevel(true));
    }
    static void TearDownTestSuite() {
        delete s_packs;
        delete s_drawingPacks;
        s_packs = s_drawingPacks = nullptr;
    }
    bool Start(bool drawing = false) { return Fixture::Start(drawing ? *s_drawingPacks : *s_packs); }

    static inline SamplePacks* s_packs = nullptr;
    static inline SamplePacks* s_drawingPacks = nullptr;
};

TEST_F(SampleMovingTest, WalkingToTheDoorOpensItAndWalkingAwayClosesIt) {
    ASSERT_TRUE(Start());
    const TQ start = Figure();
    EXPECT_NEAR(start.t.x, -3, 1e-4f);
    EXPECT_NEAR(start.t.y, 0, 1e-4f);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-5f);

    // Standing: the idle clip alone.
    Frames(10);
    EXPECT_NEAR(ClipWeight(kIdleClip), 1, 1e-5f);
    EXPECT_NEAR(ClipWeight(kWalkClip), 0, 1e-5f);

    // W walks towards the door (-x) at the walking speed; the walk fades in within a quarter second.
    Press("w", 1);
    Frames(50);
    const TQ walked = Figure();
    EXPECT_NEAR(walked.t.x, -3 - kWalkSpeed * 1.0f, 0.01f) << "the walking speed from the press's frame on";
    const float walkPhase = ClipPhase(kWalkClip);
    Frames(5);
    const float advanced = ClipPhase(kWalkClip) - walkPhase;
    EXPECT_NEAR(advanced < 0 ? advanced + 1 : advanced, 5 * 0.02f * kWalkSpeed / kWalkCycleMetres, 1e-4f)
        << "the walk clip runs once per cycle of steps at that speed";
    EXPECT_NEAR(walked.t.y, 0, 1e-3f);
    EXPECT_NEAR(walked.t.z, 0, 0.02f) << "on the floor";
    EXPECT_NEAR(ClipWeight(kWalkClip), 1, 1e-5f);
    EXPECT_NEAR(ClipWeight(kIdleClip), 0, 1e-5f);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-5f) << "more than 3 m from the doorway the door stays shut";
    Frames(75);
    EXPECT_GT(Part("door").t.y, 0.1f) << "within 3 m of the doorway the door slides open";

    // Through the open doorway into the side room.
    Frames(125);
    EXPECT_NEAR(Part("door").t.y, kDoorOpenSlide, 1e-4f);
    EXPECT_LT(Figure().t.x, -11.5f) << "the figure went through the doorway";

    // Back out and away: the door closes once the figure is more than 3 m from it.
    Press("w", 0);
    Press("s", 1);
    Frames(250);
    Press("s", 0);
    Frames(80);
    EXPECT_GT(Figure().t.x, -7.0f);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-4f) << "closed again";
    EXPECT_NEAR(ClipWeight(kWalkClip), 0, 1e-5f) << "standing again";

    // The closed door stops the figure: it stays on this side of the doorway.
    Press("w", 1);
    Place(-8.0f, 0, kPi / 2);
    // A door that cannot open.
    Actor("/client/door_mode")->callFloat("test", nullptr, "set_vel", 0);
    Actor("/client/door_mode")->call("test", nullptr, "jump_phase_start");
    Frames(100);
    Press("w", 0);
    EXPECT_GT(Figure().t.x, -10.14f) << "in front of the door, not through it";
    EXPECT_LT(Figure().t.x, -9.5f);
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleMovingTest, TheFigureClimbsTheStepsSlidesAlongAWallAndJumps) {
    ASSERT_TRUE(Start());
    // From the floor east onto the terrace, up five steps of 0.2 m.
    Place(3, 0, -kPi / 2);
    Press("w", 1);
    Frames(150);
    Press("w", 0);
    Frames(20);
    TQ at = Figure();
    EXPECT_GT(at.t.x, 7.5f) << "on the terrace";
    EXPECT_NEAR(at.t.z, 1.0f, 0.03f) << "standing on its top";

    // Walking at 45 degrees into the north wall: the wall stops the figure's northing and it slides east.
    Place(-4, 8, -kPi / 4);
    Press("w", 1);
    Frames(100);
    Press("w", 0);
    at = Figure();
    EXPECT_LT(at.t.y, 10 - 0.3f) << "held off the wall by the collision box";
    EXPECT_GT(at.t.y, 9.4f) << "against the wall";
    EXPECT_GT(at.t.x, -4 + 2.0f) << "sliding along it";
    EXPECT_NEAR(at.t.z, 0, 0.02f);

    // Space jumps: up to about v^2 / 2g = 0.8 m, and back on the floor.
    Place(0, 0, 0);
    float top = 0;
    Trigger("Space");
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        top = std::max(top, Figure().t.z);
    }
    EXPECT_NEAR(top, 4.0f * 4.0f / (2 * 9.81f), 0.1f);
    EXPECT_NEAR(Figure().t.z, 0, 0.02f) << "landed";

    // The mouse turns the figure (to the right for a move to the right).
    const TQ before = Figure();
    Move("pre_move_cursor_x", 200);
    Frames(2);
    const TQ after = Figure();
    EXPECT_LT(after.q.z * before.q.w - after.q.w * before.q.z, -0.05f) << "turned clockwise seen from above";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleMovingTest, ThePlatformCarriesTheFigureUpToTheTerraceAndTheCameraStopsAtWalls) {
    ASSERT_TRUE(Start());
    // On the platform at the bottom of its round: 4 s up, 2 s at the top.
    Place(8.25f, 4.95f, 0, 0.3f);
    const float phase = Phase("/client/platform_mode");
    ASSERT_LT(phase, 0.05f);
    Frames(250);  // 5 s
    TQ at = Figure();
    EXPECT_NEAR(Part("platform").t.z, 0.8f, 1e-4f) << "at the top";
    EXPECT_NEAR(at.t.z, 1.0f, 0.025f) << "standing on the platform's top at the terrace's height";
    EXPECT_NEAR(at.t.x, 8.25f, 0.02f) << "carried straight up";
    EXPECT_NEAR(at.t.y, 4.95f, 0.02f);
    Frames(300);  // down again and a while at the bottom
    EXPECT_NEAR(Figure().t.z, 0.2f, 0.025f);

    // With its back to the south wall the camera, 4 m behind the figure, stays inside the courtyard.
    Place(0, -9, 0);
    Frames(30);
    const TQ camera = Actor("/client/player_camera")->translquatfCall("test", nullptr, "get_transf");
    EXPECT_GT(camera.t.y, -10.0f) << "short of the wall";
    EXPECT_LT(camera.t.y, -9.0f) << "but behind the figure";
    // In the open it is the full distance behind: 3.8 m back along the figure's facing.
    Place(0, 0, 0);
    Frames(30);
    const TQ free = Actor("/client/player_camera")->translquatfCall("test", nullptr, "get_transf");
    EXPECT_NEAR(free.t.y, -3.82f, 0.05f);
    EXPECT_NEAR(free.t.z, 2.42f, 0.05f) << "above the figure's head";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleMovingTest, TwoRunsWithTheSameInputGiveTheSameTransforms) {
    std::vector<Track> runs;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(Start());
        runs.push_back(ScriptedRun());
        ASSERT_EQ(Stop(), 0) << m_out.str();
    }
    ASSERT_EQ(runs[0].figure.size(), runs[1].figure.size());
    const TQ& last = runs[0].figure.back();
    EXPECT_GT(std::hypot(last.t.x - 3, last.t.y), 3.0f) << "the script went somewhere";
    for (std::size_t i = 0; i < runs[0].figure.size(); ++i) {
        ASSERT_EQ(std::memcmp(&runs[0].figure[i], &runs[1].figure[i], sizeof(TQ)), 0) << "frame " << i;
    }
}

TEST_F(SampleMovingTest, TheFigureIsDrawnSkinnedUprightAndInStride) {
    const InFolder folder;
    ASSERT_TRUE(Start(true));
    Frames(10);
    // From behind, as the player sees it, walking.
    Press("w", 1);
    Frames(20);
    FramesToMidStride();
    const Shot behind = Screenshot("figure_behind");
    ASSERT_EQ(behind.width, 800) << "no screenshot";
    // The lamp is ahead, so the back is the figure's unlit side, inside its own shadow and lit by the
    // fill light alone: its tunic is a dark blue, which nothing else in the view is.
    const auto darkTunic = [&](int x0, int y0, int x1, int y1) {
        return behind.Count(x0, y0, x1, y1,
                            [](const std::array<int, 3>& c) { return c[1] > c[0] + 5 && c[2] > c[0] + 12; });
    };
    EXPECT_GT(darkTunic(300, 200, 500, 500), 100) << "the figure's back, below the middle of the view";
    EXPECT_LT(darkTunic(0, 0, 800, 150), 20) << "nothing of it at the top";
    // The lamp stands ahead and to the right: the figure's own shadow, which the figure's shader
    // throws from the strongest light that reaches it, falls behind it, to the lower left, on floor
    // that is lit elsewhere.
    int shadow = 0, lit = 0;
    for (int y = 480; y < 600; ++y) {
        for (int x = 150; x < 420; ++x) shadow += behind.At(x, y)[0] < 60 ? 1 : 0;
        for (int x = 500; x < 770; ++x) lit += behind.At(x, y)[0] > 90 ? 1 : 0;
    }
    EXPECT_GT(shadow, 1500) << "the figure's shadow";
    EXPECT_GT(lit, 10000) << "the lit floor beside it";

    // From its right side, 4 m away at the height of its hips: upright (the head high, the boots low)
    // and in mid-stride.
    LookFrom({{4, 0, 1.0f}, {-0.5f, -0.5f, 0.5f, 0.5f}});
    Frames(3);
    FramesToMidStride();
    const Shot side = Screenshot("figure_side_walking");
    ASSERT_EQ(side.width, 800);
    int headRow = side.height, tunicRow = side.height;
    for (int y = 0; y < side.height && (headRow == side.height || tunicRow == side.height); ++y) {
        if (headRow == side.height && Skin(side, 300, y, 500, y + 1) > 3) headRow = y;
        if (tunicRow == side.height && Tunic(side, 300, y, 500, y + 1) > 3) tunicRow = y;
    }
    EXPECT_LT(headRow, tunicRow) << "the face above the tunic: the figure stands upright";
    Press("w", 0);
    Frames(40);
    const Shot standing = Screenshot("figure_side_standing");
    // The walk's legs are apart, the standing legs together: the lower half differs.
    int changed = 0;
    for (int y = side.height / 2; y < side.height; ++y)
        for (int x = 200; x < 600; ++x) changed += side.At(x, y) != standing.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 500) << "the stride shows";

    // From the front, standing.
    LookFrom({{0, 4, 1.2f}, {0, -0.70710678f, 0.70710678f, 0}});
    Frames(3);
    const Shot front = Screenshot("figure_front");
    EXPECT_GT(Skin(front, 300, 100, 500, 400), 100) << "the face and the hands";

    // E waves: the greeting fades in over the idle clip, the right arm goes up beside the head (to
    // the left in this view), and at the clip's end the figure stands idle again.
    Trigger("e");
    Frames(40);
    EXPECT_NEAR(ClipWeight(kWaveClip), 1, 1e-5f);
    EXPECT_NEAR(ClipWeight(kIdleClip), 0, 1e-5f);
    const Shot waving = Screenshot("figure_front_waving");
    int raised = 0;
    for (int y = 0; y < front.height / 2; ++y)
        for (int x = 0; x < front.width; ++x) raised += front.At(x, y) != waving.At(x, y) ? 1 : 0;
    EXPECT_GT(raised, 300) << "the raised arm shows in the upper half";
    Frames(120);
    EXPECT_NEAR(ClipWeight(kWaveClip), 0, 1e-5f) << "played once";
    EXPECT_NEAR(ClipWeight(kIdleClip), 1, 1e-5f) << "idle again";
    Frames(3);
    const Shot after = Screenshot("figure_front_after_waving");
    int still = 0;
    for (int y = 0; y < front.height / 2; ++y)
        for (int x = 0; x < front.width; ++x) still += front.At(x, y) != after.At(x, y) ? 1 : 0;
    EXPECT_LT(still, raised / 4) << "the arm is down again";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

}  // namespace
