// The view port painting through the Direct3D driver on the real device layer over an offscreen
// window: what it clears, before and after the window's client size changes. Skipped only where no
// OpenGL device can be made at all.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "comp/util/factory_disp.h"
#include "drv/d3d/engine_window_fixture.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/gfx_env.h"
#include "eng/link/link_fixture.h"
#include "eng/link/link_make.h"
#include "eng/state/state_imp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/engbase/module.h"
#include "mod/engbase/view_port.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

namespace {

using Rgba = std::array<int, 4>;

/// Answers "get_gfxenvobj" with its environment.
class EnvHolder final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_gfxenvobj") return gfxEnv;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv;
    v3d_CFrmAdminEntry entry;
};

class ViewPortPixelTest : public EngineWindowFixture {
protected:
    void SetUp() override {
        EngineWindowFixture::SetUp();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        env->SetMemStack(stack.Get());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("root");
    }

    void TearDown() override {
        viewCtx = nullptr;
        viewPort = nullptr;
        holder = nullptr;
        image = nullptr;
        EngineWindowFixture::TearDown();
    }

    /// An engine on a window of the context; false when the layer can make no device here.
    bool Make(int width, int height) {
        const v3d_CUtilQlmChunkPtr chunk = D3dChunk("");
        v3d_CDrvD3dGfxEng::Setup setup =
            D3dSetup(rec.Handler(), ctx.Get(), chunk.Get(), v3d_DrvGfxFlag::None, width, height);
        setup.memStack = stack.Get();
        eng = new v3d_CDrvD3dGfxEng(setup);
        Pump();
        if (eng->GetDevice() == nullptr) return false;
        EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
        return true;
    }

    /// The smallest view-port road: an environment on the engine, a view port showing an empty
    /// scene through a view context on a client image of a joined pair.
    void MakeRoad() {
        holder = new EnvHolder;
        holder->SetEnv(env.Get());
        holder->gfxEnv = new v3d_CEngGfxEnv;
        holder->gfxEnv->gfxEng = eng.Get();
        holder->gfxEnv->msgHandler = rec.Handler();
        scope->Register("test", holder->entry, "gfxenv", holder.Get());
        viewPort = Create("mod_engbase.viewport",
                          "name \"viewport_world\" target_neg_x 0.0 target_neg_y 0.0 target_neg_z 0.0 target_pos_x 1.0 "
                          "target_pos_y 1.0 target_pos_z 1.0 next \"\" coupled 0 extconfig_actor \"\" "
                          "extconfig_entry_proj \"\" extconfig_entry_param \"\" renderstat \"\" proj_ortho 0 "
                          "proj_open_x 0.0 proj_open_y 0.0 proj_center_x 0.0 proj_center_y 0.0 proj_neg_z 0.1 "
                          "proj_pos_z 100.0");
        viewCtx = Create("mod_engbase.viewctx", "name \"vc\" gfxenv \"gfxenv\" targets \"viewport_world\"");

        v3d_CEngDefFactories factories;
        factories.model = objs.Get();
        factories.shader = shaders.Get();
        factories.tex = texs.Get();
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, factories);
        v3d_EngLinkMakeJoined(nullptr, "local", stack.Get(), storage.Get(), "game", serv, client);
        eval.state = state;
        serv->SetEval(&eval);
        image = client->CreateImage("image", nullptr, v3d_EngImageFlag::None, factories);
        viewCtx->callObj("test", nullptr, "set_clientimageobj", image.Get());
        ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    }

    v3d_FrmActorPtr Create(const char* type, const char* config) {
        const v3d_CUtilQlmChunkPtr param = QlmChunk(config);
        return v3d_FrmCreateActor(env.Get(), type, type, scope.Get(), param.Get());
    }

    Rgba PresentedRgb(int x, int y) {
        Rgba p = Presented(x, y);
        p[3] = 0;
        return p;
    }

    /// With VORAK_SHOT_PPM set, the presented frame goes into that file as a binary PPM.
    void KeepShot() {
        const char* path = std::getenv("VORAK_SHOT_PPM");
        if (path == nullptr) return;
        const platform::Frame& frame = Window().GetPresentedFrame();
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << frame.width << " " << frame.height << "\n255\n";
        for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4)
            out.write(reinterpret_cast<const char*>(&frame.rgba[i]), 3);
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CUtilStorageMgr> storage{new v3d_CUtilStdStorageMgr(256)};
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    LinkEval eval;
    v3d_CUtilPtr<v3d_CEngServLink> serv;
    v3d_CUtilPtr<v3d_CEngClientLink> client;
    v3d_CUtilPtr<v3d_CEngClientImage> image;
    v3d_CUtilPtr<EnvHolder> holder;
    v3d_FrmActorPtr viewPort;
    v3d_FrmActorPtr viewCtx;
};

#define MAKE_OR_SKIP(...) \
    if (!Make(__VA_ARGS__)) GTEST_SKIP() << "no OpenGL device can be made here"

TEST_F(ViewPortPixelTest, PaintClearsTheWholeTargetAlsoAfterTheClientSizeChanged) {
    MAKE_OR_SKIP(64, 32);
    MakeRoad();
    auto& vp = static_cast<v3d_CModEngBaseViewPort&>(*viewPort);
    const Rgba black{0, 0, 0, 0};

    // Red everywhere first, so that only the view port's clear can make the corners black.
    eng->UpdateClientSize(0);
    eng->Clear({1, 0, 0, 1}, 1, 0);
    viewPort->call("frame", nullptr, "paint");
    eng->EndTarget();
    eng->EndRender();
    ASSERT_EQ(Window().GetPresentedFrame().width, 64);
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 31}, {63, 31}, {32, 16}})
        EXPECT_EQ(PresentedRgb(x, y), black) << x << "," << y;
    KeepShot();

    // A larger client area: the next paint adapts the back buffer to it by itself, and its view
    // measures the new size in the same frame.
    Window().Place({false, -1, 80, 40});
    Pump();
    viewPort->call("frame", nullptr, "paint");
    const v3d_CEngViewRec view = vp.GetRenderCtx()->GetView();
    EXPECT_EQ(view.width, 80.0f);
    EXPECT_EQ(view.height, 40.0f);
    eng->EndTarget();
    eng->EndRender();
    ASSERT_EQ(Window().GetPresentedFrame().width, 80);
    ASSERT_EQ(Window().GetPresentedFrame().height, 40);

    // Red over the whole new size, then the paint: its clear reaches every corner.
    const struct {
        bool paint;
        Rgba corner;
    } frames[] = {{true, black}, {false, {255, 0, 0, 0}}, {true, black}};
    for (const auto& f : frames) {
        eng->UpdateClientSize(0);
        eng->Clear({1, 0, 0, 1}, 1, 0);
        if (f.paint) viewPort->call("frame", nullptr, "paint");
        eng->EndTarget();
        eng->EndRender();
        for (const auto& [x, y] : {std::pair{0, 0}, {79, 0}, {0, 39}, {79, 39}, {70, 35}})
            EXPECT_EQ(PresentedRgb(x, y), f.corner) << x << "," << y << (f.paint ? " painted" : " red only");
    }
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

}  // namespace
