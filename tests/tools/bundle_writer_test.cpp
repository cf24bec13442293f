// The bundle writer's bundles read back by the game's bundle reader: every record the location's models
// hand out equals the standard model's it was made from (colours to the byte), the definitions answer
// alike, and collision queries gather the same triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "eng/interf/phys_world.h"
#include "eng/model/model_query.h"
#include "game/world/bundle_fixture.h"
#include "game/world/location_model.h"
#include "platform/temp_dir.h"
#include "sample_world.h"
#include "util/mem/mem_stack.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// A null stream becomes an empty vector, so a stream that is missing on one side only shows up as
// a difference instead of a read through null.
template <class T>
std::vector<T> Items(const T* data, int n) {
    return data != nullptr ? std::vector<T>(data, data + n) : std::vector<T>();
}
template <class T>
std::vector<T> Items(std::span<const T> s) {
    return {s.begin(), s.end()};
}

/// A collision query of the box around centre with half extents half, in model space.
v3d_CEngModelQuery BoxQuery(Vec3 centre, Vec3 half) {
    // The matrix takes the box to the cube from -1 to 1, which is why the extents below are all 1.
    // With centre 3.9 and half 0.2, x = 4.1 gives 20.5 - 19.5 = 1. No half extent may be 0.
    v3d_CEngModelQuery q;
    q.purpose = v3d_EngModelPurpose::Collision;
    auto& m = q.queryTransf;
    m.At(0, 0) = 1 / half.x;
    m.At(1, 1) = 1 / half.y;
    m.At(2, 2) = 1 / half.z;
    m.At(0, 3) = -centre.x / half.x;
    m.At(1, 3) = -centre.y / half.y;
    m.At(2, 3) = -centre.z / half.z;
    m.At(3, 3) = 1;
    q.queryExtents = {1, 1, 1};
    return q;
}

/// Keeps the collision mesh it is given.
class MeshWorld final : public v3d_CEngPhysWorld {
public:
    // Copies both spans, so the mesh outlives the caller's buffers. The 7 is an arbitrary shape id
    // that the collision test expects to get back from AddCollisionShape.
    int CreateMeshShape(const v3d_CUtilStr&, const v3d_CUtilStr&, std::span<const Vec3> p,
                        std::span<const std::uint16_t> i) override {
        points.assign(p.begin(), p.end());
        indices.assign(i.begin(), i.end());
        return 7;
    }
    // The remaining overrides do nothing; they are here only because the interface needs them.
    void DestroyShape(int) override {}
    void DestroyBody(int) override {}
    int CreateBody(int, int, bool) override { return 0; }
    void SetBodyInput(int, const v3d_EngTranslQuatf&, std::span<const float>,
                      std::span<const v3d_EngTranslQuatf>) override {}
    void SetBodyState(int, const v3d_EngTranslQuatf&, const v3d_EngTranslQuatf&) override {}
    void GetBodyState(int, v3d_EngTranslQuatf&, v3d_EngTranslQuatf&) override {}
    void GetBodyTransfs(int, v3d_CUtilArray<v3d_EngTranslQuatf>&) override {}
    void Step(float, v3d_CUtilArray<int>&) override {}

    /// The segment's first hit as a fraction of its length, or -1.
    float FirstHit(const Vec3& a, const Vec3& b) const {
        // -1 stands for no hit so far; it cannot be mistaken for a result, since accepted
        // fractions lie between 0 and 1.
        float best = -1;
        const Vec3 d = b - a;
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            // The triangle as one corner and two edges, for the Möller-Trumbore intersection that
            // follows.
            const Vec3 p0 = points[indices[t]], e1 = points[indices[t + 1]] - p0, e2 = points[indices[t + 2]] - p0;
            const Vec3 h = d.Cross(e2);
            const float det = e1.Dot(h);
            // Near 0 the segment runs parallel to the triangle or the triangle has no area, and
            // the divisions below would blow up. Taking the absolute value lets a triangle be hit
            // from either side.
            if (std::fabs(det) < 1e-9f) continue;
            const Vec3 s = a - p0;
            const float u = s.Dot(h) / det;
            const Vec3 q = s.Cross(e1);
            const float v = d.Dot(q) / det;
            // u and v place the hit within the triangle and f along the segment: going from z = 0
            // to z = -5, a face at z = -2 is met at f = 0.4.
            const float f = e2.Dot(q) / det;
            // The limits themselves count as hits, so a segment that crosses the edge shared by
            // two triangles does not slip between them.
            if (u < 0 || v < 0 || u + v > 1 || f < 0 || f > 1) continue;
            if (best < 0 || f < best) best = f;
        }
        return best;
    }

    std::vector<Vec3> points;
    std::vector<std::uint16_t> indices;
};

class BundleWriterTest : public ::testing::Test {
protected:
    // The block is global state: left in place, it would let the next test find this test's
    // models.
    void TearDown() override { world::LocationModel_SetBlock(nullptr); }

    // The stack handed to every mesh enumeration and query; each test opens a frame on it first.
    v3d_CUtilMemStackStd mem;
};

TEST_F(BundleWriterTest, TheBundlesModelsAnswerAsTheStandardModelsTheyWereMadeFrom) {
    const BundleBuild built = BundleOf({{"art/room.smr", kRoom}, {"art/lamp.smr", kLamp}}, "tex/");
    // The builder reports through a text, and an empty one means success. The bytes are worth
    // reading only then.
    ASSERT_EQ(built.error, "");
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(built.bytes, content, error)) << error;
    ASSERT_TRUE(content.block);
    // The shared texture is named once, in order of first use.
    ASSERT_EQ(content.names.size(), 2u);
    EXPECT_EQ(content.names[0], "tex/stone.dds");
    EXPECT_EQ(content.names[1], "tex/wood.dds");
    EXPECT_EQ(content.block->GetBuffersUsed(), 2);
    // Find takes no bundle as an argument, so the block has to be set before the first lookup.
    world::LocationModel_SetBlock(content.block);

    const v3d_EngModelStdDataMap room = StdModels(kRoom);
    // A reference into the model that the map holds, so room must stay alive as long as std is
    // used.
    const v3d_CEngModelStdModelData& std = *room.begin()->second;
    const v3d_CUtilPtr<world::ModelDef> def = world::ModelDef::Find("art/room.smr", "room");
    ASSERT_TRUE(def);
    // A model is looked up by file and name together: the lamp's file has no "room", although the
    // bundle does.
    EXPECT_FALSE(world::ModelDef::Find("art/lamp.smr", "room"));
    EXPECT_EQ(def->GetTexCount(true), 2);
    EXPECT_EQ(def->GetTexName(true, 1), "tex/wood.dds");
    // With two textures, index 2 is the first one past the end and gives an empty name.
    EXPECT_EQ(def->GetTexName(true, 2), "");
    EXPECT_EQ(def->GetMethodMask(true), std.methods);
    Vec3 c, h;
    def->GetBound(c, h, {}, true);
    EXPECT_EQ(c, std.boundCentre);
    EXPECT_EQ(h, std.boundHalfExtents);
    EXPECT_EQ(world::ModelDef::Find("art/lamp.smr", "lamp")->GetTexName(true, 0), "tex/wood.dds");

    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    const v3d_CUtilMemStackFrame frame(mem);
    v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> ours, theirs;
    inst->EnumMeshes(ours, mem);
    v3d_EngModelStdEnumMeshes(mem, std, theirs);
    ASSERT_EQ(ours.GetCount(), 1);
    ASSERT_EQ(theirs.GetCount(), 1);
    const v3d_CEngModelMesh& a = *ours[0];
    const v3d_CEngModelMesh& b = *theirs[0];
    // The streams are bare pointers, so their lengths come from the standard mesh: n items per
    // vertex stream, one edge value per index and two border values per border.
    const int n = b.vertexCount;
    EXPECT_EQ(a.vertexCount, n);
    EXPECT_EQ(a.purpose, v3d_EngModelPurpose::Paint);
    EXPECT_EQ(Items(a.indices), Items(b.indices));
    EXPECT_EQ(Items(a.familyVertexCounts), Items(b.familyVertexCounts));
    EXPECT_EQ(Items(a.familyIndexCounts), Items(b.familyIndexCounts));
    EXPECT_EQ(Items(a.packetVertexCounts), Items(b.packetVertexCounts));
    EXPECT_EQ(Items(a.points.data, n), Items(b.points.data, n));
    EXPECT_EQ(Items(a.normals.data, n), Items(b.normals.data, n));
    // The counts have to agree before layer 0 is read on both sides.
    ASSERT_EQ(a.texLayers.size(), b.texLayers.size());
    EXPECT_EQ(Items(a.texLayers[0].coords.data, n), Items(b.texLayers[0].coords.data, n));
    EXPECT_EQ(Items(a.texLayers[0].texIndexPerFamily, int(b.familyVertexCounts.size())),
              Items(b.texLayers[0].texIndexPerFamily, int(b.familyVertexCounts.size())));
    EXPECT_EQ(Items(a.edgeValues, int(b.indices.size())), Items(b.edgeValues, int(b.indices.size())));
    EXPECT_EQ(Items(a.borderValues, 2 * b.borderCount), Items(b.borderValues, 2 * b.borderCount));
    ASSERT_NE(a.colours.data, nullptr);
    // Colours are kept as bytes, so rounding may move a value by half a step, 0.5 / 255 or about
    // 0.002. The extra 1e-6 allows for float arithmetic.
    for (int i = 0; i < n; ++i) {
        for (float d : {a.colours.data[i].x - b.colours.data[i].x, a.colours.data[i].w - b.colours.data[i].w})
            EXPECT_LE(std::fabs(d), 0.5f / 255.0f + 1e-6f);
    }
    // Every stream has an identity of its own, which stays from one query to the next.
    EXPECT_NE(a.points.id.stamp, 0u);
    // Different sums prove that the two pairs of stamp and key differ.
    EXPECT_NE(a.points.id.stamp + a.points.id.key, a.normals.id.stamp + a.normals.id.key);
    v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> again;
    // A second enumeration of the same instance into a fresh array; the identity must not depend
    // on the call.
    inst->EnumMeshes(again, mem);
    EXPECT_EQ(again[0]->normals.id.stamp, a.normals.id.stamp);
    EXPECT_EQ(again[0]->normals.id.key, a.normals.id.key);
}

TEST_F(BundleWriterTest, CollisionQueriesGatherTheSameTrianglesAsTheStandardModel) {
    const BundleBuild built = BundleOf({{"room.smr", kRoom}});
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(built.bytes, content, error)) << error;
    world::LocationModel_SetBlock(content.block);
    const v3d_EngModelStdDataMap room = StdModels(kRoom);
    const v3d_CEngModelStdModelData& std = *room.begin()->second;
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = world::ModelDef::Find("room.smr", "room")->CreateInst();
    const v3d_CUtilMemStackFrame frame(mem);

    const struct {
        Vec3 centre, half;
    } boxes[] = {
        {{0, 0, -2}, {0.5f, 0.5f, 0.1f}},    // the floor only
        {{3.9f, 0, 0}, {0.2f, 0.2f, 0.2f}},  // one wall
        {{0, 0, 0}, {0.5f, 0.5f, 0.5f}},     // the empty middle
        {{-4, -3, -2}, {0.3f, 0.3f, 0.3f}},  // a corner of three faces
        {{0, 0, 0}, {5, 5, 5}},              // all
    };
    for (const auto& box : boxes) {
        const v3d_CEngModelQuery q = BoxQuery(box.centre, box.half);
        // Even for the box that touches nothing, both sides must return a mesh rather than null.
        const v3d_CEngModelMesh* ours = inst->Query(mem, q);
        const v3d_CEngModelMesh* theirs = v3d_EngModelStdQuery(mem, std, q);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(theirs, nullptr);
        // Stops the test on a mismatch, because the comparison of points below reads both streams
        // by their own counts.
        ASSERT_EQ(ours->vertexCount, theirs->vertexCount) << box.centre.x;
        EXPECT_EQ(Items(ours->points.data, ours->vertexCount), Items(theirs->points.data, theirs->vertexCount));
        EXPECT_EQ(Items(ours->indices), Items(theirs->indices));
        // The single family stays listed whatever the box leaves of its triangles.
        EXPECT_EQ(ours->familyIndexCounts.size(), 1u);
    }
    // 36 indices are 12 triangles, the whole room. The fixed number also catches the case where
    // both sides agree but gather too little.
    EXPECT_EQ(inst->Query(mem, BoxQuery({0, 0, 0}, {5, 5, 5}))->indices.size(), 36u);

    // The physics mesh is the same, and so is every segment's first hit.
    MeshWorld ours, theirs;
    // Getting MeshWorld's own id back shows that the definition passes on what CreateMeshShape
    // returned.
    EXPECT_EQ(world::ModelDef::Find("room.smr", "room")->AddCollisionShape(ours), 7);
    const v3d_CUtilPtr<v3d_CEngModelStdModelData> data = room.begin()->second;
    // The reference mesh goes in straight from the model's first variant, without the bundle in
    // between.
    theirs.CreateMeshShape({}, {}, {data->variants[0].points.data(), std::size_t(data->variants[0].vertexCount)},
                           {data->variants[0].indices.data(), data->variants[0].indices.size()});
    EXPECT_EQ(ours.points, theirs.points);
    EXPECT_EQ(ours.indices, theirs.indices);
    const std::pair<Vec3, Vec3> segments[] = {
        {{0, 0, 0}, {0, 0, -5}}, {{0, 0, 0}, {9, 0, 0}},    {{-1, 1, 1}, {3, -2, 3}},
        {{0, 0, 0}, {1, 1, 1}},  {{9, 9, 9}, {-9, -9, -9}},
    };
    int hits = 0;
    for (const auto& [a, b] : segments) {
        // Exact equality of floats is fair here: both sides run the same arithmetic on points and
        // indices just found equal.
        EXPECT_EQ(ours.FirstHit(a, b), theirs.FirstHit(a, b));
        // A hit at the very start has fraction 0, so the test is for at least 0, not for above it.
        hits += ours.FirstHit(a, b) >= 0 ? 1 : 0;
    }
    EXPECT_EQ(hits, 4);  // all but the one that stays inside
}

TEST_F(BundleWriterTest, TheSamplesCourtyardModelsBundleAndDrawTheSameVertices) {
    const SampleFiles files = SampleWorld_Meshes();
    ASSERT_FALSE(files.empty());
    // The name given here is the one the bundle files the models under; the lookups below use it
    // and not the path the mesh was read from.
    BundleFileIn in{"data/world/courtyard.smr", {}};
    // Fills in.models, which serves twice: as the builder's input and as the standard that the
    // bundle is compared with.
    ASSERT_EQ(BundleWriter_ReadModels(files[0].bytes, files[0].path, in.models), "");
    const BundleBuild built = BundleWriter_Build({in}, "data/world/tex/");
    ASSERT_EQ(built.error, "");
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(built.bytes, content, error)) << error;
    world::LocationModel_SetBlock(content.block);
    int compared = 0;
    for (const auto& [name, data] : in.models) {
        const v3d_CUtilPtr<world::ModelDef> def = world::ModelDef::Find(in.name, name.View());
        ASSERT_TRUE(def) << name.View();
        EXPECT_EQ(def->GetMethodMask(true), data->methods) << name.View();
        // One frame per model, inside the loop, so that the meshes of one pass are not kept for
        // the next.
        const v3d_CUtilMemStackFrame frame(mem);
        v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> ours, theirs;
        // The instance is a temporary that this statement lets go, while the meshes are read
        // further down, so they must not depend on it.
        def->CreateInst()->EnumMeshes(ours, mem);
        v3d_EngModelStdEnumMeshes(mem, *data, theirs);
        // Has to hold before the loop, which indexes both arrays with the same k.
        ASSERT_EQ(ours.GetCount(), theirs.GetCount()) << name.View();
        for (int k = 0; k < ours.GetCount(); ++k) {
            const int n = theirs[k]->vertexCount;
            ASSERT_EQ(ours[k]->vertexCount, n) << name.View();
            EXPECT_EQ(Items(ours[k]->indices), Items(theirs[k]->indices)) << name.View();
            EXPECT_EQ(Items(ours[k]->points.data, n), Items(theirs[k]->points.data, n)) << name.View();
            EXPECT_EQ(Items(ours[k]->normals.data, n), Items(theirs[k]->normals.data, n)) << name.View();
            for (std::size_t l = 0; l < theirs[k]->texLayers.size(); ++l)
                EXPECT_EQ(Items(ours[k]->texLayers[l].coords.data, n), Items(theirs[k]->texLayers[l].coords.data, n));
            ++compared;
        }
    }
    // Keeps the test from passing when the loop found next to nothing to compare.
    EXPECT_GE(compared, 3);
    EXPECT_GE(content.names.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // name begins with the folder given to the builder.
    EXPECT_EQ(std::string(content.names[0].View()).rfind("data/world/tex/", 0), 0u);
}

}  // namespace

// Takes one array at a time out of a good model and expects the builder to refuse it, then builds
// a model with colours that are not finite and reads it back.
TEST_F(BundleWriterTest, AModelTheBundleCannotHoldIsRefusedWithItsNameAndANaNColourIsWrittenAsZero) {
    using Variant = v3d_CEngModelStdModelData::CVariant;
    const struct {
        const char* what;
        void (*change)(Variant& v);
    } cases[] = {
        {"no point_array", [](Variant& v) { v.points.clear(); }},
        {"no family index counts", [](Variant& v) { v.familyIndexCounts.clear(); }},
        {"no family packet counts", [](Variant& v) { v.familyPacketCounts.clear(); }},
        {"no packet index counts", [](Variant& v) { v.packetIndexCounts.clear(); }},
        {"no family vertex counts",
         [](Variant& v) {
             // The other two family arrays go as well, so that all three still agree in length and
             // the refusal has to come from the missing families, not from a mismatch.
             v.familyVertexCounts.clear();
             v.familyIndexCounts.clear();
             v.familyPacketCounts.clear();
         }},
        {"no packet vertex counts",
         [](Variant& v) {
             // The packet index counts are cleared too, for the same reason.
             v.packetVertexCounts.clear();
             v.packetIndexCounts.clear();
         }},
    };
    for (const auto& c : cases) {
        // Made anew for each case, because the change edits the model in place. The map is const,
        // but the models it points to are not.
        const v3d_EngModelStdDataMap models = StdModels(kRoom);
        c.change(models.begin()->second->variants[0]);
        const BundleBuild built = BundleWriter_Build({{"art/room.smr", models}}, "");
        // A refusal gives no bytes at all, not a bundle without the bad model, and the error
        // quotes the model's name so that it can be found.
        EXPECT_TRUE(built.bytes.empty()) << c.what;
        EXPECT_NE(built.error.find("\"room\""), std::string::npos) << c.what << ": " << built.error;
    }

    // Everything the writer does write, the reader takes: a colour that is not a number becomes 0.
    const v3d_EngModelStdDataMap models = StdModels(kRoom);
    Variant& variant = models.begin()->second->variants[0];
    ASSERT_FALSE(variant.colours.empty());
    variant.colours[0].x = std::numeric_limits<float>::quiet_NaN();
    // Infinities end up at the nearer end of the colour range: the negative one reads back as 0,
    // the positive one below as 1.
    variant.colours[0].w = -std::numeric_limits<float>::infinity();
    variant.colours[1].x = std::numeric_limits<float>::infinity();
    const BundleBuild built = BundleWriter_Build({{"art/room.smr", models}}, "");
    ASSERT_EQ(built.error, "");
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(built.bytes, content, error)) << error;
    world::LocationModel_SetBlock(content.block);
    const v3d_CUtilPtr<world::ModelDef> def = world::ModelDef::Find("art/room.smr", "room");
    ASSERT_TRUE(def);
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    const v3d_CUtilMemStackFrame frame(mem);
    v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
    inst->EnumMeshes(meshes, mem);
    ASSERT_EQ(meshes.GetCount(), 1);
    ASSERT_NE(meshes[0]->colours.data, nullptr);
    // These compare exactly, without the half step allowed elsewhere, because 0 and 1 are the two
    // ends of the byte range and come back unchanged.
    EXPECT_EQ(meshes[0]->colours.data[0].x, 0.0f);
    EXPECT_EQ(meshes[0]->colours.data[0].w, 0.0f);
    EXPECT_EQ(meshes[0]->colours.data[1].x, 1.0f);
}

TEST_F(BundleWriterTest, TheToolsFileHoldsTheBundleAndAFileItCannotWriteIsReported) {
    const BundleBuild built = BundleWriter_Build({{"art/room.smr", StdModels(kRoom)}}, "");
    ASSERT_EQ(built.error, "");
    TempDir dir;
    // Like the builder, the file writer returns its error as text, empty on success.
    ASSERT_EQ(BundleWriter_WriteFile(dir.Path("room.bundle"), built.bytes), "");
    const std::string written = dir.ReadFile("room.bundle");
    // The file must hold the bundle's bytes and nothing more; they are converted because ReadFile
    // returns a string.
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), built.bytes);

    // A folder that is a plain file: nothing can be opened below it, and the file stays as it was.
    dir.WriteFile("plain", "not a folder");
    // The system refuses a path below a plain file whatever the user's rights, so this also fails
    // for an administrator, unlike a write-protected folder.
    const std::string error = BundleWriter_WriteFile(dir.Path("plain/room.bundle"), built.bytes);
    // The message must quote the full path that was asked for, not just the file's name.
    EXPECT_NE(error.find("cannot write \"" + dir.Path("plain/room.bundle") + "\""), std::string::npos) << error;
    EXPECT_EQ(dir.ReadFile("plain"), "not a folder");
}
