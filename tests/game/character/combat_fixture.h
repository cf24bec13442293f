// What the combat tests share: fighters made by the game's modules in the characters' set-up, each a
// position actor, a meta-state engine with the combat states, a motion manager, a lead animation that
// the test drives, and probes for its message target, motion delegate, producer and movement helper;
// the sample sword served from memory; a combat manager; and a frame step that advances every lead
// animation, then runs every fighter.
#pragma once

#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "eng/model/model_fixture.h"
#include "game/base/globals.h"
#include "game/character/character_fixture.h"
#include "game/character/combat_control.h"
#include "game/character/combat_manager.h"
#include "platform/random.h"

namespace {

/// The lead animation mode as the combat control sees it: a phase from 0 to 1 run at its velocity,
/// its distance 0 once the end is reached.
class TestLead final : public v3d_CFrmActor {
public:
    float floatCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_phase") return phase;
        if (cmd == "get_vel") return velocity;
        if (cmd == "get_dist") return phase >= 1.0f ? 0.0f : 1.0f - phase;
        return v3d_CFrmActor::floatCall(info, sender, cmd);
    }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        if (cmd == "jump_phase_start") phase = 0.0f, ++starts;
        if (cmd == "set_target_end") running = true;
    }
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override {
        v3d_FrmUnused(info, sender);
        if (cmd == "set_vel") velocity = param;
    }
    void Advance(float dt) {
        if (!running) return;
        phase += velocity * dt;
        if (phase >= 1.0f) phase = 1.0f, running = false;
    }
    float phase = 1.0f;
    float velocity = 1.0f;
    bool running = false;
    int starts = 0;
    v3d_CFrmAdminEntry entry;
};

constexpr const char* kCombatStates = R"(
  root_state_groups
    { group_name "actions" states { state_name "normal_actions" default 1 } { state_name "combat_actions" }
                                  { state_name "dead_actions" } }
    { group_name "pose" states { state_name "standing" default 1 } }
    { group_name "combat" states { state_name "combat_none" default 1 } { state_name "combat_idle" }
                                 { state_name "combat_dead" } }
    { group_name "blend" states { state_name "combat_move_blend" default 1 } { state_name "combat_move_cut" } }
    { group_name "move" states { state_name "move_none" default 1 } { state_name "idle" } }
    { group_name "anim" states { state_name "no_anim" default 1 } { state_name "sword_wield" }
        { state_name "sword_sheathe" } { state_name "sword_slash" } { state_name "sword_slash2" }
        { state_name "sword_recover" } { state_name "sword_smash" } { state_name "sword_block" }
        { state_name "sword_hurt" } { state_name "sword_die" } { state_name "sword_guard" }
        { state_name "sword_step_back" } { state_name "sword_relax" } { state_name "sword_step" } }
    { group_name "target" states { state_name "no_combat_target" default 1 } { state_name "has_combat_target" } }
    { group_name "weapon" states { state_name "unarmed" default 1 } { state_name "sword" } }
    { group_name "stance" states { state_name "stance_idle" default 1 } { state_name "stance_guard" } }
)";

std::string ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The sample sword.
std::string SwordText() {
    return ReadTestFile(std::string(COMBAT_TEST_DATA) + "/weapons.qlm");
}

struct Fighter {
    std::string n;
    v3d_CEngPos* pos = nullptr;
    zt_CModMetaStateEngine* meta = nullptr;
    character::NewMotionManager* motion = nullptr;
    v3d_CUtilPtr<TestLead> lead;
    v3d_CUtilPtr<character::CombatControl> combat;
};

class CombatTest : public CharacterTest {
protected:
    CombatTest() {
        platform::SeedRandom(1);
        resources = new MemResMgr;
        env->SetResMgr(resources.Get());
        PutText("weapons/sword.qlm", SwordText());
        combatManager = Make("mod_engobj_zantor.combatmanager", "name \"combatmanager\"", "combatmanager");
        made.push_back(combatManager);
    }
    ~CombatTest() override {
        for (Fighter& f : fighters) f.combat->DoneActor();
        env->SetResMgr(nullptr);
    }

    void PutText(const std::string& name, std::string_view text) {
        resources->Put(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    /// The configuration of a fighter's combat control over its parts named by n.
    static std::string CombatConfig(const std::string& n, const char* alignment, bool npc,
                                    const char* weapons = "weapons/sword.qlm") {
        return "name \"combat" + n + "\" health 100.0 alignment \"" + alignment + "\" character_size 1.0 npc " +
               (npc ? "1" : "0") + " weapon_res \"" + weapons + "\" msg_target \"msg" + n +
               "\" set_target_cmd \"set_target\" reset_target_cmd \"reset_target\" pos_actor \"pos" + n +
               "\" lead_anim_mode_actor \"lead" + n + "\" metastate_actor \"meta" + n + "\" producer \"producer" + n +
               "\" load_cmd \"load\" movementhelper_actor \"helper" + n + "\" motion_actor \"motion" + n +
               "\" motion_deleg_actor \"deleg" + n + "\"";
    }

    /// A fighter at (x, y) facing +y turned by the heading (radians, counter-clockwise).
    Fighter& AddFighter(const char* alignment, bool npc, float x, float y, float heading = 0.0f) {
        Fighter& f = fighters.emplace_back();
        f.n = std::to_string(++fighterCount);
        f.pos = HeldPos(("pos" + f.n).c_str(), ("p" + f.n).c_str());
        f.pos->SetTransf({{x, y, 0.0f}, {0.0f, 0.0f, std::sin(heading / 2), std::cos(heading / 2)}});
        const v3d_FrmActorPtr meta =
            Make("mod_action_zantor.metastate_engine", "name \"meta" + f.n + "\"" + std::string(kCombatStates), "meta");
        made.push_back(meta);
        f.meta = dynamic_cast<zt_CModMetaStateEngine*>(meta.Get());
        f.motion = &Motion(("motion" + f.n).c_str(), ("pos" + f.n).c_str(), ("meta" + f.n).c_str());
        f.lead = new TestLead;
        f.lead->SetEnv(env.Get());
        f.lead->SetName(("lead" + f.n).c_str());
        scope->Register("fixture", f.lead->entry, ("lead" + f.n).c_str(), f.lead.Get());
        for (const char* probe : {"msg", "deleg", "producer", "helper"}) AddProbe((probe + f.n).c_str());
        f.combat = MakeAs<character::CombatControl>("mod_engobj_zantor.combatcontrol",
                                                    CombatConfig(f.n, alignment, npc), "combat");
        return f;
    }

    /// One frame: every lead animation advances, then every fighter steps.
    void Step(float dt = 0.1f) {
        for (Fighter& f : fighters) f.lead->Advance(dt);
        for (Fighter& f : fighters) f.combat->Action(dt);
    }
    /// Steps until the fighter is in the state, at most the frames; true when it got there.
    bool StepUntil(Fighter& f, character::CombatState state, int frames = 100) {
        for (int i = 0; i < frames; ++i) {
            if (f.combat->GetState() == state) return true;
            Step();
        }
        return f.combat->GetState() == state;
    }
    static void Press(Fighter& f, const char* button, int value = 1) {
        f.combat->callInt("t", nullptr, (std::string("attack_") + button).c_str(), value);
    }

    v3d_CUtilPtr<MemResMgr> resources;
    v3d_FrmActorPtr combatManager;
    std::deque<Fighter> fighters;
    int fighterCount = 0;
};

}  // namespace
