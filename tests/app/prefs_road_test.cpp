// The preferences through the real program: the shell boots the sample as it is, the preferences
// set up before the graphics actor. A first start writes "prefs.dat" with the
// defaults and opens in their size; what the player changes then is written a few frames later, and
// a new process opens in the stored size with every setting back. Each start runs in a process of its
// own: this test program started again for that phase alone.

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/gui/text_database.h"
#include "game/input/cmd_converter.h"
#include "game/prefs/preference.h"
#include "game/sound/sound_driver.h"
#include "mod/io/gfx_eng.h"
#include "phase_process.h"

using input::CmdConverter;

namespace {

namespace fs = std::filesystem;

class PrefsRoadTest : public ::testing::Test {
protected:
    PrefsRoadTest() {
        // The first phase is a first start; each later one starts from the file the one before left.
        phases.SetStoredPrefs(StoredPrefs::AsOnDisk);
        if (phases.InPhase()) return;
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        // Bindings for the set-up: a second key entry in the keyboard's group, and a pad axis.
        std::string& input = common["data/config/client/gui/input.qlm"];
        const std::string row = R"(command_mapping { row "interaction" "key_use" "e" "keyboard")";
        const auto rows = input.find(row);
        EXPECT_NE(rows, std::string::npos);
        if (rows != std::string::npos) {
            input.insert(rows + row.size(), R"(
    row "toggle_inv" "key_inv" "q" "keyboard"
    row "move_axis_y" "pad_move_y" "ctrl_left_stick_y" "pad")");
        }
        const in_process::PackFiles level = in_process::FolderFiles(stage / "init");
        for (const auto& [name, files] : {std::pair{"common", common}, {"init", level}}) {
            std::string error;
            phases.Folder().WriteFile(std::string("bin/res/") + name + ".pak", in_process::PackBytes(files, &error));
            EXPECT_EQ(error, "") << name;
        }
    }

    int InNewProcess(const char* name, const Phase& phase) {
        return phases.InNewProcess(name, App_GameProgram(), phase);
    }

    /// The size the graphics driver draws in, 0 x 0 without one.
    static std::pair<int, int> ScreenSize(v3d_CFrmAdmin* scope) {
        auto* gfx = dynamic_cast<v3d_CModIoGfxEng*>(Actor_FindByPath("/client/io/gfx/gfxeng", scope));
        int width = 0, height = 0;
        if (gfx != nullptr && gfx->GetEngine() != nullptr) gfx->GetEngine()->GetScreenSize(width, height);
        return {width, height};
    }

    std::string PrefsFile() const { return phases.Root() + "/prefs.dat"; }

    PhaseRuns phases{"PrefsRoadTest", "VELMORA_PREFS_PHASE", "VELMORA_PREFS_FOLDER"};
};

}  // namespace

TEST_F(PrefsRoadTest, AFirstStartWritesTheFileAndTheNextOpensInTheStoredSizeWithTheSettingsBack) {
    if (!phases.InPhase()) {
        ASSERT_FALSE(fs::exists(PrefsFile()));
    }
    const int first =
        InNewProcess("first", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
            auto* prefs = dynamic_cast<prefs::Preference*>(Actor_FindByPath("preference", scope));
            if (prefs == nullptr) return check(false, "the tree lacks the preferences");
            check(fs::exists(PrefsFile()), "the first start writes prefs.dat");
            const auto [width, height] = ScreenSize(scope);
            check(width == 1024 && height == 768, "the first start opens in the default size, not " +
                                                      std::to_string(width) + "x" + std::to_string(height));
            base::Globals().prefs.fullscreen = false;
            base::Globals().prefs.subtitles = false;
            prefs->SetDisplaySize(1280, 720, 32);
            sound::GetSoundEngState().userLevels[1] = 0.5f;
            base::Globals().prefs.audioChannelConfig = 2;
            prefs->callStr("test", nullptr, "set_menu_level_name", "meridel_menu");
            for (int frame = 0; frame < 5; ++frame) program.Frame();
        });
    ASSERT_EQ(first, 0);

    const int second = InNewProcess("second", [&](in_process::Program&, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        auto* prefs = dynamic_cast<prefs::Preference*>(Actor_FindByPath("preference", scope));
        if (prefs == nullptr) return check(false, "the tree lacks the preferences");
        const auto [width, height] = ScreenSize(scope);
        check(width == 1280 && height == 720,
              "the next start opens in the stored size, not " + std::to_string(width) + "x" + std::to_string(height));
        check(!base::Globals().prefs.fullscreen && !base::Globals().prefs.subtitles, "the settings are back");
        check(sound::GetSoundEngState().userLevels[1] == 0.5f, "the music level is back");
        check(prefs->GetAudioChannelConfig() == 2, "the speaker configuration is back");
        // Without a sound device (as under Xvfb) no driver opens; with one, it opens in the stored setting.
        const sound::SoundEngState& sound = sound::GetSoundEngState();
        check(sound.primary == nullptr || sound.speakerConfiguration == 2,
              "the sound engine opens with the stored speakers, not " + std::to_string(sound.speakerConfiguration));
        check(prefs->strCall("test", nullptr, "get_menu_level_name") == "meridel_menu", "the variable is back");
    });
    ASSERT_EQ(second, 0);
}

TEST_F(PrefsRoadTest, BindingsAndTheTextLanguageSurvivePrefsDatAndAnUnknownLanguageFallsBack) {
    const int first = InNewProcess("bind", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        auto* prefs = dynamic_cast<prefs::Preference*>(Actor_FindByPath("preference", scope));
        if (prefs == nullptr) return check(false, "the tree lacks the preferences");
        CmdConverter* converter = CmdConverter::GetInstance();
        CmdConverter::InputEntry* use = converter->FindCommandEntry("key_use");
        CmdConverter::InputEntry* inv = converter->FindCommandEntry("key_inv");
        CmdConverter::InputEntry* axis = converter->FindCommandEntry("pad_move_y");
        if (use == nullptr || inv == nullptr || axis == nullptr) return check(false, "the entries are missing");
        // "q" for "use": the inventory's entry in the same group lets it go.
        converter->BeginCapture(use, 0, false);
        converter->callInt("input", nullptr, "q", 1);
        converter->callInt("input", nullptr, "q", 0);
        check(use->input == "q", "use is bound to q, not " + std::string(use->input.View()));
        check(inv->input.IsEmpty(), "the conflicting entry is unbound");
        // The right stick pushed back and held for two seconds of frames takes the axis.
        converter->BeginCapture(axis, 1, true);
        converter->callFloat("input", nullptr, "ctrl_right_stick_y", -0.9f);
        for (int frame = 0; frame < 60 && axis->input != "ctrl_right_stick_y"; ++frame) program.Frame(20);
        check(axis->input.IsEmpty() || axis->input == "ctrl_left_stick_y", "not before two seconds");
        for (int frame = 0; frame < 60; ++frame) program.Frame(20);
        check(axis->input == "ctrl_right_stick_y", "the held stick is bound, not " + std::string(axis->input.View()));
        prefs->SetTextCode("de");
        // The option screen writes the file when the player leaves it.
        check(prefs->SaveFile(), "prefs.dat written");
    });
    ASSERT_EQ(first, 0);

    const int second = InNewProcess("bound", [&](in_process::Program&, v3d_CFrmAdmin*, PhaseChecks& check) {
        CmdConverter* converter = CmdConverter::GetInstance();
        const CmdConverter::InputEntry* use = converter->FindCommandEntry("key_use");
        const CmdConverter::InputEntry* inv = converter->FindCommandEntry("key_inv");
        const CmdConverter::InputEntry* axis = converter->FindCommandEntry("pad_move_y");
        if (use == nullptr || inv == nullptr || axis == nullptr) return check(false, "the entries are missing");
        check(use->input == "q", "the rebinding is back, not " + std::string(use->input.View()));
        check(inv->input.IsEmpty(), "and the unbound entry stays unbound");
        check(axis->input == "ctrl_right_stick_y", "the captured axis is back, not " + std::string(axis->input.View()));
        check(gui::TextDatabase::GetLanguage() == "de",
              "the texts start in German, not " + gui::TextDatabase::GetLanguage());
    });
    ASSERT_EQ(second, 0);

    // A language the text file lacks, as an older or edited file may name, falls back to the default.
    if (!phases.InPhase()) {
        std::string text;
        {
            std::ifstream in(PrefsFile(), std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const auto at = text.find("\"de\"");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, 4, "\"xx\"");
        std::ofstream(PrefsFile(), std::ios::binary) << text;
    }
    const int third = InNewProcess("unknown", [&](in_process::Program&, v3d_CFrmAdmin*, PhaseChecks& check) {
        check(gui::TextDatabase::GetLanguage() == "en",
              "the default language, not " + gui::TextDatabase::GetLanguage());
        check(CmdConverter::GetInstance()->FindCommandEntry("key_use")->input == "q", "the bindings still read");
    });
    ASSERT_EQ(third, 0);
}
