/*
 * Drives a time modifier actor by commands and reads the result through get_adjustment. The answer
 * is the sum of a step, moved by increase_time and decrease_time, and the shared
 * base::Globals().timeAdjustment, and it goes no lower than -1. The tests therefore set that
 * global themselves wherever a row or a load depends on it, and check that a save holds the global
 * but not the step.
 */
#include "game/world/delta_time_modifier.h"

#include <cmath>
#include <limits>

#include "game/base/globals.h"
#include "game/world/positions_fixture.h"

namespace {

class DeltaTimeModifierTest : public PositionsTest {
protected:
    v3d_FrmActorPtr Modifier() { return Make("mod_engobj_zantor.deltatimemodifier", "name \"deltatimemodifier\""); }
    static float Answer(v3d_CFrmActor& m) { return m.floatCall("test", nullptr, "get_adjustment"); }
    static void Send(v3d_CFrmActor& m, const char* cmd, int times) {
        for (int i = 0; i < times; ++i) m.call("test", nullptr, cmd);
    }
};

// The ladder starts at factor 1, so six steps down reach 0 and seven up reach 33. Two down give
// 0.1, an answer of -0.9.
TEST_F(DeltaTimeModifierTest, StepsMoveAlongTheLadderAndStopAtItsEnds) {
    // The frame time is multiplied by 1 + the answer: 0, 0.008, 0.02, 0.05, 0.1, 0.5, 1, 1.5, 2, 3, 5, 9, 17, 33.
    const struct {
        // All steps down are sent before those up, so {6, 1} touches the bottom and comes back to
        // 0.008, an answer of -0.992.
        int down, up;
        // The adjustment is added before the lower limit applies: one step down with -0.7 gives
        // -0.5 - 0.7 = -1.2, answered as -1.
        float adjustment, want;
    } cases[] = {
        {0, 0, 0.0f, 0.0f},    {6, 0, 0.0f, -1.0f},  {9, 0, 0.0f, -1.0f}, {2, 0, 0.0f, -0.9f},
        {0, 7, 0.0f, 32.0f},   {0, 20, 0.0f, 32.0f}, {0, 1, 0.0f, 0.5f},  {1, 0, -0.7f, -1.0f},
        {1, 0, 0.25f, -0.25f}, {0, 2, 0.5f, 1.5f},   {3, 3, 0.0f, 0.0f},  {6, 1, 0.0f, -0.992f},
    };
    for (const auto& c : cases) {
        Reset();
        const v3d_FrmActorPtr m = Modifier();
        base::Globals().timeAdjustment = c.adjustment;
        Send(*m, "decrease_time", c.down);
        Send(*m, "increase_time", c.up);
        EXPECT_FLOAT_EQ(Answer(*m), c.want) << c.down << " down, " << c.up << " up, adjustment " << c.adjustment;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(DeltaTimeModifierTest, AHugeSkipJumpsOneFrameOnly) {
    const v3d_FrmActorPtr m = Modifier();
    m->call("test", nullptr, "update");
    Send(*m, "increase_time", 1);
    m->call("test", nullptr, "huge_skip");
    // The skip replaces the sum instead of joining it, as 1000000.5 would also fit in a float.
    // Reading the answer uses the skip up, so the next one is the plain step again.
    EXPECT_EQ(Answer(*m), 1000000.0f);
    EXPECT_EQ(Answer(*m), 0.5f);
    m->call("test", nullptr, "slow_down");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(DeltaTimeModifierTest, OnlyTheTimeAdjustmentIsSaved) {
    const v3d_FrmActorPtr m = Modifier();
    Send(*m, "increase_time", 3);
    base::Globals().timeAdjustment = -0.25f;
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    m->callObj("test", nullptr, "save", save.Get());
    EXPECT_EQ(Floats(*save, "modifier"), std::vector<float>{-0.25f});
    // A single field proves that the step is not written.
    EXPECT_EQ(save->GetChunk()->m_Fields.GetCount(), 1);

    base::Globals().timeAdjustment = 3.0f;
    m->callObj("test", nullptr, "load", save.Get());
    EXPECT_EQ(base::Globals().timeAdjustment, -0.25f);
    // Three steps up from factor 1 reach 3, a step of 2, to which the loaded -0.25 is added.
    EXPECT_EQ(Answer(*m), 2.0f - 0.25f) << "the step stays";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* text : {"", "modifier", "modifier 2", "other 1.0"}) {
        // Starts from 3 each time, so that 0 shows the load has overwritten the old value. An int
        // under the right name, as in "modifier 2", does not count as a float.
        base::Globals().timeAdjustment = 3.0f;
        m->callObj("test", nullptr, "load", Saved(text).Get());
        EXPECT_EQ(base::Globals().timeAdjustment, 0.0f) << "\"" << text << "\": no float counts as none";
    }
    for (const float bad : {nan, std::numeric_limits<float>::infinity()}) {
        const v3d_CUtilPtr<world::SaveGame> damaged = new world::SaveGame(1);
        damaged->SetFloat("modifier", bad);
        m->callObj("test", nullptr, "load", damaged.Get());
        EXPECT_EQ(base::Globals().timeAdjustment, 0.0f) << bad;
    }
    base::Globals().timeAdjustment = 3.0f;
    m->callObj("test", nullptr, "load", m.Get());
    EXPECT_EQ(base::Globals().timeAdjustment, 3.0f) << "another object is ignored";
}

}  // namespace
