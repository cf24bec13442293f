// Melee combat between fighters made by their modules: wielding, a two-step combo whose hits land once
// each at their hit phase, blocks against light but not heavy attacks, the full displacement of a
// step, death with the player's death screen, the winner sheathing, saving and loading, and the combat
// AI advancing, attacking and defending the same way on every run of one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <tuple>

#include "game/character/combat_fixture.h"
#include "game/world/save_game.h"

namespace {

// Headings are in radians, counter-clockwise from +y, so this value turns a fighter to face -y.
constexpr float kPi = std::numbers::pi_v<float>;

// The helpers take the first fighter added as the hero and the second as the foe, so the order of
// the AddFighter calls in a test matters.
class CombatFlowTest : public CombatTest {
protected:
    /// The player at the origin facing +y and a second player-driven fighter 1 ahead facing it, both
    /// in combat and idle with each other as targets.
    void Duel(bool foeIsNpc = false) {
        // The fixture numbers fighters from 1, so the hero's probes end in 1 and the foe's in 2,
        // as in msg1 and msg2.
        AddFighter("friend", false, 0, 0);
        AddFighter("foe", foeIsNpc, 0, 1.0f, kPi);
        for (Fighter& f : fighters) f.combat->call("t", nullptr, "start_combat");
        EXPECT_EQ(hero().combat->GetState(), character::CombatState::Wield);
        ASSERT_TRUE(StepUntil(hero(), character::CombatState::Idle));
        // Targets are looked for while idle, so one more frame is needed after reaching Idle
        // before either fighter has one.
        Step();
        ASSERT_EQ(hero().combat->GetTarget(), foe().combat.Get());
        ASSERT_EQ(foe().combat->GetTarget(), hero().combat.Get());
        // The calls made while wielding are dropped, so the counts in the tests start at zero.
        CallLog().clear();
    }
    // The fighters are kept in a deque, so a reference to one stays valid when more are added at
    // the end.
    Fighter& hero() { return fighters[0]; }
    Fighter& foe() { return fighters[1]; }
    bool Active(Fighter& f, const char* state) { return f.meta->IsStateActive(state); }
    // The whole text of a call must match, argument included. CallsOf takes the probe's calls out
    // of the log, so a second count sees only what came after the first.
    int Count(const char* probe, const std::string& call) {
        int n = 0;
        for (const std::string& c : CallsOf(probe)) n += c == call ? 1 : 0;
        return n;
    }
};

// The foes stand 3, 11.9 and 12.5 away, and two nearer fighters are not enemies. Choosing by
// distance alone would pick the neutral one at 0.5.
TEST_F(CombatFlowTest, WieldingStartsCombatAndFindsTheNearestEnemy) {
    AddFighter("friend", false, 0, 0);
    AddFighter("foe", false, 0, 3.0f);
    AddFighter("foe", false, 0, 11.9f);
    AddFighter("friend", false, 0, 1.0f);                      // a friend is no target
    Fighter& neutral = AddFighter("neutral", false, 0, 0.5f);  // nor is a neutral one, which has none
    AddFighter("foe", false, 0, 12.5f);
    hero().combat->call("t", nullptr, "start_combat");
    neutral.combat->call("t", nullptr, "start_combat");
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::Wield);
    EXPECT_TRUE(Active(hero(), "sword_wield"));
    EXPECT_TRUE(Active(hero(), "combat_actions"));
    EXPECT_TRUE(Active(hero(), "sword"));  // the weapon's name, when it became current
    // The lead animation was started once, for the wielding; the frames until Idle depend on it
    // running to its end.
    EXPECT_EQ(hero().lead->starts, 1);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Idle));
    Step();
    EXPECT_EQ(hero().combat->GetTarget(), fighters[1].combat.Get());
    EXPECT_TRUE(Active(hero(), "has_combat_target"));
    // The calls are copied because CallsOf empties the log, and they are needed twice, for the
    // count and for the failure message.
    const std::vector<std::string> calls = CallsOf("msg1");
    // Only the start is compared, since the text of the actor follows it. One call in all means
    // the target is announced when it changes, not in each frame.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.starts_with("callActor set_target"); }),
              1)
        << ::testing::PrintToString(calls);
    // The type is 1 while merely facing a target; a fast-tracking attack raises it to 2, as the
    // combo test shows.
    EXPECT_EQ(hero().motion->GetCombatTargetType(), 1);
    EXPECT_EQ(neutral.combat->GetTarget(), nullptr);
    // StepUntil looks at the state before stepping, so it also succeeds if the fighter had already
    // returned to None during the frames above.
    EXPECT_TRUE(StepUntil(neutral, character::CombatState::None));  // without an enemy it sheathed
}

// Bit 0x10 of the input mask belongs to button 4. No release is sent in this test, so only the
// step itself can clear the bit.
TEST_F(CombatFlowTest, AButtonFourReleaseThatNeverArrivedIsTakenWhenTheConverterHasItOff) {
    Duel();
    Press(hero(), "button_4");
    EXPECT_NE(hero().combat->GetInputMask() & 0x10, 0);
    Step();
    EXPECT_EQ(hero().combat->GetInputMask() & 0x10, 0);
    EXPECT_NE(hero().combat->GetInputMask() & 0x1, 0);  // still an event
}

// Damage is followed by sampling the foe's health once per frame and keeping the changes. An
// attack that hurt in more than one frame would leave extra entries in the list.
TEST_F(CombatFlowTest, ATwoStepComboDamagesOnceAtEachHitPhase) {
    Duel();
    Press(hero(), "button_1");
    Step();
    ASSERT_EQ(hero().combat->GetState(), character::CombatState::Move);
    EXPECT_TRUE(Active(hero(), "sword_slash"));
    EXPECT_EQ(hero().motion->GetCombatTargetType(), 2);  // a fast-tracking attack
    // The button has to be let go before it can count as pressed anew, so the release gets a frame
    // of its own.
    Press(hero(), "button_1", 0);
    Step();
    Press(hero(), "button_1");  // the follow-up, during the first slash
    Step();
    // The follow-up is not carried out at once: it waits in the queue while the first slash is
    // still running.
    EXPECT_EQ(hero().combat->GetQueuedInputs(), 1u);
    std::vector<float> health;
    // Forty frames of 0.1 are 4 seconds, enough for both slashes to pass their hit phases.
    for (int frame = 0; frame < 40; ++frame) {
        health.push_back(foe().combat->GetHealth());
        Step();
    }
    // 100 until the first hit phase, 90 until the second, then 75 to the end.
    std::vector<float> drops;
    // Starting at 1 lets each sample be compared with the one before. Going 100, 90, 75 gives the
    // drops 10 and 15.
    for (std::size_t i = 1; i < health.size(); ++i)
        if (health[i] != health[i - 1]) drops.push_back(health[i - 1] - health[i]);
    EXPECT_EQ(drops, (std::vector<float>{10.0f, 15.0f}));
    EXPECT_FLOAT_EQ(foe().combat->GetHealth(), 75.0f);
    // There are two hits but only one event. A single slash sends it once, as a later test shows,
    // so the second blow of the combo adds none.
    EXPECT_EQ(Count("msg1", "callInt notify_event 100701"), 1);
    EXPECT_TRUE(StepUntil(hero(), character::CombatState::Idle));
    EXPECT_TRUE(StepUntil(foe(), character::CombatState::Idle));
}

TEST_F(CombatFlowTest, TheDefensiveStanceBlocksLightButNotHeavyAttacks) {
    Duel();
    Press(foe(), "button_3");  // the guard
    Step();
    Press(foe(), "button_3", 0);
    // The guard is a move like the others, and the stance is checked only after it has ended.
    ASSERT_TRUE(StepUntil(foe(), character::CombatState::Idle));
    ASSERT_EQ(foe().combat->GetStance(), character::CombatStanceDefensive);
    EXPECT_TRUE(Active(foe(), "stance_guard"));
    Press(hero(), "button_1");
    Step();
    Press(hero(), "button_1", 0);
    // Recovery follows the hit phase, so by now the blow has been decided and the foe has reacted.
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Recovery));
    EXPECT_EQ(foe().combat->GetState(), character::CombatState::Block);
    EXPECT_TRUE(Active(foe(), "sword_block"));
    EXPECT_FLOAT_EQ(foe().combat->GetHealth(), 100.0f);
    // The event goes to the blocking fighter's own message target, hence msg2 and not msg1.
    EXPECT_EQ(Count("msg2", "callInt notify_event 100702"), 1);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Idle));
    ASSERT_TRUE(StepUntil(foe(), character::CombatState::Idle));
    Press(hero(), "button_2");  // the heavy smash
    Step();
    Press(hero(), "button_2", 0);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Recovery));
    // The foe was still at 100 after the blocked slash, so the smash took 30 in spite of the
    // guard.
    EXPECT_FLOAT_EQ(foe().combat->GetHealth(), 70.0f);
    EXPECT_EQ(foe().combat->GetState(), character::CombatState::Injured);
}

// The fighter is turned by a quarter, so a step that ignored the facing would move it along y
// instead of -x.
TEST_F(CombatFlowTest, AStepDisplacesByItsWholeDeltaAlongTheFacing) {
    AddFighter("friend", false, 0, 0, kPi / 2);  // facing -x
    // The foe is far out of the way but needed: a fighter without an enemy sheathes again, as the
    // neutral one does in the first test.
    AddFighter("foe", false, 5, 5);
    for (Fighter& f : fighters) f.combat->call("t", nullptr, "start_combat");
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Idle));
    Press(hero(), "button_3");
    // Button and direction are both down when the next frame reads them, which makes this a step
    // forward instead of the guard.
    Press(hero(), "forward");
    v3d_CUtilVec3<float> moved{0, 0, 0};
    for (int frame = 0; frame < 14; ++frame) {
        Step();
        moved += hero().motion->GetRawMotion().t;
        // The motion is cleared after it has been added up, so that a value left standing is not
        // counted again in the next frame.
        hero().motion->SetRawMotion({});
    }
    // The step is one unit long. It is the sum of many small parts, so a little rounding is
    // allowed.
    EXPECT_NEAR(moved.x, -1.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-5f);
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::Idle);
}

TEST_F(CombatFlowTest, ThePlayersDeathAsksForTheDeathScreenAndTheWinnerSheathes) {
    Duel();
    // The command is sent to the foe and kills the foe's target, which is the hero.
    foe().combat->call("t", nullptr, "win");
    EXPECT_FLOAT_EQ(hero().combat->GetHealth(), 0.0f);
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::Dead);
    EXPECT_TRUE(Active(hero(), "sword_die"));
    EXPECT_TRUE(Active(hero(), "dead_actions"));
    EXPECT_EQ(hero().motion->GetMovementType(), static_cast<int>(character::MovementType::Dead));
    EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, base::FrontEndCode::OpenDeathScreen);
    // The plain number is pinned as well as the name, so renumbering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(base::Globals().frontEnd.FrontEndRequest), 17);
    // The winner has already lost its target before the next frame; that is what makes it sheathe
    // in the step below.
    EXPECT_EQ(foe().combat->GetTarget(), nullptr);
    Step();
    EXPECT_EQ(foe().combat->GetState(), character::CombatState::Sheathe);
    EXPECT_TRUE(Active(foe(), "sword_sheathe"));
    ASSERT_TRUE(StepUntil(foe(), character::CombatState::None));
    EXPECT_TRUE(Active(foe(), "combat_none"));
    EXPECT_TRUE(Active(foe(), "normal_actions"));
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::None));
    EXPECT_TRUE(Active(hero(), "dead_actions"));  // the end of dying leaves the meta states
    // A dead fighter ignores the call, so its state stays None instead of going to Wield.
    hero().combat->call("t", nullptr, "start_combat");
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::None);
}

TEST_F(CombatFlowTest, ExitingSheathesAfterThePresentMoveAndHealthIsClamped) {
    Duel();
    hero().combat->call("t", nullptr, "exit_combat");
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::Exiting);
    // The limit of 3 frames makes sure the fighter goes from Exiting to Sheathe soon, not after
    // some long move.
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Sheathe, 3));
    hero().combat->SetHealth(50.0f);  // only death and the end are taken now
    hero().combat->call("t", nullptr, "start_combat");
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::Sheathe);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::None));
    // Leaving combat when there is none must not start a sheathing.
    hero().combat->call("t", nullptr, "exit_combat");
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::None);
    // The upper limit is the health of 100 given in the configuration, the lower limit is 0.
    hero().combat->SetHealth(250.0f);
    EXPECT_FLOAT_EQ(hero().combat->GetHealth(), 100.0f);
    hero().combat->SetHealth(-3.0f);
    EXPECT_FLOAT_EQ(hero().combat->GetHealth(), 0.0f);
}

TEST_F(CombatFlowTest, ANewMaximumClampsTheHealthAndAlignmentsParseExactly) {
    Fighter& f = AddFighter("friend", false, 0, 0);
    f.combat->SetHealth(80.0f);
    // The health of 80 lies above the new maximum and is cut to 50. Raising the maximum afterwards
    // leaves it there.
    f.combat->SetMaxHealth(50.0f);
    EXPECT_FLOAT_EQ(f.combat->GetMaxHealth(), 50.0f);
    EXPECT_FLOAT_EQ(f.combat->GetHealth(), 50.0f);
    f.combat->SetMaxHealth(200.0f);
    EXPECT_FLOAT_EQ(f.combat->GetHealth(), 50.0f) << "a higher maximum heals nothing";
    EXPECT_EQ(f.combat->GetHitResult(), 1) << "no attack yet counts as a miss";
    EXPECT_EQ(f.combat->GetMovementHelper(), scope->FindActor("helper1"));
    const std::pair<const char*, character::CombatAlignment> texts[] = {
        {"neutral", character::CombatAlignment::Neutral}, {"friend", character::CombatAlignment::Friend},
        {"foe", character::CombatAlignment::Foe},         {"red", character::CombatAlignment::Red},
        {"blue", character::CombatAlignment::Blue},       {"Friend", character::CombatAlignment::Neutral},
        {"", character::CombatAlignment::Neutral}};
    // The match is exact, so Friend with a capital letter counts as unknown and gives Neutral.
    for (const auto& [text, alignment] : texts)
        EXPECT_EQ(character::CombatControl::ParseAlignment(text), alignment) << text;
    f.combat->SetAlignment(character::CombatAlignment::Red);
    EXPECT_EQ(f.combat->GetAlignment(), character::CombatAlignment::Red);
    // The clamp brings the health down to 0 as well, and a fighter with no health is dead without
    // having been hit.
    f.combat->SetMaxHealth(0.0f);
    EXPECT_TRUE(f.combat->IsDead()) << "no health left under a maximum of 0";
}

// The hit result outlives the attack it came from, so the first part leaves a 0, a hit, behind on
// purpose. The later parts show that without a target this old result has no effect.
TEST_F(CombatFlowTest, WithoutATargetNothingIsDamagedNotifiedOrPushed) {
    Duel();
    // A first slash lands, and leaves a hit as the last result.
    Press(hero(), "button_1");
    Step();
    Press(hero(), "button_1", 0);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Recovery));
    ASSERT_EQ(hero().combat->GetHitResult(), 0);
    ASSERT_FLOAT_EQ(foe().combat->GetHealth(), 90.0f);
    ASSERT_EQ(Count("msg1", "callInt notify_event 100701"), 1);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Idle));
    ASSERT_TRUE(StepUntil(foe(), character::CombatState::Idle));
    Step();

    // The next slash loses its target before its hit phase: the old hit damages and notifies nobody.
    Press(hero(), "button_1");
    Step();
    Press(hero(), "button_1", 0);
    ASSERT_EQ(hero().combat->GetState(), character::CombatState::Move);
    // The target is taken away after the move has begun and before its hit phase. During a move no
    // new one is looked for, so it stays away until the hero is idle.
    hero().combat->SetTarget(nullptr);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Recovery));
    EXPECT_FLOAT_EQ(foe().combat->GetHealth(), 90.0f);
    // The count is 0 and not 1 because the count after the first slash emptied the log.
    EXPECT_EQ(Count("msg1", "callInt notify_event 100701"), 0);
    ASSERT_TRUE(StepUntil(hero(), character::CombatState::Idle));
    ASSERT_TRUE(StepUntil(foe(), character::CombatState::Idle));

    // "win" without a target kills nobody.
    hero().combat->SetTarget(nullptr);
    hero().combat->call("t", nullptr, "win");
    EXPECT_FLOAT_EQ(foe().combat->GetHealth(), 90.0f);
    // Being idle, the hero looks for a target again in this frame, which the next part needs for
    // its attack.
    Step();
    ASSERT_EQ(hero().combat->GetTarget(), foe().combat.Get()) << "idle again, the hero finds the foe";

    // A foe without a target of its own is hurt but pushed by nobody (the first slash's push is
    // still its last motion).
    foe().motion->SetRawMotion({});
    Press(hero(), "button_1");
    Step();
    Press(hero(), "button_1", 0);
    // The foe's target is cleared before each step because an idle foe would find the hero again.
    // The hero steps first, so its blow meets a foe without a target. The limit of 100 keeps a
    // move that does not end from hanging the test.
    for (int frame = 0; frame < 100 && hero().combat->GetState() == character::CombatState::Move; ++frame) {
        foe().combat->SetTarget(nullptr);
        Step();
    }
    ASSERT_EQ(foe().combat->GetState(), character::CombatState::Injured);
    EXPECT_FLOAT_EQ(foe().combat->GetHealth(), 80.0f);
    v3d_CUtilVec3<float> pushed{0, 0, 0};
    for (int frame = 0; frame < 30; ++frame) {
        pushed += foe().motion->GetRawMotion().t;
        foe().motion->SetRawMotion({});
        Step();
    }
    // The sum over 30 frames is compared exactly, as no motion at all is expected, not merely a
    // small one.
    EXPECT_EQ(pushed, (v3d_CUtilVec3<float>{0, 0, 0}));
    EXPECT_EQ(foe().combat->GetState(), character::CombatState::Idle);
}

// A full record is saved first and loaded last, with a partial one between them. The hero thus
// goes from alive to dead and back within one test.
TEST_F(CombatFlowTest, ACharacterSavedDeadDiesAgainAndAbsentFieldsKeepTheirValues) {
    Duel();
    hero().combat->SetHealth(40.0f);
    world::SaveGame saved(0);
    hero().combat->callObj("t", nullptr, "save", &saved);
    int weapon = 0;
    EXPECT_TRUE(saved.ReadInt("currentw", weapon));
    EXPECT_EQ(weapon, 100100);
    v3d_CUtilStr align;
    EXPECT_TRUE(saved.ReadStr("align", align));
    // The alignment is saved as its text, not as a number, which is why the 7 in the partial
    // record below cannot be taken for one.
    EXPECT_EQ(align.View(), "friend");
    // Health is the only usable field here. The alignment is a number and npc a text, so both have
    // the wrong kind and count as absent, like the maximum health, which is missing.
    const v3d_CUtilPtr<world::SaveGame> partial = Saved("health 0.0 align 7 npc \"x\"");
    hero().combat->callObj("t", nullptr, "load", partial.Get());
    EXPECT_FLOAT_EQ(hero().combat->GetMaxHealth(), 100.0f);
    EXPECT_FALSE(hero().combat->IsNpc());
    EXPECT_EQ(hero().combat->GetAlignment(), character::CombatAlignment::Friend);
    EXPECT_TRUE(Active(hero(), "sword_die"));
    // Loading a dead character shows the dying animation but goes straight to None, without
    // passing through the Dead state.
    EXPECT_EQ(hero().combat->GetState(), character::CombatState::None);
    EXPECT_TRUE(hero().combat->IsDead());
    // The complete record brings back the health of 40, and with it the character is no longer
    // dead.
    hero().combat->callObj("t", nullptr, "load", &saved);
    EXPECT_FLOAT_EQ(hero().combat->GetHealth(), 40.0f);
    EXPECT_FALSE(hero().combat->IsDead());
}

/// Each frame of a fight: both states, stances, healths and the AI's strategy.
using FightFrame = std::tuple<int, int, int, int, float, float, int>;

// The flags gather what the NPC did at any time in a fight, since a single frame seldom shows all
// of it.
class CombatAITest : public CombatFlowTest {
protected:
    /// The player attacks every 30 frames; the NPC starts 6 away.
    std::vector<FightFrame> Fight(std::uint32_t seed, int frames) {
        // Seeding comes before the fighters are made, so everything drawn from here on belongs to
        // the given seed.
        platform::SeedRandom(seed);
        AddFighter("friend", false, 0, 0);
        AddFighter("foe", true, 0, 6.0f, kPi);
        for (Fighter& f : fighters) f.combat->call("t", nullptr, "start_combat");
        std::vector<FightFrame> out;
        for (int frame = 0; frame < frames; ++frame) {
            // The NPC is placed one unit in front of the player. The rotation {0, 0, 1, 0} is a
            // half turn about z, so it still faces the player.
            if (frame == 40) foe().pos->SetTransf({{0, 1.0f, 0}, {0, 0, 1, 0}});  // arrived
            // The button is down in frames 5, 35, 65 and so on, and a release is sent in all the
            // others, so each attack is a fresh press.
            Press(hero(), "button_1", frame % 30 == 5 ? 1 : 0);
            Step();
            const character::CombatControl& npc = *foe().combat;
            advanced = advanced || !foe().motion->GetMoveTo().IsArrived();
            // There may be no current move, so the pointer is tested before it is asked.
            attacked = attacked || (npc.GetCurrentMove() != nullptr && npc.GetCurrentMove()->IsAttack());
            defended = defended || npc.GetStance() == character::CombatStanceDefensive;
            // The order must match FightFrame. The tests read fields by number: 1 is the NPC's
            // state and 4 the player's health.
            out.emplace_back(static_cast<int>(hero().combat->GetState()), static_cast<int>(npc.GetState()),
                             hero().combat->GetStance(), npc.GetStance(), hero().combat->GetHealth(), npc.GetHealth(),
                             static_cast<int>(npc.GetAIState().strategy));
        }
        return out;
    }
    bool advanced = false, attacked = false, defended = false;
};

TEST_F(CombatAITest, ASeededNpcAdvancesAttacksAndDefends) {
    const std::vector<FightFrame> frames = Fight(7, 400);
    EXPECT_TRUE(advanced);
    EXPECT_TRUE(attacked);
    EXPECT_TRUE(defended);
    // Less than full health means that at least one of the NPC's attacks got through.
    EXPECT_LT(std::get<4>(frames.back()), 100.0f);
}

TEST_F(CombatAITest, TwoRunsOfOneSeedFightFrameByFrameAlike) {
    const std::vector<FightFrame> first = Fight(11, 300);
    // The first pair is ended and removed so that hero() and foe() mean the second pair. The
    // fighter count goes on, so the new ones are called 3 and 4 and do not clash with the old
    // names.
    for (Fighter& f : fighters) f.combat->DoneActor();
    fighters.clear();
    const std::vector<FightFrame> second = Fight(11, 300);
    ASSERT_EQ(first.size(), second.size());
    // The comparison is exact, floats included, and stops at the first frame that differs, which
    // is the useful one.
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i;
}

TEST_F(CombatAITest, AttacksWithoutFollowUpsOrARecoveryMoveQueueNothingAndReturnToIdle) {
    // The sword with the aggressiveness of 1, so that every attack of the NPC that reaches its hit
    // phase draws a follow-up; the slash has none, and no attack has a recovery move that exists.
    std::string sword = SwordText();
    const auto replace = [&sword](const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text, so a replacement that contained the
        // searched text would not be replaced again without end.
        for (std::size_t at = sword.find(from); at != std::string::npos; at = sword.find(from, at + to.size()))
            sword.replace(at, from.size(), to);
    };
    replace("aggressiveness 0.6", "aggressiveness 1.0");
    replace("recovery_move 4", "recovery_move 99");
    replace("input { input_buttons \"button_1\" input_pressed 1 normal_move 5 id 2 input } }", "input }");
    // A replacement that finds nothing changes nothing and says so to nobody. This check makes
    // sure the follow-up is really gone from the text.
    ASSERT_EQ(sword.find("normal_move 5"), std::string::npos);
    // The changed sword has to be stored before Fight makes the fighters, whose configuration
    // names this resource.
    PutText("weapons/sword.qlm", sword);
    const std::vector<FightFrame> frames = Fight(7, 400);
    EXPECT_TRUE(attacked);
    EXPECT_LT(std::get<4>(frames.back()), 100.0f) << "the NPC's attacks reached their hit phase";
    int npcAttacks = 0;
    // Only the frames in which the NPC enters Move are counted, not those in which it stays there.
    // The states Idle, Move, Move, Idle, Move would give 2.
    for (std::size_t i = 1; i < frames.size(); ++i)
        npcAttacks += std::get<1>(frames[i]) == static_cast<int>(character::CombatState::Move) &&
                              std::get<1>(frames[i - 1]) != static_cast<int>(character::CombatState::Move)
                          ? 1
                          : 0;
    EXPECT_GE(npcAttacks, 2) << "the NPC came back from a recovery without its move";
}

TEST(CombatAIDecision, AlertnessAndIdleDecisionsFollowTheFight) {
    character::CombatAIState s;
    const character::CombatAISettings t{0.0f, 0.8f, true};
    s.repeats = 3;  // the same attack three times: v = 2
    // Repeating the same attack makes the NPC more watchful. The remaining 0.2 is halved by v = 2,
    // giving 0.9, while a fresh state keeps the plain 0.8.
    EXPECT_FLOAT_EQ(character::CombatAI::AlertChance(s, t), 1.0f - 0.2f / 2.0f);
    s = {};
    EXPECT_FLOAT_EQ(character::CombatAI::AlertChance(s, t), 0.8f);
    // Aggressiveness 0 never attacks; a weapon that cannot move defends an attack in range.
    s.alert = true;
    s.inRange = true;
    platform::SeedRandom(3);
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(character::CombatAI::DoDecideInIdle(s, t), character::CombatStrategy::Attack);
    s.attacked = true;
    // The settings differ in their last value, which says the weapon cannot move. Dodging is then
    // out, and defending is what remains.
    EXPECT_EQ(character::CombatAI::DoDecideInIdle(s, {0.5f, 0.8f, false}), character::CombatStrategy::Defend);
    int dodges = 0;
    for (int i = 0; i < 400; ++i)
        dodges += character::CombatAI::DoDecideInIdle(s, t) == character::CombatStrategy::Dodge ? 1 : 0;
    EXPECT_GT(dodges, 60);  // a quarter of light attacks
    // A quarter of 400 draws is 100, with a standard deviation of about 8.7. The limits of 60 and
    // 140 lie more than four deviations away, so they accept ordinary scatter but not another
    // rate.
    EXPECT_LT(dodges, 140);
}

}  // namespace
