// The option screen and its windows in the front end: opening, the tabs, the leave question with
// "prefs.dat" kept and read back by a fresh preferences actor, refusing that restores everything, the
// speaker configuration the sound engine opens next, rebinding keys and a stick through its three
// phases, interface texts with stray "%" signs, and bindings the converter does not know.
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "frm/eng/render/null_gfx.h"
#include "frm/eng/res/res_files.h"
#include "front_end_fixture.h"
#include "game/base/singletons.h"
#include "game/frontend/gameplay_window.h"
#include "game/frontend/key_windows.h"
#include "game/frontend/message_screen.h"
#include "game/frontend/option_screen.h"
#include "game/frontend/pad_window.h"
#include "game/frontend/sound_window.h"
#include "game/frontend/stick_widget.h"
#include "game/frontend/video_window.h"
#include "game/input/cmd_converter.h"
#include "game/input/key_names.h"
#include "game/prefs/preference.h"
#include "game/sound/sound_engine.h"
#include "mod/quilm/module.h"
#include "platform/audio/output.h"
#include "text_file_writer.h"

using input::CmdConverter;

namespace {

namespace Code = frontend::FrontEndRequestCode;
namespace audio = platform::audio;

// A binding row gives the command, the entry's name, its input and its group. Entries missing here
// matter too: the test of unknown rows needs "attack1_key" and the navigation axes to stay absent.
constexpr const char* kBindings = R"(
  states { name "walk" active 1 } { name "test_joypad" }
  command_mapping {
    row "move_up" "up_key" "w" "walk"
    row "run" "run_key" "Shift" "walk"
    row "sneak" "sneak_key" "c" "walk"
    row "pause" "pause_key" "p" "walk"
    row "move_axis_x" "pad_move_axis_x" "ctrl_left_stick_x" "pad"
    row "move_axis_y" "pad_move_axis_y" "ctrl_left_stick_y" "pad"
    row "camera_axis_x" "pad_camera_axis_x" "ctrl_right_stick_x" "pad"
    row "camera_axis_y" "pad_camera_axis_y" "ctrl_right_stick_y" "pad"
    row "action_1" "pad_action_1" "ctrl_action_1" "pad"
  }
  config { state "walk" mapping { trigger "run" "run" } }
)";

/// The interface's side of the display options: a driver that lists nothing and may refuse modes.
class TestDisplay final : public prefs::DisplayPort {
public:
    // Hands the preferences a graphics driver that records each mode it is asked for as text, such
    // as "1280x720x32 ms1 flags 2", and that a test can tell to refuse.
    v3d_CDrvGfxEng* GetGraphics() override { return gfx.Get(); }
    void UpdateAspectRatio() override { ++aspectUpdates; }
    v3d_CUtilPtr<NullGfx> gfx{new NullGfx};
    int aspectUpdates = 0;
};

/// Interface texts "#<n>", except those a test sets.
class OptionTexts final : public base::TextPort {
public:
    // A number stands in for the wording, so that a test can tell which text a widget chose: text
    // 106 reads "#106".
    v3d_CUtilStr GetText(int) override { return {}; }
    v3d_CUtilStr GetGuiText(int number) override {
        const auto found = overrides.find(number);
        if (found != overrides.end()) return v3d_CUtilStr(found->second.c_str());
        return v3d_CUtilStr(("#" + std::to_string(number)).c_str());
    }
    // Looked up at each call, so an entry replaces the "#" form for its number from then on.
    std::map<int, std::string> overrides;
};

// Sets up the whole chain behind the option screen: texts, display port, converter, preferences
// and a silent audio output. The front end is made later, by OpenOptions, so a test can change the
// settings before the screen first reads them.
class OptionsTest : public FrontEndTest {
protected:
    OptionsTest() : m_saved(std::filesystem::current_path()) {
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        std::filesystem::current_path(dir.Root());
        // Must come before the output is opened. The last argument 0 keeps a driver that the
        // environment already names.
        setenv("ALSOFT_DRIVERS", "null", 0);
        audio::OpenOutput(audio::OutputKind::Loopback);
        env->SetResMgr(resources.Get());
        resources->files["texts.dat"] =
            TextFile_Write({{"en", "English", {{100500, "Hello"}}}, {"de", "Deutsch", {{100500, "Hallo"}}}});
        textDatabase = Make("mod_engobj_zantor.textdatabase",
                            "name \"textdatabase\" language \"en\" \"en\" file \"texts.dat\"", "textdatabase");
        gui::TextDatabase::SelectLanguage("en");
        // The display port and the converter are in place before the preferences actor is made.
        // The text port comes last, so that interface texts come from the numbered ones from here
        // on and not from the text database.
        base::GamePort<prefs::DisplayPort>::Set(&display);
        MakeConverter();
        StartPreferences();
        base::GamePort<base::TextPort>::Set(&texts);
        base::Globals().prefs.controller = 1;
    }
    // The front end is released first and the actors it works with after it. The ports are cleared
    // before the members they point to are destroyed, and the sound state is reset once no engine
    // is left.
    ~OptionsTest() override {
        frontEnd = nullptr;
        frontEndActor = nullptr;
        soundEng = nullptr;
        prefsActor = nullptr;
        gfxConfig = nullptr;
        converterActor = nullptr;
        inputConfig = nullptr;
        textDatabase = nullptr;
        gui::TextDatabase::Reset();
        base::GamePort<prefs::DisplayPort>::Set(nullptr);
        base::GamePort<base::TextPort>::Set(nullptr);
        sound::SoundEng_Reset();
        std::filesystem::current_path(m_saved);
    }

    // The bindings are set as the root of a data actor, which the converter then names as its
    // configuration, so that actor has to exist first.
    void MakeConverter() {
        inputConfig = Make("mod_qlm.data", "name \"inputconfig\"", "inputconfig");
        inputConfig->callChunk("test", nullptr, "set_root", Chunk(kBindings).Get());
        converterActor =
            Make("mod_engobj_zantor.cmdconverter", "name \"cmdconverter\" config \"inputconfig\"", "cmdconverter");
        // Borrowed from converterActor, which keeps the object alive.
        converter = dynamic_cast<CmdConverter*>(converterActor.Get());
    }
    /// A new start of the preferences: their values to the defaults, the actor made again, which reads
    /// "prefs.dat".
    prefs::Preference& StartPreferences() {
        // The old actor and its port go before the new one is made. The converter is not touched,
        // so its bindings carry over.
        prefsActor = nullptr;
        gfxConfig = nullptr;
        base::GamePort<base::PreferencesPort>::Set(nullptr);
        // Back to the defaults, so that a different value seen after the restart must have been
        // read from the file.
        base::Globals().prefs = base::PreferenceValues{};
        sound::GetSoundEngState().userLevels.fill(1.0f);
        gfxConfig = Make("mod_qlm.data", "name \"gfxconfig\"", "gfxconfig");
        gfxConfig->callChunk("test", nullptr, "set_root", Chunk("gfx { width 1 }").Get());
        prefsActor =
            Make("mod_engobj_zantor.preference", "name \"preference\" extconfig_actor \"gfxconfig\"", "preference");
        prefs = dynamic_cast<prefs::Preference*>(prefsActor.Get());
        // The last number is the highest antialiasing level: 2, 4 and 0. The window lists the
        // modes by height, so its indices are 0 for 1280 x 720, 1 for 1024 x 768 and 2 for 1920 x
        // 1080.
        const v3d_CDrvGfxEnumEntry modes[] = {
            {"a", 1024, 768, 32, 0, 2}, {"a", 1280, 720, 32, 0, 4}, {"a", 1920, 1080, 32, 0, 0}};
        prefs->SetDisplayModes(modes);
        return *prefs;
    }
    // Plays a new start of the sound: the old engine goes, its state is cleared and the output is
    // opened again before the new engine is made. Call it after StartPreferences if the engine is
    // to see the stored settings.
    void MakeSoundEngine() {
        soundEng = nullptr;
        sound::SoundEng_Reset();
        audio::OpenOutput(audio::OutputKind::Loopback);
        soundEng = Make("mod_engobj_zantor.soundeng", "name \"soundeng\"", "soundeng");
    }

    frontend::OptionScreen& OpenOptions() {
        // The front end is made once. A later call opens the same screen again, which lets a test
        // check what it remembers between openings.
        if (frontEnd == nullptr) {
            MakeFrontEnd();
            Frame();
        }
        Request(Code::kOpenOptions);
        return ScreenOf<frontend::OptionScreen>(frontend::ScreenId::kOptions);
    }
    /// Input as the converter's commands reach the front end.
    void Input(const char* command) { frontEnd->call("t", nullptr, command); }
    /// The answer to the open message screen.
    void Answer(int button) {
        // On the leave question 1 keeps the changes and 3 refuses them; the tests close plain
        // messages with 2. The frame afterwards lets the screens close before anything is checked.
        ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).OnCommand("button", button);
        Frame();
    }
    /// The preferences step as the frame does, until the delayed write is done.
    void WritePreferences() {
        // Five steps of 0.1 add up to half a second, which has to cover the delay before the
        // write.
        for (int i = 0; i < 5; ++i) prefs->Action(0.1f);
    }
    std::string PrefsFile() const { return dir.ReadFile(prefs::Preference::kFileName); }
    // Dereferences the result at once, so the name has to be one of those in kBindings.
    CmdConverter::InputEntry& Entry(const char* command) { return *converter->FindCommandEntry(v3d_CUtilStr(command)); }

    TestDisplay display;
    OptionTexts texts;
    v3d_CUtilPtr<ResFiles> resources{new ResFiles};
    v3d_FrmActorPtr textDatabase;
    v3d_FrmActorPtr inputConfig;
    v3d_FrmActorPtr converterActor;
    v3d_FrmActorPtr gfxConfig;
    v3d_FrmActorPtr prefsActor;
    v3d_FrmActorPtr soundEng;
    // Both plain pointers are borrowed from the actors above. StartPreferences renews the second
    // one, so a reference to the old preferences must not be kept across it.
    CmdConverter* converter = nullptr;
    prefs::Preference* prefs = nullptr;

private:
    std::filesystem::path m_saved;
};

TEST_F(OptionsTest, TheFirstOpeningShowsTheSoundWindowAndTheTabShownLastStaysCurrent) {
    frontend::OptionScreen& options = OpenOptions();
    ASSERT_EQ(Stack().back(), frontend::ScreenId::kOptions);
    // Shown and current are separate facts: the screen has to hide the previous window as well as
    // change its pointer.
    EXPECT_EQ(options.GetCurrentWindow(), &options.GetWindow(frontend::OptionScreen::kSound));
    EXPECT_TRUE(options.GetWindow(frontend::OptionScreen::kSound).IsVisible());
    EXPECT_FALSE(options.GetWindow(frontend::OptionScreen::kVideo).IsVisible());
    EXPECT_EQ(gui::GetFocus(), &options.GetTab(frontend::OptionScreen::kExit));
    EXPECT_EQ(options.GetTab(frontend::OptionScreen::kGameplay).GetLabel().GetText(), "#106");
    EXPECT_EQ(options.GetDrawPriority(), 39006);
    options.OnCommand("video", 0);
    EXPECT_TRUE(options.GetWindow(frontend::OptionScreen::kVideo).IsVisible());
    EXPECT_FALSE(options.GetWindow(frontend::OptionScreen::kSound).IsVisible());
    // Leaving without an edit asks nothing and closes only the options.
    std::vector<int> below = Stack();
    // The expected stack after leaving: everything that was there, without the options on top.
    below.pop_back();
    Frame();
    // The cursor area is set while the screen is painted, so it is compared only after a frame.
    const gui::Vec2 corner = options.GetScreenRect();
    EXPECT_EQ(cursor.area.left, corner.x) << "kept on the screen while painted";
    EXPECT_EQ(cursor.area.bottom, corner.y + options.GetSize().y);
    EXPECT_TRUE(cursor.showRequested);
    // The command only asks for closing; the frame that follows carries it out.
    Input("frontend_cancel");
    Frame();
    EXPECT_EQ(Stack(), below);
    EXPECT_EQ(cursor.area.mode, 0);
    EXPECT_EQ(cursor.area.right, 648.0f) << "after closing: 648, not 640";
    EXPECT_EQ(cursor.area.bottom, 480.0f);
    // The same screen object is opened again, which is why the video window is still the current
    // one.
    OpenOptions();
    EXPECT_EQ(options.GetCurrentWindow(), &options.GetWindow(frontend::OptionScreen::kVideo));
    EXPECT_TRUE(options.GetWindow(frontend::OptionScreen::kVideo).IsVisible());
}

TEST_F(OptionsTest, MovingUpOutOfAWindowFocusesTheTabFocusedLastOrTheExitButton) {
    frontend::OptionScreen& options = OpenOptions();
    frontend::SoundWindow& sound = options.GetSoundWindow();
    options.OnCommand("sound", 0);
    sound.FocusDefault();
    // Nothing but the exit tab has had the focus so far, so moving up leads back to it.
    EXPECT_EQ(gui::GetFocus(), &sound.GetSlider(0));
    Input("frontend_vel_pos_y");
    EXPECT_EQ(gui::GetFocus(), &options.GetTab(frontend::OptionScreen::kExit));
    // Gives another tab the focus and lets a frame pass with it, before the focus returns to the
    // window.
    gui::SetFocus(&options.GetTab(frontend::OptionScreen::kPad));
    Frame();
    sound.FocusDefault();
    Input("frontend_vel_pos_y");
    EXPECT_EQ(gui::GetFocus(), &options.GetTab(frontend::OptionScreen::kPad));
    // Down from a tab reaches the window shown.
    Input("frontend_vel_neg_y");
    EXPECT_EQ(gui::GetFocus(), &sound.GetSlider(0));
}

TEST_F(OptionsTest, KeepingWritesThePreferencesThatAFreshActorReadsBack) {
    frontend::OptionScreen& options = OpenOptions();
    // Volume: the effects slider carries the interface, footstep and combat levels.
    frontend::SoundWindow& sound = options.GetSoundWindow();
    sound.GetSlider(1).SetValue(0.35f);
    // Language, applied with its row's button.
    frontend::GameplayWindow& gameplay = options.GetGameplayWindow();
    ASSERT_TRUE(gameplay.GetTextRow());
    EXPECT_FALSE(gameplay.GetVoiceRow()) << "one voice language: no row";
    // The list starts at "en", index 0. The first step reaches "de", index 1, and the second has
    // nowhere to go.
    gameplay.OnCommand("lang_next", 0);
    gameplay.OnCommand("lang_next", 0);
    EXPECT_EQ(gameplay.GetTextRow().chosen, 1) << "at the last language next does nothing";
    gameplay.OnCommand("lang_apply", 0);
    EXPECT_EQ(gui::TextDatabase::GetLanguage(), "de");
    // Subtitles are on by default, so one press turns them off; the restart below has to find them
    // off.
    gameplay.OnCommand("subtitle", 0);
    // Mode: listed by height, 1024 x 768 second; the first, 1280 x 720, has four antialiasing levels.
    frontend::VideoWindow& video = options.GetVideoWindow();
    EXPECT_EQ(video.GetChoices().mode, 1);
    // From index 1 one step left chooses 1280 x 720, and one step right raises antialiasing from 0
    // to 1. Neither takes effect before "apply".
    video.OnCommand("left", 0);
    video.OnCommand("aaright", 0);
    video.OnCommand("apply", 0);
    // Comparing the whole list also proves that the mode was switched exactly once.
    EXPECT_EQ(display.gfx->modes, std::vector<std::string>{"1280x720x32 ms1 flags 2"});
    EXPECT_EQ(prefs->GetWidth(), 1280);
    // A key, on the keyboard tab.
    options.OnCommand("keyboard", 0);
    frontend::KeyboardWindow& keyboard = options.GetKeyboardWindow();
    // Row 4 of the keyboard window is the run key; the entry is compared by address to make sure
    // of it.
    frontend::KeySetup& run = keyboard.GetRow(4);
    ASSERT_EQ(run.GetEntry(), &Entry("run_key"));
    // Starts the capture: the next pressed input becomes the binding, and the hint is shown until
    // then.
    run.OnCommand("button", 0);
    EXPECT_EQ(keyboard.GetHint().GetText(), "#136");
    converter->callInt("input", nullptr, "r", 1);
    Frame();
    EXPECT_FALSE(run.IsCapturing());
    EXPECT_EQ(keyboard.GetHint().GetText(), "");
    EXPECT_EQ(Entry("run_key").input, "r");
    // This flag makes leaving ask its question; without it the cancel below would close the
    // options at once.
    EXPECT_TRUE(base::Globals().optionsChanged);

    Input("frontend_cancel");
    Frame();
    ASSERT_EQ(Stack().back(), frontend::ScreenId::kMessage);
    // Text 59 is the leave question.
    EXPECT_EQ(ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).GetMessage().GetText(), "#59");
    Answer(1);
    EXPECT_FALSE(frontEnd->IsOnStack(frontend::ScreenId::kOptions));
    EXPECT_FALSE(frontEnd->IsOnStack(frontend::ScreenId::kMessage));
    EXPECT_FALSE(base::Globals().optionsChanged);
    // The write is delayed, so the file is read only after these steps.
    WritePreferences();
    const std::string file = PrefsFile();
    EXPECT_NE(file.find("width 1280"), std::string::npos) << file;
    EXPECT_NE(file.find("textcode \"de\""), std::string::npos) << file;

    // The values are set to the defaults before the file is read, so width, language, subtitles
    // and volume can only come from it.
    StartPreferences();
    EXPECT_EQ(prefs->GetWidth(), 1280);
    EXPECT_EQ(prefs->GetHeight(), 720);
    EXPECT_EQ(base::Globals().prefs.multisample, 1);
    EXPECT_EQ(prefs->GetTextCode(), "de");
    EXPECT_FALSE(base::Globals().prefs.subtitles);
    // Levels 0 and 5 are two of those the effects slider sets together, so both must have been
    // stored.
    EXPECT_FLOAT_EQ(sound::GetSoundEngState().userLevels[0], 0.35f);
    EXPECT_FLOAT_EQ(sound::GetSoundEngState().userLevels[5], 0.35f);
    // The converter lives through the restart, so this checks that reading the file leaves the new
    // key in place.
    EXPECT_EQ(Entry("run_key").input, "r");
}

TEST_F(OptionsTest, RefusingTheChangesRestoresEveryWindow) {
    // Set before the screen opens and different from the default 0, so that the check at the end
    // can tell restoring the opening value from resetting to the default.
    base::Globals().prefs.aspect = 1;
    frontend::OptionScreen& options = OpenOptions();
    frontend::SoundWindow& sound = options.GetSoundWindow();
    // Slider 0 drives level 6, which is checked after the refusal.
    sound.GetSlider(0).SetValue(0.2f);
    sound.OnCommand("right", 0);
    sound.OnCommand("apply", 0);  // stereo: accepted and stored
    Frame();
    Answer(2);
    EXPECT_EQ(base::Globals().prefs.audioChannelConfig, 2);
    sound.OnCommand("left", 0);  // stepped back, not applied: stereo stays in force
    frontend::GameplayWindow& gameplay = options.GetGameplayWindow();
    gameplay.OnCommand("lang_next", 0);
    gameplay.OnCommand("lang_apply", 0);
    gameplay.OnCommand("lang_prev", 0);  // chosen back, the language still applied
    gameplay.OnCommand("swapcamy", 0);
    frontend::VideoWindow& video = options.GetVideoWindow();
    // The aspect changes with the press itself, from 1 to 2, while mode and texture quality wait
    // for "apply".
    video.OnCommand("wide_right", 0);
    // One step from 1024 x 768 at index 1 chooses 1920 x 1080.
    video.OnCommand("right", 0);
    video.OnCommand("effright", 0);  // 2 is the top: nothing
    video.OnCommand("mipleft", 0);
    video.OnCommand("apply", 0);
    // Leaves the chosen mode different from the one in force, so the refusal cannot rely on what
    // the window shows.
    video.OnCommand("left", 0);  // stepped back without applying
    EXPECT_EQ(prefs->GetWidth(), 1920);
    frontend::MouseWindow& mouse = options.GetMouseWindow();
    mouse.OnCommand("mousemode", 0);
    mouse.GetSlider(4).SetValue(0.1f);
    frontend::KeyboardWindow& keyboard = options.GetKeyboardWindow();
    keyboard.GetRow(0).OnCommand("button", 0);
    // Captured for row 0, the "up_key" entry, which held "w" before.
    converter->callInt("input", nullptr, "x", 1);
    frontend::PadWindow& pad = options.GetPadWindow();
    pad.OnCommand("reset", 0);
    // Written straight into the entries, past the window, so the refusal has to restore the input
    // and the flip flag from what was stored at opening.
    Entry("pad_action_1").input = v3d_CUtilStr("ctrl_action_4");
    Entry("pad_camera_axis_x").flip = true;
    Frame();
    // Stepping the choice back did not touch the language in force.
    EXPECT_EQ(gui::TextDatabase::GetLanguage(), "de");

    Input("frontend_cancel");
    Frame();
    // Forgets the switch to 1920 x 1080, so that the list afterwards holds only what the refusal
    // did.
    display.gfx->modes.clear();
    // Button 3 refuses: each window puts back what it found, and the options close.
    Answer(3);
    EXPECT_FALSE(base::Globals().optionsChanged);
    EXPECT_FALSE(frontEnd->IsOnStack(frontend::ScreenId::kOptions));
    EXPECT_FLOAT_EQ(sound::GetSoundEngState().userLevels[6], 1.0f);
    EXPECT_EQ(base::Globals().prefs.audioChannelConfig, 16) << "the applied configuration is reverted";
    EXPECT_EQ(gui::TextDatabase::GetLanguage(), "en") << "the applied language is reverted";
    EXPECT_FALSE(base::Globals().prefs.invertCameraY);
    EXPECT_EQ(base::Globals().prefs.aspect, 1);
    // One switch back to the mode found at opening, with antialiasing 0.
    EXPECT_EQ(display.gfx->modes, std::vector<std::string>{"1024x768x32 ms0 flags 2"});
    EXPECT_EQ(prefs->GetWidth(), 1024);
    EXPECT_EQ(base::Globals().prefs.textureQuality, 2);
    EXPECT_EQ(base::Globals().prefs.mouseMode, 1);
    // The preferences were at their defaults when the screen opened, apart from the aspect, so the
    // default is the expected value here.
    EXPECT_FLOAT_EQ(base::Globals().prefs.cameraSensitivity, base::PreferenceValues{}.cameraSensitivity);
    EXPECT_EQ(Entry("up_key").input, "w");
    EXPECT_EQ(Entry("pad_action_1").input, "ctrl_action_1");
    EXPECT_FALSE(Entry("pad_camera_axis_x").flip) << "revert restores the flip flag";
    // Nothing was written.
    WritePreferences();
    EXPECT_EQ(PrefsFile().find("width 1280"), std::string::npos);
}

TEST_F(OptionsTest, AKeptSpeakerConfigurationIsTheOneTheSoundEngineOpensNext) {
    // The engine is made before the options open, so it runs with configuration 16 while the
    // setting changes.
    MakeSoundEngine();
    EXPECT_EQ(sound::GetSoundEngState().speakerConfiguration, 16);
    frontend::OptionScreen& options = OpenOptions();
    frontend::SoundWindow& sound = options.GetSoundWindow();
    // Entry 0 of the window's table is configuration 16 and entry 1 is configuration 2, stereo.
    EXPECT_EQ(sound.GetChosen(), 0);
    sound.OnCommand("left", 0);
    EXPECT_EQ(sound.GetChosen(), 0) << "nothing before the first entry";
    sound.OnCommand("right", 0);
    sound.OnCommand("apply", 0);
    Frame();
    ASSERT_EQ(Stack().back(), frontend::ScreenId::kMessage);
    // Text 143 is the message after an accepted change that the running engine does not take over.
    EXPECT_EQ(ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).GetMessage().GetText(), "#143");
    Answer(2);
    EXPECT_EQ(sound::GetSoundEngState().speakerConfiguration, 16) << "the open driver stays until the next start";
    Input("frontend_cancel");
    Frame();
    Answer(1);
    WritePreferences();
    // The new value goes to the file only through the kept leave question and the delayed write.
    EXPECT_NE(PrefsFile().find("audio_channel_config 2"), std::string::npos);

    // The order matters: the preferences read the file first, then the engine opens with what they
    // hold.
    StartPreferences();
    MakeSoundEngine();
    EXPECT_EQ(sound::GetSoundEngState().speakerConfiguration, 2);
    ASSERT_FALSE(sound::GetSoundEngState().drivers.empty());
    // Asks the audio output itself, so the check does not rest on the engine's own record.
    EXPECT_EQ(audio::SpeakerConfiguration(sound::GetSoundEngState().drivers[0].driver), 2);
}

TEST_F(OptionsTest, ARefusedSpeakerConfigurationStaysUnavailableAndTheStoredOneIsKept) {
    frontend::OptionScreen& options = OpenOptions();
    frontend::SoundWindow& sound = options.GetSoundWindow();
    // 0x20 is not a configuration the output can open.
    sound.OnCommand("right", 0);
    // Two steps from entry 0 reach entry 2, whose configuration is refused on "apply".
    sound.OnCommand("right", 0);
    ASSERT_EQ(sound.GetChosen(), 2);
    sound.OnCommand("apply", 0);
    Frame();
    // Text 183 tells of the refusal. The setting is not touched, so the changed flag stays clear
    // as well.
    EXPECT_EQ(ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).GetMessage().GetText(), "#183");
    Answer(2);
    EXPECT_EQ(sound.GetChosen(), 0) << "back to the stored configuration";
    EXPECT_EQ(base::Globals().prefs.audioChannelConfig, 16);
    EXPECT_FALSE(frontend::SoundWindow::IsAvailable(2));
    EXPECT_FALSE(base::Globals().optionsChanged);
    // The arrows pass over it now, and over the two offered never; "right" stops at the table's end.
    sound.OnCommand("right", 0);
    // The first step goes to entry 1 and the second to entry 3, because entry 2 has been marked
    // unavailable.
    sound.OnCommand("right", 0);
    EXPECT_EQ(sound.GetChosen(), 3);
    // Six steps lead from 3 to 9. The next one lands on 12, as 10 and 11 are never offered, and
    // three more stop at 13, the last entry.
    for (int i = 0; i < 6; ++i) sound.OnCommand("right", 0);
    EXPECT_EQ(sound.GetChosen(), 9);
    sound.OnCommand("right", 0);
    EXPECT_EQ(sound.GetChosen(), 12);
    for (int i = 0; i < 3; ++i) sound.OnCommand("right", 0);
    EXPECT_EQ(sound.GetChosen(), 13);
    // Applying the stored one only shows the message.
    base::Globals().prefs.audioChannelConfig = 0xE0;
    // The stored value was just made equal to that of the chosen entry 13, so there is nothing to
    // change and only the message appears.
    sound.OnCommand("apply", 0);
    Frame();
    EXPECT_EQ(ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).GetMessage().GetText(), "#143");
    EXPECT_FALSE(base::Globals().optionsChanged);
    Answer(2);
    // A stored configuration outside the table chooses the first entry when the window loads.
    base::Globals().prefs.audioChannelConfig = 0x123;
    // No entry has the value 0x123, so the search finds nothing and the first entry is chosen.
    sound.LoadSettings();
    EXPECT_EQ(sound.GetChosen(), 0);
}

TEST_F(OptionsTest, AStickIsReboundThroughItsThreePhases) {
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("pad", 0);
    frontend::PadWindow& pad = options.GetPadWindow();
    frontend::PadSetup& camera = pad.GetRow(1);
    // Row 1 binds two axes, so it captures in stages: the first axis, a wait for the centre, then
    // the second axis.
    ASSERT_TRUE(camera.IsStickRow());
    ASSERT_TRUE(camera.IsKnown());
    frontend::StickWidget* stick = camera.GetStick();
    ASSERT_NE(stick, nullptr);
    frontend::JoyHelp& help = pad.GetHelp();
    camera.OnCommand("button", 0);
    EXPECT_EQ(camera.GetPhase(), frontend::PadSetup::kFirst);
    EXPECT_EQ(pad.GetHint().GetText(), "#159");
    // The first axis: the left stick pushed right and held.
    const auto push = [&](const char* input, float value, int frames) {
        // Each round feeds the value again, moves the converter on by 0.1 and paints once, so the
        // number of rounds decides how long the stick counts as held.
        for (int i = 0; i < frames; ++i) {
            converter->callFloat("input", nullptr, input, value);
            converter->Action(0.1f);
            Frame();
        }
    };
    push("ctrl_left_stick_x", 0.9f, 3);
    // Three rounds are too short to bind; the stick has to be held longer before the row moves on.
    EXPECT_EQ(camera.GetPhase(), frontend::PadSetup::kFirst);
    EXPECT_EQ(stick->GetPhase(), 1);
    // The deflection shown has the opposite sign of the 0.9 fed in. The same reversal is kept in
    // the binding as its flip flag once the axis is taken.
    EXPECT_FLOAT_EQ(stick->GetFirstDeflection(), -0.9f);
    EXPECT_TRUE(frontend::FrontEndShared().options.padCapture);
    EXPECT_FLOAT_EQ(frontend::FrontEndShared().options.helpX, 0.65f);
    bool blinked = false;
    // Twenty more rounds complete the hold and the first axis is bound.
    push("ctrl_left_stick_x", 0.9f, 20);
    blinked = help.MarkerShown();
    EXPECT_EQ(camera.GetPhase(), frontend::PadSetup::kCentre);
    EXPECT_EQ(pad.GetHint().GetText(), "#139");
    EXPECT_EQ(Entry("pad_camera_axis_x").input, "ctrl_left_stick_x");
    EXPECT_TRUE(Entry("pad_camera_axis_x").flip);
    // An input belongs to one entry at a time, so giving it to the camera empties the movement
    // row.
    EXPECT_EQ(Entry("pad_move_axis_x").input, "") << "taken from the row that held it";
    // The row waits until the stick is back near the centre.
    push("ctrl_left_stick_x", 0.5f, 3);
    // Half deflection does not count as the centre. Without this phase a stick still held from the
    // first axis could be taken for the second as well.
    EXPECT_EQ(camera.GetPhase(), frontend::PadSetup::kCentre);
    // 0.05 is close enough to the centre, and one round is enough to go on.
    push("ctrl_left_stick_x", 0.05f, 1);
    EXPECT_EQ(camera.GetPhase(), frontend::PadSetup::kSecond);
    EXPECT_EQ(pad.GetHint().GetText(), "#160");
    // The second axis: pushed up.
    push("ctrl_left_stick_y", -0.95f, 25);
    // Once both axes are bound the row is idle again: the hint is cleared and the capture flag
    // dropped.
    EXPECT_EQ(camera.GetPhase(), frontend::PadSetup::kIdle);
    EXPECT_EQ(pad.GetHint().GetText(), "");
    EXPECT_FALSE(frontend::FrontEndShared().options.padCapture);
    EXPECT_EQ(Entry("pad_camera_axis_y").input, "ctrl_left_stick_y");
    EXPECT_EQ(stick->GetPhase(), 0);
    // The marker blinked while the row captured; now only the picture is drawn.
    for (int i = 0; i < 25 && !blinked; ++i) {
        Frame();
        blinked = blinked || help.MarkerShown();
    }
    Frame();
    EXPECT_FALSE(help.MarkerShown());
    // Reset gives the defaults and clears the flip flag; revert restores the bindings found at opening.
    pad.OnCommand("reset", 0);
    // The default for the camera is the right stick, whatever was bound just before.
    EXPECT_EQ(Entry("pad_camera_axis_x").input, "ctrl_right_stick_x");
    EXPECT_FALSE(Entry("pad_camera_axis_x").flip);
    pad.OnCommand("revert", 0);
    EXPECT_EQ(Entry("pad_camera_axis_x").input, "ctrl_right_stick_x");
    // The reset already gave the camera its old input back; the movement row, emptied by the
    // capture, shows that the revert restores the other rows too.
    EXPECT_EQ(Entry("pad_move_axis_x").input, "ctrl_left_stick_x");
    // The test mode shows its text until the pad ends it.
    pad.OnCommand("test", 0);
    EXPECT_EQ(pad.GetHint().GetText(), "#60");
    // The window switches a state of the converter on for the test mode, so the state has to be
    // declared in the bindings.
    EXPECT_TRUE(converter->FindState(v3d_CUtilStr("test_joypad")).active);
    // Arrives as an input and not as a button's command, as the pad ends the mode itself.
    pad.OnInput("end_joypad_test");
    EXPECT_EQ(pad.GetHint().GetText(), "");
    EXPECT_FALSE(converter->FindState(v3d_CUtilStr("test_joypad")).active);
}

TEST_F(OptionsTest, RowsTheConverterDoesNotKnowShowUnboundAndDoNothing) {
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("keyboard", 0);
    frontend::KeyboardWindow& keyboard = options.GetKeyboardWindow();
    // The row exists in the window although its entry is null, so each action on it has to check
    // for that.
    frontend::KeySetup& attack = keyboard.GetRow(7);  // "attack1_key" has no binding here
    EXPECT_EQ(attack.GetEntry(), nullptr);
    // Cleared first, so that the check after the press shows that this press did not set it.
    base::Globals().optionsChanged = false;
    attack.OnCommand("button", 0);
    EXPECT_FALSE(converter->IsCapturing());
    EXPECT_FALSE(base::Globals().optionsChanged);
    // Both run over the rows of the window and have to pass over the one without an entry.
    keyboard.OnCommand("reset", 0);
    keyboard.OnCommand("revert", 0);
    Frame();
    // Text 161 stands for an unbound row, drawn in the hint colour.
    EXPECT_EQ(attack.GetKeyLabel().GetText(), "#161");
    EXPECT_EQ(attack.GetKeyLabel().GetColor(), frontend::options::kHintColor);
    // A one-character input shows through the key names; a longer one as it stands.
    EXPECT_EQ(keyboard.GetRow(4).GetKeyLabel().GetText(), "Shift");
    // The expected name is asked from the same table the label uses, so the test does not depend
    // on how "w" is displayed.
    EXPECT_EQ(keyboard.GetRow(0).GetKeyLabel().GetText(), input::KeyNames_GetDisplayName("w").View());
    options.OnCommand("pad", 0);
    frontend::PadWindow& pad = options.GetPadWindow();
    frontend::PadSetup& nav = pad.GetRow(2);  // neither navigation axis is bound here
    EXPECT_FALSE(nav.IsKnown());
    // A row whose entries are missing must not begin a capture, so it stays in the idle phase.
    nav.OnCommand("button", 0);
    EXPECT_EQ(nav.GetPhase(), frontend::PadSetup::kIdle);
    Frame();
    EXPECT_EQ(nav.GetKeyLabel().GetText(), "#161");
    // A bound button shows its name without "ctrl_"; held, in the held colour.
    frontend::PadSetup& action = pad.GetRow(3);
    // The prefix is dropped and the underscore becomes a space: "ctrl_action_1" reads "action 1".
    EXPECT_EQ(action.GetKeyLabel().GetText(), "action 1");
    // The label takes its colour when it is painted, so each change of the button needs a frame
    // before the check.
    converter->callInt("input", nullptr, "ctrl_action_1", 1);
    Frame();
    EXPECT_EQ(action.GetKeyLabel().GetColor(), frontend::PadSetup::kHeldColor);
    converter->callInt("input", nullptr, "ctrl_action_1", 0);
    Frame();
    EXPECT_EQ(action.GetKeyLabel().GetColor(), frontend::options::kWhite);
}

TEST_F(OptionsTest, FormatTextsReplaceOnlyTheirFirstConversion) {
    // Each text puts "%" where a plain printf would misread it: a second conversion, a number
    // where a string is expected, an unknown letter or a lone sign at the end.
    texts.overrides = {{87, "%d%% x%d %s"}, {136, "%d press %s %s 100%"}, {158, "%s%"}, {159, "%n%s%%s"}, {160, "%"},
                       {127, "Move %s"}};
    base::Globals().prefs.multisample = 2;
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("video", 0);
    Frame();
    // With level 2 the first "%d" becomes "2" and "%%" becomes "%"; the later "%d" and "%s" stay
    // as they are.
    EXPECT_EQ(options.GetVideoWindow().GetValue(frontend::VideoWindow::kAntialiasing).GetText(), "2% x%d %s");
    frontend::KeyboardWindow& keyboard = options.GetKeyboardWindow();
    keyboard.GetRow(0).OnCommand("button", 0);
    // A string is filled in here, so the leading "%d" is passed over and the first "%s" takes
    // "#125". The second "%s" and the last "%" stay.
    EXPECT_EQ(keyboard.GetHint().GetText(), "%d press #125 %s 100%");
    // Sent while row 0 is still capturing, before the test goes on to the pad window.
    converter->callInt("input", nullptr, "Escape", 1);
    frontend::PadWindow& pad = options.GetPadWindow();
    EXPECT_EQ(pad.GetRow(3).GetPrompt(1), "#83%");
    // "%n" is kept, "%s" takes "Move %s" and "%%s" becomes "%s". The inserted text is not searched
    // again, so its own "%s" survives.
    EXPECT_EQ(pad.GetRow(0).GetPrompt(1), "%nMove %s%s");
    // A text of one lone "%" has nothing to fill in and comes out unchanged.
    EXPECT_EQ(pad.GetRow(0).GetPrompt(3), "%");
    EXPECT_EQ(pad.GetRow(13).GetPrompt(1), "#150%") << "the last row names text 150";
}

TEST_F(OptionsTest, TheVideoWindowStepsWithinItsListsAndShowsAnUnlistedSize) {
    // Not one of the three listed modes, so no index fits.
    prefs->SetDisplaySize(800, 600, 32);
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("video", 0);
    frontend::VideoWindow& video = options.GetVideoWindow();
    // The index equals the number of modes, 3, which stands for a size that is not in the list. It
    // must not be used to look up a mode.
    EXPECT_EQ(video.GetChoices().mode, 3) << "no record";
    Frame();
    EXPECT_EQ(video.GetValue(frontend::VideoWindow::kResolution).GetText(), "800 x 600");
    video.OnCommand("apply", 0);
    EXPECT_TRUE(display.gfx->modes.empty()) << "no listed mode chosen: nothing switches";
    // From the position after the end one step left reaches the last mode, 1920 x 1080.
    video.OnCommand("left", 0);
    EXPECT_EQ(video.GetChoices().mode, 2);
    Frame();
    EXPECT_EQ(video.GetValue(frontend::VideoWindow::kResolution).GetText(), "1920 x 1080");
    video.OnCommand("right", 0);
    EXPECT_EQ(video.GetChoices().mode, 2) << "not past the last";
    // Three steps from index 2 go to 1, to 0 and then stay at 0.
    video.OnCommand("left", 0);
    video.OnCommand("left", 0);
    video.OnCommand("left", 0);
    EXPECT_EQ(video.GetChoices().mode, 0) << "not before the first";
    // 1280 x 720 allows up to level 4, so the last two of the six steps do nothing.
    for (int i = 0; i < 6; ++i) video.OnCommand("aaright", 0);
    EXPECT_EQ(video.GetChoices().multisample, 4);
    // 1024 x 768 allows only level 2. The step itself leaves the 4 in place and painting lowers
    // it, so the frame has to come before the check.
    video.OnCommand("right", 0);
    Frame();
    EXPECT_EQ(video.GetChoices().multisample, 2) << "lowered to the mode's highest at the paint";
    // Texture quality starts at 2 and stops at 3, its upper end.
    for (int i = 0; i < 5; ++i) video.OnCommand("mipright", 0);
    EXPECT_EQ(video.GetChoices().textureQuality, 3);
    for (int i = 0; i < 5; ++i) video.OnCommand("wide_right", 0);
    // The aspect also stops at 3, and it is already in force without "apply".
    EXPECT_EQ(base::Globals().prefs.aspect, 3);
    EXPECT_GT(display.aspectUpdates, 0);
    // A refused mode: the stored one is set again and the message says so.
    display.gfx->refusesModes = true;
    // The aspect steps above are edits too, so the flag is cleared to see what the refused "apply"
    // does by itself.
    base::Globals().optionsChanged = false;
    video.OnCommand("apply", 0);
    Frame();
    EXPECT_EQ(ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).GetMessage().GetText(), "#184");
    EXPECT_FALSE(base::Globals().optionsChanged);
    // A refused mode leaves the stored size alone, the unlisted 800 x 600 included.
    EXPECT_EQ(prefs->GetWidth(), 800);
    Answer(2);
    // Only the effects quality changed: its message, and no mode switch.
    display.gfx->refusesModes = false;
    display.gfx->modes.clear();
    // Loads the choices from the stored settings again, which drops the mode and the levels chosen
    // above. After that the effects quality is the only difference.
    video.LoadSettings();
    video.SetVisible(true);
    // One step down from 2, the top, to 1.
    video.OnCommand("effleft", 0);
    video.OnCommand("apply", 0);
    EXPECT_TRUE(display.gfx->modes.empty());
    EXPECT_EQ(base::Globals().prefs.effectsQuality, 1);
    Frame();
    EXPECT_EQ(ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).GetMessage().GetText(), "#143");
}

TEST_F(OptionsTest, WithoutDisplayModesTheResolutionReadsErrorAndTheModeNeverChanges) {
    // An empty list: neither a chosen mode nor its highest antialiasing level can be looked up.
    prefs->SetDisplayModes({});
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("video", 0);
    frontend::VideoWindow& video = options.GetVideoWindow();
    // Runs through the commands that work with the mode list, ending with "apply"; none of them
    // may reach into the empty list.
    for (const char* command : {"left", "right", "aaright", "vsync", "apply"}) video.OnCommand(command, 0);
    Frame();
    EXPECT_EQ(video.GetValue(frontend::VideoWindow::kResolution).GetText(), "Error");
    EXPECT_EQ(video.GetValue(frontend::VideoWindow::kAntialiasing).GetText(), "Error");
    EXPECT_TRUE(display.gfx->modes.empty());
    // The width stays at the value it had before the commands.
    EXPECT_EQ(prefs->GetWidth(), 1024);
}

TEST_F(OptionsTest, WithOneLanguageOfEachTheSwitchesAreTheTopRowAndShareOneWidth) {
    // Without the text database there is no second language to offer. The lists are filled again
    // before the screen is made, so neither language row is built.
    gui::TextDatabase::Reset();
    prefs->FillLanguageLists();
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("gameplay", 0);
    frontend::GameplayWindow& gameplay = options.GetGameplayWindow();
    EXPECT_FALSE(gameplay.GetTextRow());
    EXPECT_FALSE(gameplay.GetVoiceRow());
    gameplay.FocusDefault();
    // Without the language rows the first switch is the topmost control and takes the focus.
    EXPECT_EQ(gui::GetFocus(), &gameplay.GetSwitch(0));
    Frame();
    // The captions share one width so that the switches line up; the first row is the measure for
    // the others.
    for (int row = 1; row < frontend::GameplayWindow::kSwitchCount; ++row)
        EXPECT_EQ(gameplay.GetCaption(row).GetMinSize(), gameplay.GetCaption(0).GetMinSize()) << row;
    // Twice: the setting as it was, the flag set.
    base::Globals().optionsChanged = false;
    // Remembered and not assumed, as the label at the end depends on it.
    const bool subtitles = base::Globals().prefs.subtitles;
    gameplay.OnCommand("subtitle", 0);
    gameplay.OnCommand("subtitle", 0);
    EXPECT_EQ(base::Globals().prefs.subtitles, subtitles);
    // The flag records that something was pressed and does not compare values, so two presses that
    // cancel out still count as a change.
    EXPECT_TRUE(base::Globals().optionsChanged);
    EXPECT_EQ(gameplay.GetSwitch(0).GetLabel().GetText(), subtitles ? "#133" : "#132");
}

TEST_F(OptionsTest, TheMouseWindowCyclesItsModeAndHidesThePointerSpeedWithTheHardwarePointer) {
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("mouse", 0);
    frontend::MouseWindow& mouse = options.GetMouseWindow();
    // Set explicitly, because the row for the pointer speed is shown only without the hardware
    // pointer.
    base::Globals().prefs.hardwareMouse = false;
    Frame();
    EXPECT_TRUE(mouse.GetRowSizer(frontend::MouseWindow::kCursorRow).IsVisible());
    EXPECT_EQ(mouse.GetModeButton().GetLabel().GetText(), "#92");
    // The mode has two values: from 1, with text 92, to 0, with text 126, and then back to 1.
    mouse.OnCommand("mousemode", 0);
    Frame();
    EXPECT_EQ(base::Globals().prefs.mouseMode, 0);
    EXPECT_EQ(mouse.GetModeButton().GetLabel().GetText(), "#126");
    mouse.OnCommand("mousemode", 0);
    EXPECT_EQ(base::Globals().prefs.mouseMode, 1);
    options.OnCommand("video", 0);
    // The switch lies in another window and works at once, so the mouse window has to notice it
    // when it is painted next.
    options.GetVideoWindow().OnCommand("hwmouse", 0);
    options.OnCommand("mouse", 0);
    Frame();
    EXPECT_FALSE(mouse.GetRowSizer(frontend::MouseWindow::kCursorRow).IsVisible());
}

/// Two voice languages, as the packs would list them.
class TwoVoices final : public prefs::VoiceLanguagePort {
public:
    // The first entry is the one in use when the test begins, the second the one it applies.
    std::vector<std::string> ScanVoiceLanguages() override { return {"en", "de"}; }
    // Records each request in order and accepts it, so a test can see both the change and its
    // reversal.
    bool SelectVoiceLanguage(std::string_view code) override {
        selected.emplace_back(code);
        return true;
    }
    std::vector<std::string> selected;
};

TEST_F(OptionsTest, TheVoiceLanguageIsAppliedWithItsRowAndRevertedWithTheRest) {
    TwoVoices voices;
    base::GamePort<prefs::VoiceLanguagePort>::Set(&voices);
    // The preferences made by the fixture did not know this port, so they are started again to
    // list two voice languages.
    StartPreferences();
    frontend::OptionScreen& options = OpenOptions();
    options.OnCommand("gameplay", 0);
    frontend::GameplayWindow& gameplay = options.GetGameplayWindow();
    ASSERT_TRUE(gameplay.GetTextRow());
    ASSERT_TRUE(gameplay.GetVoiceRow());
    gameplay.FocusDefault();
    // With the language rows present the focus starts on the text row's left arrow and not on the
    // first switch.
    EXPECT_EQ(gui::GetFocus(), gameplay.GetTextRow().previous.Get());
    // Up from the voice row's "next" reaches the text row's apply button.
    gui::SetFocus(gameplay.GetVoiceRow().next.Get());
    // Moving up does not go to the same column: from "next" in the voice row it reaches "apply" in
    // the row above.
    Input("frontend_vel_pos_y");
    EXPECT_EQ(gui::GetFocus(), gameplay.GetTextRow().apply.Get());
    // Drops what the start may have selected, so that only the test's own commands are counted.
    voices.selected.clear();
    gameplay.OnCommand("audio_prev", 0);
    EXPECT_EQ(gameplay.GetVoiceRow().chosen, 0) << "not before the first";
    gameplay.OnCommand("audio_next", 0);
    EXPECT_TRUE(voices.selected.empty()) << "choosing changes nothing";
    // Only now is the port asked, once and with the chosen code.
    gameplay.OnCommand("audio_apply", 0);
    EXPECT_EQ(voices.selected, std::vector<std::string>{"de"});
    EXPECT_EQ(prefs->GetAudioCode(), "de");
    options.RevertAll();
    // Refusing has to select the old language through the port again, not just put its code back.
    EXPECT_EQ(voices.selected, (std::vector<std::string>{"de", "en"}));
    EXPECT_EQ(prefs->GetAudioCode(), "en");
    // The object is local to the test, so the port has to be cleared before it goes out of scope.
    base::GamePort<prefs::VoiceLanguagePort>::Set(nullptr);
}

// Uses the plain front end fixture: no preferences actor, text database or converter is set up
// here.
class NoPreferencesTest : public FrontEndTest {};

TEST_F(NoPreferencesTest, WithoutThePreferencesActorTheScreenWorksAndTheSettingsStay) {
    base::Globals().prefs.controller = 1;
    base::Globals().prefs.subtitles = false;
    MakeFrontEnd();
    Frame();
    Request(Code::kOpenOptions);
    auto& options = ScreenOf<frontend::OptionScreen>(frontend::ScreenId::kOptions);
    // The screen may look for the actor but must not create it, since the lookup still finds
    // nothing after opening.
    EXPECT_EQ(base::GameSingleton<prefs::Preference>::Find(), nullptr) << "the screen does not make one";
    EXPECT_EQ(base::Globals().prefs.controller, 1);
    EXPECT_FALSE(options.GetGameplayWindow().GetTextRow());
    for (int tab = 0; tab < frontend::OptionScreen::kWindowCount; ++tab) {
        // The names stand in the order of the window indices, so the loop shows and paints each
        // window once.
        options.OnCommand(std::array{"sound", "gameplay", "video", "keyboard", "mouse", "pad"}[tab], 0);
        Frame();
    }
    frontend::VideoWindow& video = options.GetVideoWindow();
    // The aspect goes from 0 to 1 and texture quality from 2 to 1, and both are kept in the global
    // values. The step through the modes has nothing to move in.
    for (const char* command : {"wide_right", "mipleft", "right", "apply"}) video.OnCommand(command, 0);
    EXPECT_EQ(base::Globals().prefs.aspect, 1);
    EXPECT_EQ(base::Globals().prefs.textureQuality, 1);
    options.GetGameplayWindow().OnCommand("subtitle", 0);
    frontEnd->call("t", nullptr, "frontend_cancel");
    Frame();
    // Button 3 refuses the changes, as with the actor present.
    ScreenOf<frontend::MessageScreen>(frontend::ScreenId::kMessage).OnCommand("button", 3);
    Frame();
    // Subtitles were false at opening and on after the press, so the values to go back to were
    // taken from the globals and not from the actor.
    EXPECT_FALSE(base::Globals().prefs.subtitles);
    EXPECT_EQ(base::Globals().prefs.aspect, 0);
    EXPECT_EQ(base::Globals().prefs.textureQuality, 2);
    EXPECT_FALSE(frontEnd->IsOnStack(frontend::ScreenId::kOptions));
}

TEST(StickWidgetTest, TheStickTiltsThirtyDegreesAtFullDeflectionAndScalesWithItsSide) {
    // Clears the interface's drawing state, so that the widget finds nothing to load its models
    // with.
    gui::ResetGuiRender();
    const v3d_CUtilPtr<CmdConverter::InputEntry> first = new CmdConverter::InputEntry;
    first->value = 0.5f;
    // The widget takes two bindings, and either may be null. A null one reads as no deflection.
    const v3d_CUtilPtr<frontend::StickWidget> stick = new frontend::StickWidget(first.Get(), nullptr);
    EXPECT_FALSE(stick->HasModels()) << "no display state here: nothing to draw with";
    stick->SetPos({240.0f, 120.0f});
    stick->SetSize({22.8f, 40.0f});
    // Takes the deflections from the bindings' current values, here 0.5 and 0.
    stick->UseIdleDeflections();
    EXPECT_EQ(stick->GetFirstDeflection(), 0.5f);
    EXPECT_EQ(stick->GetSecondDeflection(), 0.0f) << "no second binding";
    stick->SetDeflections(1.0f, 0.0f);
    // Computes the transforms even though there are no models, which is what lets the rest be
    // checked without a display.
    stick->Paint(0.0f);
    const v3d_EngTranslQuatf& t = stick->GetStickTransf();
    // The centre (251.4, 140): X = 251.4 / 240 - 4/3, Y = 1 - 140 / 240.
    EXPECT_NEAR(t.t.x, 251.4f / 240.0f - 4.0f / 3.0f, 1e-6f);
    // The widget is placed in the x and z plane; y is the depth and stays 0.
    EXPECT_EQ(t.t.y, 0.0f);
    // The centre is half the size from the position: 120 + 20 = 140, which gives 1 - 0.5833 =
    // 0.4167.
    EXPECT_NEAR(t.t.z, 1.0f - 140.0f / 240.0f, 1e-6f);
    // The smaller side is 22.8: k is 0.29 exactly.
    const auto length = [](const v3d_CUtilQuat<float>& q) {
        // The scale is carried as the length of the rotation quaternion, so this length is the
        // scale factor k.
        return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    };
    EXPECT_NEAR(length(t.q), 0.29f, 1e-6f);
    EXPECT_NEAR(length(stick->GetBaseTransf().q), 0.29f, 1e-6f);
    // The stick's rotation differs from the base's by the tilt: 30 degrees about the first axis.
    const v3d_CUtilQuat<float> a = t.q * (1.0f / 0.29f);
    // Dividing by k gives unit quaternions, as the angle formula below needs.
    const v3d_CUtilQuat<float> b = stick->GetBaseTransf().q * (1.0f / 0.29f);
    // The dot product of two unit quaternions is the cosine of half the angle between them: for 30
    // degrees cos 15, about 0.966.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation, hence the absolute value. The minimum
    // keeps a rounding error above 1 out of acos.
    EXPECT_NEAR(2.0f * std::acos(std::min(std::fabs(dot), 1.0f)), std::numbers::pi_v<float> / 6.0f, 1e-5f);
    // 91.2 is 4 * 22.8. The scale grows with the square root of the side, so 0.29 * 2 = 0.58.
    stick->SetSize({91.2f, 91.2f});
    stick->Paint(0.0f);
    EXPECT_NEAR(length(stick->GetStickTransf().q), 0.58f, 1e-6f) << "four times the side, twice the scale";
}

}  // namespace
