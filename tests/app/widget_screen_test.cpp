// The widget toolkit in the real program: a framed, word-wrapped, centred label and, from a screen of
// higher priority painted before it, a red square over the frame's corner, drawn through the
// interface renderer and the view port's "paint" over the smallest tree's scene, with the sample's
// own fonts, texts and interface textures from "common.pak". The frame comes out upright and keeps
// its proportions at 4:3 and at 16:9, the text stays centred in it and the higher priority lies on
// top. The program runs in a process of this test program of its own, in a window of an X server of
// that process's own, so that the window system's libraries, which keep a buffer for the life of the
// process, are judged by the suppressions of the window tests. With VORAK_SHOT_DIR set the pictures
// are kept there as PNG files, else beside the test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/program.h"
#include "comp/core/comp_table.h"
#include "drv/interf/gfx_eng.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/gui/button.h"
#include "game/gui/font_mgr.h"
#include "game/gui/frame.h"
#include "game/gui/gui_render.h"
#include "game/gui/gui_tex.h"
#include "game/gui/label.h"
#include "game/gui/window.h"
#include "game/input/cmd_converter.h"
#include "game/input/mouse_cursor.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "in_process.h"
#include "platform/event_inject.h"
#include "platform/temp_dir.h"
#include "platform/window.h"
#include "smallest_tree.h"
#include "support/png_file.h"
#include "util/cont/bitmap.h"
#include "xvfb_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0xFFFF0000u;
/// Wraps into several lines; the explicit break leaves a short last one.
constexpr const char* kText =
    "The old lantern over the courtyard gate burns again every night until the grey of dawn\nYes";

/// Two screens the test paints every frame: the framed label at the screens' priority and, painted
/// first, a red square at the menus' higher priority over the frame's top-left corner.
class DemoScreens final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
        SetActorState(v3d_FrmActorState::Active);
    }
    void DoneActor() override {
        gui::ResetFocus();
        m_over.Reset();
        m_screen.Reset();
        v3d_CFrmActor::DoneActor();
    }
    void Action(float frameTime) override {
        if (!m_screen) Build();
        if (!m_screen || Paused()) return;
        m_over->PaintScreen(frameTime);
        m_screen->PaintScreen(frameTime);
        // The screens' priorities are theirs alone in this tree: these are their runs.
        Runs() = 0;
        RepeatedTextures() = 0;
        for (int batch = 0; batch < 8; ++batch) {
            const render::PaintQuadBatchInfo info = render::PaintQuadBatch_GetInfo(batch);
            if (info.priority != render::PaintPriority::kScreens &&
                info.priority != render::PaintPriority::kMenuScreens)
                continue;
            Runs() += info.runCount;
            for (int run = 1; run < info.runCount; ++run) {
                if (render::PaintQuadBatch_GetRunTexture(batch, run) ==
                    render::PaintQuadBatch_GetRunTexture(batch, run - 1))
                    ++RepeatedTextures();
            }
        }
    }

    /// Whether the screens stay unpainted, and how many runs of quads their last paint made.
    static bool& Paused() {
        static bool paused = false;
        return paused;
    }
    static int& Runs() {
        static int runs = 0;
        return runs;
    }
    /// Runs that follow a run of the same texture.
    static int& RepeatedTextures() {
        static int repeated = 0;
        return repeated;
    }

    /// The frame's corner and size in virtual-screen units, once built.
    static gui::Vec2& FrameCorner() {
        static gui::Vec2 corner;
        return corner;
    }
    static gui::Vec2& FrameSize() {
        static gui::Vec2 size;
        return size;
    }
    static int& LineCount() {
        static int lines = 0;
        return lines;
    }

private:
    void Build() {
        if (!gui::SwitchLanguage("en")) return;
        gui::Font* font = gui::GetFontOfType(1);
        if (font == nullptr) return;
        m_screen = new gui::Screen;
        v3d_CUtilPtr<gui::Label> label = new gui::Label({320, 240}, font, gui::Align::kCentreX | gui::Align::kCentreY);
        label->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
        label->SetMaxSize({260, 480});
        label->SetColor(0xFFFFFFFFu);
        label->SetText(kText);
        v3d_CUtilPtr<gui::Frame> frame = new gui::Frame;
        frame->SetStyle(1);
        const gui::Vec2 size = label->GetSize() + gui::Vec2{24, 16};
        frame->SetSize(size);
        frame->SetPos(gui::Vec2{320, 240} - size * 0.5f);
        FrameCorner() = frame->GetPos();
        FrameSize() = size;
        LineCount() = label->GetLineCount();
        m_screen->AddChild(frame.Get());
        m_screen->AddChild(label.Get());
        m_screen->Open();

        m_over = new gui::Screen;
        m_over->SetDrawPriority(39006);
        v3d_CUtilPtr<gui::Tex> square = new gui::Tex(FrameCorner() - gui::Vec2{20, 20}, nullptr, {40, 40});
        square->SetColor(kRed);
        m_over->AddChild(square.Get());
        m_over->Open();
    }

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<gui::Screen> m_screen;
    v3d_CUtilPtr<gui::Screen> m_over;
};

/// A sizer that hands the focus on to its first child, as option windows do.
class HandingSizer final : public gui::BoxSizer {
public:
    HandingSizer() : gui::BoxSizer(kVertical) {}
    bool FocusDefault() override {
        gui::SetFocus(m_children.front().Get());
        return false;
    }
};

/// Where the buttons' clicks arrive.
class ClickTarget final : public gui::Widget {
public:
    bool OnCommand(std::string_view command, int value) override {
        Received().push_back(std::string(command) + " " + std::to_string(value));
        return true;
    }
    static std::vector<std::string>& Received() {
        static std::vector<std::string> received;
        return received;
    }
};

constexpr std::uint32_t kButtonGrey = 0xFF505050u;
constexpr std::uint32_t kFocusYellow = 0xFFFFE000u;

/// A screen of three buttons in nested sizers: two columns side by side, the left one with buttons
/// "a" over "b", the right one with "c". The left column's buttons link to each other, the columns to
/// each other, and each column hands the focus to its first button. The commands the converter sends
/// (keys, pointer, clicks) go to the screen as a menu's input; the pointer is asked for every frame,
/// as menus do. Below the buttons, a strip of a texture red on its left half and blue on its right,
/// 200 units wide, is drawn with the clip rectangle's left edge 50 units into it.
class FocusScreens final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
        m_scope = scope;
        SetActorState(v3d_FrmActorState::Active);
    }
    void DoneActor() override {
        gui::ResetFocus();
        m_strip.Reset();
        m_screen.Reset();
        m_target.Reset();
        for (auto& button : Buttons()) button.Reset();
        v3d_CFrmActor::DoneActor();
    }
    void Action(float frameTime) override {
        if (!m_screen) Build();
        if (!m_screen) return;
        if (v3d_CFrmActor* cursor = Actor_FindByPath("mousecursor", m_scope)) cursor->call("", this, "show_mouse");
        m_screen->PaintScreen(frameTime);
        const gui::GuiClipRect kept = gui::GuiState().clip;
        gui::GuiState().clip = {true, 150, 0, 640, 480};
        m_strip->Paint(frameTime);
        gui::GuiState().clip = kept;
    }
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (m_screen) m_screen->OnInput(cmd.GetChars());
        (void)info;
        (void)sender;
    }
    void callInt(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, int value) override {
        if (m_screen && value != 0) m_screen->OnInput(cmd.GetChars());
    }

    static std::array<v3d_CUtilPtr<gui::GfxButton>, 3>& Buttons() {
        static std::array<v3d_CUtilPtr<gui::GfxButton>, 3> buttons;
        return buttons;
    }
    /// The focused button's name ("a", "b", "c"), or "-" for anything else.
    static std::string Focused() {
        for (std::size_t i = 0; i < Buttons().size(); ++i) {
            if (Buttons()[i] && gui::GetFocus() == Buttons()[i].Get()) return std::string(1, char('a' + i));
        }
        return "-";
    }

private:
    void Build() {
        base::Globals().prefs.controller = 1;
        base::Globals().prefs.hardwareMouse = true;
        const v3d_CUtilPtr<v3d_CEngTex> white = gui::GUIRender_LoadTexture("s/white.dds");
        const v3d_CUtilPtr<v3d_CEngTex> halves = gui::GUIRender_LoadTexture("s/halves.dds");
        if (!white || !halves) return;
        m_screen = new gui::Screen;
        v3d_CUtilPtr<gui::BoxSizer> columns = new gui::BoxSizer(gui::BoxSizer::kHorizontal);
        v3d_CUtilPtr<HandingSizer> left = new HandingSizer;
        v3d_CUtilPtr<HandingSizer> right = new HandingSizer;
        columns->SetPos({320, 200});
        columns->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
        m_target = new ClickTarget;
        const char* commands[] = {"open_a", "open_b", "open_c"};
        for (std::size_t i = 0; i < Buttons().size(); ++i) {
            v3d_CUtilPtr<gui::GfxButton> b = new gui::GfxButton;
            b->SetTexture(white.Get(), gui::kNormalImage, kButtonGrey);
            b->SetTexture(white.Get(), gui::kFocusImage, kFocusYellow);
            b->pulseOff = 1;
            b->SetSize({140, 60});
            b->SetMargin(10);
            b->command = commands[i];
            b->commandValue = static_cast<int>(i) + 1;
            b->target = m_target.Get();
            Buttons()[i] = b;
        }
        m_screen->AddChild(columns.Get());
        columns->AddChild(left.Get());
        columns->AddChild(right.Get());
        left->AddChild(Buttons()[0].Get());
        left->AddChild(Buttons()[1].Get());
        right->AddChild(Buttons()[2].Get());
        Buttons()[0]->SetNeighbour(gui::kDownward, Buttons()[1].Get(), true);
        left->SetNeighbour(gui::kRightward, right.Get(), true);
        m_screen->Open();
        gui::SetFocus(Buttons()[0].Get());
        m_strip = new gui::Tex({100, 360}, halves.Get(), {200, 60});
    }

    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdmin* m_scope = nullptr;
    v3d_CUtilPtr<gui::Screen> m_screen;
    v3d_CUtilPtr<ClickTarget> m_target;
    v3d_CUtilPtr<gui::Tex> m_strip;
};

constexpr v3d_CompTableEntry kDemoComponents[] = {v3d_CompEntry<DemoScreens>("screens"),
                                                  v3d_CompEntry<FocusScreens>("focus")};

v3d_CCompModuleEntry* DemoModule(const char* buildTag) {
    static v3d_CCompTableModule module("widgetdemo", kDemoComponents);
    return module.Admit(buildTag);
}

const v3d_AppProgram& DemoProgram() {
    static const std::vector<v3d_AppModule> modules = [] {
        std::vector<v3d_AppModule> all(App_StaticModules().begin(), App_StaticModules().end());
        all.push_back({"widgetdemo", DemoModule});
        return all;
    }();
    static const v3d_AppProgram program{modules, App_GameProgram().hooks, App_GameProgram().openPacks};
    return program;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    const auto at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

/// The display: a window of the size through the platform's graphics driver.
std::string DisplayFile(int width, int height) {
    return "gfx { type \"drv_gfxdetect.gfxmgr\" param { select \"d3d9\" type_d3d9 \"drv_d3d.gfxmgr\" "
           "param_d3d9 { req_vert_shad_ver \"1x1\" } }\n"
           "  device \"\" width " +
           std::to_string(width) + " height " + std::to_string(height) +
           " depth 32 frequency 0 multisample 0 fullscreen 0 reportinfo 0 quality 0 singlebuffer 0 software 0\n"
           "  synch 0 noextensions 0 nostencil 0 nobatchobj 0 wire 0 reportfullscr 0 }\n"
           "info { gfxbase 0 gfxstat 0 }\n";
}

/// The smallest tree with the interface: its renderer (given the view context), the texts, the fonts
/// and the pointer actor before the view context; the test's screens among the actors stepped before
/// the view port paints.
std::string TreeRoot(const std::string& textDatabase,
                     const std::string& middle = "{ type \"widgetdemo.screens\" param { name \"screens\" } }\n") {
    std::string root = smallest_tree::SmallestTreeRoot(middle);
    root = Replaced(root, "{ type \"mod_io.ctx\"",
                    "{ type \"mod_qlm.data\" param { name \"display\" res \"d/display.qlm\" } }\n"
                    "{ type \"mod_io.ctx\"");
    root = Replaced(root, "name \"gfxeng\" ctx \"ctx\" extconfig_actor \"cfg\"",
                    "name \"gfxeng\" ctx \"ctx\" extconfig_actor \"display\"");
    const std::string displayPort = Replaced(
        Replaced(
            root.substr(root.find("{ type \"mod_engbase.viewport\""),
                        root.find("{ type \"mod_engbase.viewctx\"") - root.find("{ type \"mod_engbase.viewport\"")),
            "name \"viewport_world\"", "name \"viewport_display\""),
        "extconfig_entry_proj \"proj_world\"", "extconfig_entry_proj \"proj_display\"");
    return Replaced(
        root, "{ type \"mod_engbase.viewctx\" param { name \"vc\" gfxenv \"gfxenv\" targets \"viewport_world\" } }",
        displayPort +
            "{ type \"mod_io.infocollect\" param { name \"info\" } }\n"
            "{ type \"mod_engobj_zantor.mousecursor\" param { name \"mousecursor\" } }\n"
            "{ type \"mod_engobj_zantor.guirender\" param { name \"guirender\" gfxenv \"gfxenv\" "
            "infocollect \"info\" cursor \"mousecursor\" state_world \"state_world\" state_display \"\" } }\n"
            "{ type \"mod_engobj_zantor.textdatabase\" param { " +
            textDatabase +
            " } }\n"
            "{ type \"mod_engobj_zantor.fontmgr\" param { name \"fontmgr\" config \"data/gui/fonts.cdr\" } }\n"
            "{ type \"mod_engbase.viewctx\" param { name \"vc\" gfxenv \"gfxenv\" "
            "targets \"viewport_world\" \"guirender\" } }");
}

/// The focus screens with the input: the input actor's keys and mouse go through the bindings to the
/// game's command converter, whose menu state turns them into the menu's commands; the pointer's
/// motion goes on to the pointer actor, the rest to the screens.
constexpr const char* kFocusMiddle = R"(
{ type "mod_qlm.data" param { name "bindings" res "d/bindings.qlm" } }
{ type "mod_qlm.data" param { name "input_config" res "d/input.qlm" } }
{ type "widgetdemo.focus" param { name "focus" } }
{ type "mod_core.dispatch" param { name "menu_input"
    entries { cmds "move_cursor_x" "move_cursor_y" targets "mousecursor" }
            { cmds "frontend_vel_neg_x" "frontend_vel_pos_x" "frontend_vel_pos_y" "frontend_vel_neg_y"
              "frontend_click" targets "focus" } } }
{ type "mod_engobj_zantor.cmdconverter" param { name "cmdconverter" config "input_config" target "menu_input" } }
{ type "mod_core.dispatch" param { name "input_found" entries { cmds "configure_dev" targets "inputcfg" } } }
{ type "mod_io.input" param { name "input" ctx "ctx" extconfig_actor "cfg" extconfig_entry_driverlist "input.driverlist"
    found_target "input_found" found_cmd "configure_dev" lost_target "" lost_cmd "" char_target "" char_cmd "" } }
{ type "mod_io.inputcfg" param { name "inputcfg" input "input" target "cmdconverter" extconfig_actor "bindings"
    extconfig_entry_mapping "mapping" } }
{ type "mod_core.onaction" param { target "input" cmd "update" } }
)";

constexpr const char* kFocusBindings = R"(mapping {
  button "Keyboard" "Down" "key_down"
  button "Keyboard" "Up" "key_up"
  button "Keyboard" "Right" "key_right"
  button "Keyboard" "Left" "key_left"
  button "*Mouse*" "Left Button" "mouse_left"
  motion "*Mouse*" "X Axis" "mouse_x"
  motion "*Mouse*" "Y Axis" "mouse_y"
}
)";

/// Three layers of input states: a modal one on top, off at first, that hides everything below it;
/// the menu's, transparent, with the vertical keys, the click and the pointer; and the screen's below
/// it with the horizontal keys.
constexpr const char* kFocusInput = R"(states { name "modal" active 0 transparent 0 }
       { name "menu" active 1 transparent 1 }
       { name "screen" active 1 transparent 0 }
config { state "modal" mapping { trigger "key_escape" "frontend_back" } }
       { state "menu" mapping {
  button "key_down" "frontend_vel_neg_y"
  button "key_up" "frontend_vel_pos_y"
  button "mouse_left" "frontend_click"
  motion "mouse_x" "move_cursor_x"
  motion "mouse_y" "move_cursor_y" } }
       { state "screen" mapping {
  button "key_right" "frontend_vel_pos_x"
  button "key_left" "frontend_vel_neg_x" } }
command_mapping { row "interaction" "key_use" "e" "keyboard" }
)";

/// A DDS file of 8 by 4 texels, 32-bit A8R8G8B8: the left four columns of the first colour, the right
/// four of the second.
std::string HalvesDds(std::uint32_t left, std::uint32_t right) {
    std::string f = smallest_tree::SolidDds(0, 0, 0);
    // The header's width, then the texels of 8 by 4 in place of 4 by 4.
    f.replace(16, 4, std::string("\x08\0\0\0", 4));
    f.resize(128);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t argb = x < 4 ? left : right;
            for (int shift = 0; shift < 32; shift += 8) f += static_cast<char>((argb >> shift) & 0xFF);
        }
    }
    return f;
}

/// A PNG of the bitmap's red, green and blue, opaque.
void WritePng(const fs::path& path, const v3d_CUtilBitmap& bitmap) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(bitmap.GetWidth()) * std::size_t(bitmap.GetHeight()) * 4);
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const std::uint32_t p = bitmap.At(x, y);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                     static_cast<std::uint8_t>(p >> 16), 0xFF});
        }
    }
    WritePngFile(path, bitmap.GetWidth(), bitmap.GetHeight(), rgba);
}

struct Rgb {
    int r, g, b;
};

Rgb At(const v3d_CUtilBitmap& bitmap, int x, int y) {
    const std::uint32_t p = bitmap.At(x, y);
    return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF)};
}

/// The bounding box of the pixels of the rectangle that pass the test; empty (x0 > x1) when none.
template <class Test>
std::array<int, 4> Bounds(const v3d_CUtilBitmap& bitmap, int x0, int y0, int x1, int y1, Test test) {
    std::array<int, 4> box{x1, y1, x0 - 1, y0 - 1};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!test(At(bitmap, x, y))) continue;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    }
    return box;
}

class WidgetScreenTest : public XvfbTest {
protected:
    WidgetScreenTest() {
        const char* dir = std::getenv("VORAK_SHOT_DIR");
        m_keep = dir != nullptr ? fs::path(dir) : fs::current_path();
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        common.erase("data/config/client/main.cdr");
        m_textDatabase = common["data/config/client/gui/textdatabase.cdr"];
        std::string error;
        folder.WriteFile("bin/res/common.pak", in_process::PackBytes(common, &error));
        EXPECT_EQ(error, "");
    }

    /// Runs the tree at the display size for some frames and answers the last presented picture.
    v3d_CUtilBitmap Picture(int width, int height, const std::string& keepAs) {
        in_process::PackFiles level;
        for (const auto& [name, bytes] : smallest_tree::PackFiles(TreeRoot(m_textDatabase))) level[name] = bytes;
        level["d/display.qlm"] = DisplayFile(width, height);
        std::string error;
        folder.WriteFile("bin/res/init.pak", in_process::PackBytes(level, &error));
        EXPECT_EQ(error, "");

        v3d_CUtilBitmap picture;
        in_process::Program program(folder.Root(), DemoProgram());
        // The window system of the environment wins over the program's headless choice.
        setenv("DISPLAY", s_display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        const bool started = program.Start();
        unsetenv("SDL_VIDEODRIVER");
        if (!started) {
            ADD_FAILURE() << "the program did not start\n" << program.Err();
            return picture;
        }
        for (int frame = 0; frame < 12; ++frame) EXPECT_TRUE(program.Frame());
        int w = 0, h = 0;
        if (v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver()) {
            gfx->GetScreenSize(w, h);
            picture = v3d_CUtilBitmap(w, h);
            EXPECT_TRUE(gfx->GetScreenshot(picture, 0, 0, w, h));
            // The screens cost the driver one paint per run of quads of one texture: the frame's nine
            // pieces, the label's glyphs of one page, the red square; a run ends only where the texture
            // changes.
            if (v3d_CDrvGfxStats* stats = gfx->GetInfo()) {
                const auto paints = [&] {
                    stats->Clear();
                    EXPECT_TRUE(program.Frame());
                    return stats->batches.total;
                };
                const std::int64_t with = paints();
                const int runs = DemoScreens::Runs();
                DemoScreens::Paused() = true;
                const std::int64_t without = paints();
                DemoScreens::Paused() = false;
                EXPECT_EQ(with - without, runs) << keepAs;
                EXPECT_EQ(runs, 11) << keepAs;
                EXPECT_EQ(DemoScreens::RepeatedTextures(), 0) << keepAs;
            }
        }
        program.FlushLog();
        EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
        EXPECT_EQ(program.Stop(), 0);
        if (!picture.IsEmpty()) WritePng(m_keep / ("widgets_" + keepAs + ".png"), picture);
        return picture;
    }

    TempDir folder;
    fs::path m_keep;
    std::string m_textDatabase;
};

constexpr const char* kChildVariable = "VELMORA_WIDGET_SCREEN_CHILD";

/// Runs this test again in a new process of this program, with the window tests' leak suppressions;
/// answers its exit code.
int InChild() {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        setenv(kChildVariable, "1", 1);
        setenv("LSAN_OPTIONS", (std::string("print_suppressions=0:suppressions=") + VELMORA_X11_LEAKS).c_str(), 1);
        // A shard's share of the cases would leave this one out.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        char program[] = "app_tests";
        const std::string own = std::string("--gtest_filter=WidgetScreenTest.") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::vector<char> filter(own.begin(), own.end());
        filter.push_back('\0');
        char brief[] = "--gtest_brief=1";
        char* argv[] = {program, filter.data(), brief, nullptr};
        execv("/proc/self/exe", argv);
        std::_Exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(WidgetScreenTest, AFramedCentredLabelIsUprightAndInProportionAt4To3And16To9) {
    if (std::getenv(kChildVariable) == nullptr) {
        EXPECT_EQ(InChild(), 0);
        return;
    }
    const struct {
        int width, height;
        const char* name;
    } displays[] = {{640, 480, "4x3"}, {1024, 576, "16x9"}};
    double proportion[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        const auto& display = displays[d];
        const v3d_CUtilBitmap picture = Picture(display.width, display.height, display.name);
        ASSERT_EQ(picture.GetWidth(), display.width) << display.name;
        ASSERT_EQ(picture.GetHeight(), display.height);
        // Virtual-screen units to pixels: the 640 by 480 layout centred in a band of the display's
        // height times 4/3.
        const float unit = static_cast<float>(display.height) / 480.0f;
        const float band = (static_cast<float>(display.width) - 640.0f * unit) / 2;
        const gui::Vec2 corner = DemoScreens::FrameCorner();
        const gui::Vec2 size = DemoScreens::FrameSize();
        ASSERT_GT(size.x, 100.0f) << "the label was not laid out";
        EXPECT_GE(DemoScreens::LineCount(), 3) << "the text did not wrap";
        const int fx0 = static_cast<int>(band + corner.x * unit), fy0 = static_cast<int>(corner.y * unit);
        const int fx1 = static_cast<int>(band + (corner.x + size.x) * unit);
        const int fy1 = static_cast<int>((corner.y + size.y) * unit);

        // The frame's gold line lies around the rectangle, outside it.
        // Gold: green about four fifths of red, blue well below both (the box behind is far redder).
        const auto gold = [](Rgb c) {
            return c.r > 150 && c.g * 100 > c.r * 65 && c.g * 100 < c.r * 95 && c.b * 10 < c.r * 6;
        };
        const std::array<int, 4> border =
            Bounds(picture, fx0 - 12 * unit, fy0 - 12 * unit, fx1 + 12 * unit, fy1 + 12 * unit, gold);
        ASSERT_LE(border[0], border[2]) << display.name << ": no frame";
        // The border's line runs a third of the 8-unit border from its outside edge.
        EXPECT_NEAR(border[0], fx0 - 16.0f / 3 * unit, 2.5f * unit) << display.name;
        EXPECT_NEAR(border[2], fx1 + 16.0f / 3 * unit, 2.5f * unit) << display.name;
        EXPECT_NEAR(border[1], fy0 - 16.0f / 3 * unit, 2.5f * unit) << display.name;
        EXPECT_NEAR(border[3], fy1 + 16.0f / 3 * unit, 2.5f * unit) << display.name;
        proportion[d] = static_cast<double>(border[2] - border[0]) / (border[3] - border[1]);

        // The text: bright pixels inside the frame, centred across it, its first (longest) line wider
        // than its last, so the picture is upright.
        const auto bright = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
        const std::array<int, 4> text = Bounds(picture, fx0, fy0, fx1, fy1, bright);
        ASSERT_LE(text[0], text[2]) << display.name << ": no text";
        EXPECT_NEAR((text[0] + text[2]) / 2.0, (fx0 + fx1) / 2.0, 4 * unit) << display.name;
        const int third = (text[3] - text[1]) / 3;
        const std::array<int, 4> top = Bounds(picture, fx0, text[1], fx1, text[1] + third, bright);
        const std::array<int, 4> bottom = Bounds(picture, fx0, text[3] - third, fx1, text[3] + 1, bright);
        EXPECT_GT(top[2] - top[0], bottom[2] - bottom[0] + 10 * unit) << display.name;

        // The red square of the higher priority covers the frame's corner although painted first.
        const Rgb over = At(picture, fx0 + static_cast<int>(4 * unit), fy0 + static_cast<int>(4 * unit));
        EXPECT_GT(over.r, 200) << display.name;
        EXPECT_LT(over.g + over.b, 60) << display.name;
    }
    // Upright and not stretched: the frame has the same proportions on both displays.
    EXPECT_NEAR(proportion[0], proportion[1], 0.05);
}

}  // namespace

namespace {

TEST_F(WidgetScreenTest, KeysAndThePointerMoveTheFocusThroughNestedSizersAClickArrivesAndClippingCutsTheTexture) {
    if (std::getenv(kChildVariable) == nullptr) {
        EXPECT_EQ(InChild(), 0);
        return;
    }
    in_process::PackFiles level;
    for (const auto& [name, bytes] : smallest_tree::PackFiles(TreeRoot(m_textDatabase, kFocusMiddle))) {
        level[name] = bytes;
    }
    level["d/display.qlm"] = DisplayFile(640, 480);
    level["d/bindings.qlm"] = kFocusBindings;
    level["d/input.qlm"] = kFocusInput;
    level["s/white.dds"] = smallest_tree::SolidDds(255, 255, 255);
    level["s/halves.dds"] = HalvesDds(0xFFFF0000u, 0xFF0000FFu);
    std::string error;
    folder.WriteFile("bin/res/init.pak", in_process::PackBytes(level, &error));
    ASSERT_EQ(error, "");

    in_process::Program program(folder.Root(), DemoProgram());
    setenv("DISPLAY", s_display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const bool started = program.Start();
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(started) << program.Err();
    platform::Window* window = program.Window();
    ASSERT_NE(window, nullptr);
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) EXPECT_TRUE(program.Frame());
    };
    const auto press = [&](int usage) {
        platform::inject::Key(window, usage, true);
        frames(2);
        platform::inject::Key(window, usage, false);
        frames(2);
    };
    const auto picture = [&](const std::string& keepAs) {
        v3d_CUtilBitmap shot;
        if (v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver()) {
            int w = 0, h = 0;
            gfx->GetScreenSize(w, h);
            shot = v3d_CUtilBitmap(w, h);
            EXPECT_TRUE(gfx->GetScreenshot(shot, 0, 0, w, h));
            WritePng(m_keep / ("widgets_" + keepAs + ".png"), shot);
        }
        return shot;
    };
    /// The button's centre in window pixels (the 640 by 480 layout is the window's).
    const auto centre = [](int i) {
        gui::GfxButton& b = *FocusScreens::Buttons()[i];
        const gui::Vec2 c = b.GetScreenRect() + b.GetSize() * 0.5f;
        return platform::Point{static_cast<int>(c.x), static_cast<int>(c.y)};
    };
    const auto yellowAt = [](const v3d_CUtilBitmap& shot, platform::Point p) {
        const Rgb c = At(shot, p.x, p.y);
        return c.r > 200 && c.g > 180 && c.b < 60;
    };
    const auto point = [&](platform::Point p) {
        window->SetCursorPos(p);
        platform::inject::MouseMotion(window, p.x, p.y, 3, 3);
        frames(4);
    };
    frames(10);
    ASSERT_TRUE(FocusScreens::Buttons()[2]) << "the screens were not built\n" << program.Err();
    // The live pointer takes the focus to what lies under it: first the button "a".
    point(centre(0));
    EXPECT_EQ(FocusScreens::Focused(), "a");
    const v3d_CUtilBitmap first = picture("focus_a");
    EXPECT_TRUE(yellowAt(first, centre(0))) << "the focused button shows its focus image";
    EXPECT_FALSE(yellowAt(first, centre(1)));

    // Keys: down within the left column, then right into the other column, whose sizer hands the
    // focus to its button; left goes back to the first column, which hands it to its first.
    constexpr int kRight = 79, kLeft = 80, kDown = 81;
    press(kDown);
    EXPECT_EQ(FocusScreens::Focused(), "b");
    press(kRight);
    EXPECT_EQ(FocusScreens::Focused(), "b") << "the button's own link upwards decides, the column is not asked";
    FocusScreens::Buttons()[1]->SetNeighbour(gui::kAllDirections, nullptr, false);
    press(kRight);
    EXPECT_EQ(FocusScreens::Focused(), "c") << "the screen's row, through the menu's transparent state";
    const v3d_CUtilBitmap onC = picture("focus_c");
    EXPECT_TRUE(yellowAt(onC, centre(2)));
    EXPECT_FALSE(yellowAt(onC, centre(0)));
    // The modal state, non-transparent, hides the rows of both states below it while it is on.
    input::CmdConverter* converter = input::CmdConverter::GetInstance();
    converter->callStr("test", nullptr, "activate_state", "modal");
    press(kLeft);
    EXPECT_EQ(FocusScreens::Focused(), "c") << "hidden under the modal state";
    converter->callStr("test", nullptr, "deactivate_state", "modal");
    press(kLeft);
    EXPECT_EQ(FocusScreens::Focused(), "a");
    // The actions the game reads by number are all there, though the bindings name one of them.
    for (int action = 0; action < input::CmdConverter::kActionCount; ++action)
        EXPECT_FALSE(converter->IsActionOn(action));

    // Keys hid the pointer; moved again, over "b", it takes the focus there; a click sends b's
    // command.
    const platform::Point overB = centre(1);
    point(overB);
    EXPECT_EQ(FocusScreens::Focused(), "b");
    ClickTarget::Received().clear();
    platform::inject::MouseButton(window, 1, true, overB.x, overB.y);
    frames(2);
    platform::inject::MouseButton(window, 1, false, overB.x, overB.y);
    frames(2);
    EXPECT_EQ(ClickTarget::Received(), (std::vector<std::string>{"open_b 2"}));
    const v3d_CUtilBitmap pointed = picture("focus_pointer");
    EXPECT_TRUE(yellowAt(pointed, centre(1)));

    // Clipping: the strip is cut at 150 of its 100 to 300, and its texture with it, so the colours
    // still meet at 200, where the texture's halves meet, not at 225 as a squeezed texture would.
    const auto red = [](Rgb c) { return c.r > 200 && c.b < 60; };
    const auto blue = [](Rgb c) { return c.b > 200 && c.r < 60; };
    const std::array<int, 4> redBox = Bounds(pointed, 80, 360, 320, 420, red);
    const std::array<int, 4> blueBox = Bounds(pointed, 80, 360, 320, 420, blue);
    ASSERT_LE(redBox[0], redBox[2]) << "no red";
    ASSERT_LE(blueBox[0], blueBox[2]) << "no blue";
    EXPECT_NEAR(redBox[0], 150, 1) << "cut at the clip rectangle";
    EXPECT_NEAR((redBox[2] + blueBox[0]) / 2.0, 200, 3) << "the halves meet where the texture's do";
    EXPECT_NEAR(blueBox[2], 299, 1);

    program.FlushLog();
    EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
    EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
