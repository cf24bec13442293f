// The character's lip-sync weights, taken from a real animation system over the engine's own skeleton
// and bone animation: the fade modes of the second group's lip-sync channels by viseme index, jumped
// to silence when the character's position becomes enabled and twice after a load.
#include "game/character/talking_fixture.h"

namespace {

// Group 0: weight in mode 0, one channel (switch 0, fade 1, clip 2). Group 1, the mouth: weight in
// mode 3, three channels.
constexpr const char* kAnim = R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 2
  group_array { mode_idx 0 channel_array 0 0 1 2 }
              { mode_idx 3 channel_array 0 1 4 5  0 2 6 7  0 3 8 9 }
  anim_array
    { name "still" duration 1. track_array { bone 1 time_array 0. 1.
        transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1. } } } }
)";

// Three mouth packages: an open vowel (index 2), the closed mouth with its extra letter (index 8) and
// a shape no viseme names (unused); all play while the mouth talks.
constexpr const char* kPackages = R"(
  { package_name "body_still" groupidx 0 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_aa-ao-ow" groupidx 1 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_m-b-p-x" groupidx 1 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_grin" groupidx 1 animidx 0 looped 1 state_req "talking" }
)";

class LipSyncTest : public TalkingCharacterTest {
protected:
    LipSyncTest() : TalkingCharacterTest(kAnim) {}
};

TEST_F(LipSyncTest, TheMouthChannelsFadeModesAreTheWeightsByVisemeAndJumpToSilence) {
    StartAnimSystem(kPackages);
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    const zt_SAnimGroup& mouth = anim->GetGroups()->groups[1];
    ASSERT_EQ(mouth.channels.GetCount(), 3);
    for (const zt_SAnimGroupChannel& channel : mouth.channels) {
        ASSERT_NE(channel.package, nullptr) << "every mouth package plays";
        ASSERT_TRUE(channel.fadeMode);
        channel.fadeMode->JumpPhase(0.6f);
    }

    const auto hero = FullCharacter(100401);
    ASSERT_EQ(hero->GetAnimSystem(), anim.Get());
    hero->Action(0.02f);
    const auto& modes = hero->GetLipSyncModes();
    ASSERT_EQ(modes.size(), 9u) << "grown to the highest index";
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (i == 2 || i == 8) continue;
        EXPECT_FALSE(modes[i]) << i;
    }
    EXPECT_EQ(modes[2].Get(), mouth.channels[0].fadeMode.Get());
    EXPECT_EQ(modes[8].Get(), mouth.channels[1].fadeMode.Get());
    EXPECT_EQ(modes[2]->GetPhase(), 0.0f);
    EXPECT_EQ(modes[8]->GetPhase(), 0.0f);
    EXPECT_EQ(mouth.channels[2].fadeMode->GetPhase(), 0.6f) << "a shape without viseme is not touched";
    EXPECT_EQ(hero->GetLipSyncRebuild(), 0);

    // Nothing more while the position stays enabled; a load asks for two more resets.
    modes[2]->JumpPhase(0.5f);
    hero->Action(0.02f);
    EXPECT_EQ(modes[2]->GetPhase(), 0.5f);
    hero->Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(1)));
    hero->Action(0.02f);
    EXPECT_EQ(modes[2]->GetPhase(), 0.0f);
    EXPECT_EQ(hero->GetLipSyncRebuild(), 1);
}

}  // namespace
