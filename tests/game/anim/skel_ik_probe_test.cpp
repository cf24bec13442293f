// The foot probes over the world's collision trees: a turned and scaled instance of a ground with a
// step and a wall, probed as the IK trackers do.
#include <gtest/gtest.h>

#include "game/anim/skel_ik_trackers.h"
#include "game/nav/nav_scene.h"

namespace {

class SkelIKProbeTest : public NavSceneTest {};

TEST_F(SkelIKProbeTest, ProbesAnswerTheNearestCrossingWithItsWorldNormal) {
    // In model space: ground at z = 0 for y < 0 and a step of 0.1 for y > 0, under a quarter turn
    // about z and a scale of 2, so that in the world the step is 0.2 high for x < 0. A wall across the
    // model's x = 0.5, which the turn and scale put across y = 1 in the world.
    const std::vector<Triangle> ground = {
        {{{-5, -5, 0}, {5, -5, 0}, {5, 0, 0}}},
        {{{-5, -5, 0}, {5, 0, 0}, {-5, 0, 0}}},
        {{{-5, 0, 0.1f}, {5, 0, 0.1f}, {5, 5, 0.1f}}},
        {{{-5, 0, 0.1f}, {5, 5, 0.1f}, {-5, 5, 0.1f}}},
    };
    const std::vector<Triangle> wall = {{{{0.5f, -5, -1}, {0.5f, 5, -1}, {0.5f, 5, 3}}},
                                        {{{0.5f, -5, -1}, {0.5f, 5, 3}, {0.5f, -5, 3}}}};
    const Transf at = Placement({0, 0, 0}, {0, 0, 1}, 1.5707964f, 2);
    Place("ground", ground, at, 0x1);
    const int wallPos = Place("wall", wall, at, 0x8);
    zt_CIKSceneProbe probe(Scene());

    const struct {
        const char* what;
        nav::NavVec3f start, end;
        int mask;
        int excluded;
        bool hit;
        float distance;
        nav::NavVec3f normal;
    } cases[] = {
        {"ground below", {0.5f, 0, 1}, {0.5f, 0, -1}, anim::kIKGroundProbeMask, -1, true, 1.0f, {0, 0, 1}},
        {"the step", {-0.5f, 0, 1}, {-0.5f, 0, -1}, anim::kIKGroundProbeMask, -1, true, 0.8f, {0, 0, 1}},
        {"the wall ahead", {0.5f, 0.9f, 0.5f}, {0.5f, 1.1f, 0.5f}, anim::kIKWallProbeMask, -1, true, 0.1f, {0, 1, 0}},
        {"the wall left out", {0.5f, 0.9f, 0.5f}, {0.5f, 1.1f, 0.5f}, anim::kIKWallProbeMask, wallPos, false, 0, {}},
        {"short of the wall", {0.5f, 0.5f, 0.5f}, {0.5f, 0.7f, 0.5f}, anim::kIKWallProbeMask, -1, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float distance = -1;
        nav::NavVec3f normal;
        ASSERT_EQ(probe.Cast(c.start, c.end, c.mask, c.excluded, distance, normal), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(distance, c.distance, 1e-4f);
        EXPECT_NEAR(std::fabs(normal.Dot(c.normal)), 1.0f, 1e-4f) << "a unit normal in the world";
    }
    // The ground's kind passes both masks; kind bit 1 is seen by neither.
    Place("hidden", {{{{-5, -5, 0.5f}, {5, -5, 0.5f}, {5, 5, 0.5f}}}}, Transf::Identity(), 0x2);
    float distance = -1;
    nav::NavVec3f normal;
    ASSERT_TRUE(probe.Cast({0.5f, 0, 1}, {0.5f, 0, -1}, anim::kIKGroundProbeMask, -1, distance, normal));
    EXPECT_NEAR(distance, 1.0f, 1e-4f);
}

}  // namespace
