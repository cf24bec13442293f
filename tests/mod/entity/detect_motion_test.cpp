#include "mod/entity/detect_motion.h"

#include <cmath>

#include "mod/entity/entity_fixture.h"

namespace {

class DetectMotionTest : public EntityTest {
protected:
    DetectMotionTest() {
        events = Make("mod_core.evtmgr", "name \"events\" extconfig_actor \"\" extconfig_entry_log \"\"", "events");
        guard = AddMover("guard");
        watcher = AddProbe("watcher");
    }

    v3d_CUtilPtr<v3d_CModEntityDetectMotion> MakeDetector(const char* period, const char* move, const char* rot) {
        const std::string config = std::string("name \"det\" evtmgr \"events\" observe \"guard\" check_period ") +
                                   period + " check_move " + move + " check_rot " + rot;
        return MakeAs<v3d_CModEntityDetectMotion>("mod_entity.detectmotion", config, "det");
    }

    v3d_FrmActorPtr events;
    Mover* guard = nullptr;
    Probe* watcher = nullptr;
};

TEST_F(DetectMotionTest, FirstPeriodCountsTheDistanceFromTheOriginThenRestFollows) {
    guard->transf = {{3, 4, 0}, {0, 0, 0.6f, 0.8f}};
    const v3d_CUtilPtr<v3d_CModEntityDetectMotion> det = MakeDetector("0.5", "1.0", "0.1");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_TRUE(det->IsActive());
    det->callStr("w", watcher, "init_evt_rest", "rested");
    det->callStr("w", watcher, "init_evt_move", "moved");

    det->Action(0.25f);
    EXPECT_FLOAT_EQ(det->GetMoved(), 5.0f) << "from the all-zero transformation";
    EXPECT_EQ(det->GetRotated(), 0.0f) << "a rotation from the zero quaternion counts as none";
    EXPECT_TRUE(CallLog().empty());
    det->Action(0.25f);
    det->Action(0.5f);
    det->Action(0.5f);
    const std::vector<std::string> expected = {"watcher call det moved", "watcher call det rested"};
    EXPECT_EQ(CallLog(), expected) << "each fires once per arming";
}

TEST_F(DetectMotionTest, TurningAddsTheTangentOfHalfTheStepAngle) {
    const float theta = 0.1f;
    const v3d_CUtilPtr<v3d_CModEntityDetectMotion> det = MakeDetector("1.0", "1.0", "0.12");
    det->callStr("w", watcher, "init_evt_move", "moved");
    for (int k = 0; k < 3; ++k) {
        guard->transf.q = v3d_FrmQuatf::FromAxisAngle({0, 0, 1}, theta * static_cast<float>(k));
        det->Action(0.125f);
    }
    EXPECT_NEAR(det->GetRotated(), 2 * std::tan(theta / 2), 1e-6) << "the first step is measured from zero";
    EXPECT_EQ(det->GetMoved(), 0.0f);

    guard->transf.q = -guard->transf.q;  // the same orientation, w of the step below 0
    det->Action(0.125f);
    EXPECT_NEAR(det->GetRotated(), 2 * std::tan(theta / 2), 1e-6);
    for (int k = 3; k < 7; ++k) {
        guard->transf.q = v3d_FrmQuatf::FromAxisAngle({0, 0, 1}, theta * static_cast<float>(k));
        det->Action(0.125f);
    }
    EXPECT_EQ(CallLog(), std::vector<std::string>{"watcher call det moved"}) << "the sum passed 0.12 in the period";
}

TEST_F(DetectMotionTest, RearmingReplacesTheCommandAndPeriodZeroDecidesEveryStep) {
    const v3d_CUtilPtr<v3d_CModEntityDetectMotion> det = MakeDetector("0.0", "1.0", "1.0");
    det->Action(0.1f);  // the first step's distance from the origin is 0: the mover stands there
    det->callStr("w", watcher, "init_evt_rest", "first");
    det->callStr("w", watcher, "init_evt_rest", "second");
    det->Action(0.1f);
    det->Action(0.1f);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"watcher call det second"});
}

TEST_F(DetectMotionTest, StoredDetectorKeepsItsSumsAndArmedNotification) {
    guard->transf = {{0, 0, 2}, {0, 0, 0, 1}};
    v3d_CUtilPtr<v3d_CModEntityDetectMotion> det = MakeDetector("1.0", "3.0", "1.0");
    det->callStr("w", watcher, "init_evt_move", "moved");
    det->Action(0.5f);
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({events, guard, watcher, det});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* back = dynamic_cast<v3d_CModEntityDetectMotion*>(loaded[3].Get());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetMoved(), 2.0f);
    dynamic_cast<Mover&>(*loaded[1]).transf.t = {0, 0, 3};
    back->Action(0.5f);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"watcher call det moved"}) << "2 + 1 reach 3 in the period";
}

}  // namespace
