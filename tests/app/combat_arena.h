// The combat tests' run of the real program, in this process: the sample's packs with a level of
// the courtyard's scene, a hero made from the sample's guard for the player's side with the player's
// pad and mouse input of a fight, the guard itself, and rows a test adds (the one combat manager is
// the root's). The input reaches the hero as the player's does: keys and mouse buttons sent through
// the window system's queue (platform/event_inject.h), bound in the sample's bindings to commands that
// the sample's converter table passes to the player's combat control, here the hero's: R draws, T
// sheathes, the left button slashes, the right one smashes, F raises the guard, with S (back) or W
// (forward) it steps. The run opens at the main menu, and a new game's first location is the arena's
// level, which takes the courtyard's place; the player's own character stands back to the south and
// its view looks north over the fight. Every frame is 20 ms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "combat_tree.h"
#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/character/combat_control.h"
#include "in_process.h"
#include "platform/event_inject.h"
#include "platform/random.h"
#include "platform/temp_dir.h"

namespace combat_arena {

namespace fs = std::filesystem;
using TQ = v3d_FrmTranslQuatf;
using namespace combat_tree;

inline constexpr std::uint32_t kFrameMs = 20;

/// Inserts the rows before the last closing brace of the file.
inline std::string BeforeLastBrace(std::string text, const std::string& rows) {
    const std::size_t at = text.rfind('}');
    if (at != std::string::npos) text.insert(at, rows);
    return text;
}

/// The converter's routes of the hero: the sample's fight commands, which go to the player's combat
/// control, go to the hero's in its place (a button's state as "attack_button_...", a trigger as the
/// command that draws or sheathes), and its steps, walk and mouse.
inline std::string HeroConverter(const std::string& converter) {
    return ReplaceAll(converter, "targets \"player_combat\"", "targets \"hero_combat_input\"");
}
inline constexpr const char* kConverterRows = R"(
          { cmds "w" targets "hero_combat_input" newcmd "attack_forward" }
          { cmds "s" targets "hero_combat_input" newcmd "attack_back" }
          { cmds "ctrl_left_stick_x" targets "hero_pad_input" newcmd "vel_pos_x" }
          { cmds "ctrl_left_stick_y" targets "hero_pad_input" newcmd "vel_pos_y" }
          { cmds "pre_move_cursor_x" targets "hero_mouse_input" newcmd "move_cursor_x" }
          { cmds "pre_move_cursor_y" targets "hero_mouse_input" newcmd "move_cursor_y" }
)";

/// The hero's inputs that the converter's rows name, in the root: the table is there from the start,
/// while the hero comes with the level, so each goes to its actor through a delegate that `Start`
/// points at it once the level is built (until then, at the main menu, what is sent goes nowhere).
inline constexpr const char* kHeroInputs[] = {"hero_combat", "hero_pad", "hero_mouse"};

inline std::string HeroInputDelegates() {
    std::string rows;
    for (const char* input : kHeroInputs)
        rows += std::string("    { type \"mod_core.deleg\" param { name \"") + input + "_in\" deleg_name \"" + input +
                "_input\" ignore_no_target 1 } }\n";
    return rows;
}

/// The level, in the courtyard's place as the new game's first location: its set-up, the courtyard's
/// scene, the hero with the player's pad and mouse
/// input of a fight (on the screen of the eye the view looks from; the mouse's walk is a direction in
/// the world, which the motion manager takes as it is), the guard, and the test's rows in place of "@";
/// its end of loading ends the loading screen.
inline constexpr const char* kLevel = R"(actor_type "mod_core.group"
actor_param { children
  { type "mod_engobj_zantor.locationinit" param { sound_group_list 1001 env_slot_0 "PLAIN" env_slot_1 "PLAIN"
      env_slot_2 "PLAIN" placement_point_names "arena"
      placement_point_transfs 0.0 0.0 0.0 0.0 0.0 0.0 1.0 } }
  { type "mod_core.extern" param { name "world_scene" res "data/config/client/world/scene.cdr" } }
  { type "mod_core.extern" param { name "hero_ext" res "data/config/client/world/hero.cdr" } }
  { type "mod_engobj_zantor.joyinput_combat" param { name "hero_pad" motion_target "hero_motion"
      motion_cmd "add_motion" avatar_name "hero_pos" camera_name "player_eye" combat_name "hero_combat" } }
  { type "mod_engobj_zantor.mouseinput_combat" param { name "hero_mouse" motion_target "hero_motion"
      motion_cmd "add_direct_motion" avatar_name "hero_pos" camera_name "player_eye" combat_name "hero_combat" } }
  { type "mod_core.extern" param { name "guard_ext" res "data/config/client/world/guard.cdr" } }
@  { type "mod_core.oninit" param { target "locationinit" cmd "init_done" } }
}
)";

/// Where the two stand: the hero at (0.8, 2) facing the guard 1.2 m to the east, which faces it.
struct Placing {
    float heroX = 0.8f, heroY = 2.0f, heroHeading = -1.5707964f;
    float guardX = 2.0f, guardY = 2.0f, guardHeading = 1.5707964f;
};

/// What a frame shows of the fight.
struct FightFrame {
    TQ guard;
    TQ hero;
    int guardState = 0;
    int guardMove = -1;
    int guardStance = 0;
    float guardHealth = 0;
    float heroHealth = 0;
    bool operator==(const FightFrame&) const = default;
};

/// One run of the program on the sample's packs with the combat level.
class Arena {
public:
    /// Rows for the level and for the converter's table may be added.
    explicit Arena(const Placing& at = {}, bool withPad = false, const std::string& rows = {},
                   const std::string& converterRows = {}) {
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        common["data/config/client/converter.cdr"] =
            BeforeLastBrace(HeroConverter(common["data/config/client/converter.cdr"]), kConverterRows + converterRows);
        std::string& main = common["data/config/client/main.cdr"];
        const std::size_t converter = main.find("    { type \"mod_core.extern\" param { name \"converter_ext\"");
        EXPECT_NE(converter, std::string::npos) << "main.cdr has no converter";
        if (converter != std::string::npos) main.insert(converter, HeroInputDelegates());
        // The hero stands for the player, so the player's own combat control, a friend a few metres
        // from the fight, is taken out of it: the guard would find it as its next opponent.
        std::string& player = common["data/config/client/player/player.cdr"];
        const std::string playerSide = "name \"player_combat\" health 100.0 alignment \"friend\"";
        EXPECT_NE(player.find(playerSide), std::string::npos) << "player.cdr has no player's combat control";
        player = ReplaceAll(player, playerSide, "name \"player_combat\" health 100.0 alignment \"neutral\"");
        in_process::PackFiles init = in_process::FolderFiles(stage / "init");
        init["data/config/client/world/hero.cdr"] =
            FighterCdr(init[kGuardCdr], "hero", "data/config/client/world/hero.tre", 100720, "friend", false);
        init["data/config/client/world/hero.tre"] = FigureTree("hero", at.heroX, at.heroY, at.heroHeading);
        init["data/config/client/world/guard.tre"] = FigureTree("guard", at.guardX, at.guardY, at.guardHeading);
        init["data/config/client/level.cdr"] = ReplaceAll(kLevel, "@", rows);
        for (const auto& [pack, files] : {std::pair{"common", &common}, std::pair{"init", &init}}) {
            std::string error;
            m_folder.WriteFile(std::string("bin/res/") + pack + ".pak", in_process::PackBytes(*files, &error));
            EXPECT_EQ(error, "");
        }
        fs::create_directories(m_folder.Path("screenshot"));
        m_program = std::make_unique<in_process::Program>(m_folder.Root());
        if (withPad) m_pad = m_program->AttachPad();
    }

    /// Starts the program and a new game from the main menu, whose first location is the arena's level.
    bool Start() {
        if (!m_program->Start() || !m_program->NewGame(kFrameMs)) {
            ADD_FAILURE() << m_program->Err();
            return false;
        }
        for (const char* input : kHeroInputs) {
            if (v3d_CFrmActor* deleg = Actor(std::string("/client/") + input + "_in"))
                deleg->callActor("test", nullptr, "set_deleg_target", Actor(std::string("/client/") + input));
        }
        // The player's own character stands back to the south, facing north, so that the action
        // camera behind it looks over the fight; its eye, a metre before its face, looks the same way.
        if (v3d_CFrmActor* player = Actor("/client/player_pos")) {
            player->callTranslquatf("test", nullptr, "update_transf", TQ{{1.4f, -3.0f, 0.02f}, {0, 0, 0, 1}});
            player->call("test", nullptr, "jump_transf");
        }
        if (v3d_CFrmActor* eye = Actor("/client/player_eye"))
            eye->callTranslquatf("test", nullptr, "update_transf",
                                 TQ{{0, 1.0f, 1.9f}, {-0.79335334f, 0, 0, 0.60876143f}});
        if (v3d_CFrmActor* camera = Actor("/client/player_camera")) {
            for (const char* axis : {"set_displace_camera_x", "set_displace_camera_y", "set_displace_camera_z"})
                camera->callFloat("test", nullptr, axis, 0);
        }
        return Combat("hero") != nullptr && Combat("guard") != nullptr;
    }
    /// Ends the run; false when anything was reported as an error.
    bool Stop() {
        m_program->FlushLog();
        const bool clean = m_program->ErrorCount() == 0;
        EXPECT_EQ(m_program->ErrorCount(), 0) << m_program->Err();
        EXPECT_EQ(m_program->Stop(), 0) << m_program->Err();
        return clean;
    }

    v3d_CFrmActor* Actor(const std::string& path) {
        v3d_CFrmAdmin* scope = m_program->Player()->m_root->GetInner()->GetScope();
        return Actor_FindByPath(path.c_str(), scope);
    }
    character::CombatControl* Combat(const std::string& who) {
        return dynamic_cast<character::CombatControl*>(Actor("/client/" + who + "_combat"));
    }
    TQ Transf(const std::string& who) {
        v3d_CFrmActor* pos = Actor("/client/" + who + "_pos");
        return pos != nullptr ? pos->translquatfCall("test", nullptr, "get_totaltransf") : TQ{};
    }
    float LeadPhase(const std::string& who) {
        v3d_CFrmActor* lead = Actor("/client/" + who + "_lead");
        return lead != nullptr ? lead->floatCall("test", nullptr, "get_phase") : -1.0f;
    }
    bool MetaState(const std::string& who, const char* state) {
        v3d_CFrmActor* meta = Actor("/client/" + who + "_meta");
        if (meta == nullptr) return false;
        meta->callStr("test", nullptr, "set_query_state", state);
        return meta->intCall("test", nullptr, "query_state_is_active") == 1;
    }
    void Call(const std::string& who, const char* cmd) {
        if (character::CombatControl* combat = Combat(who)) combat->call("test", nullptr, cmd);
    }
    void CallInt(const std::string& who, const char* cmd, int value) {
        if (character::CombatControl* combat = Combat(who)) combat->callInt("test", nullptr, cmd, value);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) m_program->Frame(kFrameMs);
    }
    /// Frames until the fighter is in the state, at most the count; true when it got there.
    bool FramesUntil(const std::string& who, character::CombatState state, int count = 200) {
        for (int i = 0; i < count; ++i) {
            if (Combat(who)->GetState() == state) return true;
            m_program->Frame(kFrameMs);
        }
        return Combat(who)->GetState() == state;
    }
    FightFrame Look() {
        FightFrame f;
        f.guard = Transf("guard");
        f.hero = Transf("hero");
        character::CombatControl* guard = Combat("guard");
        f.guardState = static_cast<int>(guard->GetState());
        f.guardMove = guard->GetCurrentMove() != nullptr ? guard->GetCurrentMove()->id : -1;
        f.guardStance = guard->GetStance();
        f.guardHealth = guard->GetHealth();
        f.heroHealth = Combat("hero")->GetHealth();
        return f;
    }

    // Input through the window system's queue, as the player gives it.
    void Key(int usage, bool down) { platform::inject::Key(m_program->Window(), usage, down); }
    void Tap(int usage) {
        Key(usage, true);
        Frames(1);
        Key(usage, false);
        Frames(1);
    }
    void Mouse(int button, bool down) { platform::inject::MouseButton(m_program->Window(), button, down, 400, 300); }
    void Click(int button) {
        Mouse(button, true);
        Frames(1);
        Mouse(button, false);
        Frames(1);
    }

    /// Stores the next frame as a picture and, with VORAK_SHOT_DIR set, copies it there under the name.
    void Shot(const std::string& name) {
        const fs::path file = m_folder.Path("screenshot") + "/shot" +
                              std::string(4 - std::to_string(m_shots).size(), '0') + std::to_string(m_shots) + ".bmp";
        ++m_shots;
        Actor("/client/io/gfx/gfxeng")->call("test", nullptr, "store_next_screenshot");
        Frames(2);
        EXPECT_TRUE(fs::exists(file)) << file;
        if (const char* dir = std::getenv("VORAK_SHOT_DIR"); dir != nullptr && fs::exists(file))
            fs::copy_file(file, fs::path(dir) / (name + ".bmp"), fs::copy_options::overwrite_existing);
    }

    int Pad() const { return m_pad; }
    /// Turns the eye the view looks from to face the heading (radians from +y towards -x), looking a
    /// little down.
    void LookTowards(float heading) {
        const v3d_CUtilQuat<float> down{-0.79335334f, 0, 0, 0.60876143f};
        const v3d_CUtilQuat<float> turn{0, 0, std::sin(heading / 2), std::cos(heading / 2)};
        if (v3d_CFrmActor* eye = Actor("/client/player_eye"))
            eye->callTranslquatf("test", nullptr, "update_transf", TQ{{0, 1.0f, 1.9f}, turn * down});
    }

    in_process::Program& Program() { return *m_program; }

private:
    TempDir m_folder;
    std::unique_ptr<in_process::Program> m_program;
    int m_pad = -1;
    int m_shots = 0;
};

inline constexpr int kKeyR = 21, kKeyT = 23, kKeyF = 9, kKeyW = 26, kKeyS = 22;
inline constexpr int kLeftButton = 1, kRightButton = 3;

}  // namespace combat_arena
