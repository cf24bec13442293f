// The I/O module in the program: a configured tree run by the application shell over the real window
// context and DirectInput driver, with the recording graphics driver behind a fake manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/shell/default_config.h"
#include "app/shell/shell_fixture.h"
#include "drv/dinput/input_mgr.h"
#include "drv/dinput/module.h"
#include "drv/support/window_fixture.h"
#include "drv/winctx/ctx.h"
#include "drv/winctx/module.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/create.h"
#include "mod/io/ctx.h"
#include "mod/io/fake_drivers.h"
#include "mod/io/info_collect.h"
#include "mod/io/input.h"
#include "mod/io/module.h"
#include "platform/event_inject.h"

namespace {

namespace inject = platform::inject;

/// Takes every input command the bindings send, as the game's converter does, and logs it.
class Converter final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        // Makes the actor known under its name, so that the input mapping's target "converter" and
        // the tests can find it.
        cfg.Register(m_entry);
    }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        EventLog().push_back("converter " + std::string(cmd.View()));
    }
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        v3d_FrmUnused(info, sender);
        EventLog().push_back("converter " + std::string(cmd.View()) + " " + std::to_string(param));
    }
    // The value is left out of the entry, so comparisons do not depend on what an axis happens to
    // read.
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override {
        v3d_FrmUnused(info, sender, param);
        EventLog().push_back("converter " + std::string(cmd.View()) + " float");
    }

private:
    v3d_CFrmAdminEntry m_entry;
};

/// Stands in for the view port: clears the back buffer at every step.
class Drawer final : public v3d_CFrmActor {
public:
    // The engine is asked for once, here, so the graphics actor must stand before this one in the
    // tree. The Active state goes with the work done in Action at each step.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        v3d_CUtilStr gfx;
        cfg.Name().Require("gfx", gfx).Finish();
        cfg.Register(m_entry);
        m_engine = FrmActorUtil_CallObj<v3d_CDrvGfxEng>(
            GetMsgHandler(), GetName(), scope->FindActorReq(GetName(), gfx.View()), this, "get_gfxengobj");
        SetActorState(v3d_FrmActorState::Active);
    }
    void Action(float) override {
        // The recorder writes this as "Clear((0 0 0 1), 1, 0)", the text the frame test looks for;
        // a change here needs the same change there.
        if (m_engine) m_engine->Clear({0, 0, 0, 1}, 1, 0);
    }

private:
    v3d_CFrmAdminEntry m_entry;
    // Its own reference, held for as long as the drawer lives.
    v3d_CUtilPtr<v3d_CDrvGfxEng> m_engine;
};

// Joined with the module's name, these give the types used in the tree, such as
// "iotree.converter".
constexpr v3d_CompTableEntry kTreeActors[] = {
    v3d_CompEntry<Converter>("converter"),
    v3d_CompEntry<Drawer>("drawer"),
};

v3d_CCompModuleEntry* TreeActorModule(const char* buildTag) {
    // Made at the first call and then kept for the whole process, so the tests share one module
    // object.
    static v3d_CCompTableModule module("iotree", kTreeActors);
    return module.Admit(buildTag);
}

// The first column is the prefix by which a configured type finds its module: "drv_winctx.ctx"
// needs the row "drv_winctx". The window context and the input driver are the real ones, while
// "iotest" supplies the graphics manager.
constexpr v3d_AppModule kIoModules[] = {
    {"drv_winctx", v3d_DrvWinCtxEntry}, {"drv_dinput", v3d_DrvDinputEntry},    {"mod_core", v3d_ModCoreEntry},
    {"mod_io", v3d_ModIoEntry},         {"mod_qlm", v3d_ModQlmEntry},          {"iotest", FakeDriverModule},
    {"iotree", TreeActorModule},        {"mod_engobj_zantor", TestGameModule},
};

/// A windowed mode for the fake manager, which opens the window as a real driver does.
constexpr const char* kTestGfx =
    "gfx { type \"iotest.gfxmgr\" param { make_window 1 } device \"\" width 320 height 200 depth 32 frequency 0 "
    "reportinfo 0 fullscreen 0 quality 0 singlebuffer 0 software 0 synch 0 noextensions 0 nostencil 0 nobatchobj 0 "
    "reportfullscr 0 }\n"
    "info { gfxbase 1 gfxstat 1 }\n";

/// The tree in the order the I/O module needs it: configuration, context, collector, graphics (which
/// opens the window), input; then one frame's steps.
constexpr const char* kTree = R"(
  { type "mod_qlm.data" param { name "config" src_actor "root" src_cmd "get_config" } }
  { type "mod_qlm.data" param { name "test_gfx" res "test_gfx.qlm" } }
  { type "mod_io.ctx" param { name "ctx" src_actor "" src_cmd "" extconfig_actor "config"
                              extconfig_entry_param "context" } }
  { type "mod_io.infocollect" param { name "info" } }
  { type "mod_io.gfxeng" param { name "gfxeng" ctx "ctx" infocollect "info" extconfig_actor "test_gfx"
                                 extconfig_entry_param "gfx" extconfig_entry_info_base "info.gfxbase"
                                 extconfig_entry_info_stat "info.gfxstat" } }
  { type "mod_core.dispatch" param { name "input_found" entries { cmds "configure_dev" targets "inputcfg" } } }
  { type "iotree.converter" param { name "converter" } }
  { type "mod_io.input" param { name "input" ctx "ctx" extconfig_actor "config"
                                extconfig_entry_driverlist "input.driverlist" found_target "input_found"
                                found_cmd "configure_dev" lost_target "" lost_cmd "" char_target "" char_cmd "" } }
  { type "mod_io.inputcfg" param { name "inputcfg" input "input" target "converter" extconfig_actor "config"
                                   extconfig_entry_mapping "mapping" } }
  { type "mod_core.onaction" param { name "step_input" target "input" cmd "update" } }
  { type "iotree.drawer" param { name "drawer" gfx "gfxeng" } }
  { type "mod_core.onaction" param { name "step_info" target "gfxeng" cmd "update_info" } }
  { type "mod_core.onaction" param { name "step_present" target "gfxeng" cmd "end_render" } }
)";

// The shell's helper for probe children is of no use here.
[[maybe_unused]] const auto kUnusedProbeChild = &ProbeChild;

// Starts the shell on kTree and gives the tests ways to reach the actors, the window and the
// converter's log. The constructor only prepares; a test can still attach pads or add files before
// it calls StartTree.
class IoTreeTest : public ShellTest {
protected:
    IoTreeTest() {
        // Has to come before the tree starts, since that is when the window opens.
        inject::UseHeadlessVideo();
        program.modules = kIoModules;
        DriverLog().clear();
        FakeGfxMgr::lastEngine = nullptr;
        // The tree's "test_gfx" actor loads this name, so the file must be in place before
        // StartTree.
        MemFiles()["test_gfx.qlm"] = kTestGfx;
    }
    ~IoTreeTest() override {
        // A test may have shut the program down itself or never have started it, hence the check
        // for a root. The tree goes first, then the reference to its engine, and the virtual pads
        // are detached once the input driver has no more use for them.
        if (player && player->m_root) App_Shutdown(*player);
        FakeGfxMgr::lastEngine = nullptr;
        for (int pad : pads) inject::DetachVirtualPad(pad);
    }

    void StartTree() {
        Start(RootFile(kTree));
        // A failed assertion leaves this method but not the test that called it, so the tests
        // check for themselves the pointers they go on to use.
        ASSERT_TRUE(player->m_root->GetInner()->GetChild());
    }
    v3d_CFrmActor* Find(const char* name) const { return player->m_root->GetInner()->GetScope()->FindActor(name); }
    // Follows the holder "ctx" to its driver and on to the window. The result is null if the actor
    // is missing, is of another type or holds a driver other than the window context.
    platform::Window* Window() const {
        auto* holder = dynamic_cast<v3d_CModIoCtx*>(Find("ctx"));
        auto* ctx = holder != nullptr ? dynamic_cast<v3d_CDrvWinCtxCtx*>(holder->GetDriver()) : nullptr;
        return ctx != nullptr ? ctx->GetWindow() : nullptr;
    }
    std::vector<std::string> ConverterLog(const std::string& cmd) const {
        std::vector<std::string> found;
        for (const std::string& e : EventLog()) {
            // Either the bare command or the command followed by a space, so asking for "a" finds
            // "converter a 1" but not a command that merely starts with a.
            if (e == "converter " + cmd || e.starts_with("converter " + cmd + " ")) found.push_back(e);
        }
        return found;
    }

    // A test adds each pad it attaches, so that the destructor detaches it even when an assertion
    // ends the test early.
    std::vector<int> pads;
};

TEST_F(IoTreeTest, TheConfiguredTreeOpensTheWindowAndEachFrameClearsThenPresents) {
    StartTree();
    platform::Window* window = Window();
    ASSERT_NE(window, nullptr);
    // The size comes from kTestGfx, which shows that the graphics settings reached the window.
    EXPECT_EQ(window->GetClientRect().Width(), 320);
    EXPECT_EQ(window->GetClientRect().Height(), 200);
    ASSERT_TRUE(FakeGfxMgr::lastEngine);
    GfxRecorder& engine = *FakeGfxMgr::lastEngine;
    // Drops what starting the tree had recorded, so the three frames begin with an empty list.
    engine.calls.clear();
    for (int frame = 0; frame < 3; ++frame) Frame(16);
    std::vector<std::string> frames;
    for (const std::string& call : engine.calls) {
        // Other engine calls may occur between these; the test fixes just the order of clearing
        // and presenting.
        if (call.starts_with("Clear(") || call == "EndTarget()" || call == "EndRender()") frames.push_back(call);
    }
    std::vector<std::string> expected;
    for (int frame = 0; frame < 3; ++frame) {
        for (const char* call : {"Clear((0 0 0 1), 1, 0)", "EndTarget()", "EndRender()"}) expected.push_back(call);
    }
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

TEST_F(IoTreeTest, UpdateInfoPrintsTheDriversCountersOfTheFrameAndZeroesThem) {
    StartTree();
    ASSERT_TRUE(FakeGfxMgr::lastEngine);
    v3d_CDrvGfxStats& stats = FakeGfxMgr::lastEngine->stats;
    auto* collector = dynamic_cast<v3d_CModIoInfoCollect*>(Find("info"))->GetCollector();
    // This frame prints too, and the reset after it leaves the collector empty for the one that is
    // measured.
    Frame(16);
    collector->m_Text.Reset();
    // Each pair is total and costly, so {36, 12} prints as vtx=36/12. The buffer counter is not
    // set and prints as 0/0.
    stats.batches = {3, 1};
    stats.vertices = {36, 12};
    stats.primitives = {12, 4};
    stats.packets = {3, 3};
    Frame(16);
    // The 640x480x32 is what the recording engine reports of itself and has nothing to do with the
    // 320 by 200 window.
    EXPECT_EQ(collector->m_Text.View(),
              "win32 Recorder\n\n640x480x32\n tot/costly  bat=3/1 vtx=36/12 prim=12/4 pck=3/3 buf=0/0\n");
    EXPECT_EQ(stats.vertices.total, 0);
    EXPECT_EQ(stats.packets.costly, 0);
}

TEST_F(IoTreeTest, TheDefaultConfigurationBindsKeyboardMouseAndAPadWithoutError) {
    // Attached before the tree starts, so the first frame's input update already finds it.
    const int pad = inject::AttachVirtualPad({});
    ASSERT_GE(pad, 0);
    pads.push_back(pad);
    StartTree();
    // This one frame does the whole chain: the update finds the devices, the dispatcher passes
    // each to the mapping actor, and that registers its bindings.
    Frame(16);
    const std::string padName = "dev0:Controller (XBOX 360 For Windows)";
    // The rows the default mapping writes for each device's pattern, counted from the table itself.
    std::map<std::string, int> expected;
    for (const v3d_AppBinding& binding : App_DefaultBindings()) {
        const std::string device = binding.device;
        if (device == "Keyboard" || device == "Mouse") ++expected[device];
        // The mapping names the pad by a pattern while the reports carry the device's full name,
        // so these rows are counted under the latter.
        if (device == "*XBOX 360 For Windows*") ++expected[padName];
    }
    std::map<std::string, int> bound;
    for (const auto& e : rec.infos) {
        // Each binding made leaves one report whose first argument is the device, so counting them
        // gives the number of bindings per device.
        if (e.msg.m_Code == "mod/io/mod_io_inputcfg.bind") ++bound[std::string(e.msg.m_Args[0].View())];
    }
    EXPECT_EQ(bound, expected);
    // A fixed number beside the comparison, since two empty maps would also be equal. It changes
    // whenever a keyboard row is added to or removed from the default bindings.
    EXPECT_EQ(expected["Keyboard"], 87);
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
    // Called here and not left to the destructor, so that the exit code is checked.
    EXPECT_EQ(App_Shutdown(*player), 0);
}

TEST_F(IoTreeTest, AKeyHeldForThreeSecondsGivesOnePressAndOneReleaseAtTheTarget) {
    StartTree();
    auto* input = dynamic_cast<v3d_CModIoInput*>(Find("input"));
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->GetDriverCount(), 1);
    auto* dinput = dynamic_cast<v3d_CDrvDinputInputMgr*>(input->GetDriver(0));
    ASSERT_NE(dinput, nullptr);
    double now = 10.0;
    // From here on the driver's time moves only when the test changes now, so the three seconds
    // pass without waiting.
    dinput->SetClock([&now] { return now; });
    Frame(16);
    EXPECT_EQ(ConverterLog("a"), std::vector<std::string>{"converter a 0"}) << "a new binding starts at 0";

    EventLog().clear();
    // Key 4 is the one that the default mapping passes to the converter as "a".
    inject::Key(Window(), 4, true);
    // 188 frames of 0.016 seconds make 3.008 seconds. A repeat of the held key during that time
    // would show as a further "converter a 1".
    for (int frame = 0; frame < 188; ++frame) {
        Frame(16);
        now += 0.016;
    }
    EXPECT_EQ(ConverterLog("a"), std::vector<std::string>{"converter a 1"});
    inject::Key(Window(), 4, false);
    Frame(16);
    EXPECT_EQ(ConverterLog("a"), (std::vector<std::string>{"converter a 1", "converter a 0"}));
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

TEST_F(IoTreeTest, ASecondHolderOfTheLiveContextInitialisesItAgainAndTheWindowStays) {
    StartTree();
    platform::Window* window = Window();
    ASSERT_NE(window, nullptr);
    v3d_CFrmAdmin* scope = player->m_root->GetInner()->GetScope();
    MemFiles()["second.qlm"] = "context { type \"drv_winctx.ctx\" param { caption \"Second\" } }";
    // Made before the second holder, which looks up "second_cfg" for its context settings.
    const v3d_FrmActorPtr data = v3d_FrmCreateActor(scope->GetEnv(), "t", "mod_qlm.data", scope,
                                                    QlmChunk("name \"second_cfg\" res \"second.qlm\"").Get());
    // Naming "ctx" and "get_ctxobj" as its source makes this holder take over the driver that the
    // first one has, where the tree's own holder leaves both empty and gets a new one.
    const v3d_FrmActorPtr second = v3d_FrmCreateActor(
        scope->GetEnv(), "t", "mod_io.ctx", scope,
        QlmChunk("name \"ctx2\" src_actor \"ctx\" src_cmd \"get_ctxobj\" extconfig_actor \"second_cfg\" "
                 "extconfig_entry_param \"context\"")
            .Get());
    auto* holder = dynamic_cast<v3d_CModIoCtx*>(second.Get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetDriver(), dynamic_cast<v3d_CModIoCtx*>(Find("ctx"))->GetDriver());
    EXPECT_EQ(Window(), window);
    Frame(16);
    // Checked again after a frame, as the program must also keep running on the same window.
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

TEST_F(IoTreeTest, AnInterruptEndsTheLoopWithTheRegularShutdown) {
    // In this style the child starts the test program afresh and runs the test up to the
    // statement. It leaves through _Exit, so the fixture's destructor does not run there, and the
    // code tells how far it came: 2 for no window, 3 for a signal the next frame did not act on, 4
    // for a shutdown that failed or was not reported as regular.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The break flag never clears, so the signal is raised in a child process.
    EXPECT_EXIT(
        {
            StartTree();
            Frame(16);
            if (Window() == nullptr) std::_Exit(2);
            kill(getpid(), SIGINT);
            Frame(16);
            if (!player->m_quit || Infos().back() != "Quit signal received.") std::_Exit(3);
            const int code = App_Shutdown(*player);
            const auto infos = Infos();
            const bool regular = std::find(infos.begin(), infos.end(), "Starting regular shutdown.") != infos.end() &&
                                 infos.back() == "Regular shutdown completed.";
            std::_Exit(code == 0 && regular ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
