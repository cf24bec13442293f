/*
 * Checks an actor that switches a meta state engine between an off state and an on state at
 * varying intervals, here for eyes that are open, shut or squinting. The fixture seeds the random
 * sequence and makes the engine first, because a changer looks up its engine by name when it is
 * initialised. Run then advances the changer in small steps and writes down the eyes after each. A
 * separate test covers the lookup of viseme group numbers.
 */
#include "game/action/rnd_state_changer.h"

#include "game/action/action_fixture.h"
#include "game/action/meta_state_engine.h"
#include "game/action/viseme_groups.h"

using action::RNDStateChanger;

namespace {

// No state is marked as default, so the first, open, starts active and agrees with the off state a
// changer begins in.
constexpr const char* kEyes = R"(name "metastates" root_state_groups
    { group_name "eyes" states { state_name "open" } { state_name "shut" } { state_name "squint" } })";

class RndStateTest : public ActionTest {
protected:
    RndStateTest() {
        // The random sequence is shared by the class, so it is restarted for each test; otherwise
        // the results would depend on earlier tests.
        RNDStateChanger::SeedRandom(0);
        engine = Init<zt_CModMetaStateEngine>(kEyes, "metastates");
    }

    // The times are pasted in as config text, which lets a test leave some of the fields out.
    v3d_CUtilPtr<RNDStateChanger> Changer(const std::string& times, const char* on = "shut") {
        return Init<RNDStateChanger>("name \"blink\" metastateactor \"metastates\" off_state \"open\" on_state \"" +
                                         std::string(on) + "\" " + times,
                                     "blink");
    }

    /// Steps of 0.1 s; the eyes' state after each, "o" open, "s" shut, "q" squint.
    std::string Run(RNDStateChanger& changer, int steps) {
        std::string states;
        for (int i = 0; i < steps; ++i) {
            // The step comes before the look, so a switch already shows in the letter of the step
            // that made it.
            changer.Action(0.1f);
            states += engine->IsStateActive("shut") ? 's' : engine->IsStateActive("squint") ? 'q' : 'o';
        }
        return states;
    }

    v3d_CUtilPtr<zt_CModMetaStateEngine> engine;
};

TEST_F(RndStateTest, TheHashGivesFractionsBelowOne) {
    // n = 0: x = 0 and r = 1376312589; n = 1: x = 8193, r = 1316808037 (both by hand, modulo 2^32).
    EXPECT_FLOAT_EQ(RNDStateChanger::NextFraction(), 1376312589.0f / 2147483648.0f);
    // Each call moves the counter on by one, so after seed 0 the first two fractions are about
    // 0.641 and 0.613.
    EXPECT_FLOAT_EQ(RNDStateChanger::NextFraction(), 1316808037.0f / 2147483648.0f);
    // r = 2147483631 rounds to 2^31 in single precision.
    RNDStateChanger::SeedRandom(2676098);
    // Dividing the rounded value by 2^31 would give exactly 1, and a duration could then reach its
    // far bound.
    EXPECT_LT(RNDStateChanger::NextFraction(), 1.0f);
}

TEST_F(RndStateTest, EqualTimesAlternateExactlyInWholeSteps) {
    // With equal bounds the random fraction has no effect on a duration.
    const auto changer = Changer("on_mintime 0.2 on_maxtime 0.2 off_mintime 0.3 off_maxtime 0.3");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_TRUE(changer->IsActive());
    // By hand in float: three steps of 0.1 reach 0.3 and two reach 0.2, so each off state lasts three
    // steps and each on state two, the switch showing in the step that makes it.
    EXPECT_EQ(Run(*changer, 20), "oossooossooossooosso");
}

// The off bounds are given in reverse. Going from the minimum towards the maximum by a fraction of
// 0.25 gives 1.25 for on and 3.75 for off; as 0 is possible and 1 is not, the minimum can occur
// and the maximum can't.
TEST_F(RndStateTest, DurationsLieBetweenTheBoundsEitherWay) {
    const auto changer = Changer("on_mintime 1.0 on_maxtime 2.0 off_mintime 4.0 off_maxtime 3.0");
    EXPECT_FLOAT_EQ(changer->GetDuration(), 4.0f) << "the off minimum first";
    for (int i = 0; i < 400; ++i) {
        changer->Action(0.1f);
        const float d = changer->GetDuration();
        if (changer->IsOn()) {
            EXPECT_TRUE(d >= 1 && d < 2) << d;
        } else {
            EXPECT_TRUE(d > 3 && d <= 4) << d;
        }
    }
}

TEST_F(RndStateTest, TriggerMakesTheNextSwitchSetOffAgain) {
    // With times of zero each step switches. After "so" the changer is off, so without the trigger
    // the next letter would be s.
    const auto changer = Changer("on_maxtime 0.0 off_maxtime 0.0");
    EXPECT_EQ(Run(*changer, 2), "so");
    engine->SetStateActiveByName("squint");
    changer->call("test", nullptr, "trigger");
    EXPECT_TRUE(engine->IsStateActive("squint")) << "the trigger is no switch";
    EXPECT_EQ(Run(*changer, 3), "oso") << "off again, then on as before";
    EXPECT_EQ(changer->actorCall("test", nullptr, "get_eyeblinker").Get(), changer.Get());
}

TEST_F(RndStateTest, WithoutAnEngineOrAStateNothingIsTouched) {
    // Three steps switch on, off and on again, so the flag ends true although the engine has no
    // such state.
    const auto unknown = Changer("on_maxtime 0.0 off_maxtime 0.0", "nosuch");
    EXPECT_EQ(Run(*unknown, 3), "ooo");
    EXPECT_TRUE(unknown->IsOn()) << "the timing goes on";

    const auto lost = Init<RNDStateChanger>(
        "name \"b2\" metastateactor \"gone\" off_state \"open\" on_state \"shut\" on_maxtime 0.0 off_maxtime 0.0",
        "b2");
    // Taking the codes also empties the list, so the error count further down covers only the
    // second changer.
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    AddProbe("probe");
    const auto wrong = Init<RNDStateChanger>(
        "name \"b3\" metastateactor \"probe\" off_state \"open\" on_state \"shut\" on_maxtime 0.0 off_maxtime 0.0",
        "b3");
    EXPECT_EQ(rec.ErrorCount(), 0) << "another kind of actor, silently";
    // Without a usable engine the changer is inactive and its timing stands still; three switches
    // would have left it on.
    for (RNDStateChanger* changer : {lost.Get(), wrong.Get()}) {
        EXPECT_FALSE(changer->IsActive());
        EXPECT_EQ(Run(*changer, 3), "ooo");
        EXPECT_FALSE(changer->IsOn());
    }

    const auto orphan = Changer("on_maxtime 0.0 off_maxtime 0.0");
    // Dropping the fixture's pointer ends the engine, so the changer doesn't keep it alive. Run
    // can't be used from here on because it reads that pointer.
    engine.Reset();
    for (int i = 0; i < 3; ++i) orphan->Action(0.1f);
    EXPECT_TRUE(orphan->IsOn()) << "the engine has died; the timing goes on";
}

// Names match only as a whole: another case, a part of a name or a trailing blank gives -1. The
// numbers start at 1.
TEST(VisemeGroupTest, NamesGiveTheirNumbers) {
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"x", 1},  {"aa-ao-ow", 2}, {"ih-ae-ah-ey-ay-h", 5}, {"n-ng-ch-j-dh-d-g", 9}, {"w", 12}, {"closed", 13},
        {"X", -1}, {"", -1},        {"m-b-p-x", -1},         {"closed ", -1}};
    for (const auto& c : cases) EXPECT_EQ(action::VisemeGroupIndex(c.name), c.number) << c.name;
}

}  // namespace
