// The characters' combat commands against real combat controls: health texts and maximums, the health
// test, alignments, the last attack's result, the weapon search over the scene's characters, combat
// targets, waiting for the end of a fight and pushes through real movement helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "game/character/combat_fixture.h"
#include "game/input/movement_helper.h"
#include "game/story/character_commands.h"
#include "game/story/command_registry.h"
#include "game/story/flow_commands.h"
#include "game/story/movement_commands.h"
#include "game/story/script_object.h"
#include "game/world/game_state.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
/// The sample sword's id.
constexpr int kSword = 100100;

class CombatCommandsTest : public CombatTest {
protected:
    // Registers flow commands too, as the scripts below depend on start and setint besides the
    // combat commands.
    CombatCommandsTest() {
        story::ScriptCommandRegistry& registry = story::ScriptCommandRegistry::Get();
        story::RegisterFlowCommands(registry);
        story::RegisterCharacterCommands(registry);
        story::RegisterMovementCommands(registry);
    }

    /// A fighter with a real movement helper ("helper" n, moving its position actor), and the character
    /// of the id whose combat control, motion manager, meta states and movement helper are the fighter's.
    Fighter& Armed(int id, const char* alignment, float x, float y, float heading = 0.0f,
                   const char* weapons = "weapons/sword.qlm") {
        // Tests keep the returned reference while they arm further fighters, so the container must
        // not move its elements when it grows.
        Fighter& f = fighters.emplace_back();
        // The number becomes part of each actor name, which keeps several fighters apart in one
        // scope.
        f.n = std::to_string(++fighterCount);
        f.pos = HeldPos(("pos" + f.n).c_str(), ("p" + f.n).c_str());
        // A turn about z, stored as a quaternion of half the angle. Heading 0 faces +y; a heading
        // of pi / 2 gives about 0.707 for both z and w and faces -x.
        f.pos->SetTransf({{x, y, 0.0f}, {0.0f, 0.0f, std::sin(heading / 2), std::cos(heading / 2)}});
        // The parts are made in the order in which they refer to one another: the motion manager
        // names the position and the meta states, the helper names the position, and the character
        // at the end names them all.
        made.push_back(Make("mod_action_zantor.metastate_engine",
                            "name \"meta" + f.n + "\"" + std::string(kCombatStates), "meta"));
        f.meta = dynamic_cast<zt_CModMetaStateEngine*>(made.back().Get());
        f.motion = &Motion(("motion" + f.n).c_str(), ("pos" + f.n).c_str(), ("meta" + f.n).c_str());
        // Created directly instead of through Make, so its environment, name and registration are
        // supplied by hand.
        f.lead = new TestLead;
        f.lead->SetEnv(env.Get());
        f.lead->SetName(("lead" + f.n).c_str());
        scope->Register("fixture", f.lead->entry, ("lead" + f.n).c_str(), f.lead.Get());
        for (const char* probe : {"msg", "deleg", "producer"}) AddProbe((probe + f.n).c_str());
        made.push_back(Make("mod_engobj_zantor.movementhelper",
                            "name \"helper" + f.n + "\" motion_actor \"pos" + f.n + "\"", "helper"));
        f.combat = MakeAs<character::CombatControl>("mod_engobj_zantor.combatcontrol",
                                                    CombatConfig(f.n, alignment, false, weapons), "combat");
        std::string config = CharacterConfig(id, ("pos" + f.n).c_str(), "movementhelper_actor \"helper" + f.n + "\"");
        const auto replace = [&](const std::string& from, const std::string& to) {
            // The text searched for must occur in the configuration. If CharacterConfig changes
            // its wording, find yields npos and replace throws std::out_of_range, so the mismatch
            // cannot go unnoticed.
            config.replace(config.find(from), from.size(), to);
        };
        replace("combat_actor \"combat\"", "combat_actor \"combat" + f.n + "\"");
        replace("motionserver_actor \"\"", "motionserver_actor \"motion" + f.n + "\"");
        replace("metastate_actor \"\"", "metastate_actor \"meta" + f.n + "\"");
        characters.push_back(MakeCharacter(config));
        return f;
    }
    // Looked up by name at each call; null when the scope has no such actor or it is of another
    // class.
    input::MovementHelper* HelperOf(const Fighter& f) {
        return dynamic_cast<input::MovementHelper*>(scope->FindActor(("helper" + f.n).c_str()));
    }

    /// A script object of the id over the command chunks, from "start" at 100001 to 100002 on.
    story::ScriptObject* Script(int id, std::initializer_list<std::string_view> commands) {
        std::string text = "script { commands { id 100001 cmdtype \"start\" next \"100002\" }";
        for (std::string_view c : commands) text += " {\n" + std::string(c) + "\n}";
        text += " }";
        const std::string file = "scripts/" + std::to_string(id) + ".qlm";
        // The resource is written before the script object that names it is made.
        PutText(file, text);
        made.push_back(Make("mod_engobj_zantor.scriptobject",
                            "id " + std::to_string(id) + " res \"" + file + "\" runflag \"firstframe\"", "script"));
        return dynamic_cast<story::ScriptObject*>(made.back().Get());
    }
    /// Runs the one command of a new script, which branches to 100003 (true: sets 100900 to 1) or
    /// 100004 (false: 2); the mark, 0 when neither ran.
    int RunTest(std::string_view command) {
        // Erased first, so that a result of 0 reliably means that neither branch ran.
        world::GameState::Get()->vars.ints.Erase(world::Identity(100900));
        story::ScriptObject* script =
            Script(++scriptId,
                   {std::string("id 100002 ") + std::string(command) + " next_true \"100003\" next_false \"100004\"",
                    "id 100003 cmdtype \"setint\" variable \"100900\" newvalue 1.0 next \"\"",
                    "id 100004 cmdtype \"setint\" variable \"100900\" newvalue 2.0 next \"\""});
        script->Update(0.1f);
        int mark = 0;
        world::GameState::Get()->vars.ints.Get(world::Identity(100900), mark);
        return mark;
    }
    // Allows a single update, so it suits commands that finish within one frame.
    void RunCommand(const std::string& command) {
        Script(++scriptId, {"id 100002 " + command + " next \"\""})->Update(0.1f);
    }
    // A result of -1 means there is no main context, which is how a finished script shows.
    static int At(story::ScriptObject* script) {
        const story::Context* main = script->GetRunner().GetMain();
        return main != nullptr ? main->GetCurrent().Get() : -1;
    }

    std::vector<v3d_CUtilPtr<character::Character>> characters;
    // Counted up before use, so the first script is 101401. One test takes 101450 for itself and
    // characters begin at 101500; the numbers handed out must stay below those.
    int scriptId = 101400;
};

TEST_F(CombatCommandsTest, HealthTextsSetChangeOrShareTheMaximumAndTheTestComparesTheRatio) {
    Fighter& f = Armed(101501, "friend", 0, 0);
    const struct {
        const char* health;
        // 0 leaves the maximum at the 100 that the loop sets before each case.
        float maximum;
        float before;
        // A sign makes the number a change, and no sign makes it the new value. So 100 with -10
        // gives 90, 60 with +500 stops at the maximum of 100, and 25.5 is read although a space
        // precedes it and a word follows. An empty text sets no health, but the new maximum of 50
        // cuts 80 down to 50.
        float after;
    } cases[] = {
        {"50%", 200.0f, 100.0f, 100.0f},  // the maximum first, then half of it
        {"-10", 0.0f, 100.0f, 90.0f},          {"+500", 0.0f, 60.0f, 100.0f}, {"-10%", 0.0f, 100.0f, 90.0f},
        {" 25.5e0 left", 0.0f, 100.0f, 25.5f}, {"", 50.0f, 80.0f, 50.0f},     {"full", 0.0f, 100.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Undoes the maximum left by the case before, such as 200 after the first one.
        f.combat->SetMaxHealth(100.0f);
        f.combat->SetHealth(c.before);
        RunCommand("cmdtype \"sethealth\" character \"101501\" health \"" + std::string(c.health) + "\" max_health " +
                   std::to_string(c.maximum));
        EXPECT_FLOAT_EQ(f.combat->GetHealth(), c.after) << '"' << c.health << '"';
    }
    // Looks at what the last case left behind, so the text without a number has to stay at the end
    // of the table.
    EXPECT_TRUE(f.combat->IsDead()) << "a text without a number leaves no health";

    f.combat->SetMaxHealth(100.0f);
    f.combat->SetHealth(40.0f);
    // 40 of 100 is a ratio of 0.4: below 0.5, but not below 0.4. The percent is given as a
    // fraction, not as 40 or 50.
    EXPECT_EQ(RunTest("cmdtype \"checkhealthbelow\" character \"101501\" percent 0.5"), 1);
    EXPECT_EQ(RunTest("cmdtype \"checkhealthbelow\" character \"101501\" percent 0.4"), 2) << "below, not at";
    rec.errors.clear();
    EXPECT_EQ(RunTest("cmdtype \"checkhealthbelow\" character \"101599\" percent 0.5"), 2) << "no character";
    EXPECT_EQ(rec.ErrorCount(), 1) << "the missing character is reported";
}

TEST_F(CombatCommandsTest, AlignmentsAttackResultsWeaponsAndTargets) {
    // Written before the fighter is armed, because its configuration names this file.
    PutText("weapons/fists.qlm", "");
    // Made first, so the weapon search meets a character without the sword before it reaches the
    // hero.
    const Fighter& unarmed = Armed(101500, "neutral", 5.0f, 5.0f, 0.0f, "weapons/fists.qlm");
    Fighter& hero = Armed(101501, "friend", 0, 0);
    // One unit in front of the hero and turned by pi, so the two face each other.
    Fighter& foe = Armed(101502, "foe", 0, 1.0f, kPi);
    RunCommand("cmdtype \"setalignment\" character \"101501\" alignment \"red\"");
    EXPECT_EQ(hero.combat->GetAlignment(), character::CombatAlignment::Red);
    RunCommand("cmdtype \"setalignment\" character \"101501\" alignment \"Friend\"");
    // The alignment was red just before, so this shows that an unknown name sets neutral instead
    // of leaving the old value.
    EXPECT_EQ(hero.combat->GetAlignment(), character::CombatAlignment::Neutral) << "names are exact";
    RunCommand("cmdtype \"setalignment\" character \"101501\" alignment \"friend\"");

    EXPECT_EQ(RunTest("cmdtype \"checkattackresult\" character \"101501\" hit_result \"miss\""), 1)
        << "no attack yet counts as a miss";
    EXPECT_EQ(RunTest("cmdtype \"checkattackresult\" character \"101501\" hit_result \"hit\""), 2);
    EXPECT_EQ(RunTest("cmdtype \"checkattackresult\" character \"101501\" hit_result \"parry\""), 2);

    rec.errors.clear();
    RunCommand("cmdtype \"setcurrentweapon\" weapon \"" + std::to_string(kSword) + "\"");
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(hero.combat->GetCurrentWeapon()->id, kSword) << "the first character that carries it";
    // The search passed over this fighter without giving it anything.
    EXPECT_EQ(unarmed.combat->GetCurrentWeapon(), nullptr);
    RunCommand("cmdtype \"setcurrentweapon\" weapon \"100999\"");
    // Must hold before the first error is read below.
    ASSERT_EQ(rec.ErrorCount(), 1);
    const std::string report(rec.errors[0].msg.FormatText().View());
    EXPECT_NE(report.find("Unable to find the weapon on any of the scenes characters= \"100999\""), std::string::npos)
        << report;
    EXPECT_EQ(hero.combat->GetCurrentWeapon()->id, kSword) << "an unknown weapon keeps the current one";

    RunCommand("cmdtype \"setcombattarget\" character \"101501\" target \"101502\"");
    EXPECT_EQ(hero.combat->GetTarget(), foe.combat.Get());
    // A target without a combat control clears the target.
    HeldPos("pos_bystander", "p_bystander");
    characters.push_back(MakeCharacter(CharacterConfig(101503, "pos_bystander")));
    // The foe was the target until now, so a null afterwards means the command cleared it.
    RunCommand("cmdtype \"setcombattarget\" character \"101501\" target \"101503\"");
    EXPECT_EQ(hero.combat->GetTarget(), nullptr);
}

TEST_F(CombatCommandsTest, AScriptWaitsForTheEndOfTheFightAndPushesGoThroughTheMovementHelpers) {
    Fighter& hero = Armed(101501, "friend", 0, 0, kPi / 2);  // facing -x
    // One unit along the hero's view and facing +x, back towards the hero.
    Fighter& foe = Armed(101502, "foe", -1.0f, 0, -kPi / 2);
    story::ScriptObject* wait =
        Script(101450, {"id 100002 cmdtype \"waitfornocombat\" character \"101501\" next \"100003\"",
                        "id 100003 cmdtype \"setint\" variable \"100900\" newvalue 7.0 next \"\""});
    hero.combat->call("t", nullptr, "start_combat");
    // The script reaches the wait in its first update and has to stay there while the hero fights.
    wait->Update(0.1f);
    EXPECT_EQ(At(wait), 100002) << "in combat";
    // The fight has to settle into idle before it is told to end, and the control then needs
    // further steps to reach the state without combat.
    ASSERT_TRUE(StepUntil(hero, character::CombatState::Idle));
    hero.combat->call("t", nullptr, "exit_combat");
    ASSERT_TRUE(StepUntil(hero, character::CombatState::None));
    wait->Update(0.1f);
    EXPECT_EQ(At(wait), -1) << "the fight is over";

    // The character's own helper, in the frame of the helper's own position: its right is +y.
    RunCommand("cmdtype \"applymovement\" character \"101501\" direction \"right\" distance 2.0 time 0.5 mode \"1.\"");
    // 2.0 units in 0.5 s make a speed of 4. The hero faces -x, which puts its right at +y.
    EXPECT_NEAR(HelperOf(hero)->GetVelocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(HelperOf(hero)->GetVelocity().y, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(HelperOf(hero)->GetRemainingTime(), 0.5f);
    // Otherwise the combat target's helper, along the character's own facing.
    EXPECT_EQ(HelperOf(foe)->GetRemainingTime(), 0.0f);
    RunCommand("cmdtype \"applymovement\" character \"101501\" direction \"forward\" distance 2.0 time 0.5");
    // Without a mode the push is meant for the target's helper, so with no target the foe stays
    // untouched.
    EXPECT_EQ(HelperOf(foe)->GetRemainingTime(), 0.0f) << "no target yet";
    hero.combat->SetTarget(foe.combat.Get());
    ASSERT_EQ(hero.combat->GetTarget(), foe.combat.Get());
    RunCommand("cmdtype \"applymovement\" character \"101501\" direction \"forward\" distance 2.0 time 0.5");
    // The foe itself faces +x, so the sign shows that the direction comes from the character who
    // pushes, not from the one being pushed.
    EXPECT_NEAR(HelperOf(foe)->GetVelocity().x, -4.0f, 1e-5f) << "the character faces -x";
    EXPECT_NEAR(HelperOf(foe)->GetVelocity().y, 0.0f, 1e-5f);
    RunCommand("cmdtype \"applymovement\" character \"101501\" direction \"up\" distance 9.0 time 0.5");
    // A push of 9.0 in 0.5 s would make 18; the helper still has the velocity of the push before.
    EXPECT_NEAR(HelperOf(foe)->GetVelocity().x, -4.0f, 1e-5f) << "an unknown direction moves nothing";
}

}  // namespace
