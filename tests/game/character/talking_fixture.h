// A character whose animation system plays over the engine's own skeleton and bone animation, with a
// second group for the mouth: the set-up of the tests that watch a character's lip-sync channels.
#pragma once

#include <string>

#include "eng/interf/eng_mode.h"
#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/module_route.h"
#include "game/anim/anim_system.h"
#include "game/anim/anim_system_def.h"
#include "game/character/character_fixture.h"

namespace {

/// A root bone and a jaw.
inline constexpr const char* kTalkingSkel = R"(format "vorak3d_std_bone_skel_runtime_3x0"
data { skel_array { name "body" bone_name_array "root" "jaw" bone_parent_idx_array -1 0
  bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0. 0. 0.1 0. 0. 0. 1. } }
)";

/// The mouth's meta state, on from the start.
inline constexpr const char* kTalkingStates = R"(name "avatar_metastate" root_state_groups
  { group_name "mouth" states { state_name "talking" default 1 } })";

class TalkingCharacterTest : public CharacterTest {
protected:
    /// animText: the bone animation of "c/hero.bpr", whose group 1 is the mouth.
    explicit TalkingCharacterTest(const char* animText) {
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
        files->files["c/hero.bsr"] = ResText(kTalkingSkel);
        files->files["c/hero.bpr"] = ResText(animText);
        skelPos = real->NewPos("t", "skel");
        skelPos->SetPosGen(real->GetPosGen("t", "eng_posgen_std.posgenfactory_boneskel|c/hero.bsr#body").Get());
        skelPos->SetEnable(true);
        Holder("skel", skelPos.Get());
        made.push_back(Make("mod_action_zantor.metastate_engine", kTalkingStates, "avatar_metastate"));
        made.push_back(Make("mod_action_zantor.criteriacollect", "name \"criteria_c\"", "criteria_c"));
    }
    ~TalkingCharacterTest() override {
        if (anim) anim->StopAll();
        anim = nullptr;
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        world->state = nullptr;
        BoneAnim_ClearCache();
    }

    /// Makes the animation system "anim" over the skeleton with these packages and steps it once, so
    /// that every package whose state is on plays.
    void StartAnimSystem(const char* packages) {
        anim = MakeAs<zt_CModAnimationSystem>(
            "mod_action_zantor.charanimsystem",
            std::string(R"(name "avatar_animsystem" skel_actor "skel" criteria_actor "criteria_c"
            metastate_actor "avatar_metastate" posgen "eng_posgen_std.posgenfactory_boneanim|c/hero.bpr#body"
            packages )") +
                packages,
            "anim");
        real->AdvanceTime(0);
        anim->call("t", nullptr, "update");
    }

    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims = new v3d_CEngPosGenStdBoneAnimFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneSkelFactory> skels = new v3d_CEngPosGenStdBoneSkelFactory;
    v3d_CUtilPtr<ModuleRoute> posGens = new ModuleRoute({{"eng_posgen_std.posgenfactory_boneanim", anims.Get()},
                                                         {"eng_posgen_std.posgenfactory_boneskel", skels.Get()}});
    v3d_CUtilPtr<v3d_CEngImpState> real;
    v3d_CUtilPtr<v3d_CEngPos> skelPos;
    v3d_CUtilPtr<zt_CModAnimationSystem> anim;
};

}  // namespace
