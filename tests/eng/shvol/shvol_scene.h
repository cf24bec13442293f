// A scene for the shadow-volume shaders: a real engine state whose instances carry standard models made
// by the model builder (with their edge arrays) and shaders of the shadow module, drawn by the standard
// render context through a driver of the test's choice.
//
// The shadow types' children are two test shaders made by module "test": "test|paint" paints the paint
// variant of its "passes" (each pass enlisted for the view port's method bits it names), and
// "test|light" stands in for the standard light: its bound is a cube of half extent "range", its job
// hands the lit jobs the light's world position and range, then its colour, as parameter vectors, and
// its light collection inserts the light's record.
//
// Camera space is x right, y down, z forward; `TopView` looks straight down the world's z axis.
// Header only, in an anonymous namespace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "drv/util/quad_batch.h"
#include "eng/model/model_fixture.h"
#include "eng/shader_std/shader_factory.h"
#include "eng/shvol/shvol_factory.h"
#include "eng/shvol/shvol_geom.h"
#include "frm/eng/paint/paint_def.h"
#include "frm/eng/paint/paint_fakes.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/render_ctx_std.h"
#include "frm/eng/render/render_scene.h"

namespace {

class VariantPaintInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    explicit VariantPaintInst(v3d_CEngUtilPaintVariantGfx* gfx) : m_variant(new v3d_CEngUtilPaintVariantInst(gfx)) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override { m_variant->ClearBatches(); }
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob*) override { return this; }

    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override {
        if (method != std::uint32_t(v3d_EngKind::PaintMain)) return;
        m_variant->EnlistPasses(list, job, this, selector, EngUtil_JobOrderValue(*job));
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
        v3d_CEngRenderJob& job = *entry.job;
        EngUtil_JobEnsurePoseQuery(job);
        EngUtil_JobSetupCamera(job);
        return m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), &job, job.plainGeom, value);
    }

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
};

class VariantPaintGfx final : public v3d_CEngShaderGfx {
public:
    explicit VariantPaintGfx(v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variant) : m_variant(std::move(variant)) {}
    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) override {
        result = new VariantPaintInst(m_variant.Get());
    }

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> m_variant;
};

class VariantPaintDef final : public v3d_CEngShaderDef {
public:
    VariantPaintDef(v3d_CEngShaderEnv* env, const v3d_CUtilQlmChunk* params) {
        v3d_CUtilQlmChunkArray chunks;
        v3d_CUtilQlmExtract(env->GetMsgHandler(), const_cast<v3d_CUtilQlmChunk*>(params))
            .ExtractChunkArray(chunks, "passes", true);
        m_def = new v3d_CEngUtilPaintVariantDef(env, "test.sdr#paint", chunks);
    }
    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(Vec3& centre, Vec3& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef* modelDef,
                  bool finalData) override {
        centre = {};
        halfExtents = {};
        if (modelDef != nullptr) modelDef->GetBound(centre, halfExtents, {}, finalData);
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) override {
        return std::uint32_t(v3d_EngKind::PaintMain) |
               (modelDef != nullptr ? std::uint32_t(modelDef->GetMethodMask(finalData)) : 0u);
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override {
        result = new VariantPaintGfx(new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, m_def.Get()));
    }

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> m_def;
};

class TestLightInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    TestLightInst(float range, const Vec3& colour) : m_range(range), m_colour(colour) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override {
        if (job->jobCtx != nullptr && job->jobCtx->memStack != nullptr) {
            const Vec3 at = job->jobCtx->camera.Concat(job->transf).t;
            job->params.vectors.PushBack(*job->jobCtx->memStack, {at.x, at.y, at.z, m_range});
            job->params.vectors.PushBack(*job->jobCtx->memStack, {m_colour.x, m_colour.y, m_colour.z, 1});
        }
        return this;
    }
    /// Light collection: one entry, which inserts the light's record (camera frame) into the lit job.
    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob*,
                                    v3d_CEngRenderList& lightList) override {
        EngUtil_AddKeyedPass(lightList, lightJob, this, 0, 0, 0);
        return value;
    }
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override {
        v3d_CDrvGfxLight light;
        light.position = entry.job->transf.t;
        light.colour = m_colour;
        light.range = m_range;
        light.weight = 1;
        litJob->lights.PushBack(*litJob->jobCtx->memStack, light);
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass&, v3d_EngPerformValue value) override { return value; }

private:
    float m_range;
    Vec3 m_colour;
};

class TestLightGfx final : public v3d_CEngShaderGfx {
public:
    TestLightGfx(float range, const Vec3& colour) : m_range(range), m_colour(colour) {}
    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) override {
        result = new TestLightInst(m_range, m_colour);
    }

private:
    float m_range;
    Vec3 m_colour;
};

class TestLightDef final : public v3d_CEngShaderDef {
public:
    TestLightDef(v3d_CEngShaderEnv* env, const v3d_CUtilQlmChunk* params) {
        v3d_CUtilQlmExtract fields(env->GetMsgHandler(), const_cast<v3d_CUtilQlmChunk*>(params));
        m_range = fields.ExtractFloat("range", true, 0);
        m_colour = fields.ExtractVec3f("color", false, {1, 1, 1});
        fields.Finish();
    }
    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(Vec3& centre, Vec3& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef*, bool) override {
        centre = {};
        halfExtents = {m_range, m_range, m_range};
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override {
        return std::uint32_t(v3d_EngKind::Light);
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {
        result = new TestLightGfx(m_range, m_colour);
    }

private:
    float m_range = 0;
    Vec3 m_colour;
};

/// Makes "test|paint", "test|light", and hands "eng_shader_shvol|<type>" to the shadow module and
/// "eng_shader_std|<type>" to the standard shaders.
class SceneShaderFactory final : public v3d_CEngShaderFactory {
public:
    explicit SceneShaderFactory(v3d_CEngShaderEnv* env)
        : m_env(env), m_shvol(new v3d_CEngShaderShVolShaderFactory), m_std(new v3d_CEngShaderStdFactory) {
        m_shvol->SetEnv(env, "test");
        m_std->SetEnv(env, "test");
    }
    void SetEnv(v3d_CEngShaderEnv*, const v3d_CUtilStr&) override {}
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk* params) override {
        const std::string_view type = typeName.View();
        constexpr std::string_view shvol = "eng_shader_shvol|";
        constexpr std::string_view standard = "eng_shader_std|";
        if (type == "test|paint")
            result = new VariantPaintDef(m_env.Get(), params);
        else if (type == "test|light")
            result = new TestLightDef(m_env.Get(), params);
        else if (type.starts_with(shvol))
            m_shvol->CreateDef(result, info, resBase, v3d_CUtilStr(type.substr(shvol.size())), this, params);
        else if (type.starts_with(standard))
            m_std->CreateDef(result, info, resBase, v3d_CUtilStr(type.substr(standard.size())), this, params);
        else
            v3d_EngReportUnknownShader(m_env->GetMsgHandler(), info, typeName);
    }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngShaderShVolShaderFactory> m_shvol;
    v3d_CUtilPtr<v3d_CEngShaderStdFactory> m_std;
};

/// A box from lo to hi in the model builder's text form, faces turned outwards.
inline std::string BoxSource(const std::string& name, const Vec3& lo, const Vec3& hi) {
    std::string s = "model " + name + "\n";
    for (int k = 0; k < 8; ++k) {
        s += "v " + std::to_string((k & 1) ? hi.x : lo.x) + " " + std::to_string((k & 2) ? hi.y : lo.y) + " " +
             std::to_string((k & 4) ? hi.z : lo.z) + "\n";
    }
    for (const char* f :
         {"0 2 3", "0 3 1", "4 5 7", "4 7 6", "0 1 5", "0 5 4", "2 6 7", "2 7 3", "0 4 6", "0 6 2", "1 3 7", "1 7 5"})
        s += std::string("f ") + f + "\n";
    return s;
}

class ShadowScene {
public:
    explicit ShadowScene(v3d_CDrvGfxEng* gfx)
        : shaderEnv(new FakeShaderEnv(msgs.Handler())),
          factory(new SceneShaderFactory(shaderEnv.Get())),
          scene(gfx, msgs.Handler()),
          resMgr(new MemResMgr),
          models(new v3d_CEngModelStdModelFactory) {
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = msgs.Handler();
        env.resMgr = resMgr.Get();
        models->SetEnv(env, "test");
        ShVol_ResetReports();
    }
    ~ShadowScene() {
        scene.insts.clear();
        scene.positions.clear();
        modelHandles.clear();
    }

    /// The model of the builder's text form, stored under the name and loaded by the standard model.
    /// variantFields are Quilm lines added to its variant, after its usage mask.
    v3d_CEngModel* Model(const std::string& name, const std::string& source, const std::string& variantFields = "") {
        std::vector<std::uint8_t> bytes = BuiltModel(source, !variantFields.empty());
        if (!variantFields.empty()) {
            std::string text(bytes.begin(), bytes.end());
            const std::size_t usage = text.find('\n', text.find("usage_mask"));
            text.insert(usage + 1, variantFields + "\n");
            bytes.assign(text.begin(), text.end());
        }
        resMgr->Put(name + ".smr", std::move(bytes));
        v3d_CUtilPtr<v3d_CEngObj> made;
        models->CreateObj(made, "test", "", v3d_CUtilStr(name + ".smr#" + name), nullptr, nullptr);
        auto* def = dynamic_cast<v3d_CEngModelDef*>(made.Get());
        EXPECT_NE(def, nullptr) << name;
        modelHandles.push_back(scene.state->NewModelFromDef("scene", def));
        return modelHandles.back().Get();
    }
    v3d_CEngModel* Box(const std::string& name, const Vec3& lo, const Vec3& hi, const std::string& sourceLines = "",
                       const std::string& variantFields = "") {
        return Model(name, BoxSource(name, lo, hi) + sourceLines, variantFields);
    }

    /// A shader definition of a type with its parameters in Quilm text.
    v3d_CUtilPtr<v3d_CEngShaderDef> Shader(const std::string& type, std::string_view params) {
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        factory->CreateDef(def, "test.sdr", "", v3d_CUtilStr(type), factory.Get(), ParseQlm(params).Get());
        EXPECT_TRUE(def) << type;
        return def;
    }

    /// An instance of the model at the position, drawn by the shader; its id.
    int Add(const std::string& name, v3d_CEngModel* model, const v3d_CUtilPtr<v3d_CEngShaderDef>& def, const Vec3& at) {
        shaderHandles.push_back(scene.state->NewShaderFromDef("scene", def.Get()));
        v3d_CUtilPtr<v3d_CEngPos> pos = scene.state->NewPos("scene", v3d_CUtilStr(name));
        pos->SetEnable(true);
        pos->SetTransf({at, {0, 0, 0, 1}});
        v3d_CUtilPtr<v3d_CEngInst> inst = scene.state->NewInst("scene", v3d_CUtilStr(name));
        inst->SetGroup(0);
        inst->SetModel(model);
        inst->SetShader(shaderHandles.back().Get());
        inst->SetPos(pos.Get());
        scene.positions.push_back(pos);
        scene.insts.push_back(inst);
        const int id = inst->GetId();
        v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
        def->CreateGfx(gfx, nullptr, scene.env.Get());
        EXPECT_TRUE(gfx) << name;
        gfxObjects.push_back(gfx);
        v3d_CUtilPtr<v3d_CEngShaderInst> shaderInst;
        if (gfx) gfx->CreateInst(shaderInst, id);
        if (static_cast<int>(scene.access->shaders.size()) <= id) scene.access->shaders.resize(id + 1);
        scene.access->shaders[id] = shaderInst;
        return id;
    }

    /// One render of the view with the view port's method bits, as a view port renders.
    void Render(const v3d_CEngViewRec& view, std::uint32_t method) {
        if (!ctx) {
            ctx = new v3d_CEngUtilStdRenderCtx(msgs.Handler(), "main");
            ctx->SetViewCtx(scene.access.Get());
            ctx->SetEnabled(true);
        }
        ctx->SetView(view);
        const v3d_CEngViewRec copy = ctx->GetView();
        ctx->RenderFramed(&copy, method, nullptr);
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<FakeShaderEnv> shaderEnv;
    v3d_CUtilPtr<SceneShaderFactory> factory;
    RenderScene scene;
    v3d_CUtilPtr<MemResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> models;
    std::vector<v3d_CUtilPtr<v3d_CEngModel>> modelHandles;
    std::vector<v3d_CUtilPtr<v3d_CEngShader>> shaderHandles;
    std::vector<v3d_CUtilPtr<v3d_CEngShaderGfx>> gfxObjects;
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> ctx;
};

/// A camera at the point looking straight down the world's z axis (image right is world x, image
/// down is world -y), opening half extents per unit distance, depth from near to 200.
inline v3d_CEngViewRec TopView(const Vec3& at, float opening, float near, bool mirrored = false) {
    v3d_CEngViewRec view;
    view.viewportMin = {0, 0, 0};
    view.viewportMax = {1, 1, 1};
    view.camera = {at, {1, 0, 0, 0}};
    view.proj = v3d_EngMakeProjMatrix(false, mirrored ? -opening : opening, opening, 0, 0, near, 200);
    view.mirrored = mirrored;
    view.stencilFunc = 7;
    return view;
}

/// Paints the colour over the whole target wherever the stencil is not 0, after a frame's shadow
/// passes, so that a picture shows what they marked; depth, lights, textures and programs off.
inline void PaintWhereStencilMarked(v3d_CDrvGfxEng& eng, const v3d_CUtilVec4<float>& colour) {
    using Op = v3d_DrvGfxStencilOp;
    eng.ResetTransf(v3d_DrvGfxTransf::View, 0);
    eng.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    eng.SetViewport(0, 0, 1, 1);
    eng.SetDepthTest(false);
    eng.SetCullMode(v3d_DrvGfxCull::None);
    eng.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    eng.ClearLights();
    eng.ResetTex(0);
    eng.SetProgParam({});
    eng.SetStencil(-1, 0, v3d_DrvGfxCompare::NotEqual, v3d_DrvGfxCompare::NotEqual, 0, Op::Keep, Op::Keep, Op::Keep,
                   Op::Keep, Op::Keep, Op::Keep);
    v3d_CUtilPtr<v3d_CUtilMemStack> stack(new v3d_CUtilMemStackStd);
    v3d_CUtilMemStackFrame frame(*stack);
    v3d_CDrvUtilQuadBatch quad("probe", stack.Get(), &eng, -1, 0);
    quad.AddRect(-1, -1, 0, 0, 1, 1, 1, 1, 0, colour);
    quad.Flush();
}

}  // namespace
