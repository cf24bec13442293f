#include "eng/interf/model_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "util/mem/mem_stack.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Mat = v3d_CUtilMat4x4<float>;

constexpr std::uint32_t kTris = v3d_EngModelTreeHasTriangles;
constexpr std::uint32_t kFirst = v3d_EngModelTreeHasFirstChild;
constexpr std::uint32_t kSecond = v3d_EngModelTreeHasSecondChild;
constexpr std::uint32_t kSplitX = v3d_EngModelTreeSplitX;

// The query space of a box of half extents e around a model point p: the model shifted by -p.
Mat Around(const Vec3& p) {
    Mat m = Mat::Identity();
    m.At(0, 3) = -p.x;
    m.At(1, 3) = -p.y;
    m.At(2, 3) = -p.z;
    return m;
}

// A bound of centre 0 and half extents 2, split at x = 0: the lower child (word 3) holds triangle 0 at
// x = -1.5, the upper child (word 5) triangle 1 at x = +1.5. Doubled, the child boxes span x from -3 to 1
// and from -1 to 3.
class ModelTreeTest : public ::testing::Test {
protected:
    ModelTreeTest() { mem.BeginFrame(); }
    ~ModelTreeTest() override { mem.EndFrame(); }

    v3d_CEngModelTreeSource Source() const {
        v3d_CEngModelTreeSource s;
        s.name = "rock";
        s.boundCentre = {0, 0, 0};
        s.boundHalfExtents = {2, 2, 2};
        s.layoutWords = words;
        s.points = points;
        s.indices = indices;
        return s;
    }
    const v3d_CEngModelMesh* Gather(const Mat& m, const Vec3& extents = {0.25f, 0.25f, 0.25f},
                                    const Vec3& detail = {}) {
        return v3d_EngModelTreeGather(mem, Source(), m, extents, detail);
    }
    // The x of each gathered triangle's first point, in gathered order.
    static std::vector<float> TriangleXs(const v3d_CEngModelMesh& mesh) {
        std::vector<float> xs;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) xs.push_back(mesh.points.data[mesh.indices[i]].x);
        return xs;
    }

    v3d_CUtilMemStackStd mem;
    std::vector<std::uint32_t> words = {kFirst | kSecond | kSplitX, 3, 5, kTris | 1, 0, kTris | 1, 3};
    std::vector<Vec3> points = {{-1.5f, 0, 0}, {-1.5f, 1, 0}, {-1.5f, 0, 1}, {1.5f, 0, 0}, {1.5f, 1, 0}, {1.5f, 0, 1}};
    std::vector<std::uint16_t> indices = {0, 1, 2, 3, 4, 5};
};

TEST_F(ModelTreeTest, GathersTheTrianglesOfTheNodesThatMeetTheQueryBox) {
    const struct {
        const char* what;
        Vec3 at;
        std::vector<float> xs;
    } cases[] = {
        {"both children reach x = 0.5 doubled", {0.5f, 0, 0}, {-1.5f, 1.5f}},
        {"only the upper child reaches 2.5", {2.5f, 0, 0}, {1.5f}},
        {"only the lower child reaches -2.5", {-2.5f, 0, 0}, {-1.5f}},
        {"beyond the root's doubled box", {4.5f, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        const v3d_CEngModelMesh* mesh = Gather(Around(c.at));
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(TriangleXs(*mesh), c.xs) << c.what;
    }
}

TEST_F(ModelTreeTest, TheAnswerIsOneFamilyOfNewPointsAndConsecutiveIndices) {
    const v3d_CEngModelMesh* mesh = Gather(Mat::Identity(), {10, 10, 10});
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->name, "rock");
    EXPECT_EQ(mesh->boundHalfExtents.x, 2);
    EXPECT_EQ(mesh->purpose, v3d_EngModelPurpose::None);
    ASSERT_EQ(mesh->vertexCount, 6);
    ASSERT_EQ(mesh->indices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh->indices[std::size_t(i)], i);
        EXPECT_EQ(mesh->points.data[i], points[std::size_t(i)]);
    }
    EXPECT_EQ(mesh->points.id.stamp, 0u);
    ASSERT_EQ(mesh->familyVertexCounts.size(), 1u);
    EXPECT_EQ(mesh->familyVertexCounts[0], 6);
    EXPECT_EQ(mesh->familyIndexCounts[0], 6);
    EXPECT_EQ(mesh->familyPacketCounts.size(), 1u);
    EXPECT_EQ(mesh->familyPacketCounts[0], 0);
    EXPECT_EQ(mesh->normals.data, nullptr);
}

TEST_F(ModelTreeTest, NodesSmallerThanTheDetailScaleOnEveryAxisAreSkipped) {
    // Doubled, the root is 4 wide on every axis, each child 2 along x and 4 across.
    const struct {
        Vec3 detail;
        std::size_t triangles;
    } cases[] = {
        {{0, 0, 0}, 2}, {{1.5f, 100, 100}, 2}, {{100, 4, 100}, 2}, {{3.5f, 100, 100}, 0}, {{5, 5, 5}, 0},
    };
    for (const auto& c : cases) {
        const v3d_CEngModelMesh* mesh = Gather(Mat::Identity(), {10, 10, 10}, c.detail);
        EXPECT_EQ(mesh->indices.size(), 3 * c.triangles) << c.detail.x << " " << c.detail.y;
    }
    // No query transform, no precision: nothing meets the query.
    EXPECT_EQ(Gather(Mat(), {10, 10, 10})->vertexCount, 0);
}

TEST_F(ModelTreeTest, BadWordsEndOnlyTheirNodeAndLoopsEnd) {
    const Mat all = Mat::Identity();
    const Vec3 wide{10, 10, 10};
    const struct {
        const char* what;
        std::vector<std::uint32_t> words;
        std::vector<float> xs;
    } cases[] = {
        {"a triangle reaching past the indices",
         {kFirst | kSecond | kSplitX, 3, 5, kTris | 1, 4, kTris | 1, 3},
         {1.5f}},
        {"a negative triangle position",
         {kFirst | kSecond | kSplitX, 3, 5, kTris | 1, 0xFFFFFFFFu, kTris | 1, 3},
         {1.5f}},
        {"a child outside the words", {kFirst | kSecond | kSplitX, 99, 5, kTris | 1, 0, kTris | 1, 3}, {1.5f}},
        {"triangle words cut off", {kFirst | kSplitX, 2, kTris | 2, 0}, {-1.5f}},
        {"a child word cut off", {kTris | kFirst | 1, 0}, {-1.5f}},
        {"a child naming the root", {kTris | kFirst | kSecond | 1, 0, 0, 0}, {-1.5f}},
        {"two children naming one node", {kFirst | kSecond, 3, 3, kTris | 1, 3}, {1.5f}},
        {"no words", {}, {}},
    };
    for (const auto& c : cases) {
        words = c.words;
        EXPECT_EQ(TriangleXs(*Gather(all, wide)), c.xs) << c.what;
    }
    // An index beyond the points spoils only the triangle's own node.
    words = {kFirst | kSecond | kSplitX, 3, 5, kTris | 1, 0, kTris | 1, 3};
    indices[4] = 6;
    EXPECT_EQ(TriangleXs(*Gather(all, wide)), std::vector<float>{-1.5f});
}

TEST_F(ModelTreeTest, PointsThatWouldOutgrowSixteenBitIndicesAreSharedBySourceVertex) {
    // One node repeating the first triangle: 21845 triangles fill indices 0 to 65534 with new points,
    // one more needs the points of the three source vertices shared.
    for (const std::uint32_t count : {21845u, 21846u}) {
        words.assign(1, kTris | count);
        words.resize(1 + count, 0);
        const v3d_CEngModelMesh* mesh = Gather(Mat::Identity(), {10, 10, 10});
        ASSERT_EQ(mesh->indices.size(), 3u * count);
        if (count == 21845u) {
            EXPECT_EQ(mesh->vertexCount, 65535);
            EXPECT_EQ(mesh->indices.back(), 65534);
        } else {
            EXPECT_EQ(mesh->vertexCount, 3);
            for (std::size_t i = 0; i < mesh->indices.size(); ++i) ASSERT_EQ(std::size_t(mesh->indices[i]), i % 3) << i;
        }
        EXPECT_EQ(mesh->points.data[mesh->indices.back()], points[2]);
    }
}

}  // namespace
