/*
 * Runs the preferences actor against a real prefs.dat in a temporary directory and checks what is
 * stored, restored, clamped and passed on to the global settings, sound levels, input bindings and
 * graphics driver. Start stands for a program start: it sets the shared state back to defaults
 * before making the actor, so what differs afterwards came from the file. A planted file is read
 * by Start or by a call to Load. The display tests use PrefsRules directly or install a
 * DisplayPort, which they take away again because ports are global.
 */
#include "game/prefs/preference.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "frm/eng/render/null_gfx.h"
#include "game/base/hooks.h"
#include "game/input/input_fixture.h"
#include "game/sound/sound_driver.h"
#include "game/world/save_game.h"
#include "platform/temp_dir.h"
#include "support/file_size_limit.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

// The key_use row is bound to e, which the restart test changes to f; the ctrl_action_1 row gives
// the pad test an axis to move.
constexpr const char* kBindings = R"(
  states { name "walk" active 1 }
  command_mapping { row "interaction" "key_use" "e" "act" row "action_1" "pad_a" "ctrl_action_1" "pad" }
  config { state "walk" mapping { trigger "interaction" "use" } }
)";

/// Runs in a fresh working directory, where "prefs.dat" lives.
class PreferenceTest : public InputTest {
protected:
    PreferenceTest() : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(dir.Root());
        MakeConverter(kBindings);
    }
    ~PreferenceTest() override {
        // The actor goes first, while the working directory is still the one with its file, and
        // that directory is left before dir is destroyed.
        prefs = nullptr;
        std::filesystem::current_path(m_saved);
    }

    /// A new start: the actor made again, the settings back to their defaults first.
    prefs::Preference& Start() {
        // The old actor is dropped before the state is reset, so nothing it does on its way out
        // can touch the fresh defaults.
        prefs = nullptr;
        gfxConfig = nullptr;
        base::GamePort<base::PreferencesPort>::Set(nullptr);
        base::Globals().prefs = base::PreferenceValues{};
        sound::GetSoundEngState().userLevels.fill(1.0f);
        // A new converter takes its bindings from kBindings again, so a rebound key can come back
        // only from the file.
        MakeConverter(kBindings);
        gfxConfig = Make("mod_qlm.data", "name \"gfxconfig\"", "gfxconfig");
        // The graphics configuration starts with a width of 1 and nothing else, so the values a
        // test finds there later were put in during set-up.
        gfxConfig->callChunk("test", nullptr, "set_root", Chunk("gfx { width 1 }").Get());
        prefs = MakeAs<prefs::Preference>("mod_engobj_zantor.preference",
                                          "name \"preference\" extconfig_actor \"gfxconfig\"", "preference");
        return *prefs;
    }
    std::string File() const { return dir.ReadFile(prefs::Preference::kFileName); }

    TempDir dir;
    v3d_FrmActorPtr gfxConfig;
    v3d_CUtilPtr<prefs::Preference> prefs;

private:
    std::filesystem::path m_saved;
};

TEST_F(PreferenceTest, AFirstStartWritesTheDefaultsInTheFilesOrder) {
    Start();
    const std::string text = File();
    ASSERT_FALSE(text.empty());
    // The spellings are those of the file, mousesensetivity3 included; a corrected name here would
    // no longer match.
    const char* order[] = {"controller 0",
                           "subtitle 1",
                           "fixedcammouse 1",
                           "mousesensetivity3",
                           "height 768",
                           "width 1024",
                           "depth 32",
                           "fullscreen 1",
                           "audio_channel_config 16",
                           "mousemode2 1",
                           "gfxquality2 2",
                           "attractmode 1",
                           "volume",
                           "input"};
    std::size_t at = 0;
    for (const char* field : order) {
        // The search goes on from the last match, so the fields must occur in this order and not
        // merely be present.
        const std::size_t found = text.find(field, at);
        ASSERT_NE(found, std::string::npos) << field << " in\n" << text;
        at = found;
    }
    EXPECT_TRUE(base::Globals().prefs.present);
    EXPECT_FLOAT_EQ(base::Globals().prefs.mouseSensitivity, 0.2021070f);
}

TEST_F(PreferenceTest, ChangedSettingsBindingsVolumesAndVariablesSurviveARestart) {
    prefs::Preference& first = Start();
    base::Globals().prefs.subtitles = false;
    base::Globals().prefs.cameraSensitivity = 0.25f;
    base::Globals().prefs.aspect = 2;
    base::Globals().prefs.audioChannelConfig = 6;
    first.SetDisplaySize(1280, 720, 32);
    sound::GetSoundEngState().userLevels[2] = 0.375f;
    // The capture has to be begun on the entry before the key arrives: the next input, f, then
    // becomes its binding instead of acting as a key press.
    converter->BeginCapture(converter->FindCommandEntry("key_use"), 0, false);
    converter->callInt("input", nullptr, "f", 1);
    first.callStr("test", nullptr, "set_menu_level_name", "halde_menu");
    for (int frame = 0; frame < 3; ++frame) first.Action(0.1f);
    EXPECT_EQ(File().find("halde_menu"), std::string::npos) << "written only in the fourth frame";
    first.Action(0.1f);
    EXPECT_NE(File().find("halde_menu"), std::string::npos);

    // Start replaces the actor, so first must not be used from here on.
    prefs::Preference& second = Start();
    EXPECT_FALSE(base::Globals().prefs.subtitles);
    EXPECT_FLOAT_EQ(base::Globals().prefs.cameraSensitivity, 0.25f);
    EXPECT_EQ(base::Globals().prefs.aspect, 2);
    EXPECT_EQ(second.GetAudioChannelConfig(), 6);
    EXPECT_EQ(second.GetWidth(), 1280);
    EXPECT_EQ(second.GetHeight(), 720);
    EXPECT_FLOAT_EQ(sound::GetSoundEngState().userLevels[2], 0.375f);
    EXPECT_FLOAT_EQ(sound::GetSoundEngState().userLevels[0], 1.0f);
    EXPECT_EQ(converter->FindCommandEntry("key_use")->input, "f");
    EXPECT_EQ(second.strCall("test", nullptr, "get_menu_level_name"), "halde_menu");
}

TEST_F(PreferenceTest, TheStoredSizeGoesIntoTheGraphicsConfiguration) {
    // The file names no depth, so the 32 expected below is the default; verticalsync arrives as
    // synch and aaindex as multisample.
    dir.WriteFile(prefs::Preference::kFileName, "width 1440 height 900 fullscreen 0 verticalsync 1 aaindex 4");
    Start();
    const v3d_CUtilQlmChunkPtr root = gfxConfig->chunkCall("test", nullptr, "get_root");
    const v3d_CUtilQlmChunk* gfx = world::QlmReadChunk(root.Get(), "gfx");
    ASSERT_NE(gfx, nullptr);
    const std::pair<const char*, int> expected[] = {{"width", 1440},    {"height", 900},   {"depth", 32},
                                                    {"multisample", 4}, {"fullscreen", 0}, {"synch", 1}};
    for (const auto& [field, value] : expected) {
        int read = -1;
        EXPECT_TRUE(world::QlmReadInt(gfx, field, read)) << field;
        EXPECT_EQ(read, value) << field;
    }
}

TEST_F(PreferenceTest, FieldsMissingOrOfTheWrongKindKeepTheirDefaults) {
    // Width holds a string, height has no value at all, and textcode and volume hold things that
    // cannot be used. Each falls back alone, while subtitle and controller around them are still
    // read.
    dir.WriteFile(prefs::Preference::kFileName,
                  "subtitle 0 mousemode2 5 width \"wide\" height controller 7 textcode \"xx\" volume 3");
    Start();
    EXPECT_FALSE(base::Globals().prefs.subtitles);
    EXPECT_EQ(base::Globals().prefs.mouseMode, 0) << "2 or more reads as 0";
    EXPECT_EQ(prefs->GetWidth(), 1024);
    EXPECT_EQ(prefs->GetHeight(), 768);
    EXPECT_EQ(base::Globals().prefs.controller, 7);
    EXPECT_EQ(prefs->GetTextCode(), "en") << "an unknown language falls back to the default";
    EXPECT_FLOAT_EQ(sound::GetSoundEngState().userLevels[0], 1.0f);
}

TEST_F(PreferenceTest, OutOfRangeVideoIndicesAreClampedToTheirTables) {
    // The tables end at 3 for aspect and texture quality and at 2 for effects, so 9, 7 and 3
    // become 3, 3 and 2; negative values become 0, down to the smallest int.
    const struct {
        const char* file;
        int aspect, texture, effects;
    } cases[] = {
        {"aspect 9 gfxquality2 7 effquality 3", 3, 3, 2},
        {"aspect -1 gfxquality2 -20 effquality -2147483648", 0, 0, 0},
        {"aspect 2 gfxquality2 1 effquality 2", 2, 1, 2},
    };
    for (const auto& c : cases) {
        dir.WriteFile(prefs::Preference::kFileName, c.file);
        Start();
        EXPECT_EQ(base::Globals().prefs.aspect, c.aspect) << c.file;
        EXPECT_EQ(base::Globals().prefs.textureQuality, c.texture) << c.file;
        EXPECT_EQ(base::Globals().prefs.effectsQuality, c.effects) << c.file;
    }
}

/// Voice languages as the pack files would list them.
class TwoVoices final : public prefs::VoiceLanguagePort {
public:
    std::vector<std::string> ScanVoiceLanguages() override { return {"en", "de"}; }
    bool SelectVoiceLanguage(std::string_view code) override {
        // The code is noted before it is judged, so refused tries appear in the list too.
        selected.emplace_back(code);
        return code == "en" || code == "de";
    }
    std::vector<std::string> selected;
};

TEST_F(PreferenceTest, AVoiceLanguageThatIsNotThereFallsBackToTheDefaultAndIsStoredSo) {
    TwoVoices voices;
    base::GamePort<prefs::VoiceLanguagePort>::Set(&voices);
    // The refused fr is asked for first and en after it, and GetAudioCode then gives en, not the
    // code in the file.
    const struct {
        const char* file;
        const char* code;
        int index;
        std::vector<std::string> selected;
    } cases[] = {
        {"audiocode \"de\"", "de", 1, {"de"}},
        {"audiocode \"fr\"", "en", 0, {"fr", "en"}},
        {"audiocode \"\"", "", 0, {"en"}},
    };
    for (const auto& c : cases) {
        dir.WriteFile(prefs::Preference::kFileName, c.file);
        voices.selected.clear();
        Start();
        EXPECT_EQ(prefs->GetAudioCode(), c.code) << c.file;
        EXPECT_EQ(prefs->GetAudioLanguageIndex(), c.index) << c.file;
        EXPECT_EQ(voices.selected, c.selected) << c.file;
    }
    // The port would otherwise keep pointing at voices, a local of this test.
    base::GamePort<prefs::VoiceLanguagePort>::Set(nullptr);
}

TEST_F(PreferenceTest, ADamagedFileIsReportedAndTheDefaultsHold) {
    dir.WriteFile(prefs::Preference::kFileName, "subtitle 0 width { unclosed");
    Start();
    // The subtitle 0 that stands before the damage is not taken either: a damaged file is dropped
    // as a whole, not from the fault onwards.
    EXPECT_TRUE(base::Globals().prefs.subtitles);
    EXPECT_EQ(prefs->GetWidth(), 1024);
    const std::vector<std::string> codes = Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "game/prefs/preference.damaged_file"), codes.end())
        << testing::PrintToString(codes);
}

TEST_F(PreferenceTest, AFailedWriteLeavesTheEarlierFileWhole) {
    prefs::Preference& p = Start();
    const std::string before = File();
    base::Globals().prefs.subtitles = false;
    {
        // The limit lasts for this block only, so the reads and the directory listing after it run
        // without it.
        const FileSizeLimit full(64);
        EXPECT_FALSE(p.SaveFile());
    }
    EXPECT_EQ(File(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1) << "no temporary file is left";
    const std::vector<std::string> codes = Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "game/prefs/preference.write_failed"), codes.end());
}

TEST_F(PreferenceTest, ThePadOrTheMouseInUseSetsTheControlScheme) {
    prefs::Preference& p = Start();
    const struct {
        const char* what;
        float mouse;
        int expected;
    } mouse[] = {{"0.04 stays below 0.03 at the default sensitivity", 0.04f, 0}, {"0.05 is mouse use", 0.05f, 1}};
    for (const auto& c : mouse) {
        // Each case starts from the other scheme, 0 here and 1 in the pad cases, so a switch must
        // come from the input just sent.
        base::Globals().prefs.controller = 0;
        p.callFloat("test", nullptr, "mouse_activity", c.mouse);
        EXPECT_EQ(base::Globals().prefs.controller, c.expected) << c.what;
    }
    // The axis has to go beyond 0.5 in either direction: 0.5 itself changes nothing.
    const struct {
        float axis;
        int expected;
    } pad[] = {{0.5f, 1}, {0.51f, 0}, {-0.51f, 0}};
    for (const auto& c : pad) {
        base::Globals().prefs.controller = 1;
        converter->callFloat("input", nullptr, "ctrl_action_1", c.axis);
        p.Action(0.1f);
        EXPECT_EQ(base::Globals().prefs.controller, c.expected) << c.axis;
    }
}

TEST_F(PreferenceTest, ATruncatedOrMutatedFileIsReadWithoutHarm) {
    prefs::Preference& p = Start();
    p.Variables().SetString("menu_level_name", "meridel");
    p.SaveFile();
    const std::string text = File();
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load opens it.
        std::ofstream(prefs::Preference::kFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        p.Load();
        // Damaged files may well be reported; clearing keeps the reports from piling up over the
        // runs.
        rec.errors.clear();
    };
    EXPECT_TRUE(RunTruncations(image, read).failures.empty());
    EXPECT_TRUE(RunMutations(image, 16, 300, read).failures.empty());
}

// Display options

TEST_F(PreferenceTest, UsableModesAreSortedOnceAndAtLeastVgaAt32Bits) {
    const v3d_CDrvGfxEnumEntry modes[] = {
        {"a", 800, 600, 16}, {"a", 640, 480, 32}, {"a", 1024, 768, 32}, {"a", 640, 480, 32}, {"a", 320, 240, 32}};
    const std::vector<v3d_CDrvGfxEnumEntry> usable = prefs::PrefsRules::UsableModes(modes);
    // 800x600 drops out for its 16 bits and 320x240 for its size, and the repeated 640x480 counts
    // once, which leaves two.
    ASSERT_EQ(usable.size(), 2u);
    EXPECT_EQ(usable[0].width, 640);
    EXPECT_EQ(usable[1].width, 1024);
}

TEST_F(PreferenceTest, TheAspectRatioFollowsTheSettingOrTheScreen) {
    // With setting 0 the screen size decides, and the result is a standard ratio rather than the
    // exact quotient: 1280 x 1024 is 1.25 yet gives 4:3. Settings 1 to 3 ignore the size. An
    // unknown setting such as 7, or a size of zero, also gives 4:3.
    const struct {
        int aspect, width, height;
        float expected;
    } cases[] = {{0, 1280, 1024, 4.0f / 3}, {0, 1440, 900, 1.6f}, {0, 1920, 1080, 16.0f / 9}, {1, 1920, 1080, 4.0f / 3},
                 {2, 640, 480, 16.0f / 9},  {3, 640, 480, 1.6f},  {7, 640, 480, 4.0f / 3},    {0, 0, 0, 4.0f / 3}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(prefs::PrefsRules::AspectRatio(c.aspect, c.width, c.height), c.expected)
            << c.aspect << " " << c.width << "x" << c.height;
    prefs::Preference& p = Start();
    // The setter clamps, where the rule above reads 7 as 4:3: 7 is stored as 3 and -2 as 0.
    p.SetAspect(7);
    EXPECT_EQ(base::Globals().prefs.aspect, 3);
    p.SetAspect(-2);
    EXPECT_EQ(base::Globals().prefs.aspect, 0);
}

/// The interface renderer's side of the display options, over a driver that draws nothing.
class NullDisplay final : public prefs::DisplayPort {
public:
    v3d_CDrvGfxEng* GetGraphics() override { return gfx.Get(); }
    void RecreateRenderTargets() override { ++targetsMade; }
    void UpdateAspectRatio() override { ++aspectUpdates; }
    v3d_CUtilPtr<NullGfx> gfx{new NullGfx};
    int targetsMade = 0;
    int aspectUpdates = 0;
};

TEST_F(PreferenceTest, AModeSwitchTakesTheNewModeAndARefusedOneSetsTheStoredOneAgain) {
    NullDisplay display;
    const v3d_CDrvGfxEnumEntry mode{"a", 1280, 720, 32};
    prefs::PrefsRules::DisplaySettings settings{1024, 768, 32, 0, true, false};

    EXPECT_EQ(prefs::PrefsRules::SwitchMode(*display.gfx, mode, 2, true, settings),
              prefs::PrefsRules::ModeSwitch::Switched);
    EXPECT_EQ(display.gfx->modes, std::vector<std::string>{"1280x720x32 ms2 flags 34"}) << "full screen and sync";
    EXPECT_EQ(std::vector<int>({settings.width, settings.height, settings.multisample}),
              std::vector<int>({1280, 720, 2}));
    EXPECT_TRUE(settings.verticalSync);

    display.gfx->modes.clear();
    EXPECT_EQ(prefs::PrefsRules::SwitchMode(*display.gfx, mode, 2, true, settings),
              prefs::PrefsRules::ModeSwitch::Unchanged);
    EXPECT_TRUE(display.gfx->modes.empty()) << "the mode set already does not reach the driver";

    // The driver notes a mode even when it refuses it, so the list below holds both requests, the
    // new mode and the return to the stored one.
    display.gfx->refusesModes = true;
    const v3d_CDrvGfxEnumEntry refused{"a", 1920, 1080, 32};
    EXPECT_EQ(prefs::PrefsRules::SwitchMode(*display.gfx, refused, 0, false, settings),
              prefs::PrefsRules::ModeSwitch::Refused);
    EXPECT_EQ(display.gfx->modes, (std::vector<std::string>{"1920x1080x32 ms0 flags 2", "1280x720x32 ms2 flags 2"}))
        << "the stored mode is set again";
    // A refused mode must not enter the settings, or the next switch would be compared with a mode
    // that was never set.
    EXPECT_EQ(std::vector<int>({settings.width, settings.height, settings.multisample}),
              std::vector<int>({1280, 720, 2}));
}

TEST_F(PreferenceTest, TheSetUpSendsTheEffectsAndTextureQualityToTheInterfacesDriver) {
    NullDisplay display;
    // The port has to be in place before Start for the set-up to reach the driver.
    base::GamePort<prefs::DisplayPort>::Set(&display);
    dir.WriteFile(prefs::Preference::kFileName, "effquality 1 gfxquality2 0");
    Start();
    EXPECT_EQ(display.gfx->commands, (std::vector<std::string>{"effects 1", "quality 0"}));
    prefs->SetTextureQuality(3);
    EXPECT_EQ(display.gfx->commands.back(), "quality 3");
    // With no modes listed, index 0 names nothing, so the request fails and the index stays 0.
    EXPECT_EQ(prefs->ApplyDisplayMode(0, 0, false), false) << "no graphics actor lists modes here";
    EXPECT_EQ(prefs->GetDisplayModeIndex(), 0);
    prefs->SetAspect(1);
    EXPECT_EQ(display.aspectUpdates, 1);
    base::GamePort<prefs::DisplayPort>::Set(nullptr);
}

TEST_F(PreferenceTest, SetUpBeforeTheInterfaceRendererTheQualityLevelsReachItsDriverOnceItIsReady) {
    // No display port is set at this point, so the levels can only wait for the interface-ready
    // hooks.
    dir.WriteFile(prefs::Preference::kFileName, "effquality 1 gfxquality2 0");
    Start();
    EXPECT_EQ(base::Globals().prefs.textureQuality, 0) << "stored without a driver";
    base::InterfaceReadyHooks().Run();  // a renderer without a driver: still waiting

    NullDisplay display;
    base::GamePort<prefs::DisplayPort>::Set(&display);
    base::Globals().prefs.textureQuality = 3;  // changed in between: the level now is the one sent
    base::InterfaceReadyHooks().Run();
    EXPECT_EQ(display.gfx->commands, (std::vector<std::string>{"effects 1", "quality 3"}));
    base::InterfaceReadyHooks().Run();
    EXPECT_EQ(display.gfx->commands.size(), 2u) << "applied once";

    display.gfx->commands.clear();
    Start();  // with the driver there at set-up, nothing waits
    base::InterfaceReadyHooks().Run();
    EXPECT_EQ(display.gfx->commands, (std::vector<std::string>{"effects 1", "quality 0"}));
    base::GamePort<prefs::DisplayPort>::Set(nullptr);
}

TEST_F(PreferenceTest, FontMeasuresUseThe480UnitScale) {
    // 24 * 480 / 960 = 12. The line height takes 30 * 480 / 960 = 15 and comes out one larger.
    EXPECT_FLOAT_EQ(prefs::PrefsRules::GuiSize(24, 960), 12.0f);
    EXPECT_FLOAT_EQ(prefs::PrefsRules::GuiLineHeight(30, 960), 16.0f);
}

}  // namespace
