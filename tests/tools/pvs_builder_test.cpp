#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "eng/model_pvs/pvs_fixture.h"
#include "pvs_source.h"

namespace {

using Vec3d = v3d_CUtilVec3<double>;
using Triangle = std::array<Vec3d, 3>;

constexpr double kHeight = 3;

/// An upright wall from (x0, y0) to (x1, y1), floor to ceiling, as two triangles.
void AddWall(PvsSource& source, double x0, double y0, double x1, double y1) {
    const Vec3d a{x0, y0, 0};
    const Vec3d b{x1, y1, 0};
    const Vec3d c{x1, y1, kHeight};
    const Vec3d d{x0, y0, kHeight};
    source.walls.push_back({a, b, c});
    source.walls.push_back({a, c, d});
}

void AddSlab(PvsSource& source, double z, double x0, double y0, double x1, double y1) {
    source.walls.push_back({Vec3d{x0, y0, z}, Vec3d{x1, y0, z}, Vec3d{x1, y1, z}});
    source.walls.push_back({Vec3d{x0, y0, z}, Vec3d{x1, y1, z}, Vec3d{x0, y1, z}});
}

// Room A is [0, 10] x [0, 10], room B [0, 10] x [20, 30]. A door at y 1..3 in A's east wall leads into
// a corridor that runs east to x 14, north along x 12..14 and back west through a door at y 27..29 in
// B's east wall. A straight line leaving A's door runs east and can never come back west to B's.
// Floor and ceiling close everything; the space between the rooms is open to the outside at x = 0.
PvsSource TwoRooms() {
    PvsSource s;
    AddWall(s, 0, 0, 10, 0);
    AddWall(s, 0, 0, 0, 10);
    AddWall(s, 0, 10, 10, 10);
    AddWall(s, 10, 0, 10, 1);
    AddWall(s, 10, 3, 10, 10);
    AddWall(s, 10, 1, 14, 1);
    AddWall(s, 10, 3, 12, 3);
    AddWall(s, 14, 1, 14, 29);
    AddWall(s, 12, 3, 12, 27);
    AddWall(s, 10, 27, 12, 27);
    AddWall(s, 10, 29, 14, 29);
    AddWall(s, 0, 20, 10, 20);
    AddWall(s, 0, 20, 0, 30);
    AddWall(s, 0, 30, 10, 30);
    AddWall(s, 10, 20, 10, 27);
    AddWall(s, 10, 29, 10, 30);
    AddSlab(s, 0, 0, 0, 14, 30);
    AddSlab(s, kHeight, 0, 0, 14, 30);
    s.rooms = {{{5, 5, 1.5}, {5, 5, 1.5}}, {{5, 25, 1.5}, {5, 5, 1.5}}};
    return s;
}

// Two rooms side by side, a wall between them with a door, and a pillar in each.
PvsSource DoorAndPillars() {
    PvsSource s;
    AddWall(s, 0, 0, 20, 0);
    AddWall(s, 0, 10, 20, 10);
    AddWall(s, 0, 0, 0, 10);
    AddWall(s, 20, 0, 20, 10);
    AddWall(s, 10, 0, 10, 4);
    AddWall(s, 10, 6, 10, 10);
    for (const double x : {4.0, 15.0}) {
        AddWall(s, x, 4, x + 1, 4);
        AddWall(s, x + 1, 4, x + 1, 5);
        AddWall(s, x + 1, 5, x, 5);
        AddWall(s, x, 5, x, 4);
    }
    AddSlab(s, 0, 0, 0, 20, 10);
    AddSlab(s, kHeight, 0, 0, 20, 10);
    s.rooms = {{{5, 5, 1.5}, {5, 5, 1.5}}, {{15, 5, 1.5}, {5, 5, 1.5}}};
    return s;
}

class PvsBuilderTest : public PvsTest {
protected:
    /// The model made of the built file.
    v3d_CUtilPtr<v3d_CEngModelPvsModelDef> Built(const PvsSource& source) {
        const PvsBuild build = PvsBuilder_Build(source);
        EXPECT_EQ(build.error, "");
        resMgr->Put("b.pvs", StoredPvs(build.chunk.Get()));
        const v3d_CUtilPtr<v3d_CEngModelPvsModelDef> def = Create("b.pvs");
        EXPECT_NE(def->GetData(true), nullptr);
        return def;
    }
};

TEST_F(PvsBuilderTest, TheFarRoomIsHiddenForTurnedAndScaledBoxesAndInstances) {
    const v3d_CUtilPtr<v3d_CEngModelPvsModelDef> def = Built(TwoRooms());
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    const Quat turns[] = {Quat::Identity(), AboutZ(30), AboutZ(45, 0.25f), Quat{0.2f, 0.4f, 0.1f, 0.9f}};
    // The instance as it is, and turned by 30 degrees about z, scaled by 4 and moved far off.
    const TranslQuat placements[] = {TranslQuat::Identity(), {{100, 50, -7}, AboutZ(30, 4)}};
    for (const TranslQuat& world : placements) {
        const auto place = [&](const Vec3& p) { return world.TransformPoint(p); };
        for (const Vec3 viewer : {Vec3{5, 5, 1.5f}, Vec3{1, 9, 0.5f}, Vec3{9.5f, 2, 2.5f}}) {
            v3d_CEngBoundTest* test = inst->CreateBoundTest(mem, true, viewer, v3d_UtilMat4x4FromInvTranslQuat(world));
            ASSERT_NE(test, nullptr);
            for (const Quat& turn : turns) {
                const Quat q = world.q * turn;
                // A box of one unit anywhere in room B, turned as it may be, stays hidden.
                for (const Vec3 far : {Vec3{5, 25, 1.5f}, Vec3{2, 22, 1}, Vec3{8.5f, 28, 2}}) {
                    EXPECT_FALSE(test->TestOrientedBox(0, place(far), q, {0.5f, 0.5f, 0.5f}));
                }
                EXPECT_TRUE(test->TestOrientedBox(0, place({12, 2, 1.5f}), q, {0.5f, 0.5f, 0.5f}));
                EXPECT_TRUE(test->TestOrientedBox(0, place({3, 3, 1}), q, {0.5f, 0.5f, 0.5f}));
            }
            // All of room B at once, and a box reaching from B into the corridor's last leg.
            EXPECT_FALSE(test->TestOrientedBox(0, place({5, 25, 1.5f}), world.q, {4.9f, 4.9f, 1.4f}));
            EXPECT_TRUE(test->TestOrientedBox(0, place({11, 25, 1.5f}), world.q, {4.5f, 0.5f, 0.5f}));
        }
        // And back: from B, room A is hidden.
        v3d_CEngBoundTest* test =
            inst->CreateBoundTest(mem, true, {5, 25, 1.5f}, v3d_UtilMat4x4FromInvTranslQuat(world));
        EXPECT_FALSE(test->TestOrientedBox(0, place({5, 5, 1.5f}), world.q, {4.9f, 4.9f, 1.4f}));
        EXPECT_TRUE(test->TestOrientedBox(0, place({12, 28, 1.5f}), world.q, {0.5f, 0.5f, 0.5f}));
    }
    // The rooms are closed; the space between them is open to the outside at x = 0.
    EXPECT_FALSE(inst->IsPointVisible(mem, true, {5, 5, 1.5f}));
    EXPECT_FALSE(inst->IsPointVisible(mem, true, {13, 15, 1.5f}));
    EXPECT_TRUE(inst->IsPointVisible(mem, true, {5, 15, 1.5f}));
    EXPECT_TRUE(inst->IsPointVisible(mem, true, {-50, 15, 1.5f}));
    EXPECT_TRUE(rec.errors.empty());
}

// Brute force: every segment between two random points that passes through no wall must join leaves
// that see each other, and the model must find a small box at its end visible from its start.
TEST_F(PvsBuilderTest, EverySegmentThatCrossesNoWallIsSeen) {
    const struct {
        const char* what;
        PvsSource source;
        Vec3d lo;
        Vec3d hi;
    } layouts[] = {
        {"two rooms and a corridor", TwoRooms(), {-2, -2, 0.01}, {16, 32, 2.99}},
        {"a door and pillars", DoorAndPillars(), {-2, -2, 0.01}, {22, 12, 2.99}},
    };
    for (const auto& layout : layouts) {
        const PvsBuild build = PvsBuilder_Build(layout.source);
        ASSERT_EQ(build.error, "") << layout.what;
        const v3d_CUtilPtr<v3d_CEngModelPvsModelDef> def = Built(layout.source);
        const v3d_CEngModelPvsModelData* data = def->GetData(true);
        ASSERT_NE(data, nullptr);
        const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0, 1);
        const auto random = [&] {
            return Vec3d{layout.lo.x + (layout.hi.x - layout.lo.x) * unit(rng),
                         layout.lo.y + (layout.hi.y - layout.lo.y) * unit(rng),
                         layout.lo.z + (layout.hi.z - layout.lo.z) * unit(rng)};
        };
        int clear = 0;
        int hidden = 0;
        for (int i = 0; i < 4000; ++i) {
            const Vec3d a = random();
            const Vec3d b = random();
            bool blocked = false;
            for (const Triangle& wall : layout.source.walls) blocked = blocked || SegmentCrossesTriangle(a, b, wall);
            const Vec3 af{float(a.x), float(a.y), float(a.z)};
            const Vec3 bf{float(b.x), float(b.y), float(b.z)};
            const int la = data->LocatePoint(af);
            const int lb = data->LocatePoint(bf);
            ASSERT_LT(la, build.leafCount);
            ASSERT_LT(lb, build.leafCount);
            v3d_CEngBoundTest* test = inst->CreateBoundTest(mem, true, af, v3d_CUtilMat4x4<float>::Identity());
            const bool seen = test->TestBox(0, bf, {0.01f, 0.01f, 0.01f});
            if (!blocked) {
                ++clear;
                EXPECT_TRUE(build.sees[std::size_t(la)][std::size_t(lb)]) << layout.what << " " << i;
                EXPECT_TRUE(seen) << layout.what << " " << i;
            }
            hidden += seen ? 0 : 1;
        }
        // Enough free lines to mean something, and enough hidden boxes that the partition culls.
        EXPECT_GT(clear, 400) << layout.what;
        EXPECT_GT(hidden, 400) << layout.what;
    }
}

TEST_F(PvsBuilderTest, TheTextFormParsesAndBuildsTheSameBytesEachTime) {
    const PvsSourceParse parse = PvsSource_Parse(
        "# two cells\nroom 0 0 0 2 2 2\nroom 6 0 0 2 2 2   # east\n\n"
        "wall 4 -3 -3  4 3 -3  4 3 3\nwall 4 -3 -3 4 3 3 4 -3 3\n");
    ASSERT_EQ(parse.error, "");
    ASSERT_EQ(parse.source.walls.size(), 2u);
    ASSERT_EQ(parse.source.rooms.size(), 2u);
    EXPECT_EQ(parse.source.rooms[1].centre.x, 6);
    const PvsBuild first = PvsBuilder_Build(parse.source);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(StoredPvs(first.chunk.Get()), StoredPvs(PvsBuilder_Build(parse.source).chunk.Get()));
    // The wall lies on the second room's face; beside it the rooms are open to each other.
    const v3d_CUtilPtr<v3d_CEngModelPvsModelDef> def = Built(parse.source);
    const v3d_CEngModelPvsModelData* data = def->GetData(true);
    const int west = data->LocatePoint({0, 0, 0});
    EXPECT_TRUE(first.sees[std::size_t(west)][std::size_t(data->LocatePoint({6, 2.9f, 0}))]);
    EXPECT_TRUE(first.sees[std::size_t(west)][std::size_t(data->LocatePoint({0, 2.9f, 0}))]);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"wall 1 2 3", "line 1: \"wall\" takes three corners of three finite numbers"},
        {"room 0 0 0 1 1 1\nwall 0 0 0 1 1 1 2 2 2", "line 2: a wall without area"},
        {"room 0 0 0 1 0 1", "line 1: a room's half extents are above 0"},
        {"room 0 0 0 1 1 nan", "line 1: \"room\" takes a centre and half extents, six finite numbers"},
        {"\nportal 1 2 3", "line 2: unknown keyword \"portal\""},
    };
    for (const auto& c : bad) {
        const PvsSourceParse p = PvsSource_Parse(c.text);
        EXPECT_EQ(p.error, c.error) << c.text;
        EXPECT_TRUE(p.source.walls.empty() && p.source.rooms.empty());
    }
    EXPECT_EQ(PvsBuilder_Build({}).error, "no walls and no rooms");
}

}  // namespace
