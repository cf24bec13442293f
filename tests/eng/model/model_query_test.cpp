#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/model/model_fixture.h"
#include "eng/model/model_query.h"

namespace {

using Mat = v3d_CUtilMat4x4<float>;
using Transf = v3d_CUtilTranslQuat<float>;

/// A query of the purpose whose precision is p: the identity transform resolves detail p on every axis.
v3d_CEngModelQuery AtPrecision(float p, v3d_EngModelPurpose purpose = v3d_EngModelPurpose::Paint) {
    v3d_CEngModelQuery query;
    query.purpose = purpose;
    query.queryTransf = Mat::Identity();
    query.detailScale = {p, p, p};
    return query;
}

class ModelQueryTest : public ModelTest {
protected:
    const v3d_CEngModelMesh* Query(const v3d_CEngModelQuery& query) { return m_inst->Query(mem, query); }
    void Use(const std::string& fileText) {
        // The old definition lets go of the file first, so that the new text is read.
        m_inst = nullptr;
        m_def = nullptr;
        m_def = Load(fileText);
        ASSERT_TRUE(m_def);
        m_inst = m_def->CreateInst();
    }
    v3d_CEngModelStdModelData& Data() { return *m_def->GetData(true); }

    v3d_CUtilPtr<v3d_CEngModelStdModelDef> m_def;
    v3d_CUtilPtr<v3d_CEngModelInst> m_inst;
};

TEST(ModelPrecisionTest, IsTheDetailScaleOverTheProjectedChangePerModelUnit) {
    // w = z: at the centre (0, 0, 2) a model unit along x or y moves the projected point by 1/2, along z
    // not at all, so the detail resolved is twice the scale on x and y.
    Mat perspective{};
    perspective.At(0, 0) = 1;
    perspective.At(1, 1) = 1;
    perspective.At(2, 2) = 1;
    perspective.At(3, 2) = 1;
    Mat scaled = Mat::Identity();
    scaled.At(0, 0) = 4;
    scaled.At(0, 1) = -4;  // x changes by |4| + |-4| per unit
    const struct {
        Mat m;
        Vec3 scale;
        Vec3 centre;
        float expected;
    } cases[] = {
        {perspective, {0.1f, 0.2f, 1}, {0, 0, 2}, 0.2f}, {perspective, {0.3f, 0.2f, 1}, {0, 0, 2}, 0.4f},
        {scaled, {1, 1, 1}, {5, 5, 5}, 0.125f},          {Mat{}, {1, 1, 1}, {0, 0, 0}, 0},
        {Mat::Identity(), {0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(v3d_EngModelStdPrecision(c.m, c.scale, c.centre), c.expected);
}

TEST_F(ModelQueryTest, ChoosesTheCoarsestVariantNotAboveThePrecision) {
    // Variants told apart by their vertex counts: 1 and 2 paint at main precision 1 and 2, 3 paints at 2
    // too, 4 serves shadows only.
    std::string variants;
    const struct {
        int usage;
        float main;
    } kVariants[] = {{1, 1}, {1, 2}, {1, 2}, {4, 0}};
    for (int i = 0; i < 4; ++i) {
        variants += "{ usage_mask " + std::to_string(kVariants[i].usage) + " main_prec " +
                    std::to_string(kVariants[i].main) + " vertex_count " + std::to_string(i + 1) + " key_array 0. }\n";
    }
    Use(ModelFileText("name \"m\"\nvariant_array " + variants));
    const struct {
        float precision;
        v3d_EngModelPurpose purpose;
        int vertices;
    } cases[] = {
        {0.5f, v3d_EngModelPurpose::Paint, 1},  // finer than every variant: the finest
        {1, v3d_EngModelPurpose::Paint, 1},     // exactly on a main precision
        {1.5f, v3d_EngModelPurpose::Paint, 1}, {2, v3d_EngModelPurpose::Paint, 2},  // two at 2: the earlier
        {50, v3d_EngModelPurpose::Paint, 2},   {0, v3d_EngModelPurpose::Paint, 1},
        {50, v3d_EngModelPurpose::Shadow, 4},  {50, v3d_EngModelPurpose::None, 2},  // every variant serves
    };
    for (const auto& c : cases) {
        const v3d_CEngModelMesh* mesh = Query(AtPrecision(c.precision, c.purpose));
        ASSERT_NE(mesh, nullptr) << c.precision;
        EXPECT_EQ(mesh->vertexCount, c.vertices) << c.precision;
    }
    EXPECT_EQ(Query(AtPrecision(1, v3d_EngModelPurpose::Collision)), nullptr);
}

TEST_F(ModelQueryTest, TheRecordNamesTheVariantsOwnPurpose) {
    const struct {
        int usage;
        v3d_EngModelPurpose purpose;
    } cases[] = {{0x5, v3d_EngModelPurpose::Shadow},
                 {0x1, v3d_EngModelPurpose::Paint},
                 {0x201, v3d_EngModelPurpose::Paint},
                 {0x208, v3d_EngModelPurpose::SimpleShadow},
                 {0x18, v3d_EngModelPurpose::None}};
    for (const auto& c : cases) {
        Use(VariantFileText("usage_mask " + std::to_string(c.usage) + "\nvertex_count 1\nkey_array 0."));
        v3d_CEngModelQuery query;
        query.purpose = v3d_EngModelPurpose::None;
        const v3d_CEngModelMesh* mesh = Query(query);
        ASSERT_NE(mesh, nullptr) << c.usage;
        EXPECT_EQ(mesh->purpose, c.purpose) << c.usage;
    }
}

// Vertex 1 moves along x from 0 to 10 to 30 over the keys 0, 1 and 3; its colour's red and its texture
// u follow alike.
const char* kThreeKeys =
    "usage_mask 1\nvertex_count 2\nfamily_vertex_count_array 2\nkey_array 0. 1. 3.\n"
    "point_array 0. 0. 0. 0. 0. 0.  0. 0. 0. 10. 0. 0.  0. 0. 0. 30. 0. 0.\n"
    "color_array 0. 0. 0. 1. 0. 0. 0. 1.  0. 0. 0. 1. 1. 0. 0. 1.  0. 0. 0. 1. 3. 0. 0. 1.\n"
    "tex_layer_array { coord_array 0. 0. 0. 0.  0. 0. 1. 0.  0. 0. 3. 0. }";

TEST_F(ModelQueryTest, BlendsTheTwoKeyFramesAroundTheKeyTime) {
    Use(VariantFileText(kThreeKeys));
    const v3d_CEngModelStdModelData::CVariant& variant = Data().variants[0];
    const struct {
        float time;
        float x;
        int frame;  // the frame handed out in place, -1 for a blend
    } cases[] = {
        {-1, 0, 0}, {0, 0, 0}, {0.5f, 5, -1}, {1, 10, 1}, {2, 20, -1}, {3, 30, 2}, {4, 30, 2},
    };
    for (const auto& c : cases) {
        v3d_CEngModelQuery query;
        query.keyTimes = {&c.time, 1};
        const v3d_CEngModelMesh* mesh = Query(query);
        ASSERT_NE(mesh, nullptr) << c.time;
        EXPECT_FLOAT_EQ(mesh->points.data[1].x, c.x) << c.time;
        EXPECT_FLOAT_EQ(mesh->colours.data[1].x, c.x / 10) << c.time;
        EXPECT_FLOAT_EQ(mesh->texLayers[0].coords.data[1].x, c.x / 10) << c.time;
        // Chosen or blended, the data serves this query only.
        EXPECT_EQ(mesh->points.id.stamp, 0u) << c.time;
        EXPECT_EQ(mesh->colours.id.owner, nullptr) << c.time;
        EXPECT_EQ(mesh->texLayers[0].coords.id.stamp, 0u) << c.time;
        if (c.frame >= 0) {
            EXPECT_EQ(mesh->points.data, variant.points.data() + 2 * c.frame) << c.time;
        }
    }
    // The model's own layer records keep their identity.
    EXPECT_NE(variant.layerRecords[0].coords.id.stamp, 0u);
    // Without key times the key time is 0.
    EXPECT_FLOAT_EQ(Query({})->points.data[1].x, 0);
}

TEST_F(ModelQueryTest, OneFrameIsHandedOutInPlaceWithItsStamps) {
    Use(
        VariantFileText("usage_mask 1\nvertex_count 3\nidx_array 0 1 2\nfamily_vertex_count_array 3\nkey_array 0.\n"
                        "point_array 0. 0. 0. 1. 0. 0. 0. 1. 0.\nnormal_array 0. 0. 1. 0. 0. 1. 0. 0. 1.\n"
                        "tex_layer_array { tex_idx_array 0 coord_array 0. 0. 1. 0. 0. 1. }"));
    const v3d_CEngModelStdModelData& data = Data();
    const v3d_CEngModelStdModelData::CVariant& variant = data.variants[0];
    const v3d_CEngModelMesh* first = Query({});
    const v3d_CEngModelMesh* second = Query({});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->points.data, variant.points.data());
    EXPECT_EQ(first->normals.data, variant.normals.data());
    EXPECT_EQ(first->indices.data(), variant.indices.data());
    EXPECT_EQ(first->texLayers.data(), variant.layerRecords.data());
    EXPECT_EQ(first->points.id.owner, &data);
    EXPECT_NE(first->points.id.stamp, 0u);
    EXPECT_NE(first->points.id.stamp, first->normals.id.stamp);
    EXPECT_EQ(second->points.id.stamp, first->points.id.stamp);
    EXPECT_EQ(second->indexId.stamp, first->indexId.stamp);
    EXPECT_EQ(first->variantStamp, second->variantStamp);
    // Absent streams have no data and no identity.
    EXPECT_EQ(first->tangentsU.data, nullptr);
    EXPECT_EQ(first->colours.id.stamp, 0u);
    EXPECT_EQ(first->boneTransforms, nullptr);

    v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
    m_inst->EnumMeshes(meshes, mem);
    ASSERT_EQ(meshes.GetCount(), 1);
    EXPECT_EQ(meshes[0]->points.data, variant.points.data());
}

// Two bones at rest: bone 0 moved by (1, 0, 0), bone 1 turned a quarter about z and moved by (0, 1, 0).
const char* kBones =
    "bone_name_array \"hip\" \"knee\"\n"
    "bone_full_transf_array 1. 0. 0. 0. 0. 0. 1.  0. 1. 0. 0. 0. 0.70710678 0.70710678";

TEST_F(ModelQueryTest, PosesBonesRelativeToTheirRestTransforms) {
    const Transf rest0{{1, 0, 0}, {0, 0, 0, 1}};
    const Transf rest1{{0, 1, 0}, {0, 0, 0.70710678f, 0.70710678f}};
    const Transf moved{{3, 0, 0}, {0, 0, 0, 1}};
    const struct {
        const char* what;
        const char* fields;
        std::vector<Transf> pose;
        Vec3 expected[2];  // where each bone's transform carries (1, 1, 0)
    } cases[] = {
        {"the rest pose is the identity", kBones, {rest0, rest1}, {{1, 1, 0}, {1, 1, 0}}},
        {"a moved bone moves by the difference", kBones, {moved, rest1}, {{3, 1, 0}, {1, 1, 0}}},
        {"too few transforms: all identities", kBones, {moved}, {{1, 1, 0}, {1, 1, 0}}},
        {"without rest transforms the pose is taken as it is",
         "bone_name_array \"hip\" \"knee\"",
         {moved, moved},
         {{4, 1, 0}, {4, 1, 0}}},
    };
    for (const auto& c : cases) {
        Use(VariantFileText("usage_mask 1\nvertex_count 1\nkey_array 0.", c.fields));
        v3d_CEngModelQuery query;
        query.boneTransforms = c.pose;
        const v3d_CEngModelMesh* mesh = Query(query);
        ASSERT_NE(mesh, nullptr) << c.what;
        ASSERT_NE(mesh->boneTransforms, nullptr) << c.what;
        EXPECT_EQ(mesh->boneCount, 2);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mesh->boneTransforms) % 16, 0u) << c.what;
        for (int b = 0; b < 2; ++b) {
            const Vec3 p = mesh->boneTransforms[b].TransformPoint({1, 1, 0});
            EXPECT_NEAR(p.x, c.expected[b].x, 1e-5f) << c.what << " bone " << b;
            EXPECT_NEAR(p.y, c.expected[b].y, 1e-5f) << c.what << " bone " << b;
            EXPECT_NEAR(p.z, c.expected[b].z, 1e-5f) << c.what << " bone " << b;
        }
    }
}

TEST_F(ModelQueryTest, MorphsTowardsTheReductionTargetsUpToTheNextPrecision) {
    // Vertex 1 at x = 4 reduces onto vertex 0 at 0; the morph runs from max(1, 0.75 * 2) = 1.5 to 2.
    const std::string file = VariantFileText(
        "usage_mask 1\nmain_prec 1.\nnext_prec 2.\nvertex_count 2\nkey_array 0.\n"
        "point_array 0. 0. 0. 4. 0. 0.\nred_array 0 0",
        "subdiv_param 0 0 0 0 0 1");
    Use(file);
    const struct {
        float precision;
        float x;
    } cases[] = {{1, 4}, {1.5f, 4}, {1.75f, 2}, {2, 0}, {2.5f, -4}};  // not clamped beyond the next precision
    for (const auto& c : cases) {
        const v3d_CEngModelMesh* mesh = Query(AtPrecision(c.precision));
        ASSERT_NE(mesh, nullptr);
        EXPECT_FLOAT_EQ(mesh->points.data[1].x, c.x) << c.precision;
        EXPECT_FLOAT_EQ(mesh->points.data[0].x, 0) << c.precision;
    }
    EXPECT_NE(Query(AtPrecision(1.75f))->points.data, Data().variants[0].points.data());
    EXPECT_EQ(Query(AtPrecision(1.75f))->points.id.stamp, 0u);

    // Both precisions at their default 0 leave nothing to morph over: the vertices stay finite.
    Use(VariantFileText("usage_mask 1\nvertex_count 2\nkey_array 0.\npoint_array 0. 0. 0. 4. 0. 0.\nred_array 0 0",
                        "subdiv_param 0 0 0 0 0 1"));
    const v3d_CEngModelMesh* mesh = Query(AtPrecision(3));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->points.data[1].x, 4);
}

TEST_F(ModelQueryTest, ChoiceBlendAndMorphTogetherGiveTheExpectedVertices) {
    // The coarse variant (main 10) is not chosen at 1.75; in the fine one vertex 1 runs from x = 4 to 8
    // over the keys, and at key time 0.5 (x = 6) it is morphed halfway onto vertex 0 at x = 2.
    Use(
        ModelFileText("name \"m\"\nvariant_array "
                      "{ usage_mask 1 main_prec 1. next_prec 2. vertex_count 2 key_array 0. 1. "
                      "point_array 2. 0. 0. 4. 0. 0.  2. 0. 0. 8. 0. 0. red_array 0 0 }"
                      "{ usage_mask 1 main_prec 10. vertex_count 1 key_array 0. point_array 9. 9. 9. }"));
    v3d_CEngModelQuery query = AtPrecision(1.75f);
    const float time = 0.5f;
    query.keyTimes = {&time, 1};
    const v3d_CEngModelMesh* mesh = Query(query);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount, 2);
    EXPECT_FLOAT_EQ(mesh->points.data[0].x, 2);
    EXPECT_FLOAT_EQ(mesh->points.data[1].x, 4);
    EXPECT_EQ(Query(AtPrecision(20))->vertexCount, 1);
}

TEST_F(ModelQueryTest, CollisionAndTraceQueriesOfAVariantWithATreeAnswerItsTriangles) {
    // The root (0xE000000) splits x and has both children: word 3 holds the triangle at x = -0.5, word 5
    // the one at x = 0.5; doubled, the upper child reaches from -0.5 to 1.5, the lower one to 0.5.
    Use(
        VariantFileText("usage_mask 0x59\nvertex_count 6\nidx_array 0 1 2 3 4 5\nkey_array 0.\n"
                        "point_array -0.5 0. 0. -0.5 0.5 0. -0.5 0. 0.5  0.5 0. 0. 0.5 0.5 0. 0.5 0. 0.5\n"
                        "layout_array 234881024 3 5 16777217 0 16777217 3"));
    v3d_CEngModelQuery query;
    query.queryTransf = Mat::Identity();
    query.queryTransf.At(0, 3) = -0.9f;  // a box around x = 0.9
    query.queryExtents = {0.1f, 0.1f, 0.1f};
    for (const v3d_EngModelPurpose purpose : {v3d_EngModelPurpose::Collision, v3d_EngModelPurpose::Trace}) {
        query.purpose = purpose;
        const v3d_CEngModelMesh* mesh = Query(query);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->indices.size(), 3u);  // only the upper child's triangle
        EXPECT_EQ(mesh->points.data[mesh->indices[0]].x, 0.5f);
        EXPECT_EQ(mesh->purpose, v3d_EngModelPurpose::None);
        EXPECT_EQ(mesh->points.id.stamp, 0u);
    }
    query.purpose = v3d_EngModelPurpose::PointTest;
    EXPECT_EQ(Query(query)->indices.size(), 6u);  // the whole variant
}

TEST_F(ModelQueryTest, ATreeOverAbsentOrBrokenDataGivesNoTriangles) {
    const struct {
        const char* what;
        const char* variant;
    } cases[] = {
        {"no points", "usage_mask 8\nvertex_count 3\nidx_array 0 1 2\nlayout_array 16777217 0"},
        {"no indices",
         "usage_mask 8\nvertex_count 3\nkey_array 0.\npoint_array 0. 0. 0. 1. 0. 0. 0. 1. 0.\n"
         "layout_array 16777217 0"},
        {"a node that is its own child, then a word outside",
         "usage_mask 8\nvertex_count 3\nidx_array 0 1 2\nkey_array 0.\npoint_array 0. 0. 0. 1. 0. 0. 0. 1. 0.\n"
         "layout_array 100663296 0 99"},
    };
    for (const auto& c : cases) {
        Use(VariantFileText(c.variant));
        v3d_CEngModelQuery query = AtPrecision(0, v3d_EngModelPurpose::Collision);
        query.queryExtents = {5, 5, 5};
        const v3d_CEngModelMesh* mesh = Query(query);
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_TRUE(mesh->indices.empty()) << c.what;
        EXPECT_EQ(mesh->vertexCount, 0) << c.what;
    }
}

/// Records what the model hands the physics world.
class ShapeWorld final : public v3d_CEngPhysWorld {
public:
    int CreateMeshShape(const v3d_CUtilStr& info, const v3d_CUtilStr& name, std::span<const Vec3> p,
                        std::span<const std::uint16_t> i) override {
        infoSeen = std::string(info.View());
        nameSeen = std::string(name.View());
        points.assign(p.begin(), p.end());
        indices.assign(i.begin(), i.end());
        return 7;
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

    std::string infoSeen;
    std::string nameSeen;
    std::vector<Vec3> points;
    std::vector<std::uint16_t> indices;
};

TEST_F(ModelQueryTest, TheCollisionShapeIsTheFirstCollisionVariantsFirstFrame) {
    Use(
        ModelFileText("name \"m\"\nvariant_array { usage_mask 1 vertex_count 1 key_array 0. point_array 9. 9. 9. }"
                      "{ usage_mask 8 vertex_count 3 idx_array 2 1 0 key_array 0. 1. "
                      "point_array 1. 0. 0. 2. 0. 0. 3. 0. 0.  5. 5. 5. 5. 5. 5. 5. 5. 5. }"));
    ShapeWorld world;
    EXPECT_EQ(m_def->AddCollisionShape(world), 7);
    EXPECT_EQ(world.infoSeen, "here");
    EXPECT_EQ(world.nameSeen, "f.smr");
    EXPECT_EQ(world.points, (std::vector<Vec3>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(world.indices, (std::vector<std::uint16_t>{2, 1, 0}));

    ShapeWorld none;
    Use(VariantFileText("usage_mask 1\nvertex_count 1\nkey_array 0.\npoint_array 0. 0. 0."));
    EXPECT_EQ(m_def->AddCollisionShape(none), 0);
    Use(VariantFileText("usage_mask 8\nvertex_count 1\nkey_array 0."));
    EXPECT_EQ(m_def->AddCollisionShape(none), 0);  // no geometry to give
    EXPECT_TRUE(none.points.empty());
}

TEST_F(ModelQueryTest, EnumeratesThePaintAndShadowVariantsInOrder) {
    Use(ModelFileText(
        "name \"m\"\nvariant_array { usage_mask 8 vertex_count 1 } { usage_mask 0x200 vertex_count 2 } "
        "{ usage_mask 2 vertex_count 3 } { usage_mask 4 vertex_count 4 } { usage_mask 1 vertex_count 5 }"));
    v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
    m_inst->EnumMeshes(meshes, mem);
    std::vector<int> counts;
    for (int i = 0; i < meshes.GetCount(); ++i) counts.push_back(meshes[i]->vertexCount);
    EXPECT_EQ(counts, (std::vector<int>{2, 4, 5}));
}

// A paint variant and a collision variant, each of one frame: releasing frees what the paint variant
// has uploaded and keeps what collision reads from the model, and the model's own data.
TEST_F(ModelQueryTest, ReleasesUploadedSourcesOnlyWhenAllowedAndKeepsWhatQueriesRead) {
    const std::string variant =
        "vertex_count 3 idx_array 0 1 2 packet_vertex_count_array 3 "
        "family_vertex_count_array 3 key_array 0. point_array 0. 0. 0. 1. 0. 0. 0. 1. 0. "
        "normal_array 0. 0. 1. 0. 0. 1. 0. 0. 1. bone_weight_array 1. 0. 0. 0. 1. 0. 0. 0. "
        "1. 0. 0. 0. tex_layer_array { coord_array 0. 0. 1. 0. 0. 1. }";
    Use(ModelFileText("name \"m\"\nbound 1. 1. 1. 2. 2. 2.\nbone_name_array \"b\"\nvariant_array { usage_mask 1 " +
                      variant + " } { usage_mask 8 " + variant + " }"));
    m_inst->ReleaseSource();
    v3d_CEngModelQuery paint;
    const v3d_CEngModelMesh* before = Query(paint);
    ASSERT_NE(before, nullptr);
    EXPECT_NE(before->points.data, nullptr);

    m_def->AllowSourceRelease();
    m_inst->ReleaseSource();
    const v3d_CEngModelMesh* painted = Query(paint);
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->points.data, nullptr);
    EXPECT_EQ(painted->normals.data, nullptr);
    EXPECT_EQ(painted->boneWeights.data, nullptr);
    EXPECT_EQ(painted->texLayers[0].coords.data, nullptr);
    EXPECT_TRUE(painted->indices.empty());
    EXPECT_TRUE(painted->packetVertexCounts.empty());
    // What stays: the counts, the families, the stamps that name the uploaded copies, and the model.
    EXPECT_EQ(painted->vertexCount, 3);
    EXPECT_EQ(painted->familyVertexCounts.size(), 1u);
    EXPECT_EQ(painted->indexId.stamp, before->indexId.stamp);
    EXPECT_EQ(m_def->GetBoneCount(true), 1);
    Vec3 centre;
    Vec3 half;
    m_def->GetBound(centre, half, {}, true);
    EXPECT_EQ(half, (Vec3{2, 2, 2}));

    v3d_CEngModelQuery collision;
    collision.purpose = v3d_EngModelPurpose::Collision;
    const v3d_CEngModelMesh* kept = Query(collision);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->points.data, nullptr);
    EXPECT_EQ(kept->indices.size(), 3u);
    EXPECT_NE(kept->boneWeights.data, nullptr);
    EXPECT_EQ(kept->normals.data, nullptr);  // normals are uploaded, whatever the variant serves
}

TEST_F(ModelQueryTest, AnswersTheStoredCollisionTree) {
    Use(
        ModelFileText("name \"m\"\nvariant_array { usage_mask 1 } { usage_mask 8 aabb_scale_and_offset 0.5 1. 2. 3. "
                      "aabb_nodes 1 2 3 -2147483646 1 0 0 0 9 aabb_vertices 0. 0. 0. 1. 0. 0. 0. 1. 0. 5. "
                      "aabb_indices 0 1 2 }"));
    const v3d_CEngModelCollisionTree tree = m_inst->GetCollisionTree(true);
    ASSERT_FALSE(tree.IsEmpty());
    ASSERT_NE(tree.scaleAndOffset, nullptr);
    EXPECT_EQ(tree.scaleAndOffset[3], 3.0f);
    EXPECT_EQ(tree.nodeWords.size(), 8u);  // groups of four
    EXPECT_EQ(tree.nodeWords[3], 0x80000002u);
    EXPECT_EQ(tree.vertices.size(), 3u);  // groups of three
    EXPECT_EQ(tree.indices.size(), 3u);
}

}  // namespace
