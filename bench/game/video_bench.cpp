// What a playing video costs a frame. A video object steps every game frame, but decodes (and copies
// into its texture) only when its clock says a frame is due, and never while it is paused: stepping a
// 30-frame-per-second clip as fast as the machine can, the decodes per second stay at the clip's rate
// ("decodes_per_s" near 30), and a paused video decodes nothing. The texture's device side is the
// Direct3D driver's video texture over the graphics device double.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "drv/d3d/fake_d3d.h"
#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/process.h"
#include "drv/interf/ctx.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/access_gfx.h"
#include "eng/interf/gfx_env.h"
#include "eng/state/state_imp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/gui/gui_render.h"
#include "game/render/game_tex_factory.h"
#include "game/video/video_object.h"
#include "game/world/object_manager.h"
#include "platform/temp_dir.h"
#include "platform/video/clip_writer.h"
#include "platform/video/video.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// A window context without a window, as the driver's tests use it.
class BenchCtx final : public v3d_CDrvCtx, public v3d_CDrvWin32CtxInterf {
public:
    // The graphics device needs a context object but no real window here, so the calls below do
    // nothing or answer a fixed value, and GetWnd answers None for every name.
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    int PumpMessages() override { return 0; }
    void GetKind(v3d_CUtilStr& out) override { out = "application"; }
    void EnumMonitors(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilArray<v3d_DrvMonitor>&) override {}
    v3d_DrvWnd GetWnd(v3d_CUtilMsgHandler*, const v3d_CUtilStr&) override { return v3d_DrvWnd::None; }
    void CreateWnd(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, bool, v3d_DrvMonitor, int, int, int, int) override {}
    void StoreScreenshotIfDue() override {}
    void StoreScreenshot() override {}
    void NotifyWndCreated() override {}
    void NotifyWndDestroyed() override {}
    void AddListener(v3d_CDrvWin32CtxInterfMsgListener*) override {}
    void SetDisplayMode(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, bool, v3d_DrvMonitor, int, int, int, int) override {}
};

// Turns Quilm text into a chunk through a stream in memory. The text may be empty, as for the
// device settings. No message handler is passed, so a mistake in the text is not reported through
// the scene's recorder.
v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    // Writing leaves the position behind the text; the reader must start at its beginning.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompInstanceEntry<world::ObjectManager>("objectmanager"),
    v3d_CompEntry<video::BinkObject>("binkobject"),
};

// The module is static because the entry admitted here is used after this call returns. VideoScene
// admits it under the name "videobench", which makes the actor type "videobench.binkobject".
v3d_CCompModuleEntry* BenchModule(const char* buildTag) {
    static v3d_CCompTableModule module("videobench", kComponents);
    return module.Admit(buildTag);
}

/// Answers "select_inst" and "get_instobj" with its one instance.
class ScreenActor final : public v3d_CFrmActor {
public:
    // There is one instance to choose from, so a selection by any name, even the empty one in the
    // clip's configuration, changes nothing.
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, const v3d_CUtilStr&) override {}
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_instobj") return screen.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    // Set before the video actor is created, since the actor's configuration names this actor as
    // its inst_actor.
    v3d_CUtilPtr<v3d_CEngInst> screen;
    v3d_CFrmAdminEntry entry;
};

class DeviceSides final : public v3d_CEngViewCtx {
public:
    v3d_CEngClientImage* GetImage() override { return nullptr; }
    v3d_CEngAccessBase* GetAccess() override { return nullptr; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return nullptr; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    // Both members are read at each call, so the object can be handed out before they are filled.
    // Until then gfx is null and even id 0 answers null.
    v3d_CEngTexGfx* GetTexGfx(int id) override { return id == texId ? gfx.Get() : nullptr; }
    v3d_CEngShaderInst* GetShaderInst(int) override { return nullptr; }
    void UpdateInstQueries(int) override {}
    int GetWhiteTex() override { return 0; }
    int GetTexGfxCount() override { return 0; }
    int texId = 0;
    v3d_CUtilPtr<v3d_CEngTexGfx> gfx;
};

class DirFiles final : public video::VideoFilesPort {
public:
    explicit DirFiles(std::string dir) : m_dir(std::move(dir)) {}
    std::string GetPackDir() override { return m_dir; }

private:
    std::string m_dir;
};

/// One video object on a screen instance, its texture's device side made as the view context makes it.
struct VideoScene {
    // Builds from the device upwards: engine, environment, engine state, screen, GUI, clip and
    // last the actor that uses them all. If the actor or its texture is missing it returns early,
    // which leaves the device side null for Step to detect.
    VideoScene() {
        // Game and video state is global to the process, and the library may run a benchmark
        // function several times to find its iteration count, each time with a new scene.
        base::ResetGameBase();
        video::ResetVideoObjects();
        d3d = new FakeD3d(world);
        // The extra reference belongs to whoever calls the maker, so their Release does not use up
        // the scene's own. The lambda holds this and must not be called once the scene is gone.
        v3d_DrvD3dSetObjectMaker([this] {
            d3d->AddRef();
            return static_cast<IDirect3D9*>(d3d);
        });
        const v3d_CUtilQlmChunkPtr settings = Chunk("");
        v3d_CDrvD3dGfxEng::Setup setup;
        setup.handler = rec.Handler();
        setup.info = "gfx";
        setup.ctx = ctx.Get();
        setup.settings = settings.Get();
        setup.width = 320;
        setup.height = 200;
        setup.depth = 32;
        eng = new v3d_CDrvD3dGfxEng(setup);
        gfxEnv->gfxEng = eng.Get();
        env->SetMsgHandler(rec.Handler());
        disp->Admit(rec.Handler(), "shell", "videobench", BenchModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texFactory.Get();
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, f);
        screen->screen = state->NewInst("bench", "screen");
        // The name must match inst_actor in the configuration below, and the registration must
        // come before the actor is created.
        scope->Register("bench", screen->entry, "screen", screen.Get());
        gui = new gui::GUIRender;
        gui->callObj("bench", nullptr, "set_viewctxobj_display", sides.Get());
        // The port receives the address of a member, so the destructor has to clear it before that
        // member dies.
        base::GamePort<video::VideoFilesPort>::Set(&files);
        // Sixty frames at 30 per second make two seconds of video. The file must exist before the
        // actor that names it is created.
        platform::video::WriteClip(dir.Path("clip.bik"),
                                   {.width = 64, .height = 48, .frames = 60, .framesPerSecond = 30});
        const std::string config = R"(platform "pc" id 100900 res "clip.bik" loop 1 inst_actor "screen" inst_name "")";
        actor = v3d_FrmCreateActor(env.Get(), "bench", "videobench.binkobject", scope.Get(), Chunk(config).Get());
        video = dynamic_cast<video::BinkObject*>(actor.Get());
        if (video == nullptr || video->GetTexture() == nullptr) return;
        // The device side is made from a definition found by the texture's own name, and stored
        // under the texture's id, the key GetTexGfx compares with.
        const v3d_CUtilPtr<v3d_CEngTexDef> def =
            v3d_EngCreateTexDef(texFactory.Get(), "bench", "", video->GetTexture()->GetName());
        sides->texId = video->GetTexture()->GetId();
        sides->gfx = v3d_EngCreateTexGfx(def.Get(), gfxEnv.Get());
    }
    // Takes the scene down roughly in reverse: the actor goes first, while the texture, GUI,
    // instance and file port it was set up with still exist. The fake device gives up the scene's
    // reference only after the engine pointer is cleared.
    ~VideoScene() {
        actor.Reset();
        sides->gfx.Reset();
        gui::ResetGuiRender();
        gui.Reset();
        screen->screen.Reset();
        state.Reset();
        base::GamePort<video::VideoFilesPort>::Clear(&files);
        video::ResetVideoObjects();
        base::ResetGameBase();
        eng = nullptr;
        d3d->Release();
        v3d_DrvD3dResetProcess();
    }

    FakeWorld world;
    FakeD3d* d3d = nullptr;
    MsgRecorder rec;
    v3d_CUtilPtr<BenchCtx> ctx{new BenchCtx};
    v3d_CUtilPtr<v3d_CDrvD3dGfxEng> eng;
    TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    DirFiles files{dir.Path("")};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    v3d_CUtilPtr<v3d_CFrmEnv> env{new v3d_CFrmEnv};
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp{new v3d_CCompFactoryDisp};
    v3d_CUtilPtr<v3d_CFrmAdmin> scope{new v3d_CFrmAdmin};
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<render::TexFactoryObj> texFactory{new render::TexFactoryObj(new render::TexFactoryObjEnv, {})};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<ScreenActor> screen{new ScreenActor};
    v3d_CUtilPtr<DeviceSides> sides{new DeviceSides};
    v3d_CUtilPtr<gui::GUIRender> gui;
    v3d_FrmActorPtr actor;
    // Borrowed from actor, and null when creation or the cast failed. It must not be used after
    // actor is reset.
    video::BinkObject* video = nullptr;
};

// Shared body of both benchmarks. They differ only in the flag given to PauseVideo, so their step
// times can be compared directly.
void Step(benchmark::State& state, bool paused) {
    VideoScene scene;
    if (scene.video == nullptr || scene.sides->gfx == nullptr) {
        state.SkipWithError("the video object did not open its clip");
        return;
    }
    scene.video->Play();
    scene.video->PauseVideo(paused);
    // Frames decoded while opening or starting the clip are subtracted, so the counters cover the
    // timed loop alone.
    const int before = scene.video->GetDecodeCount();
    // The argument stays 1/60 however fast the loop runs. If decoding followed it, every second
    // step would decode a 30-per-second clip; a rate near 30 shows that it follows real time.
    for (auto _ : state) scene.video->Action(1.0f / 60.0f);
    const int decodes = scene.video->GetDecodeCount() - before;
    state.counters["decodes"] = decodes;
    // A rate counter is divided by the elapsed time: 45 decodes in 1.5 seconds show as 30.
    state.counters["decodes_per_s"] = benchmark::Counter(decodes, benchmark::Counter::kIsRate);
}

void BM_VideoStepPlaying(benchmark::State& state) {
    Step(state, false);
}
// One second gives about 30 decodes, enough to read a rate from. Real time is needed because the
// clip's rate is per second of wall clock, not of processor time.
BENCHMARK(BM_VideoStepPlaying)->MinTime(1.0)->UseRealTime();

void BM_VideoStepPaused(benchmark::State& state) {
    Step(state, true);
}
// In 0.2 seconds a playing clip would decode about six frames, so even this short run shows a
// pause that does not hold.
BENCHMARK(BM_VideoStepPaused)->MinTime(0.2)->UseRealTime();

}  // namespace
