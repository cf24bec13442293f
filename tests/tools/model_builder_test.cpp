/*
 * Follows a model from its source text through parsing and building to a loaded definition and the
 * meshes its instances answer queries with, and checks the edge links and collision trees made
 * from the same geometry. Small cases have results worked out by hand. The tree tests instead
 * compare with brute force over every triangle: MeetsBox clips each one against the query box, and
 * the triangles CollisionWalk reaches must include each one whose bounds overlap the box. Both
 * ways of failing are checked, a triangle missed and too many triangles returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "eng/model/model_fixture.h"
#include "mesh_links.h"
#include "mesh_trees.h"

namespace {

using Mat = v3d_CUtilMat4x4<float>;
using Triangle = std::array<Vec3, 3>;

// A cube of half extent 1 in frame 0 and 2 in frame 1; its top (+z) painted with slot 1, the rest with
// slot 0; outward faces counter-clockwise.
const char* kCube = R"(
model box
texture stone
texture moss
usage 0x19
frame 0
v -1 -1 -1 n 0 0 1 t 0 0
v  1 -1 -1 n 0 0 1 t 1 0
v  1  1 -1 n 0 0 1 t 1 1
v -1  1 -1 n 0 0 1 t 0 1
v -1 -1  1 n 0 0 1 t 0 0
v  1 -1  1 n 0 0 1 t 1 0
v  1  1  1 n 0 0 1 t 1 1
v -1  1  1 n 0 0 1 t 0 1
frame 1
v -2 -2 -2 n 0 0 1 t 0 0
v  2 -2 -2 n 0 0 1 t 2 0
v  2  2 -2 n 0 0 1 t 2 2
v -2  2 -2 n 0 0 1 t 0 2
v -2 -2  2 n 0 0 1 t 0 0
v  2 -2  2 n 0 0 1 t 2 0
v  2  2  2 n 0 0 1 t 2 2
v -2  2  2 n 0 0 1 t 0 2
f 0 2 1
f 0 3 2
f 4 5 6 1
f 4 6 7 1
f 0 1 5
f 0 5 4
f 2 3 7
f 2 7 6
f 1 2 6
f 1 6 5
f 0 4 7
f 0 7 3
)";

/// A grid of n by n quads over x and y from -10 to 10 with hills in z: many small triangles.
std::string Terrain(int n, std::uint32_t usage = 0x18) {
    // The usage is written in decimal here, while kCube writes it in hex; the parser takes both.
    // The lines carry no normals or texture coordinates, and the faces name no slot.
    std::string text = "model ground\nusage " + std::to_string(usage) + "\n";
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = -10 + 20.0f * float(i) / float(n);
            const float y = -10 + 20.0f * float(j) / float(n);
            // The tree query test repeats this height formula to set its large boxes near the
            // surface, so the two must change together.
            const float z = 2 * std::sin(x * 0.7f) * std::cos(y * 0.5f);
            text += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Vertices run along x first, n + 1 to a row. With n = 4, j = 1 and i = 2, a is 7 and
            // the quad's corners are 7, 8, 13 and 12. Both triangles use the diagonal from 7 to 13
            // and turn counter-clockwise seen from above.
            const int a = j * (n + 1) + i;
            text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 2) + "\n";
            text += "f " + std::to_string(a) + " " + std::to_string(a + n + 2) + " " + std::to_string(a + n + 1) + "\n";
        }
    }
    return text;
}

/// Whether the triangle, carried by the affine m, meets the box of half extents e around the origin:
/// what is left of it after clipping by the box's six planes.
bool MeetsBox(const Mat& m, const Triangle& tri, const Vec3& e) {
    const Triangle q = {m.MulPoint(tri[0]), m.MulPoint(tri[1]), m.MulPoint(tri[2])};
    // A triangle wholly beyond one face of the box is settled here, without clipping. The
    // comparisons are strict, so one that just touches the face goes on to the clipping.
    for (int axis = 0; axis < 3; ++axis) {
        if (q[0][axis] > e[axis] && q[1][axis] > e[axis] && q[2][axis] > e[axis]) return false;
        if (q[0][axis] < -e[axis] && q[1][axis] < -e[axis] && q[2][axis] < -e[axis]) return false;
    }
    std::vector<Vec3> poly(q.begin(), q.end());
    for (int axis = 0; axis < 3 && !poly.empty(); ++axis) {
        for (const float side : {1.0f, -1.0f}) {
            // Keep side * p[axis] <= e[axis].
            std::vector<Vec3> kept;
            // Walks the polygon's edges from a to b, the last one closing back to the first point,
            // and builds the part on the inner side of one plane. Once nothing is left the loop
            // has no rounds, so the remainder by poly.size() never divides by zero.
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const Vec3& a = poly[i];
                const Vec3& b = poly[(i + 1) % poly.size()];
                const float da = side * a[axis] - e[axis];
                const float db = side * b[axis] - e[axis];
                if (da <= 0) kept.push_back(a);
                // The distances to the plane give the crossing point: with da = -1 and db = 3 it
                // lies a quarter of the way from a to b. A point exactly on the plane is kept by
                // the line before, and the strict signs here stop it from being added twice.
                if ((da < 0 && db > 0) || (da > 0 && db < 0)) kept.push_back(a + (b - a) * (da / (da - db)));
            }
            poly = kept;
        }
    }
    return !poly.empty();
}

// Orders triangles by their corners' coordinates, first corner first, so that a std::set can hold
// them. Equality is exact: the same triangle listed from another corner, or moved by a rounding
// error, counts as a different one. Lookups therefore need points and corner order just as the
// model stores them.
struct TriangleLess {
    bool operator()(const Triangle& a, const Triangle& b) const {
        for (std::size_t k = 0; k < 3; ++k) {
            const auto ka = std::tie(a[k].x, a[k].y, a[k].z);
            const auto kb = std::tie(b[k].x, b[k].y, b[k].z);
            if (ka != kb) return ka < kb;
        }
        return false;
    }
};
using TriangleSet = std::set<Triangle, TriangleLess>;

// Turns the index list into corner positions, so triangles can be compared even where two meshes
// number their vertices differently. Repeated triangles fall together in the set. Testing i + 2
// against the size, instead of subtracting from it, keeps an empty list from wrapping the unsigned
// value.
TriangleSet TrianglesOf(const v3d_CEngModelMesh& mesh) {
    TriangleSet triangles;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        triangles.insert({mesh.points.data[mesh.indices[i]], mesh.points.data[mesh.indices[i + 1]],
                          mesh.points.data[mesh.indices[i + 2]]});
    }
    return triangles;
}

class ModelBuilderTest : public ModelTest {
protected:
    // Stores the built bytes under one fixed resource name and then creates the object by the form
    // file#object, for example built.smr#box. The model thus comes in through the resource
    // manager, as a file would, and not straight from the builder's memory.
    v3d_CUtilPtr<v3d_CEngModelStdModelDef> Built(const std::string& source, const char* object) {
        resMgr->Put("built.smr", BuiltModel(source));
        return Create((std::string("built.smr#") + object).c_str());
    }
};

TEST(ModelSourceTest, NamesTheLineOfTheFirstFault) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"v 0 0 0", "line 1: \"model <name>\" must come first"},
        {"model a\nv 0 0", "line 2: \"v\" needs 1 numbers"},
        {"model a\nv 0 0 x", "line 2: \"x\" is not a finite number"},
        {"model a\nv 0 0 0 q 1", "line 2: unknown vertex part \"q\""},
        {"model a\nv 0 0 0 n 0 0 1 n 0 0 1", "line 2: vertex part \"n\" given twice"},
        {"model a\nv 0 0 0 n 0 0 1\nv 1 0 0", "line 3: every vertex of a model has the same parts as its first"},
        {"model a\nframe 1\nv 0 0 0\nframe 1\n", "line 4: key times must ascend"},
        {"model a\nv 0 0 0\nframe 1\nv 0 0 0\nv 1 1 1", "line 5: a frame has more vertices than the first"},
        {"model a\nv 0 0 0\nv 1 0 0\nframe 1\nv 0 0 0\nf 0 1 1", "line 6: model \"a\": every frame gives every vertex"},
        {"model a\nv 0 0 0\nf 0 0 3\n", "line 3: model \"a\": vertex 3 does not exist"},
        {"model a\nv 0 0 0\nf 0 0 0\nf 0 0 3\nmodel b\nv 0 0 0\n", "line 4: model \"a\": vertex 3 does not exist"},
        {"model a\ntexture a.dds\nv 0 0 0\nf 0 0 0 1\n",
         "line 4: model \"a\": texture slot 1 does not exist (the model has 1 textures)"},
        {"model a\nv 0 0 0\nf 0 0 0 1",
         "line 3: model \"a\": texture slot 1 does not exist (the model has 0 textures)"},
        {"model a\nusage -1", "line 2: \"usage\" takes one unsigned number"},
        {"model a\nshade 1", "line 2: unknown keyword \"shade\""},
        {"model a\nmodel b", "line 2: model \"a\" has no vertices"},
    };
    for (const auto& c : cases) {
        const ModelSourceParse parse = ModelSource_Parse(c.text);
        EXPECT_EQ(parse.error, c.error) << c.text;
        // An error leaves the list empty, so a caller that overlooks the message has no half-read
        // model to build.
        EXPECT_TRUE(parse.models.empty()) << c.text;
    }
    const ModelSourceParse ok = ModelSource_Parse(
        "# a comment\nmodel a  # trailing\nusage 0x1f\nv 0 0 0\nf 0 0 0 2\ntexture a.dds\ntexture b.png\ntexture "
        "c.dds\n"
        "model plain\nv 0 0 0\nf 0 0 0\n");
    ASSERT_EQ(ok.error, "") << "textures may follow the faces, and slot 0 of a model without any is untextured";
    ASSERT_EQ(ok.models.size(), 2u);
    EXPECT_EQ(ok.models[0].usage, 0x1fu);
    // Slot 2 is the third texture, which the text names two lines after this face, so the slot
    // can't be checked as the face is read.
    EXPECT_EQ(ok.models[0].triangles[0].slot, 2);
}

TEST(ModelBuilderLimitsTest, RefusesWhatTheFileCannotHold) {
    std::vector<ModelSource> models(1);
    models[0].name = "big";
    models[0].frames.resize(1);
    // 21,846 triangles of three vertices make 65,538, two more than the limit. Every position (t,
    // k, 0) is different, so merging equal vertices can't bring the number down.
    for (int t = 0; t < 21846; ++t) {  // 65,538 vertices, none shared
        for (int k = 0; k < 3; ++k) models[0].frames[0].vertices.push_back({{float(t), float(k), 0}, {}, {}, {}});
        models[0].triangles.push_back({{3 * t, 3 * t + 1, 3 * t + 2}, 0});
    }
    EXPECT_EQ(ModelBuilder_Build(models).error, "model \"big\" needs more than 65536 vertices");
    // The vertices stay and just the triangles go, which sets up the "no triangles" case built
    // further down.
    models[0].triangles.clear();
    // One triangle 30,000 times: two packets, the second with its own copy of the three vertices.
    std::vector<ModelSource> many(1);
    many[0].name = "many";
    many[0].frames.resize(1);
    many[0].frames[0].vertices = {{{0, 0, 0}, {}, {}, {}}, {{1, 0, 0}, {}, {}, {}}, {{0, 1, 0}, {}, {}, {}}};
    // These triangles need 90,000 indices. The first packet takes 65,535 of them, which is 21,845
    // whole triangles, and the second the other 24,465, or 8,155 triangles. Each packet lists the
    // three vertices it uses, so the family counts 6 vertices although the source has 3.
    many[0].triangles.assign(30000, {{0, 1, 2}, 0});
    many[0].trees = false;
    const ModelBuild split = ModelBuilder_Build(many);
    ASSERT_EQ(split.error, "");
    // The counts lie three levels down: the data chunk, its first model, and that model's first
    // variant. The pointer leads into the chunk tree that split holds.
    const v3d_CUtilQlmChunk* variant = split.chunk->FindField("data")
                                           ->m_Chunks.GetAt(0)
                                           ->FindField("model_array")
                                           ->m_Chunks.GetAt(0)
                                           ->FindField("variant_array")
                                           ->m_Chunks.GetAt(0);
    auto ints = [&](const char* name) {
        const v3d_CUtilQlmField* field = variant->FindField(name);
        return std::vector<int>(field->m_Ints.GetData(), field->m_Ints.GetData() + field->m_Ints.GetCount());
    };
    EXPECT_EQ(ints("packet_vertex_count_array"), (std::vector<int>{3, 3}));
    EXPECT_EQ(ints("packet_idx_count_array"), (std::vector<int>{65535, 90000 - 65535}));
    EXPECT_EQ(ints("family_packet_count_array"), (std::vector<int>{2}));
    EXPECT_EQ(ints("family_vertex_count_array"), (std::vector<int>{6}));
    EXPECT_EQ(ModelBuilder_Build(models).error, "model \"big\" has no triangles");
    // The same input gives the same bytes.
    const std::vector<std::uint8_t> once = BuiltModel(kCube);
    EXPECT_EQ(BuiltModel(kCube), once);
    // Without this, two empty results would pass as equal.
    EXPECT_FALSE(once.empty());
}

// The builder's file answers its bound, its records per frame, its families and its collision data,
// and gives up its uploaded sources while the rest stays.
TEST_F(ModelBuilderTest, AModelOfTheBuilderLoadsAndAnswersItsQueries) {
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> box = Built(kCube, "box");
    ASSERT_TRUE(box);
    EXPECT_TRUE(rec.errors.empty());
    Vec3 centre;
    Vec3 half;
    // The half extent of 2 comes from frame 1; frame 0 alone would give 1.
    box->GetBound(centre, half, {}, true);
    EXPECT_EQ(centre, (Vec3{0, 0, 0}));
    EXPECT_EQ(half, (Vec3{2, 2, 2}));  // over both frames
    EXPECT_EQ(box->GetTexName(true, 1), "moss");
    EXPECT_EQ(box->GetMethodMask(true), v3d_EngModelMethod::Collision | v3d_EngModelMethod::Trace);
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = box->CreateInst();

    const float halfway = 0.5f;
    v3d_CEngModelQuery query;
    // The query refers to the key time by address and length, so the value is a named local that
    // is still there when Query runs.
    query.keyTimes = {&halfway, 1};
    const v3d_CEngModelMesh* mesh = inst->Query(mem, query);
    ASSERT_NE(mesh, nullptr);
    // Two families: the ten side and bottom triangles over all eight corners, the two top ones over
    // the four top corners, repeated.
    ASSERT_EQ(mesh->familyVertexCounts.size(), 2u);
    EXPECT_EQ(mesh->familyVertexCounts[0], 8);
    EXPECT_EQ(mesh->familyVertexCounts[1], 4);
    EXPECT_EQ(mesh->familyIndexCounts[0], 30);
    EXPECT_EQ(mesh->familyIndexCounts[1], 6);
    EXPECT_EQ(mesh->vertexCount, 12);
    ASSERT_EQ(mesh->texLayers.size(), 1u);
    EXPECT_EQ(mesh->texLayers[0].texIndexPerFamily[0], 0);
    EXPECT_EQ(mesh->texLayers[0].texIndexPerFamily[1], 1);
    // Indices count through the whole mesh and don't restart for each family. The variable first
    // is the family's lowest vertex and at runs on over all indices, so the first 30 must lie in 0
    // to 7 and the last 6 in 8 to 11.
    int first = 0;
    int at = 0;
    for (std::size_t f = 0; f < 2; ++f) {
        for (int i = 0; i < mesh->familyIndexCounts[f]; ++i, ++at) {
            EXPECT_GE(mesh->indices[std::size_t(at)], first);
            EXPECT_LT(mesh->indices[std::size_t(at)], first + mesh->familyVertexCounts[f]);
        }
        first += mesh->familyVertexCounts[f];
    }
    for (int v = 0; v < mesh->vertexCount; ++v) {
        // Halfway between the two frames every corner lies at 1.5 on each axis.
        EXPECT_FLOAT_EQ(std::fabs(mesh->points.data[v].x), 1.5f);
        EXPECT_FLOAT_EQ(std::fabs(mesh->points.data[v].z), 1.5f);
        // Texture coordinates are blended like the points: 0 in both frames stays 0, and 1 and 2
        // meet at 1.5.
        const float u = mesh->texLayers[0].coords.data[v].x;
        EXPECT_TRUE(u == 0 || u == 1.5f) << u;
    }
    // A closed mesh has no borders.
    EXPECT_EQ(mesh->borderCount, 0);
    ASSERT_NE(mesh->edgeValues, nullptr);

    // Collision: a box query at the cube's +x face finds its triangles.
    v3d_CEngModelQuery collision;
    collision.purpose = v3d_EngModelPurpose::Collision;
    collision.queryTransf = Mat::Identity();
    // The transform takes model space to the space of the box, whose centre is the origin. Moving
    // the model by -1 in x brings the face at x = 1, where frame 0 has it, to the box. That face
    // has two triangles, hence at least 6 indices; the tree may return more than the box touches.
    collision.queryTransf.At(0, 3) = -1;
    collision.queryExtents = {0.1f, 0.1f, 0.1f};
    const v3d_CEngModelMesh* hit = inst->Query(mem, collision);
    ASSERT_NE(hit, nullptr);
    EXPECT_GE(hit->indices.size(), 6u);
    EXPECT_FALSE(inst->GetCollisionTree(true).IsEmpty());

    // The uploaded texture coordinates go; the vector streams of two frames are blended per query and
    // stay, and so do the points collision reads, and the model's bound.
    box->AllowSourceRelease();
    // The definition gives its permission first, then the instance lets go of what it holds.
    inst->ReleaseSource();
    const v3d_CEngModelMesh* after = inst->Query(mem, {});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->texLayers[0].coords.data, nullptr);
    EXPECT_NE(after->normals.data, nullptr);
    EXPECT_NE(after->points.data, nullptr);
    // The mesh of the earlier collision query is read again here, so it has to outlast both the
    // later queries and the release.
    EXPECT_EQ(inst->Query(mem, collision)->indices.size(), hit->indices.size());
    box->GetBound(centre, half, {}, true);
    EXPECT_EQ(half, (Vec3{2, 2, 2}));
}

// With usage 0x1 and a single frame nothing needs the points or indices in memory after the
// release, whereas the cube above keeps its points for collision. The vertex count and the stamp
// of the index id stay as they were, so the mesh still tells its size and which index list it
// means, while the stamp of the points drops to 0.
TEST_F(ModelBuilderTest, APaintOnlyModelGivesUpItsPointsAndIndices) {
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> ground = Built(Terrain(4, 0x1), "ground");
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = ground->CreateInst();
    const v3d_CEngModelMesh* before = inst->Query(mem, {});
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->points.data, nullptr);
    ground->AllowSourceRelease();
    inst->ReleaseSource();
    const v3d_CEngModelMesh* after = inst->Query(mem, {});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->points.data, nullptr);
    EXPECT_TRUE(after->indices.empty());
    EXPECT_EQ(after->points.id.stamp, 0u);
    EXPECT_EQ(after->vertexCount, before->vertexCount);
    EXPECT_EQ(after->indexId.stamp, before->indexId.stamp);
}

TEST(MeshLinksTest, JoinsEdgesByPositionAndListsTheOpenOnes) {
    // A quad of two triangles sharing the edge from vertex 2 to vertex 0, worked out by hand.
    const std::vector<Vec3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const MeshLinks open = MeshLinks_Build(quad, std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3});
    // Each value belongs to the edge from that corner to the next. Corner 2 runs from vertex 2 to
    // vertex 0, and its partner is corner 4, the other triangle's corner at vertex 2; corner 3
    // likewise finds corner 0. The four open edges get -4 to -1 in the order they are listed, so
    // adding the number of open edges gives the place in the border list: -4 + 4 = 0 is the first
    // pair.
    EXPECT_EQ(open.edgeValues, (std::vector<std::int32_t>{-4, -3, 4, 0, -2, -1}));
    // The pairs are places in the index list, not vertices: 5, 3 is the edge from the last corner
    // back to the first of the second triangle.
    EXPECT_EQ(open.borderValues, (std::vector<std::int32_t>{0, 1, 1, 2, 4, 5, 5, 3}));

    // A cube whose faces have vertices of their own still closes, by position.
    const ModelSourceParse parse = ModelSource_Parse(kCube);
    ASSERT_EQ(parse.error, "");
    std::vector<Vec3> points;
    std::vector<std::uint16_t> indices;
    // Gives every corner a point of its own, 36 in all, so the indices share nothing and the links
    // have positions alone to go by.
    for (const ModelSourceTriangle& tri : parse.models[0].triangles) {
        for (const int c : tri.corners) {
            indices.push_back(std::uint16_t(points.size()));
            points.push_back(parse.models[0].frames[0].vertices[std::size_t(c)].position);
        }
    }
    const MeshLinks closed = MeshLinks_Build(points, indices);
    EXPECT_TRUE(closed.borderValues.empty());
    // Steps around within one triangle: from corner 5, next gives 3 and prev gives 4.
    auto next = [](std::size_t p) { return p - p % 3 + (p + 1) % 3; };
    auto prev = [](std::size_t p) { return p - p % 3 + (p + 2) % 3; };
    for (std::size_t p = 0; p < indices.size(); ++p) {
        // An open edge has a negative value, which becomes a huge number in this cast and so fails
        // the range check below.
        const auto q = std::size_t(closed.edgeValues[p]);
        ASSERT_LT(q, indices.size());
        EXPECT_NE(q / 3, p / 3) << p;
        // The neighbour's corner is at this corner's point, and its edge arrives from the next one's.
        EXPECT_EQ(points[indices[q]], points[indices[p]]) << p;
        EXPECT_EQ(points[indices[prev(q)]], points[indices[next(p)]]) << p;
    }
}

// Whatever the placement, scale and turn of the query box, the tree gives every triangle that meets
// the box, and for small boxes few others.
TEST_F(ModelBuilderTest, TheTreeQueryHoldsEveryTriangleInTheBoxAndFewOthers) {
    const v3d_CUtilPtr<v3d_CEngModelStdModelDef> ground = Built(Terrain(40), "ground");
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = ground->CreateInst();
    const v3d_CEngModelStdModelData::CVariant& variant = ground->GetData(true)->variants[0];
    std::vector<Triangle> all;
    for (std::size_t i = 0; i < variant.indices.size(); i += 3) {
        all.push_back({variant.points[variant.indices[i]], variant.points[variant.indices[i + 1]],
                       variant.points[variant.indices[i + 2]]});
    }
    ASSERT_EQ(all.size(), 3200u);
    // The fixed seed repeats the same boxes on each run, so the round number in a failure message
    // can be looked up. Adding or removing a draw shifts all the rounds after it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::size_t found = 0;
    for (int round = 0; round < 160; ++round) {
        // Large boxes anywhere near the ground, and tiny ones at a corner of some triangle, where a
        // triangle that sticks out of its node would be missed.
        const bool large = round % 4 == 0;
        // Reaches 1 beyond the ground's edge at 10, so some large boxes hang partly or wholly over
        // the side.
        const float x = 11 * unit(rng);
        const float y = 11 * unit(rng);
        // The step of 97 spreads the chosen triangles over the whole list instead of taking
        // neighbours in turn.
        const Triangle& some = all[std::size_t(round * 97) % all.size()];
        const Vec3 at = large ? Vec3{x, y, 2 * std::sin(x * 0.7f) * std::cos(y * 0.5f) + 0.5f * unit(rng)}
                              : some[std::size_t(round) % 3];
        const v3d_CUtilQuat<float> turn = v3d_CUtilQuat<float>{unit(rng), unit(rng), unit(rng), 1 + unit(rng)};
        // A third of the rounds keep the model's size and the others shrink it to between half and
        // full. The scale travels inside the quaternion: multiplying turn by the root of scale
        // over its squared length leaves a squared length equal to scale. The shift by -at is
        // applied before the turn, which puts the chosen point at the origin, where the box is
        // centred.
        const float scale = round % 3 == 0 ? 1 : 0.75f + unit(rng) * 0.25f;
        // The query space: the model turned and scaled about the box's centre.
        const v3d_CUtilTranslQuat<float> toQuery =
            v3d_CUtilTranslQuat<float>{{}, turn * (std::sqrt(scale / turn.GetSquaredLength()))}.Concat(
                {-at, {0, 0, 0, 1}});
        // The query and MeetsBox take the same matrix, so both judge the triangle in one space:
        // the turn with its scale in the upper 3 by 3 part, the shift in the last column.
        Mat m = Mat::Identity();
        const v3d_CUtilMat3x3<float> r = toQuery.q.ToMatrix3();
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) m.At(i, k) = r.At(i, k);
        }
        m.At(0, 3) = toQuery.t.x;
        m.At(1, 3) = toQuery.t.y;
        m.At(2, 3) = toQuery.t.z;
        v3d_CEngModelQuery query;
        query.purpose = round % 2 == 0 ? v3d_EngModelPurpose::Collision : v3d_EngModelPurpose::Trace;
        query.queryTransf = m;
        query.queryExtents = large ? Vec3{0.6f, 0.4f + 0.3f * unit(rng), 0.5f} : Vec3{0.01f, 0.02f, 0.01f};
        const v3d_CEngModelMesh* mesh = inst->Query(mem, query);
        ASSERT_NE(mesh, nullptr);
        // The lookup below is by exact position, so it also relies on the query returning points
        // in model space and not carried into the box's space.
        const TriangleSet gathered = TrianglesOf(*mesh);
        for (const Triangle& tri : all) {
            if (MeetsBox(m, tri, query.queryExtents)) {
                ++found;
                EXPECT_TRUE(gathered.count(tri) == 1) << "round " << round;
            }
        }
        // Returning the whole mesh would satisfy the check above, so the result must also stay
        // under 320 of the 3,200 triangles.
        EXPECT_LT(gathered.size(), all.size() / 10) << "round " << round;
    }
    EXPECT_GT(found, 600u);  // the boxes did meet the ground
}

/// The triangles a stackless walk of the collision tree tests for a box: every leaf whose box meets it.
std::set<std::array<std::int32_t, 3>> CollisionWalk(const MeshCollisionTree& tree, const Vec3& lo, const Vec3& hi) {
    // Boxes are stored as 16-bit steps from one origin, with a single step size for all three
    // axes.
    const float s = tree.scaleAndOffset[0];
    const Vec3 origin{tree.scaleAndOffset[1], tree.scaleAndOffset[2], tree.scaleAndOffset[3]};
    std::set<std::array<std::int32_t, 3>> tested;
    const std::size_t count = tree.nodeWords.size() / 4;
    // Nodes lie in depth-first order, four words each, and i moves forward by itself: there is no
    // increment here because each outcome below picks a different next node.
    for (std::size_t i = 0; i < count;) {
        const std::uint32_t* node = &tree.nodeWords[4 * i];
        bool meets = true;
        for (int axis = 0; axis < 3; ++axis) {
            // The low half of an axis word is the minimum and the high half the maximum. With an
            // origin of -10 and a step of 0.5, the word 0x00080002 covers -9 to -6.
            const float bmin = origin[axis] + s * float(node[axis] & 0xFFFF);
            const float bmax = origin[axis] + s * float(node[axis] >> 16);
            meets = meets && bmin <= hi[axis] && bmax >= lo[axis];
        }
        const bool leaf = (node[3] & 0x80000000u) != 0;
        // The lower 31 bits of the fourth word give the node to go on with after a miss, as an
        // index from the start of the tree. For a leaf that jump also has to clear its record,
        // which would otherwise be read as a node.
        if (!meets) {
            i = node[3] & 0x7FFFFFFFu;
            continue;
        }
        if (leaf) {
            // A leaf's record fills the next node's four words: first the number of triangles,
            // then where their indices start in the tree's own list.
            const std::uint32_t* record = node + 4;
            for (std::uint32_t t = 0; t < record[0]; ++t) {
                const std::size_t e = record[1] + 3 * t;
                tested.insert({tree.indices[e], tree.indices[e + 1], tree.indices[e + 2]});
            }
            // Steps over the leaf and its record; an inner node is followed directly by its first
            // child.
            i += 2;
        } else {
            i += 1;
        }
    }
    return tested;
}

TEST(MeshTreeTest, TheCollisionTreeCoversEveryTriangleOnceAndItsWalkFindsThoseInABox) {
    const ModelSourceParse parse = ModelSource_Parse(Terrain(30));
    ASSERT_EQ(parse.error, "");
    std::vector<Vec3> points;
    for (const ModelSourceVertex& v : parse.models[0].frames[0].vertices) points.push_back(v.position);
    std::vector<std::uint16_t> indices;
    for (const ModelSourceTriangle& tri : parse.models[0].triangles) {
        for (const int c : tri.corners) indices.push_back(std::uint16_t(c));
    }
    const MeshCollisionTree tree = MeshTree_Collision(points, indices);
    // A multiset, so that a triangle stored in two leaves shows up as a count of 2 instead of
    // vanishing. The equal sizes and the count of 1 for each source triangle together mean that
    // nothing is lost, doubled or invented, and that the corner order is kept.
    std::multiset<std::array<std::int32_t, 3>> stored;
    for (std::size_t e = 0; e + 2 < tree.indices.size(); e += 3) {
        stored.insert({tree.indices[e], tree.indices[e + 1], tree.indices[e + 2]});
    }
    ASSERT_EQ(stored.size(), indices.size() / 3);
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        EXPECT_EQ(stored.count({indices[i], indices[i + 1], indices[i + 2]}), 1u);
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int round = 0; round < 40; ++round) {
        const Vec3 c{10 * unit(rng), 10 * unit(rng), 2 * unit(rng)};
        const Vec3 e{0.3f + 0.2f * unit(rng), 0.5f, 0.4f};
        const Vec3 lo = c - e;
        const Vec3 hi = c + e;
        const auto tested = CollisionWalk(tree, lo, hi);
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            // Bounds of the triangle itself. The boxes of its leaf and of all nodes above must
            // enclose them, also after being rounded to 16-bit steps, so if these bounds meet the
            // query box the walk has to arrive at the triangle.
            Vec3 tlo = points[indices[i]];
            Vec3 thi = tlo;
            for (int k = 1; k < 3; ++k) {
                const Vec3& p = points[indices[i + std::size_t(k)]];
                tlo = {std::min(tlo.x, p.x), std::min(tlo.y, p.y), std::min(tlo.z, p.z)};
                thi = {std::max(thi.x, p.x), std::max(thi.y, p.y), std::max(thi.z, p.z)};
            }
            const bool overlaps =
                tlo.x <= hi.x && thi.x >= lo.x && tlo.y <= hi.y && thi.y >= lo.y && tlo.z <= hi.z && thi.z >= lo.z;
            if (overlaps) {
                EXPECT_EQ(tested.count({indices[i], indices[i + 1], indices[i + 2]}), 1u) << "round " << round;
            }
        }
        // Shows that the walk really skips subtrees: fewer than 450 of the 1,800 triangles may be
        // tested.
        EXPECT_LT(tested.size(), indices.size() / 3 / 4);
    }
}

}  // namespace
