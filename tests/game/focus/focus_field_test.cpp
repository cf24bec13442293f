// The focus field over a real collision scene: a wall between the camera and the nearer object hands
// the focus to the farther visible one; the field's angle, height band, opacity and busy character;
// ties, search-mode stepping, duplicates, the half turn behind the character, the look-at timing and the
// player's motion manager glancing at the look-at point.
#include <gtest/gtest.h>

#include <numbers>

#include "game/character/motion_manager.h"
#include "game/focus/focus_fixture.h"
#include "game/focus/focus_volume.h"
#include "platform/asan.h"
#include "platform/clock.h"

using focus::FocusBase;
using focus::FocusVolume;
using focus::FocusVolume_Build;

namespace {

/// A quad at y = 2 from x -0.5 to 2 and z -1 to 3, facing both ways.
std::vector<Triangle> Wall() {
    // The corners run round the quad. The last two triangles repeat the first two in reverse
    // order, so a segment meets a front face from either side.
    const nav::NavVec3f a{-0.5f, 2, -1}, b{2, 2, -1}, c{2, 2, 3}, d{-0.5f, 2, 3};
    return {{a, b, c}, {a, c, d}, {a, c, b}, {a, d, c}};
}

// The tie test relies on this id being lower than `kFar`.
constexpr int kNear = 100301;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kFar = 100302;

// The table must exist before an item names it, so it is stored first. The tests begin with a
// field that already knows its character; one that makes a second field must hand it the character
// with `set_main_char`.
class FocusFieldTest : public FocusTest {
protected:
    FocusFieldTest() {
        PutTable("door.it", OneInteraction(100401));
        MakeField();
        MakeCharacter();
    }
};

TEST_F(FocusFieldTest, AWallHidesTheNearerObjectAndTheNearestVisibleOneTakesTheFocus) {
    Place("wall", Wall(), Transf::Identity(), 0xA);
    // Seen from the camera at (0, -3, 1.5) the wall covers the near object and leaves the far one.
    FocusBase* nearItem = MakeItem(kNear, {0.5f, 3, 1}, "door.it");
    // On its way to this object the camera's line crosses y = 2 at x = -1.07, left of the wall's
    // edge at -0.5. The line to the near object crosses at x = 0.42 and is stopped.
    FocusBase* farItem = MakeItem(kFar, {-1.5f, 4, 1}, "door.it");
    ASSERT_TRUE(nearItem != nullptr && farItem != nullptr);
    ASSERT_EQ(TakeCodes(), std::vector<std::string>{});

    Update();
    EXPECT_EQ(field->GetFocus(), farItem);
    EXPECT_EQ(field->GetInField(), std::vector<FocusBase*>{farItem});
    EXPECT_TRUE(farItem->highlighted);
    EXPECT_FALSE(nearItem->highlighted);
    // The distance is made of the offsets 1.5 in x and 4 in y, about 4.27.
    EXPECT_NEAR(farItem->lastDistance, std::sqrt(1.5f * 1.5f + 16), 1e-5);

    // The same wall without the collision kind no longer blocks: the nearer object wins.
    m_placed[0].inst->SetIlkInt(0);
    Update();
    EXPECT_EQ(field->GetFocus(), nearItem);
    EXPECT_FALSE(farItem->highlighted);
    // The list keeps the order of entry and is not sorted by distance: the far object was in the
    // field first and stays in front.
    EXPECT_EQ(field->GetInField(), (std::vector<FocusBase*>{farItem, nearItem}));
}

TEST_F(FocusFieldTest, AFrameOverRegisteredObjectsOutOfTheFieldTakesNoHeapBlock) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "no allocation count in this build";
    // Both objects are visited every frame, far behind the character, so that no mark is drawn.
    ASSERT_NE(MakeItem(kNear, {0.5f, -30, 1}, "door.it"), nullptr);
    ASSERT_NE(MakeItem(kFar, {-1.5f, -40, 1}, "door.it"), nullptr);
    // Built once outside the frame, so that making this string cannot add to the count.
    const v3d_CUtilStr info = "test";
    const auto frame = [&] {
        field->Action(0.1f);
        field->call(info, nullptr, "update");
    };
    // A few frames run first, so that one-time allocations, such as lists growing to their working
    // size, are over before counting starts.
    for (int i = 0; i < 3; ++i) frame();
    const long long before = platform::HeapAllocationCount();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(platform::HeapAllocationCount(), before);
    EXPECT_EQ(field->GetFocus(), nullptr);
}

TEST_F(FocusFieldTest, TheFieldsLimitsDecideWhichObjectsPass) {
    const struct {
        const char* what;
        Vec3 at;
        float alpha;
        bool focused;
    } cases[] = {
        {"ahead", {0, 4, 1}, 1.0f, true},
        {"too far", {0, 10.5f, 1}, 1.0f, false},
        {"above the band", {0, 4, 2.5f}, 1.0f, false},
        {"below the band", {0, 4, -1.5f}, 1.0f, false},
        {"outside the angle", {4, 1, 1}, 1.0f, false},
        {"alpha 0.95", {0, 4, 1}, 0.95f, false},
        {"alpha 0.96", {0, 4, 1}, 0.96f, true},
        // Exactly behind: a half turn from the character's forward, never 0/0.
        {"behind", {0, -2, 1}, 1.0f, false},
    };
    // Every case gets a new id, beginning with 100501, because a second object with a registered
    // id would be refused.
    int id = 100500;
    for (const auto& c : cases) {
        FocusBase* item = MakeItem(++id, c.at, "door.it");
        item->SetAlpha(c.alpha);
        Update();
        EXPECT_EQ(field->GetFocus() == item, c.focused) << c.what;
        // The items stay registered after their case. Making each one transparent keeps it from
        // taking the focus in the next.
        item->SetAlpha(0);
        Update();
        EXPECT_EQ(field->GetFocus(), nullptr) << c.what;
    }
}

TEST_F(FocusFieldTest, AWideEnoughFieldTakesAnObjectStraightBehind) {
    // 6.3 is slightly more than a full turn of 6.283. Half of it, 3.15, is still above pi, so an
    // object exactly behind falls inside the limit.
    field = &MakeField("6.3");
    // The fixture gave its character to the first field, and this new one must be told of it.
    field->callActor("test", nullptr, "set_main_char", character.Get());
    FocusBase* behind = MakeItem(kNear, {0, -2, 1}, "door.it");
    Update();
    EXPECT_EQ(field->GetFocus(), behind);
}

TEST_F(FocusFieldTest, ObjectsWithoutAShownInteractionOrTheCharacterItselfAreNeverFocused) {
    FocusBase* empty = MakeItem(kNear, {0, 3, 1}, "");
    Update();
    EXPECT_EQ(field->GetFocus(), nullptr);
    // Being registered and being eligible are separate: the manager knows both objects, yet
    // neither enters the field.
    EXPECT_TRUE(field->IsRegistered(empty));
    EXPECT_TRUE(field->IsRegistered(character.Get()));
    EXPECT_TRUE(field->GetInField().empty());
}

TEST_F(FocusFieldTest, ABusyCharacterEmptiesTheFieldAndDisablingClearsTheFocus) {
    FocusBase* item = MakeItem(kNear, {0, 3, 1}, "door.it");
    Update();
    ASSERT_EQ(field->GetFocus(), item);
    // A character that is not free empties the field at the next update while the manager itself
    // stays active.
    character->free = false;
    Update();
    EXPECT_TRUE(field->GetInField().empty());
    character->free = true;
    field->call("test", nullptr, "disable");
    // Disabling takes effect at once: focus and highlight are gone before any update has run.
    EXPECT_EQ(field->GetFocus(), nullptr);
    EXPECT_FALSE(item->highlighted);
    EXPECT_EQ(field->intCall("test", nullptr, "is_active"), 0);
    // An update of a disabled field must not bring the focus back although the item is still in
    // place.
    Update();
    EXPECT_EQ(field->GetFocus(), nullptr);
    field->call("test", nullptr, "enable");
    Update();
    EXPECT_EQ(field->GetFocus(), item);
}

TEST_F(FocusFieldTest, ATieGoesToTheLowerIdAndSearchModeStepsRoundTheCandidates) {
    // Mirror images: the same distance.
    FocusBase* right = MakeItem(kFar, {1, 3, 1}, "door.it");
    // This object is made second but has the lower id. Its winning shows that the id settles a tie
    // and not the order of creation.
    FocusBase* left = MakeItem(kNear, {-1, 3, 1}, "door.it");
    FocusBase* third = MakeItem(100303, {0, 5, 1}, "door.it");
    Update();
    EXPECT_EQ(field->GetFocus(), left);

    // Changing the mode keeps the focus; it moves only when a step is asked for.
    field->call("test", nullptr, "set_mode_search");
    EXPECT_EQ(field->intCall("test", nullptr, "is_in_search_mode"), 1);
    Update();
    EXPECT_EQ(field->GetFocus(), left);
    // The others stay marked while the focus is chosen among them.
    EXPECT_TRUE(right->highlighted && third->highlighted);
    // Stepping follows distance and then id: left and right are both 3.16 away, the third is 5
    // away. After the third it wraps round to the left one.
    const FocusBase* expected[] = {right, third, left, right};
    for (const FocusBase* next : expected) {
        // The command is followed by an update before the focus is read, as in every step here.
        field->call("test", nullptr, "select_focus_next");
        Update();
        EXPECT_EQ(field->GetFocus(), next);
    }
    field->call("test", nullptr, "select_focus_prev");
    Update();
    EXPECT_EQ(field->GetFocus(), left);
}

TEST_F(FocusFieldTest, DestroyingARefusedDuplicateLeavesTheRegisteredObject) {
    FocusBase* first = MakeItem(kNear, {0, 3, 1}, "door.it");
    FocusBase* second = MakeItem(kNear, {0, 4, 1}, "door.it");
    EXPECT_TRUE(field->IsRegistered(first));
    EXPECT_FALSE(field->IsRegistered(second));
    // The refused object shares its id with the registered one. If its end removed whatever is
    // held under that id, the first object would be lost; the checks after it rule that out. The
    // duplicate must be the last one made, since it is taken from the back.
    made.back()->DoneActor();
    made.pop_back();
    // Reports about the refused duplicate are thrown away, so the later check for an empty list
    // covers just what follows.
    TakeCodes();
    EXPECT_TRUE(field->IsRegistered(first));
    Update();
    EXPECT_EQ(field->GetFocus(), first);
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});

    // Unregistering what the manager does not hold is reported.
    field->Unregister(first);
    EXPECT_FALSE(field->IsRegistered(first));
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
    field->Unregister(first);
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{"FocusFieldManager::Unregister"});
}

TEST_F(FocusFieldTest, TheLookAtPointVisitsTheObjectsInTheFieldAndCoolsThemDown) {
    // The clock is fixed only while the field is made, then given back, so that nothing drawn from
    // the tick differs between runs.
    platform::SetTickSource([] { return std::uint32_t{123456}; });
    field = &MakeField();
    platform::SetTickSource(nullptr);
    // With no spread the interval is exactly the delay.
    EXPECT_EQ(field->GetLookAtInterval(), 2.0f);
    field->callActor("test", nullptr, "set_main_char", character.Get());
    FocusBase* a = MakeItem(kNear, {0, 3, 1}, "door.it");
    FocusBase* b = MakeItem(kFar, {0, 5, 1}, "door.it");
    Update();
    Vec3 point;
    ASSERT_TRUE(field->GetLookAtPoint(point));
    EXPECT_EQ(point, (Vec3{0, 3, 1}));
    // Being looked at starts a cooldown of 5 on the object, which keeps it from being taken again
    // straight away.
    EXPECT_EQ(a->lookAtCooldown, 5.0f);
    // Within the interval the target stays; after it the next object of the field is taken.
    Update(1.0f);
    ASSERT_TRUE(field->GetLookAtPoint(point));
    EXPECT_EQ(point, (Vec3{0, 3, 1}));
    // The two steps add up to 2.5, past the interval of 2.0. The first object still has 2.5 of its
    // cooldown left, so the farther one gets its turn.
    Update(1.5f);
    ASSERT_TRUE(field->GetLookAtPoint(point));
    EXPECT_EQ(point, (Vec3{0, 5, 1}));
    EXPECT_EQ(b->lookAtCooldown, 5.0f);
    EXPECT_TRUE(field->IsLookAtOn());
    field->call("test", nullptr, "set_lookat_off");
    EXPECT_FALSE(field->IsLookAtOn());
}

TEST_F(FocusFieldTest, ThePlayersMotionManagerGlancesAtTheLookAtPointWhileTheFocusAllows) {
    // The module is admitted first because the two actors made below are of its classes.
    disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
    // The motion manager refers to this actor by the name "hero_meta", so it is made before it.
    Make("mod_action_zantor.metastate_engine", R"(name "hero_meta" root_state_groups
        { group_name "speed" states { state_name "Stopped" default 1 } }
        { group_name "lookh" states { state_name "NotLookHorizontal" default 1 } { state_name "look_left" } }
        { group_name "lookv" states { state_name "NotLookVertical" default 1 } { state_name "look_down" } })");
    auto* motion = dynamic_cast<character::NewMotionManager*>(
        Make("mod_action_zantor.motionmanager",
             R"(name "hero_motion" state "world" pos_actor "hero_pos" navigationpath_actor ""
             meta_state_actor "hero_meta" lookvertical_mode "" lookhorizontal_mode "" extraaction_mode ""
             retargetsegments { state "Stopped" speed_min 0.0 speed_max 0.0 trigger_up 0.05 })")
            .Get());
    ASSERT_NE(motion, nullptr);
    // Equal offsets of 3 in x and y put the point 45 degrees to the right of the forward
    // direction, the pi / 4 expected in the first case.
    MakeItem(kNear, {3, 3, 0}, "door.it");
    Update();
    const auto frame = [&] {
        motion->Action(0.05f);
        motion->call("t", nullptr, "update");
    };
    // The glance needs all three conditions. Each later case changes exactly one of them, so each
    // is shown to be enough to stop it.
    const struct {
        const char* what;
        bool npc;
        bool nearOn;
        bool lookAtOn;
        float angle;
    } cases[] = {
        {"the player, look-at near on", false, true, true, kPi / 4},
        {"a non-player character", true, true, true, 0.0f},
        {"look-at near off", false, false, true, 0.0f},
        {"the focus's look-at switched off", false, true, false, 0.0f},
    };
    for (const auto& c : cases) {
        motion->SetNpc(c.npc);
        motion->SetLookAtNear(c.nearOn);
        field->call("t", nullptr, c.lookAtOn ? "set_lookat_on" : "set_lookat_off");
        frame();
        // One frame of 0.05 is enough both to reach the angle and to return to 0, so every case
        // can be judged after a single frame.
        EXPECT_NEAR(motion->GetLookAngleH(), c.angle, 1e-4f) << c.what;
    }
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
}

TEST_F(FocusFieldTest, AFocusedCharacterStandsInRingsThatFollowTheFocus) {
    // The guard's configuration names this position actor, so it has to exist first.
    PositionActor("guard_pos", {0, 3, 0});
    v3d_CUtilPtr<TestCharacter> guard = new TestCharacter;
    guard->SetEnv(frm.Get());
    guard->InitActor(
        scope.Get(),
        Chunk("id 100200 selectpos_actor \"guard_pos\" focusfieldmanager \"focusfield\" it_res \"door.it\"").Get());
    FocusBase* item = MakeItem(kNear, {1, 5, 1}, "door.it");
    Update();
    // The guard is 3 away and the item sqrt(26) = 5.1, so the focus goes to the guard.
    ASSERT_EQ(field->GetFocus(), guard.Get());
    v3d_CEngPos* outer = nullptr;
    v3d_CEngPos* inner = nullptr;
    ASSERT_TRUE(field->GetEffectRings(guard.Get(), outer, inner));
    ASSERT_TRUE(outer != nullptr && inner != nullptr);
    EXPECT_TRUE(outer->GetEnable());
    EXPECT_TRUE(inner->GetEnable());
    // Just below the character's feet, wherever it goes.
    EXPECT_EQ(outer->GetTotalTransf().t, (Vec3{0, 3, -1}));
    // An item has no rings.
    v3d_CEngPos* none[2] = {};
    // Search mode lets the focus move on to the item while the guard stays in the field, a state
    // the normal mode would not give with the guard nearer.
    field->call("test", nullptr, "set_mode_search");
    Update();
    EXPECT_TRUE(item->highlighted);
    // The result tells whether the object has highlight objects at all, not whether there are
    // rings: for an item it is true and both pointers are null.
    EXPECT_TRUE(field->GetEffectRings(item, none[0], none[1]));
    EXPECT_EQ(none[0], nullptr);
    field->call("test", nullptr, "select_focus_next");
    Update();
    ASSERT_EQ(field->GetFocus(), item);
    // Still in the field but no longer the focus: only the inner ring.
    EXPECT_FALSE(outer->GetEnable());
    EXPECT_TRUE(inner->GetEnable());
    // A transparent guard leaves the field altogether, so the inner ring goes out as well.
    guard->SetAlpha(0);
    Update();
    EXPECT_FALSE(inner->GetEnable());
    // Its highlight objects go with it.
    const FocusBase* gone = guard.Get();
    // After this the old address serves only as a key for the lookup and must not be followed, as
    // the guard may already be destroyed.
    guard->DoneActor();
    guard = nullptr;
    EXPECT_FALSE(field->GetEffectRings(gone, outer, inner));
    // Removing the guard's highlight leaves that of the other object in place.
    EXPECT_TRUE(field->GetEffectRings(item, outer, inner));
}

TEST_F(FocusFieldTest, SaveAndLoadChangeNothingAndTheManagerIsOneObject) {
    FocusBase* item = MakeItem(kNear, {0, 3, 1}, "door.it");
    Update();
    field->callObj("test", nullptr, "save", nullptr);
    field->callObj("test", nullptr, "load", nullptr);
    // No update runs after loading, so this is the focus kept from before and not one chosen anew.
    EXPECT_EQ(field->GetFocus(), item);
    EXPECT_EQ(focus::FocusFieldManager::GetInstance(), field);
    EXPECT_FLOAT_EQ(field->GetNearFocus(), 10.0f) << "the configured near_focus";
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{});
}

/// The box from lo to hi as the volume models are made: corner 1 the greatest, corner 7 the least.
FocusVolume Box(const Vec3& lo, const Vec3& hi) {
    // The triangles below refer to these positions, so the order of the points and the index list
    // must be changed together.
    const std::vector<Vec3> points = {
        {lo.x, lo.y, hi.z}, hi, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, lo.z},
        {lo.x, hi.y, hi.z}, lo};
    // The 12 triangles over the six faces.
    const std::vector<std::uint16_t> indices = {7, 2, 5, 7, 5, 3, 0, 4, 1, 0, 1, 6, 7, 0, 6, 7, 6, 3,
                                                2, 5, 1, 2, 1, 4, 7, 2, 4, 7, 4, 0, 3, 5, 1, 3, 1, 6};
    // A failed build marks the test as failed but does not stop it; the caller still gets the
    // volume.
    FocusVolume volume;
    EXPECT_TRUE(FocusVolume_Build(points, indices, v3d_CUtilTranslQuat<float>::Identity(), volume));
    return volume;
}

TEST_F(FocusFieldTest, AVolumeIsJudgedByItsNearestPointAndSeenThroughAnyCornerPastTheWall) {
    Place("wall", Wall(), Transf::Identity(), 0xA);
    // The box's centre lies behind the wall; its left end reaches past the wall's edge at x -0.5.
    FocusBase* box = MakeItem(kNear, {0.5f, 4, 1}, "door.it");
    // From the camera, the line to the front left corner passes y = 2 at x = -1.92, clear of the
    // wall. One such corner is enough, though the centre is hidden.
    box->volume = Box({-2.5f, 3.5f, 0.5f}, {2.5f, 4.5f, 1.5f});
    box->hasVolume = true;
    Update();
    EXPECT_EQ(field->GetFocus(), box);
    // The nearest point of the box is (0, 3.5, 0.5), about 3.54 away. Unlike the distance to a
    // bare position in the first test, the height counts here.
    EXPECT_FLOAT_EQ(box->lastDistance, std::sqrt(3.5f * 3.5f + 0.5f * 0.5f));
    EXPECT_TRUE(box->onScreen);
    // Seen from (0, -3, 1.5) at 90 degrees the box spans x from -2.5/6.5 to 2.5/6.5 on screen.
    EXPECT_NEAR(box->screenRect[0], -2.5f / 6.5f, 1e-5);
    // The front face is 6.5 ahead of the camera, and at 90 degrees half the view is as wide as it
    // is deep. The edge at 2.5 therefore lands at 2.5 / 6.5 = 0.385.
    EXPECT_NEAR(box->screenRect[2], 2.5f / 6.5f, 1e-5);

    // Shrunk behind the wall, every segment is blocked.
    box->volume = Box({0.0f, 3.5f, 0.5f}, {1.0f, 4.5f, 1.5f});
    // The lines to the corners now cross y = 2 between x = 0 and 0.77, all within the wall's span
    // of -0.5 to 2.
    Update();
    EXPECT_EQ(field->GetFocus(), nullptr);
}

TEST_F(FocusFieldTest, ABoxInstancesModelGivesItsVolumeAndAnyOtherModelNone) {
    const Vec3 lo{-1, -1, 0};
    const Vec3 hi{1, 2, 3};
    const std::vector<Vec3> points = {
        {lo.x, lo.y, hi.z}, hi, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, lo.z},
        {lo.x, hi.y, hi.z}, lo};
    const int corners[12][3] = {{7, 5, 2}, {7, 3, 5}, {0, 4, 1}, {0, 1, 6}, {7, 0, 6}, {7, 6, 3},
                                {2, 5, 1}, {2, 1, 4}, {7, 2, 4}, {7, 4, 0}, {3, 1, 5}, {3, 6, 1}};
    ModelSource model;
    model.name = "door_pos";
    model.frames.emplace_back();
    for (const Vec3& p : points) model.frames[0].vertices.push_back({p, {}, {}, {}});
    // The twelve triangles carry the 36 indices that a volume needs.
    for (const auto& t : corners) model.triangles.push_back({{t[0], t[1], t[2]}});
    const ModelBuild build = ModelBuilder_Build(std::span<const ModelSource>(&model, 1));
    // The chunk is stored and read back next, so a builder error has to end the test here.
    ASSERT_EQ(build.error, "");
    resMgr->Put("volumes.smr", ModelBuilder_Store(build.chunk.Get(), false));
    // The part after # picks the model of that name out of the stored resource.
    v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Create("volumes.smr#door_pos");
    ASSERT_TRUE(def);
    const v3d_CUtilPtr<v3d_CEngModel> engModel = state->NewModelFromDef("test", def.Get());
    const v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("test", "door_pos");
    pos->SetEnable(true);
    // The shift moves the box to x 4 to 6; y from -1 to 2 and z from 0 to 3 stay as they were.
    pos->SetTransf({{5, 0, 0}, {0, 0, 0, 1}});
    const v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("test", "door_pos");
    inst->SetModel(engModel.Get());
    inst->SetPos(pos.Get());

    FocusVolume volume;
    ASSERT_TRUE(focus::FocusVolume_FromInstance(*state, *inst, volume));
    EXPECT_TRUE(volume.Contains({5, 0, 1}));
    // This point is inside the model's own box but outside the shifted one, so it would pass if
    // the transform were left out.
    EXPECT_FALSE(volume.Contains({0, 0, 1}));
    // The nearest corner is (6, 2, 3), which differs from the point by 2 in x alone.
    EXPECT_FLOAT_EQ(volume.DistanceFrom({8, 2, 3}), 2.0f);

    // The model builder keeps the points in an order of its own: the faces are where the box is.
    EXPECT_NE(volume.corners[1], (Vec3{6, 2, 3}));

    // The wall's model has twelve points.
    Place("wall", Wall(), Transf::Identity(), 0xA);
    FocusVolume none;
    EXPECT_FALSE(focus::FocusVolume_FromInstance(*state, *m_placed[0].inst, none));
}

TEST(FocusVolumeTest, OnlyABoxOfEightPointsAndThirtySixIndicesBelowEightGivesAVolume) {
    // Corner 1 the greatest, corner 7 the least, as the volume models are made.
    const std::vector<Vec3> box = {{0, 0, 0}, {1, 2, 3}, {1, 0, 0}, {0, 2, 0},
                                   {0, 0, 3}, {1, 2, 0}, {0, 2, 3}, {0, 0, 0}};
    // Counting round from 0 to 7 gives no real faces. The build accepts it because it has the
    // right number of indices and none is above 7.
    std::vector<std::uint16_t> indices(36);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i % 8);
    const v3d_CUtilTranslQuat<float> at{{10, 0, 0}, {0, 0, 0, 1}};
    FocusVolume volume;
    ASSERT_TRUE(FocusVolume_Build(box, indices, at, volume));
    EXPECT_EQ(volume.corners[1], (Vec3{11, 2, 3}));
    EXPECT_TRUE(volume.Contains({10.5f, 1, 1}));
    EXPECT_FALSE(volume.Contains({9.5f, 1, 1}));
    EXPECT_FLOAT_EQ(volume.DistanceFrom({10.5f, 1, 1}), 0.0f);
    // The nearest corner is (11, 2, 3), so the offsets are 3 and 4 and the distance is 5.
    EXPECT_FLOAT_EQ(volume.DistanceFrom({14, 6, 3}), 5.0f);

    // The same box with its points in another order.
    std::vector<Vec3> shuffled = box;
    // The two swaps move the greatest corner from place 1 to 4 and the least from 7 to 2. The same
    // answers must come out, so no fixed place may be relied on for them.
    std::swap(shuffled[1], shuffled[4]);
    std::swap(shuffled[7], shuffled[2]);
    FocusVolume again;
    ASSERT_TRUE(FocusVolume_Build(shuffled, indices, at, again));
    EXPECT_TRUE(again.Contains({10.5f, 1, 1}));
    EXPECT_FLOAT_EQ(again.DistanceFrom({14, 6, 3}), 5.0f);

    std::vector<Vec3> nine = box;
    nine.push_back({0, 0, 0});
    std::vector<std::uint16_t> badIndex = indices;
    // With eight points the highest valid index is 7, so 8 is the first to be refused.
    badIndex[20] = 8;
    // 33 indices still make whole triangles, 11 of them, but a box needs 12.
    const std::vector<std::uint16_t> short_(indices.begin(), indices.begin() + 33);
    FocusVolume untouched;
    EXPECT_FALSE(FocusVolume_Build(nine, indices, at, untouched));
    EXPECT_FALSE(FocusVolume_Build(box, badIndex, at, untouched));
    EXPECT_FALSE(FocusVolume_Build(box, short_, at, untouched));
    // The same volume went through all three refused builds and still has its initial corner, so a
    // failed build writes nothing to it.
    EXPECT_EQ(untouched.corners[1], (Vec3{0, 0, 0}));
}

}  // namespace
