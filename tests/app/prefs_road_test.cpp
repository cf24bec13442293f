// The preferences through the real program: the shell boots the sample with the preferences actor
// placed before the graphics actor, as the game lists it. A first start writes "prefs.dat" with the
// defaults and opens in their size; what the player changes then is written a few frames later, and
// a new process opens in the stored size with every setting back. Each start runs in a process of its
// own: this test program started again for that phase alone.

#include <gtest/gtest.h>

#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/prefs/preference.h"
#include "game/sound/sound_driver.h"
#include "mod/io/gfx_eng.h"
#include "phase_process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPreference =
    R"({ type "mod_engobj_zantor.preference" param { name "preference" extconfig_actor "display" } })";

class PrefsRoadTest : public ::testing::Test {
protected:
    PrefsRoadTest() {
        if (phases.InPhase()) return;
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        std::string& main = common["data/config/client/main.cdr"];
        // The sample makes the preferences after the graphics actor; here they come before it.
        const auto listed = main.find(kPreference);
        EXPECT_NE(listed, std::string::npos);
        if (listed != std::string::npos) main.erase(listed, std::string_view(kPreference).size());
        const std::string display = R"(res "data/config/client/display.qlm" } })";
        const auto at = main.find(display);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) main.insert(at + display.size(), std::string("\n    ") + kPreference);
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
            auto* prefs = dynamic_cast<Preference*>(Actor_FindByPath("preference", scope));
            if (prefs == nullptr) return check(false, "the tree lacks the preferences");
            check(fs::exists(PrefsFile()), "the first start writes prefs.dat");
            const auto [width, height] = ScreenSize(scope);
            check(width == 1024 && height == 768, "the first start opens in the default size, not " +
                                                      std::to_string(width) + "x" + std::to_string(height));
            Globals().prefs.fullscreen = false;
            Globals().prefs.subtitles = false;
            prefs->SetDisplaySize(1280, 720, 32);
            GetSoundEngState().userLevels[1] = 0.5f;
            prefs->callStr("test", nullptr, "set_menu_level_name", "meridel_menu");
            for (int frame = 0; frame < 5; ++frame) program.Frame();
        });
    ASSERT_EQ(first, 0);

    const int second = InNewProcess("second", [&](in_process::Program&, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        auto* prefs = dynamic_cast<Preference*>(Actor_FindByPath("preference", scope));
        if (prefs == nullptr) return check(false, "the tree lacks the preferences");
        const auto [width, height] = ScreenSize(scope);
        check(width == 1280 && height == 720,
              "the next start opens in the stored size, not " + std::to_string(width) + "x" + std::to_string(height));
        check(!Globals().prefs.fullscreen && !Globals().prefs.subtitles, "the settings are back");
        check(GetSoundEngState().userLevels[1] == 0.5f, "the music level is back");
        check(prefs->strCall("test", nullptr, "get_menu_level_name") == "meridel_menu", "the variable is back");
    });
    ASSERT_EQ(second, 0);
}
