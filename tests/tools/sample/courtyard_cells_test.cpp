// The courtyard's visibility cells as the engine reads them: from where the room is hidden and from
// where it shows, with the boxes of the courtyard's own models, and never a box hidden that a straight
// line reaches from the eye.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "eng/model_pvs/pvs_fixture.h"
#include "sample_world.h"

namespace {

using Vec3d = v3d_CUtilVec3<double>;

/// A model's box where the scene tree puts it (courtyard_meshes.cpp, courtyard.tre).
struct Box {
    const char* name;
    Vec3 lo;
    Vec3 hi;
};

constexpr Box kRoom{"room", {-16.4f, -3.4f, 0}, {-10.4f, 3.4f, 3.3f}};
constexpr Box kRoomFloor{"room_floor", {-16, -3, -0.2f}, {-10.4f, 3, 0}};
constexpr Box kRoomLantern{"room_lantern", {-13.12f, -0.12f, 2.3f}, {-12.88f, 0.12f, 2.7f}};
constexpr Box kColumn1{"column_1", {-7.82f, 6.68f, 0}, {-7.18f, 7.32f, 3.5f}};
constexpr Box kColumn2{"column_2", {-4.82f, 6.68f, 0}, {-4.18f, 7.32f, 3.5f}};
constexpr Box kLanternWest{"lantern_west", {-4.62f, 6.48f, 2.4f}, {-4.38f, 6.72f, 2.8f}};
constexpr Box kColumn4{"column_4", {1.18f, 6.68f, 0}, {1.82f, 7.32f, 3.5f}};
constexpr Box kBrazier{"brazier", {2.55f, -6.45f, 0}, {3.45f, -5.55f, 0.8f}};
constexpr Box kWalls{"walls", {-10.4f, -10.4f, 0}, {10.4f, 10.4f, 4}};

class CourtyardCellsTest : public PvsTest {
protected:
    CourtyardCellsTest() {
        const SampleFiles files = SampleWorld_Cells();
        EXPECT_EQ(files.size(), 1u);
        inst = Instance(files.at(0).bytes);
    }
    bool Sees(const Vec3& eye, const Box& box) {
        v3d_CEngBoundTest* test = inst->CreateBoundTest(mem, true, eye, v3d_CUtilMat4x4<float>::Identity());
        EXPECT_NE(test, nullptr);
        return test == nullptr || test->TestBox(0, (box.lo + box.hi) * 0.5f, (box.hi - box.lo) * 0.5f);
    }

    v3d_CUtilPtr<v3d_CEngModelInst> inst;
};

TEST_F(CourtyardCellsTest, TheRoomIsHiddenWhereTheDoorwayIsSeenEdgeOnAndTheRoomsBackMissesTheColonnadesWest) {
    const struct {
        const char* where;
        Vec3 eye;
        std::vector<Box> seen;
        std::vector<Box> hidden;
    } cases[] = {
        {"by the west wall north of the doorway",
         {-9.8f, 8, 1.8f},
         {kWalls, kColumn1, kBrazier},
         {kRoom, kRoomFloor, kRoomLantern}},
        {"a step off the west wall, far north",
         {-9.3f, 9, 3.5f},
         {kWalls, kColumn4},
         {kRoom, kRoomFloor, kRoomLantern}},
        {"by the west wall south of the doorway", {-9.75f, -4, 1}, {kWalls}, {kRoom, kRoomFloor, kRoomLantern}},
        {"in front of the doorway", {-5, 0, 1.7f}, {kRoom, kRoomFloor, kRoomLantern, kColumn1}, {}},
        {"the level's camera on the terrace", {7.6f, 0.8f, 2.5f}, {kRoom, kRoomFloor, kRoomLantern}, {}},
        {"at the colonnade's west end", {-8, 8.5f, 1.7f}, {kRoom, kRoomFloor}, {}},
        {"by the west wall level with the doorway", {-9.8f, 2, 1.7f}, {kRoom, kRoomFloor}, {}},
        {"in the room's front", {-12, 2.5f, 1.7f}, {kRoom, kColumn1, kColumn2, kLanternWest, kBrazier}, {}},
        {"at the room's back",
         {-15.5f, -2.5f, 1.7f},
         {kRoom, kRoomLantern, kWalls, kBrazier, kColumn4},
         {kColumn1, kColumn2, kLanternWest}},
        // The pool's mirror draws the scene from the eye mirrored in the water's plane at z = 0.15.
        {"the mirror's eye for a camera 2 m up",
         {-4, 3, -1.7f},
         {kRoom, kRoomLantern, kColumn1, kLanternWest, kBrazier},
         {}},
        {"at the room's back, high", {-14.8f, 2.8f, 2.9f}, {kRoom, kBrazier}, {kColumn1, kColumn2, kLanternWest}},
        // The follow camera rides 2.4 m over the figure's feet: at the top of a jump on the terrace it
        // is a little above the walls' top, out of the cells, and still sees the courtyard.
        {"the follow camera above the walls' top", {6, 0.5f, 4.3f}, {kWalls, kColumn1, kColumn4, kBrazier}, {}},
    };
    for (const auto& c : cases) {
        for (const Box& box : c.seen) EXPECT_TRUE(Sees(c.eye, box)) << c.where << ": " << box.name;
        for (const Box& box : c.hidden) EXPECT_FALSE(Sees(c.eye, box)) << c.where << ": " << box.name;
        // The sky, beyond the cells' bound, shows from everywhere: over the walls or through the doorway.
        EXPECT_TRUE(inst->IsPointVisible(mem, true, c.eye)) << c.where;
    }
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(CourtyardCellsTest, NothingThatAStraightLineReachesIsHidden) {
    // Random eyes and targets in the courtyard below the walls' top, the doorway and the room: every
    // segment between them that passes through no wall must find a small box at its end visible.
    const PvsSource source = SampleWorld_CellsSource();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto in = [&](double x0, double x1, double y0, double y1, double z1) {
        return Vec3d{x0 + (x1 - x0) * unit(rng), y0 + (y1 - y0) * unit(rng), 0.01 + (z1 - 0.02) * unit(rng)};
    };
    const auto random = [&] {
        const double pick = unit(rng);
        if (pick < 0.5) return in(-10, 10, -10, 10, 4);
        if (pick < 0.6) return in(-10.4, -10, -0.8, 0.8, 2.4);
        return in(-16, -10.4, -3, 3, 3);
    };
    int clear = 0;
    int hidden = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3d a = random();
        const Vec3d b = random();
        bool blocked = false;
        for (const auto& wall : source.walls) blocked = blocked || SegmentCrossesTriangle(a, b, wall);
        const Vec3 af{float(a.x), float(a.y), float(a.z)};
        const Vec3 bf{float(b.x), float(b.y), float(b.z)};
        const bool seen = Sees(af, {"point", bf - Vec3{0.01f, 0.01f, 0.01f}, bf + Vec3{0.01f, 0.01f, 0.01f}});
        if (!blocked) {
            ++clear;
            EXPECT_TRUE(seen) << a.x << " " << a.y << " " << a.z << " to " << b.x << " " << b.y << " " << b.z;
        }
        hidden += seen ? 0 : 1;
    }
    EXPECT_GT(clear, 1000);
    // Some of the blocked lines, those from the strips by the west wall into the room and from the room's
    // back to the colonnade's west end, end in a box the cells hide.
    EXPECT_GT(hidden, 40);
}

}  // namespace
