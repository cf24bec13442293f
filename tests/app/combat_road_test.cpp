// Melee combat in the real program, in this process (combat_arena.h): the sample's courtyard with
// the guard of the sample's story (sample/init/data/config/client/world/guard.cdr, included as the
// sample's level will include it) and, for the player's side, a hero made from the same file under
// its own names, on the friend's side and driven by the player's input through the window system.
#include <gtest/gtest.h>

#include "combat_arena.h"
#include "game/frontend/front_end.h"

namespace {

using namespace combat_arena;
using namespace combat_tree;

/// Whether the front end was asked for the death screen: the request still waits, or the front end
/// has taken it and the death screen is on top.
bool DeathScreenAsked() {
    if (base::Globals().frontEnd.FrontEndRequest == base::FrontEndCode::OpenDeathScreen) return true;
    const frontend::FrontEnd* frontEnd = frontend::FrontEnd::Current();
    return frontEnd != nullptr && !frontEnd->GetStack().empty() &&
           frontEnd->GetStack().back() == frontend::ScreenId::kDeath;
}

TEST(CombatRoadTest, BothFightersComeUpArmedWithTheSampleSword) {
    Arena arena;
    ASSERT_TRUE(arena.Start());
    arena.Frames(5);
    for (const char* who : {"hero", "guard"}) {
        character::CombatControl* combat = arena.Combat(who);
        ASSERT_NE(combat->GetCurrentWeapon(), nullptr) << who;
        EXPECT_EQ(combat->GetCurrentWeapon()->id, 100500) << who;
        EXPECT_EQ(combat->GetState(), character::CombatState::None) << who;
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
    EXPECT_EQ(arena.Combat("hero")->GetState(), character::CombatState::Wield);
    EXPECT_TRUE(arena.MetaState("hero", "sword_draw"));
    EXPECT_TRUE(arena.MetaState("hero", "combat_actions"));
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("guard", character::CombatState::Idle));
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
            const character::CombatMove* move = arena.Combat("hero")->GetCurrentMove();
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
    EXPECT_EQ(arena.Combat("hero")->GetState(), character::CombatState::Idle);

    // A smash and one more slash fell the guard: 55 - 40 - 20.
    arena.Click(kRightButton);
    watch(90);
    EXPECT_FLOAT_EQ(arena.Combat("guard")->GetHealth(), 15.0f);
    arena.Click(kLeftButton);
    watch(30);
    EXPECT_FLOAT_EQ(arena.Combat("guard")->GetHealth(), 0.0f);
    EXPECT_EQ(arena.Combat("guard")->GetState(), character::CombatState::Dead);
    EXPECT_TRUE(arena.MetaState("guard", "combat_dead"));
    EXPECT_TRUE(arena.MetaState("guard", "sword_die"));
    // The winner, its opponent gone, sheathes.
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Sheathe));
    EXPECT_TRUE(arena.MetaState("hero", "sword_sheathe"));
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::None));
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
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("guard", character::CombatState::Idle));
    arena.Frames(2);
    ASSERT_EQ(arena.Combat("guard")->GetTarget(), arena.Combat("hero"));

    // F held raises the hero's guard: the defensive stance.
    arena.Key(kKeyF, true);
    arena.Frames(1);
    ASSERT_NE(arena.Combat("hero")->GetCurrentMove(), nullptr);
    EXPECT_EQ(arena.Combat("hero")->GetCurrentMove()->id, 10);
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    EXPECT_EQ(arena.Combat("hero")->GetStance(), character::CombatStanceDefensive);
    EXPECT_TRUE(arena.MetaState("hero", "sword_defend"));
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
        blocked = arena.Combat("hero")->GetState() == character::CombatState::Block;
    }
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(arena.MetaState("hero", "sword_block"));
    ASSERT_TRUE(arena.FramesUntil("guard", character::CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    EXPECT_FLOAT_EQ(arena.Combat("hero")->GetHealth(), 100.0f);
    EXPECT_EQ(arena.Combat("hero")->GetStance(), character::CombatStanceDefensive);

    // A smash goes through the guard.
    press("attack_button_2");
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Injured, 80));
    EXPECT_FLOAT_EQ(arena.Combat("hero")->GetHealth(), 60.0f);
    arena.Key(kKeyF, false);
    ASSERT_TRUE(arena.FramesUntil("guard", character::CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));

    // Two more, and the player's hero falls: the front end is asked for the death screen.
    EXPECT_FALSE(DeathScreenAsked());
    press("attack_button_2");
    ASSERT_TRUE(arena.FramesUntil("guard", character::CombatState::Idle));
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    EXPECT_FLOAT_EQ(arena.Combat("hero")->GetHealth(), 20.0f);
    press("attack_button_2");
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Dead, 80));
    arena.Frames(1);
    EXPECT_TRUE(DeathScreenAsked());
    EXPECT_TRUE(arena.MetaState("hero", "dead_actions"));
    // The guard, its opponent gone, sheathes.
    ASSERT_TRUE(arena.FramesUntil("guard", character::CombatState::Sheathe));
    ASSERT_TRUE(arena.FramesUntil("guard", character::CombatState::None));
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
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    arena.Frames(2);
    const TQ before = arena.Transf("hero");
    // F with S: the step back, 0.6 m against the hero's facing (+x) over most of its half second.
    arena.Key(kKeyS, true);
    arena.Key(kKeyF, true);
    for (int i = 0; i < 10 && arena.Combat("hero")->GetCurrentMove() == nullptr; ++i) arena.Frames(1);
    ASSERT_NE(arena.Combat("hero")->GetCurrentMove(), nullptr);
    EXPECT_EQ(arena.Combat("hero")->GetCurrentMove()->id, 11);
    arena.Key(kKeyS, false);
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle, 60));
    arena.Frames(5);
    const TQ after = arena.Transf("hero");
    EXPECT_NEAR(after.t.x - before.t.x, -0.6f, 2e-3f);
    EXPECT_NEAR(after.t.y - before.t.y, 0.0f, 2e-3f);
    EXPECT_EQ(arena.Combat("hero")->GetStance(), character::CombatStanceDefensive);
    // F let go: the guard comes down, where the hero stands.
    arena.Key(kKeyF, false);
    arena.Frames(30);
    EXPECT_EQ(arena.Combat("hero")->GetStance(), character::CombatStanceIdle);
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
        defended = defended || f.guardStance == character::CombatStanceDefensive ||
                   f.guardState == static_cast<int>(character::CombatState::Block);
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
    ASSERT_TRUE(arena.FramesUntil("hero", character::CombatState::Idle));
    v3d_CFrmActor* pad = arena.Actor("/client/hero_pad");
    v3d_CFrmActor* mouse = arena.Actor("/client/hero_mouse");
    v3d_CFrmActor* guardPos = arena.Actor("/client/guard_pos");
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(mouse, nullptr);
    pad->call("test", nullptr, "activate");
    pad->callActor("test", nullptr, "set_focus", guardPos);
    using namespace character::CombatInputBits;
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
    // direction. That is so in the mouse mode whose camera turns only while its button is held: in the
    // other, the default, the mouse always turns the camera.
    base::Globals().prefs.mouseMode = 0;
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
