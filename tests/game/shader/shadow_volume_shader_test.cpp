// The game's "shvol_simple" shadow: its keys and what it wraps, the passes the driver receives through a
// whole render with the recording driver (key groups, method mask, the stencil counting of both paths and
// the quick program's vectors), no shadow for a volume beyond 16-bit indices, and, with the Direct3D
// driver on an offscreen window, a cube that darkens the right floor pixels once and leaves the stencil
// at 0. The picture is written as a PNG file when VORAK_SHOT_DIR names a folder.
#include <gtest/gtest.h>

#include "support/png_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drv/d3d/engine_window_fixture.h"
#include "drv/support/gfx_recorder.h"
#include "eng/shvol/shvol_scene.h"
#include "frm/eng/res/shader_prog_factory.h"
#include "game/shader/shader_factory.h"
#include "game/shader/shadow_volume_shader.h"

namespace {

using R = GfxRecorder;

// The cube's child paints for the view's method (1); "usage 5" also serves the quick query.
const std::string kChild =
    "child_type \"test|paint\" child_param { passes { method_mask 1 key_group 10 color 0.5 0.0 0.0 samplers "
    "attr_channels } } blend_mode_src \"\" blend_mode_dest \"\" ";

/// A "shvol_simple" definition made by the game's factory, its child by the scene's.
v3d_CUtilPtr<v3d_CEngShaderDef> MakeShadow(ShadowScene& scene, const std::string& params) {
    v3d_CUtilPtr<zt_CEngShaderCompFactory> factory = new zt_CEngShaderCompFactory;
    factory->SetEnv(scene.shaderEnv.Get(), "test");
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    factory->CreateDef(def, "test.sdr", "", "shvol_simple", scene.factory.Get(), ParseQlm(params).Get());
    EXPECT_TRUE(def);
    return def;
}

/// A flat grid of n by n quads in the builder's text form, faces up.
std::string GridSource(int n) {
    std::string s = "model grid\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            s += "v " + std::to_string(x * 0.1f - 5) + " " + std::to_string(y * 0.1f - 5) + " 1\n";
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x;
            const int b = a + 1;
            const int c = a + n + 1;
            const int d = c + 1;
            s += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + "\n";
            s += "f " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\n";
        }
    }
    return s;
}

TEST(GameShadowVolumeDef, ReadsItsKeysAndWrapsTheChild) {
    ShadowScene scene(new GfxRecorder);
    const auto def = MakeShadow(scene, kChild + "key_group_mark 5 key_group_draw 6 length 3.0");
    ASSERT_TRUE(def);
    const zt_CEngShaderShVolSimpleData& d = dynamic_cast<zt_CEngShaderShVolSimpleDef&>(*def).GetData();
    EXPECT_EQ(d.methodMask, 1);
    EXPECT_EQ(d.colour, (v3d_CUtilVec4<float>{1, 1, 1, 1}));
    EXPECT_EQ(d.blendSrc, v3d_DrvGfxBlend::One) << "an empty keyword takes the default";
    EXPECT_EQ(d.blendDest, v3d_DrvGfxBlend::Zero);
    EXPECT_EQ(d.childType.View(), "test|paint");
    Vec3 c;
    Vec3 h;
    def->GetBound(c, h, {}, nullptr, true);
    EXPECT_EQ(h, (Vec3{3, 3, 3})) << "the child's (zero without a model) widened by the length";
    EXPECT_EQ(def->GetMethodMask({}, nullptr, true), std::uint32_t(v3d_EngKind::PaintMain));
    EXPECT_TRUE(scene.msgs.errors.empty()) << scene.msgs.LastCode().View();

    // An empty chunk, an unknown child, a word outside the blend table and a wrong-typed key are reported
    // at their position; the definition is still made, without a child it answers no methods and no box.
    for (const char* bad : {"", "child_type \"nothing\" child_param { } blend_mode_src \"bright\"",
                            "child_type \"test|paint\" child_param { passes { samplers attr_channels } } "
                            "key_group_mark 1 key_group_draw 2 length \"far\" blend_mode_src \"\" "
                            "blend_mode_dest \"\""}) {
        scene.msgs.errors.clear();
        const auto made = MakeShadow(scene, bad);
        ASSERT_TRUE(made) << bad;
        ASSERT_FALSE(scene.msgs.errors.empty()) << bad;
        EXPECT_NE(std::string(scene.msgs.errors[0].msg.GetArg(0).View()).find("pass.sdr"), std::string::npos) << bad;
    }
    scene.msgs.errors.clear();
    const auto bare = MakeShadow(scene, "child_type \"nothing\" child_param { }");
    // The unknown child is told where its type is named, not where the shadow is.
    ASSERT_FALSE(scene.msgs.errors.empty());
    EXPECT_EQ(std::string(scene.msgs.errors.back().msg.GetArg(0).View()).rfind("pass.sdr|1,", 0), 0U)
        << scene.msgs.errors.back().msg.GetArg(0).GetChars();
    EXPECT_EQ(bare->GetMethodMask({}, nullptr, true), 0u);
    bare->GetBound(c, h, {}, nullptr, true);
    EXPECT_EQ(h, Vec3{});
}

class GameShadowPassTest : public ::testing::Test {
protected:
    GameShadowPassTest() : gfx(new GfxRecorder), scene(gfx.Get()) {}

    void Build(const std::string& fields, const std::string& model = "") {
        v3d_CEngModel* m = model.empty() ? scene.Box("cube", {-1, -1, 0}, {1, 1, 2}, "usage 5\n", "seal 1 1")
                                         : scene.Model("grid", model);
        scene.Add("cube", m, MakeShadow(scene, kChild + fields), {0, 0, 0});
        scene.Add("lamp", scene.Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
                  scene.Shader("test|light", "range 100.0"), {4, 1, 6});
    }
    /// The stencil, culling, program vectors and draws of one render, in order; the shadow's draws show
    /// as "Shadow", the child's as "Child".
    std::vector<std::string> Passes(const v3d_CEngViewRec& view, std::uint32_t method = 1) {
        gfx->calls.clear();
        scene.Render(view, method);
        std::vector<std::string> out;
        for (const std::string& c : gfx->calls) {
            if (c.starts_with("Paint("))
                out.push_back(c.find("name=test|paint") != std::string::npos ? "Shadow" : "Child");
            else if (c.starts_with("SetStencil(") || c.starts_with("SetCullMode(") || c.starts_with("SetProgParam("))
                out.push_back(c);
        }
        // The job context's own stencil state, set around every paint, and the child's culling.
        std::erase(out, "SetStencil(0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0)");
        const auto last = std::find(out.rbegin(), out.rend(), "Shadow");
        const auto keep = last == out.rend() ? out.begin() : last.base();
        out.erase(std::remove_if(keep, out.end(), [](const std::string& c) { return c != "Child"; }), out.end());
        return out;
    }
    static std::string Stencil(int ref, int cmp, int write, int depthFail, int pass, int readMask = -1) {
        return "SetStencil(" + std::to_string(readMask) + ", " + std::to_string(ref) + ", " + std::to_string(cmp) +
               ", " + std::to_string(cmp) + ", " + std::to_string(write) + ", 0, " + std::to_string(depthFail) + ", " +
               std::to_string(pass) + ", 0, " + std::to_string(depthFail) + ", " + std::to_string(pass) + ")";
    }
    static std::string Params(float w) {
        // The light (4, 1, 6) in the cube's own space (at the origin, unrotated); length 20, gap 0.25.
        return "SetProgParam([" + R::Text(v3d_CUtilVec4<float>{4, 1, 6, 1}) + " " +
               R::Text(v3d_CUtilVec4<float>{20, 0.25f, 1, w}) + "])";
    }
    int Count(const std::vector<std::string>& passes, const std::string& what) {
        return int(std::count(passes.begin(), passes.end(), what));
    }

    v3d_CUtilPtr<GfxRecorder> gfx;
    ShadowScene scene;
};

// The processor path counts back faces up and front faces down by depth failure, then paints every
// marked pixel once and puts the reference back.
TEST_F(GameShadowPassTest, TheProcessorPathMarksThenDrawsByItsKeyGroups) {
    Build("key_group_mark 5 key_group_draw 6 length 20.0");
    const std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    const std::vector<std::string> expected = {"SetProgParam([])",
                                               "SetCullMode(2)",
                                               Stencil(0, 3, -1, 4, 0),
                                               "Shadow",
                                               "SetCullMode(1)",
                                               Stencil(0, 2, -1, 5, 0),
                                               "Shadow",
                                               "SetProgParam([])",
                                               "SetCullMode(2)",
                                               Stencil(0, 2, -1, 2, 2),
                                               "Shadow",
                                               "Child"};
    EXPECT_EQ(passes, expected) << "groups 5 and 6 come before the child's 10";
    EXPECT_TRUE(scene.msgs.errors.empty()) << scene.msgs.LastCode().View();

    // In a mirrored view the windings swap.
    const std::vector<std::string> mirrored = Passes(TopView({0, 0, 20}, 0.5f, 1, true));
    ASSERT_GE(mirrored.size(), 5u);
    EXPECT_EQ(mirrored[1], "SetCullMode(1)");
    EXPECT_EQ(mirrored[4], "SetCullMode(2)");
}

TEST_F(GameShadowPassTest, KeyGroupsAndTheMethodMaskDecideWhatIsEnlisted) {
    struct Case {
        const char* fields;
        std::uint32_t method;
        int shadows;
        bool childFirst;
    };
    for (const Case& c : {Case{"key_group_mark 30 key_group_draw 31", 1, 3, true},
                          Case{"method_mask 2 key_group_mark 5 key_group_draw 6", 1, 0, true},
                          Case{"method_mask 3 key_group_mark 5 key_group_draw 6", 1, 3, false}}) {
        ShadowScene fresh(gfx.Get());
        v3d_CEngModel* m = fresh.Box("cube", {-1, -1, 0}, {1, 1, 2});
        fresh.Add("cube", m, MakeShadow(fresh, kChild + c.fields + " length 20.0"), {0, 0, 0});
        fresh.Add("lamp", fresh.Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
                  fresh.Shader("test|light", "range 100.0"), {4, 1, 6});
        gfx->calls.clear();
        fresh.Render(TopView({0, 0, 20}, 0.5f, 1), c.method);
        const std::vector<std::string> paints = gfx->CallsStartingWith("Paint(");
        int shadows = 0;
        for (const std::string& p : paints) shadows += p.find("name=test|paint") != std::string::npos ? 1 : 0;
        EXPECT_EQ(shadows, c.shadows) << c.fields;
        ASSERT_EQ(paints.size(), std::size_t(c.shadows + 1)) << c.fields << ": the child always paints";
        EXPECT_EQ(paints.front().find("name=test|paint") == std::string::npos, c.childFirst) << c.fields;
    }
}

// The quick path hands the program the light in object space; a seal that is not closed draws twice
// (w = 0, then w = -s). Two-sided stencil at reference 0 marks in one set-up.
TEST_F(GameShadowPassTest, TheQuickPathGivesTheProgramItsVectorsInBothStencilModes) {
    gfx->capFlags = v3d_DrvGfxCap::Always;
    Build("key_group_mark 5 key_group_draw 6 quick 1 gap 0.25 length 20.0");
    std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    const std::vector<std::string> oneSided = {Stencil(0, 3, -1, 4, 0),
                                               "SetCullMode(2)",
                                               Params(1),
                                               "Shadow",
                                               Stencil(0, 2, -1, 5, 0),
                                               "SetCullMode(1)",
                                               Params(1),
                                               "Shadow",
                                               Stencil(0, 2, -1, 2, 2),
                                               "SetCullMode(2)",
                                               Params(1),
                                               "Shadow",
                                               "Child"};
    EXPECT_EQ(passes, oneSided);
    EXPECT_TRUE(scene.msgs.errors.empty()) << scene.msgs.LastCode().View();

    gfx->capFlags = v3d_DrvGfxCap(std::uint32_t(v3d_DrvGfxCap::Always) | std::uint32_t(v3d_DrvGfxCap::TwoSidedStencil));
    passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    ASSERT_GE(passes.size(), 4u);
    EXPECT_EQ(passes[0], "SetCullMode(0)");
    EXPECT_EQ(passes[1], "SetStencil(0, 0, 7, 7, -1, 0, 6, 0, 0, 7, 0)");
    EXPECT_EQ(passes[2], Params(1));
    EXPECT_EQ(Count(passes, "Shadow"), 2);
}

TEST_F(GameShadowPassTest, AnOpenSealDrawsEveryQuickPassTwice) {
    gfx->capFlags = v3d_DrvGfxCap::Always;
    scene.Add("cube", scene.Box("cube", {-1, -1, 0}, {1, 1, 2}, "usage 5\n", "seal 1 0"),
              MakeShadow(scene, kChild + "key_group_mark 5 key_group_draw 6 quick 1 gap 0.25 length 20.0"), {0, 0, 0});
    scene.Add("lamp", scene.Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
              scene.Shader("test|light", "range 100.0"), {4, 1, 6});
    const std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(Count(passes, "Shadow"), 6);
    EXPECT_EQ(Count(passes, Params(0)), 3);
    EXPECT_EQ(Count(passes, Params(-1)), 3);
}

/// Hands out one batch per call, counting them.
class CountingBatches final : public v3d_CEngGfxBatchMgr {
public:
    class Batch final : public v3d_CEngGfxBatchObj {
    public:
        explicit Batch(int id) : m_id(id) {}
        int GetBatchId() override { return m_id; }
        bool IsValid() override { return true; }

    private:
        int m_id;
    };
    v3d_CUtilPtr<v3d_CEngGfxBatchObj> GetBatch(v3d_CEngGfxEnv*, const v3d_CDrvGfxDrawRec* rec) override {
        if (rec == nullptr) return nullptr;
        return new Batch(100 + ++made);
    }
    int made = 0;
};

// The model's shadow mesh, prepared once with the mesh's first seal flag, becomes one cached batch: every
// frame then draws that batch by its id and builds no record, until the model instance changes.
TEST_F(GameShadowPassTest, TheQuickPathDrawsOneCachedBatchPerMesh) {
    v3d_CUtilPtr<CountingBatches> batches = new CountingBatches;
    scene.shaderEnv->batches = batches;
    scene.shaderEnv->memStack = new v3d_CUtilMemStackStd;
    scene.shaderEnv->memStack->BeginFrame();
    gfx->capFlags = v3d_DrvGfxCap::Always;
    Build("key_group_mark 5 key_group_draw 6 quick 1 gap 0.25 length 20.0");
    const int cube = scene.scene.insts[0]->GetId();
    v3d_CEngShaderInst* inst = scene.scene.access->shaders[std::size_t(cube)].Get();
    ASSERT_NE(inst, nullptr);
    EXPECT_FALSE(inst->NeedsModelData());

    // What the view's query update hands the instance: each of the model's meshes once.
    {
        v3d_CUtilMemStackFrame held(*scene.scene.stack);
        v3d_CEngAccessInt* access = scene.scene.access->GetAccess();
        const v3d_CEngModelMesh* mesh =
            access->QueryInstModel(access->GetInstModelPose(cube), int(v3d_EngModelPurpose::Shadow),
                                   v3d_CUtilMat4x4<float>::Identity(), {1, 1, 1}, {1, 1, 1});
        ASSERT_NE(mesh, nullptr);
        v3d_CEngRenderJob query;
        query.instId = cube;
        query.plainGeom = mesh;
        query.plainGeomQueried = true;
        inst->SetQueryResult(&query);
    }
    EXPECT_EQ(batches->made, 1);
    EXPECT_TRUE(inst->NeedsModelData());

    for (int frame = 0; frame < 3; ++frame) {
        gfx->calls.clear();
        scene.Render(TopView({0, 0, 20}, 0.5f, 1), 1);
        const std::vector<std::string> paints = gfx->CallsStartingWith("Paint(null, 101)");
        EXPECT_EQ(paints.size(), 3u) << "frame " << frame << ": mark twice, draw once, all from the batch";
        EXPECT_EQ(gfx->CallsStartingWith("Paint(").size(), 4u) << "and the child";
    }
    EXPECT_EQ(batches->made, 1);

    inst->SetModelInst(nullptr);
    gfx->calls.clear();
    scene.Render(TopView({0, 0, 20}, 0.5f, 1), 1);
    EXPECT_TRUE(gfx->CallsStartingWith("Paint(null").empty()) << "a new model instance empties the cache";
    scene.shaderEnv->memStack->EndFrame();
}

// A volume over 65,535 points does not fit the draw record's 16-bit indices: only the child paints.
TEST_F(GameShadowPassTest, AVolumeBeyondSixteenBitIndicesCastsNoShadow) {
    Build("key_group_mark 5 key_group_draw 6 length 20.0", GridSource(106));
    std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(Count(passes, "Shadow"), 0);
    EXPECT_EQ(Count(passes, "Child"), 1);
    EXPECT_TRUE(scene.msgs.errors.empty()) << scene.msgs.LastCode().View();
}

TEST_F(GameShadowPassTest, NoLightOrAStencilStateThatForbidsMarkingLeavesOnlyTheChild) {
    scene.Add("cube", scene.Box("cube", {-1, -1, 0}, {1, 1, 2}),
              MakeShadow(scene, kChild + "key_group_mark 5 key_group_draw 6 length 20.0"), {0, 0, 0});
    std::vector<std::string> passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(passes, std::vector<std::string>{"Child"}) << "no light";

    scene.Add("lamp", scene.Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
              scene.Shader("test|light", "range 100.0"), {4, 1, 6});
    v3d_CEngViewRec view = TopView({0, 0, 20}, 0.5f, 1);
    view.stencilFunc = int(v3d_DrvGfxCompare::Equal);
    passes = Passes(view);
    EXPECT_EQ(Count(passes, "Shadow"), 0) << "equal comparison";
    gfx->stencilBits = 0;
    passes = Passes(TopView({0, 0, 20}, 0.5f, 1));
    EXPECT_EQ(Count(passes, "Shadow"), 0) << "no stencil bits";
}

// ---- pixels

/// The box from lo to hi as seal geometry: every face with its own four corners and its normal, then a
/// zero-width quad along each of the twelve edges, turned against both faces' use of the edge.
std::string SealBoxSource(const Vec3& lo, const Vec3& hi) {
    const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    std::string s = "model seal\nusage 5\n";
    for (int f = 0; f < 6; ++f) {
        for (const int k : loops[f]) {
            s += "v " + std::to_string((k & 1) ? hi.x : lo.x) + " " + std::to_string((k & 2) ? hi.y : lo.y) + " " +
                 std::to_string((k & 4) ? hi.z : lo.z) + " n " + std::to_string(normals[f].x) + " " +
                 std::to_string(normals[f].y) + " " + std::to_string(normals[f].z) + "\n";
        }
    }
    auto tri = [&](int a, int b, int c) {
        s += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
    };
    for (int f = 0; f < 6; ++f) {
        tri(4 * f, 4 * f + 1, 4 * f + 2);
        tri(4 * f, 4 * f + 2, 4 * f + 3);
    }
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < 4; ++i) {
            const int a = loops[f][i];
            const int b = loops[f][(i + 1) % 4];
            for (int g = f + 1; g < 6; ++g) {
                for (int j = 0; j < 4; ++j) {
                    if (loops[g][j] != b || loops[g][(j + 1) % 4] != a) continue;
                    const int a1 = 4 * f + i, b1 = 4 * f + (i + 1) % 4, b2 = 4 * g + j, a2 = 4 * g + (j + 1) % 4;
                    tri(b1, a1, a2);
                    tri(b1, a2, b2);
                }
            }
        }
    }
    return s;
}

std::vector<std::uint8_t> SampleFile(const char* relative) {
    std::ifstream in(std::filesystem::path(VORAK_SAMPLE_DIR) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GameShadowPixelTest : public EngineWindowFixture {
protected:
    void TearDown() override {
        scene.reset();
        EngineWindowFixture::TearDown();
    }
    bool Make() {
        if (!MakeEngine(128, 128)) return false;
        scene = std::make_unique<ShadowScene>(eng.Get());
        return true;
    }
    /// Draws a frame, then paints green wherever the stencil is not 0.
    void Frame(const v3d_CEngViewRec& view) {
        eng->Clear({0, 0, 0, 1}, 1, 0);
        scene->Render(view, 1);
        PaintWhereStencilMarked(*eng, {0, 1, 0, 1});
        eng->EndRender();
    }
    std::array<int, 3> At(int x, int y) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        const std::size_t at = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2]};
    }
    int Marked() {
        int n = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) n += At(x, y) == std::array<int, 3>{0, 255, 0} ? 1 : 0;
        return n;
    }

    /// Floor, a cube casting a half-dark shadow (with the extra keys; from the seal source when given) and
    /// a light, drawn from above.
    void Scene(const std::string& extra, const std::string& seal);
    /// The shadow's pixels, the cube's and the stencil back at 0; the picture as the shot.
    void Check(const char* shot);

    std::unique_ptr<ShadowScene> scene;
};

// Seen from 20 above, one world unit is 6.4 pixels and x = 0 the middle column. The light at (4, 0, 6)
// throws the cube's shadow from x = -1 to -3.5 (pixels 42 to 57 beside the cube's top).
TEST_F(GameShadowPixelTest, ACubeDarkensTheFloorBesideItOnceAndTheStencilEndsAtZero) {
    if (!Make()) GTEST_SKIP() << "no OpenGL device can be made here";
    ASSERT_GT(eng->GetStencilBits(), 0);
    Scene("", "");
    Check("game_shadow_cube.png");
}

// The same shadow from the sample's extrusion program over the cube's seal geometry.
TEST_F(GameShadowPixelTest, TheQuickProgramCastsTheSameShadow) {
    if (!Make()) GTEST_SKIP() << "no OpenGL device can be made here";
    v3d_CUtilPtr<v3d_CEngFrmStdShaderProgFactory> progs =
        new v3d_CEngFrmStdShaderProgFactory(scene->msgs.Handler(), scene->resMgr.Get());
    scene->resMgr->Put("shvol_quick.prog", SampleFile("common/data/shader/shvol_quick.prog"));
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog;
    progs->CreateProgGfx(prog, "test", nullptr, scene->scene.env.Get(), "shvol_quick.prog");
    ASSERT_TRUE(prog && prog->IsValid()) << scene->msgs.LastCode().View();
    // The scene's program factory names programs by their driver id.
    Scene(" quick 1 gap 0.01 shaderprog \"prog" + std::to_string(prog->GetProgId()) + "\"",
          SealBoxSource({-1, -1, 0}, {1, 1, 2}));
    Check("game_shadow_cube_quick.png");
}

void GameShadowPixelTest::Scene(const std::string& extra, const std::string& seal) {
    scene->Add("floor", scene->Box("floor", {-10, -10, -1}, {10, 10, 0}),
               scene->Shader("test|paint",
                             "passes { method_mask 1 key_group 10 color 0.8 0.8 0.8 samplers "
                             "attr_channels }"),
               {0, 0, 0});
    const std::string shadow =
        "child_type \"test|paint\" child_param { passes { method_mask 1 key_group 10 color 0.5 0.0 0.0 samplers "
        "attr_channels } } key_group_mark 22000 key_group_draw 22001 length 20.0 color 0.0 0.0 0.0 alpha 0.5 "
        "blend_mode_src \"src_alpha\" blend_mode_dest \"inv_src_alpha\"";
    v3d_CEngModel* cube =
        seal.empty() ? scene->Box("cube", {-1, -1, 0}, {1, 1, 2}) : scene->Model("seal", seal, "seal 1 1");
    scene->Add("cube", cube, MakeShadow(*scene, shadow + extra), {0, 0, 0});
    scene->Add("lamp", scene->Box("bulb", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}),
               scene->Shader("test|light", "range 100.0"), {4, 0, 6});
    Frame(TopView({0, 0, 20}, 0.5f, 1));
}

void GameShadowPixelTest::Check(const char* shot) {
    EXPECT_EQ(At(48, 64), (std::array<int, 3>{102, 102, 102})) << "in the cube's shadow, half dark";
    EXPECT_EQ(At(48, 20), (std::array<int, 3>{204, 204, 204})) << "beside the shadow, off its rows";
    EXPECT_EQ(At(20, 64), (std::array<int, 3>{204, 204, 204})) << "beyond the shadow";
    EXPECT_EQ(At(100, 64), (std::array<int, 3>{204, 204, 204})) << "between cube and light";
    EXPECT_EQ(At(64, 64), (std::array<int, 3>{128, 0, 0})) << "the cube's own top";
    EXPECT_EQ(Marked(), 0) << "the stencil is back at 0 everywhere";
    EXPECT_TRUE(scene->msgs.errors.empty()) << scene->msgs.LastCode().View();
    if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        WritePngFile(std::filesystem::path(dir) / shot, frame.width, frame.height, frame.rgba);
    }
}

}  // namespace
