// The IK trackers' searches over a chain's records and the hip drop from both feet.
#include "game/anim/skel_ik_trackers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "util/stream/byte_order.h"

namespace {

struct Rec {
    float phase;
    float weight;
};

/// One chain of the records (chain 0), read through the data file format.
zt_CAnimIKChain MakeChain(const std::vector<Rec>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Rec& r : records) {
        std::uint8_t rec[96] = {};
        auto put = [&](int at, float v) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            v3d_UtilEncodeU32LE(rec + at, bits);
        };
        put(4, r.phase);
        put(8, r.weight);
        put(36, 1.0f);  // the limb's rotation w
        put(64, 1.0f);
        put(92, 1.0f);
        bytes.insert(bytes.end(), rec, rec + 96);
    }
    zt_CAnimIK anim(0);
    EXPECT_TRUE(anim.ReadRecords(bytes));
    return *anim.GetChain(zt_IKChain::RightLeg);
}

// A step: planted from 0 to 0.5, swinging from 0.5 to 1.
const std::vector<Rec> kWalk = {{0, 1}, {0.25f, 1}, {0.5f, 0}, {0.75f, 0}};

TEST(IKChainQueryTest, SearchesAndTimingsFollowTheCycle) {
    using namespace zt_IKChainQuery;
    const zt_CAnimIKChain walk = MakeChain(kWalk);
    const struct {
        float p;
        int landing, liftOff;
        float toPlant, elapsed, progress, span;
    } cases[] = {
        // Planted: lifts off at record 2, lands again at record 0.
        {0.1f, 0, 2, 0, 0, 0.4f, 0.4f},
        // The last planted span, about to lift: time since it began; the next plant is a cycle away.
        {0.3f, 0, 2, 0.7f, 0.05f, 0.05f / 0.75f, 0.2f},
        // Swinging: the next plant is 0.4 away round the cycle; progress runs from the planted run's
        // end, wrapped, towards the landing.
        {0.6f, 0, 2, 0.4f, 0, (0.6f - 1.0f + 0.75f) / 0.75f, 0.4f},
        {0.9f, 0, 2, 0.1f, 0, (0.9f - 1.0f + 0.75f) / 0.75f, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(Landing(walk, c.p), c.landing);
        EXPECT_EQ(LiftOff(walk, c.p), c.liftOff);
        EXPECT_NEAR(TimeToNextPlant(walk, c.p), c.toPlant, 1e-6f);
        EXPECT_NEAR(ElapsedTime(walk, c.p), c.elapsed, 1e-6f);
        EXPECT_NEAR(Progress(walk, c.p), c.progress, 1e-5f);
        EXPECT_NEAR(SpanFraction(walk, c.p), c.span, 1e-5f);
    }
}

TEST(IKChainQueryTest, ChainsWithoutATransitionEndTheirSearches) {
    using namespace zt_IKChainQuery;
    // Never planted: no next plant (the search stops after one cycle), and no landing.
    const zt_CAnimIKChain swing = MakeChain({{0, 0}, {0.3f, 0.5f}, {0.6f, 0}, {0.8f, 0.2f}});
    EXPECT_EQ(TimeToNextPlant(swing, 0.4f), 0.0f);
    EXPECT_EQ(Landing(swing, 0.4f), 0) << "three records after record 1";
    EXPECT_EQ(Progress(swing, 0.4f), 1.0f);
    // Planted throughout: no lift-off, full progress.
    const zt_CAnimIKChain planted = MakeChain({{0, 1}, {0.5f, 1}});
    EXPECT_EQ(LiftOff(planted, 0.2f), 1);
    EXPECT_EQ(Progress(planted, 0.2f), 1.0f);
    EXPECT_EQ(TimeToNextPlant(planted, 0.2f), 0.0f);
    const zt_CAnimIKChain single = MakeChain({{0.2f, 1}});
    EXPECT_EQ(Landing(single, 0.7f), 0);
    EXPECT_EQ(LiftOff(single, 0.7f), 0);
}

TEST(IKChainQueryTest, FootStateTellsSwingPlantAndLift) {
    const zt_CAnimIKChain leg = MakeChain(kWalk);
    const zt_CAnimIKChain heelOff = MakeChain({{0, 1}, {0.25f, 0}, {0.5f, 0}, {0.75f, 0}});
    const zt_CAnimIKChain flat = MakeChain(kWalk);
    EXPECT_EQ(zt_IKChainQuery::FootState(leg, flat, 0.1f), 2);
    EXPECT_EQ(zt_IKChainQuery::FootState(leg, flat, 0.3f), 4);
    EXPECT_EQ(zt_IKChainQuery::FootState(leg, heelOff, 0.1f), 3) << "the heel lifts while the leg stays planted";
    EXPECT_EQ(zt_IKChainQuery::FootState(leg, flat, 0.6f), 1);
}

TEST(IKChainQueryTest, HipDropsForTheFootThatNeedsIt) {
    const struct {
        float left, right;
        float contactLeft, contactRight;
        float drop, forward;
    } cases[] = {
        {-0.4f, -0.1f, 0, 0, 0.1f, 0}, {0.3f, -0.2f, 0, 0, -0.25f, 0},     {-0.1f, 0.2f, 0, 0, -0.2f, 0},
        {0.1f, 0.2f, 0, 0, -0.2f, 0},  {0, -0.1f, -0.1f, -0.3f, 0, -0.2f}, {0, 0, -0.6f, 0, 0, -0.25f},
    };
    for (const auto& c : cases) {
        zt_CFootAnimIKTracker left, right;
        left.valid = right.valid = true;
        left.goal.ground = c.left;
        right.goal.ground = c.right;
        left.goal.contact = c.contactLeft;
        right.goal.contact = c.contactRight;
        const auto offset = zt_CSkelIKTrackers::HipOffset(left, right);
        EXPECT_NEAR(offset.z, c.drop, 1e-6f) << c.left << " " << c.right;
        EXPECT_NEAR(offset.y, c.forward, 1e-6f);
        EXPECT_EQ(offset.x, 0);
        left.valid = false;
        EXPECT_EQ(zt_CSkelIKTrackers::HipOffset(left, right), (v3d_CUtilVec3<float>{0, 0, 0}));
    }
}

}  // namespace
