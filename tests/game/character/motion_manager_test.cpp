#include "game/character/motion_manager.h"

#include <cmath>
#include <numbers>

#include "game/character/motion_fixture.h"
#include "game/world/save_game.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class MotionManagerTest : public MotionTest {
protected:
    MotionManagerTest() {
        Floor();
        hero = Body("hero", {2, 2, 0});
        AddCharacter(*hero);
    }
    NavVec3f Where() const { return hero->pos->GetTransf().t; }
    NavVec3f Facing() const { return hero->pos->GetTransf().q.RotateVector({0, 1, 0}); }

    v3d_CUtilPtr<HandleActor> hero;
};

TEST_F(MotionManagerTest, ASetUpWithPositionAndStateRegistersAndIsActive) {
    const v3d_CUtilPtr<NewMotionManager> m = Manager("hero_motion", "hero");
    ASSERT_TRUE(m);
    EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"})
        << "only the missing navigation graph is reported";
    EXPECT_EQ(m->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(scope->FindActor("hero_motion"), m.Get());
    EXPECT_EQ(m->GetRetargeting().GetCurrentGroupName(), "normal");
    EXPECT_EQ(m->GetStateIndices().stopRunning, metaStates->FindState("stop-running"));
    EXPECT_FLOAT_EQ(m->GetRadius(), 0.3f);
}

TEST_F(MotionManagerTest, WithoutAValidSegmentTheSetUpReportsAndEndsInactive) {
    const v3d_FrmActorPtr actor = Make("mod_action_zantor.motionmanager",
                                       "name \"hero_motion\" state \"state\" pos_actor \"hero\" "
                                       "meta_state_actor \"avatar_metastate\" retargetsegments { state \"walk\" }");
    const auto* m = dynamic_cast<NewMotionManager*>(actor.Get());
    ASSERT_NE(m, nullptr);
    const std::vector<std::string> keys = ErrorKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "util/cont/util_array.idx_out_of_range"), keys.end());
    EXPECT_NE(m->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(scope->FindActor("hero_motion"), nullptr);
}

TEST_F(MotionManagerTest, DirectMotionMovesAlongTheFloorAndActivatesTheWalkStates) {
    const v3d_CUtilPtr<NewMotionManager> m = Manager("hero_motion", "hero");
    for (int i = 0; i < 10; ++i) {
        m->callTranslquatf("t", nullptr, "add_direct_motion", {{0, 0.025f, 0}, {0, 0, 0, 1}});
        Frame(*m);
    }
    EXPECT_NEAR(Where().x, 2.0f, 1e-4f);
    EXPECT_NEAR(Where().y, 2.25f, 1e-4f);
    EXPECT_NEAR(Where().z, 0.0f, 1e-4f);
    EXPECT_TRUE(Active("walk"));
    EXPECT_TRUE(Active("forward"));
    EXPECT_TRUE(Active("slope_flat"));
    EXPECT_TRUE(Active("slopetype_normal"));
    const v3d_FrmVec3f speed = m->vec3fCall("t", nullptr, "get_current_speed");
    EXPECT_NEAR(speed.y, 0.5f, 1e-4f);
    Frame(*m);
    EXPECT_TRUE(Active("Stopped")) << "standing falls back to the first segment";
}

}  // namespace
