// The whole program's frame on the software rasteriser (llvmpipe with 8 threads) at 720 by 480, in this
// process on its own packs: the sample's staged packs and the smallest tree that draws. Reports the
// frames per second and the heap blocks each frame takes, and the time from the start of the set-up to
// the end of the first frame.
//
// The count of heap blocks is the whole process's: the OpenGL driver allocates inside the calls that
// present, draw and fill buffers, and those blocks count too. To see whose they are, break on malloc
// in the main thread of a running frame benchmark (gdb) and read the callers: the engine's own code
// takes none.
//
// The share of the frame that the engine's own code takes outside OpenGL comes from a profile of the
// same run: bench/app/profile_frame.sh. The sample's frame runs twice: as it starts, with the screen
// effect at its defaults, and with the effect's glow on, as scripts turn it on. Beside the sample's frame runs the same
// frame with ten more characters' IK trackers and poses in it (bench/game/ten_characters.h), for what the skeletons
// add, and the same frame with a melee fight of eight characters of the game in the courtyard (the sample's guard
// made again eight times, tests/app/combat_tree.h), each with its figure, skeleton, animation, motion manager and
// combat control, driven by the combat AI; beside it the same eight characters standing out of the fight, for what
// the fight itself adds; and with the game's state, its object manager and a thousand script objects in the
// tree, each waiting in a long delay, for what waiting scripts add (bench/game/story_bench.cpp steps the same
// scripts alone and fails on a single heap block).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "combat_tree.h"
#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/story/script_object.h"
#include "game/ten_characters.h"
#include "game/world/object_manager.h"
#include "in_process.h"
#include "platform/temp_dir.h"
#include "smallest_tree.h"
#include "support/alloc_count.h"

namespace {

namespace fs = std::filesystem;

/// The software rasteriser with 8 threads, unless the environment chooses.
const bool kDriverChosen = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "8", 0);
    return true;
}();

/// The subjects of the frame benchmarks.
enum Subject : int {
    kSample = 0,
    kSmallestTree = 1,
    kSampleGlowing = 2,
    kSampleFight = 3,
    kSampleEightStanding = 4,
    kSampleWaitingScripts = 5
};

/// The fighters of the fight: four pairs, friend facing foe 1.2 apart, in the open middle of the courtyard.
constexpr int kFighters = 8;
std::string FighterName(int i) {
    return "fighter" + std::to_string(i);
}

/// The sample's level with the fighters added at its end (the root holds the one combat manager), with
/// health enough that nobody falls while the benchmark runs.
void AddFight(in_process::PackFiles& init) {
    using namespace combat_tree;
    std::string level = init["data/config/client/level.cdr"];
    std::string rows;
    for (int i = 0; i < kFighters; ++i) {
        const std::string who = FighterName(i);
        const std::string file = "data/config/client/world/" + who + ".cdr";
        const std::string tree = "data/config/client/world/" + who + ".tre";
        const bool friendly = i % 2 == 0;
        const float x = (i / 2 % 2) * 3.0f + (friendly ? -0.6f : 0.6f);
        const float y = (i / 4) * 2.5f - 1.0f;
        init[tree] = FigureTree(who, x, y, friendly ? -1.5707964f : 1.5707964f);
        init[file] =
            ReplaceAll(FighterCdr(init[kGuardCdr], who, tree, 100800 + 2 * i, friendly ? "friend" : "foe", true),
                       "health 100.0", "health 1000000.0");
        rows += FighterExtern(who, file);
    }
    level.insert(level.rfind('}'), rows);
    init["data/config/client/level.cdr"] = level;
}

constexpr int kWaitingScripts = 1000;

/// The game's state and object manager, and the script objects, each waiting in its delay.
std::string WaitingScriptActors() {
    std::string actors = R"(
    { type "mod_engobj_zantor.gamestate" param { name "gamestate" } }
    { type "mod_engobj_zantor.objectmanager" param { name "objectmanager" } }
    { type "mod_core.oninit" param { target "objectmanager" cmd "start" } }
)";
    for (int i = 0; i < kWaitingScripts; ++i)
        actors += "    { type \"mod_engobj_zantor.scriptobject\" param { id " + std::to_string(300000 + i) +
                  " res \"data/scripts/wait.qlm\" runflag \"firstframe\" } }\n";
    return actors;
}

/// The subject's packs in a folder of their own, the sample's display at 720 by 480.
void WritePacks(const TempDir& folder, int subject) {
    folder.MakeDir("bin/res");
    in_process::PackFiles common;
    in_process::PackFiles init;
    if (subject != kSmallestTree) {
        const fs::path stage = VELMORA_SAMPLE;
        common = in_process::FolderFiles(stage / "common");
        init = in_process::FolderFiles(stage / "init");
        std::string& display = common["data/config/client/display.qlm"];
        display = std::regex_replace(display, std::regex(R"(\bwidth \d+)"), "width 720");
        display = std::regex_replace(display, std::regex(R"(\bheight \d+)"), "height 480");
        if (subject == kSampleFight || subject == kSampleEightStanding) AddFight(init);
        if (subject == kSampleWaitingScripts) {
            std::string& main = common["data/config/client/main.cdr"];
            const std::string anchor = "    # What the first level brings.";
            const auto at = main.find(anchor);
            if (at != std::string::npos) main.insert(at, WaitingScriptActors());
            common["data/scripts/wait.qlm"] =
                "script { commands { id 100001 cmdtype \"start\" next \"100002\" }"
                " { id 100002 cmdtype \"delay\" delay 1000000.0 next \"\" } }";
        }
    } else {
        init = smallest_tree::PackFiles(smallest_tree::SmallestTreeRoot(""));
    }
    if (!common.empty()) folder.WriteFile("bin/res/common.pak", in_process::PackBytes(common));
    folder.WriteFile("bin/res/init.pak", in_process::PackBytes(init));
}

/// Frames run by the frame benchmarks in all, warm-up and estimation runs included, printed at exit
/// for the profile's script (bench/app/profile_frame.sh), which divides the engine's samples by it.
struct FramesRun {
    long long count = 0;
    ~FramesRun() {
        if (count > 0) std::fprintf(stderr, "frames run: %lld\n", count);
    }
} g_framesRun;

const char* SubjectName(int subject) {
    switch (subject) {
        case kSample: return "sample";
        case kSampleGlowing: return "sample_glowing";
        case kSampleFight: return "sample_fight";
        case kSampleEightStanding: return "sample_eight_standing";
        case kSampleWaitingScripts: return "sample_waiting_scripts";
        default: return "smallest_tree";
    }
}

/// From the start of the set-up (packs, configuration, tree, window, device) to the end of the first
/// frame. Registered first, so that it runs before anything else has started the window system, as
/// in a player's process.
void BM_StartToFirstFrame(benchmark::State& state) {
    const int subject = static_cast<int>(state.range(0));
    state.SetLabel(SubjectName(subject));
    TempDir folder;
    WritePacks(folder, subject);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        in_process::Program program(folder.Root());
        const bool started = program.Start() && program.Frame();
        const auto end = std::chrono::steady_clock::now();
        if (!started) {
            state.SkipWithError("the set-up failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Every script object of the tree waits in its delay, and the object manager's step of them, the
/// frame's share that the scripts take, takes no heap block.
void CheckWaitingScripts(benchmark::State& state) {
    ObjectManager* manager = ObjectManager::Find();
    if (manager == nullptr) {
        state.SkipWithError("the tree has no object manager");
        return;
    }
    for (int i = 0; i < kWaitingScripts; ++i) {
        auto* script = dynamic_cast<ScriptObject*>(manager->GetObject(300000 + i));
        if (script == nullptr || script->GetRunner().GetMain() == nullptr ||
            script->GetRunner().GetMain()->GetCurrent().Get() != 100002) {
            state.SkipWithError("a script does not wait in its delay");
            return;
        }
    }
    const long long before = bench::AllocationCount();
    for (int i = 0; i < 100; ++i) manager->Action(0.016f);
    const long long taken = bench::AllocationCount() - before;
    state.counters["script_allocs_per_step"] = static_cast<double>(taken) / 100.0;
    if (taken != 0) state.SkipWithError(("the waiting scripts took " + std::to_string(taken) + " heap blocks").c_str());
}

void BM_Frame(benchmark::State& state) {
    const int subject = static_cast<int>(state.range(0));
    state.SetLabel(SubjectName(subject));
    TempDir folder;
    WritePacks(folder, subject);
    in_process::Program program(folder.Root());
    if (!program.Start()) {
        state.SkipWithError(("the set-up failed: " + program.Err()).c_str());
        return;
    }
    // The caches and the driver's buffers fill in the first frames; the level's effect instance sets
    // the effect to its defaults in the first of them.
    for (int i = 0; i < 200; ++i) {
        program.Frame();
        if (subject == kSampleFight && i == 0) {
            v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
            for (int f = 0; f < kFighters; ++f) {
                v3d_CFrmActor* combat = Actor_FindByPath(("/client/" + FighterName(f) + "_combat").c_str(), scope);
                if (combat == nullptr) {
                    state.SkipWithError("a fighter is missing");
                    return;
                }
                combat->call("bench", nullptr, "start_combat");
            }
        }
        if (subject == kSampleGlowing && i == 0) {
            Globals().effects.glowLevel = 1;
            Globals().effects.glowIterations = 3;
        }
    }
    g_framesRun.count += 200;
    long long frames = 0;
    {
        bench::AllocationCounter allocations(state);
        for (auto _ : state) {
            if (!program.Frame()) {
                state.SkipWithError("the program quit");
                break;
            }
            ++frames;
        }
    }
    g_framesRun.count += frames;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    if (subject == kSampleWaitingScripts) CheckWaitingScripts(state);
    program.FlushLog();
    if (program.ErrorCount() != 0) state.SkipWithError(("errors reported: " + program.Err()).c_str());
}
BENCHMARK(BM_Frame)
    ->Arg(kSample)
    ->Arg(kSmallestTree)
    ->Arg(kSampleGlowing)
    ->Arg(kSampleEightStanding)
    ->Arg(kSampleFight)
    ->Arg(kSampleWaitingScripts)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

/// The sample's frame with ten more characters' skeleton work in it: their IK trackers (two walk
/// animations each, with ground and wall probes) and their poses (a leg and two hair chains each),
/// beside the plain frame above, for what they add to it.
void BM_FrameWithTenCharacters(benchmark::State& state) {
    state.SetLabel(SubjectName(0));
    TempDir folder;
    WritePacks(folder, 0);
    in_process::Program program(folder.Root());
    if (!program.Start()) {
        state.SkipWithError(("the set-up failed: " + program.Err()).c_str());
        return;
    }
    bench::TenCharacters people;
    for (int i = 0; i < 200; ++i) {
        program.Frame();
        people.Frame();
    }
    g_framesRun.count += 200;
    long long frames = 0;
    {
        bench::AllocationCounter allocations(state);
        for (auto _ : state) {
            if (!program.Frame()) {
                state.SkipWithError("the program quit");
                break;
            }
            people.Frame();
            ++frames;
        }
    }
    g_framesRun.count += frames;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    if (!people.IsFinite()) state.SkipWithError("a pose left finite space");
}
BENCHMARK(BM_FrameWithTenCharacters)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

}  // namespace
