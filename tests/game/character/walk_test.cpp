// Walking to goals through the motion manager: over a navigation graph round a wall, round another
// character, along a patrol, and across a save.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/character/motion_fixture.h"
#include "game/world/position_register.h"
#include "game/world/save_game.h"

using nav::NavVec3f;

namespace {

/// Cells of 4 x 4 round a wall that closes the middle row from x = -1 to 8: the way from the lower
/// left to the upper left goes round by the right column.
std::string YardGraph() {
    // The cells form a single chain from 1 to 7, with each link listed from both of its ends. The
    // middle row has just the right-hand cell 4, so a path from cell 1 to cell 7 must pass through
    // all the others.
    return Cell(1, 0, 0, {2}) + Cell(2, 4, 0, {1, 3}) + Cell(3, 8, 0, {2, 4}) + Cell(4, 8, 4, {3, 5}) +
           Cell(5, 8, 8, {4, 6}) + Cell(6, 4, 8, {5, 7}) + Cell(7, 0, 8, {6});
}

// Puts the hero on a floor at (2, 2) as a registered character. The wall and the graph are not
// part of the set-up: a test that wants them calls Yard, and the others walk over open ground.
class WalkTest : public MotionTest {
protected:
    WalkTest() {
        Floor();
        hero = Body("hero", {2, 2, 0});
        AddCharacter(*hero);
    }
    void Yard() {
        Wall("wall", {-1, 5.5f, 0}, {8, 6.5f, 2});
        Graph(YardGraph());
    }
    NavVec3f Where(const HandleActor& body) const { return body.pos->GetTransf().t; }
    /// Closer to the wall than the box's half size allows.
    static bool InWall(const NavVec3f& p) {
        // Each maximum is the distance to the wall along one axis, and 0 between its two faces, so
        // the root is the distance to the nearest edge or corner. At (8.2, 5.4) it is the root of
        // 0.04 + 0.01, about 0.22, which is too close. Height is left out.
        const float dx = std::max({-1.0f - p.x, 0.0f, p.x - 8.0f});
        const float dy = std::max({5.5f - p.y, 0.0f, p.y - 6.5f});
        return std::sqrt(dx * dx + dy * dy) < 0.29f;
    }
    /// Frames until the walk goal has arrived (at most the limit); false when it never did.
    bool WalkOut(character::NewMotionManager& m, int limit, bool& touchedWall) {
        touchedWall = false;
        // At least one frame runs even when the goal has already arrived, and the wall is checked
        // before the arrival, so the place where the walk ends is tested too.
        for (int i = 0; i < limit; ++i) {
            Frame(m);
            touchedWall = touchedWall || InWall(Where(*hero));
            if (m.GetMoveTo().IsArrived()) return true;
        }
        return false;
    }

    v3d_CUtilPtr<HandleActor> hero;
};

TEST_F(WalkTest, AWalkGoesRoundTheWallAlongTheGraphAndEndsExactlyOnTheGoal) {
    Yard();
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 10, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::Dynamic, true, false, 0, 0, false, 1.0f, false));
    // The path is there before the first frame, so WalkTo itself plans it.
    ASSERT_NE(m->GetMoveTo().GetPathTracker(), nullptr);
    // A straight way would have just two points, the start and the goal.
    EXPECT_GT(m->GetMoveTo().GetPathTracker()->Count(), 2) << "the straight way is blocked";
    EXPECT_LE(m->GetMoveTo().GetLastSmoothSweeps(), 10);
    bool touched = false;
    ASSERT_TRUE(WalkOut(*m, 1200, touched)) << Where(*hero).x << " " << Where(*hero).y;
    EXPECT_FALSE(touched);
    // Compared without a tolerance: the last step has to land on the goal's own coordinates, not
    // merely near them. The patrol tests rely on the same exactness to recognise a waypoint.
    EXPECT_EQ(Where(*hero).x, 2.0f);
    EXPECT_EQ(Where(*hero).y, 10.0f);
    EXPECT_EQ(m->GetMovementType(), 0);
    EXPECT_TRUE(Active("Stopped"));
}

TEST_F(WalkTest, AWalkWithoutAGraphGoesStraight) {
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 5, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // The mode asks for a path although no graph was set up; the walk must start all the same and
    // head directly for the goal.
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::Dynamic, true, false, 0, 0, false, 0.5f, false));
    Frame(*m, 0.1f);
    EXPECT_NEAR(Where(*hero).y, 2.05f, 1e-5f) << "0.5 a second for 0.1 s";
    EXPECT_NEAR(Where(*hero).x, 2.0f, 1e-5f);
    bool touched = false;
    ASSERT_TRUE(WalkOut(*m, 200, touched));
    EXPECT_EQ(Where(*hero).y, 5.0f);
}

TEST_F(WalkTest, AWalkToWhereTheWalkerAlreadyStandsArrivesWithoutMovingIt) {
    // With and without a graph: the way to the goal has length 0, which gives no direction.
    Graph(Cell(1, 0, 0, {}));
    const v3d_CUtilPtr<HandleActor> goal = Body("here", {2, 2, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // The second walk uses the same manager again, so it also shows that a walk of length 0 leaves
    // nothing behind that hinders the next one.
    for (const character::FindPathMode mode : {character::FindPathMode::None, character::FindPathMode::Dynamic}) {
        ASSERT_TRUE(m->WalkTo(goal.Get(), mode, true, false, 0, 0, false, 1.0f, false));
        bool touched = false;
        EXPECT_TRUE(WalkOut(*m, 20, touched)) << static_cast<int>(mode);
        // Normalising a way of length 0 would give NaN, and since NaN equals nothing, the exact
        // comparisons would catch it in any of the three coordinates.
        EXPECT_EQ(Where(*hero).x, 2.0f) << static_cast<int>(mode);
        EXPECT_EQ(Where(*hero).y, 2.0f) << static_cast<int>(mode);
        EXPECT_EQ(Where(*hero).z, 0.0f) << static_cast<int>(mode);
        EXPECT_EQ(m->GetMovementType(), 0);
    }
}

TEST_F(WalkTest, AWalkToAnActorWithoutAPositionDoesNotStart) {
    const v3d_CUtilPtr<HandleActor> nowhere = Handle("nowhere");
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    EXPECT_FALSE(m->WalkTo(nowhere.Get(), character::FindPathMode::Dynamic, true, false, 0, 0, false, 1.0f, false));
    // A manager that is not walking counts as arrived, so a refused walk must leave it in that
    // state.
    EXPECT_TRUE(m->GetMoveTo().IsArrived());
}

TEST_F(WalkTest, AWalkerPassesAStandingCharacterOnItsWay) {
    const v3d_CUtilPtr<HandleActor> other = Body("other", {2.1f, 5, 0});
    AddCharacter(*other);
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 8, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // The other stands 0.1 beside the straight line from (2, 2) to (2, 8). Without a planned path,
    // the hero has to get round it while it walks.
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::None, true, false, 0, 0, false, 1.0f, false));
    // Starts above any distance that can occur here, so the first frame replaces it. The smallest
    // distance over the whole walk counts, because the boxes could overlap for a few frames in the
    // middle and be apart again at the end.
    float nearest = 100;
    for (int i = 0; i < 400 && !m->GetMoveTo().IsArrived(); ++i) {
        Frame(*m);
        const NavVec3f d = Where(*hero) - Where(*other);
        nearest = std::min(nearest, std::sqrt(d.x * d.x + d.y * d.y));
    }
    EXPECT_TRUE(m->GetMoveTo().IsArrived());
    EXPECT_GE(nearest, 0.55f) << "the two boxes never overlap";
    EXPECT_EQ(Where(*hero).y, 8.0f);
}

TEST_F(WalkTest, FollowingWithWaitEndsInsideTheBandAndWithoutWaitWalksOnToTheAim) {
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 12, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    // The numbers 1 and 2 are the limits of the band, the value after them turns following on, 1.0
    // is the speed, and the last argument asks for the wait that ends the walk inside the band.
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::None, true, false, 1, 2, true, 1.0f, true));
    bool touched = false;
    ASSERT_TRUE(WalkOut(*m, 400, touched));
    EXPECT_LT(12.0f - Where(*hero).y, 2.0f);
    // The goal lies straight ahead, so the difference in y is the distance. The walk ends in the
    // first frame that comes within 2, which leaves it less than 0.1 beyond that limit.
    EXPECT_GT(12.0f - Where(*hero).y, 1.9f) << "it ends as soon as it is within 2";

    // Back to the start, since the first walk ended inside the band and the second has to enter it
    // from outside.
    hero->pos->SetTransf({{2, 2, 0}, {0, 0, 0, 1}});
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::None, true, false, 1, 2, true, 1.0f, false));
    ASSERT_TRUE(WalkOut(*m, 400, touched));
    EXPECT_EQ(Where(*hero).y, 12.0f) << "the band only sets and clears the waiting flag";
}

TEST_F(WalkTest, AFollowedGoalThatMovesLittleKeepsTheAimAndAFarMoveReplans) {
    Yard();
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 10, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::Dynamic, true, false, 0, 0, true, 1.0f, false));
    goal->pos->SetTransf({{2.4f, 10, 0}, {0, 0, 0, 1}});
    // Enough frames to pass the 0.5 s between two plans. The aim stays at 2.0, so here it is the
    // small distance that holds it back and not the time.
    for (int i = 0; i < 20; ++i) Frame(*m);
    EXPECT_EQ(m->GetMoveTo().GetAim().t.x, 2.0f) << "0.4 is within the 0.5 it tolerates";
    // The distance is measured from the planned aim at 2.0, so this move counts as 1.0. The time
    // since the plan has already run out, and a single frame is enough.
    goal->pos->SetTransf({{3, 10, 0}, {0, 0, 0, 1}});
    Frame(*m);
    EXPECT_EQ(m->GetMoveTo().GetAim().t.x, 3.0f) << "more than 0.5 s since the plan: the aim follows at once";
    goal->pos->SetTransf({{4, 10, 0}, {0, 0, 0, 1}});
    // Again 1.0 from the aim, but the plan is fresh: nine frames stay within the 0.5 s. Two more
    // follow, so the result does not hang on which side of the limit the tenth one falls.
    for (int i = 0; i < 9; ++i) Frame(*m);
    EXPECT_EQ(m->GetMoveTo().GetAim().t.x, 3.0f) << "not again within 0.5 s";
    Frame(*m);
    Frame(*m);
    EXPECT_EQ(m->GetMoveTo().GetAim().t.x, 4.0f);
}

/// Which waypoint the walker stands on exactly, or -1.
int OnWaypoint(const NavVec3f& p, const std::vector<NavVec3f>& points) {
    // Exact comparison works because a walk puts the walker on the waypoint's own coordinates.
    // Height is ignored, and if two waypoints shared a place the first would be reported.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (p.x == points[i].x && p.y == points[i].y) return static_cast<int>(i);
    return -1;
}

// Adds three waypoints at corners of a square of side 3, whose fourth corner is the hero's start
// at (2, 2). Tests pass the list from Waypoints to Patrol and read the order of arrival from
// Visits.
class PatrolTest : public WalkTest {
protected:
    PatrolTest() {
        for (int i = 0; i < 3; ++i) {
            const std::string name = "point" + std::to_string(i);
            points.push_back(Body(name.c_str(), corners[i], false));
        }
    }
    /// The points with an empty entry between the first two.
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> Waypoints() const {
        // Because of the empty entry, places in this list and corner numbers differ: entry 2 is
        // corner 1. Visits reports corner numbers.
        return {points[0]->pos, nullptr, points[1]->pos, points[2]->pos};
    }
    /// The waypoints stood on, in order, over the frames.
    std::vector<int> Visits(character::NewMotionManager& m, int frames) {
        std::vector<int> visits;
        for (int i = 0; i < frames; ++i) {
            Frame(m);
            const int on = OnWaypoint(Where(*hero), {corners, corners + 3});
            // A waypoint is noted once however many frames the walker stands on it. Coming back to
            // the same one with no other in between would therefore not show.
            if (on >= 0 && (visits.empty() || visits.back() != on)) visits.push_back(on);
        }
        return visits;
    }

    // Initialised before the constructor's body runs, which reads it to place the bodies. The 3 is
    // repeated in the constructor's loop and in Visits and must change with it.
    const NavVec3f corners[3] = {{2, 5, 0}, {5, 5, 0}, {5, 2, 0}};
    std::vector<v3d_CUtilPtr<HandleActor>> points;
};

TEST_F(PatrolTest, ALoopReturnsToTheFirstWaypointAfterTheLastAndPassesEmptyEntries) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->Patrol(Waypoints(), nullptr, 1.0f, false, true);
    EXPECT_TRUE(m->GetMoveTo().IsPatrol());
    // The six visits take 3 + 3 + 3 + 4.24 + 3 + 3 = 19.24 units of way, and a seventh would need
    // 3 + 1.24 more. The speed of 1.0 and the 400 frames are matched to end between the two, so a
    // change to one needs a change to the other.
    EXPECT_EQ(Visits(*m, 400), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_FALSE(m->GetMoveTo().IsArrived());
}

TEST_F(PatrolTest, WithoutLoopThePatrolEndsAtTheLastWaypoint) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->Patrol(Waypoints(), nullptr, 1.0f, false, false);
    // The same number of frames lets a looping patrol go round twice, so a single round here shows
    // that the walker really stays at the last waypoint.
    EXPECT_EQ(Visits(*m, 400), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m->GetMoveTo().IsArrived());
    EXPECT_EQ(Where(*hero).x, 5.0f);
    EXPECT_EQ(Where(*hero).y, 2.0f);
    EXPECT_EQ(m->GetMovementType(), 0);
}

TEST_F(PatrolTest, APlainWalkAfterAnInterruptedPatrolEndsAtItsGoal) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->Patrol(Waypoints(), nullptr, 1.0f, false, true);
    // Interrupts the patrol on its way to the first waypoint, while all three are still to come.
    for (int i = 0; i < 20; ++i) Frame(*m);
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {0, 0, 0}, false);
    ASSERT_TRUE(m->WalkTo(goal.Get(), character::FindPathMode::Dynamic, true, false, 0, 0, false, 1.0f, false));
    EXPECT_FALSE(m->GetMoveTo().IsPatrol());
    // The way from there to (0, 0) touches none of the corners, so any entry would mean that the
    // patrol had gone on.
    EXPECT_EQ(Visits(*m, 300), std::vector<int>{}) << "the old waypoints are not walked again";
    EXPECT_TRUE(m->GetMoveTo().IsArrived());
    EXPECT_EQ(Where(*hero).x, 0.0f);
    EXPECT_EQ(Where(*hero).y, 0.0f);
}

TEST_F(PatrolTest, APatrolWaitsWhileItsEscortIsFarAway) {
    const v3d_CUtilPtr<HandleActor> escortBody = Body("escort", {3, 2, 0}, false);
    v3d_CUtilPtr<WalkingCharacter> escort = new WalkingCharacter;
    escort->Bind(escortBody.Get());
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    m->Patrol(Waypoints(), escort.Get(), 1.0f, false, true);
    // Moved away after the patrol has started but before its first frame, so the hero must not
    // take even one step: its y is compared exactly with the start.
    escortBody->pos->SetTransf({{2, 20, 0}, {0, 0, 0, 1}});
    for (int i = 0; i < 40; ++i) Frame(*m);
    EXPECT_EQ(Where(*hero).y, 2.0f) << "more than 10 away: it stands";
    escortBody->pos->SetTransf({{3, 2, 0}, {0, 0, 0, 1}});
    // The escort is 1 away again, but the walker does not set off at once, so the frames have to
    // cover the wait of 2.0 s and some walking after it.
    for (int i = 0; i < 80; ++i) Frame(*m);
    EXPECT_GT(Where(*hero).y, 2.0f) << "it walks on after the stuck tracker's 2.0 s";
}

class WalkSaveTest : public WalkTest {
protected:
    world::SaveGame SaveMidWalk(character::NewMotionManager& m, const HandleActor& goal) {
        // Checked with EXPECT because ASSERT needs a function that returns void, and this one
        // returns the save. The cast is there because WalkTo takes a pointer to a non-const actor.
        EXPECT_TRUE(m.WalkTo(const_cast<HandleActor*>(&goal), character::FindPathMode::Dynamic, true, false, 0, 0,
                             false, 1.0f, false));
        for (int i = 0; i < 30; ++i) Frame(m);
        // The save has to be taken under way; after an arrival there would be nothing left to
        // resume.
        EXPECT_FALSE(m.GetMoveTo().IsArrived());
        world::SaveGame save(0);
        m.Save(save);
        return save;
    }
    static std::vector<std::string> FieldNames(const world::SaveGame& save) {
        std::vector<std::string> names;
        const v3d_CUtilQlmChunk* chunk = save.GetChunk();
        // Empty entries are skipped, and each name is copied into a string of its own, so the list
        // does not depend on the save. The order is that of the chunk.
        for (int i = 0; i < chunk->m_Fields.GetCount(); ++i)
            if (const v3d_CUtilQlmField* f = chunk->m_Fields.GetAt(i)) names.emplace_back(f->m_Name.View());
        return names;
    }
};

TEST_F(WalkSaveTest, AWalkResumesAfterSaveAndLoadAndEndsOnItsGoal) {
    Yard();
    // The walk is saved with ids in place of pointers, so both the walker and its aim need one
    // before the save. Without them the fields "aimid" and "fromid" would be absent, as the next
    // test shows.
    world::PositionRegister::Get()->RegisterInitial(hero->pos.Get(), 100001);
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 10, 0}, false);
    world::PositionRegister::Get()->RegisterInitial(goal->pos.Get(), 100002);
    v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    const world::SaveGame save = SaveMidWalk(*m, *goal);
    world::SaveGame positions(0);
    world::PositionRegister::Get()->Save(positions);
    // Compares names and order exactly, so a field that is added, renamed or moved in the save
    // format shows up here.
    EXPECT_EQ(FieldNames(save), (std::vector<std::string>{"movementtype", "moveto", "ce", "rm", "isnpc"}));
    const world::SaveGame walk(save.ReadChunk("moveto"), 0);
    EXPECT_EQ(FieldNames(walk), (std::vector<std::string>{"aimid", "fromid", "lasttransf", "aimtransf", "follow",
                                                          "enablerot", "enablewalk", "findpath", "avoid", "waitoutside",
                                                          "arrived", "maxdist", "mindist"}));
    // No frame runs between the save and this line, so this is also the place the hero had when it
    // was saved.
    const NavVec3f there = Where(*hero);

    // A new manager over the same body, as after loading the level.
    m = nullptr;
    // The old manager was let go first; in a plain assignment the new one would be made while the
    // old one still held the body.
    m = Manager("hero_motion2", "hero");
    world::PositionRegister::Get()->Load(positions);
    m->Load(world::SaveGame(save.GetChunkPtr(), 0));
    EXPECT_FALSE(m->GetMoveTo().IsArrived());
    // The saved ids have to lead back to the very same position objects, not to copies with equal
    // values.
    EXPECT_EQ(m->GetMoveTo().GetWalker(), hero->pos.Get());
    EXPECT_EQ(m->GetMoveTo().GetAimObject(), goal->pos.Get());
    EXPECT_EQ(Where(*hero), there);
    bool touched = false;
    ASSERT_TRUE(WalkOut(*m, 1200, touched));
    EXPECT_FALSE(touched);
    EXPECT_EQ(Where(*hero).x, 2.0f);
    EXPECT_EQ(Where(*hero).y, 10.0f);
}

TEST_F(WalkSaveTest, AnUnregisteredWalkerIsNotSavedAndLoadsAsTheManagersOwnPosition) {
    const v3d_CUtilPtr<HandleActor> goal = Body("goal", {2, 6, 0}, false);
    v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    const world::SaveGame save = SaveMidWalk(*m, *goal);
    const world::SaveGame walk(save.ReadChunk("moveto"), 0);
    // The ids are left out altogether and not written as 0 or some other mark, so loading has to
    // cope with their absence.
    EXPECT_EQ(walk.FindField("fromid"), nullptr);
    EXPECT_EQ(walk.FindField("aimid"), nullptr);
    m = Manager("hero_motion2", "hero");
    m->Load(world::SaveGame(save.GetChunkPtr(), 0));
    EXPECT_EQ(m->GetMoveTo().GetWalker(), hero->pos.Get());
    bool touched = false;
    ASSERT_TRUE(WalkOut(*m, 400, touched));
    EXPECT_EQ(Where(*hero).y, 6.0f) << "the saved aim transformation stands in for the aim";
}

TEST_F(WalkSaveTest, LoadingStartsFromTheResetStateAndSkipsWhatIsAbsentOrBroken) {
    const v3d_CUtilPtr<character::NewMotionManager> m = Manager("hero_motion", "hero");
    const struct {
        const char* what;
        const char* fields;
        int movementType;
        bool collision;
        const char* group;
        bool npc;
    } cases[] = {
        {"nothing", "", 0, true, "normal", true},
        {"path loads as normal", "movementtype 1 ce 0 rm \"ladder\" isnpc 0", 0, false, "ladder", false},
        {"extra action loads as normal", "movementtype 3", 0, true, "normal", true},
        {"combat", "movementtype 2 rm \"combat\"", 2, true, "combat", true},
        {"wrong kinds", "movementtype \"x\" ce 1.5 rm 4 isnpc \"no\"", 0, true, "normal", true},
        {"unknown group keeps the group", "rm \"swimming\"", 0, true, "normal", true},
        {"a broken walk", "moveto { arrived 0 findpath 9 aimtransf 1.0 2.0 fromid 77 }", 0, true, "normal", true},
    };
    // All cases load into the same manager. Fields that are absent or of the wrong kind take the
    // values of the first case, and of the movement types tried here 2 is the one that is kept: 1
    // and 3 become 0.
    for (const auto& c : cases) {
        m->Load(world::SaveGame(Chunk(c.fields), 0));
        EXPECT_EQ(m->GetMovementType(), c.movementType) << c.what;
        EXPECT_EQ(m->IsCollisionEnabled(), c.collision) << c.what;
        EXPECT_EQ(m->GetRetargeting().GetCurrentGroupName(), c.group) << c.what;
        EXPECT_EQ(m->IsNpc(), c.npc) << c.what;
        // Steps the loaded state, because a broken walk could load quietly and fail when the
        // manager first tries to move by it.
        for (int i = 0; i < 3; ++i) Frame(*m);
        // Puts the group "normal" back after cases that end in "ladder" or "combat", so that the
        // case with the unknown group name has a known group to keep.
        m->Load(world::SaveGame(Chunk("rm \"normal\" isnpc 1"), 0));
    }
    EXPECT_EQ(hero->box->GetIlkInt() & 0x40000000, 0);
}

}  // namespace
