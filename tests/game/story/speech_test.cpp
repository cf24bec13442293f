// Speech against recording voice slots and a recording subtitle display: lines timed by their text or
// by their voice, the subtitle, the conversation log, skipping, the dispatcher's registration, a
// second speech of the same speaker, loading in mid-line, and the lip track's weights.
#include <map>
#include <set>

#include "conversation_fixture.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/story/lip_sync.h"
#include "game/story/speech.h"
#include "platform/clock.h"
#include "support/mutation.h"

namespace {

// The id of the fixture's main character, and the key under which the voiced-line test finds the
// conversation log.
constexpr int kMain = 550869452;

/// Voice slots: the listed files open (slot 1, 2, ... in turn) and play until the test stops them.
class RecordingVoices final : public base::VoicePort {
public:
    int Open(const v3d_CUtilStr& file, v3d_CEngPos* pos, float dry, float wet, int /*voice*/, bool plain) override {
        // Recorded before the lookup, so an attempt that fails is listed too. The entry is the
        // file, " at" if a position was given, " plain" if that flag is set, then dry and wet with
        // the six decimals of std::to_string, as in "vox/missing.mp3 plain 1.000000 0.200000".
        opened.push_back(std::string(file.View()) + (pos != nullptr ? " at" : "") + (plain ? " plain" : "") + " " +
                         std::to_string(dry) + " " + std::to_string(wet));
        const auto found = tracks.find(std::string(file.View()));
        if (found == tracks.end()) return -1;
        // The size already includes this attempt, so the first one gives 1 + 1 % 4 = slot 2,
        // followed by 3, 4, 1 and 2 again. Failed attempts advance the count as well.
        const int slot = 1 + static_cast<int>(opened.size()) % 4;
        playing[slot] = found->second;
        return slot;
    }
    void Close(int slot) override {
        // Only a slot that was still playing is noted. Closing one whose voice has ended by
        // itself, or closing twice, leaves the list as it is.
        if (playing.erase(slot) != 0) closed.push_back(slot);
    }
    bool IsPlaying(int slot) override { return playing.contains(slot); }
    std::span<const std::uint32_t> GetLipSync(int slot) override {
        const auto found = playing.find(slot);
        // The span points into the entry of the playing map, so it is valid only until that slot
        // is closed, finished or reused.
        return found != playing.end() ? std::span<const std::uint32_t>(found->second)
                                      : std::span<const std::uint32_t>();
    }
    /// The voice ends by itself.
    void Finish(int slot) { playing.erase(slot); }

    std::map<std::string, std::vector<std::uint32_t>> tracks;
    std::map<int, std::vector<std::uint32_t>> playing;
    std::vector<std::string> opened;
    std::vector<int> closed;
};

// Keeps the text on display and numbers each one shown from 1 up. Number 0 means that nothing is
// shown, which is also the answer after showing an empty text, because the text itself is the
// test.
class RecordingSubtitles final : public base::SubtitlePort {
public:
    int ShowSubtitle(const v3d_CUtilStr& text, float /*time*/, std::uint32_t /*color*/) override {
        shown = std::string(text.View());
        return ++number;
    }
    int GetShownSubtitle() override { return shown.empty() ? 0 : number; }
    void HideSubtitle() override {
        shown.clear();
        ++hides;
    }
    std::string shown;
    int number = 0;
    int hides = 0;
};

class MainCharacterStub final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return character; }
    v3d_CFrmActor* character = nullptr;
};

/// A data object standing for a character of the id.
class StubCharacter final : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
};

// Kept outside the fixture because the tick source is a plain function without an object. The
// value outlives a test, so a test that depends on the time sets it first.
std::uint32_t s_ticks = 0;
std::uint32_t Ticks() {
    return s_ticks;
}

// Puts the recording ports, the tick source and a main character in place around each test. Time
// moves only by explicit calls: Manager()->Action gives the scripts their turn, Action steps a
// single speech, and a conversation is moved by its own Update.
class SpeechTest : public ConversationTest {
protected:
    SpeechTest() {
        base::GamePort<base::VoicePort>::Set(&voices);
        base::GamePort<base::SubtitlePort>::Set(&subtitles);
        base::GamePort<base::MainCharacterPort>::Set(&main);
        platform::SetTickSource(&Ticks);
        hero = new StubCharacter;
        hero->InitActor(scope.Get(), QlmText("id " + std::to_string(kMain)).Get());
        // The port only borrows this pointer; the hero member keeps the object alive.
        main.character = hero.Get();
        Manager()->Start();
    }
    ~SpeechTest() override {
        // The ports hold addresses of this fixture's members, so they are cleared here, while
        // those members still exist.
        platform::SetTickSource(nullptr);
        base::GamePort<base::VoicePort>::Clear(&voices);
        base::GamePort<base::SubtitlePort>::Clear(&subtitles);
        base::GamePort<base::MainCharacterPort>::Clear(&main);
    }

    // Here lines is one or more brace blocks, one per spoken line, appended as the value of
    // "subtitles". The result is null if the config does not give a Speech.
    story::Speech* AddSpeech(int id, std::string_view lines, bool canSkip = false) {
        const std::string config = "id " + std::to_string(id) + " dispatcher \"dispatch\" can_skip " +
                                   (canSkip ? "1" : "0") + " subtitles " + std::string(lines);
        return dynamic_cast<story::Speech*>(Make("speech", config, "speech").Get());
    }
    /// Steps of dt until the speech has ended, at most 200.
    static int FramesUntilEnd(story::Speech& speech, float dt) {
        int frames = 0;
        // The cap ends the loop for a speech that never finishes; the caller's comparison then
        // fails with 200 instead of hanging.
        while (speech.IsActive() && frames < 200) {
            speech.Action(dt);
            ++frames;
        }
        return frames;
    }

    RecordingVoices voices;
    RecordingSubtitles subtitles;
    MainCharacterStub main;
    v3d_CUtilPtr<StubCharacter> hero;
};

TEST_F(SpeechTest, ALineWithoutVoiceIsTimedByItsText) {
    texts.words = {{100601, "one two three four five"}, {100602, "alone"}, {100603, "so--"}, {100604, "so..."}};
    const struct {
        const char* line;
        // For one word the line takes 3.0 s and the pause 0.5 s, which is 3.5 / 0.25 = 14 steps,
        // and one more makes 15. Without the pause it is 12 + 1 = 13.
        int frames;
    } cases[] = {
        // (line time + pause) / 0.25 s, and the frame in which the pause runs out.
        {"{ text 100601 }", 19},                               // 4.0 s + 0.5
        {"{ text 100602 }", 15},                               // 3.0 s + 0.5
        {"{ text 100999 }", 15},                               // an unknown text: empty, 3.0 s
        {"{ text 100603 }", 13},                               // no pause after "--"
        {"{ text 100604 }", 19},                               // a second more after "..."
        {"{ text 100602 wavefile \"vox/missing.mp3\" }", 15},  // the voice does not open
        {"{ text 100602 wavefile \"vox/missing.mp3\" voice_pos 1 actor_id 100400 }", 15},
    };
    int id = 100500;
    for (const auto& c : cases) {
        story::Speech* speech = AddSpeech(++id, c.line);
        ASSERT_NE(speech, nullptr);
        // Set before the start, so that the pause after the line is the same known 0.5 s in each
        // case.
        speech->SetDelayToNext(0.5f);
        speech->call("t", nullptr, "execute");
        EXPECT_TRUE(speech->IsActive()) << c.line;
        EXPECT_EQ(speech->GetVoiceStream(), -1) << c.line;
        EXPECT_EQ(FramesUntilEnd(*speech, 0.25f), c.frames) << c.line;
    }
    // The two attempts differ by voice_pos: without it the voice is plain with a wet level of 0.2,
    // with voice_pos 1 it is not plain and the level is 0.25. The second has no " at", as no
    // position was passed.
    EXPECT_EQ(voices.opened, (std::vector<std::string>{"vox/missing.mp3 plain 1.000000 0.200000",
                                                       "vox/missing.mp3 1.000000 0.250000"}))
        << "a voice of a missing speaker is the main character's, which has no position here";
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

TEST_F(SpeechTest, ScriptsPlayASpeechWithTheirSkipPermissionAndWaitForItsEnd) {
    texts.words = {{100602, "alone"}};
    // The speech itself is made with can_skip 0, so the true seen after the script has started it
    // comes from the script command.
    story::Speech* speech = AddSpeech(100501, "{ text 100602 } { text 100602 }");
    ASSERT_NE(speech, nullptr);
    AddScript(101710, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                  "id 100002 cmdtype \"playspeech\" speechid \"100501\" next \"100003\" wait 1",
                                  "id 100003 cmdtype \"setint\" variable \"100990\" newvalue 1.0 next \"\""}));
    Manager()->Action(0.25f);
    EXPECT_TRUE(speech->IsActive());
    EXPECT_TRUE(speech->CanSkip()) << "\"canskip\" defaults to true";
    int index = speech->GetIndex();
    int frames = 0;
    while (speech->IsActive() && frames < 80) {
        // The script is asked before the speech takes its step. The speech therefore ends after
        // the script's last look at it, and the variable is still 0 when the loop is left.
        Manager()->Action(0.25f);
        speech->Action(0.25f);
        if (speech->IsActive()) {
            // A script that started the speech again on each turn while waiting would throw the
            // index back to 0 in the second line.
            EXPECT_GE(speech->GetIndex(), index) << "started once";
        }
        index = speech->GetIndex();
        ++frames;
    }
    EXPECT_FALSE(speech->IsActive());
    EXPECT_EQ(StoryInt(100990), 0);
    Manager()->Action(0.25f);
    EXPECT_EQ(StoryInt(100990), 1) << "goes on in the frame after the speech ended";

    // Plays the same speech again with the opposite settings. CanSkip has to turn false, which
    // shows that the permission is taken from each start and not kept from the one before.
    AddScript(101711, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                  "id 100002 cmdtype \"playspeech\" speechid \"100501\" next \"100003\" wait 0 "
                                  "canskip 0",
                                  "id 100003 cmdtype \"setint\" variable \"100990\" newvalue 2.0 next \"\""}));
    Manager()->Action(0.25f);
    EXPECT_TRUE(speech->IsActive());
    EXPECT_FALSE(speech->CanSkip());
    EXPECT_EQ(StoryInt(100990), 2) << "without wait it goes on at once";
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

TEST_F(SpeechTest, AVoicedLineShowsItsSubtitleIsLoggedAndCanBeSkipped) {
    story::ConversationLog* log = AddConversationLog();
    // Both files need an entry, or Open would refuse them; an empty track still plays. In 0x200 |
    // 3 the low four bits are viseme 3, and 0x200 is the weight 32 shifted up by four.
    voices.tracks["vox/a.mp3"] = {0x200u | 3u, 0x200u | 3u};
    voices.tracks["vox/b.mp3"] = {};
    story::Speech* speech = AddSpeech(100501,
                                      "{ actor_id 100400 actor_name 100701 text 100602 wavefile \"vox/a.mp3\" }"
                                      "{ actor_id 100400 actor_name 100701 text 100603 wavefile \"vox/b.mp3\" }",
                                      true);
    ASSERT_NE(speech, nullptr);
    ASSERT_EQ(speech->GetVoiceStream(), -1);
    ASSERT_EQ(speech->GetSubtitleNumber(), -1);
    speech->SetDelayToNext(0.15f);
    speech->Start();
    // Take also empties the record. The later Take finds nothing but the clearing message, so
    // moving on to the second line does not register the speech again.
    EXPECT_EQ(dispatch->Take(), std::vector<std::string>{"set_active_speech actor"});
    const int first = speech->GetVoiceStream();
    EXPECT_GE(first, 0);
    EXPECT_EQ(subtitles.shown, "t100602");
    EXPECT_EQ(speech->GetSubtitleNumber(), subtitles.number);
    // These are 10 s, well beyond the 3 s after which a one-word line without a voice would move
    // on.
    for (int frame = 0; frame < 100; ++frame) speech->Action(0.1f);
    EXPECT_EQ(speech->GetIndex(), 0) << "a voice holds its line while it plays";

    // The skip reads its time from the tick source, so the value has to be there before the call.
    s_ticks = 123456;
    speech->call("t", nullptr, "skip_speech");
    EXPECT_EQ(base::Globals().lastSkipTime, 123456u);
    EXPECT_EQ(voices.closed, std::vector<int>{first});
    EXPECT_EQ(speech->GetIndex(), 1);
    EXPECT_EQ(subtitles.shown, "t100603");

    // The second voice ends by itself; the pause of 0.15 s runs out in the next frame.
    speech->Action(0.1f);
    voices.Finish(speech->GetVoiceStream());
    speech->Action(0.1f);
    EXPECT_EQ(speech->GetVoiceStream(), -1);
    EXPECT_TRUE(speech->IsActive());
    speech->Action(0.1f);
    EXPECT_FALSE(speech->IsActive());
    EXPECT_TRUE(subtitles.shown.empty());
    EXPECT_EQ(dispatch->Take(), std::vector<std::string>{"clear_active_speech"});

    // Both lines are found under the main character's id, although their actor_id is 100400. An
    // entry pairs the line's actor_name with its text id, and the older line has index 0.
    const story::ConversationLog::Ring* ring = log->GetLog(kMain);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->GetCount(), 2);
    EXPECT_EQ(ring->GetEntry(0), (story::ConversationLog::Entry{100701, 100602}));
    EXPECT_EQ(ring->GetEntry(1), (story::ConversationLog::Entry{100701, 100603}));
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

TEST_F(SpeechTest, ASecondSpeechOfTheSameSpeakerOrSubtitleEndsTheFirst) {
    story::Speech* a = AddSpeech(100501, "{ actor_id 100400 text 100602 }");
    story::Speech* b = AddSpeech(100502, "{ actor_id 100400 text 100603 }");
    story::Speech* c = AddSpeech(100503, "{ actor_id 100410 text 100604 }");
    // Has a speaker of its own and shows no subtitle, so it shares neither of the two things over
    // which one speech ends another.
    story::Speech* quiet = AddSpeech(100504, "{ actor_id 100420 text 100605 subtitles 0 }");
    a->Start();
    b->Start();
    EXPECT_FALSE(a->IsActive()) << "the same speaker";
    EXPECT_TRUE(b->IsActive());
    c->Start();
    EXPECT_FALSE(b->IsActive()) << "another speaker's subtitle takes the display";
    EXPECT_EQ(subtitles.shown, "t100604");
    quiet->Start();
    EXPECT_TRUE(c->IsActive()) << "a line without subtitle leaves the display alone";
    EXPECT_EQ(subtitles.shown, "t100604");
    // The last speech to start was the quiet one, but the text on display belongs to c, so ending
    // c is what empties it.
    c->call("t", nullptr, "break");
    EXPECT_FALSE(c->IsActive());
    EXPECT_TRUE(subtitles.shown.empty());
}

TEST_F(SpeechTest, LoadingDuringALineLeavesNoSubtitleVoiceOrRegistrationBehind) {
    voices.tracks["vox/a.mp3"] = {0x200u | 3u};
    story::Speech* speech = AddSpeech(100501, "{ actor_id 100400 text 100602 wavefile \"vox/a.mp3\" }", true);
    speech->Start();
    speech->Action(0.1f);
    ASSERT_FALSE(subtitles.shown.empty());
    // Drops the message of the start, so that the next Take holds only what the load itself sends.
    dispatch->Take();
    speech->Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(1)));
    EXPECT_FALSE(speech->IsActive());
    EXPECT_TRUE(subtitles.shown.empty());
    EXPECT_TRUE(voices.playing.empty()) << "the voice is closed";
    EXPECT_EQ(speech->GetVoiceStream(), -1);
    EXPECT_EQ(dispatch->Take(), std::vector<std::string>{"clear_active_speech"});
    // One more step after the load: a speech that kept its old line would put the text up again
    // here.
    speech->Action(0.1f);
    EXPECT_TRUE(subtitles.shown.empty()) << "nothing comes back";

    // Without a subtitle preference nothing is shown, and the line is still logged and timed.
    base::Globals().prefs.subtitles = false;
    speech->Start();
    EXPECT_TRUE(subtitles.shown.empty());

    // A speech that goes in mid-line takes its subtitle and its voice with it.
    base::Globals().prefs.subtitles = true;
    // Starts the speech while it is still active from the start without subtitles. The new start
    // reads the preference again, so this time the text appears.
    speech->Start();
    ASSERT_FALSE(subtitles.shown.empty());
    ASSERT_FALSE(voices.playing.empty());
    // The pointer must not be used after this; the checks below look only at the recording ports.
    Destroy(speech);
    EXPECT_TRUE(subtitles.shown.empty());
    EXPECT_TRUE(voices.playing.empty());
}

TEST_F(SpeechTest, ASpeechInACutSceneHoldsTheNextActionAndAStopEndsIt) {
    AddSpeech(100501, "{ actor_id 100400 text 100602 }");
    story::Conversation* talk = AddConversation(R"(id 100700 choicelists { id 100710 choices
      { id 100711 keyword_enabled -1 keyword 100801 preview -1 actions
        { action_enabled -1 enable_keywords quit 1 goto_choicelist -1 firstline -1 cutscene
          { canskip 1 actions { actiontype 0 speech 100501 delay_to_next 0.25 } { actiontype 4 variable 100950 value 1 } } } } })");
    talk->Start(world::kNoIdentity);
    auto* speech = dynamic_cast<story::Speech*>(world::ObjectManager::Get()->GetObject(100501));
    talk->Update(0.1f);
    EXPECT_TRUE(speech->IsActive());
    EXPECT_TRUE(speech->CanSkip()) << "the cut-scene's canskip";
    // Together with the first update this is 1.1 s, less than the 3 s of a one-word text, so the
    // variable can only be set if the action fails to wait.
    for (int frame = 0; frame < 10; ++frame) talk->Update(0.1f);
    EXPECT_FALSE(StoryBool(100950)) << "the speech holds the next action";
    // Stopping the cut-scene has to reach the speech it started, which would otherwise stay active
    // with its subtitle on display.
    talk->GetCurrentAction()->cutScene.Stop();
    EXPECT_FALSE(speech->IsActive());
    EXPECT_TRUE(subtitles.shown.empty());
}

TEST_F(SpeechTest, DamagedSpeechesLoadAndPlayWithoutHarm) {
    AddConversationLog();
    // The second value has viseme 15 in both of its pairs. That is above the highest channel, 12,
    // so playing this track also covers visemes that have to be ignored.
    voices.tracks["vox/a.mp3"] = {0x200u | 3u, 0xFFFFFFFFu};
    const std::string config = R"(id 100501 dispatcher "dispatch" can_skip 1 subtitles
        { actor_id 100400 actor_name 100701 text 100602 wavefile "vox/a.mp3" voice_pos 1 lipsync 1 }
        { actor_id 100410 actor_name 100702 text 100603 subtitles 0 reverb_dry 0.5 reverb_wet 0.1 }
        { actor_id -1 text 100604 wavefile "vox/missing.mp3" voice_pos 2 })";
    const std::vector<std::uint8_t> image(config.begin(), config.end());
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        // Damaged configs may report errors, so the list is emptied for each run and its content
        // is not checked.
        rec.errors.clear();
        const v3d_FrmActorPtr made = MakeFromBytes("speech", bytes, scope.Get());
        auto* speech = dynamic_cast<story::Speech*>(made.Get());
        // Bytes that no longer describe a speech are an accepted outcome; there is nothing to play
        // then.
        if (speech == nullptr) return;
        speech->Start();
        // A text line lasts 3 s, 12 frames; the voices end from frame 20 on.
        const int limit = 20 + 13 * static_cast<int>(speech->GetLines().size());
        for (int frame = 0; frame < limit && speech->IsActive(); ++frame) {
            speech->Action(0.25f);
            ASSERT_LT(speech->GetIndex(), static_cast<int>(speech->GetLines().size()));
            // The recording voices never end by themselves, so a voiced line would hold the speech
            // for good. Clearing them in each later frame also ends a voice that a following line
            // has just opened.
            if (frame >= 20) voices.playing.clear();
        }
        ASSERT_FALSE(speech->IsActive()) << "every line ends";
        ASSERT_TRUE(subtitles.shown.empty());
        ASSERT_TRUE(voices.playing.empty());
    };
    const MutationReport mutated = RunMutations(image, 53, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

TEST(LipSyncTest, FramesAroundTheTimeGiveTheMeanWeightPerViseme) {
    // Pairs (viseme 3, weight 32) and (viseme 7, weight 16): 100 to viseme 3 and 50 to viseme 7.
    const std::uint32_t both = (3u | (32u << 4)) | ((7u | (16u << 4)) << 10);
    // With a single frame in the track the mean is that frame's own value: weight 32 gives 100 and
    // weight 16 gives 50.
    story::LipWeights one = story::LipSyncWeights(std::vector<std::uint32_t>{both}, 0.0f, 0.05f);
    EXPECT_EQ(one[3], 100);
    EXPECT_EQ(one[7], 50);

    // At 1 s with a frame time of 0.05 s: frames 29 and 30 (29.999998 frames a second).
    const story::LipFrameRange range = story::LipSyncFrames(60, 1.0f, 0.05f);
    EXPECT_EQ(range.first, 29);
    EXPECT_EQ(range.last, 30);
    std::vector<std::uint32_t> track(60, 0u);
    track[29] = 5u | (8u << 4);   // 25
    track[30] = 5u | (16u << 4);  // 50
    // The mean over the two frames is (25 + 50) / 2 = 37.5, and the fraction is dropped.
    EXPECT_EQ(story::LipSyncWeights(track, 1.0f, 0.05f)[5], 37);
    // A pair whose viseme field is 0 counts no pair; a mean below 2 is 0; a viseme above 12 is ignored.
    track[29] = (0u | (63u << 4)) | ((4u | (1u << 4)) << 10);
    track[30] = 13u | (63u << 4);
    const story::LipWeights odd = story::LipSyncWeights(track, 1.0f, 0.05f);
    EXPECT_EQ(odd[4], 0) << "one non-zero viseme field reads only the first pair, viseme 0";
    // Starts at 1 because the pair read from frame 29 carries viseme 0 with a weight of 63;
    // channel 0 is left out of the check.
    for (int v = 1; v <= 12; ++v) EXPECT_EQ(odd[static_cast<std::size_t>(v)], 0) << v;

    // Past the track's end, and an empty track: no frames, every channel 0, no division by zero.
    const story::LipFrameRange past = story::LipSyncFrames(3, 5.0f, 0.05f);
    // A first frame greater than the last stands for an empty range. Here 5 s lies near frame 150,
    // while the track has only 3 frames.
    EXPECT_GT(past.first, past.last);
    const story::LipWeights after = story::LipSyncWeights(std::vector<std::uint32_t>(3, both), 5.0f, 0.05f);
    const story::LipWeights none = story::LipSyncWeights({}, 0.0f, 0.05f);
    for (int v = 0; v <= 12; ++v) {
        EXPECT_EQ(after[static_cast<std::size_t>(v)], 0) << v;
        EXPECT_EQ(none[static_cast<std::size_t>(v)], 0) << v;
    }
}

}  // namespace
