// The mirror and refraction shader over hand-made render jobs on the recording driver: the wrapper's
// forwarding, the preparation entry, the sub-view it renders (camera, recursion, clip plane), the
// target steps and their alternation, and the simple modes' shared matrices.
#include "game/shader/optics_shader.h"

#include <vector>

#include "eng/interf/model_mesh.h"
#include "eng/interf/render_ctx.h"
#include "game/base/globals.h"
#include "game/render/gui_gfx.h"
#include "game/shader/render_target.h"
#include "game/shader/shader_fixture.h"

using shader::kOpticsMethod;
using shader::Optics_PickTarget;

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Mat = v3d_CUtilMat4x4<float>;

/// A render context that only records the views it is asked to render.
class RecordingRenderCtx final : public v3d_CEngRenderCtx {
public:
    // Holds a copy of the view, because the pointer given to Render need not outlive the call and
    // the tests read the view afterwards.
    struct Rendered {
        v3d_CEngViewRec view;
        std::uint32_t selector;
    };
    std::vector<Rendered> renders;
    // When set, each render is also written to the driver's call log, where it stands in order
    // among the target calls.
    GfxRecorder* gfx = nullptr;

    void SetMaster(v3d_CEngRenderCtx*) override {}
    void SetNext(v3d_CEngRenderCtx*) override {}
    v3d_CEngRenderCtx* GetMaster() override { return nullptr; }
    v3d_CEngRenderCtx* GetNext() override { return nullptr; }
    void UpdateSize() override {}
    bool IsCoupled() override { return false; }
    void DeriveView(v3d_CEngViewRec& out, const v3d_CEngViewRec& master) override { out = master; }
    const v3d_CEngViewRec& GetView() override { return m_view; }
    void Invalidate() override {}
    void Validate() override {}
    bool TestPointVisible(const Vec3&, int, int) override { return true; }
    bool TestScreenPointVisible(float, float) override { return true; }
    v3d_CEngRenderJobCtx* CreateJobCtx(v3d_CEngRenderFrame*, const v3d_CEngViewRec*) override { return nullptr; }
    void CollectJobs(v3d_CEngRenderList&, v3d_CEngRenderJobCtx*, bool, std::uint32_t) override {}
    void DrawList(v3d_CEngRenderList&, v3d_CEngRenderJobCtx*) override {}
    void Render(const v3d_CEngViewRec* view, std::uint32_t selector, v3d_CEngRenderBegin*) override {
        renders.push_back({*view, selector});
        if (gfx != nullptr) gfx->calls.push_back("Render(" + std::to_string(selector) + ")");
    }
    bool IsActiveBegin(v3d_CEngRenderFrame*, v3d_CEngRenderBegin*) override { return false; }
    void PopBegin(v3d_CEngRenderFrame*) override {}
    // Goes through Render, so the tests see a sub-view in renders whichever of the two calls the
    // shader uses.
    void RenderFramed(const v3d_CEngViewRec* view, std::uint32_t selector, v3d_CEngRenderBegin* begin) override {
        Render(view, selector, begin);
    }
    void SetEnabled(bool) override {}
    void SetCoupled(bool) override {}
    void SetTexInspectScale(float, float) override {}
    void SetView(const v3d_CEngViewRec& view) override { m_view = view; }

private:
    v3d_CEngViewRec m_view;
};

// Turned half about y: the object's z axis faces the viewer.
const v3d_CUtilQuat<float> kFacing = v3d_CUtilQuat<float>::FromAxisAngle({0, 1, 0}, 3.14159265f);

// The child that Make appends to every wrapper: a basic shader with one pass for selector 1, in
// key group 2, so that it can be told from the wrapper's own group 5.
constexpr const char* kChild =
    "child_type \"basic\" child_param { passes { method_mask 1 key_group 2 samplers attr_channels } }";

class OpticsShaderTest : public ShaderFixture {
protected:
    // Sets up a view in which a mirror is allowed to render, so that each test has to change just
    // what it is about. The target counter is module state and is reset here, which makes target 1
    // the first one picked.
    OpticsShaderTest() {
        render::GuiGfx_Set(gfxEnv.Get());
        shader::RenderTarget_CreateAll();
        shader::Optics_ResetTargetCounter();
        render->gfx = gfx.Get();
        jobCtx.renderCtx = render.Get();
        view.opticsAllowed = true;
        view.viewportMin = {0, 0, 0};
        view.viewportMax = {1, 1, 1};
        // A perspective projection looking down +z.
        view.proj = Mat::Identity();
        // Depth becomes z - 0.1 and w becomes z. A point at z 0.1 lands at depth 0, one at z 4 at
        // 3.9 / 4 = 0.975, and the w of a projected point can be read as its distance ahead.
        view.proj.At(2, 2) = 1;
        view.proj.At(2, 3) = -0.1f;
        view.proj.At(3, 2) = 1;
        view.proj.At(3, 3) = 0;
        // A square mirror 4 units ahead, facing the viewer.
        job.transf = {{0, 0, 4}, kFacing};
        points = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        // The mesh borrows the storage of points, so the vector must not be resized after this
        // line.
        mesh.points.data = points.data();
        mesh.boundCentre = {0, 0, 0};
        // The box agrees with the four corners and is given a slight thickness in z.
        mesh.boundHalfExtents = {1, 1, 0.01f};
        job.plainGeom = &mesh;
    }
    ~OpticsShaderTest() override { shader::RenderTarget_Forget(); }

    // Calls the factory itself with the keys followed by kChild, so a test that needs a missing or
    // different child cannot use it. The fixture owns the results, and the next Make replaces
    // them. Null means that the definition, the instance or the job was not made.
    ShaderZantorOpticsTexSizeJob* Make(const std::string& keys) {
        const v3d_CUtilQlmChunkPtr chunk = ParseQlm(keys + " " + kChild);
        factory->CreateDef(def, "test.sdr|1,1", "", "optics_tex_size", factory.Get(), chunk.Get());
        if (!def) return nullptr;
        inst = Inst(def.Get());
        return inst ? dynamic_cast<ShaderZantorOpticsTexSizeJob*>(inst->CreateJob(&job)) : nullptr;
    }
    /// The job's preparation entry performed.
    void Prepare(ShaderZantorOpticsTexSizeJob* optics) {
        // The list may also hold entries of the child shader, so the loop performs those that
        // belong to the wrapper itself.
        const v3d_CEngRenderList list = Enlist(optics, kOpticsMethod);
        for (const v3d_CEngRenderPass& entry : list)
            if (entry.shaderJob == optics) optics->Perform(entry, nullptr);
    }
    int TargetId(int index) { return shader::RenderTarget_Get(index)->GetFixedTexId(); }

    v3d_CUtilPtr<RecordingRenderCtx> render = new RecordingRenderCtx;
    std::vector<Vec3> points;
    v3d_CEngModelMesh mesh;
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
};

// A coefficient of -1 mirrors the view; 0 and 1 leave the camera where it is.
constexpr const char* kMirror = "key_group 5 max_recursion 1 coeff -1.0 method_paint 1";

TEST_F(OpticsShaderTest, TheWrapperEnlistsTheChildThenOnePreparationEntryInItsKeyGroup) {
    ShaderZantorOpticsTexSizeJob* optics = Make(kMirror);
    ASSERT_NE(optics, nullptr);
    EXPECT_TRUE(msgs.errors.empty()) << ErrorLines(msgs)[0];
    // Only the preparation bit is tested, since the child's own methods are part of the mask too.
    EXPECT_EQ(def->GetMethodMask({}, nullptr, true) & kOpticsMethod, kOpticsMethod);
    const v3d_CEngRenderList prep = Enlist(optics, kOpticsMethod);
    ASSERT_EQ(prep.GetCount(), 1);
    EXPECT_EQ(prep[0].shaderJob, optics);
    EXPECT_EQ(prep[0].key >> 48, 5u) << "the key group";
    // The wrapper adds nothing of its own to the paint method.
    EXPECT_EQ(Enlist(optics, 0x100000, 1).GetCount(), 1) << "the child's paint pass";
}

TEST_F(OpticsShaderTest, AMirrorRendersAMirroredSubViewOneLevelDeeperIntoTheTarget) {
    ShaderZantorOpticsTexSizeJob* optics = Make(kMirror);
    ASSERT_NE(optics, nullptr);
    gfx->calls.clear();
    Prepare(optics);
    ASSERT_EQ(render->renders.size(), 1u);
    // A reference into the vector of renders, good until another render is recorded; this test
    // prepares once.
    const v3d_CEngViewRec& sub = render->renders[0].view;
    EXPECT_EQ(render->renders[0].selector, 1u);
    EXPECT_EQ(sub.recursionLevel, 1);
    EXPECT_TRUE(sub.mirrored) << "winding inverted";
    EXPECT_FALSE(sub.opticsAllowed);
    // A point in front of the mirror (between it and the viewer) is kept; its image lands behind the
    // mirror: the projected depth of the point at z 2 equals that of z 6 in the plain view.
    EXPECT_GT(sub.clipPlane.x * 0 + sub.clipPlane.y * 0 + sub.clipPlane.z * 2 + sub.clipPlane.w, 0);
    // The mirror stands at z 4, so the image of a point at z 2 lies at 2 * 4 - 2 = 6. Both
    // projections must therefore give w = 6.
    const Vec4 image = sub.proj.Mul(Vec4{0, 0, 2, 1});
    const Vec4 plain = view.proj.Mul(Vec4{0, 0, 6, 1});
    // The sub-view is narrowed to the mirror's rectangle, but w stays the depth.
    EXPECT_NEAR(image.w, plain.w, 1e-4f);
    // The target steps: begin, clear, draw, reset, end; the texture goes to the child.
    const std::vector<std::string> begins = gfx->CallsStartingWith("BeginTarget");
    // One sub-view means one target begun and one ended; a second begin would show that the scene
    // was split.
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_NE(begins[0].find("[" + std::to_string(TargetId(1)) + "/-1]"), std::string::npos) << begins[0];
    EXPECT_EQ(gfx->CallsStartingWith("EndTargetAlt").size(), 1u);
    ASSERT_EQ(job.params.texChannels.GetCount(), 1);
    EXPECT_EQ(job.params.texChannels[0]->GetFixedTexId(), TargetId(1));
    ASSERT_EQ(job.params.attrChannels.GetCount(), 1);
    // The texture transform maps the mirror's centre into the target and ignores the local z.
    Mat t;
    // The child samples the target with this matrix, which takes a local point of the mirror to
    // texture coordinates times w; hence the divisions below.
    job.params.attrChannels[0]->GetTexMatrix(t, &job);
    const Vec4 c = t.Mul(Vec4{0, 0, 0, 1});
    EXPECT_NEAR(c.x / c.w, 0.5f, 1e-3f);
    EXPECT_NEAR(c.y / c.w, 0.5f, 1e-3f);
    // Exact equality: local z must have no weight at all in the transform, not merely a small one.
    EXPECT_EQ(t.Mul(Vec4{0, 0, 3, 1}), c);
    {
        // Follows one point both ways. Its image is at z 6, so the eye ray crosses the mirror at
        // 4/6 of the way, where 0.3 becomes 0.2; the half turn about y makes that -0.2 in local x.
        const Vec4 p = sub.proj.Mul(Vec4{0.3f, 0.2f, 2, 1});
        // From -1..1 to 0..1, then into the part of the target that the narrowed view port covers.
        const float fx = sub.viewportMin.x + (p.x / p.w + 1) * 0.5f * (sub.viewportMax.x - sub.viewportMin.x);
        const float fy = sub.viewportMin.y + (p.y / p.w + 1) * 0.5f * (sub.viewportMax.y - sub.viewportMin.y);
        // The eye ray to the image (0.3, 0.2, 6) meets the mirror at (0.2, 0.1333, 4): local (-0.2, 0.1333).
        const Vec4 q = t.Mul(Vec4{-0.2f, 0.13333f, 0, 1});
        EXPECT_NEAR(q.x / q.w, fx, 1e-4f) << "the texture transform reads where the sub-view drew";
        EXPECT_NEAR(q.y / q.w, fy, 1e-4f);
    }
}

TEST_F(OpticsShaderTest, NothingIsRenderedWhereTheSurfaceMustNotRender) {
    // Each value names the one condition that a case spoils; kNone leaves the keys alone to
    // prevent the render.
    enum Setup { kNone, kNested, kNoOptics, kBehind, kNoTargets, kNoGeometry };
    struct Case {
        const char* what;
        std::string keys;
        Setup setup;
    };
    const Case cases[] = {
        {"max_recursion 0", "key_group 5 max_recursion 0 coeff -1.0 method_paint 1", kNone},
        {"a mirror seen in a mirror", kMirror, kNested},
        {"a simple mode inside a nested view",
         "key_group 5 max_recursion 1 coeff -1.0 method_paint 1 simple_refraction 1", kNested},
        {"optics not allowed", kMirror, kNoOptics},
        {"viewer behind the plane", kMirror, kBehind},
        {"no render targets", kMirror, kNoTargets},
        {"no geometry", kMirror, kNoGeometry},
    };
    for (const Case& c : cases) {
        render->renders.clear();
        // Channels left by the previous case would otherwise still be in the parameters.
        job.params = {};
        ShaderZantorOpticsTexSizeJob* optics = Make(c.keys);
        ASSERT_NE(optics, nullptr) << c.what;
        // This and the next settings are written for every case, in both directions, so that each
        // case also undoes what the one before it spoiled.
        view.recursionLevel = c.setup == kNested ? 1 : 0;
        view.opticsAllowed = c.setup != kNoOptics;
        gfx->capFlags = c.setup == kNoTargets ? v3d_DrvGfxCap{} : v3d_DrvGfxCap::Always;
        // Without the half turn the surface faces away, which puts the viewer behind its plane.
        job.transf.q = c.setup == kBehind ? v3d_CUtilQuat<float>::Identity() : kFacing;
        job.plainGeom = c.setup == kNoGeometry ? nullptr : &mesh;
        gfx->calls.clear();
        Prepare(optics);
        EXPECT_TRUE(render->renders.empty()) << c.what;
        // Giving up has to come before the target is begun: a begun target without a render would
        // still be cleared.
        EXPECT_TRUE(gfx->CallsStartingWith("BeginTarget").empty()) << c.what;
    }
}

TEST_F(OpticsShaderTest, CoefficientsZeroAndOneLeaveTheCameraAndPaintMethodsFollowTheKeys) {
    for (const char* coeff : {"0.0", "1.0"}) {
        render->renders.clear();
        // The full view port is used so that the projection is not narrowed to the surface's
        // rectangle.
        Prepare(Make(std::string("key_group 5 max_recursion 1 use_full_viewport 1 method_paint 1 coeff ") + coeff));
        ASSERT_EQ(render->renders.size(), 1u) << coeff;
        EXPECT_FALSE(render->renders[0].view.mirrored) << coeff;
        // An unmoved camera still sees a point at z 6 at distance 6, where the mirror would have
        // given 2 * 4 - 6 = 2.
        const Vec4 p = render->renders[0].view.proj.Mul(Vec4{0, 0, 6, 1});
        EXPECT_NEAR(p.w, 6, 1e-4f) << coeff;
    }
    struct Case {
        const char* keys;
        std::vector<std::uint32_t> methods;
    };
    // The selector of each render is the paint method it was asked for. An extra method of 0 adds
    // no render, no_draw drops the main one, and with both the main method goes first.
    for (const Case& c : {Case{"extra_method_paint 0", {1}}, Case{"extra_method_paint 2 no_draw 1", {2}},
                          Case{"extra_method_paint 2", {1, 2}}}) {
        render->renders.clear();
        Prepare(Make(std::string(kMirror) + " " + c.keys));
        std::vector<std::uint32_t> methods;
        for (const auto& r : render->renders) methods.push_back(r.selector);
        EXPECT_EQ(methods, c.methods) << c.keys;
    }
}

TEST_F(OpticsShaderTest, ConsecutiveJobsAlternateTargetsAndDistortionTakesTargetZero) {
    // Every call moves the alternation on, so the expected values depend on the order of these
    // lines and on the reset in the fixture.
    EXPECT_EQ(Optics_PickTarget(false, false), 1);
    EXPECT_EQ(Optics_PickTarget(false, false), 2);
    base::Globals().effects.distortionLevel = 0.5f;
    EXPECT_EQ(Optics_PickTarget(false, false), 1);
    // With distortion on, the second place of the pair is target 0 instead of 2; the first place
    // stays 1.
    EXPECT_EQ(Optics_PickTarget(false, false), 0);
    EXPECT_EQ(Optics_PickTarget(false, true), 1);
    EXPECT_EQ(Optics_PickTarget(false, true), 2) << "the chip workaround keeps target 2";
    EXPECT_EQ(Optics_PickTarget(true, true), 3);
    // The level is global and would reach the next test. The checks above do not stop the test
    // when they fail, so this line is reached either way.
    base::Globals().effects.distortionLevel = 0;
}

TEST_F(OpticsShaderTest, TheSimpleReflectionPublishesItsTextureMatrix) {
    // The matrix is shared by the whole module, so it is given a known value before the shader
    // writes to it.
    shader::Optics_SimpleReflectionMatrix() = Mat::Identity();
    Prepare(Make("key_group 5 max_recursion 0 coeff -1.0 method_paint 1 simple_reflection 1"));
    ASSERT_EQ(render->renders.size(), 1u) << "the simple mode ignores max_recursion";
    const v3d_CEngViewRec& sub = render->renders[0].view;
    EXPECT_TRUE(sub.mirrored);
    EXPECT_EQ(sub.recursionLevel, 1);
    // The simple mode leaves the plane at zero, where the full mirror above sets one.
    EXPECT_EQ(sub.clipPlane, (Vec4{}));
    const Mat& m = shader::Optics_SimpleReflectionMatrix();
    const Vec4 c = m.Mul(Vec4{0, 0, 0, 1});
    EXPECT_NEAR(c.x / c.w, 0.5f, 1e-4f);
    EXPECT_NEAR(c.y / c.w, 0.5f, 1e-4f);
    EXPECT_EQ(job.params.texChannels.GetCount(), 1);
    EXPECT_EQ(gfx->CallsStartingWith("UpdateClientSize").size(), 1u);
    // The published pair is the one the underwater shader binds as its texture matrices.
    EXPECT_EQ(shader::ShaderUtil_OpticsMatrices().reflection, m);
    EXPECT_EQ(shader::ShaderUtil_OpticsMatrices().refraction, Mat::Identity());
    // The second definition differs in its mode and its coefficient. Its render is added to the
    // first, which is why two are expected, and the reference sub may not be read after this.
    Prepare(Make("key_group 5 max_recursion 0 coeff 0 method_paint 1 simple_refraction 1"));
    ASSERT_EQ(render->renders.size(), 2u);
    EXPECT_FALSE(render->renders[1].view.mirrored);
    EXPECT_NE(shader::ShaderUtil_OpticsMatrices().refraction, Mat::Identity());
    EXPECT_EQ(shader::ShaderUtil_OpticsMatrices().reflection, m) << "a refraction leaves the reflection's matrix";
}

TEST_F(OpticsShaderTest, MissingKeysAndAMissingChildAreReportedAndLeaveAWrapperThatDoesNothing) {
    // The factory is called directly because Make would add the child that has to be missing here.
    const v3d_CUtilQlmChunkPtr chunk = ParseQlm("coeff -1.0");
    factory->CreateDef(def, "test.sdr|1,1", "", "optics_tex_size", factory.Get(), chunk.Get());
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(msgs.errors.empty());
    // Exactly the preparation bit: with no child there are no further methods to add.
    EXPECT_EQ(def->GetMethodMask({}, nullptr, true), kOpticsMethod);
    v3d_CUtilPtr<v3d_CEngShaderGfx> shaderGfx;
    def->CreateGfx(shaderGfx, nullptr, gfxEnv.Get());
    ASSERT_NE(shaderGfx, nullptr);
    EXPECT_FALSE(shaderGfx->IsValid());

    // A child of an unknown type is told where its type is named, not where the mirror is.
    msgs.errors.clear();
    const v3d_CUtilQlmChunkPtr unknown =
        ParseQlm("key_group 0 max_recursion 1 coeff -1.0 method_paint 1\nchild_type \"nothing\" child_param { }");
    factory->CreateDef(def, "test.sdr|1,1", "", "optics_tex_size", factory.Get(), unknown.Get());
    ASSERT_FALSE(msgs.errors.empty());
    // Taken from the last message, which must be about the unknown type and not about a key.
    EXPECT_EQ(msgs.LastCode(), "eng/interf/eng_shader.unknown_shader");
    // A reverse search limited to position 0 succeeds only if the text begins with the given
    // words, so the position has to open the argument.
    EXPECT_EQ(std::string(msgs.errors.back().msg.GetArg(0).View()).rfind("pass.sdr|2,", 0), 0U)
        << msgs.errors.back().msg.GetArg(0).GetChars();
}

}  // namespace
