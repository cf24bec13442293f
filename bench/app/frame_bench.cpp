// The whole program's frame on the software rasteriser (llvmpipe with 8 threads) at 720 by 480, in this
// process on its own packs: the sample's staged packs and the smallest tree that draws. Reports the
// frames per second and the heap blocks each frame takes, the time from the start of the set-up to
// the end of the first frame and to the main menu's first frame (under a second), and a change of
// level (under two seconds). The sample opens at its main menu over a location of its own: its frames
// below are those of the courtyard in play, after a new game as a player starts one, but for the main
// menu's, which is measured as it opens.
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
// the fight itself adds; and with a thousand script objects of the root's object manager in the
// tree, each waiting in a long delay, for what waiting scripts add (bench/game/story_bench.cpp steps the same
// scripts alone and fails on a single heap block); with twenty more characters of the game walking to and fro
// across the courtyard round each other (the sample's Ilsa made again twenty times, each on a patrol of her
// own), for what walking adds; and with the in-game menu open over the paused courtyard, for what a menu adds.
// The story's frame: the courtyard as the sample stages it, with its story's three characters (the player's,
// Ilsa and the guard), a spoken line's subtitle and the hint shown, and the courtyard's sound on.
//
// Whose heap blocks a frame takes: BM_OwnHeapBlocks runs frames of the courtyard, the story's frame, the
// walkers, the fight and the paused menu with the blocks sorted by the stack that took them
// (support/own_allocations.h), and fails when a place of our own code takes a block frame after frame; the
// driver's blocks are only counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "combat_tree.h"
#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/character/character.h"
#include "game/character/motion_manager.h"
#include "game/frontend/front_end.h"
#include "game/gui/onscreen_text.h"
#include "game/gui/subtitle.h"
#include "game/story/script_object.h"
#include "game/ten_characters.h"
#include "game/world/level_manager.h"
#include "game/world/object_manager.h"
#include "in_process.h"
#include "new_game.h"
#include "platform/temp_dir.h"
#include "smallest_tree.h"
#include "support/alloc_count.h"
#include "support/own_allocations.h"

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
    kSampleWaitingScripts = 5,
    kSampleWalkers = 6,
    kSamplePausedMenu = 7,
    kSampleMainMenu = 8,
    kSampleStory = 9
};

/// Whether the subject's frames are the courtyard's in play: all but the smallest tree and the main menu.
bool PlaysCourtyard(int subject) {
    return subject != kSmallestTree && subject != kSampleMainMenu;
}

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

/// The walkers: the sample's Ilsa made again, each in a capsule of her own named "walker<i>", with
/// the ids of her character, her two places and her script moved. Two rows of ten, 1.5 apart, each
/// walker on a loop between her place in one row and the mirrored place in the other, so that every
/// round crosses the others in the middle.
constexpr int kWalkers = 20;
constexpr int kWalkerIdBase = 740000;
std::string WalkerName(int i) {
    return "walker" + std::to_string(i);
}
void WalkerPlaces(int i, float& x0, float& y0, float& x1, float& y1) {
    x0 = -6.75f + 1.5f * static_cast<float>(i / 2);
    y0 = i % 2 == 0 ? 5.0f : 3.5f;
    x1 = -x0;
    y1 = i % 2 == 0 ? 3.5f : 5.0f;
}

/// The sample's level with the walkers added at its end.
void AddWalkers(in_process::PackFiles& init) {
    using combat_tree::ReplaceAll;
    const std::string ilsa = init["data/config/client/characters/ilsa.cdr"];
    const std::string ilsaTree = init["data/characters/ilsa.tre"];
    std::string level = init["data/config/client/level.cdr"];
    std::string rows;
    for (int i = 0; i < kWalkers; ++i) {
        const std::string who = WalkerName(i);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        WalkerPlaces(i, x0, y0, x1, y1);
        const auto place = [](float x, float y) { return std::to_string(x) + " " + std::to_string(y) + " 0.0"; };
        const std::string character = std::to_string(kWalkerIdBase + i);
        const std::string from = std::to_string(kWalkerIdBase + 100 + 2 * i);
        const std::string to = std::to_string(kWalkerIdBase + 101 + 2 * i);
        const std::string script = std::to_string(kWalkerIdBase + 200 + 10 * i);
        std::string text = ReplaceAll(ilsa, "ilsa", who);
        text = ReplaceAll(text, "colonnade_west", who + "_from");
        text = ReplaceAll(text, "colonnade_east", who + "_to");
        text = ReplaceAll(text, "posrot -8.5 8.5 0.0", "posrot " + place(x0, y0));
        text = ReplaceAll(text, "posrot 8.5 8.5 0.0", "posrot " + place(x1, y1));
        text = ReplaceAll(text, "id 101101", "id " + from);
        text = ReplaceAll(text, "id 101102", "id " + to);
        text = ReplaceAll(text, "id 731001", "id " + character);
        text = ReplaceAll(text, "id 101110", "id " + script);
        init["data/config/client/characters/" + who + ".cdr"] = text;
        init["data/characters/" + who + ".tre"] =
            ReplaceAll(ilsaTree, "transl -8.5 8.5 0.0", "transl " + place(x0, y0));
        const std::string start = std::to_string(kWalkerIdBase + 201 + 10 * i);
        const std::string patrol = std::to_string(kWalkerIdBase + 202 + 10 * i);
        init["data/config/client/characters/" + who + "_patrol.qlm"] =
            "script { name \"" + who + "_patrol\" commands { id " + start + " cmdtype \"start\" next \"" + patrol +
            "\" } { id " + patrol + " cmdtype \"patrol\" character \"" + character + "\" escort \"" + character +
            "\" destination0 \"" + to + "\" destination1 \"" + from + "\" speed 0.55 loop 1 wait 0 next \"\" } }\n";
        rows += "  { type \"mod_core.extern\" param { name \"" + who + "_ext\" res \"data/config/client/characters/" +
                who + ".cdr\" } }\n";
    }
    level.insert(level.rfind('}'), rows);
    init["data/config/client/level.cdr"] = level;
}

/// The id of the level's hint ("Press ... to look around"), a data object of the root.
constexpr int kHintId = 100500;

/// Whether the story's three characters are characters of the game in the object manager: the
/// player's (550869452), Ilsa at the colonnade (731001) and the guard who challenges the player (731004).
bool StoryCastPresent() {
    world::ObjectManager* manager = world::ObjectManager::Find();
    if (manager == nullptr) return false;
    for (const int id : {550869452, 731001, 731004})
        if (dynamic_cast<character::Character*>(manager->GetObject(id)) == nullptr) return false;
    return true;
}

/// The story's interface over the courtyard: a spoken line's subtitle, kept until taken away, and the
/// level's hint faded in, as the conversation and the scripts show them.
bool ShowStoryInterface() {
    world::ObjectManager* manager = world::ObjectManager::Find();
    auto* hint = manager != nullptr ? dynamic_cast<gui::DisplayText*>(manager->GetObject(kHintId)) : nullptr;
    if (hint == nullptr || gui::Subtitle::Current() == nullptr) return false;
    gui::Subtitle::Current()->Show("Ilsa: The gate stays shut until the lamp in the side room burns again.", 0.0f);
    hint->FadeIn(0.0f, 0.0f, 0.5f);
    return true;
}

constexpr int kWaitingScripts = 1000;

/// The script objects, each waiting in its delay, for the root's object manager.
std::string WaitingScriptActors() {
    std::string actors;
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
        if (subject == kSampleWalkers) AddWalkers(init);
        if (subject == kSampleWaitingScripts) {
            std::string& main = common["data/config/client/main.cdr"];
            const std::string anchor = "    # The current location, which the level manager loads";
            const auto at = main.find(anchor);
            if (at != std::string::npos) main.insert(at, WaitingScriptActors());  // else the check below fails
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
        case kSampleWalkers: return "sample_twenty_walkers";
        case kSamplePausedMenu: return "sample_paused_menu";
        case kSampleMainMenu: return "sample_main_menu";
        case kSampleStory: return "sample_story_cast_gui_sound";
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

/// From the start of the set-up to the end of the frame that first paints the main menu: the sample's
/// tree, its main menu's location built and the menu's screen open on top. Fails at a second or more.
/// The window system starts once a process: as a player's start, it runs alone
/// (--benchmark_filter=BM_StartToMainMenu).
void BM_StartToMainMenu(benchmark::State& state) {
    constexpr double kLimitSeconds = 1.0;
    state.SetLabel(SubjectName(kSampleMainMenu));
    TempDir folder;
    WritePacks(folder, kSampleMainMenu);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        in_process::Program program(folder.Root());
        bool running = program.Start();
        int frames = 0;
        while (running && !new_game::MainMenuOnTop() && frames < 1000) {
            running = program.Frame();
            ++frames;
        }
        const auto end = std::chrono::steady_clock::now();
        if (!running || !new_game::MainMenuOnTop()) {
            state.SkipWithError(("the main menu did not open: " + program.Err()).c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        state.counters["frames"] = frames;
        if (seconds >= kLimitSeconds) {
            state.SkipWithError(("the main menu took " + std::to_string(seconds) + " s, a second or more").c_str());
            break;
        }
    }
}
BENCHMARK(BM_StartToMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Every script object of the tree waits in its delay, and their steps, the frame's share that the
/// scripts take, take no heap block. Each script is stepped as the object manager steps it; the
/// manager's other objects (the characters, the level's own scripts) are left out, for they walk and
/// start paths of their own.
void CheckWaitingScripts(benchmark::State& state) {
    world::ObjectManager* manager = world::ObjectManager::Find();
    if (manager == nullptr) {
        state.SkipWithError("the tree has no object manager");
        return;
    }
    std::vector<story::ScriptObject*> scripts;
    for (int i = 0; i < kWaitingScripts; ++i) {
        auto* script = dynamic_cast<story::ScriptObject*>(manager->GetObject(300000 + i));
        if (script == nullptr || script->GetRunner().GetMain() == nullptr ||
            script->GetRunner().GetMain()->GetCurrent().Get() != 100002) {
            state.SkipWithError("a script does not wait in its delay");
            return;
        }
        scripts.push_back(script);
    }
    const long long before = bench::AllocationCount();
    for (int i = 0; i < 100; ++i)
        for (story::ScriptObject* script : scripts) script->Update(0.016f);
    const long long taken = bench::AllocationCount() - before;
    state.counters["script_allocs_per_step"] = static_cast<double>(taken) / 100.0;
    if (taken != 0) state.SkipWithError(("the waiting scripts took " + std::to_string(taken) + " heap blocks").c_str());
}

/// Starts every fighter's fight.
bool StartFight(in_process::Program& program) {
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    for (int f = 0; f < kFighters; ++f) {
        v3d_CFrmActor* combat = Actor_FindByPath(("/client/" + FighterName(f) + "_combat").c_str(), scope);
        if (combat == nullptr) return false;
        combat->call("bench", nullptr, "start_combat");
    }
    return true;
}

/// Where the walker's motion manager has her.
bool WalkerPlace(int i, v3d_CUtilVec3<float>& place) {
    world::ObjectManager* manager = world::ObjectManager::Find();
    auto* walker =
        manager != nullptr ? dynamic_cast<character::Character*>(manager->GetObject(kWalkerIdBase + i)) : nullptr;
    character::NewMotionManager* motion = walker != nullptr ? walker->GetMotionServer() : nullptr;
    if (motion == nullptr) return false;
    place = motion->GetTotalTransf().t;
    return true;
}

/// Every walker has left her first place by half a metre (the crossing in the middle holds some up); else the first
/// that has not, and where she is.
std::string WalkerStanding() {
    for (int i = 0; i < kWalkers; ++i) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        WalkerPlaces(i, x0, y0, x1, y1);
        v3d_CUtilVec3<float> place;
        if (!WalkerPlace(i, place)) return WalkerName(i) + " is no character with a motion manager";
        if (std::hypot(place.x - x0, place.y - y0) < 0.5f)
            return WalkerName(i) + " stands at " + std::to_string(place.x) + " " + std::to_string(place.y);
    }
    return "";
}

/// Escape in play, and the frames until the in-game menu is the screen on top and has faded in.
bool OpenInGameMenu(in_process::Program& program) {
    constexpr int kEscape = 41;
    platform::inject::Key(program.Window(), kEscape, true);
    program.Frame();
    platform::inject::Key(program.Window(), kEscape, false);
    const auto onTop = [] {
        const frontend::FrontEnd* frontEnd = frontend::FrontEnd::Current();
        return frontEnd != nullptr && !frontEnd->GetStack().empty() &&
               frontEnd->GetStack().back() == frontend::ScreenId::kIngame;
    };
    for (int i = 0; i < 100 && !onTop(); ++i) program.Frame();
    for (int i = 0; i < 100; ++i) program.Frame();
    return onTop() && base::Globals().pause.FrontEndPause;
}

/// The program started on the subject's packs and brought to its steady frames: into the courtyard
/// where the subject plays there, the fight started, the glow on or the menu open, and 200 frames run,
/// in which the caches and the driver's buffers fill (the level's effect instance sets the effect to
/// its defaults in the first of them). False, with the benchmark failed, when that does not happen.
bool StartSubject(benchmark::State& state, in_process::Program& program, int subject) {
    if (!program.Start()) {
        state.SkipWithError(("the set-up failed: " + program.Err()).c_str());
        return false;
    }
    if (PlaysCourtyard(subject) && !program.NewGame()) {
        state.SkipWithError(("the new game did not reach the courtyard: " + program.Err()).c_str());
        return false;
    }
    for (int i = 0; i < 200; ++i) {
        program.Frame();
        if (subject == kSampleFight && i == 0 && !StartFight(program)) {
            state.SkipWithError("a fighter is missing");
            return false;
        }
        if (subject == kSampleStory && i == 0 && (!StoryCastPresent() || !ShowStoryInterface())) {
            state.SkipWithError("a character of the story, the subtitle or the hint is missing");
            return false;
        }
        if (subject == kSampleGlowing && i == 0) {
            base::Globals().effects.glowLevel = 1;
            base::Globals().effects.glowIterations = 3;
        }
    }
    g_framesRun.count += 200;
    if (subject == kSampleWalkers) {
        if (const std::string standing = WalkerStanding(); !standing.empty()) {
            program.FlushLog();
            state.SkipWithError(("a walker did not walk: " + standing + "; " + program.Err()).c_str());
            return false;
        }
    }
    if (subject == kSamplePausedMenu && !OpenInGameMenu(program)) {
        state.SkipWithError("the in-game menu did not open over the paused game");
        return false;
    }
    return true;
}

void BM_Frame(benchmark::State& state) {
    const int subject = static_cast<int>(state.range(0));
    state.SetLabel(SubjectName(subject));
    TempDir folder;
    WritePacks(folder, subject);
    in_process::Program program(folder.Root());
    if (!StartSubject(state, program, subject)) return;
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
    ->Arg(kSampleMainMenu)
    ->Arg(kSampleStory)
    ->Arg(kSampleGlowing)
    ->Arg(kSampleEightStanding)
    ->Arg(kSampleFight)
    ->Arg(kSampleWaitingScripts)
    ->Arg(kSampleWalkers)
    ->Arg(kSamplePausedMenu)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

/// The sample's frame with ten more characters' skeleton work in it: their IK trackers (two walk
/// animations each, with ground and wall probes) and their poses (a leg and two hair chains each),
/// beside the plain frame above, for what they add to it.
void BM_FrameWithTenCharacters(benchmark::State& state) {
    state.SetLabel(SubjectName(kSample));
    TempDir folder;
    WritePacks(folder, kSample);
    in_process::Program program(folder.Root());
    if (!StartSubject(state, program, kSample)) return;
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

/// Steady frames of the subject with every heap block sorted by whose code took it: a place of ours that
/// takes blocks frame after frame fails, the places named; the driver's, the window system's and the sound library's
/// are counted
/// ("foreign_per_frame"). Frames at a fixed step, as many as the warm-up.
void BM_OwnHeapBlocks(benchmark::State& state) {
    constexpr int kFrames = 200;
    const int subject = static_cast<int>(state.range(0));
    state.SetLabel(SubjectName(subject));
    if (!bench::CanRecordOwnAllocations()) {
        state.SkipWithError("this build cannot tell whose a heap block is");
        return;
    }
    TempDir folder;
    WritePacks(folder, subject);
    in_process::Program program(folder.Root());
    if (!StartSubject(state, program, subject)) return;
    bench::OwnAllocations blocks;
    for (auto _ : state) {
        bench::BeginOwnAllocations();
        for (int i = 0; i < kFrames; ++i) program.Frame();
        blocks = bench::EndOwnAllocations();
    }
    g_framesRun.count += kFrames * state.iterations();
    // The blocks are those of the last iteration's frames.
    state.counters["own_per_frame"] = static_cast<double>(blocks.ours) / kFrames;
    state.counters["foreign_per_frame"] = static_cast<double>(blocks.foreign) / kFrames;
    state.counters["neither_per_frame"] = static_cast<double>(blocks.neither) / kFrames;
    // What a frame takes again and again fails: a place of ours with a block in every other frame or
    // more. The rest come from events of play (a patrol's next leg, a character entering a cell of the
    // space tree) and are only shown in the label.
    const bool perFrame = std::any_of(blocks.places.begin(), blocks.places.end(),
                                      [](const bench::OwnAllocations::Place& p) { return p.blocks * 2 >= kFrames; });
    if (perFrame) {
        state.SkipWithError(("heap blocks of our own in every frame: " + blocks.Text()).c_str());
    } else if (blocks.ours != 0) {
        state.SetLabel(std::string(SubjectName(subject)) + "; " + blocks.Text(3));
    }
}
BENCHMARK(BM_OwnHeapBlocks)
    ->Arg(kSample)
    ->Arg(kSampleStory)
    ->Arg(kSampleWalkers)
    ->Arg(kSampleFight)
    ->Arg(kSamplePausedMenu)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// A change of level as a script or the front end asks the level manager for one: from the request in
/// play in the courtyard to the end of the frame in which the gatehouse's loading screen has gone (its
/// "init_done"), the gatehouse's actors there. The way back to the courtyard is not timed. Fails at two
/// seconds or more.
void BM_LevelChange(benchmark::State& state) {
    constexpr double kLimitSeconds = 2.0;
    constexpr int kCourtyardId = 100331;
    constexpr int kGatehouseId = 100332;
    state.SetLabel("courtyard_to_gatehouse");
    TempDir folder;
    WritePacks(folder, kSample);
    in_process::Program program(folder.Root());
    if (!StartSubject(state, program, kSample)) return;
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    auto* levels = dynamic_cast<world::LevelManager*>(Actor_FindByPath("levelmanager", scope));
    if (levels == nullptr) {
        state.SkipWithError("the tree has no level manager");
        return;
    }
    const auto change = [&](int id) {
        levels->callInt("bench", nullptr, "activate_levelid", id);
        int frames = 0;
        do {
            program.Frame();
        } while (base::LoadingScreen().IsShown() && ++frames < 600);
        return !base::LoadingScreen().IsShown();
    };
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool changed = change(kGatehouseId);
        const auto end = std::chrono::steady_clock::now();
        if (!changed || Actor_FindByPath("gatehouse_tr", scope) == nullptr) {
            state.SkipWithError(("the gatehouse did not come: " + program.Err()).c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(end - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        if (!change(kCourtyardId) || Actor_FindByPath("world_video", scope) == nullptr) {
            state.SkipWithError(("the courtyard did not come back: " + program.Err()).c_str());
            break;
        }
        for (int i = 0; i < 20; ++i) program.Frame();
    }
    state.counters["worst_ms"] = worst * 1000.0;
    program.FlushLog();
    if (program.ErrorCount() != 0) state.SkipWithError(("errors reported: " + program.Err()).c_str());
    if (worst >= kLimitSeconds)
        state.SkipWithError(("a change took " + std::to_string(worst) + " s, two seconds or more").c_str());
}
BENCHMARK(BM_LevelChange)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
