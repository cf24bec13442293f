// The character's lip-sync weights, taken from a real animation system over the engine's own skeleton
// and bone animation: the fade modes of the second group's lip-sync channels by viseme index, jumped
// to silence when the character's position becomes enabled and twice after a load.
#include <string>

#include "eng/interf/eng_mode.h"
#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/module_route.h"
#include "game/anim/anim_system.h"
#include "game/anim/anim_system_def.h"
#include "game/character/character_fixture.h"

namespace {

constexpr const char* kSkel = R"(format "vorak3d_std_bone_skel_runtime_3x0"
data { skel_array { name "body" bone_name_array "root" "jaw" bone_parent_idx_array -1 0
  bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0. 0. 0.1 0. 0. 0. 1. } }
)";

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

constexpr const char* kTalking = R"(name "avatar_metastate" root_state_groups
  { group_name "mouth" states { state_name "talking" default 1 } })";

// Three mouth packages: an open vowel (index 2), the closed mouth with its extra letter (index 8) and
// a shape no viseme names (unused); all play while the mouth talks.
constexpr const char* kPackages = R"(
  { package_name "body_still" groupidx 0 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_aa-ao-ow" groupidx 1 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_m-b-p-x" groupidx 1 animidx 0 looped 1 state_req "talking" }
  { package_name "hero_lipsync_grin" groupidx 1 animidx 0 looped 1 state_req "talking" }
)";

class LipSyncTest : public CharacterTest {
protected:
    LipSyncTest() {
        v3d_CEngObjFactoryEnv fenv;
        fenv.msgHandler = rec.Handler();
        fenv.resMgr = files.Get();
        posGens->SetEnv(fenv, "posgens");
        v3d_CEngDefFactories f;
        f.model = SharedEngFactories().objs.Get();
        f.posGen = posGens.Get();
        f.shader = SharedEngFactories().shaders.Get();
        f.tex = SharedEngFactories().texs.Get();
        real = new v3d_CEngImpState(rec.Handler(), SharedEngFactories().stack.Get(), files.Get(), f);
        world->state = real.Get();
        files->files["c/hero.bsr"] = ResText(kSkel);
        files->files["c/hero.bpr"] = ResText(kAnim);
        skelPos = real->NewPos("t", "skel");
        skelPos->SetPosGen(real->GetPosGen("t", "eng_posgen_std.posgenfactory_boneskel|c/hero.bsr#body").Get());
        skelPos->SetEnable(true);
        Holder("skel", skelPos.Get());
        made.push_back(Make("mod_action_zantor.metastate_engine", kTalking, "avatar_metastate"));
        made.push_back(Make("mod_action_zantor.criteriacollect", "name \"criteria_c\"", "criteria_c"));
    }
    ~LipSyncTest() override {
        if (anim) anim->StopAll();
        anim = nullptr;
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        world->state = nullptr;
        BoneAnim_ClearCache();
    }

    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims = new v3d_CEngPosGenStdBoneAnimFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneSkelFactory> skels = new v3d_CEngPosGenStdBoneSkelFactory;
    v3d_CUtilPtr<ModuleRoute> posGens = new ModuleRoute({{"eng_posgen_std.posgenfactory_boneanim", anims.Get()},
                                                         {"eng_posgen_std.posgenfactory_boneskel", skels.Get()}});
    v3d_CUtilPtr<v3d_CEngImpState> real;
    v3d_CUtilPtr<v3d_CEngPos> skelPos;
    v3d_CUtilPtr<zt_CModAnimationSystem> anim;
};

TEST_F(LipSyncTest, TheMouthChannelsFadeModesAreTheWeightsByVisemeAndJumpToSilence) {
    anim = MakeAs<zt_CModAnimationSystem>("mod_action_zantor.charanimsystem",
                                          std::string(
                                              R"(name "avatar_animsystem" skel_actor "skel" criteria_actor "criteria_c"
            metastate_actor "avatar_metastate" posgen "eng_posgen_std.posgenfactory_boneanim|c/hero.bpr#body"
            packages )") + kPackages,
                                          "anim");
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    real->AdvanceTime(0);
    anim->call("t", nullptr, "update");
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
    hero->Load(*v3d_CUtilPtr<SaveGame>(new SaveGame(1)));
    hero->Action(0.02f);
    EXPECT_EQ(modes[2]->GetPhase(), 0.0f);
    EXPECT_EQ(hero->GetLipSyncRebuild(), 1);
}

}  // namespace
