// The render framework's small helpers: the integer hash and the waves and random vectors built on it,
// culling in mirrors, the near-plane test of probes, the painted box and quad geometry, and the
// particle quads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/particle_quads.h"
#include "frm/eng/render/render_scene.h"
#include "frm/eng/render/render_util.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

TEST(RenderUtilTest, TheHashAndItsWaves) {
    // By hand in 32-bit arithmetic; the constant -771171059 is +1376312589 in 31 bits.
    EXPECT_EQ(EngUtil_Hash(0), 1376312589u);
    EXPECT_EQ(EngUtil_Hash(1), 1316808037u);
    EXPECT_EQ(EngUtil_Hash(2), 758455919u);
    // The hash has 31 bits, so dividing it by 2^31 gives a value from 0 up to but not including 1;
    // the hash of 0 becomes about 0.6409.
    EXPECT_DOUBLE_EQ(EngUtil_HashUnit(0), 1376312589.0 / 2147483648.0);

    // The wave has period 1 but is no sine: at 0.125 it is 0.75, where a sine gives 0.707 and a
    // triangle 0.5. The last three rows check the wrap into the period: -0.25 reads as 0.75, and
    // 1.25 as 0.25.
    const struct {
        float x, wave;
    } waves[] = {{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {0.125f, 0.75f}, {-0.25f, -1}, {1.25f, 1}, {3.0f, 0}};
    for (const auto& w : waves) EXPECT_FLOAT_EQ(EngUtil_Wave(w.x), w.wave) << w.x;
    // The shifted wave runs a quarter period ahead, as a cosine does to a sine: its value at 0.5
    // is the plain wave's at 0.75.
    EXPECT_FLOAT_EQ(EngUtil_WaveShifted(0), 1);
    EXPECT_FLOAT_EQ(EngUtil_WaveShifted(0.5f), -1);

    // The seed is taken by reference and moves on by one for each component. A component is the
    // unit hash stretched to -1..1: for seed 0, 2 * 0.6409 - 1 = 0.2818.
    std::int32_t seed = 0;
    const Vec3 v = EngUtil_RandomVec3(seed);
    EXPECT_EQ(seed, 3);
    EXPECT_NEAR(v.x, 0.2817910f, 1e-6f);
    EXPECT_NEAR(v.y, 0.2263731f, 1e-6f);
    EXPECT_NEAR(v.z, -0.2936329f, 1e-6f);
}

TEST(RenderUtilTest, MirroredViewsSwapTheCulledSides) {
    using C = v3d_DrvGfxCull;
    EXPECT_EQ(EngUtil_SwapCullMode(C::Clockwise, true), C::CounterClockwise);
    EXPECT_EQ(EngUtil_SwapCullMode(C::CounterClockwise, true), C::Clockwise);
    EXPECT_EQ(EngUtil_SwapCullMode(C::None, true), C::None);
    EXPECT_EQ(EngUtil_SwapCullMode(C::Clockwise, false), C::Clockwise);
}

TEST(RenderUtilTest, OnlyBoxesWhollyBeyondTheNearPlaneMayBeProbed) {
    const v3d_CUtilMat4x4<float> proj = v3d_EngMakeProjMatrix(false, 1, 1, 0, 0, 1, 100);
    const v3d_CUtilMat3x3<float> unit = v3d_CUtilMat3x3<float>::Identity();
    const v3d_CUtilMat3x3<float> turned = v3d_CUtilQuat<float>::FromAxisAngle({1, 0, 0}, 0.7853982f).ToMatrix3();
    const struct {
        Vec3 centre;
        const v3d_CUtilMat3x3<float>& axes;
        bool outside;
    } cases[] = {
        {{0, 0, 5}, unit, true},      {{0, 0, 2.001f}, unit, true}, {{0, 0, 1.5f}, unit, false},
        {{0, 0, -5}, unit, false},    {{30, 0, 5}, unit, true},     {{0, 0, 2.2f}, turned, false},
        {{0, 0, 2.5f}, turned, true},
    };
    for (const auto& c : cases) EXPECT_EQ(EngUtil_BoxOutsidePlane(proj, c.centre, c.axes), c.outside) << c.centre.z;
}

class PaintTest : public ::testing::Test {
protected:
    // The scene is built from the driver's pointer, so `gfx` must stay declared before `scene`.
    // The address of `view` goes into the job context, which is made in the body, when all members
    // exist.
    PaintTest() : gfx(new GfxRecorder), scene(gfx.Get()) {
        scene.stack->BeginFrame();
        jobCtx = EngUtil_CreateJobCtx(scene.access.Get(), nullptr, nullptr, &view);
        gfx->onPaint = [this](const v3d_CDrvGfxDrawRec* rec, int) {
            ASSERT_NE(rec, nullptr);
            painted.push_back(*rec);
            // Vertices are copied while the draw runs, so the tests do not depend on how long the
            // buffers behind the record live. `painted` collects every draw, while positions,
            // colours and indices are those of the latest draw that had them.
            for (const v3d_CDrvGfxStream& s : rec->streams) {
                const auto count = static_cast<std::size_t>(rec->vertexArrayLength);
                if (s.semantic == v3d_DrvGfxSemantic::Position) {
                    const auto* p = static_cast<const Vec3*>(s.data);
                    positions.assign(p, p + count);
                }
                if (s.semantic == v3d_DrvGfxSemantic::Color) {
                    const auto* c = static_cast<const v3d_CUtilVec4<float>*>(s.data);
                    colours.assign(c, c + count);
                }
            }
            indices.clear();
            for (int i = 0; i < rec->indices.count; ++i) indices.push_back(rec->indices.At(i));
        };
    }
    ~PaintTest() override { scene.stack->EndFrame(); }

    v3d_CUtilPtr<GfxRecorder> gfx;
    RenderScene scene;
    v3d_CEngViewRec view = MakeView();
    v3d_CEngRenderJobCtx* jobCtx = nullptr;
    std::vector<v3d_CDrvGfxDrawRec> painted;
    std::vector<Vec3> positions;
    std::vector<v3d_CUtilVec4<float>> colours;
    std::vector<std::uint32_t> indices;
};

TEST_F(PaintTest, TheBoxOutlineIsAClosedCubeFacingOutwards) {
    const v3d_CUtilMat4x4<float> m = v3d_UtilMat4x4FromTranslQuat({{1, 2, 3}, {0, 0, 0, 1}});
    EngUtil_PaintBoxOutline(*jobCtx, m);
    ASSERT_EQ(painted.size(), 1u);
    // The last call is the draw itself, so the one before it must have set the transform.
    EXPECT_EQ(gfx->calls[gfx->calls.size() - 2], "SetTransf(1, 0, " + GfxRecorder::Text(m) + ")");
    EXPECT_EQ(painted[0].indices.elems.type, v3d_DrvGfxElem::UInt32);
    ASSERT_EQ(indices.size(), 36u);
    ASSERT_EQ(positions.size(), 8u);
    // Every triangle lies in one face and turns away from the centre; each face gets two.
    int perFace[6] = {};
    for (std::size_t t = 0; t < 36; t += 3) {
        const Vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
        // The vertices are in model space, where the cube is centred on the origin. The sum of the
        // corners is three times the triangle's centroid and so points outwards; a positive dot
        // product means the winding does too.
        const Vec3 normal = (b - a).Cross(c - a);
        EXPECT_GT(normal.Dot(a + b + c), 0) << "triangle " << t / 3;
        for (int axis = 0; axis < 3; ++axis) {
            // A triangle lies in a face when its corners agree on one axis. The slot is twice the
            // axis plus the side, so z = -1 counts in slot 4.
            if (a[axis] == b[axis] && b[axis] == c[axis]) ++perFace[2 * axis + (a[axis] > 0 ? 1 : 0)];
        }
    }
    for (const int n : perFace) EXPECT_EQ(n, 2);
}

TEST_F(PaintTest, TheQuadGeometryCoversTheScreenWithItsTextureFromTheTopLeft) {
    const v3d_CEngModelMesh* quad = EngUtil_MakeQuadGeometry(*jobCtx);
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(quad->vertexCount, 4);
    EXPECT_EQ(std::vector<std::uint16_t>(quad->indices.begin(), quad->indices.end()),
              (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    ASSERT_EQ(quad->texLayers.size(), 1u);
    for (int k = 0; k < 4; ++k) {
        const Vec3 p = quad->points.data[k];
        const v3d_CUtilVec2<float> t = quad->texLayers[0].coords.data[k];
        EXPECT_EQ(p.z, 0);
        // Clip y -1 is the top of the target, the texture's first row.
        EXPECT_EQ(t.x, p.x < 0 ? 0.0f : 1.0f);
        EXPECT_EQ(t.y, p.y < 0 ? 0.0f : 1.0f);
    }
}

TEST_F(PaintTest, ParticlesAreQuadsAroundTheirPositionsInOneDraw) {
    v3d_CEngRenderJob job;
    job.jobCtx = jobCtx;
    const Vec3 points[3] = {{1, 2, 3}, {-1, 0, 4}, {0, 0, 0}};
    const float sizes[3] = {0.5f, 1.0f, 2.0f};
    const v3d_CUtilVec4<float> colours[1] = {{1, 0, 0, 0.5f}};
    const v3d_CUtilTranslQuat<float> toCamera{{0, 0, 5}, {0, 0, 0, 1}};
    EngUtil_PaintParticleQuads(colours, &job, toCamera, 3, points, sizes);
    ASSERT_EQ(painted.size(), 1u) << "one draw call";
    ASSERT_EQ(positions.size(), 12u);
    for (int i = 0; i < 3; ++i) {
        // The transform only adds 5 to z, so the first particle moves from (1, 2, 3) to (1, 2, 8);
        // all its corners must keep that depth.
        const Vec3 centre = toCamera.TransformPoint(points[i]);
        Vec3 sum;
        for (int k = 0; k < 4; ++k) {
            const Vec3& corner = positions[static_cast<std::size_t>(4 * i + k)];
            EXPECT_EQ(corner.z, centre.z);
            sum += corner;
            // Each corner lies at the same distance from the centre: sqrt(s^2 + c^2) of the wave pair.
            const auto h = static_cast<float>(EngUtil_HashUnit(static_cast<std::uint32_t>(i)));
            const float radius = sizes[i] * std::hypot(EngUtil_Wave(h), EngUtil_WaveShifted(h));
            EXPECT_NEAR((corner - centre).GetLength(), radius, 1e-5f);
        }
        EXPECT_NEAR((sum * 0.25f - centre).GetLength(), 0, 1e-5f);
    }
    EXPECT_EQ(this->colours[0], colours[0]);
    // One colour was given for three particles; index 4 is the first corner of the second
    // particle, which has none.
    EXPECT_EQ(this->colours[4], (v3d_CUtilVec4<float>{1, 1, 1, 1})) << "white without a colour";

    painted.clear();
    EngUtil_PaintParticleQuads({}, &job, toCamera, 0, points, sizes);
    EngUtil_PaintParticleQuads({}, &job, toCamera, 3, nullptr, sizes);
    EXPECT_TRUE(painted.empty());
}

}  // namespace
