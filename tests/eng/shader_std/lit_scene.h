// A scene drawn by the standard shaders through the real framework: a real engine state whose
// instances carry standard models made by the model builder, shaders made by the module's factory
// (directly, or from a shader file through the shader manager and the standard shader factory), a
// shader environment whose dispatcher holds the shader and channel modules, and the standard render
// context over either the Direct3D driver on an offscreen window or the recording driver.
//
// The camera sits at the origin looking along +z with camera space = world space (x right, y down),
// opening 1 by 0.75 at distance 1: on the wall at z = 10, world (x, y) shows at pixel
// ((1 + x / 10) / 2 x width, (1 + y / 7.5) / 2 x height). Header only, in an anonymous namespace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comp/util/factory_disp.h"
#include "eng/chan/module.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/tex.h"
#include "eng/model/model_fixture.h"
#include "eng/shader_std/module.h"
#include "eng/support/still_tex.h"
#include "frm/eng/render/render_ctx_std.h"
#include "frm/eng/render/render_scene.h"
#include "frm/eng/res/shader_mgr.h"
#include "frm/eng/res/std_factories.h"
#include "model_builder.h"
#include "model_source.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree.h"

namespace {

/// The chunk of a Quilm text; a malformed text throws.
inline v3d_CUtilQlmChunkPtr SceneChunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "scene", "scene.sdr");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "scene", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// The services of the standard shaders: a dispatcher holding the shader and channel modules; child
/// shaders go to the factory the test sets.
class StdShaderEnv final : public v3d_CEngShaderEnv {
public:
    explicit StdShaderEnv(v3d_CUtilMsgHandler* handler) : m_handler(handler) {
        m_disp->Admit(handler, "test", "eng_shader_std", v3d_EngShaderStdEntry, nullptr);
        m_disp->Admit(handler, "test", "eng_texchan_std", v3d_EngTexChanStdEntry, nullptr);
        m_disp->Admit(handler, "test", "eng_attrchan_std", v3d_EngAttrChanStdEntry, nullptr);
    }

    v3d_CUtilMsgHandler* GetMsgHandler() override { return m_handler.Get(); }
    v3d_CCompFactoryDisp* GetFactoryDisp() override { return m_disp.Get(); }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CUtilStorageMgr* GetStorageMgr() override { return nullptr; }
    v3d_CDrvResMgr* GetResMgr() override { return nullptr; }
    v3d_CEngUtilStdTexPool* GetTexPool() override { return nullptr; }
    v3d_CDrvBitmapParser* GetBitmapParser() override { return nullptr; }
    v3d_CEngTexFactory* GetTexFactory() override { return texFactory; }
    v3d_CEngShaderProgFactory* GetShaderProgFactory() override { return progFactory; }
    v3d_CEngGfxBatchMgr* GetGfxBatchMgr() override { return nullptr; }
    v3d_CCompObj* GetNameScope() override { return nullptr; }
    void CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                         const v3d_CUtilStr& typeName, v3d_CUtilQlmChunk* params) override {
        result = v3d_EngCreateShaderDef(childFactory, info, "", typeName, childFactory, params);
    }

    /// Borrowed.
    v3d_CEngShaderFactory* childFactory = nullptr;
    v3d_CEngTexFactory* texFactory = nullptr;
    /// Borrowed; none by default, so passes draw without programs.
    v3d_CEngShaderProgFactory* progFactory = nullptr;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_disp = new v3d_CCompFactoryDisp;
};

class PlainTexDef final : public v3d_CEngTexDef {
public:
    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv*) override { out = nullptr; }
    void GetExtent(int& w, int& h, int& d) override { w = h = d = 0; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
};

/// A wall of cells of 1 unit at depth z, from (x0, y0) to (x1, y1), facing the camera, with texture
/// coordinates running 0 to 1 over it and the one texture slot "wall".
inline ModelSource WallSource(float x0, float y0, float x1, float y1, float z) {
    ModelSource m;
    m.name = "wall";
    m.textures = {"wall"};
    m.hasNormals = true;
    m.hasCoords = true;
    m.trees = false;
    const int nx = static_cast<int>(x1 - x0);
    const int ny = static_cast<int>(y1 - y0);
    ModelSourceFrame frame;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            ModelSourceVertex v;
            v.position = {x0 + float(i), y0 + float(j), z};
            v.normal = {0, 0, -1};
            v.colour = {1, 1, 1, 1};
            v.coord = {float(i) / float(nx), float(j) / float(ny)};
            frame.vertices.push_back(v);
        }
    }
    m.frames.push_back(frame);
    const auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            m.triangles.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}, 0});
            m.triangles.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}, 0});
        }
    }
    return m;
}

/// The scene: state, model files, shader factories, and instances carrying what the tests make.
struct LitScene {
    LitScene(v3d_CDrvGfxEng* gfx, v3d_CUtilMsgHandler* handler)
        : scene(gfx, handler),
          env(new StdShaderEnv(handler)),
          resMgr(new MemResMgr),
          modelFactory(new v3d_CEngModelStdModelFactory) {
        stdFactory = new v3d_CEngFrmStdShaderFactory(env.Get());
        env->childFactory = stdFactory.Get();
        shaderFiles = new v3d_CEngFrmShaderMgrFactory(handler, resMgr.Get(), stdFactory.Get());
        v3d_CEngObjFactoryEnv objEnv;
        objEnv.msgHandler = handler;
        objEnv.resMgr = resMgr.Get();
        modelFactory->SetEnv(objEnv, "scene");
        renderCtx = new v3d_CEngUtilStdRenderCtx(handler, "main");
        renderCtx->SetViewCtx(scene.access.Get());
        renderCtx->SetEnabled(true);
        renderCtx->SetView(MakeView());
    }
    ~LitScene() {
        renderCtx = nullptr;
        modes.clear();
        texHandles.clear();
        models.clear();
        shaders.clear();
    }

    /// The model "file#object" of a file made by the builder.
    v3d_CEngModel* AddModel(const std::string& file, const ModelSource& source) {
        const ModelBuild build = ModelBuilder_Build(std::span<const ModelSource>(&source, 1));
        EXPECT_EQ(build.error, "");
        return AddModelFile(file, source.name, ModelBuilder_Store(build.chunk.Get(), false));
    }
    /// The model "file#object" of a file's bytes.
    v3d_CEngModel* AddModelFile(const std::string& file, const std::string& object, std::vector<std::uint8_t> bytes) {
        resMgr->Put(file, std::move(bytes));
        v3d_CUtilPtr<v3d_CEngObj> made;
        modelFactory->CreateObj(made, "scene", "", v3d_CUtilStr(file + "#" + object), nullptr, nullptr);
        auto* def = dynamic_cast<v3d_CEngModelDef*>(made.Get());
        EXPECT_NE(def, nullptr);
        if (def == nullptr) return nullptr;
        models.push_back(scene.state->NewModelFromDef("scene", def));
        return models.back().Get();
    }

    /// A definition of this module's type, made through the standard factory.
    v3d_CUtilPtr<v3d_CEngShaderDef> MakeDef(std::string_view type, std::string_view params) {
        const v3d_CUtilQlmChunkPtr chunk = SceneChunk(params);
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        stdFactory->CreateDef(def, "scene", "", v3d_CUtilStr("eng_shader_std.shaderfactory|" + std::string(type)),
                              stdFactory.Get(), chunk.Get());
        return def;
    }

    /// A shader named "file#name" of a shader file.
    v3d_CUtilPtr<v3d_CEngShaderDef> FileDef(const std::string& name) {
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        shaderFiles->CreateDef(def, "scene", "", v3d_CUtilStr(name), nullptr, nullptr);
        return def;
    }

    /// An instance of the definition at the position, with the model (or none) and its shader instance
    /// made for the scene's graphics environment; its id.
    int AddInst(const std::string& name, const v3d_CUtilVec3<float>& at, v3d_CEngShaderDef* def,
                v3d_CEngModel* model = nullptr) {
        shaders.push_back(scene.state->NewShaderFromDef("scene", def));
        v3d_CUtilPtr<v3d_CEngPos> pos = scene.state->NewPos("scene", v3d_CUtilStr(name));
        pos->SetEnable(true);
        pos->SetTransf({at, {0, 0, 0, 1}});
        v3d_CUtilPtr<v3d_CEngInst> inst = scene.state->NewInst("scene", v3d_CUtilStr(name));
        inst->SetGroup(0);
        if (model != nullptr) inst->SetModel(model);
        inst->SetShader(shaders.back().Get());
        inst->SetPos(pos.Get());
        scene.positions.push_back(pos);
        scene.insts.push_back(inst);
        const int id = inst->GetId();
        v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
        def->CreateGfx(gfx, nullptr, scene.env.Get());
        v3d_CUtilPtr<v3d_CEngShaderInst> shaderInst;
        if (gfx) gfx->CreateInst(shaderInst, id);
        if (static_cast<int>(scene.access->shaders.size()) <= id) scene.access->shaders.resize(id + 1);
        scene.access->shaders[id] = shaderInst;
        return id;
    }

    /// Gives the instance one texture, drawn from the driver texture.
    void SetTexture(int instId, int driverTexId) {
        texHandles.push_back(scene.state->NewTexFromDef("scene", texDef.Get()));
        const int texId = texHandles.back()->GetId();
        if (static_cast<int>(scene.access->textures.size()) <= texId) scene.access->textures.resize(texId + 1);
        scene.access->textures[texId] = new StillTexGfx(driverTexId);
        scene.Inst(instId).SetTexCount(1);
        scene.Inst(instId).SetTexAt(0, texHandles.back().Get());
    }

    /// Sets animation mode index (1 to 3) of the instance to the phase.
    void SetModePhase(int instId, int index, float phase) {
        v3d_CEngInst& inst = scene.Inst(instId);
        if (inst.GetAnimModeCount() <= index) inst.SetAnimModeCount(index + 1);
        if (inst.GetAnimModeAt(index) == nullptr) {
            modes.push_back(scene.state->NewMode("scene", v3d_CUtilStr("mode" + std::to_string(modes.size()))));
            modes.back()->SetEnable(true);
            inst.SetAnimModeAt(index, modes.back().Get());
        }
        inst.GetAnimModeAt(index)->JumpPhase(phase);
    }

    /// As the view port renders: with the selector 1 that passes' default method mask answers.
    void Render() {
        const v3d_CEngViewRec copy = renderCtx->GetView();
        renderCtx->RenderFramed(&copy, 1, nullptr);
    }

    RenderScene scene;
    v3d_CUtilPtr<StdShaderEnv> env;
    v3d_CUtilPtr<MemResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> modelFactory;
    v3d_CUtilPtr<v3d_CEngFrmStdShaderFactory> stdFactory;
    v3d_CUtilPtr<v3d_CEngFrmShaderMgrFactory> shaderFiles;
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> renderCtx;
    v3d_CUtilPtr<PlainTexDef> texDef = new PlainTexDef;
    std::vector<v3d_CUtilPtr<v3d_CEngModel>> models;
    std::vector<v3d_CUtilPtr<v3d_CEngShader>> shaders;
    std::vector<v3d_CUtilPtr<v3d_CEngTex>> texHandles;
    std::vector<v3d_CUtilPtr<v3d_CEngMode>> modes;
};

}  // namespace
