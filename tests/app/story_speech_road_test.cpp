// Speech in the real program, in this process (sample_run.h), on the test's clock of 20 ms a frame: a
// line whose voice does not open (no pack holds its file) is timed by its text, 3 s and a quarter second
// a blank, with its subtitle shown meanwhile, so a script that waits for it goes on; the same line with
// a voice of the sample's voice pack, on a sound device, ends with its voice instead; a skip ends the
// line at once; and loading a save while a line plays leaves no subtitle and no playing speech.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/game/modules.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/sound/voice_streams.h"
#include "game/story/script_object.h"
#include "game/story/speech.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "game/world/save_game_manager.h"
#include "platform/audio/output.h"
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

/// The speech, the script that plays it, and a save-game manager of the test's own beside the root's,
/// whose saves lie in the test's folder.
std::string SpeechActors(const std::string& saves, const char* wave) {
    return R"(
  { type "mod_engobj_zantor.speech" param { id 172001 dispatcher "" can_skip 1
      subtitles { actor_id -1 actor_name -1 text )" +
           std::to_string(kLineText) + R"( wavefile ")" + wave + R"(" } } }
  { type "mod_engobj_zantor.scriptobject" param { id 172002 res "data/scripts/speak.qlm" runflag "noautostart" } }
  { type "mod_engobj_zantor.savegamemanager" param { name "speech_saves" version 9 allowed_versions 9
      saves_folder ")" +
           saves + R"(" actors_paths "objectmanager" } }
)";
}

Files SpeechLevel(const std::string& saves, const char* wave) {
    std::string moving = ReadFile(fs::path(VELMORA_SAMPLE) / "init/data/config/client/moving/moving.cdr");
    const auto end = moving.rfind('}');
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos) moving.insert(end, SpeechActors(saves, wave));
    return {{"data/config/client/moving/moving.cdr", Bytes(moving)}, {"data/scripts/speak.qlm", Bytes(kSpeakScript)}};
}

int IntOf(int variable) {
    int value = 0;
    world::GameState::Get()->vars.ints.Get(variable, value);
    return value;
}

/// As `OpenPacks`, with the voice packs of English found as the program finds them and the game's ports
/// to the packs connected.
void OpenVoicedPacks() {
    OpenPacks();
    PackFile_ScanVoiceLanguages();
    PackFile_SelectVoiceLanguage("en");
    sound::Stream_SetVoiceFinder(
        [](std::string_view name, const platform::File* inPack) -> std::optional<sound::VoiceEntry> {
            for (const VoicePack& voice : PackFile_GetVoicePacks()) {
                if (inPack != nullptr && &voice.pack->file != inPack) continue;
                if (const auto span = voice.index.Find(name))
                    return sound::VoiceEntry{&voice.pack->file, span->offset, span->size};
            }
            return std::nullopt;
        });
    zt_ConnectGamePorts();
}

class StorySpeechRoadTest : public Fixture {
protected:
    bool StartSpeaking() {
        saves.WriteFile("velmora_07.sav",
                        "version 9 hasbitmap 0 date 1767000000 chapter 0.0 locnameid -1 descid -1\n"
                        "actors { name \"objectmanager\" data { } }\n");
        packs = std::make_unique<SamplePacks>(SpeechLevel(saves.Root(), wave));
        if (voiced)
            fs::copy_file(fs::path(VELMORA_PROGRAM).parent_path() / "bin" / "res" / "vox_en_00.pak",
                          fs::path(packs->Dir()) / "vox_en_00.pak");
        if (!Start(*packs)) return false;
        base::Globals().prefs.subtitles = true;
        Frames(3);
        script = dynamic_cast<story::ScriptObject*>(world::ObjectManager::Get()->GetObject(172002));
        speech = dynamic_cast<story::Speech*>(world::ObjectManager::Get()->GetObject(kSpeechId));
        if (script == nullptr || speech == nullptr) return false;
        script->StartScript();
        return true;
    }

    /// The line's voice file: by default one that no pack holds.
    const char* wave = "vox/nowhere.mp3";
    bool voiced = false;
    TempDir saves;
    std::unique_ptr<SamplePacks> packs;
    story::ScriptObject* script = nullptr;
    story::Speech* speech = nullptr;
};

}  // namespace

TEST_F(StorySpeechRoadTest, ALineWithoutItsVoiceIsTimedByItsTextWithItsSubtitleShown) {
    ASSERT_TRUE(StartSpeaking());
    const v3d_CUtilStr text = base::Texts().GetText(kLineText);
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
        if (base::Subtitles().GetShownSubtitle() != 0) ++subtitled;
        if (IntOf(100980) > 0) released = frame;
    }
    EXPECT_NEAR(released, expected, 2) << "a line of " << blanks << " blanks: " << chars;
    EXPECT_NEAR(subtitled, expected, 2) << "the subtitle shows while the line is timed";
    EXPECT_EQ(base::Subtitles().GetShownSubtitle(), 0);
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}

TEST_F(StorySpeechRoadTest, ASkipEndsTheLineAtOnce) {
    ASSERT_TRUE(StartSpeaking());
    Frames(20);
    EXPECT_NE(base::Subtitles().GetShownSubtitle(), 0);
    EXPECT_EQ(IntOf(100980), 0);
    speech->call("test", nullptr, "skip_speech");
    Frames(3);
    EXPECT_EQ(IntOf(100980), 1) << "the waiting script went on";
    EXPECT_EQ(base::Subtitles().GetShownSubtitle(), 0);
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}

TEST_F(StorySpeechRoadTest, LoadingDuringALineLeavesNoSubtitleAndNoPlayingSpeech) {
    ASSERT_TRUE(StartSpeaking());
    Frames(20);
    ASSERT_NE(base::Subtitles().GetShownSubtitle(), 0);
    auto* manager = dynamic_cast<world::SaveGameManager*>(Actor("/client/speech_saves"));
    ASSERT_NE(manager, nullptr);
    manager->callInt("test", nullptr, "load", 7);
    Frames(10);
    EXPECT_EQ(manager->GetRequest(), world::SaveGameManager::Request::None);
    EXPECT_EQ(base::Subtitles().GetShownSubtitle(), 0) << "the subtitle stayed behind";
    EXPECT_FALSE(script->GetRunner().HasContexts()) << "the loaded script had no context";
    // Long past the line's end nothing shows it again.
    Frames(300);
    EXPECT_EQ(base::Subtitles().GetShownSubtitle(), 0);
    EXPECT_EQ(IntOf(100980), 0);
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}

namespace {

/// With a sound device (the loop-back output, rendered each frame) and the sample's English voice pack.
class StorySpeechVoicedRoadTest : public StorySpeechRoadTest {
protected:
    StorySpeechVoicedRoadTest() {
        m_program.hooks = App_GameProgram().hooks;
        m_program.openPacks = OpenVoicedPacks;
        wave = "speech/sample/who_goes.mp3";
        voiced = true;
    }
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(platform::audio::OpenOutput(platform::audio::OutputKind::Loopback));
    }
    void TearDown() override {
        Stop();
        sound::Stream_SetVoiceFinder({});
        platform::audio::CloseOutput();
    }
};

}  // namespace

TEST_F(StorySpeechVoicedRoadTest, AVoicedLineEndsWithItsVoiceNotWithItsTextsTime) {
    ASSERT_TRUE(StartSpeaking());
    const v3d_CUtilStr text = base::Texts().GetText(kLineText);
    int blanks = 0;
    for (char c : text.View()) blanks += c == ' ' ? 1 : 0;
    const int textFrames = static_cast<int>((3.0f + 0.25f * static_cast<float>(blanks)) * 1000.0f / kFrameMs);
    std::vector<float> out(44100 * kFrameMs / 1000 * 2);
    int released = -1;
    int subtitled = 0;
    // The voice is read by a thread, which a busy machine may run late: the frames wait a little for it.
    for (int frame = 0; frame < 1500 && released < 0; ++frame) {
        Frames(1);
        platform::audio::RenderOutput(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (base::Subtitles().GetShownSubtitle() != 0) ++subtitled;
        if (IntOf(100980) > 0) released = frame;
    }
    // "Who goes there?" lasts about a second.
    EXPECT_GT(released, 10) << "the line ended before its voice could play";
    EXPECT_LT(released, textFrames - 40) << "the line waited for its text's time, not for its voice";
    EXPECT_GE(subtitled, released - 1);
    EXPECT_EQ(base::Subtitles().GetShownSubtitle(), 0);
    for (const auto& e : m_rec.errors) ADD_FAILURE() << e.msg.FormatText().View();
}
