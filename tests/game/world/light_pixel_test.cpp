// A light source's fade in pixels of the Direct3D driver on an offscreen window: the standard "basic"
// wall lit by the light's own instance and shader, whose brightness follows the channel modes over the
// fade's time, and a light loaded after its multiplier had grown shines as bright as the saved one.
// Skipped only where no OpenGL device can be made at all. The last frame of each step is written as a
// PNG under the test's working folder (light_fade_*.png).
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "drv/d3d/engine_window_fixture.h"
#include "eng/shader_std/lit_scene.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/world/light_source.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "game/world/save_game.h"
#include "mod/engbase/module.h"
#include "mod/engobj/module.h"
#include "support/png_file.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr std::uint32_t kWhite[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

constexpr std::string_view kWallPasses = R"(
passes { key_group 2 cull_mode "none" use_vertex_normals 1
    material { diffuse 1. 1. 1. }
    samplers { tex_channel_type "eng_texchan_std.inst_tex" tex_channel_param { }
               filter_mode_min "pick" filter_mode_mag "pick" }
    attr_channels { type "eng_attrchan_std.model_coords" param { layer 0 } } })";

/// Answers "get_stateobj" with the scene's engine state.
class StateActor final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmObjPtr state;
    v3d_CFrmAdminEntry entry;
};

class LightPixelTest : public EngineWindowFixture {
protected:
    void TearDown() override {
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        manager = nullptr;
        lit.reset();
        base::ResetGameBase();
        world::PositionBase::ResetInstanceMap();
        EngineWindowFixture::TearDown();
    }

    bool Make() {
        base::ResetGameBase();
        if (!MakeEngine(kWidth, kHeight)) return false;
        lit = std::make_unique<LitScene>(eng.Get(), rec.Handler());
        v3d_CEngModel* wall = lit->AddModel("wall.smr", WallSource(-10, -7.5f, 10, 7.5f, 10));
        const int texId = eng->CreateTex("wall", v3d_DrvGfxTexProp::None, 2, 2, 1);
        eng->UpdateTex(texId, -1, -1, 2, 2, 1, kWhite);
        if (wall == nullptr || texId == 0) return false;
        lit->SetTexture(lit->AddInst("wall", {0, 0, 0}, lit->MakeDef("basic", kWallPasses).Get(), wall), texId);

        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_engobj", v3d_ModEngObjEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "eng_shader_std", v3d_EngShaderStdEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "eng_texchan_std", v3d_EngTexChanStdEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "eng_attrchan_std", v3d_EngAttrChanStdEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("level");
        stateActor = new StateActor;
        stateActor->SetEnv(env.Get());
        stateActor->SetName("world");
        stateActor->state = lit->scene.state.Get();
        scope->Register("fixture", stateActor->entry, "world", stateActor.Get());
        manager = Create("mod_engobj_zantor.objectmanager", "name \"objectmanager\"");
        return true;
    }

    v3d_FrmActorPtr Create(const char* type, const std::string& config) {
        v3d_CUtilPtr<v3d_CUtilMemStream> text = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        text->Write(static_cast<int>(config.size()), config.data());
        text->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr param;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", text.Get(), true, encoding, param);
        return v3d_FrmCreateActor(env.Get(), "made", type, scope.Get(), param.Get());
    }

    /// A white light of intensity 1 and range 4 before the wall's middle.
    world::LightSource* Light(int id) {
        v3d_FrmActorPtr actor =
            Create("mod_engobj_zantor.lightsource",
                   "id " + std::to_string(id) +
                       " state \"world\" range 4. multiplier 1."
                       " basecolor_red 1. basecolor_green 1. basecolor_blue 1."
                       " method_mask 0 method_mark 0 method_unmark 0 method_paint 0"
                       " method_pre 0 exclude_mask 0 xpos 0. ypos 0. zpos 9."
                       " xrot 0. yrot 0. zrot 0. bitmapparser_path \"\" texfactory_path \"\""
                       " shaderprogfactory_path \"\" gfxbatchmgr_path \"\" shaderfactory_path \"\"");
        made.push_back(actor);
        return dynamic_cast<world::LightSource*>(actor.Get());
    }

    /// The scene's graphics side of the light's current shader, as a client image would make it.
    void Show(world::LightSource& light) {
        const int id = light.GetInst()->GetId();
        if (static_cast<int>(lit->scene.access->shaders.size()) <= id) lit->scene.access->shaders.resize(id + 1);
        lit->scene.access->shaders[id] = nullptr;
        if (light.GetShader() == nullptr) return;
        v3d_CEngShaderDef* def = lit->scene.state->GetShaderDef(light.GetShader()->GetId());
        ASSERT_NE(def, nullptr);
        v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
        def->CreateGfx(gfx, nullptr, lit->scene.env.Get());
        ASSERT_NE(gfx.Get(), nullptr);
        v3d_CUtilPtr<v3d_CEngShaderInst> inst;
        gfx->CreateInst(inst, id);
        lit->scene.access->shaders[id] = inst;
    }

    /// The red byte of the wall's middle after a frame, the frame kept as a PNG.
    int Brightness(const char* name) {
        eng->Clear({0, 0, 0, 1}, 1, 0);
        lit->Render();
        eng->EndRender();
        const platform::Frame& frame = ctx->GetWindow()->GetPresentedFrame();
        WritePngFile(std::filesystem::current_path() / (std::string("light_fade_") + name + ".png"), frame.width,
                     frame.height, frame.rgba);
        const std::size_t at = (std::size_t(kHeight / 2) * std::size_t(frame.width) + std::size_t(kWidth / 2)) * 4;
        return frame.rgba[at];
    }

    std::unique_ptr<LitScene> lit;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<StateActor> stateActor;
    v3d_FrmActorPtr manager;
    std::vector<v3d_FrmActorPtr> made;
};

TEST_F(LightPixelTest, AFadeChangesThePixelsOverItsTimeAndAGrownMultiplierSurvivesALoad) {
    if (!Make()) GTEST_SKIP() << "no OpenGL device can be made here";
    world::LightSource* light = Light(100500);
    ASSERT_NE(light, nullptr);
    Show(*light);
    lit->scene.state->AdvanceTime(0.01f);
    const int full = Brightness("full");
    EXPECT_GT(full, 200);  // the vertex lighting near the light, between cosines 1 and 0.7

    light->SetMultiplier(0.0f, 2.0f);
    lit->scene.state->AdvanceTime(1.0f);
    EXPECT_NEAR(Brightness("half"), full / 2, 6);
    lit->scene.state->AdvanceTime(1.01f);
    EXPECT_NEAR(Brightness("dark"), 0, 3);

    // Growing the multiplier past M rebuilds the shader; half of the new M then shows at half.
    light->SetMultiplier(150.0f, 0.0f);
    light->SetMultiplier(0.5f, 0.0f);
    ASSERT_EQ(light->GetMaxMultiplier(), 150.0f);
    Show(*light);
    lit->scene.state->AdvanceTime(0.01f);
    const int half = Brightness("grown");
    EXPECT_NEAR(half, full / 2, 6);
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(QlmChunk_New(), 1);
    light->Save(*save);
    lit->scene.access->shaders[light->GetInst()->GetId()] = nullptr;
    light->DoneActor();
    std::erase_if(made, [&](const v3d_FrmActorPtr& a) { return a.Get() == light; });

    // A fresh light starts from M 100; the load brings M 150 and the same brightness.
    world::LightSource* loaded = Light(100501);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMaxMultiplier(), 100.0f);
    loaded->Load(*save);
    Show(*loaded);
    lit->scene.state->AdvanceTime(0.01f);
    EXPECT_NEAR(Brightness("loaded"), half, 3);
}

}  // namespace
