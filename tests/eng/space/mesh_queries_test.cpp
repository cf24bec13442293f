// Skinning and the exact segment and point tests on single geometry records, against values worked
// out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eng/space/mesh_tests.h"
#include "eng/space/skinning.h"
#include "eng/space/space_scene.h"

namespace {

using Quat = v3d_CUtilQuat<float>;
using Vec4 = v3d_CUtilVec4<float>;

// The tolerance is needed because the quarter turn's angle is rounded, so a coordinate that should
// be 0 comes out merely close to it.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Four vertices at (1, 0, 0) in two packets of two, over three bones.
struct SkinCase {
    std::vector<Vec3> points{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    std::vector<Vec3> normals{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    std::vector<Vec4> weights;
    std::vector<std::int32_t> slots;
    // The bone tables of the packets one after another, cut up by tableSizes: {0, 1} for packet 0
    // and {2, 1} for packet 1. A slot is an index into its own packet's table.
    std::vector<std::uint16_t> boneIndices{0, 1, 2, 1};
    std::vector<std::uint16_t> vertexCounts{2, 2};
    std::vector<std::uint16_t> tableSizes{2, 2};
    // Bone 0 moves by (0, 5, 0); bone 1 turns a quarter about z; bone 2 moves by (0, 0, 7).
    Transf bones[3] = {{{0, 5, 0}, Quat::Identity()},
                       {{0, 0, 0}, Quat::FromAxisAngle({0, 0, 1}, 1.5707964f)},
                       {{0, 0, 7}, Quat::Identity()}};

    // The record borrows the arrays, so the SkinCase has to stay alive and its vectors unchanged
    // while the record is in use; the tests therefore set the case up first. The non-zero stamps
    // let a test see that skinning clears them.
    v3d_CEngModelMesh Record() {
        v3d_CEngModelMesh m;
        m.vertexCount = static_cast<int>(points.size());
        m.points.id.stamp = 7;
        m.points.data = points.data();
        m.normals.id.stamp = 8;
        m.normals.data = normals.data();
        m.boneCount = 3;
        m.boneWeights.data = weights.data();
        // Four slots per vertex, held flat. When slots stays empty the record has no subscripts,
        // and weight k then goes to slot k.
        if (!slots.empty()) m.boneSubscripts.data = reinterpret_cast<const std::int32_t(*)[4]>(slots.data());
        m.boneIndices = boneIndices;
        m.packetVertexCounts = vertexCounts;
        m.packetBoneIndexCounts = tableSizes;
        m.boneTransforms = bones;
        return m;
    }
};

TEST(SkinningTest, VerticesBlendTheirBonesPacketByPacket) {
    SkinCase c;
    // Packet 0 maps slots 0, 1 to bones 0, 1; packet 1 maps them to bones 2, 1.
    c.weights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    v3d_CUtilMemStackStd stack;
    // The skinned copy is made on this stack, so the frame must stay open as long as the copy is
    // read.
    v3d_CUtilMemStackFrame frame(stack);
    const v3d_CEngModelMesh record = c.Record();
    const v3d_CEngModelMesh* skinned = v3d_EngSkinGeometry(stack, &record);
    ASSERT_NE(skinned, &record);
    ExpectNear(skinned->points.data[0], {1, 5, 0}, "bone 0");
    ExpectNear(skinned->points.data[1], {0.5f, 3, 0}, "half (1, 5, 0), half (0, 1, 0)");
    ExpectNear(skinned->points.data[2], {1, 0, 7}, "packet 1, slot 0 is bone 2");
    ExpectNear(skinned->points.data[3], {0, 1, 0}, "packet 1, slot 1 is bone 1");
    ExpectNear(skinned->normals.data[3], {0, 1, 0}, "normals turn");
    ExpectNear(skinned->normals.data[0], {1, 0, 0}, "but do not move");
    EXPECT_EQ(skinned->points.id.stamp, 0u) << "a skinned stream is transient";
    EXPECT_EQ(skinned->normals.id.stamp, 0u);
    EXPECT_EQ(c.points[0], (Vec3{1, 0, 0})) << "the source is untouched";
}

TEST(SkinningTest, SlotQuadsRepeatAndZeroWeightsKeepTheLastTransform) {
    SkinCase c;
    c.vertexCounts = {3, 1};
    c.tableSizes = {3, 3};
    c.boneIndices = {0, 1, 2, 0, 1, 2};
    // The first vertex has no weight at all: it stays where it is. The second names bones 2 and 0;
    // the third repeats those slots. The fourth starts the next packet with no weight, which keeps the
    // transform computed last.
    c.weights = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}};
    // A quad that starts with -1 names no slots of its own and takes those of the vertex before.
    // Vertex 2 thus reuses {2, 0}; its weights {0, 1, 0, 0} pick the second name, slot 0, which
    // the table maps to bone 0.
    c.slots = {-1, -1, -1, -1, 2, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    const v3d_CEngModelMesh record = c.Record();
    const v3d_CEngModelMesh* skinned = v3d_EngSkinGeometry(stack, &record);
    ExpectNear(skinned->points.data[0], {1, 0, 0}, "the identity before any blend");
    ExpectNear(skinned->points.data[1], {1, 0, 7}, "slot 0 is bone 2");
    ExpectNear(skinned->points.data[2], {1, 5, 0}, "repeated slots: slot 1 is bone 0");
    ExpectNear(skinned->points.data[3], {1, 5, 0}, "no weight at the packet's start keeps the last blend");
}

TEST(SkinningTest, SlotsTablesAndBonesOutsideTheirArraysTakeNoPart) {
    SkinCase c;
    c.boneIndices = {0, 9};       // bone 9 does not exist
    c.tableSizes = {2, 60000};    // the second table runs past the bone indices
    c.vertexCounts = {2, 60000};  // and the second packet past the vertices
    // The weights are not evened out for bones that drop out: vertex 0 gets 0.5 × (1, 5, 0) =
    // (0.5, 2.5, 0), not (1, 5, 0).
    c.weights = {{0.5f, 0.5f, 0, 0}, {0.5f, 0, 0.5f, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    v3d_CUtilMemStackStd stack;
    v3d_CUtilMemStackFrame frame(stack);
    const v3d_CEngModelMesh record = c.Record();
    const v3d_CEngModelMesh* skinned = v3d_EngSkinGeometry(stack, &record);
    ExpectNear(skinned->points.data[0], {0.5f, 2.5f, 0}, "half of bone 0; bone 9 adds nothing");
    ExpectNear(skinned->points.data[1], {0.5f, 2.5f, 0}, "slot 2 is beyond the table");
    // Here there is a weight but no bone, so the blend is zero. A vertex without any weight would
    // keep the last blend instead.
    ExpectNear(skinned->points.data[2], {0, 0, 0}, "no table: nothing adds up");

    v3d_CEngModelMesh plain;
    EXPECT_EQ(v3d_EngSkinGeometry(stack, &plain), &plain) << "no weights: the record itself";
    EXPECT_EQ(v3d_EngSkinGeometry(stack, nullptr), nullptr);
}

// A unit square in the plane z = 0 at x, y from 0 to 1, its front facing +z.
TestMesh Square() {
    TestMesh m;
    // The corners run so that (B - A) × (C - B) = (1, 0, 0) × (0, 1, 0) = (0, 0, 1), which is the
    // front.
    m.AddQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    return m;
}

// Borrows the mesh's points, so the mesh must outlive the record.
v3d_CEngModelMesh Record(const TestMesh& m) {
    v3d_CEngModelMesh r;
    m.Bound(r.boundCentre, r.boundHalfExtents);
    r.vertexCount = static_cast<int>(m.points.size());
    r.points.data = m.points.data();
    r.indices = m.indices;
    return r;
}

TEST(MeshTestsTest, SegmentsMeetFrontFacesOnly) {
    const TestMesh square = Square();
    const v3d_CEngModelMesh r = Record(square);
    float t = 0;
    Vec3 n;
    // The result t is the fraction of the segment: from z = 3 to z = -1 is 4 long, and the square
    // is met after 3, hence 0.75.
    ASSERT_TRUE(v3d_EngSegmentHitsMesh(r, {0.25f, 0.5f, 3}, {0.25f, 0.5f, -1}, false, t, n));
    EXPECT_FLOAT_EQ(t, 0.75f);
    EXPECT_GT(n.z, 0);
    EXPECT_FALSE(v3d_EngSegmentHitsMesh(r, {0.25f, 0.5f, -1}, {0.25f, 0.5f, 3}, false, t, n)) << "from behind";
    EXPECT_FALSE(v3d_EngSegmentHitsMesh(r, {-1, 0.5f, 0}, {2, 0.5f, 0}, false, t, n)) << "along the plane";
    EXPECT_FALSE(v3d_EngSegmentHitsMesh(r, {0.25f, 0.5f, 3}, {0.25f, 0.5f, 1}, false, t, n)) << "short of it";
    EXPECT_FALSE(v3d_EngSegmentHitsMesh(r, {1.5f, 0.5f, 3}, {1.5f, 0.5f, -1}, false, t, n)) << "beside it";

    TestMesh two = Square();
    for (Vec3& p : two.points) p.z += 0;
    // Added after the square at z = 0, so its indices come later although the segment meets it
    // first, at (3 - 1) / 4 = 0.5. That lets the two modes give different answers.
    two.AddQuad({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1});
    const v3d_CEngModelMesh both = Record(two);
    ASSERT_TRUE(v3d_EngSegmentHitsMesh(both, {0.5f, 0.25f, 3}, {0.5f, 0.25f, -1}, false, t, n));
    EXPECT_FLOAT_EQ(t, 0.5f) << "the nearer of two";
    ASSERT_TRUE(v3d_EngSegmentHitsMesh(both, {0.5f, 0.25f, 3}, {0.5f, 0.25f, -1}, true, t, n));
    EXPECT_FLOAT_EQ(t, 0.75f) << "any hit: the first in index order";
}

TEST(MeshTestsTest, RecordsWithoutGeometryOrWithBadIndicesAreSurvived) {
    TestMesh square = Square();
    square.indices[1] = 99;  // the first triangle points outside the vertices
    v3d_CEngModelMesh r = Record(square);
    float t = 0;
    Vec3 n;
    EXPECT_FALSE(v3d_EngSegmentHitsMesh(r, {0.75f, 0.2f, 3}, {0.75f, 0.2f, -1}, false, t, n))
        << "the point lies only in the broken triangle";
    // This point lies in the other triangle: a bad index drops its own triangle and not the whole
    // record.
    EXPECT_TRUE(v3d_EngSegmentHitsMesh(r, {0.2f, 0.75f, 3}, {0.2f, 0.75f, -1}, false, t, n));
    r.points.data = nullptr;
    EXPECT_FALSE(v3d_EngSegmentHitsMesh(r, {0.2f, 0.75f, 3}, {0.2f, 0.75f, -1}, false, t, n));
    EXPECT_FALSE(v3d_EngPointInsideMesh(r, {0.2f, 0.75f, 0}));
}

TEST(MeshTestsTest, PointsInsideClosedGeometryAreInside) {
    const TestMesh box = TestMesh::Box({-1, -2, -3}, {1, 2, 3});
    const v3d_CEngModelMesh r = Record(box);
    // The second point lies 0.1 inside three faces at once and the fourth 0.1 beyond one, so both
    // answers are tried close to the surface.
    const struct {
        Vec3 p;
        bool inside;
    } cases[] = {{{0, 0, 0}, true},     {{0.9f, -1.9f, 2.9f}, true}, {{0.3f, 0.7f, -2.5f}, true},
                 {{1.1f, 0, 0}, false}, {{0, 0, 3.5f}, false},       {{0.5f, 0.5f, -3.5f}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(v3d_EngPointInsideMesh(r, c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;

    TestMesh inverted = box;
    // Swapping two indices of a triangle reverses its winding and so its normal. The surface is
    // still closed, and a count of crossings alone would still say inside, so the answer has to
    // depend on which way the faces look.
    for (std::size_t i = 0; i < inverted.indices.size(); i += 3)
        std::swap(inverted.indices[i], inverted.indices[i + 1]);
    EXPECT_FALSE(v3d_EngPointInsideMesh(Record(inverted), {0, 0, 0})) << "turned inside out";
}

}  // namespace
