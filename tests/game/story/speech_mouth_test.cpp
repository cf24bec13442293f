// A voiced line moves its speaker's mouth: the lip track's weights land on the fade modes of a real
// character's animation system (over the engine's own skeleton and bone animation), by viseme, and
// the end of the speech closes the mouth again.
#include <map>
#include <string>

#include "game/base/ports.h"
#include "game/character/talking_fixture.h"
#include "game/story/conversation.h"
#include "game/story/speech.h"
#include "game/world/game_state.h"

namespace {

// Group 1, the mouth: weight in mode 3, two channels.
constexpr const char* kAnim = R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 2
  group_array { mode_idx 0 channel_array 0 0 1 2 }
              { mode_idx 3 channel_array 0 1 4 5  0 2 6 7 }
  anim_array
    { name "still" duration 1. track_array { bone 1 time_array 0. 1.
        transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1. } } } }
)";

// An open vowel (viseme 2) and the closed mouth with its extra letter (viseme 8).
constexpr const char* kPackages = R"(
  { package_name "body_still" groupidx 0 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_aa-ao-ow" groupidx 1 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_m-b-p-x" groupidx 1 animidx 0 looped 1 state_req "talking" }
)";

/// One voice file that opens as slot 1 with its lip track and plays until the test ends it.
class OneVoice final : public base::VoicePort {
public:
    int Open(const v3d_CUtilStr& file, v3d_CEngPos*, float, float, int, bool) override {
        if (file != "vox/hero_01.mp3") return -1;
        playing = true;
        return 1;
    }
    void Close(int slot) override {
        if (slot == 1) playing = false;
    }
    bool IsPlaying(int slot) override { return slot == 1 && playing; }
    std::span<const std::uint32_t> GetLipSync(int slot) override {
        return slot == 1 && playing ? std::span<const std::uint32_t>(track) : std::span<const std::uint32_t>();
    }
    std::vector<std::uint32_t> track;
    bool playing = false;
};

class SpeechMouthTest : public TalkingCharacterTest {
protected:
    SpeechMouthTest() : TalkingCharacterTest(kAnim) { base::GamePort<base::VoicePort>::Set(&voice); }
    ~SpeechMouthTest() override { base::GamePort<base::VoicePort>::Clear(&voice); }

    OneVoice voice;
};

TEST_F(SpeechMouthTest, AVoicedLineSetsTheMouthChannelsFromItsLipTrackAndTheEndClosesThem) {
    StartAnimSystem(kPackages);
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    const auto hero = FullCharacter(100401);
    ASSERT_EQ(hero->GetAnimSystem(), anim.Get());

    // Frames 0 to 14: viseme 2 at weight 32 (100) with viseme 8 at 16 (50); then viseme 8 alone at 32.
    const std::uint32_t both = (2u | (32u << 4)) | ((8u | (16u << 4)) << 10);
    voice.track.assign(15, both);
    voice.track.resize(30, 8u | (32u << 4));
    const v3d_FrmActorPtr made = Make("mod_engobj_zantor.speech",
                                      R"(id 100500 dispatcher "" subtitles
                                         { actor_id 100401 text 100601 wavefile "vox/hero_01.mp3" voice_pos 2 })",
                                      "speech");
    auto* speech = dynamic_cast<story::Speech*>(made.Get());
    ASSERT_NE(speech, nullptr);
    speech->Start();
    const auto& modes = hero->GetLipSyncModes();
    ASSERT_EQ(modes.size(), 9u) << "the speech set the character's channels up first";
    EXPECT_FLOAT_EQ(modes[2]->GetPhase(), 1.0f);
    EXPECT_FLOAT_EQ(modes[8]->GetPhase(), 0.5f);

    for (int frame = 0; frame < 30; ++frame) speech->Action(1.0f / 30.0f);  // t = 1 s, past frame 15
    EXPECT_TRUE(speech->IsActive());
    EXPECT_FLOAT_EQ(modes[2]->GetPhase(), 0.0f);
    EXPECT_FLOAT_EQ(modes[8]->GetPhase(), 1.0f);

    speech->call("t", nullptr, "break");
    EXPECT_FALSE(speech->IsActive());
    EXPECT_FALSE(voice.playing);
    EXPECT_FLOAT_EQ(modes[8]->GetPhase(), 0.0f) << "the end closes the mouth";
}

}  // namespace

namespace {

// A cut-scene's meta-state action on a real character: a known state is set and holds the next action
// while it stays active; a state the character does not know is never set and never counts as running.
TEST_F(CharacterTest, ACutScenesMetaStateHoldsWhileActiveAndAnUnknownOneNeverRuns) {
    const auto hero = FullCharacter(100401);
    const v3d_FrmActorPtr held = Make("mod_engobj_zantor.conversation", R"(id 100700 choicelists { id 100710 choices
      { id 100711 keyword_enabled -1 keyword 100801 preview -1 actions
        { action_enabled -1 enable_keywords quit 1 goto_choicelist -1 firstline -1 cutscene
          { canskip 0 actions { actiontype 3 character 100401 metastate "no_such_state" blocknext 1 }
                              { actiontype 4 variable 100950 value 1 }
                              { actiontype 3 character 100401 metastate "kneeling" blocknext 1 }
                              { actiontype 4 variable 100951 value 1 } } } } })",
                                      "talk");
    auto* talk = dynamic_cast<story::Conversation*>(world::ObjectManager::Get()->GetObject(100700));
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    const auto storyBool = [](int id) {
        bool value = false;
        world::GameState::Get()->vars.GetBool(id, value);
        return value;
    };
    talk->Start(world::kNoIdentity);
    for (int frame = 0; frame < 3; ++frame) talk->Update(0.1f);
    EXPECT_TRUE(storyBool(100950)) << "the unknown state held nothing";
    EXPECT_TRUE(hero->GetMetaStates()->IsStateActive("kneeling"));
    for (int frame = 0; frame < 5; ++frame) talk->Update(0.1f);
    EXPECT_FALSE(storyBool(100951)) << "the active state holds the next action";
    hero->GetMetaStates()->SetStateActiveByName("standing");
    talk->Update(0.1f);
    EXPECT_TRUE(storyBool(100951));
}

// The state index of a meta-state action is unset until a start has found the state: an action that
// started before its character existed never counts as running, although the character's first state
// ("normal_actions") is active once it does exist.
TEST_F(CharacterTest, AMetaStateActionStartedBeforeItsCharacterNeverHoldsTheNext) {
    const v3d_FrmActorPtr held = Make("mod_engobj_zantor.conversation", R"(id 100700 choicelists { id 100710 choices
      { id 100711 keyword_enabled -1 keyword 100801 preview -1 actions
        { action_enabled -1 enable_keywords quit 1 goto_choicelist -1 firstline -1 cutscene
          { canskip 0 actions { actiontype 3 character 100402 metastate "kneeling" blocknext 1 blockexit 1 }
                              { actiontype 4 variable 100950 value 1 } } } } })",
                                      "talk");
    auto* talk = dynamic_cast<story::Conversation*>(world::ObjectManager::Get()->GetObject(100700));
    ASSERT_NE(talk, nullptr);
    talk->Start(world::kNoIdentity);
    talk->Update(0.1f);
    const auto hero = FullCharacter(100402);
    ASSERT_TRUE(hero->GetMetaStates()->IsStateActiveIndex(0));
    ASSERT_FALSE(hero->GetMetaStates()->IsStateActive("kneeling"));
    bool set = false;
    for (int frame = 0; frame < 3 && !set; ++frame) {
        talk->Update(0.1f);
        world::GameState::Get()->vars.GetBool(100950, set);
    }
    EXPECT_TRUE(set) << "the action that never found its state holds nothing";
    for (int frame = 0; frame < 3 && talk->IsBusy(); ++frame) talk->Update(0.1f);
    EXPECT_FALSE(talk->IsBusy()) << "nor does it hold the end of the cut-scene";
    EXPECT_EQ(rec.ErrorCount(), 0) << Codes()[0];
}

}  // namespace
