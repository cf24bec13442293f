// The weapons resource and the operations on its records: the sample sword read field by field,
// broken resources reported with their defaults, input matching, move choice and the reach test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "game/base/ports.h"
#include "game/character/combat_fixture.h"
#include "game/character/weapon.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

// Everything read here reports to `rec`, so `Codes()` shows what a read complained about, and an
// empty list means the text was accepted as it stands.
class WeaponTest : public CombatTest {
protected:
    // The chunk made from the text is a temporary that lasts until the end of the return
    // statement, so its pointer holds for the whole call of `ReadWeapons` but no longer.
    std::vector<v3d_CUtilPtr<character::Weapon>> Read(std::string_view text) {
        return character::ReadWeapons(rec.Handler(), Chunk(text).Get());
    }
};

TEST_F(WeaponTest, TheSampleSwordReadsFieldByField) {
    const auto weapons = Read(SwordText());
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    ASSERT_EQ(weapons.size(), 1u);
    const character::Weapon& sword = *weapons[0];
    EXPECT_EQ(sword.id, 100100);
    EXPECT_EQ(sword.name.View(), "sword");
    EXPECT_EQ(sword.res.View(), "weapons/sword_model.qlm");
    EXPECT_FLOAT_EQ(sword.aggressiveness, 0.6f);
    EXPECT_TRUE(sword.canMoveInCombat);
    // Moves are looked up by their id and not by position: with 13 moves, `GetMove(13)` further
    // down still finds one.
    EXPECT_EQ(sword.moves.size(), 13u);
    EXPECT_FLOAT_EQ(sword.reach, 1.5f);  // range 1.2 + hit radius 0.3
    const character::CombatMove& slash = *sword.GetMove(3);
    EXPECT_EQ(slash.moveType, character::CombatMoveType::Attack);
    EXPECT_EQ(slash.tracking, character::CombatTracking::Fast);
    EXPECT_EQ(slash.impactType, character::CombatImpactType::Blue);
    EXPECT_EQ(slash.recoveryMove, 4);
    EXPECT_EQ(slash.impactEvent, 100701);
    EXPECT_EQ(sword.GetMove(2)->moveType, character::CombatMoveType::Sheathe);
    EXPECT_EQ(sword.GetMove(7)->nextStance, character::CombatStanceDefensive);
    EXPECT_TRUE(sword.GetMove(11)->IsSideOrBackStep());
    EXPECT_TRUE(sword.GetMove(13)->IsForwardStep());
    EXPECT_EQ(sword.GetStance(character::CombatStanceDefensive)->state.View(), "stance_guard");
    ASSERT_EQ(sword.inputs.entries.size(), 6u);
    const character::AttackInput& first = sword.inputs.entries[0];
    EXPECT_EQ(first.mask, 0x3);
    ASSERT_EQ(first.followUps.entries.size(), 1u);
    EXPECT_EQ(first.followUps.entries[0].normalMove, 5);
    EXPECT_EQ(sword.inputs.entries[3].mask, 0x8);  // a release of button_3
    EXPECT_EQ(sword.inputs.entries[4].mask, 0x1 | 0x8 | 0x40);
}

// One text collects many faults in a single weapon. Reading must still yield that weapon, with
// each broken field set to a usable value and the fault reported. A second read then looks at
// values the first one cannot show.
TEST_F(WeaponTest, BrokenFieldsAreReportedAndTakeTheirDefaults) {
    // The weapon leaves out its id, aggressiveness and effectiveness, and two of its three moves
    // share id 1, so the second of them hides what the first was read as.
    const auto weapons = Read(R"(weapons { name "w" extra 1 moves
        { id 1 move_type "swing" tracking "wobbly" attack_type "huge" impact_type "green" next_stance "crouch"
          area_attack_arc 400.0 delta_phase_begin 0.6 delta_phase_end 0.4 }
        { id 1 move_type "attack" tracking "none" next_stance "none" delta_phase_begin -0.1 }
        { move_type "block" tracking "none" next_stance "defensive" }
      stances { stance_type "hover" }
      input { input_buttons "button_5" input_direction "forward_left" input_held 2 input { } } })");
    ASSERT_EQ(weapons.size(), 1u);
    const character::Weapon& w = *weapons[0];
    EXPECT_EQ(w.id, -1);
    EXPECT_FLOAT_EQ(w.aggressiveness, 0.0f);
    EXPECT_TRUE(w.canMoveInCombat);
    const std::vector<std::string> codes = Codes();
    // Codes are compared by their ending, so a fault is counted whatever stands before the kind of
    // fault in its code.
    const auto count = [&](std::string_view code) {
        return std::count_if(codes.begin(), codes.end(), [&](const std::string& c) { return c.ends_with(code); });
    };
    // id, aggressiveness, effectiveness of the weapon; the third move's id; the stance's id; the
    // input's normal move and id, and those of its empty follow-up.
    EXPECT_GE(count("field_not_found"), 9);
    // `extra` is the one field no reader knows. The count stays at 1 although several texts, such
    // as "swing" and "hover", are unknown too, so an unknown value is not counted as an unknown
    // field.
    EXPECT_EQ(count("field_unknown"), 1) << ::testing::PrintToString(codes);
    // The later move of id 1 replaced the first; the move without an id is move 0.
    ASSERT_EQ(w.moves.size(), 2u);
    // The values come from the second record: "attack" is kept, the next stance "none" becomes
    // idle, and the phase begin of -0.1 is raised to 0.
    const character::CombatMove& replaced = *w.GetMove(1);
    EXPECT_EQ(replaced.moveType, character::CombatMoveType::Attack);
    EXPECT_EQ(replaced.nextStance, character::CombatStanceIdle);
    EXPECT_FLOAT_EQ(replaced.deltaPhaseBegin, 0.0f);
    EXPECT_EQ(w.GetMove(0)->moveType, character::CombatMoveType::Block);
    // The unknown type "hover" falls back to `CombatStanceNone`, and the stance is found under
    // that same value.
    EXPECT_EQ(w.GetStance(character::CombatStanceNone)->stanceType, character::CombatStanceNone);
    const character::AttackInput& input = w.inputs.entries.at(0);
    // The 0x20 is the forward bit, which the matching test below uses as well.
    EXPECT_EQ(input.mask, 0x20 | 0x80);
    // A held value of 2 does not count as true; it falls back to false.
    EXPECT_FALSE(input.held);
    EXPECT_EQ(input.normalMove, -1);
    // The unknown texts of the replaced first move.
    const auto first = Read(R"(weapons { id 1 name "w" aggressiveness 1.0 effectiveness 1.0 stances input
        moves { id 1 move_type "swing" tracking "wobbly" attack_type "huge" impact_type "green" next_stance "crouch"
                area_attack_arc 400.0 delta_phase_begin 0.6 delta_phase_end 0.4 } })");
    // This weapon holds just the one move, so nothing replaces it and its fallbacks can be seen.
    // An unknown attack type becomes `Unknown`, while the move type, tracking and impact type
    // become `None`.
    const character::CombatMove& odd = *first.at(0)->GetMove(1);
    EXPECT_EQ(odd.moveType, character::CombatMoveType::None);
    EXPECT_EQ(odd.tracking, character::CombatTracking::None);
    EXPECT_EQ(odd.attackType, character::CombatAttackType::Unknown);
    EXPECT_EQ(odd.impactType, character::CombatImpactType::None);
    EXPECT_EQ(odd.nextStance, character::CombatStanceIdle);
    // An arc of 400 degrees is cut to the full circle of 360.
    EXPECT_FLOAT_EQ(odd.areaAttackArc, 360.0f);
    // Both 0.6 and 0.4 would be valid alone; it is their order that is wrong. Neither is kept, and
    // the phase becomes the whole span from 0 to 1.
    EXPECT_FLOAT_EQ(odd.deltaPhaseBegin, 0.0f);
    EXPECT_FLOAT_EQ(odd.deltaPhaseEnd, 1.0f);
}

// The entries are built by hand, so matching is tested without the reader. An entry must agree in
// its buttons, its stance and its held flag before it is found.
TEST_F(WeaponTest, InputsMatchByPressedButtonsReleasesAndARetryWithoutDirections) {
    character::InputArray array;
    // `CombatStanceNone` puts no limit on the stance: the first case finds this entry in stance 1.
    array.entries.push_back({0x1 | 0x2, character::CombatStanceNone, false, 3, 1, {}});  // press button_1
    array.entries.push_back({0x4, character::CombatStanceDefensive, true, 12, 2, {}});   // button_2 not held, defending
    // In the last case two things rule out the release entry: bit 0x4 is set, so the button is
    // still down, and the held flag is false where the entry wants true.
    struct Case {
        int mask, stance;
        bool held;
        int wanted;  // normal move, -1 none
    } cases[] = {
        {0x1 | 0x2, 1, false, 3},        {0x1 | 0x2, 1, true, -1},  // merely held: the press entry wants a new event
        {0x1 | 0x2 | 0x20, 1, false, 3},  // button_1 and forward: matched on the retry without directions
        {0x1 | 0x2 | 0x4, 1, false, -1},  // a second button held
        {0x1 | 0x8, 2, true, 12},         // button_2 released, something else held
        {0x1 | 0x8, 1, true, -1},         // the release entry wants the defensive stance
        {0x1 | 0x4 | 0x8, 2, false, -1},
    };
    for (const Case& c : cases) {
        const character::AttackInput* found = array.FindInput(c.mask, c.stance, c.held);
        EXPECT_EQ(found != nullptr ? found->normalMove : -1, c.wanted) << std::hex << c.mask << " " << c.stance;
    }
    // An empty array gives null instead of an entry, so a caller must check before using the
    // result. The loop below may skip the check because its array has two entries.
    EXPECT_EQ(character::InputArray{}.RandomEntry(), nullptr);
    std::set<int> drawn;
    // If both entries are equally likely, 64 draws miss one of them with a chance of 1 in 2^63, so
    // the test does not fail by bad luck.
    for (int i = 0; i < 64; ++i) drawn.insert(array.RandomEntry()->id);
    EXPECT_EQ(drawn, (std::set<int>{1, 2}));
}

TEST_F(WeaponTest, MovesAreChosenByTheirScoreAndEqualBestOnesAtRandom) {
    const auto weapons = Read(R"(weapons { id 1 name "w" aggressiveness 1.0 effectiveness 1.0 stances input
        moves { id 1 move_type "injure" tracking "none" next_stance "idle" attack_type "light" }
              { id 2 move_type "injure" tracking "none" next_stance "idle" attack_type "light" }
              { id 3 move_type "injure" tracking "none" next_stance "idle" attack_type "area" impact_type "fast" }
              { id 4 move_type "injure" tracking "none" next_stance "idle" attack_type "light" impact_type "red" }
              { id 5 move_type "block" tracking "none" next_stance "idle" attack_type "heavy" } })");
    const character::Weapon& w = *weapons.at(0);
    std::set<int> light;
    // A tie is broken at random, so one call proves little. With three equal moves, 64 calls miss
    // one of them about twice in 10^11 runs.
    for (int i = 0; i < 64; ++i)
        light.insert(w.FindMove(character::CombatMoveType::Injure, character::CombatAttackType::Light,
                                character::CombatImpactType::None)
                         ->id);
    // Move 4 ties with 1 and 2 although it has a red impact: when no impact is asked for, its own
    // neither helps nor harms it. The area attack of move 3 scores lower and is not drawn.
    EXPECT_EQ(light, (std::set<int>{1, 2, 4}));
    // Heavy against impact fast scores 4; red impact wanted adds 2 to move 4 (1 + 2) but not past it.
    EXPECT_EQ(w.FindMove(character::CombatMoveType::Injure, character::CombatAttackType::Heavy,
                         character::CombatImpactType::None)
                  ->id,
              3);
    // Asking for red lifts move 4 above moves 1 and 2, so there is no tie and a single call is
    // enough.
    EXPECT_EQ(w.FindMove(character::CombatMoveType::Injure, character::CombatAttackType::Light,
                         character::CombatImpactType::Red)
                  ->id,
              4);
    // The move type is a firm condition. No move here is of type `Death`, so the result is null
    // and not the nearest match.
    EXPECT_EQ(w.FindMove(character::CombatMoveType::Death, character::CombatAttackType::Light,
                         character::CombatImpactType::None),
              nullptr);
    // The attack type merely adds to the score. Move 5 is heavy and light was asked for, yet as
    // the one block move it is still chosen.
    EXPECT_EQ(w.FindMove(character::CombatMoveType::Block, character::CombatAttackType::Light,
                         character::CombatImpactType::None)
                  ->id,
              5);
}

TEST_F(WeaponTest, TheReachTestFollowsTheFacingInThePlaneAndTheArcOfAreaAttacks) {
    character::CombatMove slash;
    slash.range = 1.0f;
    slash.hitRadius = 0.25f;
    slash.deltaY = 0.5f;
    // A quaternion holds half the angle of its turn, so pi / 4 here gives 90 degrees about z. That
    // takes the unturned facing +y to -x.
    const float half = std::numbers::pi_v<float> / 4.0f;  // a quarter turn to the left: facing -x
    const v3d_CUtilTranslQuat<float> left{{0, 0, 0}, {0, 0, std::sin(half), std::cos(half)}};
    // In the plane the target is sqrt(1.21 + 0.01) = 1.10 away, within range plus hit radius, 1.0
    // + 0.25 = 1.25. Counting the height of 3 would put it out of reach.
    EXPECT_TRUE(slash.ReachTest(left, {-1.1f, 0.1f, 3.0f}, false));  // heights do not count
    // At a distance of 1.0 the target is near enough; it is refused because it lies behind the
    // facing.
    EXPECT_FALSE(slash.ReachTest(left, {1.0f, 0.0f, 0.0f}, false));
    EXPECT_FALSE(slash.ReachTest(left, {-1.4f, 0.0f, 0.0f}, false));
    // The last argument adds `deltaY`: the reach grows to 1.25 + 0.5 = 1.75 and now takes in the
    // 1.4 refused above.
    EXPECT_TRUE(slash.ReachTest(left, {-1.4f, 0.0f, 0.0f}, true));  // the step forward adds its reach
    character::CombatMove area = slash;
    area.attackType = character::CombatAttackType::Area;
    // The arc is the whole opening, so 90 degrees allow 45 to each side of the facing.
    area.areaAttackArc = 90.0f;
    EXPECT_TRUE(area.ReachTest(left, {-1.0f, 0.5f, 0.0f}, false));   // 26.6 degrees off the facing
    // This point is as far away as the one before, sqrt(1.25) = 1.12, so the angle alone decides.
    EXPECT_FALSE(area.ReachTest(left, {-0.5f, 1.0f, 0.0f}, false));  // 63.4 degrees
    EXPECT_FALSE(area.ReachTest(left, {-1.3f, 0.0f, 0.0f}, false));  // beyond range + radius
}

/// Makes a recorder of the load command for each weapon; the story port records the scripts started.
class Maker final : public v3d_CFrmActor {
public:
    // Each `Made` keeps a reference to the list of its `Maker`, so the maker must outlive it. The
    // test declares the maker before the combat control, which is therefore released first.
    class Made final : public v3d_CFrmActor {
    public:
        explicit Made(std::vector<std::string>& log) : m_log(log) {}
        void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
            v3d_FrmUnused(info, sender);
            m_log.push_back(std::string(cmd.GetChars()) + " " + std::string(param.View()));
        }

    private:
        std::vector<std::string>& m_log;
    };
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        if (!(cmd == "produce")) return nullptr;
        // Every product writes to the same list, which keeps the order of the loads across all
        // weapons.
        return new Made(loads);
    }
    std::vector<std::string> loads;
    // The entry handed to `Register` lies inside the maker itself.
    v3d_CFrmAdminEntry entry;
};

// Notes the identity of each data object it is asked to start. An object of another kind leaves no
// trace and is answered with false.
class StartedScripts final : public base::StoryPort {
public:
    bool StartScript(v3d_CFrmActor* object) override {
        const auto* data = dynamic_cast<world::DataObjectBase*>(object);
        if (data != nullptr) started.push_back(data->GetIdentity().Get());
        return data != nullptr;
    }
    std::vector<int> started;
};

TEST_F(WeaponTest, EachWeaponIsProducedOnceAndARepeatedIdActivatesTheNewOne) {
    // The resource names these scripts by their ids, so the objects must exist before the combat
    // control reads it.
    for (const char* id : {"100801", "100802"}) made.push_back(Make("gametest.plain", std::string("id ") + id));
    StartedScripts story;
    // The port keeps a pointer to a local object. It is set before the combat control is made,
    // since that is when the scripts start, and cleared again well before `story` goes out of
    // scope.
    base::GamePort<base::StoryPort>::Set(&story);
    v3d_CUtilPtr<Maker> maker = new Maker;
    maker->SetEnv(env.Get());
    maker->SetName("maker");
    scope->Register("fixture", maker->entry, "maker", maker.Get());
    PutText("weapons/three.qlm", R"(weapons
        { id 1 name "axe" res "axe.mdl" activate_script 100801 deactivate_script 100802 aggressiveness 0.2
          effectiveness 0.3 moves stances input }
        { id 2 name "bow" res "bow.mdl" activate_script 100802 aggressiveness 0.4 effectiveness 0.5
          can_move_in_combat 0 moves stances input }
        { id 1 name "axe2" res "axe2.mdl" aggressiveness 0.6 effectiveness 0.7 moves stances input })");
    AddFighter("friend", false, 0, 0);
    std::string config = CombatConfig("1", "friend", true, "weapons/three.qlm");
    // This counts on the configuration beginning with a name field of exactly 14 characters. If
    // the fixture's name changes in length, the offset must change too.
    config.replace(0, 14, "name \"armoury\"");
    // The 20 is the length of the text searched for, quotes included. Were the text absent, `find`
    // would give npos and `replace` would throw.
    config.replace(config.find("producer \"producer1\""), 20, "producer \"maker\"");
    const auto combat = MakeAs<character::CombatControl>("mod_engobj_zantor.combatcontrol", config);
    base::GamePort<base::StoryPort>::Clear(&story);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(maker->loads, (std::vector<std::string>{"load axe.mdl", "load bow.mdl", "load axe2.mdl"}));
    // 100802 ends the axe and also starts the bow, so the list cannot tell which of its last two
    // entries is which. "axe2" names no script and adds nothing.
    EXPECT_EQ(story.started, (std::vector<int>{100801, 100802, 100802}));
    ASSERT_NE(combat->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(combat->GetCurrentWeapon()->name.View(), "axe2");
    // The 0.6 belongs to "axe2"; a value of 0.2 would mean that the settings still came from the
    // replaced axe.
    EXPECT_FLOAT_EQ(combat->GetAISettings().aggressiveness, 0.6f);
    EXPECT_TRUE(combat->SetWeapon(2));
    EXPECT_FALSE(combat->GetAISettings().canMove);
    // An id no weapon has is refused, and the bow chosen before stays current.
    EXPECT_FALSE(combat->SetWeapon(3));
    EXPECT_EQ(combat->GetCurrentWeapon()->name.View(), "bow");
    EXPECT_EQ(maker->loads.size(), 3u);  // produced once each
    combat->DoneActor();
}

TEST_F(WeaponTest, AMissingResourceReportsAndLoadsNothing) {
    AddFighter("friend", false, 0, 0);
    // Reports made while the other fighter was set up are dropped, so a match found below comes
    // from the missing resource.
    rec.errors.clear();
    const v3d_CUtilPtr<character::CombatControl> combat = MakeAs<character::CombatControl>(
        "mod_engobj_zantor.combatcontrol", CombatConfig("1", "foe", true, "weapons/none.qlm"));
    bool reported = false;
    for (const auto& e : rec.errors)
        reported = reported || (e.msg.m_Code.View() == "CombatControl::LoadWeaponResource" &&
                                e.msg.GetArg(1).View() == "weapons/none.qlm");
    EXPECT_TRUE(reported) << ::testing::PrintToString(Codes());
    EXPECT_EQ(combat->GetCurrentWeapon(), nullptr);
    // Without a weapon the command to start combat has no effect, and the state stays `None`.
    combat->call("t", nullptr, "start_combat");
    EXPECT_EQ(combat->GetState(), character::CombatState::None);
    combat->DoneActor();
}

// Damaged resources may be reported, but neither reading them nor fighting with what was read may
// fail. The reader below goes through the whole life of a combat control for each damaged image.
TEST_F(WeaponTest, ADamagedWeaponsResourceIsSurvived) {
    AddFighter("friend", false, 0, 0);
    Fighter& foe = AddFighter("foe", true, 0, 1.0f);
    const std::string text = SwordText();
    const std::vector<std::uint8_t> image(text.begin(), text.end());
    const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
        // The list is emptied for each image, so reports do not pile up over all the runs.
        rec.errors.clear();
        resources->Put("weapons/damaged.qlm", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        const v3d_CUtilPtr<character::CombatControl> combat = MakeAs<character::CombatControl>(
            "mod_engobj_zantor.combatcontrol",
            CombatConfig("1", "friend", true, "weapons/damaged.qlm").replace(0, 14, "name \"damaged\""));
        combat->call("t", nullptr, "start_combat");
        foe.combat->call("t", nullptr, "start_combat");
        // Thirty steps of 0.1 make three seconds of combat, with the button value alternating
        // between 0 and 1, so damaged moves are also played and not just read.
        for (int i = 0; i < 30; ++i) {
            combat->callInt("t", nullptr, "attack_button_1", i % 2);
            foe.lead->Advance(0.1f);
            combat->Action(0.1f);
            foe.combat->Action(0.1f);
        }
        // The control is shut down in each round because the next one is made under the same name.
        // The foe is shared by all rounds and carries its state along.
        combat->DoneActor();
    };
    const MutationReport mutated = RunMutations(image, 41, 200, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace
