// Speech in the real program, in this process (sample_run.h), on the test's clock of 20 ms a frame: a
// line whose voice does not open (no pack holds its file) is timed by its text, 3 s and a quarter second
// a blank, with its subtitle shown meanwhile, so a script that waits for it goes on; a skip ends the
// line at once; and loading a save while a line plays leaves no subtitle and no playing speech.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/story/script_object.h"
#include "game/story/speech.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "game/world/save_game_manager.h"
#include "platform/temp_dir.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

constexpr int kSpeechId = 172001;
/// The text id of the sample's interface text 26 (interface texts are 100000 + their number), a line
/// of several words.
constexpr int kLineText = 100026;

// Plays the speech and waits for it, then counts in 100980.
constexpr const char* kSpeakScript = R"(script { name "speak" commands
    { id 100001 cmdtype "start" next "100002" }
    { id 100002 cmdtype "playspeech" speechid "172001" wait 1 canskip 1 next "100003" }
    { id 100003 cmdtype "addint" variable "100980" value 1.0 next "100004" }
    { id 100004 cmdtype "delay" delay 1000.0 next "" } })";

std::string SpeechActors(const std::string& saves) {
    return R"(
  { type "mod_engobj_zantor.gamestate" param { name "gamestate" } }
  { type "mod_engobj_zantor.objectmanager" param { name "objectmanager" } }
  { type "mod_engobj_zantor.speech" param { id 172001 dispatcher "" can_skip 1
      subtitles { actor_id -1 actor_name -1 text )" +
           std::to_string(kLineText) + R"( wavefile "vox/nowhere.mp3" } } }
  { type "mod_engobj_zantor.scriptobject" param { id 172002 res "data/scripts/speak.qlm" runflag "noautostart" } }
  { type "mod_engobj_zantor.savegamemanager" param { name "savegame_manager" version 9 allowed_versions 9
      saves_folder ")" +
           saves + R"(" actors_paths "objectmanager" } }
  { type "mod_core.oninit" param { target "objectmanager" cmd "start" } }
)";
}

Files SpeechLevel(const std::string& saves) {
    std::string moving = ReadFile(fs::path(VELMORA_SAMPLE) / "init/data/config/client/moving/moving.cdr");
    const auto end = moving.rfind('}');
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos) moving.insert(end, SpeechActors(saves));
    return {{"data/config/client/moving/moving.cdr", Bytes(moving)}, {"data/scripts/speak.qlm", Bytes(kSpeakScript)}};
}

/// The common pack again, its dispatcher routing the graphics driver's question that the save-game
/// manager's thumbnails ask.
std::string WriteCommonPack(const std::string& dir) {
    const fs::path folder = fs::path(VELMORA_SAMPLE) / "common";
    PackWriter writer;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        std::string bytes = ReadFile(entry.path());
        if (name == "data/config/client/main.cdr") {
            const std::string route = R"({ cmds "end_render" "store_next_screenshot" "update_info" targets "gfxeng" })";
            const auto at = bytes.find(route);
            if (at == std::string::npos) return "main.cdr has no route for the graphics driver";
            bytes.replace(
                at, route.size(),
                R"({ cmds "end_render" "store_next_screenshot" "update_info" "get_gfxengobj" targets "gfxeng" })");
        }
        writer.Add(name, Bytes(bytes));
    }
    const PackImage image = writer.Build();
    if (!image.error.empty()) return image.error;
    std::ofstream(fs::path(dir) / "common.pak", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    return "";
}

int IntOf(int variable) {
    int value = 0;
    GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

class StorySpeechRoadTest : public Fixture {
protected:
    bool StartSpeaking() {
        saves.WriteFile("velmora_07.sav",
                        "version 9 hasbitmap 0 date 1767000000 chapter 0.0 locnameid -1 descid -1\n"
                        "actors { name \"objectmanager\" data { } }\n");
        packs = std::make_unique<SamplePacks>(SpeechLevel(saves.Root()));
        const std::string error = WriteCommonPack(packs->Dir());
        EXPECT_EQ(error, "");
        if (!error.empty() || !Start(*packs)) return false;
        Globals().prefs.subtitles = true;
        Frames(3);
        script = dynamic_cast<ScriptObject*>(ObjectManager::Get()->GetObject(172002));
        speech = dynamic_cast<Speech*>(ObjectManager::Get()->GetObject(kSpeechId));
        if (script == nullptr || speech == nullptr) return false;
        script->StartScript();
        return true;
    }

    TempDir saves;
    std::unique_ptr<SamplePacks> packs;
    ScriptObject* script = nullptr;
    Speech* speech = nullptr;
};

}  // namespace

TEST_F(StorySpeechRoadTest, ALineWithoutItsVoiceIsTimedByItsTextWithItsSubtitleShown) {
    ASSERT_TRUE(StartSpeaking());
    const v3d_CUtilStr text = Texts().GetText(kLineText);
    const std::string_view chars = text.View();
    ASSERT_FALSE(chars.empty());
    ASSERT_FALSE(chars.ends_with("...") || chars.ends_with("--")) << chars;
    int blanks = 0;
    for (char c : chars) blanks += c == ' ' ? 1 : 0;
    const float seconds = 3.0f + 0.25f * static_cast<float>(blanks);
    const int expected = static_cast<int>(std::lround(seconds * 1000.0f / static_cast<float>(kFrameMs)));

    int released = -1;
    int subtitled = 0;
    for (int frame = 0; frame < expected + 50 && released < 0; ++frame) {
        Frames(1);
        if (Subtitles().GetShownSubtitle() != 0) ++subtitled;
        if (IntOf(100980) > 0) released = frame;
    }
    EXPECT_NEAR(released, expected, 2) << "a line of " << blanks << " blanks: " << chars;
    EXPECT_NEAR(subtitled, expected, 2) << "the subtitle shows while the line is timed";
    EXPECT_EQ(Subtitles().GetShownSubtitle(), 0);
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}

TEST_F(StorySpeechRoadTest, ASkipEndsTheLineAtOnce) {
    ASSERT_TRUE(StartSpeaking());
    Frames(20);
    EXPECT_NE(Subtitles().GetShownSubtitle(), 0);
    EXPECT_EQ(IntOf(100980), 0);
    speech->call("test", nullptr, "skip_speech");
    Frames(3);
    EXPECT_EQ(IntOf(100980), 1) << "the waiting script went on";
    EXPECT_EQ(Subtitles().GetShownSubtitle(), 0);
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}

TEST_F(StorySpeechRoadTest, LoadingDuringALineLeavesNoSubtitleAndNoPlayingSpeech) {
    ASSERT_TRUE(StartSpeaking());
    Frames(20);
    ASSERT_NE(Subtitles().GetShownSubtitle(), 0);
    auto* manager = dynamic_cast<SaveGameManager*>(Actor("/client/savegame_manager"));
    ASSERT_NE(manager, nullptr);
    manager->callInt("test", nullptr, "load", 7);
    Frames(10);
    EXPECT_EQ(manager->GetRequest(), SaveGameManager::Request::None);
    EXPECT_EQ(Subtitles().GetShownSubtitle(), 0) << "the subtitle stayed behind";
    EXPECT_FALSE(script->GetRunner().HasContexts()) << "the loaded script had no context";
    // Long past the line's end nothing shows it again.
    Frames(300);
    EXPECT_EQ(Subtitles().GetShownSubtitle(), 0);
    EXPECT_EQ(IntOf(100980), 0);
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}
