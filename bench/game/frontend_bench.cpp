// What the front end's screens cost a frame. The save screen over 300 used slots: opening it lists
// every save and paints its first frame, which loads the pictures of the five rows in view only; the
// benchmark fails when that takes longer than six frames of a 60 Hz display. Then a frame of the
// open save screen, of the in-game menu and of each option window, painted through the interface
// renderer and the paint-quad batches to a driver that draws nothing: each fails when a frame after
// the warm-up allocates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "drv/support/gfx_recorder.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/shader.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/render/extra_passes.h"
#include "frm/eng/render/null_gfx.h"
#include "game/base/globals.h"
#include "game/base/reset.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/save_load_screens.h"
#include "game/gui/gui_render.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "game/world/save_game_manager.h"
#include "game/world/save_slot.h"
#include "support/alloc_count.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

namespace fs = std::filesystem;

using bench::AllocationCounter;
using bench::Allocations;

/// Six frames at 60 a second.
constexpr double kOpenBudgetMs = 6 * 1000.0 / 60.0;

// Parses config text by way of a memory stream. The result is reference counted, so a caller that
// passes on only its raw pointer must keep the returned object alive for the whole call, as Make
// does with a temporary in its argument list.
v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg");
    stream->Write(static_cast<int>(text.size()), text.data());
    // Writing leaves the position behind the text; without the rewind the parser would start at
    // the end and find nothing.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// "client" of the tree: answers its children by name and, with a driver, "get_gfxengobj".
class Node final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        // The "io" and "device" nodes are created from an empty config, so a missing name has to
        // be accepted here.
        cfg.Name(false).Finish();
        cfg.Register(m_entry);
    }
    // Looks one level down only: a path is resolved node by node, "io" on the client and then
    // "gfx" on that node. An unknown name gives null, and the map keeps the reference behind the
    // returned raw pointer.
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto found = children.find(std::string(name.View()));
        return found != children.end() ? found->second.Get() : nullptr;
    }
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        // Only the device node is given a recorder; on the other nodes this answers with an empty
        // pointer.
        if (cmd == "get_gfxengobj") return gfx.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }

    std::map<std::string, v3d_FrmActorPtr> children;
    v3d_CUtilPtr<GfxRecorder> gfx;

private:
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kBenchComponents[] = {v3d_CompEntry<Node>("node")};

v3d_CCompModuleEntry* BenchModule(const char* buildTag) {
    // Built once, on the first call, and kept until the process ends, so worlds created one after
    // another share it.
    static v3d_CCompTableModule module("bench", kBenchComponents);
    return module.Admit(buildTag);
}

/// The front end over a save-game manager whose folder holds the 300 slots, all copies of one save
/// with its picture; the display draws nothing.
class FrontEndWorld {
public:
    // The process id keeps two runs at the same time out of each other's saves. Worlds within one
    // process reuse the same folder, which works because the destructor removes it: copy_file
    // throws when its target already exists.
    FrontEndWorld() : m_folder(fs::temp_directory_path() / ("velmora_frontend_bench_" + std::to_string(getpid()))) {
        base::ResetGameBase();
        fs::create_directories(m_folder);
        env = new v3d_CFrmEnv;
        // The factory must be in the environment before the first Make, since types such as
        // "bench.node" are a module name and an entry in that module.
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(nullptr, "bench", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        disp->Admit(nullptr, "bench", "bench", BenchModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("bench");
        gfx->screenWidth = 1280;
        gfx->screenHeight = 720;
        gfxEnv->gfxEng = gfx;
        render::GuiGfx_Set(gfxEnv.Get());
        // These raw pointers outlive the temporaries they come from because Make also stores a
        // reference in held.
        Node* client = dynamic_cast<Node*>(Make("bench.node", "name \"client\"").Get());
        Node* io = dynamic_cast<Node*>(Make("bench.node", "").Get());
        Node* device = dynamic_cast<Node*>(Make("bench.node", "").Get());
        device->gfx = new GfxRecorder;
        // Paints one flat colour in place of a rendered scene, so that the save made below has a
        // picture to store without a real display.
        device->gfx->onScreenshot = [](v3d_CUtilBitmap& out) {
            for (int y = 0; y < out.GetHeight(); ++y)
                for (int x = 0; x < out.GetWidth(); ++x) out.At(x, y) = 0xFF00FF00u;
            return true;
        };
        client->children["io"] = io;
        io->children["gfx"] = device;
        // Comes before the manager, whose actors_paths refers to this actor by name.
        Make("mod_engobj_zantor.gamestate", "name \"gamestate\"");
        const std::string config =
            "name \"savegame_manager\" version 3 allowed_versions 3 actors_paths \"gamestate\" "
            "saves_folder \"" +
            m_folder.string() + "\"";
        saves = dynamic_cast<world::SaveGameManager*>(Make("mod_engobj_zantor.savegamemanager", config).Get());
        client->children["savegame_manager"] = saves;
        saves->callInt("bench", nullptr, "save", 1);
        // Steps the manager so that the requested save is on disk before the copying starts;
        // copy_file would throw on a missing source.
        for (int step = 0; step < 6; ++step) saves->Action(0.016f);
        const fs::path first = m_folder / world::SaveFileName(world::SaveKind::Slot, 1).GetChars();
        // Slot 1 is the real save, so with 300 slots this makes 299 copies, from slot 2 to slot
        // 300.
        for (int slot = 2; slot <= world::kMaxSaveSlot; ++slot)
            fs::copy_file(first, m_folder / world::SaveFileName(world::SaveKind::Slot, slot).GetChars());
        frontEnd = dynamic_cast<frontend::FrontEnd*>(
            Make("mod_engobj_zantor.frontend", "name \"frontend\" start_action \"goto_main_menu\"").Get());
        base::Globals().menuLevel = false;
        Frame();
    }
    ~FrontEndWorld() {
        // The actors go first, while the render and game globals still exist. The graphics
        // environment is a member and dies after this body, so the global pointer to it is cleared
        // here before it can dangle.
        held.clear();
        render::GuiGfx_Set(nullptr);
        render::PaintQuadBatch_ResetAll();
        EngUtil_ExtraPasses().Clear();
        gui::ResetGuiRender();
        base::ResetGameBase();
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not end the process from within a destructor.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    v3d_FrmActorPtr Make(const char* type, std::string_view config) {
        held.push_back(v3d_FrmCreateActor(env.Get(), "bench", type, scope.Get(), Chunk(config).Get()));
        return held.back();
    }
    /// One frame of the front end, and the render that draws and empties the batches.
    void Frame() {
        frontEnd->Action(0.016f);
        v3d_CUtilArray<v3d_CEngRenderPass>& passes = EngUtil_ExtraPasses();
        // The front end's step only queues passes; the drawing happens here. The list is global
        // and has to be emptied afterwards, or the next frame would perform the old passes again
        // and the list would keep growing.
        for (const v3d_CEngRenderPass& pass : passes) pass.shaderJob->Perform(pass, nullptr);
        passes.Clear();
    }
    // Posting only leaves the code for the front end; the frame that follows acts on it. A request
    // therefore costs one whole frame.
    void Request(int code) {
        frontend::PostFrontEndRequest(code);
        Frame();
    }

    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<NullGfx> gfx{new NullGfx};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    std::vector<v3d_FrmActorPtr> held;
    // Borrowed: valid only as long as held keeps the actors.
    world::SaveGameManager* saves = nullptr;
    frontend::FrontEnd* frontEnd = nullptr;

private:
    fs::path m_folder;
};

void SaveScreenOpensOver300Saves(benchmark::State& state) {
    FrontEndWorld world;
    double slowestMs = 0;
    for (auto _ : state) {
        // Measured separately because the benchmark library reports an average, while the limit of
        // 100 ms applies to the slowest single opening. The span covers two frames, the one inside
        // Request and the one after it.
        const auto start = std::chrono::steady_clock::now();
        world.Request(frontend::FrontEndRequestCode::kOpenSave);
        world.Frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowestMs = std::max(slowestMs, ms);
        state.PauseTiming();
        // Closing is left out of the timing, and makes the next iteration open the screen anew.
        world.Request(frontend::FrontEndRequestCode::kCloseAll);
        state.ResumeTiming();
    }
    // The loop ends with the screen closed, so it is opened once more to inspect its list.
    world.Request(frontend::FrontEndRequestCode::kOpenSave);
    world.Frame();
    const auto* screen = dynamic_cast<frontend::SaveScreen*>(world.frontEnd->GetScreen(frontend::ScreenId::kSave));
    if (screen == nullptr) return state.SkipWithError("no save screen");
    frontend::FileView& view = const_cast<frontend::SaveScreen*>(screen)->GetView();
    int pictures = 0;
    // A texture id of 0 marks an entry whose picture is not loaded.
    for (const world::SaveSlot& entry : view.GetEntries()) pictures += entry.thumbnailTexture != 0 ? 1 : 0;
    if (view.GetCount() != world::kMaxSaveSlot) state.SkipWithError("the list does not hold the 300 saves");
    if (pictures != frontend::FileView::kRows) state.SkipWithError("more pictures than rows were loaded");
    if (slowestMs > kOpenBudgetMs) state.SkipWithError("opening took longer than six frames");
    state.counters["slowest_open_ms"] = slowestMs;
    state.counters["pictures"] = pictures;
}
// The fixed count takes the slowest opening from the same number of samples in every run.
BENCHMARK(SaveScreenOpensOver300Saves)->Unit(benchmark::kMillisecond)->Iterations(20);

void ScreenFrame(benchmark::State& state, int request) {
    FrontEndWorld world;
    world.Request(request);
    // Lets first-use allocations happen before counting begins.
    for (int i = 0; i < 30; ++i) world.Frame();
    // Without this check a refused request would go unnoticed and the timing would be that of a
    // front end showing nothing.
    if (world.frontEnd->GetStack().empty()) return state.SkipWithError("the screen did not open");
    // Declared after world and so destroyed before it: tearing the world down is not counted.
    const AllocationCounter allocations(state, Allocations::Forbidden);
    for (auto _ : state) world.Frame();
}

void SaveScreenFrame(benchmark::State& state) {
    ScreenFrame(state, frontend::FrontEndRequestCode::kOpenSave);
}
BENCHMARK(SaveScreenFrame)->Unit(benchmark::kMicrosecond);

void IngameScreenFrame(benchmark::State& state) {
    ScreenFrame(state, frontend::FrontEndRequestCode::kOpenIngame);
}
BENCHMARK(IngameScreenFrame)->Unit(benchmark::kMicrosecond);

/// The option screen with each of its six windows shown (the argument: sound, gameplay, video,
/// keyboard, mouse, pad).
void OptionScreenFrame(benchmark::State& state) {
    // Indexed by the benchmark's argument, so the order and length must match the range registered
    // below.
    static constexpr const char* kTabs[] = {"sound", "gameplay", "video", "keyboard", "mouse", "pad"};
    FrontEndWorld world;
    world.Request(frontend::FrontEndRequestCode::kOpenOptions);
    gui::Screen* options = world.frontEnd->GetScreen(frontend::ScreenId::kOptions);
    if (options == nullptr || world.frontEnd->GetStack().empty()) return state.SkipWithError("no option screen");
    options->OnCommand(kTabs[state.range(0)], 0);
    // The warm-up follows the switch of window, so that the chosen window's own first frames are
    // over before allocations are forbidden.
    for (int i = 0; i < 30; ++i) world.Frame();
    const AllocationCounter allocations(state, Allocations::Forbidden);
    for (auto _ : state) world.Frame();
}
// Both ends are included: arguments 0 to 5 give six runs, from "sound" to "pad".
BENCHMARK(OptionScreenFrame)->Unit(benchmark::kMicrosecond)->DenseRange(0, 5);

}  // namespace
