// The frame the game's shader types share: the module's factory, the helpers, the full-screen
// effect's job collector and the screen rectangle of an object with the narrowing of a view to it.
#include <cmath>
#include <numbers>

#include "eng/interf/model_mesh.h"
#include "game/shader/screen_rect.h"
#include "game/shader/shader_fixture.h"
#include "game/shader/shader_util.h"

using shader::FullscreenFx_AddJob;
using shader::FullscreenFx_GlowJobs;
using shader::ShaderUtil_BoxScreenRect;

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Mat = v3d_CUtilMat4x4<float>;

// Adds nothing to the shared fixture but its own test group name; the factory already has its
// environment when a test body starts.
class ShaderFrameTest : public ShaderFixture {};

TEST_F(ShaderFrameTest, TheFactoryMakesItsTypesAndReportsOtherNamesAtTheirPosition) {
    EXPECT_NE(Def("basic", kThreePasses), nullptr);
    EXPECT_NE(Def("rect", kThreePasses), nullptr);
    // The streamed text is evaluated only when the check fails, so index 0 is read only if there
    // is an error line.
    EXPECT_TRUE(msgs.errors.empty()) << ErrorLines(msgs)[0];
    const std::span<const std::string_view> names = factory->GetTypeNames();
    EXPECT_EQ(std::vector<std::string_view>(names.begin(), names.end()),
              (std::vector<std::string_view>{"optics_tex_size", "basic", "partic", "rect", "shvol_simple", "fullscreen",
                                             "underwater"}));
    // Names match exactly, case included, and an empty name is refused like an unknown one.
    for (const char* name : {"Basic", "RECT", "sparkle", ""}) EXPECT_EQ(Def(name, ""), nullptr) << name;
    // Comparing the whole list also proves one report for each refused name, in the order asked.
    EXPECT_EQ(ErrorLines(msgs),
              (std::vector<std::string>{"eng/interf/eng_shader.unknown_shader: test.sdr|1,1 | Basic",
                                        "eng/interf/eng_shader.unknown_shader: test.sdr|1,1 | RECT",
                                        "eng/interf/eng_shader.unknown_shader: test.sdr|1,1 | sparkle",
                                        "eng/interf/eng_shader.unknown_shader: test.sdr|1,1 | "}));
    // This factory never gets SetEnv, while the type and passes are the ones accepted above, so
    // the lacking environment alone explains the null result.
    v3d_CUtilPtr<zt_CEngShaderCompFactory> bare = new zt_CEngShaderCompFactory;
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    const v3d_CUtilQlmChunkPtr chunk = ParseQlm(kThreePasses);
    bare->CreateDef(def, "x", "", "basic", nullptr, chunk.Get());
    EXPECT_EQ(def, nullptr) << "nothing without an environment";
}

TEST(ShaderUtilTest, RoundingSignAndWrapping) {
    struct Case {
        float x, round, sign;
    };
    // Halves round upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    for (const Case& c : {Case{2.5f, 3, 1}, Case{-2.5f, -2, -1}, Case{-0.4f, 0, -1}, Case{0.0f, 0, 0}}) {
        EXPECT_EQ(shader::ShaderUtil_Round(c.x), c.round) << c.x;
        EXPECT_EQ(shader::ShaderUtil_Sign(c.x), c.sign) << c.x;
    }
    // Not-a-number is neither above nor below zero, so its sign counts as 0.
    EXPECT_EQ(shader::ShaderUtil_Sign(std::nanf("")), 0.0f);
    // A plain remainder of -1 by 3 would stay -1; wrapping lifts it by one period to 2. The
    // period's own sign does not matter, and 7 loses two periods to give 1.
    EXPECT_FLOAT_EQ(shader::ShaderUtil_WrapPositive(-1, 3), 2);
    EXPECT_FLOAT_EQ(shader::ShaderUtil_WrapPositive(-1, -3), 2);
    EXPECT_FLOAT_EQ(shader::ShaderUtil_WrapPositive(7, 3), 1);
}

TEST(ShaderUtilTest, RandomNumbersRepeatFromAStateAndStayBelowOne) {
    std::uint32_t a = 12345, b = 12345;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shader::ShaderUtil_NextRandom(a), shader::ShaderUtil_NextRandom(b));
    // The state is a plain counter: five calls move it from 12345 to 12350, and the scatter comes
    // from hashing it.
    EXPECT_EQ(a, 12350u);
    // The hash times 2^-31 rounds to 1.0 in float for hashes near 2^31 - 1: every value stays below 1.
    float highest = 0;
    // The header has no increment because NextRandom advances s itself. That is also why the
    // failure message names s - 1, the state the value was drawn from.
    for (std::uint32_t s = 0; s < 2000000;) {
        const float r = shader::ShaderUtil_NextRandom(s);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f) << "state " << s - 1;
        highest = std::max(highest, r);
    }
    // Guards against meeting the upper limit by squeezing the range.
    EXPECT_GT(highest, 0.9999f);
}

TEST(ShaderUtilTest, APlaneFacesTheViewerWhenTheTermIsPositive) {
    Vec3 n;
    float d = 0;
    // The normal is the job's local z axis and the term is minus its dot product with the
    // position: -(1 * 5) = -5. Both are written even when the result is false.
    EXPECT_FALSE(shader::ShaderUtil_JobPlane({{0, 0, 5}, {0, 0, 0, 1}}, n, d));
    EXPECT_EQ(n, (Vec3{0, 0, 1}));
    EXPECT_FLOAT_EQ(d, -5);
    // Turned half about y, the local z axis points back at the viewer.
    const auto half = v3d_CUtilQuat<float>::FromAxisAngle({0, 1, 0}, std::numbers::pi_v<float>);
    EXPECT_TRUE(shader::ShaderUtil_JobPlane({{0, 0, 5}, half}, n, d));
    EXPECT_NEAR(n.z, -1, 1e-6f);
    EXPECT_NEAR(d, 5, 1e-5f);
}

TEST(ShaderUtilTest, ClipToTextureMapsProjectedCoordinatesOntoZeroToOne) {
    Mat proj = Mat::Identity();
    // Doubling x makes the projection matter: 0.5 reaches the clip edge at 1 only if this matrix
    // is applied.
    proj.At(0, 0) = 2;
    const Mat t = shader::ShaderUtil_ClipToTexMatrix(proj);
    // (x, y, z, 1) = (0.5, -1, 0, 1) projects to (1, -1): texture (1, 0).
    const v3d_CUtilVec4<float> p{0.5f, -1, 0, 1};
    const float u = t.At(0, 0) * p.x + t.At(0, 1) * p.y + t.At(0, 2) * p.z + t.At(0, 3) * p.w;
    const float v = t.At(1, 0) * p.x + t.At(1, 1) * p.y + t.At(1, 2) * p.z + t.At(1, 3) * p.w;
    const float w = t.At(3, 0) * p.x + t.At(3, 1) * p.y + t.At(3, 2) * p.z + t.At(3, 3) * p.w;
    // Clip -1 to 1 maps to 0 to 1 as (c + 1) / 2, so x = 1 gives 1 and y = -1 gives 0, with y not
    // flipped.
    EXPECT_FLOAT_EQ(u / w, 1);
    EXPECT_FLOAT_EQ(v / w, 0);
}

TEST(FullscreenFxTest, JobsRegisterUnderTheCurrentMethodsStampedAndAtMostAHundredATable) {
    // The tables and current methods are shared by the whole program, so the test clears them
    // before and after.
    shader::FullscreenFx_Reset();
    std::uint32_t frame = 7;
    // A lambda without captures cannot reach a local variable, so a static pointer carries the
    // frame number to it.
    static std::uint32_t* s_frame = nullptr;
    s_frame = &frame;
    shader::FullscreenFx_SetFrameSource([] { return *s_frame; });
    v3d_CEngRenderJob job;
    FullscreenFx_AddJob(8, 2, nullptr, &job);
    EXPECT_TRUE(FullscreenFx_GlowJobs().empty()) << "no method is current yet";

    // The first method feeds the glow table, the second the distortion table; the job added under
    // 32 below matches neither and is ignored.
    shader::FullscreenFx_SetMethods(8, 16);
    for (int i = 0; i < 101; ++i) FullscreenFx_AddJob(8, 2, nullptr, &job);
    FullscreenFx_AddJob(16, 1, nullptr, &job);
    FullscreenFx_AddJob(32, 1, nullptr, &job);
    ASSERT_EQ(FullscreenFx_GlowJobs().size(), 100u) << "the 101st is dropped";
    EXPECT_EQ(FullscreenFx_GlowJobs()[99].passCount, 2);
    EXPECT_EQ(FullscreenFx_GlowJobs()[99].frame, 7u);
    EXPECT_EQ(FullscreenFx_GlowJobs()[99].renderJob, &job);
    ASSERT_EQ(shader::FullscreenFx_DistortJobs().size(), 1u);
    EXPECT_EQ(shader::FullscreenFx_DistortJobs()[0].passCount, 1);

    shader::FullscreenFx_SetMethods(4, 4);
    // Clearing empties the tables but keeps the methods, so the next job under 4 is still
    // accepted, and by both tables.
    shader::FullscreenFx_ClearJobs();
    FullscreenFx_AddJob(4, 3, nullptr, &job);
    EXPECT_EQ(FullscreenFx_GlowJobs().size(), 1u) << "one method may serve both tables";
    EXPECT_EQ(shader::FullscreenFx_DistortJobs().size(), 1u);
    shader::FullscreenFx_Reset();
}

// ---- screen rectangle and narrowing

/// A perspective projection with the view's axis along +z: x and y over z, depth over 1 to 100.
Mat Perspective() {
    // Entries not set here must be zero from construction, or w would not be z alone.
    Mat p;
    p.At(0, 0) = 1;
    p.At(1, 1) = 1;  // y runs down in the camera and on the device
    // With w = z, depth is (100/99)(z - 1) / z: 0 at z = 1 and 1 at z = 100.
    p.At(2, 2) = 100.0f / 99.0f;
    p.At(2, 3) = -100.0f / 99.0f;
    p.At(3, 2) = 1;
    return p;
}

class ScreenRectTest : public ShaderFixture {
protected:
    ScreenRectTest() {
        view.proj = Perspective();
        view.viewportMin = {0, 0, 0};
        view.viewportMax = {1, 1, 1};
        geom.boundHalfExtents = {1, 1, 1};
        // The job only points at the mesh, so a test can change the extents in place or take the
        // geometry away with a null pointer.
        job.plainGeom = &geom;
    }
    v3d_CEngModelMesh geom;
};

TEST_F(ScreenRectTest, ABoxInFrontGivesARectangleInsideTheScreen) {
    // The box spans x 1 to 3, y -2 to 0 and z 9 to 11. Its left edge is lowest on the far face,
    // its right edge highest on the near one.
    job.transf = {{2, -1, 10}, {0, 0, 0, 1}};
    Vec3 lo, hi;
    ASSERT_TRUE(ShaderUtil_BoxScreenRect(job, lo, hi));
    // x from (2 - 1) / 11 to (2 + 1) / 9; y (downwards) from (-1 - 1) / 9 to (-1 + 1) / 11.
    EXPECT_NEAR(lo.x, (1 + 1.0f / 11) / 2, 1e-5f);
    EXPECT_NEAR(hi.x, (1 + 3.0f / 9) / 2, 1e-5f);
    EXPECT_NEAR(lo.y, (1 - 2.0f / 9) / 2, 1e-5f);
    EXPECT_NEAR(hi.y, 0.5f, 1e-5f);
    // Depth is not narrowed to the box; the full range stays.
    EXPECT_EQ(lo.z, 0);
    EXPECT_EQ(hi.z, 1);
}

TEST_F(ScreenRectTest, CornersBehindTheCameraKeepTheGivenBound) {
    // The box reaches from z = -0.5 to z = 1.5 around the camera: its near corners are behind it, and
    // it covers the whole screen.
    job.transf = {{0.5f, 0, 0.5f}, {0, 0, 0, 1}};
    Vec3 lo, hi;
    // The corners in front, at z = 1.5, would alone put the left bound at (1 - 1/3) / 2 = 0.333.
    // The 0 expected below shows that corners behind the camera open it to the edge.
    ASSERT_TRUE(ShaderUtil_BoxScreenRect(job, lo, hi));
    EXPECT_EQ(lo, (Vec3{0, 0, 0}));
    EXPECT_EQ(hi, (Vec3{1, 1, 1}));
    // Further right, its left bound comes from the far corners, its right one stays at the edge.
    job.transf = {{2, 0, 1}, {0, 0, 0, 1}};
    // The near corners now lie at z = 0, where w is 0 and no division is possible. The far ones,
    // at z = 2, give 1/2 on the left and 3/2 on the right, which is cut to the edge.
    ASSERT_TRUE(ShaderUtil_BoxScreenRect(job, lo, hi));
    EXPECT_NEAR(lo.x, (1 + 1.0f / 2) / 2, 1e-5f);
    EXPECT_EQ(hi.x, 1);
    // Behind the camera entirely: nothing.
    Vec3 lower, upper;
    // The matrix moves the box to z -6 to -4, so each corner has a negative w and none can narrow
    // the bounds.
    shader::ShaderUtil_ProjectedBounds(lower, upper, {-1, -1, -1}, {1, 1, 1},
                                       Perspective().Mul(Mat{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1}}));
    EXPECT_EQ(lower, (Vec3{-1, -1, -1}));
    EXPECT_EQ(upper, (Vec3{1, 1, 1}));
}

TEST_F(ScreenRectTest, ABoxSeenAsALineOrWithoutGeometryHasNoRectangle) {
    // A face-on box of no width projects to a line.
    geom.boundHalfExtents = {0, 1, 0};
    job.transf = {{0, 0, 10}, {0, 0, 0, 1}};
    Vec3 lo, hi;
    EXPECT_FALSE(ShaderUtil_BoxScreenRect(job, lo, hi));
    // The fixture marks the geometry as already queried, so the null pointer stands for a job
    // without any.
    job.plainGeom = nullptr;
    EXPECT_FALSE(ShaderUtil_BoxScreenRect(job, lo, hi));
}

TEST_F(ScreenRectTest, NarrowingMapsTheRectangleOntoTheTargetAndTheWholeRectangleChangesNothing) {
    // A viewport that neither starts at zero nor fills the target brings its offset and scale into
    // the sums.
    view.viewportMin = {0.1f, 0.2f, 0};
    view.viewportMax = {0.9f, 0.8f, 1};
    const v3d_CEngViewRec before = view;
    Mat n = Mat::Identity();
    // The upper corner is passed before the lower one.
    shader::ShaderUtil_NarrowView({1, 1, 1}, {0, 0, 0}, n, view);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view.proj.m[i], before.proj.m[i]);
    EXPECT_EQ(view.viewportMin, before.viewportMin);
    EXPECT_EQ(view.viewportMax, before.viewportMax);
    EXPECT_EQ(n, Mat::Identity());

    // A point lands on the same pixel of the target before and after narrowing to a rectangle that
    // holds it.
    const auto pixel = [](const v3d_CEngViewRec& v, const Vec3& p) {
        const Mat& m = v.proj;
        const float w = m.At(3, 0) * p.x + m.At(3, 1) * p.y + m.At(3, 2) * p.z + m.At(3, 3);
        const float x = (m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3)) / w;
        const float y = (m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3)) / w;
        return v3d_CUtilVec2<float>{v.viewportMin.x + (x + 1) / 2 * (v.viewportMax.x - v.viewportMin.x),
                                    v.viewportMin.y + (y + 1) / 2 * (v.viewportMax.y - v.viewportMin.y)};
    };
    // The point projects to (0.15, 0.25), or (0.575, 0.625) of the viewport, inside the rectangle
    // used below. Its place on the target is (0.56, 0.575).
    const Vec3 p{1.5f, 2.5f, 10};
    const v3d_CUtilVec2<float> seen = pixel(before, p);
    view = before;
    // In x the viewport becomes 0.5 to 0.74. The point sits a quarter of the way across, (0.575 -
    // 0.5) / 0.3, which is 0.56 again.
    shader::ShaderUtil_NarrowView({0.8f, 0.9f, 1}, {0.5f, 0.4f, 0}, n, view);
    const v3d_CUtilVec2<float> narrowed = pixel(view, p);
    EXPECT_NEAR(narrowed.x, seen.x, 1e-5f);
    EXPECT_NEAR(narrowed.y, seen.y, 1e-5f);
    // The size shrinks by the rectangle's extent, 640 * 0.3 = 192 and 480 * 0.5 = 240, while the
    // matrix n stretches x by the inverse.
    EXPECT_FLOAT_EQ(view.width, before.width * 0.3f);
    EXPECT_FLOAT_EQ(view.height, before.height * 0.5f);
    EXPECT_FLOAT_EQ(n.At(0, 0), 1 / 0.3f);
}

}  // namespace
