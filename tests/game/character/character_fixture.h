// What the tests of the character, the player's controller and the motion input share: the positioned
// objects' set-up (an engine state, the state actor "world", the object manager, recorded reports)
// with the game's action module too, probes for the character's plain links, a meta-state engine with
// the action sets, and characters made by their module from configuration text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/character/character.h"
#include "game/character/level_player_controller.h"
#include "game/character/motion_manager.h"
#include "game/world/positions_fixture.h"

namespace {

constexpr const char* kMetaStates = R"(
  root_state_groups
    { group_name "actions" states { state_name "normal_actions" default 1 } { state_name "sneak_actions" }
                                  { state_name "ladder_actions" } }
    { group_name "pose" states { state_name "standing" default 1 } { state_name "kneeling" } }
)";

class CharacterTest : public PositionsTest {
protected:
    CharacterTest() {
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        for (const char* name : {"combat", "dispatch", "criteria", "capsule", "local", "deleg"}) AddProbe(name);
    }
    /// A new position of the fixture's state on a new position actor; both kept.
    v3d_CEngPos* HeldPos(const char* actor, const char* name, float z = 0) {
        positions.push_back(NewPos(name, 0, 0, z));
        Holder(actor, positions.back().Get());
        return positions.back().Get();
    }
    /// A meta-state engine with the action sets, named name.
    v3d_FrmActorPtr MetaStates(const char* name) {
        v3d_FrmActorPtr meta =
            Make("mod_action_zantor.metastate_engine", std::string("name \"") + name + "\"" + kMetaStates, name);
        made.push_back(meta);
        return meta;
    }
    /// A motion manager on the named position actor, with the named meta states and the speed groups
    /// "normal" and "sneak".
    character::NewMotionManager& Motion(const char* name, const char* posActor, const char* metaStates) {
        const std::string config =
            std::string("name \"") + name + "\" state \"world\" pos_actor \"" + posActor +
            "\" navigationpath_actor \"\" meta_state_actor \"" + metaStates +
            "\" lookvertical_mode \"\" lookhorizontal_mode \"\" extraaction_mode \"\" "
            "retargetsegments { state \"standing\" speed_min 0.0 speed_max 0.0 trigger_up 0.05 }"
            " { state \"standing\" speed_min 0.0 speed_max 0.0 trigger_up 0.05 group \"sneak\" }";
        v3d_FrmActorPtr motion = Make("mod_action_zantor.motionmanager", config, name);
        made.push_back(motion);
        auto* typed = dynamic_cast<character::NewMotionManager*>(motion.Get());
        EXPECT_NE(typed, nullptr);
        return *typed;
    }
    /// The keys every character needs, with the given position actor and extra text.
    static std::string CharacterConfig(int id, const char* posActor, std::string_view extra = {}) {
        return "id " + std::to_string(id) + " selectpos_actor \"" + posActor +
               "\" combat_actor \"combat\" dispatch \"dispatch\" criteria \"criteria\" motionserver_actor \"\""
               " metastate_actor \"\" capsule_deleg_actor \"capsule\" focusfieldmanager \"\" it_res \"\""
               " jump_message \"jumped\" name_id 100900"
               " mesh_to_show \"\" " +
               std::string(extra);
    }
    v3d_CUtilPtr<character::Character> MakeCharacter(std::string_view config) {
        v3d_FrmActorPtr actor = Make("mod_engobj_zantor.character", config, "hero");
        made.push_back(actor);
        auto* character = dynamic_cast<character::Character*>(actor.Get());
        EXPECT_NE(character, nullptr);
        return character;
    }
    /// A character of the id standing on a new position actor of its own, with meta states and a
    /// motion manager, and the extra keys.
    v3d_CUtilPtr<character::Character> FullCharacter(int id, std::string_view extra = {}) {
        const std::string n = std::to_string(id);
        HeldPos(("pos" + n).c_str(), ("p" + n).c_str());
        MetaStates(("meta" + n).c_str());
        Motion(("motion" + n).c_str(), ("pos" + n).c_str(), ("meta" + n).c_str());
        std::string config = CharacterConfig(id, ("pos" + n).c_str(), extra);
        const auto replace = [&](std::string_view key, const std::string& value) {
            const std::string from = std::string(key) + " \"\"";
            config.replace(config.find(from), from.size(), std::string(key) + " \"" + value + "\"");
        };
        replace("motionserver_actor", "motion" + n);
        replace("metastate_actor", "meta" + n);
        return MakeCharacter(config);
    }
    /// The calls the named probe received since the last look, "slot cmd params", and forgets them.
    std::vector<std::string> CallsOf(std::string_view probe) {
        std::vector<std::string> calls, rest;
        for (const std::string& line : CallLog()) {
            if (!line.starts_with(std::string(probe) + " ")) {
                rest.push_back(line);
                continue;
            }
            // "probe slot info cmd params" -> "slot cmd params"
            const std::size_t slotStart = probe.size() + 1;
            const std::size_t slotEnd = line.find(' ', slotStart);
            const std::size_t infoEnd = line.find(' ', slotEnd + 1);
            calls.push_back(line.substr(slotStart, slotEnd - slotStart) + line.substr(infoEnd));
        }
        CallLog() = rest;
        return calls;
    }

    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
};

}  // namespace
