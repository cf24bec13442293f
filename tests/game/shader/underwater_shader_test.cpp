// The game's underwater shader over hand-made render jobs on the recording driver: the constants its
// programs get, the texture matrices, the dome drawn with vertex projection, and the views and jobs in
// which it draws nothing.
#include "game/shader/underwater_shader.h"

#include <cmath>

#include "game/shader/shader_fixture.h"
#include "game/shader/shader_util.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Mat = v3d_CUtilMat4x4<float>;

// Holds one triangle as the job's geometry plus the definition and instance built from a key
// string. A test changes the view or the job, calls Draw, and compares what the recorder and the
// parameter block received.
class UnderwaterShaderTest : public ShaderFixture {
protected:
    // Both geometry slots point to the same one-family mesh, so the draw has three vertices
    // whichever slot is read. The arrays are static and therefore outlive the mesh that refers to
    // them.
    UnderwaterShaderTest() {
        model.vertexCount = 3;
        model.indices = kTriangle;
        model.familyIndexCounts = kThree;
        model.familyVertexCounts = kThree;
        model.points.SetTransient(kPoints);
        job.plainGeom = job.skinnedGeom = &model;
    }
    // The keys go in behind a fixed passes block, so a test names just the option it is about. The
    // members keep the definition and instance referenced while the raw job is in use; a second
    // call replaces both, so finish with the earlier job first.
    v3d_CEngShaderJob* Make(std::string_view keys) {
        def = Def("underwater",
                  std::string("passes { method_mask 1 key_group 5 samplers attr_channels } ") + std::string(keys));
        inst = Inst(def.Get());
        return inst->CreateJob(&job);
    }
    /// Pass 0 performed on a fresh parameter block; the number of draws.
    std::size_t Draw(v3d_CEngShaderJob* shaderJob, v3d_EngPerformValue* result = nullptr) {
        // Calls recorded by an earlier draw would add to the paint count, and old vectors would
        // hide a draw that writes none.
        gfx->calls.clear();
        job.params.vectors = {};
        const v3d_EngPerformValue value = shaderJob->Perform({0, &job, shaderJob}, kRunning);
        if (result != nullptr) *result = value;
        return gfx->CallsStartingWith("Paint(").size();
    }
    // Copied out so that one comparison covers the number of vectors as well as their values.
    std::vector<Vec4> Vectors() const {
        std::vector<Vec4> out;
        for (int i = 0; i < job.params.vectors.GetCount(); ++i) out.push_back(job.params.vectors[i]);
        return out;
    }
    // The expected text comes from a second recorder, so the tests do not repeat its format and a
    // match means the same slot, index and matrix text.
    static std::string TexTransf(int index, const Mat& m) {
        GfxRecorder text;
        text.SetTransf(v3d_DrvGfxTransf::TexCoord, index, m);
        return text.calls.back();
    }
    // A translation by (u, v): the offsets stand in the fourth column of the first two rows.
    static Mat Scroll(float u, float v) {
        Mat m = Mat::Identity();
        m.At(0, 3) = u, m.At(1, 3) = v;
        return m;
    }

    static constexpr Vec3 kPoints[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    static constexpr std::uint16_t kTriangle[3] = {0, 1, 2};
    static constexpr std::int32_t kThree[1] = {3};
    v3d_CEngModelMesh model;
    int marker = 0;
    // The address of a member serves as a state value that is not null and that the shader cannot
    // produce itself. Getting it back from Perform shows that the state was passed through.
    v3d_EngPerformValue kRunning = reinterpret_cast<v3d_EngPerformValue>(&marker);
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
};

TEST_F(UnderwaterShaderTest, TheProgramsGetTheLightTheViewsSecondPlaneAndTheWaterValues) {
    view.secondPlane = {0, 1, 0, -2.5f};
    v3d_CEngShaderJob* plain = Make("");
    EXPECT_EQ(Draw(plain), 1u);
    // Six vectors are written even without options: the light, the plane, then four that stay zero
    // unless vertex projection fills them.
    EXPECT_EQ(Vectors(), (std::vector<Vec4>{{30, 20, 10, 0}, {0, 1, 0, -2.5f}, {}, {}, {}, {}}))
        << "without lights the light stands at (30, 20, 10)";

    AddLight({4, -5, 6}, {1, 1, 1});
    v3d_CEngShaderJob* water = Make("water_parameters 1");
    EXPECT_EQ(Draw(water), 1u);
    // The added light replaces the default position, and the water values follow as three more
    // vectors, so the first six keep their places.
    EXPECT_EQ(Vectors(), (std::vector<Vec4>{{4, -5, 6, 0},
                                            {0, 1, 0, -2.5f},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {0.1f, 0.9f, 1.0f, 5.0f},
                                            {0.035f, 0.049f, 0.056f, 1.0f},
                                            {0.6f, 0.6f, 0.6f, 0}}));
    EXPECT_TRUE(msgs.errors.empty()) << ErrorLines(msgs)[0];
}

TEST_F(UnderwaterShaderTest, TextureMatricesAreThePublishedProjectionsAndTheCausticScroll) {
    Mat reflection = Mat::Identity(), refraction = Mat::Identity();
    // The two matrices differ from each other and from identity, so swapped or unset slots would
    // fail the comparison below.
    reflection.At(0, 0) = 0.5f, reflection.At(0, 3) = 0.25f;
    refraction.At(1, 1) = -0.5f, refraction.At(2, 3) = 3;
    shader::ShaderUtil_OpticsMatrices() = {reflection, refraction};
    v3d_CEngShaderJob* shaderJob = Make("");
    struct Case {
        double t;
        float u, v;
    };
    // The scroll wraps into [0, 1) on both sides of 0.
    for (const Case& c : {Case{0, 0.9123750925064087f, 0.3469238579273224f}, Case{10, 0.0655075f, 0.6235113f},
                          Case{-100, 0.3810512f, 0.5810494f}, Case{1e6, 0, 0}}) {
        // The job reads its time from the context, while the helper gets the same time directly;
        // both must arrive at the same scroll.
        jobCtx.simTime = c.t;
        const v3d_CUtilVec2<float> s = ShaderZantorUnderwater_CausticScroll(c.t);
        EXPECT_GE(s.x, 0.0f) << c.t;
        EXPECT_LT(s.x, 1.0f) << c.t;
        EXPECT_GE(s.y, 0.0f) << c.t;
        EXPECT_LT(s.y, 1.0f) << c.t;
        // The zeros in the 1e6 case are fillers, not expected offsets.
        if (c.t < 1e6) {  // far from 0 only the range is checked
            EXPECT_NEAR(s.x, c.u, 1e-6) << c.t;
            EXPECT_NEAR(s.y, c.v, 1e-6) << c.t;
        }
        Draw(shaderJob);
        const std::vector<std::string> set = gfx->CallsStartingWith("SetTransf(2,");
        // Draw clears the recorder, so these three calls belong to this time step alone:
        // reflection, refraction and scroll in slots 0, 1 and 2.
        ASSERT_EQ(set.size(), 3u);
        EXPECT_EQ(set[0], TexTransf(0, reflection));
        EXPECT_EQ(set[1], TexTransf(1, refraction));
        EXPECT_EQ(set[2], TexTransf(2, Scroll(s.x, s.y))) << c.t;
    }
}

TEST_F(UnderwaterShaderTest, WaterParametersKeepItOutOfNestedViews) {
    view.recursionLevel = 1;
    v3d_EngPerformValue after = nullptr;
    EXPECT_EQ(Draw(Make("water_parameters 1"), &after), 0u);
    EXPECT_EQ(after, kRunning) << "the state is left as it was";
    EXPECT_TRUE(gfx->calls.empty());
    // The view is still at recursion level 1 here, so the missing water key alone makes the
    // difference.
    EXPECT_EQ(Draw(Make("")), 1u) << "without water parameters it draws in a mirror too";
}

TEST_F(UnderwaterShaderTest, TheDomeIsAHemisphereFlattenedIntoTheUnitDisc) {
    Make("vertex_projection 1");
    const auto* uw = dynamic_cast<ShaderZantorUnderwaterInst*>(inst.Get());
    ASSERT_NE(uw, nullptr);
    const ShaderZantorUnderwaterDome* dome = uw->GetDome();
    ASSERT_NE(dome, nullptr);
    // The counts fit a cap of four triangles split five times: 4 * 4^5 = 4096 triangles, and with
    // 32 segments per side and shared midpoints 2 * 32² + 2 * 32 + 1 = 2113 vertices.
    EXPECT_EQ(dome->vertexCount, 2113);
    EXPECT_EQ(dome->indexCount, 3 * 4096);
    bool centre = false;
    for (int i = 0; i < dome->vertexCount; ++i) {
        const Vec3 p = dome->points[i];
        // On the unit sphere x² + z² = 1 - y², so the rim (y = 0) has r² = 1 and depth 0, and the
        // top (y = 1) has r² = 0 and depth -1.
        const float r2 = p.x * p.x + p.y * p.y;
        // A unit vertex (x, y, z) is stored as (x, z, -y²), so the depth is -(1 - r²).
        ASSERT_LE(r2, 1.0f + 1e-5f) << i;
        ASSERT_NEAR(p.z, -(1.0f - r2), 1e-5f) << i;
        ASSERT_LE(p.z, 0.0f) << i;
        centre = centre || p.z == -1.0f;
    }
    EXPECT_TRUE(centre) << "the top of the dome is the disc's deepest point";
    // Shared midpoints: every inner edge belongs to two triangles, each counted once per triangle.
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t < dome->indexCount; t += 3) {
        for (int k = 0; k < 3; ++k) {
            const int a = dome->indices[t + k], b = dome->indices[t + (k + 1) % 3];
            ASSERT_LT(std::max(a, b), dome->vertexCount);
            // Ordering the two ends makes an edge the same key from either triangle, whatever its
            // winding.
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    // Rim edges count 1 and inner edges 2; a higher count means overlapping triangles. Midpoints
    // that are not shared would show up in the vertex count instead.
    for (const auto& [edge, count] : edges) ASSERT_LE(count, 2) << edge.first << "-" << edge.second;
    Make("");
    EXPECT_EQ(dynamic_cast<ShaderZantorUnderwaterInst*>(inst.Get())->GetDome(), nullptr) << "no dome without";
}

TEST_F(UnderwaterShaderTest, WithVertexProjectionItDrawsTheDomeWithThePlaneAndTwoAngles) {
    std::vector<int> vertexCounts;
    // The callback refers to a local vector, so it may run only while this test's body does.
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        if (rec != nullptr) vertexCounts.push_back(rec->vertexArrayLength);
    };
    v3d_CEngShaderJob* shaderJob = Make("vertex_projection 1");
    // The object's z axis faces the viewer at the origin from 4 units away: d = 4.
    job.transf = {{0, 0, -4}, {0, 0, 0, 1}};
    EXPECT_EQ(Draw(shaderJob), 1u);
    // The object's own plane takes the place of the view's second plane, and the last four vectors
    // are the rows of its orientation, identity here.
    EXPECT_EQ(Vectors(), (std::vector<Vec4>{
                             {30, 20, 10, 0}, {0, 0, 1, 4}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));
    ASSERT_EQ(vertexCounts.size(), 1u);
    EXPECT_EQ(vertexCounts[0], 2113) << "the dome, not the model";

    // The normal stays (0, 0, 1), so d = -(1 * 4) = -4 and the origin lies on the negative side.
    job.transf.t = {0, 0, 4};
    v3d_EngPerformValue after = nullptr;
    EXPECT_EQ(Draw(shaderJob, &after), 0u) << "the viewer behind the plane: no plane, nothing drawn";
    EXPECT_EQ(after, kRunning);
}

TEST_F(UnderwaterShaderTest, TheOrientationKeepsTheFirstTwoAnglesOnly) {
    const float a = 0.6f;
    // Components are in the order x, y, z, w and use the half angle: for 0.6 they are sin 0.3 =
    // 0.2955 and cos 0.3 = 0.9553.
    const v3d_CUtilQuat<float> aboutX{std::sin(a / 2), 0, 0, std::cos(a / 2)};
    const v3d_CUtilQuat<float> aboutY{0, std::sin(a / 2), 0, std::cos(a / 2)};
    const v3d_CUtilQuat<float> aboutZ{0, 0, std::sin(a / 2), std::cos(a / 2)};
    struct Case {
        const char* name;
        v3d_CUtilQuat<float> q;
        v3d_CUtilMat3x3<float> expected;
    };
    // A turn about z alone must vanish, while x, y and their product must come through unchanged.
    // The zero quaternion has no direction to normalise and must give identity.
    for (const Case& c : {Case{"x", aboutX, aboutX.ToMatrix3()}, Case{"y", aboutY, aboutY.ToMatrix3()},
                          Case{"z (dropped)", aboutZ, v3d_CUtilMat3x3<float>::Identity()},
                          Case{"x then y", aboutX * aboutY, (aboutX * aboutY).ToMatrix3()},
                          Case{"zero", {0, 0, 0, 0}, v3d_CUtilMat3x3<float>::Identity()}}) {
        const v3d_CUtilMat3x3<float> r = ShaderZantorUnderwater_Orientation(c.q);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], c.expected.m[i], 1e-5f) << c.name << " " << i;
    }
}

TEST_F(UnderwaterShaderTest, OnlyMatchingPassesOfThePaintMethodAreEnlisted) {
    def = Def("underwater", kThreePasses);
    inst = Inst(def.Get());
    v3d_CEngShaderJob* shaderJob = inst->CreateJob(&job);
    const v3d_CEngRenderList list = Enlist(shaderJob);
    ASSERT_EQ(list.GetCount(), 2);
    // The key is checked in two fields: its low 16 bits hold 1 and the bits from 48 up hold 4.
    EXPECT_EQ(list[1].key & 0xFFFF, 1u);
    EXPECT_EQ(list[1].key >> 48, 4u);
    EXPECT_TRUE(Enlist(shaderJob, 0x40000).IsEmpty());
    EXPECT_TRUE(Enlist(shaderJob, 0x100000, 8).IsEmpty());
    EXPECT_TRUE(gfxs.back()->IsValid());
}

}  // namespace
