// A scene for the render framework's tests and benchmarks: a real engine state whose instances carry a
// box model and test shaders (fixed bound and method bits), a graphics access over that state with a
// driver of the caller's choice, and per instance a shader instance that the test chooses.
//
// `PassShader` is the stand-in for the paint passes: it enlists one entry per pass of its shader's pass
// list (key group from the list, the job's order value, the pass index as user id) for the methods the
// pass names, and performs an entry by writing "paint <instance> <pass>" to the driver as a command,
// preceded by "state <pass>" when the running value is not that pass: the state block a real pass
// sets only when it changes. Passes are shared by the instances of one shader, as a definition's are.
//
// The camera of `MakeView` sits at the origin with camera space = world space: x right, y down, z
// forward. Header only, in an anonymous namespace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eng/interf/access_gfx.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_math.h"
#include "eng/interf/render_view.h"
#include "eng/interf/shader.h"
#include "eng/space/space_scene.h"
#include "eng/state/state_imp.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "util/mem/mem_stack.h"

namespace {

/// The passes of one test shader, shared by its instances.
struct PassList {
    struct Pass {
        int keyGroup = 0;
        std::string tag;
        std::uint32_t methods = static_cast<std::uint32_t>(v3d_EngKind::PaintMain);
    };
    std::vector<Pass> passes;
};

class PassShader final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    PassShader(std::string name, const PassList& list, v3d_CDrvGfxEng& gfx)
        : m_name(std::move(name)), m_list(list), m_gfx(gfx) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob* job) override { idleJobs.push_back(job->instId); }
    bool NeedsModelData() override { return false; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob*) override { return this; }

    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t, v3d_CEngRenderList& list) override {
        for (std::size_t i = 0; i < m_list.passes.size(); ++i) {
            const PassList::Pass& pass = m_list.passes[i];
            if ((pass.methods & method) != 0)
                EngUtil_AddKeyedPass(list, job, this, pass.keyGroup, EngUtil_JobOrderValue(*job), static_cast<int>(i));
        }
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
        const PassList::Pass& pass = m_list.passes[entry.key & 0xFFFF];
        const auto* def = reinterpret_cast<const v3d_CEngPassDef*>(&pass);
        if (value != def) m_gfx.Command("state " + pass.tag);
        m_gfx.Command("paint " + m_name + " " + pass.tag);
        lastJob = entry.job;
        if (onPerform) onPerform(entry);
        return def;
    }

    std::function<void(const v3d_CEngRenderPass&)> onPerform;
    std::vector<int> idleJobs;
    /// The job of the last entry performed; valid only until the render ends.
    v3d_CEngRenderJob* lastJob = nullptr;

private:
    std::string m_name;
    const PassList& m_list;
    v3d_CDrvGfxEng& m_gfx;
};

/// The graphics access of a view context over the scene's state.
class SceneGfxAccess final : public v3d_CEngAccessGfxObj {
public:
    v3d_CEngAccessBase* GetAccess() override { return state; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return state->GetMsgHandler(); }
    v3d_CUtilMemStack* GetMemStack() override { return state->GetMemStack(); }
    v3d_CEngGfxEnv* GetGfxEnv() override { return env; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    v3d_CEngTexGfx* GetTexGfx(int texId) override {
        return texId > 0 && texId < static_cast<int>(textures.size()) ? textures[texId].Get() : nullptr;
    }
    v3d_CEngShaderInst* GetShaderInst(int instId) override {
        return instId > 0 && instId < static_cast<int>(shaders.size()) ? shaders[instId].Get() : nullptr;
    }
    void UpdateInstQueries(int) override {}
    int GetWhiteTex() override { return 77; }
    int GetTexGfxCount() override { return static_cast<int>(textures.size()); }

    v3d_CEngImpState* state = nullptr;
    v3d_CEngGfxEnv* env = nullptr;
    /// Indexed by instance id and texture id.
    std::vector<v3d_CUtilPtr<v3d_CEngShaderInst>> shaders;
    std::vector<v3d_CUtilPtr<v3d_CEngTexGfx>> textures;
};

struct RenderScene {
    explicit RenderScene(v3d_CDrvGfxEng* gfx, v3d_CUtilMsgHandler* handler = nullptr) {
        state = new v3d_CEngImpState(handler, stack.Get(), nullptr, v3d_CEngDefFactories{});
        env = new v3d_CEngGfxEnv;
        env->gfxEng = gfx;
        access = new SceneGfxAccess;
        access->state = state.Get();
        access->env = env.Get();
        boxDef = new TestModelDef(TestMesh::Box({-1, -1, -1}, {1, 1, 1}));
        box = state->NewModelFromDef("scene", boxDef.Get());
    }
    ~RenderScene() {
        // Handles first, then the state they live in.
        insts.clear();
        positions.clear();
        shaderHandles.clear();
        box.Reset();
        access->shaders.clear();
    }

    /// A shader whose instances have a bound of half size `half` around their position and the
    /// method bits given (the main paint by default).
    v3d_CEngShader* MakeShader(std::uint32_t methods = static_cast<std::uint32_t>(v3d_EngKind::PaintMain),
                               float half = 1) {
        v3d_CUtilPtr<TestShaderDef> def(new TestShaderDef({0, 0, 0}, {half, half, half}, methods));
        shaderHandles.push_back(state->NewShaderFromDef("scene", def.Get()));
        return shaderHandles.back().Get();
    }

    /// An instance of the shader at the world transform, in group 0; its id.
    int AddInst(const std::string& name, const v3d_CUtilTranslQuat<float>& at, v3d_CEngShader* shader) {
        v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("scene", v3d_CUtilStr(name));
        pos->SetEnable(true);
        pos->SetTransf(at);
        v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("scene", v3d_CUtilStr(name));
        inst->SetGroup(0);
        inst->SetModel(box.Get());
        inst->SetShader(shader);
        inst->SetPos(pos.Get());
        positions.push_back(pos);
        insts.push_back(inst);
        return inst->GetId();
    }
    int AddInstAt(const std::string& name, float x, float y, float z, v3d_CEngShader* shader) {
        return AddInst(name, {{x, y, z}, {0, 0, 0, 1}}, shader);
    }

    /// Gives the instance its shader instance.
    PassShader& Paint(int instId, const std::string& name, const PassList& passes) {
        auto* shader = new PassShader(name, passes, *env->gfxEng);
        if (static_cast<int>(access->shaders.size()) <= instId) access->shaders.resize(instId + 1);
        access->shaders[instId] = shader;
        return *shader;
    }

    /// The passes are shared by reference and must outlive the instance's renders.
    PassShader& Paint(int instId, const std::string& name, const PassList&& passes) = delete;

    v3d_CEngInst& Inst(int id) {
        for (auto& inst : insts)
            if (inst->GetId() == id) return *inst;
        throw std::out_of_range("no such instance");
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<v3d_CEngGfxEnv> env;
    v3d_CUtilPtr<SceneGfxAccess> access;
    v3d_CUtilPtr<TestModelDef> boxDef;
    v3d_CUtilPtr<v3d_CEngModel> box;
    std::vector<v3d_CUtilPtr<v3d_CEngShader>> shaderHandles;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    std::vector<v3d_CUtilPtr<v3d_CEngInst>> insts;
};

/// A view of the whole target from the origin, looking along +z, with a perspective opening of 1 by
/// 0.75 at distance 1 and depth from 1 to 1000; the next context is rendered, coupled or not.
inline v3d_CEngViewRec MakeView() {
    v3d_CEngViewRec view;
    view.viewportMin = {0, 0, 0};
    view.viewportMax = {1, 1, 1};
    view.camera = v3d_CUtilTranslQuat<float>::Identity();
    view.proj = v3d_EngMakeProjMatrix(false, 1, 0.75f, 0, 0, 1, 1000);
    view.nextWhenCoupled = true;
    view.nextWhenUncoupled = true;
    view.stencilFunc = 7;
    return view;
}

}  // namespace
