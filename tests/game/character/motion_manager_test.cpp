/*
 * Drives a motion manager frame by frame through small collision scenes and checks where the hero
 * stands, where it faces and which named states are active. Most tests shape the world, create the
 * manager over the hero's body, then repeat a request and a call to Frame, which adds time and
 * runs the update. Results are read from the engine position that the manager moves, from the
 * shared meta-state engine and from the manager's getters. A direct motion is the distance for one
 * frame, so 0.025 in the default 0.05 s is a speed of 0.5, within the walk segment.
 */
#include "game/character/motion_manager.h"

#include <cmath>
#include <numbers>

#include "game/character/motion_fixture.h"
#include "game/world/save_game.h"

using nav::NavVec3f;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The hero starts at (2, 2, 0), facing +y, on a floor that reaches to 20 in x and y. The manager
// is left to each test, because some configure it differently and others add walls or actors
// first.
class MotionManagerTest : public MotionTest {
protected:
    MotionManagerTest() {
        Floor();
        hero = Body("hero", {2, 2, 0});
        AddCharacter(*hero);
    }
    NavVec3f Where() const { return hero->pos->GetTransf().t; }
    // The body's forward axis is +y, so the identity rotation gives (0, 1, 0) and a turn to the
    // right gives a positive x.
    NavVec3f Facing() const { return hero->pos->GetTransf().q.RotateVector({0, 1, 0}); }

    v3d_CUtilPtr<HandleActor> hero;
};

TEST_F(MotionManagerTest, ASetUpWithPositionAndStateRegistersAndIsActive) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    ASSERT_TRUE(m);
    // Graph is not called in this test, so the "navgraph" in the configuration finds nothing. The
    // comparison with the whole list also shows that no other error was reported.
    EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"})
        << "only the missing navigation graph is reported";
    EXPECT_EQ(m->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(scope->FindActor("hero_motion"), m.Get());
    EXPECT_EQ(m->GetRetargeting().GetCurrentGroupName(), "normal");
    EXPECT_EQ(m->GetStateIndices().stopRunning, metaStates->FindState("stop-running"));
    // The radius comes from the box that Body made, with a half size of 0.3.
    EXPECT_FLOAT_EQ(m->GetRadius(), 0.3f);
}

TEST_F(MotionManagerTest, WithoutAValidSegmentTheSetUpReportsAndEndsInactive) {
    const v3d_FrmActorPtr actor = Make("mod_action_zantor.motionmanager",
                                       "name \"hero_motion\" state \"state\" pos_actor \"hero\" "
                                       "meta_state_actor \"avatar_metastate\" retargetsegments { state \"walk\" }");
    const auto* m = dynamic_cast<character::NewMotionManager*>(actor.Get());
    // The actor object comes back even though its set up failed, so its state and the missing
    // registration can be checked below.
    ASSERT_NE(m, nullptr);
    const std::vector<std::string> keys = ErrorKeys();
    // The only segment names a state but gives no speed range. The error is searched for in the
    // list because others may be reported along with it.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "util/cont/util_array.idx_out_of_range"), keys.end());
    EXPECT_NE(m->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(scope->FindActor("hero_motion"), nullptr);
}

TEST_F(MotionManagerTest, WithoutAMetaStateEngineTheManagerWorksButHasNoSpeed) {
    // The configuration leaves out meta_state_actor. The segment has a valid range, but its state
    // name cannot be resolved, so no segment remains and the state indices stay at -1.
    const v3d_FrmActorPtr actor = Make("mod_action_zantor.motionmanager",
                                       "name \"hero_motion\" state \"state\" pos_actor \"hero\" "
                                       "retargetsegments { state \"walk\" speed_min 0.0 speed_max 1.0 }");
    auto* m = dynamic_cast<character::NewMotionManager*>(actor.Get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_FALSE(m->GetRetargeting().HasSegment());
    EXPECT_EQ(m->GetStateIndices().run, -1);
    m->callTranslquatf("t", nullptr, "add_direct_motion", {{0, 0.05f, 0}, {0, 0, 0, 1}});
    Frame(*m);
    EXPECT_EQ(Where().y, 2.0f) << "no segment, no speed";
}

TEST_F(MotionManagerTest, DirectMotionMovesAlongTheFloorAndActivatesTheWalkStates) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    for (int i = 0; i < 10; ++i) {
        // The request is repeated in each pass because an update uses it up. Ten times 0.025 is
        // the 0.25 expected below.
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
    // The speed is per second: 0.025 / 0.05 s = 0.5.
    EXPECT_NEAR(speed.y, 0.5f, 1e-4f);
    // A frame without a request brings the speed to 0, which belongs to the "Stopped" segment.
    Frame(*m);
    EXPECT_TRUE(Active("Stopped")) << "standing falls back to the first segment";
}

TEST_F(MotionManagerTest, AnUpdateWithoutTimeOrWithADisabledPositionDoesNothing) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->callTranslquatf("t", nullptr, "add_direct_motion", {{0, 0.05f, 0}, {0, 0, 0, 1}});
    m->call("t", nullptr, "update");
    EXPECT_EQ(Where().y, 2.0f) << "no time has passed";
    hero->pos->SetEnable(false);
    m->Action(0.05f);
    m->call("t", nullptr, "update");
    // With the position disabled the update discards the time, but the motion request stays
    // pending.
    EXPECT_EQ(m->GetAccumulatedTime(), 0.0f);
    EXPECT_EQ(Where().y, 2.0f);
    hero->pos->SetEnable(true);
    Frame(*m);
    // The single request of 0.05 from the start of the test is carried out here, once: 2 + 0.05.
    EXPECT_NEAR(Where().y, 2.05f, 1e-5f) << "the request waited for an update with time";
}

TEST_F(MotionManagerTest, TurningTowardsTheWayNeverExceedsTheCap) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    for (const float dt : {0.05f, 0.02f}) {
        // The second pass starts from the same place and heading as the first, so that the two
        // frame times can be compared.
        hero->pos->SetTransf({{2, 2, 0}, {0, 0, 0, 1}});
        // Straight backwards at a speed of 0.5 whatever the frame time, which asks for a half
        // turn, far more than one frame may do.
        m->callTranslquatf("t", nullptr, "add_direct_motion", {{0, -0.5f * dt, 0}, {0, 0, 0, 1}});
        Frame(*m, dt);
        const NavVec3f f = Facing();
        // The angle is measured anticlockwise from +y. The cap is 3 pi per second: about 0.471 in
        // a frame of 0.05 s and 0.188 in one of 0.02 s.
        EXPECT_NEAR(std::atan2(-f.x, f.y), 3 * kPi * dt, 1e-4f) << dt;
    }
}

TEST_F(MotionManagerTest, CameraRelativeMotionFollowsTheViewsHeading) {
    // No view has published a matrix: the view looks along +z, its backward direction is -z, which has
    // no heading: requests are taken as they are.
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // Unlike "add_direct_motion", this command takes the request relative to the view.
    m->callTranslquatf("t", nullptr, "add_motion", {{0.05f, 0, 0}, {0, 0, 0, 1}});
    Frame(*m);
    EXPECT_NEAR(Where().x, 2.05f, 1e-5f);
    EXPECT_NEAR(Where().y, 2.0f, 1e-5f);
}

TEST_F(MotionManagerTest, TheSlopeStatesFollowTheShareOfHeightInTheMove) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // The limits are not the same both ways: uphill the state changes between 0.24 and 0.26,
    // downhill between 0.22 and 0.24.
    const struct {
        float share;
        const char* state;
    } cases[] = {{0.24f, "slope_flat"}, {0.26f, "slope_ascend"}, {-0.22f, "slope_flat"}, {-0.24f, "slope_decend"}};
    int n = 0;
    for (const auto& c : cases) {
        // A ramp rising along +y, at x from 10 n on, the character on its middle.
        const float x = 30.0f + 10.0f * float(n++);
        // The share is the height part of a move of length 1, the sine of the slope; this turns it
        // into height per unit of y. A share of 0.24 gives 0.24 / 0.9708 = 0.247, and a negative
        // share a ramp that falls along +y.
        const float rise = c.share / std::sqrt(1 - c.share * c.share);
        const std::string name = "ramp" + std::to_string(n);
        Place(name,
              {{NavVec3f{x, 0, 0}, NavVec3f{x + 4, 0, 0}, NavVec3f{x + 4, 10, 10 * rise}},
               {NavVec3f{x, 0, 0}, NavVec3f{x + 4, 10, 10 * rise}, NavVec3f{x, 10, 10 * rise}}},
              Transf::Identity(), 0x1);
        // At y = 5 the ramp's height is 5 x rise, so the character starts on its surface.
        hero->pos->SetTransf({{x + 2, 5, 5 * rise}, {0, 0, 0, 1}});
        for (int i = 0; i < 3; ++i) {
            m->callTranslquatf("t", nullptr, "add_direct_motion", {{0, 0.025f, 0}, {0, 0, 0, 1}});
            Frame(*m);
        }
        EXPECT_TRUE(Active(c.state)) << c.share;
        EXPECT_NEAR(Where().z, (Where().y) * rise, 1e-3f) << "on the ramp";
    }
}

TEST_F(MotionManagerTest, StairsAreFloorsWithTheStairsBit) {
    // 0x11 is the floor's 0x1 plus the stairs bit 0x10. The hero's point (2, 2) lies exactly on
    // the slanted edge of this triangle, so moving either of them needs care.
    Place("steps", {{NavVec3f{-2, -2, 0.1f}, NavVec3f{6, -2, 0.1f}, NavVec3f{6, 6, 0.1f}}}, Transf::Identity(), 0x11);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    Frame(*m);
    EXPECT_TRUE(Active("slopetype_stairs"));
    EXPECT_NEAR(Where().z, 0.1f, 1e-5f) << "it stands on the higher floor";
}

TEST_F(MotionManagerTest, AMoveThatFindsNoFloorIsCancelled) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // The floor ends at x = 20, so the first step of 0.05 would already lead to 20.03, where there
    // is nothing to stand on.
    hero->pos->SetTransf({{19.98f, 2, 0}, {0, 0, 0, 1}});
    for (int i = 0; i < 5; ++i) {
        m->callTranslquatf("t", nullptr, "add_direct_motion", {{0.05f, 0, 0}, {0, 0, 0, 1}});
        Frame(*m);
    }
    EXPECT_LE(Where().x, 20.0f) << "it stops at the ledge";
}

TEST_F(MotionManagerTest, AMovingFloorCarriesTheCharacter) {
    std::vector<Triangle> plate = {{NavVec3f{-1, -1, 0.2f}, NavVec3f{1, -1, 0.2f}, NavVec3f{1, 1, 0.2f}},
                                   {NavVec3f{-1, -1, 0.2f}, NavVec3f{1, 1, 0.2f}, NavVec3f{-1, 1, 0.2f}}};
    Place("plate", plate, {{2, 2, 0}, {0, 0, 0, 1}}, 0x1);
    // The plate is the model placed last, so its position is taken before anything else is placed.
    v3d_CEngPos* platePos = m_placed.back().pos.Get();
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // The character first has to stand on the plate; only a floor it already stands on can carry
    // it along.
    Frame(*m);
    ASSERT_NEAR(Where().z, 0.2f, 1e-5f);
    for (int i = 1; i <= 10; ++i) {
        platePos->SetTransf({{2 + 0.05f * float(i), 2, 0.1f * float(i)}, {0, 0, 0, 1}});
        Frame(*m);
    }
    // The plate has moved 10 x 0.05 in x and 10 x 0.1 in height. The character went with it
    // without any request: 2 + 0.5, and 1.0 + 0.2 for the plate's own surface.
    EXPECT_NEAR(Where().x, 2.5f, 1e-4f);
    EXPECT_NEAR(Where().z, 1.2f, 1e-4f);
}

TEST_F(MotionManagerTest, AWallTakenAtAnAngleIsSlidAlongAndOneTakenHeadOnStops) {
    // The wall's near face is at y = 3 and the box has a half size of 0.3, so the character can
    // come to about y = 2.7; the limit of 2.71 allows a hundredth on top.
    Wall("wall", {-5, 3, 0}, {10, 4, 2});
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    for (int i = 0; i < 60; ++i) {
        m->callTranslquatf("t", nullptr, "add_direct_motion", {{0.031f, 0.026f, 0}, {0, 0, 0, 1}});
        Frame(*m);
    }
    EXPECT_LT(Where().y, 2.71f);
    // Without the wall, 60 x 0.031 would lead to x = 3.86, so passing 3.5 means that most of the
    // sideways motion was kept.
    EXPECT_GT(Where().x, 3.5f) << "sliding on along the wall";
    const float x = Where().x;
    for (int i = 0; i < 20; ++i) {
        // Nearly head on, about 3 degrees off. If it slid here too, 20 x 0.002 = 0.04 would go
        // beyond the 0.02 allowed below.
        m->callTranslquatf("t", nullptr, "add_direct_motion", {{0.002f, 0.04f, 0}, {0, 0, 0, 1}});
        Frame(*m);
    }
    EXPECT_NEAR(Where().x, x, 0.02f) << "head on it stands";
    EXPECT_LT(Where().y, 2.71f);
    EXPECT_GT(Facing().y, 0.99f) << "facing the wall it walked into";
}

TEST_F(MotionManagerTest, CombatStrafesInEightSectorsWithHysteresis) {
    const v3d_CUtilPtr<HandleActor> foe = Body("foe", {2, 10, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // Combat switches to its own group of speed segments, which kSegments has to supply.
    m->call("t", nullptr, "targettype_combat_on");
    m->callActor("t", nullptr, "set_target", foe.Get());
    EXPECT_EQ(m->GetRetargeting().GetCurrentGroupName(), "combat");
    auto strafe = [&](float angle) {
        const NavVec3f d = NavVec3f{std::cos(angle), std::sin(angle), 0} * 0.025f;
        m->callTranslquatf("t", nullptr, "add_direct_motion", {d, {0, 0, 0, 1}});
        Frame(*m);
    };
    strafe(0.0f);  // to the right of the foe's direction
    EXPECT_EQ(m->GetSector(), 2);
    EXPECT_TRUE(Active("no-Y") && Active("right"));
    strafe(kPi / 6);  // the foe 60 degrees to the left: still within pi / 16 of sector 2
    // Eight sectors are 45 degrees wide, so sector 2, around 90, reaches from 67.5 to 112.5. A foe
    // at 60 degrees is outside that, but the margin of pi / 16, or 11.25 degrees, stretches the
    // lower limit to 56.25 while the character keeps moving.
    EXPECT_EQ(m->GetSector(), 2);
    Frame(*m);  // standing
    strafe(kPi / 6);
    // Standing forgets the old sector, so the same 60 degrees now falls by the plain limits into
    // sector 1, from 22.5 to 67.5.
    EXPECT_EQ(m->GetSector(), 1) << "chosen afresh after standing";
    EXPECT_TRUE(Active("forward") && Active("right"));
    const NavVec3f f = Facing();
    EXPECT_GT(f.y, std::cos(3 * kPi * 0.05f) - 1e-3f) << "target type 1 turns towards the foe while moving";
    m->call("t", nullptr, "targettype_combat_off");
    EXPECT_EQ(m->GetMovementType(), 0);
}

TEST_F(MotionManagerTest, ALookAtTargetDrivesTheLookModes) {
    const v3d_CUtilPtr<HandleActor> thing = Body("thing", {3, 3, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->LookAt(thing.Get(), 0.5f, false);
    Frame(*m);
    EXPECT_TRUE(Active("look_left") && Active("look_down"));
    // The thing is 1 to the right and 1 ahead of the hero, so the angle is atan(1 / 1).
    EXPECT_NEAR(m->floatCall("t", nullptr, "get_lookatangle"), kPi / 4, 1e-4f) << "45 degrees to the right";
    // Looking moves only the look modes; the body does not start to turn for it.
    EXPECT_EQ(m->intCall("t", nullptr, "is_turning"), 0);
    m->ClearLookAtTarget();
    Frame(*m);
    EXPECT_TRUE(Active("NotLookHorizontal") && Active("NotLookVertical"));
    EXPECT_EQ(m->GetLookAngleH(), 0.0f);
}

TEST_F(MotionManagerTest, ATurnInPlaceFollowsTheExtraActionModesPhase) {
    const v3d_CUtilPtr<HandleActor> thing = Body("thing", {4, 0, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->callActor("t", nullptr, "turn_to", thing.Get());
    // The thing is at (2, -2) from the hero, 135 degrees to the right of +y.
    EXPECT_NEAR(m->GetPendingTurn(), 3 * kPi / 4, 1e-5f) << "behind and to the right";
    Frame(*m);
    EXPECT_TRUE(Active("turn_right"));
    EXPECT_EQ(m->intCall("t", nullptr, "is_turning"), 0);
    // The count limits the wait to 40 frames, or 2 s; a turn that does not finish then fails the
    // next check and does not hang the test.
    for (int i = 0; i < 40 && m->GetPendingTurn() != 0.0f; ++i) Frame(*m);
    EXPECT_EQ(m->GetPendingTurn(), 0.0f);
    const NavVec3f f = Facing();
    // The hero ends up facing along (2, -2) brought to length 1, which is what the last two checks
    // compare.
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(f.y, -std::sqrt(0.5f), 1e-4f);
    EXPECT_FALSE(m->IsTurningEnabled());
    EXPECT_EQ(m->GetTurnVel(), -1.0f);
}

TEST_F(MotionManagerTest, CollisionCanBeSwitchedOffAndOnThroughTheBoxesKindBit) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->call("t", nullptr, "set_coll_enable_off");
    // The bit works the other way round: set means that collision is off.
    EXPECT_EQ(hero->box->GetIlkInt() & 0x40000000, 0x40000000);
    m->Die();
    EXPECT_EQ(m->GetMovementType(), 5);
    EXPECT_TRUE(Active("idle"));
    m->Revive();
    EXPECT_EQ(m->GetMovementType(), 0);
    // Revive restores the movement type and clears the bit, although collision had been switched
    // off by a call of its own before Die.
    EXPECT_EQ(hero->box->GetIlkInt() & 0x40000000, 0);
}

TEST_F(MotionManagerTest, ALadderRunsEntryClimbExitAndWalkAgain) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    const auto states = [&](std::string_view names) {
        // Turns state names into the engine's indices, the form in which the path takes its lists
        // of states.
        zt_CModMetaStateEngine::IndexList list;
        metaStates->ParseStateList(names, list);
        return std::vector<int>(list.begin(), list.end());
    };
    // The four placements are the approach at (2, 2.5, 0), the foot and the top of the ladder at y
    // = 3, and the place to step off at (2, 4, 3).
    m->SetInteractivePath({{2, 2.5f, 0}, {0, 0, 0, 1}}, {{2, 3, 0}, {0, 0, 0, 1}}, {{2, 3, 3}, {0, 0, 0, 1}},
                          {{2, 4, 3}, {0, 0, 0, 1}}, states("entered"), states("normal_actions"), states("ladder_exit"),
                          states("ladder_exit"), states("ladder_actions"), true);
    // Starts with the current type and grows only when the type changes, so the list shows the
    // order of the phases and not their length.
    std::vector<int> types{m->GetMovementType()};
    bool laddered = false;
    for (int i = 0; i < 400; ++i) {
        // The same forward request is sent in all phases: it walks the hero on the ground and also
        // drives the climb.
        m->callTranslquatf("t", nullptr, "add_motion", {{0, 0.05f, 0}, {0, 0, 0, 1}});
        Frame(*m);
        if (m->GetMovementType() != types.back()) types.push_back(m->GetMovementType());
        laddered = laddered || (m->GetMovementType() == 1 && Active("ladder_actions"));
    }
    // Type 3 appears twice, on the way onto the ladder and on the way off it, with the climb as
    // type 1 between them.
    EXPECT_EQ(types, (std::vector<int>{0, 3, 1, 3, 0}));
    EXPECT_TRUE(laddered);
    EXPECT_TRUE(Active("normal_actions"));
    EXPECT_NEAR(Where().x, 2.0f, 1e-4f);
    // Requests go on after the exit, but no floor was placed at height 3, so those moves are
    // cancelled and the hero stays at the last placement.
    EXPECT_NEAR(Where().y, 4.0f, 1e-4f);
    EXPECT_NEAR(Where().z, 3.0f, 1e-4f);
}

}  // namespace
