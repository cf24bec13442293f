// The lighting-volume writer's scene text, and its volumes read back by the game's reader: the tree
// covers the bounds, and sampling at the sample points gives the lights the writer computed there.
#include "light_volume_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/world/lighting_volume.h"
#include "util/stream/msg_recorder.h"

namespace {

// A box 8 by 4 by 3 with one lamp near each end in x. A light line gives position, colour and
// range, so the second lamp's colour is 0.2 0.4 1.
const char* const kScene =
    "# a room with two lamps\n"
    "bounds -4 -2 0 4 2 3\n"
    "depth 2\n"
    "ambient 0.1 0.1 0.15\n"
    "light -3 0 2 1 0.5 0.25 6   # warm\n"
    "light 3 0 2 0.2 0.4 1 6\n";

TEST(LightVolumeWriterTest, ParsesTheSceneAndReportsBadLines) {
    LightVolScene scene;
    ASSERT_EQ(LightVol_ParseScene(kScene, scene), "");
    EXPECT_EQ(scene.depth, 2);
    ASSERT_EQ(scene.lights.size(), 2u);
    EXPECT_EQ(scene.lights[1].color[2], 1.0f);
    EXPECT_EQ(scene.hi[2], 3.0f);

    // A bad item is reported with its line, while missing bounds are a fault of the whole text and
    // carry no line.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"depth 1\n", "no bounds"},
        {"bounds 0 0 0 1 1\n", "line 1: bounds takes six numbers"},
        {"bounds 0 0 0 1 0 1\n", "line 1: the maximum corner must lie above the minimum"},
        {"bounds 0 0 0 1 1 1\ndepth 8\n", "line 2: depth takes a whole number from 0 to 7"},
        {"bounds 0 0 0 1 1 1\ndepth 1.5\n", "line 2: depth takes a whole number from 0 to 7"},
        {"bounds 0 0 0 1 1 1\nlight 0 0 0 1 1 1 -2\n", "line 2: light takes a position, a colour and a range"},
        {"bounds 0 0 0 1 1 1\nambient 1 1 nan\n", "line 2: ambient takes three numbers"},
        {"bounds 0 0 0 1 1 1\nlamp 1\n", "line 2: unknown item \"lamp\""},
    };
    for (const auto& c : bad) EXPECT_EQ(LightVol_ParseScene(c.text, scene), c.error) << c.text;
}

TEST(LightVolumeWriterTest, TheReaderSamplesWhatTheWriterLit) {
    LightVolScene scene;
    ASSERT_EQ(LightVol_ParseScene(kScene, scene), "");
    const LightVolume built = LightVol_Build(scene);
    // Each level splits a cell in eight, so depth 2 gives the root, then 8, then 64 cells. Those
    // 64 leaves form a 4 by 4 by 4 grid, which has 5 corners along each axis.
    EXPECT_EQ(built.cells.size(), 1u + 8u + 64u);
    EXPECT_EQ(built.points.size(), 5u * 5u * 5u);  // corners shared between cells
    // A skip counts the cell itself and what lies below it: all 73 for the root, 1 + 8 for its
    // first child.
    EXPECT_EQ(built.cells[0].skip, 73);
    EXPECT_EQ(built.cells[1].skip, 9);

    MsgRecorder rec;
    world::LightingVolume volume;
    ASSERT_TRUE(volume.Read(LightVol_Write(built), rec.Handler(), "room.lvol"));
    ASSERT_EQ(volume.GetPoints().size(), built.points.size());
    world::LightingState& state = world::LightingState::Get();
    state.Install(&volume);
    for (const LightVolPoint& p : built.points) {
        const base::LightVec3f at{p.pos[0], p.pos[1], p.pos[2]};
        ASSERT_TRUE(state.Sample(at));
        const auto want = LightVol_Light(scene, p.pos);
        for (int d = 0; d < 8; ++d) {
            // The computed light may exceed 1, so it is capped before comparing; half a step of
            // 1/255 is what rounding to eight bits may cost.
            EXPECT_NEAR(state.ambientB[d].r, std::min(want[d][0], 1.0f), 0.5f / 255.0f + 1e-6f);
            EXPECT_NEAR(state.ambientB[d].b, std::min(want[d][2], 1.0f), 0.5f / 255.0f + 1e-6f);
        }
    }
    // The warm lamp's side is redder than the blue lamp's, seen from the light travelling towards +x.
    ASSERT_TRUE(state.Sample({-2, 0, 2}));
    // Copied out first, because the next Sample writes to the same state.
    const float warm = state.ambientB[0].r;
    ASSERT_TRUE(state.Sample({2, 0, 2}));
    EXPECT_GT(warm, state.ambientB[0].r);
    EXPECT_FALSE(state.Sample({0, 0, 3.5f}));
    // The state behind Get() is shared and was given the address of a local volume, so it is reset
    // while that volume still exists.
    state.Reset();
}

}  // namespace
