// The character's actors made by their names through the dispatcher: given broken configuration each
// reports every fault at its place in the file and goes on working through steps, commands in every
// slot with odd arguments, saving, loading and tear-down. Damaged saved records are survived.
#include <limits>
#include <string>
#include <string_view>

#include "game/character/character_fixture.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

struct BadCharacterCase {
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have; null when the actor names none.
    const char* missingActor;
};

const BadCharacterCase kCases[] = {
    {"mod_engobj_zantor.character",
     "id 100601 combat_actor 3 dispatch \"dispatch\" criteria \"criteria\" motionserver_actor \"\" "
     "metastate_actor \"\" capsule_deleg_actor \"capsule\" jump_message \"j\" name_id \"many\" mesh_to_show \"\"",
     "id 100602 selectpos_actor \"ghost_pos\" combat_actor \"ghost\" dispatch \"dispatch\" criteria \"criteria\" "
     "motionserver_actor \"ghost_motion\" metastate_actor \"ghost_meta\" capsule_deleg_actor \"capsule\" "
     "boneskel_actor \"ghost_skel\" jump_message \"j\" name_id 1 mesh_to_show \"ghost_mesh\""},
    {"mod_engobj_zantor.levelplayercontroller",
     "name \"lpc\" local_deleg_name 4 character_deleg \"deleg\" new_main_char_notify_cmd \"n\"",
     "name \"lpc\" local_deleg_name \"ghost\" character_deleg \"ghost\" new_main_char_notify_cmd \"n\""},
    {"mod_engobj_zantor.motioninputext",
     "name \"m\" move_scale_x \"far\" motion_target \"combat\" motion_cmd \"add_motion\" extconfig_actor \"\"",
     "name \"m\" motion_target \"ghost\" motion_cmd \"add_motion\" extconfig_actor \"ghost_cfg\""},
    {"mod_engobj_zantor.combatcontrol",
     "name \"cc\" health \"lots\" character_size 1.0 weapon_res \"\" msg_target \"dispatch\" set_target_cmd \"s\" "
     "reset_target_cmd \"r\" pos_actor \"combat\" lead_anim_mode_actor \"combat\" metastate_actor \"combat\" "
     "producer \"combat\" load_cmd \"l\" movementhelper_actor \"combat\" motion_actor \"combat\" "
     "motion_deleg_actor \"combat\"",
     "name \"cc\" health 10.0 character_size 1.0 weapon_res \"weapons/ghost.qlm\" msg_target \"ghost\" "
     "set_target_cmd \"s\" reset_target_cmd \"r\" pos_actor \"ghost_pos\" lead_anim_mode_actor \"ghost\" "
     "metastate_actor \"ghost\" producer \"ghost\" load_cmd \"l\" movementhelper_actor \"ghost\" "
     "motion_actor \"ghost\" motion_deleg_actor \"ghost\""},
    {"mod_engobj_zantor.combatmanager", "name 4", nullptr},
};

class BadCharacterTest : public CharacterTest {
protected:
    void Survive(v3d_CFrmActor& actor) {
        for (int step = 0; step < 3; ++step) actor.Action(0.25f);
        for (const char* cmd : {"update", "stop", "", "skip_command", "changelevel_ready", "set_npc_on", "start_combat",
                                "set_npc_off", "win", "exit_combat", "die"})
            actor.call("t", nullptr, cmd);
        for (const char* cmd : {"run", "ctrl_key_up", "spin_neg_z", "attack_button_1", "attack_forward_left", ""})
            for (const int v : {1, 0, -5, std::numeric_limits<int>::min()}) actor.callInt("t", nullptr, cmd, v);
        for (const char* cmd : {"move_pos_x", "vel_neg_y", "spin_pos_z", "rot_neg_x", "set_factor_move", ""})
            for (const float v :
                 {0.5f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
                actor.callFloat("t", nullptr, cmd, v);
        for (const char* arg : {"", "ghost", "combat"}) actor.callStr("t", nullptr, "move_player_char", arg);
        for (v3d_CFrmActor* arg : {static_cast<v3d_CFrmActor*>(nullptr), &actor, scope->FindActor("combat")})
            actor.callActor("t", nullptr, "set_main_char", arg);
        const v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
        actor.callObj("t", nullptr, "save", saved.Get());
        actor.callObj("t", nullptr, "load", saved.Get());
        actor.callObj("t", nullptr, "load", nullptr);
        actor.callObj("t", nullptr, "save", scope.Get());
        if (auto* object = dynamic_cast<world::DataObjectBase*>(&actor)) {
            object->Save(*saved);
            object->Load(*saved);
            object->Load(
                *Saved("metastates 3 motionredif \"x\" combat 1.5 animsystem {} clothes 7 "
                       "character_sound { event_sounds 4 }"));
        }
        actor.objCall("t", nullptr, "get_character_obj");
        v3d_FrmLines lines;
        actor.DumpInfo(lines);
        actor.DoneActor();
    }
};

TEST_F(BadCharacterTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    for (const BadCharacterCase& c : kCases) {
        const struct {
            const char* what;
            const char* config;
            std::string_view code;
        } configs[] = {
            {"empty", "", "util/quilm/util_qlm_extract.field_not_found"},
            {"wrong kind", c.wrongKind, "util/quilm/util_qlm_access."},
            {"missing actor", c.missingActor, "frm/actor/frm_admin.name_not_found"},
        };
        for (const auto& config : configs) {
            if (config.config == nullptr) continue;
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(c.type, config.config, "made");
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            bool found = false;
            for (const auto& e : rec.errors) {
                const std::string code(e.msg.m_Code.View());
                found = found || code.starts_with(config.code);
                if (code.starts_with("ObjectManager")) continue;
                EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm"))
                    << c.type << " " << config.what << ": " << code << " at " << e.msg.GetArg(0).View();
            }
            EXPECT_TRUE(found) << c.type << " " << config.what << " gives no " << config.code;
            Survive(*actor);
        }
    }
}

std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
    return out->Bytes();
}

TEST_F(BadCharacterTest, DamagedCharacterAndControllerRecordsAreSurvived) {
    AddProbe("coat");
    const auto hero = FullCharacter(100401, "");
    const auto other = FullCharacter(100402, "");
    hero->ShowMesh(v3d_CUtilStr("coat"));
    const auto controller = MakeAs<character::LevelPlayerController>(
        "mod_engobj_zantor.levelplayercontroller",
        "name \"lpc\" local_deleg_name \"local\" character_deleg \"deleg\" new_main_char_notify_cmd \"n\"", "lpc");
    controller->SetMainChar(hero.Get());
    const v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
    hero->Save(*saved);
    controller->Save(*saved);
    const std::vector<std::uint8_t> image = Stored(saved->GetChunk());
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "save", in.Get(), false);
        const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(chunk, 1);
        hero->Load(*load);
        controller->Load(*load);
        hero->Action(0.02f);
        EXPECT_NE(controller->GetMainChar(), nullptr);
    };
    const MutationReport mutated = RunMutations(image, 31, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
    controller->DoneActor();
}

}  // namespace
