// The interface's texts and the loading screen in the real program: the shell boots the sample, whose
// tree makes the text database, the pointer actor, the interface renderer, the preferences, the game's
// command converter and the fonts in that order, and the texts they draw are read back from the
// program's own screenshots (VORAK_SHOT_DIR keeps copies to look at).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/pack/pack_file.h"
#include "app/shell/app_globals.h"
#include "app/shell/program.h"
#include "drv/interf/gfx_eng.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/frontend/loading_screen.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/gui/letterbox.h"
#include "game/gui/onscreen_text.h"
#include "game/gui/subtitle.h"
#include "game/gui/text_database.h"
#include "game/input/cmd_converter.h"
#include "game/prefs/preference.h"
#include "game/render/gui_gfx.h"
#include "game/render/shadow_quad.h"
#include "game/render/speed_trail.h"
#include "game/world/save_game.h"
#include "in_process.h"
#include "mod/engbase/view_port.h"
#include "platform/temp_dir.h"
#include "sample_courtyard.h"
#include "screenshot.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevel = "data/config/client/level.cdr";

class OnscreenRoadTest : public ::testing::Test {
protected:
    OnscreenRoadTest() {
        const fs::path stage = VELMORA_SAMPLE;
        // The courtyard without its story: its hints and notices would come over the bars and texts
        // looked at here.
        for (const char* pack : {"common", "init"}) {
            std::string error;
            in_process::PackFiles files = in_process::FolderFiles(stage / pack);
            if (files.contains(kLevel)) files[kLevel] = WithoutStory(files[kLevel]);
            folder.WriteFile(std::string("bin/res/") + pack + ".pak", in_process::PackBytes(files, &error));
            EXPECT_EQ(error, "") << pack;
        }
    }

    v3d_CFrmActor* Actor(const char* path) {
        v3d_CFrmActor* actor = Actor_FindByPath(path, program->Player()->m_root->GetInner()->GetScope());
        EXPECT_NE(actor, nullptr) << path;
        return actor;
    }

    /// A frame presented after two more, as the program stores it: a screenshot is the frame
    /// presented last when it is taken.
    Shot Screenshot(const std::string& name) {
        Frames(2);
        Actor("/client/io/gfx/gfxeng")->call("test", nullptr, "store_next_screenshot");
        Frames(2);
        return Stored(name);
    }
    /// The newest screenshot stored, copied to VORAK_SHOT_DIR when that is set.
    Shot Stored(const std::string& name) {
        fs::path newest;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Root())) {
            if (entry.path().extension() == ".bmp" && entry.path().filename() > newest.filename())
                newest = entry.path();
        }
        if (newest.empty()) return {};
        if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
            fs::copy_file(newest, fs::path(dir) / ("onscreen_" + name + ".bmp"), fs::copy_options::overwrite_existing);
        }
        const Shot shot = ReadShot(newest.string());
        fs::remove(newest);
        return shot;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) program->Frame(20);
    }

    static int Changed(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
        return n;
    }
    static int Bright(const Shot& shot, int x0, int y0, int x1, int y1) {
        return shot.Count(x0, y0, x1, y1, [](const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200; });
    }
    static int Dark(const Shot& shot, int x0, int y0, int x1, int y1) {
        return shot.Count(x0, y0, x1, y1, [](const std::array<int, 3>& c) { return c[0] + c[1] + c[2] < 30; });
    }

    bool Start(const v3d_AppProgram& game = App_GameProgram()) {
        program = std::make_unique<in_process::Program>(folder.Root(), game);
        if (!program->Start() || !program->NewGame()) {
            ADD_FAILURE() << program->Err();
            return false;
        }
        program->FlushLog();
        EXPECT_EQ(program->ErrorCount(), 0) << program->Err();
        return true;
    }

    TempDir folder;
    std::unique_ptr<in_process::Program> program;
};

TEST_F(OnscreenRoadTest, TheSampleDrawsSubtitlesAndHintsThatFollowTheLanguageAndTheBindings) {
    ASSERT_TRUE(Start());
    // The tree made the interface's actors, each finding what it needs of the ones before it.
    ASSERT_NE(gui::GUIRender::Current(), nullptr);
    EXPECT_NE(render::GuiGfx_GetDriver(), nullptr);
    EXPECT_NE(prefs::Display().GetGraphics(), nullptr) << "the interface renderer fills the display port";
    EXPECT_EQ(gui::TextDatabase::GetLanguage(), "en") << "the preferences selected the text language";
    for (int type = 1; type <= 3; ++type) EXPECT_NE(gui::GetFontOfType(type), nullptr) << type;
    ASSERT_NE(gui::Subtitle::Current(), nullptr);
    auto* hint = dynamic_cast<gui::DisplayText*>(Actor("100500"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(fs::exists(fs::path(folder.Root()) / "prefs.dat"));
    Frames(5);
    const Shot plain = Screenshot("plain");
    ASSERT_EQ(plain.width, 800);

    // A subtitle, centred near the bottom: 470 of 480 units is the bottom of its line.
    gui::Subtitle_Show(gui::Subtitle::Current(), "Velmora", 0.0f);
    const Shot subtitled = Screenshot("subtitle");
    EXPECT_GT(Bright(subtitled, 300, 560, 500, 600), Bright(plain, 300, 560, 500, 600) + 80) << "its letters";
    EXPECT_EQ(Bright(subtitled, 0, 560, 250, 600), Bright(plain, 0, 560, 250, 600)) << "centred";
    EXPECT_EQ(Bright(subtitled, 0, 0, 800, 520), Bright(plain, 0, 0, 800, 520)) << "nothing else";
    gui::Subtitle_HideIfCurrent(gui::Subtitle::Current(), -1);

    // The hint: "Press E to look around", with the key bound to "interaction" now, as the keyboard
    // shows it once the player uses keyboard and mouse.
    base::Globals().prefs.controller = 1;
    hint->FadeIn(0, 0, 0.001f);
    const Shot english = Screenshot("hint_en");
    EXPECT_GT(Bright(english, 150, 280, 650, 320), Bright(plain, 150, 280, 650, 320) + 80);
    EXPECT_EQ(Bright(english, 0, 560, 800, 600), Bright(plain, 0, 560, 800, 600)) << "the subtitle went";

    ASSERT_TRUE(gui::SwitchLanguage("de"));
    const Shot german = Screenshot("hint_de");
    EXPECT_GT(Changed(english, german, 150, 280, 650, 320), 200) << "another text in the other font";

    input::CmdConverter* converter = input::CmdConverter::GetInstance();
    converter->BeginCapture(converter->FindCommandEntry("key_use"), 0, false);
    converter->callInt("input", nullptr, "q", 1);
    converter->callInt("input", nullptr, "q", 0);
    const Shot rebound = Screenshot("hint_rebound");
    EXPECT_GT(Changed(german, rebound, 150, 280, 650, 320), 20) << "the key bound now";

    hint->FadeOut(0.001f);
    const Shot faded = Screenshot("hint_gone");
    EXPECT_EQ(Bright(faded, 150, 280, 650, 320), Bright(plain, 150, 280, 650, 320));
}

TEST_F(OnscreenRoadTest, TheLetterboxAndTheTextFadeComeBackFromASave) {
    ASSERT_TRUE(Start());
    auto* letterbox = dynamic_cast<gui::Letterbox*>(Actor("letterbox"));
    auto* hint = dynamic_cast<gui::DisplayText*>(Actor("100500"));
    ASSERT_NE(letterbox, nullptr);
    ASSERT_NE(hint, nullptr);
    letterbox->call("test", nullptr, "show");
    hint->FadeIn(0, 0, 2.0f);
    Frames(200);
    const Shot barred = Screenshot("letterbox");
    // Bars of 0.12 of 600 lines at the top and the bottom.
    EXPECT_GT(Dark(barred, 0, 0, 800, 70), 800 * 70 * 95 / 100);
    EXPECT_GT(Dark(barred, 0, 530, 800, 600), 800 * 70 * 95 / 100);

    const v3d_CUtilPtr<world::SaveGame> bars = new world::SaveGame(1);
    letterbox->callObj("test", nullptr, "save", bars.Get());
    world::SaveGame text(1);
    hint->Save(text);
    letterbox->call("test", nullptr, "hide");
    hint->FadeOut(0.001f);
    Frames(100);
    const Shot cleared = Screenshot("letterbox_gone");
    EXPECT_LT(Dark(cleared, 0, 0, 800, 70), 800 * 70 / 2);

    letterbox->callObj("test", nullptr, "load", bars.Get());
    hint->Load(text);
    const Shot back = Screenshot("letterbox_back");
    EXPECT_EQ(Dark(back, 0, 0, 800, 70), Dark(barred, 0, 0, 800, 70)) << "the bars at once, without a fade";
    EXPECT_EQ(Dark(back, 0, 530, 800, 600), Dark(barred, 0, 530, 800, 600));
    EXPECT_EQ(Bright(back, 150, 280, 650, 320), Bright(barred, 150, 280, 650, 320)) << "the hint is back";
    EXPECT_GT(Bright(barred, 150, 280, 650, 320), Bright(cleared, 150, 280, 650, 320) + 80);
}

TEST_F(OnscreenRoadTest, ASlowLoadAnimatesTheLoadingScreenAtMost25TimesASecondThenFadesIn) {
    ASSERT_TRUE(Start());
    Frames(5);
    base::LoadingScreen().Init();
    base::LoadingScreen().Show();
    Actor("/client/io/gfx/gfxeng")->call("test", nullptr, "store_next_screenshot");
    in_process::Clock() += 50;
    frontend::LoadingScreen_DrawFromRead();
    const Shot loading = Stored("loading");
    ASSERT_EQ(loading.width, 800) << "the loading screen presented its frame";
    // The logo's letters in the middle, the caption below it (clip space's y goes down the screen),
    // dark all round.
    EXPECT_GT(Bright(loading, 200, 250, 600, 350), 500);
    EXPECT_GT(Dark(loading, 0, 0, 800, 40), 800 * 40 * 9 / 10);

    // A level's files read for two seconds, one every 10 ms, all on the main thread.
    int draws = 0;
    std::uint32_t last = frontend::LoadingScreen_LastDraw();
    for (int i = 0; i < 200; ++i) {
        in_process::Clock() += 10;
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        PackFile_OpenStream(stream, "data/config/client/main.cdr");
        if (frontend::LoadingScreen_LastDraw() != last) ++draws;
        last = frontend::LoadingScreen_LastDraw();
    }
    EXPECT_GE(draws, 38) << "one draw in every 50 ms of 10 ms reads";
    EXPECT_LE(draws, 50) << "at most 25 a second";
    Actor("/client/io/gfx/gfxeng")->call("test", nullptr, "store_next_screenshot");
    in_process::Clock() += 1000;
    v3d_CUtilPtr<v3d_CUtilStream> read;
    PackFile_OpenStream(read, "data/config/client/main.cdr");
    const Shot turned = Stored("loading_turned");
    ASSERT_EQ(turned.width, 800);
    EXPECT_GT(Changed(loading, turned, 0, 0, 800, 600), 1000) << "the rings turned";

    // Done: the game fades in over one second, the pictures fading with it. The frames that follow a
    // load measure the load's time; the fader stands still until the loading ends.
    Frames(2);
    EXPECT_EQ(base::Globals().ScreenFader.level, 1.0f);
    base::LoadingScreen().Hide();
    Frames(25);
    EXPECT_NEAR(base::Globals().ScreenFader.level, 0.5f, 0.05f);
    const Shot half = Screenshot("loading_half");
    Frames(30);
    EXPECT_EQ(base::Globals().ScreenFader.level, 0.0f);
    const Shot after = Screenshot("loaded");
    EXPECT_GT(Changed(half, after, 0, 0, 800, 600), 10000);
    EXPECT_LT(Dark(after, 0, 0, 800, 40), 800 * 40 / 2) << "the scene shows again";
}

TEST_F(OnscreenRoadTest, ALowerTextureQualityReloadsTheScenesTexturesWithFewerLevels) {
    ASSERT_TRUE(Start());
    Frames(5);
    v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver();
    ASSERT_NE(gfx, nullptr);
    prefs::Preference* prefs = prefs::Preference::GetInstance();
    ASSERT_NE(prefs, nullptr);
    /// How many of the driver's textures are of each width.
    const auto widths = [&] {
        std::map<int, int> count;
        for (int id = 1; id < 4096; ++id) {
            int w = 0, h = 0, d = 0;
            gfx->GetTexExtent(id, w, h, d);
            if (w > 0) ++count[w];
        }
        return count;
    };
    prefs->SetTextureQuality(3);
    const Shot sharp = Screenshot("quality_high");
    std::map<int, int> high = widths();
    ASSERT_GT(high[256], 0) << "the paving's 256 texels";
    // The lowest quality drops the two top levels of the scene's textures: the paving comes back from
    // its file at 64 texels, and the floor looks softer.
    prefs->SetTextureQuality(0);
    const Shot soft = Screenshot("quality_low");
    std::map<int, int> low = widths();
    const auto total = [](const std::map<int, int>& count) {
        int n = 0;
        for (const auto& [width, textures] : count) n += textures;
        return n;
    };
    EXPECT_EQ(total(low), total(high)) << "reloaded, none lost";
    EXPECT_LT(low[256], high[256]);
    EXPECT_GT(low[64], 0);
    EXPECT_GT(Changed(sharp, soft, 0, 450, 800, 600), 5000) << "the paving in front";
    prefs->SetTextureQuality(3);
    EXPECT_EQ(widths(), high) << "the full quality loads them whole again";
}

/// Whether the frames list the shadow quad, as the game's frame start does.
bool& ShadowQuadOn() {
    static bool on = true;
    return on;
}

/// The game's program, with the shadow quad's listing switchable.
const v3d_AppProgram& SwitchedShadowProgram() {
    static const v3d_AppProgram program = [] {
        v3d_AppHooks hooks = App_GameProgram().hooks;
        hooks.frameStart = [](v3d_CAppPlayer&) {
            base::Globals().realFrameTime = AppFrameTime;
            if (ShadowQuadOn()) render::ShadowQuad_Register();
        };
        return v3d_AppProgram{App_GameProgram().modules, hooks, App_GameProgram().openPacks};
    }();
    return program;
}

TEST_F(OnscreenRoadTest, SpeedTrailsAndTheShadowQuadDrawInOnePaintEachAndTheTrailsJobIsListedOnceAFrame) {
    ShadowQuadOn() = true;
    ASSERT_TRUE(Start(SwitchedShadowProgram()));
    Frames(5);
    v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver();
    ASSERT_NE(gfx, nullptr);
    v3d_CDrvGfxStats* stats = gfx->GetInfo();
    ASSERT_NE(stats, nullptr);
    /// The driver's paints in one frame.
    const auto paints = [&] {
        stats->Clear();
        program->Frame(20);
        return stats->batches.total;
    };
    const std::int64_t withShadow = paints();
    EXPECT_EQ(paints(), withShadow) << "a still scene paints alike every frame";
    ShadowQuadOn() = false;
    paints();
    const std::int64_t withoutShadow = paints();
    EXPECT_EQ(withShadow - withoutShadow, 1) << "the shadow quad is one paint";
    ShadowQuadOn() = true;
    const Shot plain = Screenshot("trail_plain");

    // A ribbon between two ends sweeping across the view three units in front of the camera, and a
    // flash where the ribbon begins.
    auto* viewport = dynamic_cast<v3d_CModEngBaseViewPort*>(Actor("/client/io/gfx/viewport_world"));
    auto* stateActor = Actor("/client/state_world");
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(stateActor, nullptr);
    const v3d_FrmTranslQuatf camera = viewport->GetTransf(nullptr);
    const v3d_CUtilPtr<v3d_CEngState> state =
        dynamic_cast<v3d_CEngState*>(stateActor->objCall("test", nullptr, "get_stateobj").Get());
    ASSERT_TRUE(state);
    const v3d_CUtilPtr<v3d_CEngPos> a = state->NewPos("test", "trail_a");
    const v3d_CUtilPtr<v3d_CEngPos> b = state->NewPos("test", "trail_b");
    a->SetEnable(true);
    b->SetEnable(true);
    const auto place = [&](float x) {
        a->SetTransf({camera.TransformPoint({x, -0.3f, 3.0f}), {0, 0, 0, 1}});
        b->SetTransf({camera.TransformPoint({x, 0.3f, 3.0f}), {0, 0, 0, 1}});
    };
    float x = -1.2f;
    place(x);
    Frames(1);
    render::SpeedTrail_Start(static_cast<int>(render::SpeedTrailKind::Ribbon), a.Get(), b.Get());
    render::SpeedTrail_Start(static_cast<int>(render::SpeedTrailKind::FixedFlash), a.Get(), nullptr);
    for (int frame = 0; frame < 8; ++frame) {
        x += 0.12f;
        place(x);
        const std::int64_t n = paints();
        if (frame >= 2) {
            EXPECT_EQ(n, withShadow + 1) << "ribbon and flash in one paint, listed once, frame " << frame;
        }
    }
    EXPECT_TRUE(render::SpeedTrail_GetRibbon(0).active);
    EXPECT_GE(render::SpeedTrail_GetRibbon(0).pointCount, 2);
    Actor("/client/io/gfx/gfxeng")->call("test", nullptr, "store_next_screenshot");
    x += 0.12f;
    place(x);
    Frames(2);
    const Shot trail = Stored("trail");
    ASSERT_EQ(trail.width, 800);
    // The band brightens the middle of the picture, additively.
    EXPECT_GT(Changed(plain, trail, 100, 100, 700, 500), 2000);
    EXPECT_EQ(Changed(plain, trail, 0, 0, 800, 60), 0) << "nothing far above the band";
    render::SpeedTrail_Clear();
}

}  // namespace
