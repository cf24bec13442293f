// The converter in the program: a configured tree run by the application shell over the real window
// context and input driver, bound by the default input mapping, with a recording graphics driver
// behind a fake manager. Keys, focus changes and a virtual pad take the whole road from the window
// system through the engine's input actor into the converter's states.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/shell_fixture.h"
#include "drv/dinput/module.h"
#include "drv/winctx/ctx.h"
#include "drv/winctx/module.h"
#include "game/base/reset.h"
#include "game/input/cmd_converter.h"
#include "game/input/key_names.h"
#include "mod/io/ctx.h"
#include "mod/io/fake_drivers.h"
#include "mod/io/module.h"
#include "platform/event_inject.h"

using input::CmdConverter;

namespace {

namespace inject = platform::inject;

/// Logs every command the converter sends it.
class Receiver final : public v3d_CFrmActor {
public:
    // Takes only a name and then closes the configuration with Finish before registering. The
    // registered name, "game" in the tree below, is what the converter's target setting refers to.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    // A trigger arrives here without a value, so "close_menu" is logged as "game close_menu" with
    // no number, while a button goes through callInt and ends in 1 or 0.
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        EventLog().push_back("game " + std::string(cmd.View()));
    }
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        v3d_FrmUnused(info, sender);
        EventLog().push_back("game " + std::string(cmd.View()) + " " + std::to_string(param));
    }
    // Logs only the sign, so a check doesn't depend on the exact axis value. Zero counts as
    // positive: a stick returning to its centre reads "walk_y positive".
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override {
        v3d_FrmUnused(info, sender);
        EventLog().push_back("game " + std::string(cmd.View()) + (param < 0 ? " negative" : " positive"));
    }

private:
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kTreeActors[] = {
    v3d_CompEntry<Receiver>("receiver"),
};
// The static module is built on the first call and kept for the life of the process, so each case
// that starts the program admits the same one.
v3d_CCompModuleEntry* TreeActorModule(const char* buildTag) {
    static v3d_CCompTableModule module("inputtree", kTreeActors);
    return module.Admit(buildTag);
}

// Served under the game module's own name, because the tree asks for
// "mod_engobj_zantor.cmdconverter". The table holds just these two types instead of the full game
// module.
constexpr v3d_CompTableEntry kGameActors[] = {
    v3d_CompEntry<MemResMgr>("packfilemgr"),
    v3d_CompInstanceEntry<CmdConverter>("cmdconverter"),
};
v3d_CCompModuleEntry* GameModule(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj_zantor", kGameActors);
    return module.Admit(buildTag);
}

// The names are the part before the dot in the tree's type strings: "inputtree.receiver" leads to
// TreeActorModule and "iotest.gfxmgr" to FakeDriverModule. A new type in kTree needs its module
// listed here.
constexpr v3d_AppModule kModules[] = {
    {"drv_winctx", v3d_DrvWinCtxEntry}, {"drv_dinput", v3d_DrvDinputEntry}, {"mod_core", v3d_ModCoreEntry},
    {"mod_io", v3d_ModIoEntry},         {"mod_qlm", v3d_ModQlmEntry},       {"iotest", FakeDriverModule},
    {"inputtree", TreeActorModule},     {"mod_engobj_zantor", GameModule},
};

// The tree reads this through the paths "gfx", "info.gfxbase" and "info.gfxstat", so the block
// names here and the extconfig entries of "gfxeng" must change together.
constexpr const char* kTestGfx =
    "gfx { type \"iotest.gfxmgr\" param { make_window 1 } device \"\" width 320 height 200 depth 32 frequency 0 "
    "reportinfo 0 fullscreen 0 quality 0 singlebuffer 0 software 0 synch 0 noextensions 0 nostencil 0 nobatchobj 0 "
    "reportfullscr 0 }\n"
    "info { gfxbase 1 gfxstat 1 }\n";

/// Walking, with a menu above it that hides it while open; "w" moves, the left stick and the pad's cross
/// steer.
constexpr const char* kInputConfig = R"(
  states { name "menu" transparent 0 } { name "walk" active 1 }
  command_mapping { row "move_up" "key_forward" "w" "move" row "move_axis_y" "pad_move_y" "ctrl_left_stick_y" "pad"
                    row "nav_axis_y" "pad_nav_y" "ctrl_pov_y" "pad" }
  config { state "walk" mapping { button "move_up" "walk_forward" motion "move_axis_y" "walk_y"
                                  button "ctrl_dir_up" "nav_up" trigger "Escape" "open_menu" } }
         { state "menu" mapping { button "move_up" "menu_up" trigger "Escape" "close_menu" } }
)";

/// The tree: configuration, context, graphics (which opens the window), the converter's
/// configuration, the game's receiver and the converter, input and its bindings; then one frame's steps.
constexpr const char* kTree = R"(
  { type "mod_qlm.data" param { name "config" src_actor "root" src_cmd "get_config" } }
  { type "mod_qlm.data" param { name "test_gfx" res "test_gfx.qlm" } }
  { type "mod_qlm.data" param { name "inputconfig" res "input.qlm" } }
  { type "mod_io.ctx" param { name "ctx" src_actor "" src_cmd "" extconfig_actor "config"
                              extconfig_entry_param "context" } }
  { type "mod_io.infocollect" param { name "info" } }
  { type "mod_io.gfxeng" param { name "gfxeng" ctx "ctx" infocollect "info" extconfig_actor "test_gfx"
                                 extconfig_entry_param "gfx" extconfig_entry_info_base "info.gfxbase"
                                 extconfig_entry_info_stat "info.gfxstat" } }
  { type "inputtree.receiver" param { name "game" } }
  { type "mod_engobj_zantor.cmdconverter" param { name "cmdconverter" config "inputconfig" target "game" } }
  { type "mod_core.dispatch" param { name "input_found" entries { cmds "configure_dev" targets "inputcfg" } } }
  { type "mod_io.input" param { name "input" ctx "ctx" extconfig_actor "config"
                                extconfig_entry_driverlist "input.driverlist" found_target "input_found"
                                found_cmd "configure_dev" lost_target "" lost_cmd "" char_target "" char_cmd "" } }
  { type "mod_io.inputcfg" param { name "inputcfg" input "input" target "cmdconverter" extconfig_actor "config"
                                   extconfig_entry_mapping "mapping" } }
  { type "mod_core.onaction" param { name "step_input" target "input" cmd "update" } }
  { type "mod_core.onaction" param { name "step_present" target "gfxeng" cmd "end_render" } }
)";

// Taking the address counts as a use of ProbeChild, which this test otherwise leaves alone; the
// attribute does the same for the constant itself.
[[maybe_unused]] const auto kUnusedProbeChild = &ProbeChild;

class InputTreeTest : public ShellTest {
protected:
    // Everything here has to be in place before StartTree: the program starts with the module
    // table, and the tree names both files as resources. Headless video is chosen before a window
    // is opened.
    InputTreeTest() {
        base::ResetGameBase();
        inject::UseHeadlessVideo();
        program.modules = kModules;
        FakeGfxMgr::lastEngine = nullptr;
        MemFiles()["test_gfx.qlm"] = kTestGfx;
        MemFiles()["input.qlm"] = kInputConfig;
    }
    // The program is shut down first, while the pads and the game's globals still exist, and only
    // then are those taken away. The check on player and its root covers a case that ended before
    // a tree was running.
    ~InputTreeTest() override {
        if (player && player->m_root) App_Shutdown(*player);
        FakeGfxMgr::lastEngine = nullptr;
        for (int pad : pads) inject::DetachVirtualPad(pad);
        base::ResetGameBase();
    }

    // Runs one frame and drops what it logged, so a test's first Received holds only what its own
    // input caused.
    void StartTree() {
        Start(RootFile(kTree));
        ASSERT_TRUE(player->m_root->GetInner()->GetChild());
        Frame(16);
        EventLog().clear();
    }
    v3d_CFrmActor* Find(const char* name) const { return player->m_root->GetInner()->GetScope()->FindActor(name); }
    // Goes from the "ctx" actor to its driver and on to the window. A dynamic_cast of null gives
    // null, so a missing actor or a driver of another kind ends in a null result.
    platform::Window* Window() const {
        auto* holder = dynamic_cast<v3d_CModIoCtx*>(Find("ctx"));
        auto* ctx = holder != nullptr ? dynamic_cast<v3d_CDrvWinCtxCtx*>(holder->GetDriver()) : nullptr;
        return ctx != nullptr ? ctx->GetWindow() : nullptr;
    }
    /// What the game received since the last look.
    std::vector<std::string> Received() {
        std::vector<std::string> received;
        // Keeps the receiver's lines and cuts the five characters of "game ": "game walk_forward
        // 1" becomes "walk_forward 1". Lines from other sources are dropped too when the log is
        // cleared.
        for (const std::string& e : EventLog()) {
            if (e.starts_with("game ")) received.push_back(e.substr(5));
        }
        EventLog().clear();
        return received;
    }
    /// Frames until the game has received something, for input that a pad's own thread delivers.
    std::vector<std::string> ReceivedWithin(int frames) {
        std::vector<std::string> received;
        // Stops at the first frame that brings something, so later commands are left for the next
        // call. With 50 frames it waits at least half a second before it gives up and returns an
        // empty list.
        for (int frame = 0; frame < frames && received.empty(); ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Frame(16);
            received = Received();
        }
        return received;
    }

    std::vector<int> pads;
};

// USB HID keyboard usage numbers, which name a key's position and not the character a layout puts
// on it.
constexpr int kUsageW = 26;
constexpr int kUsageEscape = 41;

TEST_F(InputTreeTest, AKeyPassesThroughTheLayeredStatesAndAnOpenMenuHidesTheWalkRows) {
    StartTree();
    CmdConverter* converter = CmdConverter::GetInstance();
    ASSERT_EQ(Find("cmdconverter"), converter);
    inject::Key(Window(), kUsageW, true);
    Frame(16);
    EXPECT_EQ(Received(), std::vector<std::string>{"walk_forward 1"});
    EXPECT_TRUE(converter->IsActionOn(1));

    // W is still down when the menu opens. Its release therefore comes out as "menu_up 0" from the
    // menu's own row for "move_up", and the walk state sends no "walk_forward 0".
    converter->callStr("frontend", nullptr, "activate_state", "menu");
    inject::Key(Window(), kUsageW, false);
    inject::Key(Window(), kUsageEscape, true);
    Frame(16);
    EXPECT_EQ(Received(), (std::vector<std::string>{"menu_up 0", "close_menu"}));
    // Escape goes up before it goes down again, so the second press counts as a new one. The
    // release itself sends nothing, as the row is a trigger.
    inject::Key(Window(), kUsageEscape, false);
    converter->callStr("frontend", nullptr, "deactivate_state", "menu");
    inject::Key(Window(), kUsageEscape, true);
    Frame(16);
    EXPECT_EQ(Received(), std::vector<std::string>{"open_menu"});
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

TEST_F(InputTreeTest, KeysHeldWhenTheWindowLosesFocusAreReleased) {
    StartTree();
    inject::Key(Window(), kUsageW, true);
    Frame(16);
    EXPECT_EQ(Received(), std::vector<std::string>{"walk_forward 1"});
    // No key release is injected here: the "walk_forward 0" comes from the loss of focus alone.
    inject::Focus(*Window(), false);
    Frame(16);
    EXPECT_EQ(Received(), std::vector<std::string>{"walk_forward 0"});
    EXPECT_FALSE(CmdConverter::GetInstance()->IsActionOn(1));
    inject::Focus(*Window(), true);
    Frame(16);
    EXPECT_EQ(Received(), std::vector<std::string>{}) << "regaining focus presses nothing";
}

TEST_F(InputTreeTest, AStickOrCrossPushedAwayFromThePlayerReadsNegativeAndNavigatesUp) {
    // The pad is attached before the tree starts, so it is already there when the input actor is
    // created.
    const int pad = inject::AttachVirtualPad({});
    ASSERT_GE(pad, 0);
    // Recorded at once, so the destructor detaches the pad even if a later assertion ends the
    // test.
    pads.push_back(pad);
    StartTree();
    // The lowest value of a signed 16-bit axis, which the converter must turn into an action value
    // below -0.9.
    inject::SetPadAxis(pad, inject::kLeftY, -32768);
    EXPECT_EQ(ReceivedWithin(50), std::vector<std::string>{"walk_y negative"});
    EXPECT_LT(CmdConverter::GetInstance()->GetAction(CmdConverter::FindAction("move_axis_y")).value, -0.9f);
    // Centring the stick may send a last "walk_y". Its result is discarded here so that it can't
    // be taken for the answer to the cross below.
    inject::SetPadAxis(pad, inject::kLeftY, 0);
    ReceivedWithin(50);
    inject::SetPadButton(pad, inject::kCrossUp, true);
    EXPECT_EQ(ReceivedWithin(50), std::vector<std::string>{"nav_up 1"});
}

// The names are built after the window is open. A printable key shows its character, "a" as "A"
// and "Backslash" as the sign itself, while F5 keeps its key name.
TEST_F(InputTreeTest, WithTheWindowOpenKeysCarryTheNamesOfTheDisplaysLayout) {
    StartTree();
    input::KeyNames_Build();
    EXPECT_EQ(input::KeyNames_GetDisplayName("a"), "A");
    EXPECT_EQ(input::KeyNames_GetDisplayName("Backslash"), "\\");
    EXPECT_EQ(input::KeyNames_GetDisplayName("F5"), "F5");
}

}  // namespace
