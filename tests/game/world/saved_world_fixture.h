// A positioned world with every kind of saving actor, as the tests of damaged saves and the fuzz target
// of saved records load it: four positions (one moved, one disabled, one re-parented), holders and
// positioned objects on them, a mode object, a light source, an ambient and a positional sound and a
// muffler volume through the object manager, wind, a time modifier, a letterbox half shown, a
// meta-state engine with states other than its defaults active, a state machine with two states on
// its stack, the sound engine (levels and the ambient table) on the loop-back device and a
// character's animation system whose packages follow the meta states, over a skeleton and bone
// animation of an engine state of its own.
//
//     class MyTest : public SavedWorldTest {};
//     TEST_F(MyTest, Loads) { const auto image = Save(); ...; EXPECT_TRUE(Load(image)); }
//
// `Save` writes one chunk in the binary form with a record per actor, `Load` hands each record to its
// actor as the save-game manager does.
#pragma once

#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/game/modules.h"
#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/module_route.h"
#include "eng/shader_std/module.h"
#include "game/action/fsm_actors.h"
#include "game/anim/anim_system.h"
#include "game/base/globals.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_engine.h"
#include "game/sound/sound_files.h"
#include "game/world/delta_time_modifier.h"
#include "game/world/mode_base.h"
#include "game/world/wind_manager.h"
#include "mod/engbase/module.h"
#include "platform/audio/output.h"
#include "positions_fixture.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

// The meta-state engine's tree: groups with and without defaults, a group within a state and
// groups within a group.
constexpr const char* kSavedStates = R"(name "avatar_metastate"
root_state_groups
    { group_name "stance" states
        { state_name "relaxed" default 1 }
        { state_name "armed" groups { group_name "guard" states { state_name "high" } { state_name "low" default 1 } } } }
    { group_name "mood" states { state_name "calm" } { state_name "angry" } }
    { group_name "body" groups
        { group_name "legs" states { state_name "stand" default 1 } { state_name "walk" } }
        { group_name "arms" states { state_name "idle" } { state_name "busy" } } })";

// The state machine's definition: "idle" is the default, then walk and run.
constexpr const char* kSavedModes = R"(name "modes" default "idle"
states { name "walk" next "run" "idle" "walk" } { name "run" next "walk" } { name "idle" next "walk" })";

// The skeleton "body" (root, arm, hand) and its clips: "rest" and "swing" in group 0 (two channels),
// "lift" in group 1.
constexpr const char* kSavedSkel = R"(format "vorak3d_std_bone_skel_runtime_3x0"
data { skel_array { name "body" bone_name_array "root" "arm" "hand" bone_parent_idx_array -1 0 1
  bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1.  1. 0. 0. 0. 0. 0. 1. } }
)";
constexpr const char* kSavedAnims = R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 3
  group_array { mode_idx 0 channel_array 0 0 1 2  0 1 3 4 } { mode_idx 5 channel_array 0 2 6 7 }
  anim_array
    { name "rest" duration 2. track_array { bone 1 time_array 0. 1.
        transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1. } }
    { name "swing" duration 1. track_array { bone 1 time_array 0. 1.
        transf_array 0. 0. 0. 0. 0. 0.70710678 0.70710678  0. 0. 0. 0. 0. 0.70710678 0.70710678 } }
    { name "lift" duration 0.5 track_array { bone 2 time_array 0. 1.
        transf_array 0. 0. 0.5 0. 0. 0. 1.  0. 0. 0.5 0. 0. 0. 1. } } } }
)";
// Packages of the meta states above: the legs' stand and walk cross-fade, arming lifts the hand once.
constexpr const char* kSavedPackages = R"(name "avatar_animsystem" skel_actor "skel" criteria_actor "criteria"
  metastate_actor "avatar_metastate" posgen "eng_posgen_std.posgenfactory_boneanim|c/body.bpr#body"
  packages
    { package_name "stand" groupidx 0 animidx 0 looped 1 state_req "stand"
      enter_conditions { enter_type "blend" enter_vel 2.0 } exit_conditions { exit_type "blend" exit_vel 2.0 } }
    { package_name "walk" groupidx 0 animidx 1 looped 1 state_req "walk"
      enter_conditions { enter_type "blend" enter_vel 2.0 } exit_conditions { exit_type "blend" exit_vel 2.0 } }
    { package_name "lift" groupidx 1 animidx 2 state_req "armed" })";

class SavedWorldTest : public PositionsTest {
protected:
    SavedWorldTest() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        platform::audio::OpenOutput(platform::audio::OutputKind::Loopback);
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "eng_shader_std", v3d_EngShaderStdEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        sound = Make("mod_engobj_zantor.soundeng", "name \"soundeng\"", "soundeng");
        made.push_back(Make("mod_engbase.stdgfxbatchmgr", "name \"batches\"", "batches"));
        made.push_back(Make("mod_engbase.stdshaderprogfactory", "name \"progs\"", "progs"));
        modifier = Make("mod_engobj_zantor.deltatimemodifier", "name \"deltatimemodifier\"");
        letterbox = Make("mod_engobj_zantor.letterbox",
                         "name \"letterbox\" pc_normal_screen 0.1 pc_wide_screen 0.2 xbox_normal_screen 0.0 "
                         "xbox_wide_screen 0.0",
                         "letterbox");
        states = Make("mod_action_zantor.metastate_engine", kSavedStates, "metastates");
        made.push_back(Make("mod_action_zantor.fsm_def", kSavedModes, "modes"));
        fsm = Make("mod_action_zantor.fsm", "name \"machine\" def_actor \"modes\"", "machine");
        made.push_back(fsm);
        made.push_back(letterbox);
        made.push_back(states);
        for (int i = 0; i < 4; ++i) {
            positions.push_back(NewPos("p", static_cast<float>(i)));
            const std::string holder = "h" + std::to_string(i);
            holders.push_back(Holder(holder.c_str(), positions.back().Get()));
            Positioned(100001 + i, holder.c_str())->SetAlpha(0.5f);
        }
        made.push_back(Make("mod_engobj.mode", "name \"m\" state \"world\" vel 0.5 cyclic 1", "m"));
        made.push_back(Make("mod_engobj_zantor.modebase", "id 100100 mode_actor \"m\""));
        made.push_back(Make("mod_engobj_zantor.lightsource",
                            "id 100200 state \"world\" range 8. multiplier 2. basecolor_red 1. basecolor_green 0.5 "
                            "basecolor_blue 0.25 method_mask 0 method_mark 0 method_unmark 0 method_paint 0 "
                            "method_pre 0 exclude_mask 0 xpos 1. ypos 2. zpos 3. xrot 0. yrot 0. zrot 0. "
                            "bitmapparser_path \"\" texfactory_path \"\" shaderprogfactory_path \"progs\" "
                            "gfxbatchmgr_path \"batches\" shaderfactory_path \"\"",
                            "light"));
        made.push_back(Make("mod_engobj_zantor.ambient_sound",
                            "id 100470 wave \"sound/gui/valid.wav\" no_stream 1 volume 0.5 looped 0 enable 1 "
                            "soundclass 3",
                            "ambient"));
        made.push_back(Make("mod_engobj_zantor.sound",
                            "id 100801 selectpos_actor \"h0\" wave \"sound/fountain.mp3\" min_distance 2.0 "
                            "max_distance 30.0 enable 1 occlusion 0.25 pitch 12.0",
                            "fountain"));
        made.push_back(Make("mod_engobj_zantor.soundmufflervolume",
                            "id 100900 state \"world\" muffling_type \"EXCLUSION\" max_muffling 0.8 "
                            "muffling_per_meter 0.5 zpos 5.0 xsize 4.0 ysize 3.0 zsize 0.5",
                            "muffler"));
        world::WindManager::Get()->forceMax = {1, 0, 0};
        world::WindManager::Get()->Action(1.0f);
        base::Globals().timeAdjustment = 0.5f;
        positions[1]->SetTransf(Moved(7, 0, 0));
        positions[2]->SetEnable(false);
        positions[3]->SetParentAt(0, positions[0].Get());
        letterbox->call("world", nullptr, "show");
        letterbox->Action(1.0f);
        const v3d_CUtilPtr<world::SaveGame> active = new world::SaveGame(1);
        v3d_CUtilQlmField* leaves = QlmChunk_GetOrAddField(active->GetChunk(), "activestates");
        leaves->m_Strs.PushBack(v3d_CUtilStr("high"));
        leaves->m_Strs.PushBack(v3d_CUtilStr("walk"));
        states->callObj("world", nullptr, "load", active.Get());
        if (auto* machine = dynamic_cast<zt_CModFSM*>(fsm.Get())) {
            machine->GetFSM().PushState("walk");
            machine->GetFSM().PushState("run");
        }
        holders[1]->callObj("world", nullptr, "set_posobj", positions[2].Get());
        MakeAnimationSystem();
    }
    ~SavedWorldTest() override {
        if (anim) anim->StopAll();
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        anim = nullptr;
        BoneAnim_ClearCache();
        if (sound) sound->DoneActor();
        sound = nullptr;
        sound::SoundEng_Reset();
        sound::SoundFile_Reset();
        platform::audio::CloseOutput();
    }

    /// Every actor's record in one chunk, in the binary form.
    std::vector<std::uint8_t> Save() {
        const v3d_CUtilPtr<world::SaveGame> file = new world::SaveGame(1);
        for (const auto& [record, actor] : Savers()) {
            const v3d_CUtilPtr<world::SaveGame> part = new world::SaveGame(1);
            actor->callObj("world", nullptr, "save", part.Get());
            v3d_UtilQlmAddChunkField(file->GetChunk(), record, part->GetChunkPtr());
        }
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        v3d_UtilQlmStoreChunk(rec.Handler(), "save", stream.Get(), false, v3d_UtilQlmFormatBinary, file->GetChunk());
        return {stream->GetData().begin(), stream->GetData().end()};
    }

    /// Hands each record to its actor, as the save-game manager does with a chunk it could read; false
    /// for bytes that are no chunk, which the manager refuses before any actor sees them.
    bool Load(std::span<const std::uint8_t> bytes) {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "save", "save");
        if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
        stream->SetPos(0);
        v3d_CUtilQlmChunkPtr file;
        try {
            file = v3d_UtilQlmLoadChunk(rec.Handler(), "load", stream.Get(), false);
        } catch (const v3d_CUtilMsg&) {
            return false;
        }
        if (!file) return false;
        for (const auto& [record, actor] : Savers()) {
            const v3d_CUtilPtr<world::SaveGame> part = new world::SaveGame(world::QlmReadChunk(file.Get(), record), 1);
            actor->callObj("world", nullptr, "load", part.Get());
        }
        return true;
    }

    /// One frame of every actor that steps.
    void Frame() {
        animState->AdvanceTime(0.02f);
        anim->call("world", nullptr, "update");
        for (const v3d_FrmActorPtr& actor : made) actor->Action(0.02f);
        world::WindManager::Get()->Action(0.02f);
        sound::SoundEng_Update(0.02f);
    }

    std::vector<std::pair<const char*, v3d_CFrmActor*>> Savers() const {
        return {{"positions", &*world::PositionRegister::Get()},
                {"objects", manager.Get()},
                {"wind", world::WindManager::Get()},
                {"modifier", modifier.Get()},
                {"letterbox", letterbox.Get()},
                {"states", states.Get()},
                {"fsm", fsm.Get()},
                {"sound", sound.Get()},
                {"anims", anim.Get()}};
    }

    /// The animation system over a skeleton of its own engine state, 0.8 s into the walk.
    void MakeAnimationSystem() {
        v3d_CEngObjFactoryEnv factoryEnv;
        factoryEnv.msgHandler = rec.Handler();
        factoryEnv.resMgr = files.Get();
        posGens->SetEnv(factoryEnv, "posgens");
        v3d_CEngDefFactories factories;
        factories.model = SharedEngFactories().objs.Get();
        factories.posGen = posGens.Get();
        factories.shader = SharedEngFactories().shaders.Get();
        factories.tex = SharedEngFactories().texs.Get();
        animState = new v3d_CEngImpState(rec.Handler(), SharedEngFactories().stack.Get(), files.Get(), factories);
        files->files["c/body.bsr"] = ResText(kSavedSkel);
        files->files["c/body.bpr"] = ResText(kSavedAnims);
        skelPos = animState->NewPos("world", "skel");
        skelPos->SetPosGen(
            animState->GetPosGen("world", "eng_posgen_std.posgenfactory_boneskel|c/body.bsr#body").Get());
        skelPos->SetEnable(true);
        skel = new Liar;
        skel->SetEnv(env.Get());
        skel->SetName("skel");
        skel->answer = skelPos.Get();
        scope->Register("world", skel->entry, "skel", skel.Get());
        made.push_back(Make("mod_action_zantor.criteriacollect", "name \"criteria\"", "criteria"));
        anim = dynamic_cast<zt_CModAnimationSystem*>(
            Make("mod_action_zantor.charanimsystem", kSavedPackages, "avatar_animsystem").Get());
        // Past the stand's fade-out: only the walk is on a channel.
        for (int step = 0; step < 40; ++step) {
            animState->AdvanceTime(0.02f);
            anim->call("world", nullptr, "update");
        }
    }

    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims = new v3d_CEngPosGenStdBoneAnimFactory;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneSkelFactory> skels = new v3d_CEngPosGenStdBoneSkelFactory;
    v3d_CUtilPtr<ModuleRoute> posGens = new ModuleRoute({{"eng_posgen_std.posgenfactory_boneanim", anims.Get()},
                                                         {"eng_posgen_std.posgenfactory_boneskel", skels.Get()}});
    v3d_CUtilPtr<v3d_CEngImpState> animState;
    v3d_CUtilPtr<v3d_CEngPos> skelPos;
    v3d_CUtilPtr<Liar> skel;
    v3d_CUtilPtr<zt_CModAnimationSystem> anim;
    v3d_FrmActorPtr sound;
    v3d_FrmActorPtr modifier;
    v3d_FrmActorPtr letterbox;
    v3d_FrmActorPtr states;
    v3d_FrmActorPtr fsm;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    std::vector<v3d_FrmActorPtr> holders;
};

}  // namespace
