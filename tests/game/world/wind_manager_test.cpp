/*
 * Drives the single wind manager step by step and compares its force with the gust formula worked
 * out beside it. Further cases check that its clock wraps and which of its vectors survive a save
 * and a load. A twin generator, seeded like the shared random source, predicts the factor of each
 * gust.
 */
#include "game/world/wind_manager.h"

#include <cmath>

#include "game/world/positions_fixture.h"
#include "platform/random.h"

namespace {

using Vec3f = world::WindManager::Vec3f;

class WindManagerTest : public PositionsTest {
protected:
    WindManagerTest() { platform::SeedRandom(5); }
    static world::WindManager& Wind() { return *world::WindManager::Get(); }
};

TEST_F(WindManagerTest, TheForceFollowsTheGustFormula) {
    Wind().forceMax = {2, 0, -1};
    platform::Random twin(5);
    float t = 0.0f;
    float longest = 0.0f;
    bool against = false, calm = false;
    for (int i = 0; i < 3000; ++i) {
        Wind().Action(0.1f);
        t += 0.1f;
        Vec3f want{0, 0, 0};
        if (!(std::sin(t / 3.0f) < -0.95f || std::sin(t / 7.0f) < -0.9f)) {
            const float g = std::sin(t) + std::sin(0.2f * t) + std::sin(t / 13.0f);
            // Drawn on gust steps only. A draw during calm on one side alone would shift every
            // later factor and break the comparison.
            const float r = 1.0f + static_cast<float>(twin.Next()) / 32767.0f;
            want = Vec3f{2, 0, -1} * (r * g);
        } else {
            calm = true;
        }
        ASSERT_FLOAT_EQ(Wind().force.x, want.x) << "at t " << t;
        ASSERT_FLOAT_EQ(Wind().force.z, want.z) << "at t " << t;
        against = against || Wind().force.x < 0.0f;
        longest = std::max(longest, std::fabs(Wind().force.x) / 2.0f);
    }
    EXPECT_TRUE(calm);
    EXPECT_TRUE(against) << "gusts also blow against forcemax";
    // The sum of three sines stays within -3 to 3, so a length above 3 can only come from the
    // random factor; 6 is the sum at 3 times a factor of 2.
    EXPECT_GT(longest, 3.0f);
    EXPECT_LE(longest, 6.0f);
}

TEST_F(WindManagerTest, WithoutForceMaxThereIsNoWindAndTimeWraps) {
    // 100 steps of 150 add up to 15000, so the final check fails unless the clock wraps.
    for (int i = 0; i < 100; ++i) {
        Wind().Action(150.0f);
        ASSERT_EQ(Wind().force.x, 0.0f);
        ASSERT_EQ(Wind().force.y, 0.0f);
        ASSERT_EQ(Wind().force.z, 0.0f);
    }
    EXPECT_LE(Wind().GetTime(), 10000.0f);
}

TEST_F(WindManagerTest, ALoadedForceHoldsUntilTheNextStep) {
    const v3d_FrmActorPtr actor = Make("mod_engobj_zantor.windmanager", "name \"wind\"");
    ASSERT_EQ(actor.Get(), &Wind());
    EXPECT_TRUE(actor->IsActive());
    Wind().forceMax = {1, 2, 3};
    Wind().forceMin = {-1, 0, 0};
    Wind().Action(1.0f);
    const Vec3f saved = Wind().force;
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    actor->callObj("test", nullptr, "save", save.Get());
    EXPECT_EQ(Floats(*save, "forcemin"), (std::vector<float>{-1, 0, 0}));

    Wind().forceMax = {0, 0, 0};
    Wind().force = {0, 0, 0};
    // Moves the clock off 0, so that the 0 read after loading shows the load resets it.
    Wind().Action(5.0f);
    actor->callObj("test", nullptr, "load", save.Get());
    EXPECT_EQ(Wind().force.y, saved.y);
    EXPECT_EQ(Wind().forceMax.z, 3.0f);
    EXPECT_EQ(Wind().GetTime(), 0.0f);
    Wind().Action(0.0f);
    EXPECT_EQ(Wind().force.y, 0.0f) << "at t 0 every sine is 0";

    // Fields with fewer than three floats, or values that are not finite, leave the vector as it is.
    actor->callObj("test", nullptr, "load", Saved("forcemax 1.0 2.0 forcemin \"x\" force 1.0 1.0 1.0 1.0").Get());
    EXPECT_EQ(Wind().forceMax.z, 3.0f);
    EXPECT_EQ(Wind().forceMin.x, -1.0f);
    // Four floats are enough: x went from 0 to 1.
    EXPECT_EQ(Wind().force.x, 1.0f);
    const v3d_CUtilPtr<world::SaveGame> damaged = new world::SaveGame(1);
    for (const float f : {1.0f, NAN, 1.0f}) damaged->GetOrAddField("forcemax")->m_Floats.PushBack(f);
    actor->callObj("test", nullptr, "load", damaged.Get());
    // The damaged field has 1 as its z, so the 3 shows that one NaN rejects the whole vector.
    EXPECT_EQ(Wind().forceMax.z, 3.0f);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
