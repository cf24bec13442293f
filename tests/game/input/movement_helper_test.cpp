/*
 * Checks an actor that spreads a move over frames. StartMove() turns a direction, a distance and a
 * time into a velocity, using the orientation of a reference actor if one is given, and each
 * Action() sends velocity times frame time to the motion actor until the time is used up. The
 * Walker here answers for its transformation and records the steps instead of moving.
 */
#include "game/input/movement_helper.h"

#include <cmath>

#include "game/input/input_fixture.h"

using input::MovementHelper;

namespace {

/// Stands at a fixed transformation and keeps the raw motions it receives.
class Walker final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        return cmd == "get_totaltransf" ? transf : v3d_FrmTranslQuatf{};
    }
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override {
        v3d_FrmUnused(info, sender);
        // Steps sent under another command are dropped, so the step counts below also check the
        // command name.
        if (cmd == "add_raw_motion") steps.push_back(param);
    }

    v3d_FrmTranslQuatf transf = v3d_FrmTranslQuatf::Identity();
    std::vector<v3d_FrmTranslQuatf> steps;

private:
    v3d_CFrmAdminEntry m_entry;
};

class MovementHelperTest : public InputTest {
protected:
    MovementHelperTest() {
        // Made first, because the helper is configured with its name.
        walker = new Walker;
        walker->SetEnv(env.Get());
        walker->InitActor(scope.Get(), Chunk("name \"walker\"").Get());
        helper = MakeAs<MovementHelper>("mod_engobj_zantor.movementhelper", "name \"helper\" motion_actor \"walker\"",
                                        "helper");
    }

    v3d_CUtilPtr<Walker> walker;
    v3d_CUtilPtr<MovementHelper> helper;
};

TEST_F(MovementHelperTest, TheWholeDistanceIsSentInFrameStepsWhoseLastIsCut) {
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_TRUE(helper->IsActive());
    helper->StartMove(nullptr, MovementHelper::Forward, 2.0f, 1.0f);
    // Four frames cover the second; the remaining two must send nothing, which the count of steps
    // below confirms.
    for (int frame = 0; frame < 6; ++frame) helper->Action(0.3f);
    // 2 units over 1 s at 0.3 s frames: 0.6, 0.6, 0.6, then the 0.1 s left at 2 units a second.
    const float expected[] = {0.6f, 0.6f, 0.6f, 0.2f};
    // Fatal on a mismatch, since the loop indexes expected by the number of steps.
    ASSERT_EQ(walker->steps.size(), std::size(expected));
    float total = 0.0f;
    for (std::size_t i = 0; i < walker->steps.size(); ++i) {
        const v3d_FrmTranslQuatf& step = walker->steps[i];
        EXPECT_NEAR(step.t.y, expected[i], 1e-5f) << i;
        EXPECT_EQ(step.t.x, 0.0f);
        EXPECT_EQ(step.q, (v3d_CUtilQuat<float>{0, 0, 0, 1})) << "no rotation";
        total += step.t.y;
    }
    EXPECT_NEAR(total, 2.0f, 1e-5f);
    EXPECT_FALSE(helper->GetRemainingTime() > 0.0f);
}

TEST_F(MovementHelperTest, DirectionsAreTakenInTheReferenceFrame) {
    // Facing +y: the four directions are +y, -y, -x, +x.
    const struct {
        int direction;
        float x, y;
    } facingY[] = {{0, 0, 1}, {1, 0, -1}, {2, -1, 0}, {3, 1, 0}, {7, 0, 0}};
    for (const auto& c : facingY) {
        // 3 units over 1.5 s give a speed of 2. Direction 7 is none of the four and gives a zero
        // velocity.
        helper->StartMove(nullptr, c.direction, 3.0f, 1.5f);
        EXPECT_NEAR(helper->GetVelocity().x, 2.0f * c.x, 1e-6f) << c.direction;
        EXPECT_NEAR(helper->GetVelocity().y, 2.0f * c.y, 1e-6f) << c.direction;
    }
    // A reference turned a quarter to the left (facing -x): "right" moves along +y.
    v3d_CUtilPtr<Walker> turned = new Walker;
    turned->SetEnv(env.Get());
    turned->InitActor(scope.Get(), Chunk("name \"turned\"").Get());
    // With z = w = sqrt(0.5) the rotation is 90 degrees about z, which takes +x to +y. The
    // position 5,5 has no effect on the velocity.
    const float h = std::sqrt(0.5f);
    turned->transf = {{5, 5, 0}, {0, 0, h, h}};
    helper->StartMove(turned.Get(), MovementHelper::Right, 1.0f, 1.0f);
    EXPECT_NEAR(helper->GetVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(helper->GetVelocity().y, 1.0f, 1e-6f);
    helper->Action(0.5f);
    ASSERT_EQ(walker->steps.size(), 1u) << "the steps go to the motion actor, not the reference";
    EXPECT_NEAR(walker->steps[0].t.y, 0.5f, 1e-6f);
}

TEST_F(MovementHelperTest, ANonPositiveOrNonFiniteDistanceOrTimeStartsNothing) {
    // The running move has a y velocity of 1 and 1 s left; an accepted Backward case would replace
    // these values.
    helper->StartMove(nullptr, MovementHelper::Forward, 1.0f, 1.0f);
    // NaN makes every ordered comparison false, so a check for values at or below zero alone would
    // let it through.
    const float nan = std::nanf("");
    const struct { float distance, time; } cases[] = {{0, 1}, {1, 0}, {-1, 1}, {1, -1}, {nan, 1}, {1, nan}};
    for (const auto& c : cases) {
        helper->StartMove(nullptr, MovementHelper::Backward, c.distance, c.time);
        EXPECT_EQ(helper->GetVelocity().y, 1.0f) << c.distance << " over " << c.time << " keeps the move running";
        EXPECT_EQ(helper->GetRemainingTime(), 1.0f);
    }
}

}  // namespace
