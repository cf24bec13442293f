// The figure's walk clip against the ground it covers: a foot on the ground must travel against the
// hip as far as the figure walks meanwhile, or it slides over the ground.
#include "figure_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "figure_skeleton.h"
#include "moving.h"

namespace {

constexpr float kDeg = 3.14159265f / 180;

/// How far forward of the hip the left sole is at the phase: the thigh and the shin turned about x as
/// the clip turns them, their lengths from the skeleton's rest offsets.
float SoleAhead(float phase) {
    const float thigh = -FigureSkeleton_Bones()[kLeftShin].offset.z;
    const float shin = FigureSkeleton_RestOrigin(kLeftShin).z;
    const FigureLegTurn turn = FigureClips_WalkLeg(phase);
    return thigh * std::sin(turn.thigh * kDeg) + shin * std::sin((turn.thigh + turn.knee) * kDeg);
}

TEST(SampleFigureWalkTest, AFootOnTheGroundGoesBackAsFarAsTheFigureWalksAStep) {
    // The leg is on the ground from phase 0.25 to 0.75: half a cycle, one step of the cycle's two.
    float front = -1, back = 1;
    float previous = SoleAhead(0.25f);
    for (int k = 0; k <= 500; ++k) {
        const float phase = 0.25f + 0.5f * static_cast<float>(k) / 500;
        const float ahead = SoleAhead(phase);
        front = std::max(front, ahead);
        back = std::min(back, ahead);
        EXPECT_LE(ahead, previous + 1e-6f) << "the foot on the ground never goes forward, phase " << phase;
        previous = ahead;
    }
    const float step = kWalkCycleMetres / 2;
    EXPECT_NEAR(front - back, step, 0.02f * step) << "the foot's way against the hip while it is down";
    // The knee bends only while the leg swings through, and the leg is nearly straight when down.
    for (const float phase : {0.3f, 0.5f, 0.7f}) EXPECT_NEAR(FigureClips_WalkLeg(phase).knee, -8, 1e-3f) << phase;
    EXPECT_LT(FigureClips_WalkLeg(0).knee, -40) << "lifted to swing through";
}

}  // namespace

namespace {

TEST(SampleFigureWalkTest, TheHeadIsTheOnlyBoneACharacterTakesForItsFocusPoint) {
    // The first bone whose name holds "_head" carries a character's focus point: it must be the head,
    // at the top of the figure, and the skeleton file must name it so.
    int found = -1;
    for (int b = 0; b < kFigureBoneCount; ++b) {
        if (std::string(FigureSkeleton_Bones()[static_cast<std::size_t>(b)].name).find("_head") == std::string::npos)
            continue;
        if (found < 0) found = b;
    }
    EXPECT_EQ(found, kHead);
    for (int b = 0; b < kFigureBoneCount; ++b) {
        EXPECT_LE(FigureSkeleton_RestOrigin(b).z, FigureSkeleton_RestOrigin(kHead).z) << b;
    }
    EXPECT_NE(FigureSkeleton_File().find(std::string("\"") + FigureSkeleton_Bones()[kHead].name + "\""),
              std::string::npos);
}

}  // namespace
