/*
 * Runs the player through whole lives and checks what each leaves behind. A test fills program
 * with modules and hooks, Start builds an actor tree from a root file's text, Frame moves the test
 * clock on by some milliseconds and runs one frame, and App_Shutdown returns the exit code. What
 * happened is read from the event log, the recorded messages and process-wide values such as
 * AppFrameTime. Modules and hooks must be in place before Start, and a test that wants only later
 * events clears the log after it.
 */
#include "app/shell/app_player.h"

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/game/modules.h"
#include "app/shell/program.h"
#include "app/shell/shell_fixture.h"
#include "drv/support/gfx_recorder.h"
#include "eng/interf/eng_factory.h"
#include "eng/interf/gfx_env.h"
#include "eng/state/module.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/env.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/frontend/pause.h"
#include "game/render/gui_gfx.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_levels.h"
#include "game/story/animation_commands.h"
#include "game/story/camera_commands.h"
#include "game/story/character_commands.h"
#include "game/story/command_registry.h"
#include "game/story/flow_commands.h"
#include "game/story/interface_commands.h"
#include "game/story/movement_commands.h"
#include "game/story/state_commands.h"
#include "game/story/world_commands.h"

namespace {
// Adds nothing to ShellTest; it only gives these tests a suite name of their own.
class AppPlayerTest : public ShellTest {};

/// A process-wide actor as the game's: the factory answers the one instance, made on first use.
class SingletonProbe final : public v3d_CFrmActor {
public:
    // The instance is kept in the game's singleton store, not in a static of this class. A
    // shutdown that empties the store therefore ends it, and the next start gets a new one.
    static SingletonProbe* Get() { return base::GameSingleton<SingletonProbe>::Get(); }
    // Registering the actor under its configured name is what lets the scope's FindActor("single")
    // return this very instance. The name is read from the configuration before the registration.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name();
        cfg.Finish();
        cfg.Register(m_entry);
        SetActorState(v3d_FrmActorState::Active);
    }

private:
    // Filled by InitActor. As a member, the entry in the scope lasts no longer than the actor it
    // stands for.
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kSingletonActors[] = {
    v3d_CompInstanceEntry<SingletonProbe>("singleton"),
};
// The module is a function static, so repeated starts in one process get the same object and the
// same component table. Only the build tag is looked at anew, by Admit.
v3d_CCompModuleEntry* SingletonModule(const char* buildTag) {
    static v3d_CCompTableModule module("mod_single", kSingletonActors);
    return module.Admit(buildTag);
}
}  // namespace

// If timing began before the hook, the first frame would measure 3.016 s, be cut to 0.5 s and
// leave a frametime_too_large message. The expected first step is 0.016 s, and the loop at the end
// checks that no such message was recorded.
TEST_F(AppPlayerTest, TheFirstFrameIsTimedFromTheEndOfTheSetUp) {
    // Making the device resources is the last step of the set-up, and it takes 3 s here.
    program.hooks.afterSetup = [](v3d_CAppPlayer&) { g_clock += 3000; };
    // The capsule holding a "gfx" probe with has_obj 1 is needed: afterSetup is called only when
    // the tree has a graphics object, so without it the clock would not jump and the test would
    // prove nothing.
    Start(RootFile(ProbeChild("p") +
                   "  { type \"mod_core.capsule\" param { export_deleg_name \"io\" scope \"io_scope\" deleg_target "
                   "\"gfx\"\n      child_type \"mod_test.probe\" child_param { name \"gfx\" has_obj 1 } } }\n"));
    Frame(16);
    Frame(20);
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0.016", "p action 0.02"}));
    EXPECT_EQ(AppFrameCount, 2u);
    for (const auto& info : rec.infos) EXPECT_NE(info.msg.m_Code, "app/root/app_root.frametime_too_large");
}

// The clamp reaches both the step given to the actors and AppFrameTime. The message keeps what the
// clamp hides: its first argument is the measured time, 2 s, and its second the maximum, 0.5 s.
TEST_F(AppPlayerTest, ALongFrameIsClampedToTheMaximumAndSaysSo) {
    Start(RootFile(ProbeChild("p")));
    Frame(2000);
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0.5"}));
    EXPECT_FLOAT_EQ(AppFrameTime, 0.5f);
    const auto& info = rec.infos.back().msg;
    EXPECT_EQ(info.m_Code, "app/root/app_root.frametime_too_large");
    EXPECT_EQ(info.GetArg(0), "2.");
    EXPECT_EQ(info.GetArg(1), "0.5");
}

// From 0xFFFFFFF0 a step of 0x20 passes the 32-bit limit and lands on 0x10. The unsigned
// difference 0x10 - 0xFFFFFFF0 is again 0x20, or 32 ms, so the frame must measure 0.032 s and not
// a huge or negative time.
TEST_F(AppPlayerTest, TheClockMayWrapBetweenTwoFrames) {
    g_clock = 0xFFFFFFF0u;
    Start(RootFile(ProbeChild("p")));
    Frame(0x20);  // the clock reads 0x10 now
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0.032"}));
}

// A paused frame still calls the actors' action, with a step of 0, so they must cope with a zero
// time. AppFrameTime keeps the real 0.04 s for code that has to run on during a pause. The switch
// is asked for its value once in the frame.
TEST_F(AppPlayerTest, ThePauseSwitchFreezesTheTreeButNotTheMeasuredTime) {
    Start(RootFile(ProbeChild("pause_switch", "int_answer 1") + ProbeChild("p")));
    Frame(40);
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0"}));
    EXPECT_FLOAT_EQ(AppFrameTime, 0.04f);
    EXPECT_EQ(Events("pause_switch intCall"), (std::vector<std::string>{"pause_switch intCall get_value"}));
}

TEST_F(AppPlayerTest, TheDeltaTimeModifierScalesFromTheFirstFrameItIsFoundIn) {
    // "io" is reached through the alias "client" and "gfx" below it; a capsule stands for both levels.
    const std::string io =
        "  { type \"mod_core.capsule\" param { export_deleg_name \"io\" scope \"io_scope\" deleg_target \"gfx\"\n"
        "      child_type \"mod_core.capsule\" child_param { export_deleg_name \"gfx\" scope \"gfx_scope\"\n"
        "      deleg_target \"deltatimemodifier\" child_type \"mod_test.probe\"\n"
        "      child_param { name \"deltatimemodifier\" float_answer -0.5 } } } }\n";
    Start(RootFile(ProbeChild("p") + io));
    Frame(20);
    // An answer of -0.5 halves the step, from 0.02 s to 0.01 s. As with the pause, only the tree's
    // time is scaled: AppFrameTime stays at the measured 0.02 s.
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0.01"}));
    EXPECT_FLOAT_EQ(AppFrameTime, 0.02f);
}

// Three equal frames differ only in whether a pause switch exists: absent, present, gone again.
// The expected steps 0.02, 0 and 0.02 show that the player neither settles on a missing switch at
// the start nor keeps using one that has been destroyed.
TEST_F(AppPlayerTest, AModifierThatAppearsLaterIsFoundAndAGoneOneIsForgotten) {
    Start(RootFile(ProbeChild("p")));
    Frame(20);
    v3d_CUtilPtr<Probe> late = new Probe;
    v3d_CUtilQlmChunkPtr param = QlmChunk_New();
    v3d_UtilQlmAddStrField(param.Get(), "name", "pause_switch");
    v3d_UtilQlmAddIntField(param.Get(), "int_answer", 1);
    // The tree's builder does not make this actor, so the test does the builder's work itself: the
    // environment first, then InitActor with the root's inner scope, where the player's lookup can
    // find the name.
    late->SetEnv(AppEnv);
    late->InitActor(player->m_root->GetInner()->GetScope(), param.Get());
    Frame(20);
    // Drops the test's reference. If the player held an owning one, the switch would live on and
    // the third frame would still be frozen.
    late = nullptr;
    Frame(20);
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0.02", "p action 0", "p action 0.02"}));
}

TEST_F(AppPlayerTest, TheRootsQuitEndsTheLoopAfterThatFrame) {
    Start(RootFile(ProbeChild("p")));
    Frame(10);
    EXPECT_FALSE(player->m_quit);
    // The root gets the quit between two frames, and it is the next frame that turns it into
    // m_quit. That frame must still step the tree, hence two action events for two frames.
    player->m_root->call("test", nullptr, "quit");
    Frame(10);
    EXPECT_TRUE(player->m_quit);
    EXPECT_EQ(Infos().back(), "Quit received by actor root.");
    EXPECT_EQ(Events("p action").size(), 2u) << "the frame that sees the quit is completed";
}

// The first run shows that a signal alone ends the loop with its own message. Without it, the
// missing signal message in the second run could also mean that signals go unnoticed.
TEST_F(AppPlayerTest, ARootQuitAndASignalInOneFrameTellOnlyTheRoot) {
    // The fast style forks and runs the block at once in the child. Its exit code tells which half
    // failed: 2 for the signal alone, 3 for the signal together with the root's quit, and 0 when
    // both behave.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The break flag never clears, so the signal is raised in a child process.
    EXPECT_EXIT(
        {
            Start(RootFile(ProbeChild("p")));
            kill(getpid(), SIGTERM);
            Frame(10);
            if (!player->m_quit || Infos().back() != "Quit signal received.") std::_Exit(2);
            Start(RootFile(ProbeChild("p")));
            kill(getpid(), SIGINT);
            player->m_root->call("test", nullptr, "quit");
            Frame(10);
            const auto infos = Infos();
            const bool onlyRoot =
                infos.back() == "Quit received by actor root." && infos[infos.size() - 2] != "Quit signal received.";
            std::_Exit(player->m_quit && onlyRoot ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(AppPlayerTest, OneReportedErrorMakesTheExitCodeOneAfterARegularShutdown) {
    Start(RootFile(ProbeChild("p")));
    Frame(10);
    EXPECT_EQ(App_Shutdown(*player), 0);
    EXPECT_EQ(Infos().back(), "Regular shutdown completed.");

    Start(RootFile(ProbeChild("p")));
    // The run before it is the control: the same root file without a reported error ends with 0.
    // The report goes through the root actor, so an error told by the tree is enough to change the
    // exit code, even when no frame has run.
    player->m_root->callStr("test", nullptr, "report_error", "something broke");
    EXPECT_EQ(App_Shutdown(*player), 1);
}

TEST_F(AppPlayerTest, TheShutdownTearsTheTreeDownBeforeTheResourceManager) {
    program.hooks.beforeShutdown = [](v3d_CAppPlayer& p) {
        EventLog().push_back(p.m_root->GetInner()->GetChild() ? "hook tree alive" : "hook tree gone");
    };
    Start(RootFile(ProbeChild("p")));
    // Clears what building the tree logged, so that the list below holds the shutdown alone: the
    // hook while the tree stands, then the probe's end, then the resource manager's.
    EventLog().clear();
    EXPECT_EQ(App_Shutdown(*player), 0);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"hook tree alive", "p done", "resmgr done"}));
    // Neither the root nor the logger may be used once App_Shutdown has returned, though the
    // player object itself is still there.
    EXPECT_FALSE(player->m_root);
    EXPECT_FALSE(AppLogger);
}

// A program of its own, without the game's hooks, still lets the game's singletons go in its shutdown
// and puts the game's plain values back: the next start in the process makes a new singleton, which
// its tree takes in, and finds the values as the first start did.
TEST_F(AppPlayerTest, EachStartBeginsFromTheGamesStartingState) {
    static constexpr v3d_AppModule kModules[] = {{"mod_core", v3d_ModCoreEntry},
                                                 {"mod_qlm", v3d_ModQlmEntry},
                                                 {"mod_engobj_zantor", TestGameModule},
                                                 {"mod_single", SingletonModule}};
    program.modules = kModules;
    const std::string root = RootFile("  { type \"mod_single.singleton\" param { name \"single\" } }\n");
    for (int run = 1; run <= 2; ++run) {
        Start(root);
        // An eye watches the object without keeping it alive and turns false when it is destroyed.
        // An owning pointer here would itself keep the singleton alive and defeat the check after
        // the shutdown.
        const v3d_CUtilEye<SingletonProbe> single = base::GameSingleton<SingletonProbe>::Find();
        ASSERT_TRUE(single) << "run " << run;
        // The tree must have taken in the store's instance, not made a second object of the same
        // type.
        EXPECT_EQ(player->m_root->GetInner()->GetScope()->FindActor("single"), single.Get()) << "run " << run;
        EXPECT_EQ(ErrorCodes(), std::vector<std::string>{}) << "run " << run;
        EXPECT_TRUE(base::Globals().firstLevelActivation) << "run " << run;
        // What a run's first level activation, the player's pause and a voice level turned down leave
        // behind.
        base::Globals().firstLevelActivation = false;
        // Each value is moved away from its starting state, so the checks after the shutdown
        // cannot pass by chance. They come before the next Start, which shows that the shutdown
        // does the resetting.
        base::Globals().pause.PlayerPause = true;
        sound::GetSoundEngState().userLevels[sound::SoundClass::kVoice] = 0.0f;
        EXPECT_EQ(App_Shutdown(*player), 0) << "run " << run;
        EXPECT_FALSE(single) << "run " << run << " left its singleton alive";
        EXPECT_TRUE(base::Globals().firstLevelActivation) << "run " << run;
        EXPECT_FALSE(base::Globals().pause.Any()) << "run " << run;
        EXPECT_EQ(sound::GetSoundEngState().userLevels[sound::SoundClass::kVoice], 1.0f) << "run " << run;
    }
}

// The order is a contract for hooks: frameStart runs before the resource manager's step, and
// afterAction once the actors have acted. AppFrameCount still reads 0 in the first frameStart, so
// it counts completed frames there. The float given to afterAction is the step the actors got,
// here 0.025.
TEST_F(AppPlayerTest, HooksJoinTheFrameAtTheirPlaces) {
    program.hooks.frameStart = [](v3d_CAppPlayer&) {
        EventLog().push_back("hook frame start " + std::to_string(AppFrameCount));
    };
    program.hooks.afterAction = [](v3d_CAppPlayer&, float scaled) {
        std::ostringstream text;
        text << "hook after action " << scaled;
        EventLog().push_back(text.str());
    };
    Start(RootFile(ProbeChild("p")));
    EventLog().clear();
    Frame(25);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"hook frame start 0", "resmgr step", "p action 0.025",
                                                    "hook after action 0.025"}));
}

TEST_F(AppPlayerTest, TheDeviceResourcesAreMadeOnlyWhenTheTreeBuiltADevice) {
    static int made = 0;
    // A static is initialised only once per process, so the count is set back by hand in case the
    // test is repeated in the same run. The hook's lambda captures nothing and can reach only such
    // a variable.
    made = 0;
    program.hooks.afterSetup = [](v3d_CAppPlayer&) { ++made; };
    const auto tree = [](const char* gfxSettings) {
        return RootFile(
            "  { type \"mod_core.capsule\" param { export_deleg_name \"io\" scope \"io_scope\" deleg_target \"gfx\"\n"
            "      child_type \"mod_test.probe\" child_param { name \"gfx\" " +
            std::string(gfxSettings) + " } } }\n");
    };
    Start(RootFile(ProbeChild("p")));
    EXPECT_EQ(made, 0) << "no graphics actor";
    // The count runs on over the three starts: 0 without a graphics actor, 0 when the actor is
    // asked for its engine object and has none, 1 when it has one. An actor named "gfx" alone is
    // therefore not enough.
    Start(tree(""));
    EXPECT_EQ(made, 0) << "a graphics actor without a device";
    EXPECT_EQ(Events("gfx objCall"), (std::vector<std::string>{"gfx objCall get_gfxengobj"}));
    Start(tree("has_obj 1"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Infos().back(), "Starting main loop.");
}

TEST_F(AppPlayerTest, WithoutARootFileNoFrameRunsAndTheExitCodeIsOne) {
    // The capture has to begin before the start, since the message for the user is written to
    // stderr during the set-up.
    testing::internal::CaptureStderr();
    StartWithoutRootFile();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Broken installation: Nothing to run: no actor tree was built from \"data/config/client/main.cdr\".\n");
    // With m_quit already set, a loop that tests it first never runs a frame.
    EXPECT_TRUE(player->m_quit) << "the loop does not start";
    // The errors run from cause to consequence: the missing configuration is reported somewhere
    // before, and the empty root comes last. The exit code of 1 at the end follows from them.
    EXPECT_EQ(ErrorCodes().back(), "app/root/app_root.no_child");
    EXPECT_NE(std::find(ErrorCodes().begin(), ErrorCodes().end(), "app/root/app_root.no_root_config"),
              ErrorCodes().end());
    EXPECT_NE(err.str().find("The root configuration \"data/config/client/main.cdr\" was not found."),
              std::string::npos)
        << err.str();
    EXPECT_EQ(App_Shutdown(*player), 1);
}

TEST_F(AppPlayerTest, WithoutAResourceManagerTheSetUpAborts) {
    static constexpr v3d_AppModule kNoGame[] = {{"mod_core", v3d_ModCoreEntry}};
    program.modules = kNoGame;
    try {
        // Only mod_core is admitted, so nothing offers a resource manager. The abort arrives as a
        // thrown v3d_CUtilMsg, and by then the error that explains it must already be recorded.
        Start(RootFile(""));
        FAIL() << "no abort";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "util/base/util_msgutil.abort");
    }
    EXPECT_FALSE(ErrorCodes().empty()) << "the dispatcher said why first";
}

/// The game's scene components, with the test's resource manager in place of the packs.
v3d_CCompModuleEntry* SampleGameModule(const char* buildTag) {
    // Copies the game's component table once, putting kTestGame[0] in the place of the row named
    // "packfilemgr" and keeping the other rows and their order. It is a static set up before the
    // module built from it, so it also outlives that module.
    static const std::vector<v3d_CompTableEntry> rows = [] {
        std::vector<v3d_CompTableEntry> out;
        for (const v3d_CompTableEntry& row : zt_ModEngObjZantorComponents())
            out.push_back(std::string_view(row.name) == "packfilemgr" ? kTestGame[0] : row);
        return out;
    }();
    static v3d_CCompTableModule module("mod_engobj_zantor", v3d_CompTable(rows));
    // The script command groups, as the program's module holds them: the sample's scripts use them.
    story::ScriptCommandRegistry& registry = story::ScriptCommandRegistry::Get();
    // Unlike the two statics above, the registrations run at each call of this function, always on
    // the one process-wide registry.
    story::RegisterFlowCommands(registry);
    story::RegisterAnimationCommands(registry);
    story::RegisterCameraCommands(registry);
    story::RegisterCharacterCommands(registry);
    story::RegisterInterfaceCommands(registry);
    story::RegisterMovementCommands(registry);
    story::RegisterStateCommands(registry);
    story::RegisterWorldCommands(registry);
    return module.Admit(buildTag);
}

// Four frames of 20 ms: running gives 0.02, paused gives 0, paused with the fader at 0.5 gives
// 0.02 again, and the last, with the pause and the fade both off, gives 0.02. The third shows that
// a fade in progress outweighs the pause.
TEST_F(AppPlayerTest, TheGamesPauseActorAsThePauseSwitchFreezesTheFrameExceptDuringAFade) {
    static constexpr v3d_AppModule kWithGame[] = {
        {"mod_core", v3d_ModCoreEntry},
        {"mod_qlm", v3d_ModQlmEntry},
        {"mod_test", TestActorModule},
        {"mod_engobj_zantor", SampleGameModule},
    };
    program.modules = kWithGame;
    // The interface's display, so that the pause actor sees no lost device.
    const v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    const v3d_CUtilPtr<v3d_CEngGfxEnv> env = new v3d_CEngGfxEnv;
    env->gfxEng = gfx;
    render::GuiGfx_Set(env.Get());
    Start(RootFile(ProbeChild("p") + "  { type \"mod_engobj_zantor.pause\" param { name \"pause_switch\" } }\n"));
    v3d_CFrmActor* pause = Actor_FindByPath("/client/pause_switch", player->m_root->GetInner()->GetScope());
    // Makes sure that the path leads to the game's own pause actor; a probe of the same name would
    // answer too and make the test pass for the wrong reason.
    ASSERT_NE(dynamic_cast<frontend::Pause*>(pause), nullptr);
    Frame(20);
    pause->call("test", nullptr, "toggle_value");
    Frame(20);
    base::Globals().ScreenFader.level = 0.5f;
    Frame(20);
    base::Globals().ScreenFader.level = 0.0f;
    pause->call("test", nullptr, "toggle_value");
    Frame(20);
    EXPECT_EQ(Events("p action"),
              (std::vector<std::string>{"p action 0.02", "p action 0", "p action 0.02", "p action 0.02"}));
    // The tree goes first, while the display and the pause actor it uses still exist; the
    // singletons and the display follow.
    player.reset();
    // The pause actor is the process's one: released here, as the program's shutdown releases it, so
    // that a later tree makes its own.
    base::ReleaseGameSingletons();
    // env ends with this test, so the process-wide display is cleared rather than left for later
    // tests.
    render::GuiGfx_Set(nullptr);
}

TEST_F(AppPlayerTest, TheSampleTreeAnswersThePathsTheGameUses) {
    // A file that cannot be opened gives an empty string, not an error. A missing main.cdr
    // therefore shows up only at the check that the root has a child.
    const auto read = [](const std::string& path) {
        std::ifstream in(std::string(VELMORA_SAMPLE) + "/" + path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The sample's window opens on the offscreen display, with every module of the program.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The program's modules, the game's scene components served files by the test's stand-in.
    static std::vector<v3d_AppModule> modules;
    // A copy, so that exchanging one module's entry leaves the program's own list as it is for
    // other tests.
    modules.assign(App_StaticModules().begin(), App_StaticModules().end());
    for (v3d_AppModule& module : modules) {
        if (std::string_view(module.name) == "mod_engobj_zantor") module.entry = SampleGameModule;
    }
    program.modules = modules;
    // Every file of the sample, the level package's over the common one's, as the packs are looked up.
    for (const char* pack : {"common", "init"}) {
        const std::filesystem::path root = std::filesystem::path(VELMORA_SAMPLE) / pack;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            // The key is the path below the pack, with forward slashes on every platform:
            // common/data/config/client/main.cdr becomes data/config/client/main.cdr. Both packs
            // thus share one set of names, and "init", read second, overwrites "common".
            const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
            MemFiles()[name] = read(std::string(pack) + "/" + name);
        }
    }
    // In place of the main menu's location, the first the sample builds, which waits for the window to
    // close: three frames, then "quit".
    MemFiles()["data/config/client/menu/init.cdr"] =
        "actor_type \"mod_core.group\"\n"
        "actor_param { children\n"
        "  { type \"mod_core.dispatch\" param { name \"countdown\"\n"
        "      entries { cmds \"tick_1\" targets \"tick_1\" newcmd \"deactivate\" }\n"
        "              { cmds \"tick_1\" targets \"tick_2\" newcmd \"activate\" }\n"
        "              { cmds \"tick_2\" targets \"tick_2\" newcmd \"deactivate\" }\n"
        "              { cmds \"tick_2\" targets \"tick_3\" newcmd \"activate\" }\n"
        "              { cmds \"tick_3\" targets \"dispatch\" newcmd \"quit\" } } }\n"
        "  { type \"mod_core.onaction\" param { name \"tick_3\" target \"countdown\" cmd \"tick_3\" activate_now 0 } "
        "}\n"
        "  { type \"mod_core.onaction\" param { name \"tick_2\" target \"countdown\" cmd \"tick_2\" activate_now 0 } "
        "}\n"
        "  { type \"mod_core.onaction\" param { name \"tick_1\" target \"countdown\" cmd \"tick_1\" } }\n"
        "}\n";
    // The replaced menu file must be stored by now, and after the loop over the packs, which could
    // overwrite it. In it one tick is active at a time: each switches itself off and the next on,
    // and the third sends the quit to "dispatch".
    Start(read("common/data/config/client/main.cdr"));
    ASSERT_TRUE(player->m_root->GetInner()->GetChild());
    v3d_CFrmAdmin* scope = player->m_root->GetInner()->GetScope();
    for (const char* path : {"/client/dispatch", "/client/pause_switch", "/root/client/config", "/client/evtmgr",
                             "/client/io/gfx/gfxeng", "/client/io/input"}) {
        EXPECT_NE(Actor_FindByPath(path, scope), nullptr) << path;
    }
    int frames = 0;
    // The limit of 100 keeps a tree that never quits from hanging the test; the frame count would
    // then fail the check below.
    while (!player->m_quit && frames < 100) {
        Frame(16);
        ++frames;
    }
    // The front end asks for the main menu's location in its first step, and the location's external
    // child builds it two steps later: its three frames end in the fifth.
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(Infos().back(), "Quit received by actor root.");
    EXPECT_EQ(App_Shutdown(*player), 0) << testing::PrintToString(ErrorCodes());
}

// The engine factory's links live in a library above its module; the set-up hands it their makers
// before the tree, whose engine base asks the factory for its joined pair, is built.
TEST_F(AppPlayerTest, AfterTheSetUpTheEngineFactoryMakesLinks) {
    static constexpr v3d_AppModule kEngineModules[] = {
        {"mod_core", v3d_ModCoreEntry}, {"mod_qlm", v3d_ModQlmEntry},          {"eng_imp", v3d_EngImpEntry},
        {"mod_test", TestActorModule},  {"mod_engobj_zantor", TestGameModule},
    };
    program.modules = kEngineModules;
    // The makers are process-wide and an earlier start may have set them. Clearing them makes the
    // first half of the test independent of which tests ran before.
    v3d_EngImpSetLinkMakers({});
    v3d_CUtilPtr<v3d_CEngServLink> serv;
    v3d_CUtilPtr<v3d_CEngClientLink> client;
    // Without makers the call leaves both pointers null.
    v3d_CEngImpFactory().CreateServAndClient(nullptr, "local", nullptr, nullptr, "game", serv, client);
    ASSERT_FALSE(serv || client) << "no makers before the set-up";

    Start(RootFile(ProbeChild("p")));
    // This factory is made by its component name. It gets the same arguments as the first one, so
    // the set-up in between is what makes the difference.
    const v3d_CUtilPtr<v3d_CEngFactory> factory = v3d_CompCreateTyped<v3d_CEngFactory>(
        rec.Handler(), "", AppEnv->GetFactoryDisp(), "eng_imp.eng_factory", v3d_CompBuildKey);
    ASSERT_TRUE(factory);
    factory->CreateServAndClient(nullptr, "local", nullptr, nullptr, "game", serv, client);
    ASSERT_TRUE(serv && client);
    EXPECT_TRUE(serv->IsConnected());
    EXPECT_TRUE(client->IsConnected());
    // Links can also be made singly, without a partner; for these only their existence is checked,
    // not a connection.
    EXPECT_TRUE(factory->CreateServLink(nullptr, "alone", nullptr, nullptr, "game", ""));
    EXPECT_TRUE(factory->CreateClientLink(nullptr, "alone", nullptr, nullptr, "game"));
    EXPECT_TRUE(ErrorCodes().empty()) << testing::PrintToString(ErrorCodes());
}
