/*
 * Checks how an input speed selects a movement state and is rescaled to that state's speed range.
 * Build parses chunk text into segments and hands them to Init; from then on Update takes a
 * velocity, keeps or changes the current segment and returns the rescaled velocity. The current
 * group and segment stay in the object between calls, so the tests feed their speeds in a fixed
 * order and read the state after the update.
 */
#include "game/character/retargeting.h"

#include "game/character/motion_fixture.h"

namespace {

class RetargetingTest : public MotionTest {
protected:
    /// Segments A (0..0.5 onto 0.2..1.2) and B (0.5..1 onto 1.2..4.0) in "normal", and one in "combat".
    void Build(character::Retargeting& r, const std::string& segments = R"(
        { state "walk" speed_min 0.2 speed_max 1.2 trigger_down 0.0 trigger_up 0.5 }
        { state "Run" speed_min 1.2 speed_max 4.0 trigger_down 0.5 trigger_up 1.0 }
        { state "Stopped" speed_min 0.0 speed_max 0.0 group "combat" })") {
        // The text is parsed as one chunk whose "retargetsegments" entries are then collected into
        // the array that Init takes. Init may throw, and Build lets the error through to the test.
        const v3d_CUtilQlmChunkPtr root = Chunk("retargetsegments " + segments);
        v3d_CUtilQlmChunkArray chunks;
        v3d_CUtilQlmExtract read(rec.Handler(), root);
        read.ExtractChunkArray(chunks, "retargetsegments", true);
        r.Init(*stateActor, scope.Get(), chunks, metaStates.Get());
    }
    static float Speed(character::Retargeting& r, float s) {
        r.Update({s, 0, 0});
        return r.GetOutputSpeed();
    }
};

TEST_F(RetargetingTest, SegmentsChangeOnlyWhenTheSpeedLeavesTheirRange) {
    character::Retargeting r;
    Build(r);
    const int walk = metaStates->FindState("walk"), run = metaStates->FindState("Run");
    const struct {
        float input;
        float speed;
        int state;
        bool changed;
    } steps[] = {
        {0.25f, 0.7f, walk, false},  // 0.2 + 1.0 x 0.25 / 0.5
        {0.75f, 2.6f, run, true},    // steps up: 1.2 + 2.8 x 0.25 / 0.5
        {1.5f, 4.0f, run, false},    // clamped to 1
        {0.5f, 1.2f, run, false},    // the lower end of B stays in B
        {0.4f, 1.0f, walk, true},    // steps down
        {0.0f, 0.2f, walk, false},
    };
    // The steps share one object and depend on their order. The input 0.5 lies on the border of
    // both segments and gives Run here because Run was already current; 0.4 is below Run's lower
    // trigger and so steps down.
    for (const auto& s : steps) {
        EXPECT_NEAR(Speed(r, s.input), s.speed, 1e-5f) << s.input;
        EXPECT_EQ(r.GetCurrentState(), s.state) << s.input;
        EXPECT_EQ(r.IsChanged(), s.changed) << s.input;
    }
}

TEST_F(RetargetingTest, HeightDoesNotCountButTheOutputKeepsTheDirection) {
    character::Retargeting r;
    Build(r);
    const character::Retargeting::Vec3 out = r.Update({0.0f, 0.25f, 5.0f});
    EXPECT_NEAR(r.GetInputSpeed(), 0.25f, 1e-6f);
    // The segment is chosen by the horizontal speed 0.25, which gives 0.7, but the direction is
    // that of the whole vector. Its length is about 5.006, so y becomes about 0.035 and z about
    // 0.699.
    const character::Retargeting::Vec3 expected =
        character::Retargeting::Vec3{0.0f, 0.25f, 5.0f}.GetNormalized() * 0.7f;
    EXPECT_NEAR(out.y, expected.y, 1e-5f);
    EXPECT_NEAR(out.z, expected.z, 1e-5f);
    EXPECT_EQ(r.Update({0, 0, 0}), (character::Retargeting::Vec3{0, 0, 0})) << "a zero input is never normalised";
}

TEST_F(RetargetingTest, AStepUpPastTheLastSegmentReturnsToTheFirst) {
    character::Retargeting r;
    // B's upper trigger is 0.8: an input of 0.9 finds no faster segment.
    Build(r, R"({ state "walk" speed_min 0.2 speed_max 1.2 trigger_down 0.0 trigger_up 0.5 }
                { state "Run" speed_min 1.2 speed_max 4.0 trigger_down 0.5 trigger_up 0.8 })");
    // Run has to be current first, since the return to the first segment is a step up from the
    // last one. Walk is then taken although 0.9 lies above its own upper trigger of 0.5.
    Speed(r, 0.75f);
    ASSERT_EQ(r.GetCurrentState(), metaStates->FindState("Run"));
    Speed(r, 0.9f);
    EXPECT_EQ(r.GetCurrentState(), metaStates->FindState("walk"));
}

TEST_F(RetargetingTest, GroupsSwitchByNameAndUnknownNamesChangeNothing) {
    character::Retargeting r;
    Build(r);
    Speed(r, 0.75f);
    EXPECT_FALSE(r.SetMode("swimming"));
    EXPECT_EQ(r.GetCurrentGroupName(), "normal");
    EXPECT_EQ(r.GetCurrentState(), metaStates->FindState("Run"));
    EXPECT_TRUE(r.SetMode("combat"));
    EXPECT_TRUE(r.IsChanged());
    EXPECT_EQ(r.GetCurrentGroupName(), "combat");
    EXPECT_EQ(r.GetCurrentState(), metaStates->FindState("Stopped"));
    // The combat segment names no triggers, so both have the same value and the range between them
    // is empty; a plain interpolation would divide by zero here.
    EXPECT_EQ(Speed(r, 0.5f), 0.0f) << "equal triggers give the speed 0";
}

TEST_F(RetargetingTest, InvalidChunksAreSkippedAndNoValidSegmentIsTheContainersError) {
    character::Retargeting r;
    Build(r, R"({ state "" speed_min 0.0 speed_max 1.0 }
                { state "walk" speed_min 2.0 speed_max 1.0 }
                { state "walk" speed_min -0.5 speed_max 1.0 }
                { state "nosuch" speed_min 0.0 speed_max 1.0 trigger_up 1.0 })");
    // The first three chunks are dropped for an empty state, a minimum above the maximum and a
    // negative minimum. The fourth is kept, because an unknown state name does not make a segment
    // invalid.
    ASSERT_EQ(r.GetGroups().size(), 1u);
    EXPECT_EQ(r.GetGroups()[0].segments.size(), 1u);
    EXPECT_EQ(r.GetCurrentState(), -1) << "an unknown state name gives the index -1";

    character::Retargeting none;
    try {
        Build(none, R"({ state "walk" speed_min 1.0 speed_max 0.0 })");
        ADD_FAILURE() << "no error";
    } catch (const v3d_CUtilMsg& error) {
        EXPECT_EQ(error.m_Code, "util/cont/util_array.idx_out_of_range");
    }
    // After the failed Init the object can still be used: it has no segment, and Update answers
    // with zero instead of reading one.
    EXPECT_FALSE(none.HasSegment());
    EXPECT_EQ(none.Update({1, 0, 0}), (character::Retargeting::Vec3{0, 0, 0}));
}

}  // namespace
