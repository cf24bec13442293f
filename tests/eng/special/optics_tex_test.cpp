// The optics texture shader: the second view of a surface, and its renders into textures, over the
// real engine state and render context and the recording driver.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "drv/support/gfx_recorder.h"
#include "eng/special/optics_tex.h"
#include "eng/special/special_scene.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;

const v3d_CUtilQuat<float> kHalfTurnY = v3d_CUtilQuat<float>::FromAxisAngle({0, 1, 0}, std::numbers::pi_v<float>);

/// A mirror's mesh record: a flat bound of the half extents.
v3d_CEngModelMesh FlatMesh(float hx, float hy) {
    v3d_CEngModelMesh mesh;
    mesh.boundHalfExtents = {hx, hy, 0};
    return mesh;
}

TEST(OpticsViewTest, ACoveredRectangleSizesTheTextureAndTheCroppedView) {
    v3d_CEngViewRec view = MakeView();
    view.width = 800;
    view.height = 600;
    v3d_CEngShaderSpecialOpticsTexData data;
    data.maxRecursion = 1;
    data.coeff = -1;
    data.precision = 1;
    // At depth 10 under the opening 1 x 0.75: 3.75 by 1.5 covers 300 x 120 of the 800 x 600 pixels.
    const Transf mirror{{0, 0, 10}, kHalfTurnY};
    v3d_CEngSpecialOpticsView out;
    v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    ASSERT_TRUE(EngSpecial_OpticsView(data, view, mirror, FlatMesh(3.75f, 1.5f), 77, gfx.Get(), out));
    EXPECT_EQ(gfx->CallsStartingWith("AdjustTexSize("),
              (std::vector<std::string>{"AdjustTexSize(512, 512, 1, 65539, 512)"}));
    EXPECT_EQ(out.texWidth, 512);
    EXPECT_EQ(out.texHeight, 512);
    // The view draws into the used corner: 300 by 120 texels.
    EXPECT_NEAR(out.view.viewportMax.x, 300.0f / 512, 1e-3f);
    EXPECT_NEAR(out.view.viewportMax.y, 120.0f / 512, 1e-3f);
    EXPECT_EQ(out.view.recursionLevel, 1);
    EXPECT_EQ(out.view.hiddenPosId, 77);
    EXPECT_TRUE(out.view.mirrored);

    // The mirror's corners land on the corners of the used part of the texture.
    const v3d_CUtilVec4<float> corner = out.texMatrix.Mul(v3d_CUtilVec4<float>{3.75f, 1.5f, 0, 1});
    const float u = corner.x / corner.w, v = corner.y / corner.w;
    EXPECT_TRUE((std::abs(u) < 1e-4f || std::abs(u - 300.0f / 512) < 1e-3f)) << u;
    EXPECT_TRUE((std::abs(v) < 1e-4f || std::abs(v - 120.0f / 512) < 1e-3f)) << v;
    EXPECT_EQ(corner.z, 0) << "no depth output";

    // A point in front of the mirror is seen where its mirror image lies behind it.
    const v3d_CUtilVec3<float> image = v3d_EngProjectPoint(out.view.proj, {1, 0.5f, 4});
    const v3d_CUtilVec3<float> direct = v3d_EngProjectPoint(view.proj, {1, 0.5f, 16});
    // The crop is centred on the screen, 0.375 of it wide: clip x grows by 1 / 0.375.
    EXPECT_NEAR(image.x, direct.x / 0.375f, 1e-4f);
}

TEST(OpticsViewTest, ACompactFrustumStartsAtTheSurface) {
    v3d_CEngViewRec view = MakeView();
    view.width = 640;
    view.height = 480;
    v3d_CEngShaderSpecialOpticsTexData data;
    data.maxRecursion = 1;
    data.coeff = -1;
    data.useCompactFrustum = true;
    // A mirror tilted about y, 10 ahead.
    const Transf mirror{{0, 0, 10}, v3d_CUtilQuat<float>::FromAxisAngle({0, 1, 0}, 2.8f)};
    v3d_CEngSpecialOpticsView out;
    ASSERT_TRUE(EngSpecial_OpticsView(data, view, mirror, FlatMesh(2, 2), 0, nullptr, out));
    const auto depth = [&](const Vec3& p) {
        const v3d_CUtilVec4<float> c = out.view.proj.Mul(v3d_CUtilVec4<float>::FromVec3(p, 1));
        return c.z / c.w;
    };
    // Points of the surface lie on the near plane; those on the camera's side (seen behind it) within
    // the depth range, and the far side in front of the near plane.
    for (const Vec3 local : {Vec3{0, 0, 0}, Vec3{1.5f, -1, 0}, Vec3{-2, 2, 0}})
        EXPECT_NEAR(depth(mirror.TransformPoint(local)), -1, 1e-3f) << local.x;
    const float seen = depth(mirror.TransformPoint({0.5f, 0, 3}));
    EXPECT_GT(seen, -1);
    EXPECT_LT(seen, 1);
    EXPECT_LT(depth(mirror.TransformPoint({0.5f, 0, -3})), -1);
}

/// Texture coordinates (u, v) of a point of the surface's model.
v3d_CUtilVec2<float> TexCoords(const v3d_CEngSpecialOpticsView& out, const Vec3& local) {
    const v3d_CUtilVec4<float> c = out.texMatrix.Mul(v3d_CUtilVec4<float>::FromVec3(local, 1));
    return {c.x / c.w, c.y / c.w};
}

TEST(OpticsViewTest, ASurfaceReachingBehindTheEyeIsClippedAtTheNearPlane) {
    v3d_CEngViewRec view = MakeView();
    view.width = 800;
    view.height = 600;
    v3d_CEngShaderSpecialOpticsTexData data;
    data.maxRecursion = 1;
    data.coeff = -1;
    data.precision = 1;
    // A floor 2 below the eye, facing up, from depth 0 to 20: its part beyond the near plane (depth 1)
    // covers the screen from the far edge, at 2 / 20 / 0.75 = 0.1333 of clip y, downwards: fractions
    // 0.5667 to 1, 260 of the 600 pixels, and the whole width.
    const Transf floor{{0, 2, 10}, v3d_CUtilQuat<float>::FromAxisAngle({1, 0, 0}, std::numbers::pi_v<float> / 2)};
    v3d_CEngSpecialOpticsView out;
    ASSERT_TRUE(EngSpecial_OpticsView(data, view, floor, FlatMesh(4, 10), 0, nullptr, out));
    EXPECT_EQ(out.texWidth, 800);
    EXPECT_EQ(out.texHeight, 600);
    EXPECT_NEAR(out.view.viewportMax.x, 1, 1e-4f);
    EXPECT_NEAR(out.view.viewportMax.y, 260.0f / 600, 1e-3f);
    // The far edge lies on the top of the used part, the middle of the floor at depth 10 at clip y
    // 2 / 10 / 0.75 = 0.2667, fraction 0.6333 of the screen.
    EXPECT_NEAR(TexCoords(out, {0, 10, 0}).y, 0, 1e-4f);
    EXPECT_NEAR(TexCoords(out, {0, 0, 0}).y, (0.63333f - 0.56667f) / (1 - 0.56667f) * 260 / 600, 1e-3f);
}

TEST(OpticsViewTest, AnEnlargedRectangleReachesBeyondTheScreenEdge) {
    v3d_CEngViewRec view = MakeView();
    view.width = 800;
    view.height = 600;
    v3d_CEngShaderSpecialOpticsTexData data;
    data.maxRecursion = 1;
    data.coeff = -1;
    data.precision = 1;
    data.enlarge = 2;
    // 4 by 3 at depth 10, 6 to 10 right of the centre: screen fractions 0.8 to 1 across, 0.4 to 0.6
    // down; doubled about the centre 0.7 to 1.1 and 0.3 to 0.7, 320 by 240 pixels of a 512 texture.
    const Transf mirror{{8, 0, 10}, kHalfTurnY};
    v3d_CEngSpecialOpticsView out;
    ASSERT_TRUE(EngSpecial_OpticsView(data, view, mirror, FlatMesh(2, 1.5f), 0, nullptr, out));
    EXPECT_EQ(out.texWidth, 512);
    EXPECT_EQ(out.texHeight, 512);
    EXPECT_NEAR(out.view.viewportMax.x, 320.0f / 512, 1e-3f);
    EXPECT_NEAR(out.view.viewportMax.y, 240.0f / 512, 1e-3f);
    // The mirror's edge at the screen's edge (model x -2 after the half turn) lies three quarters
    // across the used part; its middle halfway down.
    const v3d_CUtilVec2<float> edge = TexCoords(out, {-2, 0, 0});
    EXPECT_NEAR(edge.x, 0.75f * 320 / 512, 1e-3f);
    EXPECT_NEAR(edge.y, 0.5f * 240 / 512, 1e-3f);
}

TEST(OpticsViewTest, NothingIsRenderedWhereTheSurfaceCannotShowAnything) {
    v3d_CEngViewRec view = MakeView();
    view.width = 640;
    view.height = 480;
    v3d_CEngShaderSpecialOpticsTexData data;
    data.maxRecursion = 2;
    data.coeff = -1;
    v3d_CEngViewRec deep = view;
    deep.recursionLevel = 2;
    const struct {
        const char* what;
        Transf mirror;
        const v3d_CEngViewRec* view;
    } cases[] = {
        {"camera behind the surface", {{0, 0, 10}, {0, 0, 0, 1}}, &view},
        {"camera in the plane", {{0, 0, 0}, kHalfTurnY}, &view},
        {"recursion reached", {{0, 0, 10}, kHalfTurnY}, &deep},
        {"off screen", {{200, 0, 10}, kHalfTurnY}, &view},
        {"behind the eye", {{0, 0, -10}, {0, 0, 0, 1}}, &view},
        {"beyond the far plane", {{0, 0, 2000}, kHalfTurnY}, &view},
    };
    for (const auto& c : cases) {
        v3d_CEngSpecialOpticsView out;
        EXPECT_FALSE(EngSpecial_OpticsView(data, *c.view, c.mirror, FlatMesh(2, 2), 0, nullptr, out)) << c.what;
    }
}

/// Two mirrors facing each other across the camera, rendered once or twice.
struct TwoMirrors {
    explicit TwoMirrors(int maxRecursion) : gfx(new GfxRecorder), world(gfx.Get(), msgs) {
        const std::string params = "key_group 0 child_type \"test|paint\" child_param { passes } max_recursion " +
                                   std::to_string(maxRecursion) + " coeff -1.0 method_paint 1";
        def = world.Def("eng_shader_special|optics_tex", params);
        world.Add("front", {{0, 0, 10}, kHalfTurnY}, def.Get(), FacingQuad(3, 3));
        world.Add("back", {{0, 0, -10}, {0, 0, 0, 1}}, def.Get(), FacingQuad(3, 3));
    }
    void Render(bool opticsAllowed = true) {
        gfx->calls.clear();
        v3d_CEngViewRec view = MakeView();
        view.opticsAllowed = opticsAllowed;
        world.Render(view);
    }
    std::size_t Count(std::string_view prefix) const { return gfx->CallsStartingWith(prefix).size(); }

    MsgRecorder msgs;
    v3d_CUtilPtr<GfxRecorder> gfx;
    SpecialScene world;
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
};

TEST(OpticsRenderTest, MirrorsInMirrorsStopAtTheRecursionLimit) {
    for (const int limit : {1, 2, 3}) {
        TwoMirrors mirrors(limit);
        ASSERT_TRUE(mirrors.def);
        mirrors.Render();
        // The front mirror renders; inside it the back one, inside that the front one, ... each one
        // level deeper, until the limit.
        EXPECT_EQ(mirrors.Count("BeginTarget("), static_cast<std::size_t>(limit)) << limit;
        EXPECT_EQ(mirrors.Count("EndTarget()"), static_cast<std::size_t>(limit)) << limit;
        EXPECT_TRUE(mirrors.msgs.errors.empty()) << mirrors.msgs.LastCode().View();
        // The pool hands the same textures again next frame: no new one.
        mirrors.Render();
        EXPECT_EQ(mirrors.Count("CreateTex("), 0u) << limit;
        EXPECT_EQ(mirrors.Count("BeginTarget("), static_cast<std::size_t>(limit)) << limit;
    }
}

TEST(OpticsRenderTest, WithoutOpticsOrRenderTargetsNothingIsRendered) {
    TwoMirrors mirrors(3);
    mirrors.Render(false);
    EXPECT_EQ(mirrors.Count("BeginTarget("), 0u) << "the view allows no optics";
    mirrors.gfx->capFlags = v3d_DrvGfxCap::None;
    mirrors.Render();
    EXPECT_EQ(mirrors.Count("BeginTarget("), 0u) << "the driver has no render targets";
}

}  // namespace
