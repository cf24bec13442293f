// The collision queries moving a non-spherical ellipsoid through scenes of test meshes and box objects
// over the real registries and scene queries: sliding, stopping in corners, meeting edges and corners,
// never passing through, and the filters that leave elements out.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "eng/space/space_scene.h"
#include "frm/eng/coll/frm_coll.h"
#include "frm/eng/coll_fixture.h"

namespace {

// A square wall in the plane at `along` = at, facing the side `facing` (+1 or -1), as two triangles.
TestMesh Wall(int along, float at, float facing, float half = 20) {
    // The wall's own axes follow `along` in cyclic order, so u cross v points along +`along`: for
    // along = 2 they are x and y, and x cross y is +z.
    auto point = [&](float u, float v) {
        Vec3 p;
        const int i = (along + 1) % 3, j = (along + 2) % 3;
        v3d_EngVecAt(p, along) = at;
        v3d_EngVecAt(p, i) = u;
        v3d_EngVecAt(p, j) = v;
        return p;
    };
    TestMesh m;
    // The corner order decides the facing. Going along u first gives a normal on the + side, going
    // along v first one on the - side. Wall(0, 5, -1) has u = y and v = z, so it starts along z
    // and faces -x.
    if (facing > 0) {
        m.AddQuad(point(-half, -half), point(half, -half), point(half, half), point(-half, half));
    } else {
        m.AddQuad(point(-half, -half), point(-half, half), point(half, half), point(half, -half));
    }
    return m;
}

// A scene of meshes, each its own instance of kind 1 at the identity position 1000 + id.
struct Room {
    SpaceScene scene;
    // Collects over all queries of the room: a new contact is appended and one already listed is
    // not repeated. A test that needs the touches of one query alone passes its own list.
    v3d_CEngFrmCollTouches touches;
    Vec3 displacement;
    // Needs the scene's stack, so it has to be declared after the scene; it is also closed before
    // the scene is destroyed.
    v3d_CUtilMemStackFrame frame{scene.Stack()};

    // The id names both the model and the instance, and the position is 1000 + id. Add(2, ...)
    // therefore shows up in a touch as instId 2 and posId 1002.
    int Add(int id, TestMesh mesh, const Transf& at = Transf::Identity()) {
        scene.SetModel(id, v3d_CUtilPtr<TestModelDef>(new TestModelDef(std::move(mesh))));
        scene.SetPos(1000 + id, at);
        scene.AddInst(id, 1000 + id, id);
        return id;
    }

    // Moves `position` in place and answers the penetration that is left, 0 when there is none.
    // `excluded` is a position id, so instance 1 is left out by 1001. The closing 10 is the
    // longest push out of a penetration that is allowed.
    float MoveB(Vec3& position, const Mat3& axes, const Vec3& motion, int excluded = 0, float touchScale = 0) {
        return FrmColl_QueryB(touches, displacement, scene.Stack(), position, scene, 0, 0, {0, 0, 0}, axes, excluded, 0,
                              0, 0, motion, touchScale, 10);
    }
    // Answers true when the whole motion was free and false when a contact ended it; `position` is
    // moved in both cases. An object takes part when its ilk equals ilkValue in the bits of
    // ilkMask, so the default mask 0 leaves nothing out.
    bool MoveA(Vec3& position, const Mat3& axes, const Vec3& motion, int ilkMask = 0, int ilkValue = 0) {
        return FrmColl_QueryA(touches, displacement, scene.Stack(), position, scene, 0, 0, {0, 0, 0}, axes, 0, 0,
                              ilkMask, ilkValue, motion);
    }
};

std::vector<std::array<Vec3, 3>> Triangles(const TestMesh& mesh, const Transf& at = Transf::Identity()) {
    std::vector<std::array<Vec3, 3>> out;
    // Adding to i instead of subtracting from the size keeps an empty mesh from wrapping the
    // unsigned count; one or two indices left over at the end are ignored.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        out.push_back({at.TransformPoint(mesh.points[mesh.indices[i]]),
                       at.TransformPoint(mesh.points[mesh.indices[i + 1]]),
                       at.TransformPoint(mesh.points[mesh.indices[i + 2]])});
    }
    return out;
}

TEST(FrmCollTest, TheEllipsoidSlidesAlongAWallAndStopsInTheCorner) {
    Room room;
    room.Add(1, Wall(2, 0, +1));  // the floor z = 0
    room.Add(2, Wall(0, 5, -1));  // the wall x = 5
    room.Add(3, Wall(1, 5, -1));  // the wall y = 5
    const Mat3 a = Ellipsoid();
    // The turn about z leaves the z reach at 1.2, so the centre starts at 1.3, clear of the floor
    // by 0.1.
    const float height = Reach(a, 2) + 0.1f;

    Vec3 p{0, -8, height};
    // The reach along x is about 0.589, so x ends near 4.41 while y still gets its full 2, from -8
    // to -6.
    EXPECT_EQ(room.MoveB(p, a, {10, 2, 0}), 0.0f);
    EXPECT_NEAR(p.x, 5 - Reach(a, 0), kTolerance) << "stopped by the wall";
    EXPECT_NEAR(p.y, -6, kTolerance) << "slid the rest of the way along it";
    EXPECT_NEAR(p.z, height, kTolerance);
    EXPECT_NEAR(room.displacement.x, p.x, kTolerance);
    EXPECT_NEAR(room.displacement.y, 2, kTolerance);
    bool touchedWall = false;
    for (const v3d_CEngFrmCollQuTouch& t : room.touches) touchedWall = touchedWall || t.instId == 2;
    EXPECT_TRUE(touchedWall);

    // Falling into the corner along the floor: both walls and the floor stop it.
    Vec3 q{0, 0, height};
    // Of the fall of 1 only the clearance of 0.1 can be used, so z goes from 1.3 to 1.2.
    EXPECT_EQ(room.MoveB(q, a, {10, 10, -1}), 0.0f);
    EXPECT_NEAR(q.x, 5 - Reach(a, 0), kTolerance);
    EXPECT_NEAR(q.y, 5 - Reach(a, 1), kTolerance);
    EXPECT_NEAR(q.z, Reach(a, 2), kTolerance);
    Vec3 r = q;
    EXPECT_EQ(room.MoveB(r, a, {3, 4, -2}), 0.0f);
    EXPECT_NEAR((r - q).GetLength(), 0, kTolerance) << "pressing on into the corner moves nothing";
}

TEST(FrmCollTest, TheFirstContactStopsQueryA) {
    Room room;
    room.Add(2, Wall(0, 5, -1));
    const Mat3 a = Ellipsoid();
    Vec3 p{0, 0, 0};
    // The margin is about 3.5e-4 of the reach 0.589, some 2e-4 in x. That is far above the
    // tolerance of 1e-5 used below, so a change of the margin fails this test.
    EXPECT_FALSE(room.MoveA(p, a, {10, 0, 0}));
    // The sweep runs with the ellipsoid shrunk by the margin, so it ends that little closer.
    EXPECT_NEAR(p.x, 5 - Reach(a, 0) * (1 - std::sqrt(FLT_EPSILON)), 1e-5f);
    ASSERT_EQ(room.touches.GetCount(), 1);
    EXPECT_EQ(room.touches[0].instId, 2);
    EXPECT_EQ(room.touches[0].posId, 1002);
    EXPECT_LT(room.touches[0].normal.x, 0) << "pointing from the wall to the ellipsoid";

    Vec3 same{0, 0, 0};
    EXPECT_FALSE(room.MoveA(same, a, {10, 0, 0}));
    EXPECT_EQ(room.touches.GetCount(), 1) << "the same contact again gives no second touch";
    Vec3 still{1, 2, 3};
    EXPECT_TRUE(room.MoveA(still, a, {0, 0, 0}));
    EXPECT_EQ(still, (Vec3{1, 2, 3}));
}

TEST(FrmCollTest, EdgesAndCornersOfABlockStopTheEllipsoid) {
    Room room;
    // A block turned 45 degrees about z, so that a vertical edge points along -x.
    const Transf turned{{0, 0, 0}, Quat::FromAxisAngle({0, 0, 1}, 0.7853982f)};
    const TestMesh block = TestMesh::Box({-1, -1, 0}, {1, 1, 2});
    room.Add(1, block, turned);
    const auto triangles = Triangles(block, turned);
    // An angle that lines the semi-axes up neither with the world nor with the turned block.
    const Mat3 a = Ellipsoid(0.3f);

    const struct {
        Vec3 start;
        Vec3 motion;
        const char* what;
    } cases[] = {
        {{-5, 0, 1}, {10, 0, 0}, "straight at the vertical edge"},
        {{-5, 0.4f, 1}, {10, 0, 0}, "beside the edge"},
        {{-5, 0, 4.5f}, {5, 0, -3}, "down onto the upper end of the edge"},
        {{-3, -3, 4}, {3, 3, -1.8f}, "onto the top face near a corner"},
        {{0, 0, 5}, {0, 0, -5}, "down onto the top face"},
    };
    for (const auto& c : cases) {
        Vec3 p = c.start;
        EXPECT_FALSE(room.MoveA(p, a, c.motion)) << c.what;
        // In unit space the ellipsoid is a sphere of radius 1, so touching means distance 1. The
        // helper samples points on the triangles and can only come out at or above the true
        // distance, hence the wider tolerance.
        EXPECT_NEAR(NearestUnitDistance(p, a, triangles), 1, 0.01f) << c.what << ": touching";
        Vec3 q = c.start;
        room.MoveB(q, a, c.motion);
        EXPECT_GT(NearestUnitDistance(q, a, triangles), 1 - kTolerance) << c.what << ": slid without entering";
    }
}

TEST(FrmCollTest, FastMotionsNeverPassThroughAThinWall) {
    Room room;
    room.Add(2, Wall(0, 5, -1));  // a single two-sided sheet at x = 5
    std::mt19937 rng(4);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int blocked = 0;
    for (int i = 0; i < 300; ++i) {
        const Mat3 a = Ellipsoid(uniform(0, 6.28f));
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        // Braced initialisers are evaluated from left to right, so the random numbers are drawn in
        // a fixed order. The start keeps at least 0.01 between the ellipsoid and the sheet.
        Vec3 start{5 + side * uniform(Reach(a, 0) + 0.01f, 6), uniform(-8, 8), uniform(-8, 8)};
        // The x part heads for the sheet, by up to 40 against a start at most 6 away, so many
        // motions would jump over it in one step.
        const Vec3 motion{-side * uniform(0, 40), uniform(-10, 10), uniform(-10, 10)};
        Vec3 p = start;
        // Every third run uses QueryA. As the side alternates with i, both queries meet the sheet
        // from both sides.
        const bool useB = i % 3 != 0;
        if (useB) {
            room.MoveB(p, a, motion);
        } else {
            room.MoveA(p, a, motion);
        }
        SCOPED_TRACE(i);
        // The sheet ends at 20 in y and z. An end position beyond that may lie past its border,
        // where being on the other side proves nothing.
        const bool crossedSheet = std::fabs(p.y) > 20 || std::fabs(p.z) > 20;
        if (crossedSheet) continue;
        // Multiplying by `side` folds both cases into one: a mover from the left has p.x - 5
        // negative and side -1.
        EXPECT_GT(side * (p.x - 5), Reach(a, 0) - kTolerance) << "stays on its side, clear of the sheet";
        blocked += (start + motion - p).GetLength() > 1e-3f ? 1 : 0;
    }
    // Guards against a loop that passes because hardly any motion met the sheet.
    EXPECT_GT(blocked, 100);
}

TEST(FrmCollTest, BoxObjectsStopTheEllipsoidAsEllipsoidsDo) {
    Room room;
    room.scene.SetPos(50, {{10, 0, 0}, Quat::FromAxisAngle({0, 0, 1}, 1.5707964f)});
    room.scene.AddBox(1, 50, {0, 0, 0}, {2, 1, 1}, 5);
    const Mat3 sphere = Mat3::Identity();
    // Turned a quarter, the box reaches 1 along x: the metric of reaches 1 + 1 stops the centre at 8.
    Vec3 p{0, 0, 0};
    EXPECT_FALSE(room.MoveA(p, sphere, {10, 0, 0}));
    EXPECT_NEAR(p.x, 8, 5e-3f);
    ASSERT_EQ(room.touches.GetCount(), 1);
    // A box object has no instance, so the touch reports 0 and is identified by its position.
    EXPECT_EQ(room.touches[0].instId, 0);
    EXPECT_EQ(room.touches[0].posId, 50);

    Vec3 ignored{0, 0, 0};
    // The box has ilk 5, binary 0101; the value 4 is 0100 and differs in the lowest bit under the
    // mask 0xF.
    EXPECT_TRUE(room.MoveA(ignored, sphere, {10, 0, 0}, 0xF, 4)) << "an ilk that differs in a bit of the mask";
    Vec3 kept{0, 0, 0};
    EXPECT_FALSE(room.MoveA(kept, sphere, {10, 0, 0}, 0xF, 5));

    // Resting just outside and moving away is no contact.
    Vec3 leaving{7.5f, 0, 0};
    EXPECT_TRUE(room.MoveA(leaving, sphere, {-1, 0, 0}));
    EXPECT_NEAR(leaving.x, 6.5f, 1e-5f);
}

TEST(FrmCollTest, TheBoxOfABoxObjectTurnsWithItsPosition) {
    SpaceScene scene;
    scene.SetPos(50, {{5, 5, 5}, Quat::FromAxisAngle({0, 0, 1}, 1.5707964f)});
    scene.AddBox(1, 50, {1, 0, 0}, {1, 2, 3});
    Vec3 centre;
    Mat3 axes;
    // The centre comes back turned but without the position's translation: (1, 0, 0) becomes (0,
    // 1, 0), not (5, 6, 5). Each column of the axes is a turned box axis times its half extent, so
    // the second, of length 2 along y, becomes (-2, 0, 0).
    FrmColl_TransformQuery(centre, axes, scene, 1);
    EXPECT_NEAR(centre.x, 0, 1e-6f);
    EXPECT_NEAR(centre.y, 1, 1e-6f);
    const Mat3 expected{{0, -2, 0, 1, 0, 0, 0, 0, 3}};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(axes.m[i], expected.m[i], 1e-6f) << i;
}

TEST(FrmCollTest, OnlyWhatTheFiltersAdmitTakesPart) {
    Room room;
    room.Add(1, TestMesh::Box({-3, -3, -3}, {3, 3, 3}));
    const Mat3 a = Ellipsoid();
    Vec3 inside{0, 0, 0};
    EXPECT_EQ(room.MoveB(inside, a, {1, 0, 0}, 1001), 0.0f) << "the mover's own position";
    EXPECT_NEAR(inside.x, 1, 1e-6f);
    EXPECT_EQ(room.touches.GetCount(), 0);

    // Too small for the precision: the box's half diagonal is about 0.17.
    room.Add(2, TestMesh::Box({9.9f, -0.1f, -0.1f}, {10.1f, 0.1f, 0.1f}));
    Vec3 p{8, 0, 0};
    v3d_CEngFrmCollTouches touches;
    Vec3 displacement;
    EXPECT_TRUE(FrmColl_QueryA(touches, displacement, room.scene.Stack(), p, room.scene, 0, 0.5f, {0, 0, 0}, a, 0, 0, 0,
                               0, {4, 0, 0}));
    // The free query before has moved p to 12, so it is set back to meet the box again, now with a
    // precision below the box's half diagonal.
    p = {8, 0, 0};
    EXPECT_FALSE(FrmColl_QueryA(touches, displacement, room.scene.Stack(), p, room.scene, 0, 0.1f, {0, 0, 0}, a, 0, 0,
                                0, 0, {4, 0, 0}));
}

TEST(FrmCollTest, WithoutGeometryTheWholeMotionHappens) {
    Room room;
    Vec3 p{1, 2, 3};
    EXPECT_EQ(room.MoveB(p, Ellipsoid(), {4, 5, 6}), 0.0f);
    EXPECT_EQ(p, (Vec3{5, 7, 9}));
    EXPECT_EQ(room.displacement, (Vec3{4, 5, 6}));
}

TEST(FrmCollTest, PenetrationsArePushedOutOrReported) {
    Room room;
    room.Add(1, Wall(2, 0, +1));
    const Mat3 a = Ellipsoid();
    Vec3 sunk{0, 0, Reach(a, 2) - 0.3f};
    // The motion is zero, so the rise from 0.9 to 1.2 comes from the push alone.
    EXPECT_EQ(room.MoveB(sunk, a, {0, 0, 0}, 0, 1.01f), 0.0f);
    EXPECT_NEAR(sunk.z, Reach(a, 2), kTolerance) << "pushed out of the floor";
    // The centre lies over the diagonal shared by the wall's two triangles, so more than one touch
    // is accepted.
    ASSERT_GE(room.touches.GetCount(), 1);
    EXPECT_EQ(room.touches[0].instId, 1);

    // A push longer than allowed is refused: the penetration comes back and nothing moves, though the
    // displacement still takes the (empty) move.
    Vec3 deep{0, 0, 0.1f};
    v3d_CEngFrmCollTouches touches;
    // Starts away from zero so that a query that reset it would be noticed.
    Vec3 displacement{1, 1, 1};
    // Leaving the floor would take a push of 1.1, from 0.1 to 1.2, against the 0.05 allowed. The
    // motion along the floor is then not made either.
    const float left = FrmColl_QueryB(touches, displacement, room.scene.Stack(), deep, room.scene, 0, 0, {0, 0, 0}, a,
                                      0, 0, 0, 0, {1, 0, 0}, 0, 0.05f);
    EXPECT_GT(left, 0);
    EXPECT_EQ(deep, (Vec3{0, 0, 0.1f}));
    EXPECT_EQ(displacement, (Vec3{1, 1, 1}));
}

TEST(FrmCollTest, TrianglesCarryTheirGroupsMaterialAndBadGroupsAreSurvived) {
    Room room;
    TestMesh mesh = Wall(0, 5, -1);
    // The first group covers the wall's first triangle; the second starts at index 3 and has to be
    // cut off at the end of the indices.
    mesh.groupIndexCounts = {3, 3000};  // the second group runs past the indices
    mesh.groupMaterials = {7, 9};
    mesh.indices.push_back(99);  // a triangle beyond the vertices
    mesh.indices.push_back(0);
    mesh.indices.push_back(1);
    room.Add(1, mesh);
    const Mat3 sphere = Mat3::Identity();
    // The first triangle covers the half of the wall with z >= y. The diagonal is about 14 away
    // from this point, so the unit sphere cannot reach the other triangle.
    Vec3 p{0, -10, 10};  // in front of the first triangle only
    EXPECT_FALSE(room.MoveA(p, sphere, {10, 0, 0}));
    ASSERT_EQ(room.touches.GetCount(), 1);
    EXPECT_EQ(room.touches[0].material, 7);
    Vec3 q{0, 10, -10};
    EXPECT_FALSE(room.MoveA(q, sphere, {10, 0, 0}));
    // Index 1 because the room's list still holds the touch of the query before.
    EXPECT_EQ(room.touches[1].material, 9);

    // A list of its own, since the room's already holds a contact with this triangle and would not
    // take it again.
    v3d_CEngFrmCollTouches touches;
    Vec3 displacement;
    Vec3 r{0, -10, 10};
    FrmColl_QueryA(touches, displacement, room.scene.Stack(), r, room.scene, 1, 0, {0, 0, 0}, sphere, 0, 0, 0, 0,
                   {10, 0, 0});
    ASSERT_EQ(touches.GetCount(), 1);
    EXPECT_EQ(touches[0].material, -1) << "a row without a layer";
}

}  // namespace
