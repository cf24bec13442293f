// Melee combat in the real program, in this process: the sample's courtyard with the guard of the
// sample's story (sample/init/data/config/client/world/guard.cdr, included as the sample's level will
// include it) and, for the player's side, a hero made from the same file under its own names, on
// the friend's side and driven by the player's input. The combat manager comes first, as the level
// has it. The input reaches the hero as the player's does: keys and mouse buttons sent through the
// window system's queue (platform/event_inject.h), bound in the sample's bindings to commands that the
// sample's converter table passes to the hero's combat control: R draws, T sheathes, the left button
// slashes, the right one smashes, F raises the guard, with S (back) or W (forward) it steps.
// Every frame is 20 ms.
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

#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/character/combat_control.h"
#include "in_process.h"
#include "platform/event_inject.h"
#include "platform/random.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using TQ = v3d_FrmTranslQuatf;

constexpr std::uint32_t kFrameMs = 20;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// Inserts the rows before the last closing brace of the file.
std::string BeforeLastBrace(std::string text, const std::string& rows) {
    const std::size_t at = text.rfind('}');
    if (at != std::string::npos) text.insert(at, rows);
    return text;
}

/// The tree of a figure of the sample at (x, y) facing the heading (radians from +y towards -x).
std::string FigureTree(const char* node, float x, float y, float heading) {
    return std::string("format \"vorak3d_std_inst_3x0\"\ndata { root { name \"") + node +
           "\" model \"figure\" shader \"figure\" transl " + std::to_string(x) + " " + std::to_string(y) +
           " 0.0 quat 0.0 0.0 " + std::to_string(std::sin(heading / 2)) + " " + std::to_string(std::cos(heading / 2)) +
           " } }\n";
}

/// The combat rows of the input: the bindings of the keys and buttons, and the converter's routes of
/// their commands to the hero's combat control (a button's state as "attack_button_...", a trigger as
/// the command that draws or sheathes).
constexpr const char* kBindingRows = R"(
  trigger "Keyboard" "r" "combat_draw"
  trigger "Keyboard" "t" "combat_sheathe"
  button "Mouse" "Left Button" "combat_attack_1"
  button "Mouse" "Right Button" "combat_attack_2"
  button "Keyboard" "f" "combat_attack_3"
)";
constexpr const char* kConverterRows = R"(
          { cmds "combat_draw" targets "hero_combat" newcmd "start_combat" }
          { cmds "combat_sheathe" targets "hero_combat" newcmd "exit_combat" }
          { cmds "combat_attack_1" targets "hero_combat" newcmd "attack_button_1" }
          { cmds "combat_attack_2" targets "hero_combat" newcmd "attack_button_2" }
          { cmds "combat_attack_3" targets "hero_combat" newcmd "attack_button_3" }
          { cmds "w" targets "hero_combat" newcmd "attack_forward" }
          { cmds "s" targets "hero_combat" newcmd "attack_back" }
          { cmds "ctrl_left_stick_x" targets "hero_pad" newcmd "vel_pos_x" }
          { cmds "ctrl_left_stick_y" targets "hero_pad" newcmd "vel_pos_y" }
          { cmds "pre_move_cursor_x" targets "hero_mouse" newcmd "move_cursor_x" }
          { cmds "pre_move_cursor_y" targets "hero_mouse" newcmd "move_cursor_y" }
)";

/// The level: the courtyard's scene, the one combat manager, the hero with the player's pad and mouse
/// input of a fight (on the screen of the eye the view looks from; the mouse's walk is a direction in
/// the world, which the motion manager takes as it is), the guard.
constexpr const char* kLevel = R"(actor_type "mod_core.group"
actor_param { children
  { type "mod_core.extern" param { name "world_scene" res "data/config/client/world/scene.cdr" } }
  { type "mod_engobj_zantor.combatmanager" param { name "combatmanager" } }
  { type "mod_core.extern" param { name "hero_ext" res "data/config/client/world/hero.cdr" } }
  { type "mod_engobj_zantor.joyinput_combat" param { name "hero_pad" motion_target "hero_motion"
      motion_cmd "add_motion" avatar_name "hero_pos" camera_name "player_eye" combat_name "hero_combat" } }
  { type "mod_engobj_zantor.mouseinput_combat" param { name "hero_mouse" motion_target "hero_motion"
      motion_cmd "add_direct_motion" avatar_name "hero_pos" camera_name "player_eye" combat_name "hero_combat" } }
  { type "mod_core.extern" param { name "guard_ext" res "data/config/client/world/guard.cdr" } }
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
    explicit Arena(const Placing& at = {}, bool withPad = false) {
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        common["data/config/client/bindings.qlm"] =
            BeforeLastBrace(common["data/config/client/bindings.qlm"], kBindingRows);
        common["data/config/client/converter.cdr"] =
            BeforeLastBrace(common["data/config/client/converter.cdr"], kConverterRows);
        in_process::PackFiles init = in_process::FolderFiles(stage / "init");
        const std::string guard = init["data/config/client/world/guard.cdr"];
        std::string hero = ReplaceAll(ReplaceAll(guard, "guard_", "hero_"), "\"guard\"", "\"hero\"");
        hero = ReplaceAll(hero, "guard.tre", "hero.tre");
        hero = ReplaceAll(ReplaceAll(hero, "id 100700", "id 100720"), "name_id 100701", "name_id 100721");
        hero = ReplaceAll(ReplaceAll(hero, "alignment \"foe\"", "alignment \"friend\""), "npc 1", "npc 0");
        init["data/config/client/world/hero.cdr"] = hero;
        init["data/config/client/world/hero.tre"] = FigureTree("hero", at.heroX, at.heroY, at.heroHeading);
        init["data/config/client/world/guard.tre"] = FigureTree("guard", at.guardX, at.guardY, at.guardHeading);
        init["data/config/client/level.cdr"] = kLevel;
        for (const auto& [pack, files] : {std::pair{"common", &common}, std::pair{"init", &init}}) {
            std::string error;
            m_folder.WriteFile(std::string("bin/res/") + pack + ".pak", in_process::PackBytes(*files, &error));
            EXPECT_EQ(error, "");
        }
        fs::create_directories(m_folder.Path("screenshot"));
        m_program = std::make_unique<in_process::Program>(m_folder.Root());
        if (withPad) m_pad = m_program->AttachPad();
    }

    bool Start() {
        if (!m_program->Start()) {
            ADD_FAILURE() << m_program->Err();
            return false;
        }
        // The player's own figure stands back to the south, facing north, and its camera looks from
        // a metre before its face, over the fight.
        if (v3d_CFrmActor* player = Actor("/client/player"))
            player->callTranslquatf("test", nullptr, "update_transf", TQ{{1.4f, -3.0f, 0.02f}, {0, 0, 0, 1}});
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
    CombatControl* Combat(const std::string& who) {
        return dynamic_cast<CombatControl*>(Actor("/client/" + who + "_combat"));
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
        if (CombatControl* combat = Combat(who)) combat->call("test", nullptr, cmd);
    }
    void CallInt(const std::string& who, const char* cmd, int value) {
        if (CombatControl* combat = Combat(who)) combat->callInt("test", nullptr, cmd, value);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) m_program->Frame(kFrameMs);
    }
    /// Frames until the fighter is in the state, at most the count; true when it got there.
    bool FramesUntil(const std::string& who, CombatState state, int count = 200) {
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
        CombatControl* guard = Combat("guard");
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

constexpr int kKeyR = 21, kKeyT = 23, kKeyF = 9, kKeyW = 26, kKeyS = 22;
constexpr int kLeftButton = 1, kRightButton = 3;

TEST(CombatRoadTest, BothFightersComeUpArmedWithTheSampleSword) {
    Arena arena;
    ASSERT_TRUE(arena.Start());
    arena.Frames(5);
    for (const char* who : {"hero", "guard"}) {
        CombatControl* combat = arena.Combat(who);
        ASSERT_NE(combat->GetCurrentWeapon(), nullptr) << who;
        EXPECT_EQ(combat->GetCurrentWeapon()->id, 100500) << who;
        EXPECT_EQ(combat->GetState(), CombatState::None) << who;
        EXPECT_FLOAT_EQ(combat->GetHealth(), 100.0f) << who;
    }
    EXPECT_FALSE(arena.Combat("hero")->IsNpc());
    EXPECT_TRUE(arena.Combat("guard")->IsNpc());
    EXPECT_TRUE(arena.Combat("hero")->IsEnemyOf(*arena.Combat("guard")));
    EXPECT_TRUE(arena.Stop());
}

TEST(CombatRoadTest, TheHeroDrawsSlashesTwiceInAComboHitsOnceAtEachHitPhaseAndSheathesOverTheFallenGuard) {
    Arena arena;
    ASSERT_TRUE(arena.Start());
    arena.Frames(5);
    arena.Call("guard", "set_npc_off");  // the guard only stands and takes it
    arena.Call("guard", "start_combat");
    arena.Tap(kKeyR);
    EXPECT_EQ(arena.Combat("hero")->GetState(), CombatState::Wield);
    EXPECT_TRUE(arena.MetaState("hero", "sword_draw"));
    EXPECT_TRUE(arena.MetaState("hero", "combat_actions"));
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("guard", CombatState::Idle));
    arena.Frames(2);
    ASSERT_EQ(arena.Combat("hero")->GetTarget(), arena.Combat("guard"));
    arena.Shot("combat_drawn");

    // A click slashes; a second click during the slash chains the second slash. Each takes the
    // guard's health once, in the frame in which the hero's lead animation passes the hit phase.
    struct Hit {
        int move;
        float phase;
        float health;
    };
    std::vector<Hit> hits;
    std::vector<int> moves;
    float health = arena.Combat("guard")->GetHealth();
    const auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            arena.Frames(1);
            const CombatMove* move = arena.Combat("hero")->GetCurrentMove();
            const int id = move != nullptr ? move->id : -1;
            if (id >= 0 && (moves.empty() || moves.back() != id)) moves.push_back(id);
            const float now = arena.Combat("guard")->GetHealth();
            if (now != health) hits.push_back({id, arena.LeadPhase("hero"), health - now});
            health = now;
        }
    };
    arena.Mouse(kLeftButton, true);
    watch(1);
    arena.Mouse(kLeftButton, false);
    watch(10);
    arena.Shot("combat_slash");
    arena.Click(kLeftButton);
    watch(80);
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[0], 3);
    EXPECT_EQ(moves[1], 5);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].move, 3);
    EXPECT_FLOAT_EQ(hits[0].health, 20.0f);
    EXPECT_EQ(hits[1].move, 5);
    EXPECT_FLOAT_EQ(hits[1].health, 25.0f);
    for (const Hit& hit : hits) {
        // The hit lands in the first frame at or past the phase: within one frame's phase of it.
        EXPECT_GE(hit.phase, 0.5f);
        EXPECT_LT(hit.phase, 0.5f + 1.25f * kFrameMs / 1000.0f + 1e-4f);
    }
    EXPECT_EQ(arena.Combat("hero")->GetState(), CombatState::Idle);

    // A smash and one more slash fell the guard: 55 - 40 - 20.
    arena.Click(kRightButton);
    watch(90);
    EXPECT_FLOAT_EQ(arena.Combat("guard")->GetHealth(), 15.0f);
    arena.Click(kLeftButton);
    watch(30);
    EXPECT_FLOAT_EQ(arena.Combat("guard")->GetHealth(), 0.0f);
    EXPECT_EQ(arena.Combat("guard")->GetState(), CombatState::Dead);
    EXPECT_TRUE(arena.MetaState("guard", "combat_dead"));
    EXPECT_TRUE(arena.MetaState("guard", "sword_die"));
    // The winner, its opponent gone, sheathes.
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Sheathe));
    EXPECT_TRUE(arena.MetaState("hero", "sword_sheathe"));
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::None));
    EXPECT_TRUE(arena.MetaState("hero", "normal_actions"));
    arena.Frames(40);
    arena.Shot("combat_won");
    EXPECT_TRUE(arena.Combat("guard")->IsDead());
    EXPECT_TRUE(arena.MetaState("guard", "combat_dead"));
    EXPECT_TRUE(arena.Stop());
}

TEST(CombatRoadTest, TheGuardStopsLightBlowsButNotHeavyOnesAndThePlayersDeathAsksForTheDeathScreen) {
    Arena arena;
    ASSERT_TRUE(arena.Start());
    arena.Frames(5);
    // Here the guard is player-driven too, its buttons pressed by the test.
    arena.Call("guard", "set_npc_off");
    arena.Call("guard", "start_combat");
    arena.Tap(kKeyR);
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("guard", CombatState::Idle));
    arena.Frames(2);
    ASSERT_EQ(arena.Combat("guard")->GetTarget(), arena.Combat("hero"));

    // F held raises the hero's guard: the defensive stance.
    arena.Key(kKeyF, true);
    arena.Frames(1);
    ASSERT_NE(arena.Combat("hero")->GetCurrentMove(), nullptr);
    EXPECT_EQ(arena.Combat("hero")->GetCurrentMove()->id, 10);
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));
    EXPECT_EQ(arena.Combat("hero")->GetStance(), CombatStanceDefensive);
    EXPECT_TRUE(arena.MetaState("hero", "sword_guard"));
    arena.Shot("combat_guard");

    const auto press = [&](const char* button) {
        arena.CallInt("guard", button, 1);
        arena.Frames(1);
        arena.CallInt("guard", button, 0);
    };
    // A slash is blocked: the hero answers with its block and keeps its health.
    press("attack_button_1");
    bool blocked = false;
    for (int i = 0; i < 60 && !blocked; ++i) {
        arena.Frames(1);
        blocked = arena.Combat("hero")->GetState() == CombatState::Block;
    }
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(arena.MetaState("hero", "sword_block"));
    ASSERT_TRUE(arena.FramesUntil("guard", CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));
    EXPECT_FLOAT_EQ(arena.Combat("hero")->GetHealth(), 100.0f);
    EXPECT_EQ(arena.Combat("hero")->GetStance(), CombatStanceDefensive);

    // A smash goes through the guard.
    press("attack_button_2");
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Injured, 80));
    EXPECT_FLOAT_EQ(arena.Combat("hero")->GetHealth(), 60.0f);
    arena.Key(kKeyF, false);
    ASSERT_TRUE(arena.FramesUntil("guard", CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));

    // Two more, and the player's hero falls: the front end is asked for the death screen.
    EXPECT_NE(Globals().frontEnd.FrontEndRequest, FrontEndCode::OpenDeathScreen);
    press("attack_button_2");
    ASSERT_TRUE(arena.FramesUntil("guard", CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));
    EXPECT_FLOAT_EQ(arena.Combat("hero")->GetHealth(), 20.0f);
    press("attack_button_2");
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Dead, 80));
    EXPECT_EQ(Globals().frontEnd.FrontEndRequest, FrontEndCode::OpenDeathScreen);
    EXPECT_TRUE(arena.MetaState("hero", "dead_actions"));
    // The guard, its opponent gone, sheathes.
    ASSERT_TRUE(arena.FramesUntil("guard", CombatState::Sheathe));
    ASSERT_TRUE(arena.FramesUntil("guard", CombatState::None));
    arena.Frames(40);
    arena.Shot("combat_lost");
    EXPECT_TRUE(arena.Stop());
}

TEST(CombatRoadTest, AStepBackIntoTheGuardMovesTheHeroByTheWholeStep) {
    Arena arena;
    ASSERT_TRUE(arena.Start());
    arena.Frames(5);
    // Input counts only against an opponent in the fight: the guard stands in it, idle.
    arena.Call("guard", "set_npc_off");
    arena.Call("guard", "start_combat");
    arena.Tap(kKeyR);
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));
    arena.Frames(2);
    const TQ before = arena.Transf("hero");
    // F with S: the step back, 0.6 m against the hero's facing (+x) over most of its half second.
    arena.Key(kKeyS, true);
    arena.Key(kKeyF, true);
    for (int i = 0; i < 10 && arena.Combat("hero")->GetCurrentMove() == nullptr; ++i) arena.Frames(1);
    ASSERT_NE(arena.Combat("hero")->GetCurrentMove(), nullptr);
    EXPECT_EQ(arena.Combat("hero")->GetCurrentMove()->id, 11);
    arena.Key(kKeyS, false);
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle, 60));
    arena.Frames(5);
    const TQ after = arena.Transf("hero");
    EXPECT_NEAR(after.t.x - before.t.x, -0.6f, 2e-3f);
    EXPECT_NEAR(after.t.y - before.t.y, 0.0f, 2e-3f);
    EXPECT_EQ(arena.Combat("hero")->GetStance(), CombatStanceDefensive);
    // F let go: the guard comes down, where the hero stands.
    arena.Key(kKeyF, false);
    arena.Frames(30);
    EXPECT_EQ(arena.Combat("hero")->GetStance(), CombatStanceIdle);
    EXPECT_NEAR(arena.Transf("hero").t.x, after.t.x, 1e-3f);
    EXPECT_TRUE(arena.Stop());
}

constexpr int kFightFrames = 400;

/// A fight of the guard's combat AI, seeded, against the player's hero, which stands and slashes now
/// and then: the frames as they came. A picture is taken at the same frame of every run, named by the
/// run.
std::vector<FightFrame> SeededFight(const char* shot) {
    Placing apart;
    apart.guardX = 3.3f;  // 2.5 m off: the guard must come to the hero
    Arena arena(apart);
    std::vector<FightFrame> frames;
    if (!arena.Start()) return frames;
    arena.Frames(5);
    platform::SeedRandom(100321);
    arena.Call("guard", "start_combat");
    arena.Tap(kKeyR);
    for (int frame = 0; frame < kFightFrames; ++frame) {
        if (frame >= 60 && frame % 60 == 0) arena.Mouse(kLeftButton, true);
        if (frame >= 60 && frame % 60 == 1) arena.Mouse(kLeftButton, false);
        arena.Frames(1);
        frames.push_back(arena.Look());
        if (frame == 90) arena.Shot(shot);
    }
    EXPECT_TRUE(arena.Stop());
    return frames;
}

TEST(CombatRoadTest, TheGuardsSeededAIAdvancesAttacksAndDefendsTheSameWayOnEveryRun) {
    const std::vector<FightFrame> first = SeededFight("combat_ai_first");
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kFightFrames));
    const auto distance = [](const FightFrame& f) {
        return std::hypot(f.guard.t.x - f.hero.t.x, f.guard.t.y - f.hero.t.y);
    };
    EXPECT_NEAR(distance(first.front()), 2.5f, 0.05f);
    float nearest = distance(first.front());
    bool attacked = false, defended = false;
    for (const FightFrame& f : first) {
        nearest = std::min(nearest, distance(f));
        attacked = attacked || f.guardMove == 3 || f.guardMove == 5 || f.guardMove == 6;
        defended =
            defended || f.guardStance == CombatStanceDefensive || f.guardState == static_cast<int>(CombatState::Block);
    }
    EXPECT_LT(nearest, 1.65f) << "the guard came within a blow's reach";
    EXPECT_TRUE(attacked);
    EXPECT_TRUE(defended);
    EXPECT_LT(first.back().heroHealth, 100.0f);

    const std::vector<FightFrame> second = SeededFight("combat_ai_second");
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i;
}

TEST(CombatRoadTest, TheStickAndTheMouseGiveAttackDirectionsOnTheScreenOfTheView) {
    Arena arena({}, true);
    ASSERT_GE(arena.Pad(), 0);
    ASSERT_TRUE(arena.Start());
    arena.Frames(5);
    arena.Call("guard", "set_npc_off");
    arena.Call("guard", "start_combat");
    arena.Tap(kKeyR);
    ASSERT_TRUE(arena.FramesUntil("hero", CombatState::Idle));
    v3d_CFrmActor* pad = arena.Actor("/client/hero_pad");
    v3d_CFrmActor* mouse = arena.Actor("/client/hero_mouse");
    v3d_CFrmActor* guardPos = arena.Actor("/client/guard_pos");
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(mouse, nullptr);
    pad->call("test", nullptr, "activate");
    pad->callActor("test", nullptr, "set_focus", guardPos);
    using namespace CombatInputBits;
    const auto directions = [&] { return arena.Combat("hero")->GetInputMask() & kDirections; };
    /// Frames until the hero's directions are the wanted ones; a pad is read on a thread of the input
    /// driver, so the frames wait a little.
    const auto until = [&](int wanted) {
        for (int i = 0; i < 100 && directions() != wanted; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            arena.Frames(1);
        }
        return directions();
    };
    // The view looks north, the guard stands east of the hero. The stick pushed up, north on the
    // screen, points left of the guard; pushed right, east, at it; down, south, to its right.
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftY, -32767);
    EXPECT_EQ(until(kLeft), kLeft);
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftY, 0);
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftX, 32767);
    EXPECT_EQ(until(kForward), kForward);
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftX, 0);
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftY, 32767);
    EXPECT_EQ(until(kRight), kRight);
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftY, 0);
    EXPECT_EQ(until(0), 0);
    // The view turned to look east: up on the screen is now towards the guard.
    arena.LookTowards(-1.5707964f);
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftY, -32767);
    EXPECT_EQ(until(kForward), kForward);
    platform::inject::SetPadAxis(arena.Pad(), platform::inject::kLeftY, 0);
    EXPECT_EQ(until(0), 0);
    pad->call("test", nullptr, "deactivate");

    // The mouse, still on the view looking east: pushed up it walks the hero towards the guard, and
    // the walk's direction is the attack's: forward. Pulled back, the walk stops, and so does the
    // direction.
    mouse->call("test", nullptr, "activate");
    mouse->callActor("test", nullptr, "set_focus", guardPos);
    const TQ before = arena.Transf("hero");
    for (int i = 0; i < 5; ++i) {
        platform::inject::MouseMotion(arena.Program().Window(), 400, 500 - 100 * i, 0, -100);
        arena.Frames(1);
    }
    EXPECT_EQ(directions(), kForward);
    arena.Frames(10);
    const TQ walking = arena.Transf("hero");
    EXPECT_GT(walking.t.x - before.t.x, 0.05f) << "walked east";
    for (int i = 0; i < 10 && directions() != 0; ++i) {
        platform::inject::MouseMotion(arena.Program().Window(), 400, 100 + 50 * i, 0, 50);
        arena.Frames(1);
    }
    EXPECT_EQ(directions(), 0);
    arena.Frames(5);
    const TQ stopped = arena.Transf("hero");
    arena.Frames(10);
    EXPECT_NEAR(arena.Transf("hero").t.x, stopped.t.x, 1e-4f) << "stands";
    EXPECT_TRUE(arena.Stop());
}

}  // namespace
