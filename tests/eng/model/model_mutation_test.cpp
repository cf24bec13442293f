/*
 * Checks that a damaged model file is either refused or loads into something that can be read to
 * the end. Two sound images, one from a text rig and one from the builder, are mutated or cut, and
 * each result goes to LoadAndAsk, which loads it through a real factory and passes what it gets to
 * Exercise. Exercise puts out-of-range and ordinary questions to the definition and its instance,
 * before and after the sources are released. TouchRecord then walks the arrays of each answer by
 * the record's own counts, so a count that disagrees with its array turns into a bad read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/model/model_fixture.h"
#include "support/mutation.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;

// A rigged model of every kind of array the format has: bones with rest transforms, weights and
// subscripts, packets and families, two frames, reduction, classes, codes, edges, borders, the
// partition records, the bone-seal streams, a texture layer, a map layer and a tree, in two variants.
const char* kRig = R"(
format "vorak3d_std_model_runtime_3x2x1"
data {
  model_array {
    name "rig"
    bound 0. 0. 0. 2. 2. 2.
    subdiv_param 1 2 3 4 5 1
    bone_name_array "root" "tip"
    bone_full_transf_array 0. 0. 0. 0. 0. 0. 1.  0. 1. 0. 0. 0. 0. 1.
    tex_name_array "skin"
    map_ext_array 1. 2.
    variant_array {
      usage_mask 0x5f main_prec 0. next_prec 2.
      vertex_count 3 idx_array 0 1 2 bone_idx_array 0 1
      packet_vertex_count_array 3 packet_idx_count_array 3 packet_bone_idx_count_array 2 seal 1 0
      family_vertex_count_array 3 family_idx_count_array 3 family_bone_idx_count_array 2 family_packet_count_array 1
      key_array 0. 1.
      point_array 0. 0. 0. 1. 0. 0. 0. 1. 0.  0. 0. 1. 2. 0. 0. 0. 2. 0.
      normal_array 0. 0. 1. 0. 0. 1. 0. 0. 1.  0. 0. 1. 0. 0. 1. 0. 0. 1.
      tangentu_array 1. 0. 0. 1. 0. 0. 1. 0. 0.  1. 0. 0. 1. 0. 0. 1. 0. 0.
      color_array 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1. 1.  0. 0. 0. 1. 0. 0. 0. 1. 0. 0. 0. 1.
      bone_weight_array 1. 0. 0. 0. 0.5 0.5 0. 0. 0. 1. 0. 0.
      bone_subscr_array 0 0 0 0 0 1 0 0 1 1 1 1
      tex_layer_array { tex_idx_array 0 coord_array 0. 0. 1. 0. 0. 1.  0. 0. 1. 0. 0. 1. }
      map_layer { tex_idx_array 0 coord_array 0. 0. 1. 0. 0. 1.  0. 0. 1. 0. 0. 1. }
      red_array 0 0 2 coincide_idx_array 0 1 1 smooth_code_array 0 2 4
      edge_array -3 -2 -1 border_array 0 1 1 2 2 0
      layout_array 16777217 0
      aabb_scale_and_offset 0.01 0. 0. 0. aabb_nodes 0 0 0 -2147483646 1 0 0 0 aabb_vertices 0. 0. 0. 1. 0. 0. 0. 1. 0.
      aabb_indices 0 1 2
      bsp_array_int 1 2 3 4 5 6 bsp_array_float 1. 2. 3. 4.
      boneseal_point_array_0 0. 0. 0. 1. 0. 0. 0. 1. 0. 0. 0. 1.  0. 0. 0. 1. 0. 0. 0. 1. 0. 0. 0. 1.
      boneseal_index_array_0 0 0 0 0 1 1 1 1 2 2 2 2
    }
    { usage_mask 0x201 main_prec 1. vertex_count 1 key_array 0. point_array 0. 0. 0. }
  }
}
)";

// Five vertices form a square base and an apex: two triangles close the base and four make the
// sides. The second frame doubles every coordinate, so a blend between the frames has something to
// change.
const char* kBox = R"(
model box
usage 0x1d
texture stone
frame 0
v -1 -1 -1 n 0 0 1 c 1 0 0 1 t 0 0
v  1 -1 -1 n 0 0 1 c 1 0 0 1 t 1 0
v  1  1 -1 n 0 0 1 c 1 0 0 1 t 1 1
v -1  1 -1 n 0 0 1 c 1 0 0 1 t 0 1
v  0  0  1 n 0 0 1 c 1 0 0 1 t 0 0
frame 2
v -2 -2 -2 n 0 0 1 c 0 1 0 1 t 0 0
v  2 -2 -2 n 0 0 1 c 0 1 0 1 t 1 0
v  2  2 -2 n 0 0 1 c 0 1 0 1 t 1 1
v -2  2 -2 n 0 0 1 c 0 1 0 1 t 0 1
v  0  0  2 n 0 0 1 c 0 1 0 1 t 0 0
f 0 2 1
f 0 3 2
f 0 1 4
f 1 2 4
f 2 3 4
f 3 0 4
)";

// Volatile writes must be carried out, so the compiler cannot drop the reads whose results end up
// here. The sum itself means nothing.
volatile float g_sink = 0;

// Reads only the first byte of each element, which is enough to reach every element up to the last
// one.
template <class T>
void Touch(const T* data, std::size_t n) {
    // A null pointer stands for an absent stream, so callers may pass the full vertex count
    // without checking first.
    if (data == nullptr) return;
    for (std::size_t i = 0; i < n; ++i) g_sink = g_sink + float(reinterpret_cast<const unsigned char*>(&data[i])[0]);
}

/// Reads every array of the record within the counts the record gives, as its consumers do.
void TouchRecord(const v3d_CEngModelMesh* mesh) {
    // Null is a valid answer: a query gives it when no variant serves the purpose.
    if (mesh == nullptr) return;
    const auto vertices = std::size_t(mesh->vertexCount);
    const std::size_t families = mesh->familyVertexCounts.size();
    Touch(mesh->name, 1);
    // A failed ASSERT leaves this function only, so the rest of this record goes unread while
    // Exercise carries on with the next one.
    for (const std::uint16_t i : mesh->indices) {
        ASSERT_LT(i, mesh->vertexCount);
        // Indices can be present without points, so the pointer is tested before an offset is
        // added to it.
        if (mesh->points.data != nullptr) Touch(mesh->points.data + i, 1);
    }
    for (const auto* s : {&mesh->points, &mesh->normals, &mesh->tangentsU, &mesh->tangentsV}) Touch(s->data, vertices);
    Touch(mesh->colours.data, vertices);
    Touch(mesh->boneWeights.data, vertices);
    Touch(mesh->boneSubscripts.data, vertices);
    Touch(mesh->boneTransforms, std::size_t(mesh->boneCount));
    Touch(mesh->boneIndices.data(), mesh->boneIndices.size());
    for (const auto span : {mesh->packetVertexCounts, mesh->packetIndexCounts, mesh->packetBoneIndexCounts}) {
        Touch(span.data(), span.size());
    }
    for (const auto span :
         {mesh->familyVertexCounts, mesh->familyIndexCounts, mesh->familyBoneIndexCounts, mesh->familyPacketCounts}) {
        Touch(span.data(), span.size());
    }
    for (const v3d_CEngModelTexLayer& layer : mesh->texLayers) {
        Touch(layer.coords.data, vertices);
        // One texture index per family, not per vertex; the family count comes from
        // familyVertexCounts.
        Touch(layer.texIndexPerFamily, families);
    }
    Touch(mesh->mapLayer.coords.data, vertices);
    Touch(mesh->mapLayer.texIndexPerFamily, families);
    Touch(mesh->coincidenceClasses, vertices);
    // Classes are numbers below the class count. The rig's 0 1 1 for its three vertices needs a
    // count of at least 2.
    for (std::size_t v = 0; mesh->coincidenceClasses != nullptr && v < vertices; ++v) {
        ASSERT_LT(mesh->coincidenceClasses[v], mesh->coincidenceClassCount);
    }
    Touch(mesh->smoothingCodes, vertices);
    // One edge value per index: the rig has three of each.
    Touch(mesh->edgeValues, mesh->indices.size());
    // A border takes two values, so the rig's six make three borders.
    Touch(mesh->borderValues, 2 * std::size_t(mesh->borderCount));
    Touch(mesh->bspRecs.data(), mesh->bspRecs.size());
    for (const auto& s : mesh->bonesealPoints) Touch(s.data, vertices);
    for (const auto& s : mesh->bonesealIndices) Touch(s.data, vertices);
}

/// Reads the arrays it is given.
class TouchingWorld final : public v3d_CEngPhysWorld {
public:
    // Returns a nonzero id, because 0 is what AddCollisionShape answers when there is no shape.
    int CreateMeshShape(const v3d_CUtilStr&, const v3d_CUtilStr&, std::span<const Vec3> p,
                        std::span<const std::uint16_t> i) override {
        Touch(p.data(), p.size());
        Touch(i.data(), i.size());
        return 1;
    }
    void DestroyShape(int) override {}
    void DestroyBody(int) override {}
    int CreateBody(int, int, bool) override { return 0; }
    void SetBodyInput(int, const v3d_EngTranslQuatf&, std::span<const float>,
                      std::span<const v3d_EngTranslQuatf>) override {}
    void SetBodyState(int, const v3d_EngTranslQuatf&, const v3d_EngTranslQuatf&) override {}
    void GetBodyState(int, v3d_EngTranslQuatf&, v3d_EngTranslQuatf&) override {}
    void GetBodyTransfs(int, v3d_CUtilArray<v3d_EngTranslQuatf>&) override {}
    void Step(float, v3d_CUtilArray<int>&) override {}
};

void Exercise(v3d_CEngModelStdModelDef& def, v3d_CUtilMemStack& mem) {
    Vec3 centre;
    Vec3 half;
    def.GetBound(centre, half, {}, true);
    // These three loops run from -1 to the count itself, so both ends are out of range: with two
    // bones the indices asked are -1, 0, 1 and 2.
    for (int b = -1; b <= def.GetBoneCount(true); ++b) def.GetBoneName(true, b);
    for (int t = -1; t <= def.GetTexCount(true); ++t) def.GetTexName(true, t);
    for (int e = -1; e <= def.GetMapExtCount(true); ++e) def.GetMapExt(true, e);
    def.GetMethodMask(true);
    TouchingWorld world;
    def.AddCollisionShape(world);
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def.CreateInst();
    // The rotation is of unit length (0.36 + 0.64 = 1), and four transforms are more than the
    // rig's two bones need; with too few, every bone would get the identity.
    const std::vector<Transf> pose(4, Transf{{1, 2, 3}, {0, 0, 0.6f, 0.8f}});
    // For the rig's keys 0 and 1, 0.5 blends the two frames and 7 lies past the last key, which
    // gives the last frame.
    const float times[] = {0.5f, 7};
    // The first pass ends by releasing the sources, so the second puts the same 40 queries to a
    // model whose uploaded arrays are gone.
    for (int pass = 0; pass < 2; ++pass) {
        for (int purpose = 0; purpose <= 9; ++purpose) {
            for (const float time : times) {
                // Under the identity transform the scale is itself the precision: when painting, 0
                // picks the rig's first variant and 1.5 its second, whose main precision is 1.
                for (const float precision : {0.0f, 1.5f}) {
                    v3d_CEngModelQuery query;
                    query.purpose = v3d_EngModelPurpose(purpose);
                    query.keyTimes = {&time, 1};
                    query.boneTransforms = pose;
                    query.queryTransf = v3d_CUtilMat4x4<float>::Identity();
                    query.queryExtents = {1, 1, 1};
                    query.detailScale = {precision, precision, precision};
                    TouchRecord(inst->Query(mem, query));
                }
            }
        }
        v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
        inst->EnumMeshes(meshes, mem);
        for (int i = 0; i < meshes.GetCount(); ++i) TouchRecord(meshes[i]);
        const v3d_CEngModelCollisionTree tree = inst->GetCollisionTree(true);
        // The pointer carries no length; when set, it leads to four floats.
        Touch(tree.scaleAndOffset, tree.scaleAndOffset != nullptr ? 4 : 0);
        Touch(tree.nodeWords.data(), tree.nodeWords.size());
        Touch(tree.vertices.data(), tree.vertices.size());
        Touch(tree.indices.data(), tree.indices.size());
        // Permission has to come first: without it ReleaseSource leaves the data in place.
        def.AllowSourceRelease();
        inst->ReleaseSource();
    }
}

/// Loads the bytes as a model file and asks both objects everything; reports are recorded, format
/// errors thrown.
void LoadAndAsk(std::span<const std::uint8_t> bytes) {
    // Declared before the factory, the recorder and the resource manager are destroyed after it,
    // so the handler and raw pointer in its environment stay valid throughout.
    MsgRecorder rec;
    const v3d_CUtilPtr<MemResMgr> resMgr = new MemResMgr;
    resMgr->Put("m.smr", {bytes.begin(), bytes.end()});
    const v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory = new v3d_CEngModelStdModelFactory;
    v3d_CEngObjFactoryEnv env;
    env.msgHandler = rec.Handler();
    env.resMgr = resMgr.Get();
    factory->SetEnv(env, "mutant");
    v3d_CUtilMemStackStd mem;
    const v3d_CUtilMemStackFrame frame(mem);
    // An intact image holds just one of these models, so the other name also tries a lookup that
    // finds nothing.
    for (const char* name : {"m.smr#rig", "m.smr#box"}) {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "mutant", "", name, nullptr, nullptr);
        // The cast gives null both when nothing was made and when the object is of another class.
        if (auto* def = dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get())) Exercise(*def, mem);
    }
}

std::vector<std::uint8_t> BinaryOf(const std::string& text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> in = new v3d_CUtilMemStream(nullptr, "rig", "rig");
    in->Write(int(text.size()), text.data());
    // Writing leaves the position at the end, so the stream is rewound before the chunk is loaded.
    in->SetPos(0);
    const v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmLoadChunk(nullptr, {}, in.Get(), false);
    return ModelBuilder_Store(tree.Get(), false);
}

// The images the damage starts from are sound.
TEST_F(ModelTest, TheIntactImagesLoadWithoutReports) {
    const struct {
        std::vector<std::uint8_t> file;
        const char* name;
        int vertices;
    } cases[] = {{BinaryOf(kRig), "rig.smr#rig", 3}, {BuiltModel(kBox), "box.smr#box", 5}};
    for (const auto& c : cases) {
        // Both file names are seven characters long, so this cuts "rig.smr" out of "rig.smr#rig".
        resMgr->Put(std::string(c.name).substr(0, 7), c.file);
        const v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Create(c.name);
        ASSERT_TRUE(def) << c.name;
        const v3d_CEngModelMesh* mesh = def->CreateInst()->Query(mem, {});
        ASSERT_NE(mesh, nullptr) << c.name;
        // Three vertices also show that the rig's first variant was chosen, since its second has
        // one.
        EXPECT_EQ(mesh->vertexCount, c.vertices) << c.name;
    }
    EXPECT_TRUE(rec.errors.empty());
}

TEST(ModelMutationTest, DamagedFilesAreSurvivedAndWhatLoadsCanBeAskedEverything) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> image;
        int cases;
    } images[] = {
        {"rig, binary", BinaryOf(kRig), 1000},
        {"box of the builder, binary", BuiltModel(kBox), 1000},
        {"rig, text", BytesOf(kRig), 300},
    };
    for (const auto& image : images) {
        ASSERT_FALSE(image.image.empty());
        const MutationReport report = RunMutations(image.image, 29, image.cases, LoadAndAsk);
        EXPECT_TRUE(report.failures.empty()) << image.what << ": " << report.Summary();
        // Guards against a loader that passes by refusing everything: more than 250 of 1000 cases,
        // or 75 of 300, must get through without throwing.
        EXPECT_GT(report.returned, image.cases / 4) << image.what << ": " << report.Summary();
    }
    // Cut files have no such minimum, as a loader may rightly refuse nearly every shortened image.
    const MutationReport cut = RunTruncations(BinaryOf(kRig), LoadAndAsk);
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
}

}  // namespace
