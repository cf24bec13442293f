// The shadow-volume geometry: built volumes of closed and open meshes are closed by positions, push
// exactly the triangles turned away from the light, survive data that points outside its arrays, and
// switch to 32-bit indices when their points outgrow 16 bits; the extruded box and its bound.
#include <gtest/gtest.h>

#include <cmath>

#include "eng/shvol/shvol_geom.h"
#include "eng/shvol/shvol_meshes.h"
#include "util/mem/mem_stack.h"
#include "util/stream/msg_recorder.h"

namespace {

class ShVolGeomTest : public ::testing::Test {
protected:
    ShVolGeomTest() {
        ShVol_ResetReports();
        stack->BeginFrame();
    }
    void TearDown() override { stack->EndFrame(); }

    const v3d_CEngShVolVolume* Build(const MeshData& data, const Vec3& light, float length, bool backface = false,
                                     float shrink = 0, int instId = 1) {
        m_mesh = data.Mesh();
        return ShVol_BuildEdgeVolume(msgs.Handler(), nullptr, instId, *stack, &m_mesh, light, shrink, length, false,
                                     backface);
    }
    /// Triangles of the volume whose corners all lie at distance `length` beyond the mesh from the light.
    int CountMoved(const v3d_CEngShVolVolume& v, const MeshData& data) const {
        int moved = 0;
        for (std::size_t p = 0; p < v.points.size(); ++p) {
            bool onMesh = false;
            for (const Vec3& q : data.points) onMesh = onMesh || q == v.points[p];
            moved += onMesh ? 0 : 1;
        }
        return moved;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CEngModelMesh m_mesh;
};

TEST_F(ShVolGeomTest, ClosedCubeFromAbovePushesTheTenTrianglesTurnedAwayAndJoinsTheTopSilhouette) {
    const MeshData cube = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const v3d_CEngShVolVolume* v = Build(cube, {0, 0, 10}, 5);
    ASSERT_NE(v, nullptr);
    // Closed: one copy per corner; 12 caps and two side triangles on each of the 4 top edges.
    EXPECT_EQ(v->points.size(), 36u);
    EXPECT_EQ(v->GetIndexCount(), 3 * (12 + 8));
    EXPECT_FALSE(v->indices16.empty());
    // The top's 6 corners stay, the other 30 move by 5 straight away from the light.
    EXPECT_EQ(CountMoved(*v, cube), 30);
    for (int k = 0; k < 36; ++k) {
        const Vec3 p = v->points[std::size_t(k)];
        const Vec3 from = cube.points[cube.indices[std::size_t(k)]];
        if (p == from) continue;
        EXPECT_NEAR((p - from).GetLength(), 5.0f, 1e-5f);
        EXPECT_NEAR((p - from).GetNormalized().Dot((from - Vec3{0, 0, 10}).GetNormalized()), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(IsWatertight(*v));
    EXPECT_FALSE(IsWatertight(v->points, v->GetIndexCount() - 3, [&](int i) { return v->IndexAt(i); }))
        << "one triangle less leaves a hole";
    EXPECT_TRUE(msgs.errors.empty());
}

TEST_F(ShVolGeomTest, VolumesOfClosedAndOpenMeshesAreWatertightFromEverySide) {
    const MeshData closed = BoxMesh({-1, -2, -0.5f}, {1, 2, 0.5f});
    const MeshData open = BoxMesh({-1, -1, -1}, {1, 1, 1}, true);
    const Vec3 lights[] = {{0, 0, 10}, {7, 3, 2}, {-4, -9, -6}, {0.5f, 0.25f, 20}, {30, 0, 0}, {0, 0, -3}};
    for (const MeshData* mesh : {&closed, &open}) {
        for (const Vec3& light : lights) {
            for (const bool backface : {false, true}) {
                const v3d_CEngShVolVolume* v = Build(*mesh, light, 4, backface);
                ASSERT_NE(v, nullptr);
                EXPECT_TRUE(IsWatertight(*v)) << (mesh == &open ? "open" : "closed") << " light " << light.x << " "
                                              << light.y << " " << light.z << " backface " << backface;
            }
        }
    }
}

TEST_F(ShVolGeomTest, OpenMeshAddsItsOwnTrianglesAsCapAndTheBorderSides) {
    const MeshData open = BoxMesh({-1, -1, -1}, {1, 1, 1}, true);
    ASSERT_EQ(open.borders.size(), 8u) << "the four edges of the missing top";
    // From below, only the bottom faces the light; with the facing sign +1 it is pushed up past the rim.
    const v3d_CEngShVolVolume* v = Build(open, {0, 0, -10}, 3);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->points.size(), 8u + 30u) << "the working points, then one copy per corner";
    EXPECT_TRUE(IsWatertight(*v));
}

TEST_F(ShVolGeomTest, ShrinkMovesEachClassAgainstItsNormalsAndNeedsClasses) {
    MeshData cube = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const v3d_CEngShVolVolume* v = Build(cube, {0, 0, 10}, 5, false, 0.5f);
    ASSERT_NE(v, nullptr);
    // An unpushed top corner has moved 0.5 towards the centre along its diagonal.
    const Vec3 inward = Vec3{-1, -1, -1}.GetNormalized() * 0.5f;
    bool found = false;
    for (const Vec3& p : v->points) found = found || (p - (Vec3{1, 1, 1} + inward)).GetLength() < 1e-5f;
    EXPECT_TRUE(found);
    EXPECT_TRUE(IsWatertight(*v));
    EXPECT_TRUE(msgs.errors.empty());

    // Without normals there is no direction to pull along: the volume is the unshrunk one.
    MeshData bare = cube;
    bare.normals.clear();
    const v3d_CEngShVolVolume* plain = Build(cube, {0, 0, 10}, 5, false, 0);
    const std::vector<Vec3> plainPoints(plain->points.begin(), plain->points.end());
    const v3d_CEngShVolVolume* unshrunk = Build(bare, {0, 0, 10}, 5, false, 0.5f);
    ASSERT_NE(unshrunk, nullptr);
    EXPECT_EQ(std::vector<Vec3>(unshrunk->points.begin(), unshrunk->points.end()), plainPoints);
    EXPECT_TRUE(msgs.errors.empty());

    // Without shrink no classes are needed; with it their absence is told once per instance.
    cube.classes.clear();
    cube.classCount = 0;
    EXPECT_NE(Build(cube, {0, 0, 10}, 5, false, 0), nullptr);
    EXPECT_TRUE(msgs.errors.empty());
    for (int i = 0; i < 2; ++i) ASSERT_NE(Build(cube, {0, 0, 10}, 5, false, 0.5f, 7), nullptr);
    ASSERT_EQ(msgs.errors.size(), 1u);
    EXPECT_EQ(msgs.errors[0].msg.m_Code, "eng/shader/shvol/eng_shader_shvol_occluer.no_coincide_for_shrink");
}

TEST_F(ShVolGeomTest, DataPointingOutsideItsArraysBuildsNoVolumeOrNoShrink) {
    const MeshData good = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const MeshData open = BoxMesh({-1, -1, -1}, {1, 1, 1}, true);
    struct Case {
        const char* what;
        const MeshData* base;
        std::function<void(MeshData&)> spoil;
    };
    const Case cases[] = {
        {"edge value past the copies", &good, [](MeshData& m) { m.edges[5] = 36; }},
        {"edge value below the first copy", &good, [](MeshData& m) { m.edges[0] = -1; }},
        {"open edge value below the working points", &open, [](MeshData& m) { m.edges[2] = -9; }},
        {"border position past the indices", &open, [](MeshData& m) { m.borders[1] = 30; }},
        {"negative border position", &open, [](MeshData& m) { m.borders[0] = -1; }},
        {"index past the points", &good, [](MeshData& m) { m.indices[4] = 8; }},
    };
    for (const Case& c : cases) {
        MeshData m = *c.base;
        c.spoil(m);
        EXPECT_EQ(Build(m, {0, 0, 10}, 5), nullptr) << c.what;
    }
    // Negative values that stay inside (open edges into the working points) are what open meshes have.
    EXPECT_NE(Build(open, {0, 0, 10}, 5), nullptr);

    // A class outside the accumulators: told once, and the volume is built unshrunk.
    MeshData badClass = good;
    badClass.classes[3] = 70000;
    const v3d_CEngShVolVolume* v = Build(badClass, {0, 0, 10}, 5, false, 0.5f, 9);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(CountMoved(*v, good), 30) << "the unpushed corners stay on the mesh";
    ASSERT_EQ(msgs.errors.size(), 1u);
    EXPECT_EQ(msgs.errors[0].msg.m_Code, "eng/shader/shvol/eng_shader_shvol_occluer.no_coincide_for_shrink");
}

TEST_F(ShVolGeomTest, MissingEdgesAreToldOncePerInstance) {
    MeshData cube = BoxMesh({-1, -1, -1}, {1, 1, 1});
    cube.edges.clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Build(cube, {0, 0, 10}, 5, false, 0, 4), nullptr);
    EXPECT_EQ(Build(cube, {0, 0, 10}, 5, false, 0, 5), nullptr);
    ASSERT_EQ(msgs.errors.size(), 2u);
    EXPECT_EQ(msgs.errors[0].msg.m_Code, "eng/shader/shvol/eng_shader_shvol_occluer.no_edge");
    EXPECT_EQ(msgs.errors[0].msg.m_Text,
              "[0:]Object \"[1]\" has no edge information required for shadow volume calculation.");
}

TEST_F(ShVolGeomTest, APointAtTheLightStaysWhereItIs) {
    const MeshData cube = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const v3d_CEngShVolVolume* v = Build(cube, {1, 1, 1}, 5);
    ASSERT_NE(v, nullptr);
    for (const Vec3& p : v->points) EXPECT_TRUE(p.IsFinite());
    const Vec3* box = ShVol_BuildBoxVolume(*stack, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}, 5);
    for (int k = 0; k < kShVolBoxPoints; ++k) EXPECT_TRUE(box[k].IsFinite()) << k;
}

TEST_F(ShVolGeomTest, VolumesBeyondSixteenBitsOfPointsGetWideIndices) {
    // 2000 cubes side by side: 72,000 copies, more than 16-bit indices reach.
    MeshData many;
    for (int c = 0; c < 2000; ++c) {
        const MeshData cube = BoxMesh({3.0f * float(c), 0, 0}, {3.0f * float(c) + 1, 1, 1});
        const auto first = static_cast<std::uint16_t>(many.points.size());
        many.points.insert(many.points.end(), cube.points.begin(), cube.points.end());
        for (const std::uint16_t i : cube.indices) many.indices.push_back(static_cast<std::uint16_t>(first + i));
    }
    many.centre = {3000, 0.5f, 0.5f};
    many.half = {3000, 0.5f, 0.5f};
    many.Link();
    const v3d_CEngShVolVolume* v = Build(many, {1000, 0.5f, 50}, 5);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->points.size(), 72000u);
    EXPECT_TRUE(v->indices16.empty());
    std::uint32_t largest = 0;
    for (const std::uint32_t i : v->indices32) largest = std::max(largest, i);
    EXPECT_GT(largest, 65535u);
    EXPECT_TRUE(IsWatertight(*v));
    const v3d_CDrvGfxDrawRec* rec = ShVol_MeshPaint("big", *stack, 0, v);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->indices.elems.type, v3d_DrvGfxElem::UInt32);
    EXPECT_EQ(rec->indices.elems.elemSize, 4);
}

TEST_F(ShVolGeomTest, BoxVolumesAreWatertightAndHoldTheirExtrudedBound) {
    const Vec3 lights[] = {{0, 0, 10}, {5, 6, 7}, {-3, 0.5f, 0.25f}, {0, -20, 1}};
    const Vec3 centre{1, 2, 3};
    const Vec3 x{2, 0, 0};
    const Vec3 y{0, 1, 0};
    const Vec3 z{0, 0, 0.5f};
    for (const Vec3& light : lights) {
        const Vec3* p = ShVol_BuildBoxVolume(*stack, centre, x, y, z, light, 4);
        EXPECT_TRUE(IsWatertight({p, std::size_t(kShVolBoxPoints)}, kShVolBoxIndices,
                                 [](int i) { return kShVolBoxIndexTable[i]; }))
            << light.x << " " << light.y << " " << light.z;
        Vec3 c;
        Vec3 h;
        ShVol_ExtrudedBound(c, h, centre, {2, 1, 0.5f}, light, 4);
        for (int k = 0; k < kShVolBoxPoints; ++k) {
            for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(p[k][a] - c[a]), h[a] + 1e-4f) << k << " axis " << a;
        }
    }
}

TEST(ShVolBoundTest, ExtrudedBoundMovesTheFacesBeyondTheLightBySlantedLengths) {
    Vec3 c;
    Vec3 h;
    ShVol_ExtrudedBound(c, h, {0, 0, 0}, {1, 1, 1}, {0, 0, 10}, 2);
    // z: the light is beyond the top, so only the bottom moves, by the full length (straight below).
    // x and y: the light lies 9 outside the z slab, so each side moves by 2 / sqrt(1 + 81).
    const float side = 1 + 2 / std::sqrt(82.0f);
    EXPECT_FLOAT_EQ(c.z, -1);
    EXPECT_FLOAT_EQ(h.z, 2);
    EXPECT_FLOAT_EQ(c.x, 0);
    EXPECT_FLOAT_EQ(h.x, side);
    EXPECT_FLOAT_EQ(h.y, side);
}

TEST(ShVolBoundTest, ExtrusionLengthIsTheSmallerOfTheAbsoluteAndTheScaledRelativeLength) {
    // Half diagonal 3 (2, 2, 1), rotation of squared length 4 (scale 4): 3 x 4 x 0.5 = 6.
    const v3d_CUtilQuat<float> scaled{0, 0, 0, 2};
    EXPECT_FLOAT_EQ(ShVol_ExtrusionLength({2, 2, 1}, scaled, 100, 0.5f), 6);
    EXPECT_FLOAT_EQ(ShVol_ExtrusionLength({2, 2, 1}, scaled, 5, 0.5f), 5);
    EXPECT_FLOAT_EQ(ShVol_ExtrusionLength({2, 2, 1}, scaled, 5, 0), 0);
}

TEST(ShVolClipTest, ClipCodesNameTheSidesAPointIsInside) {
    v3d_CUtilMat4x4<float> identity = v3d_CUtilMat4x4<float>::Identity();
    EXPECT_EQ(ShVol_ClipCodes(identity, {0, 0, 0}), 0x3F);
    EXPECT_EQ(ShVol_ClipCodes(identity, {2, 0, 0}), 0x3F & ~0x2);
    EXPECT_EQ(ShVol_ClipCodes(identity, {0, -3, 0.5f}), 0x3F & ~0x4);
    EXPECT_EQ(ShVol_ClipCodes(identity, {0, 0, 1}), 0x3F & ~0x20) << "on the plane is not inside";
}

}  // namespace
