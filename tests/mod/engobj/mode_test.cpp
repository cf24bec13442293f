/*
 * Exercises the mode actor, which moves a phase towards a target as the state's clock advances.
 * The tests configure it from text, send it commands and read phase, target and flags back, mostly
 * through the same command interface. Time passes just where a test calls AdvanceTime, so the
 * expected phases follow from velocity and elapsed time. The last tests cover contradictory
 * settings, an actor without a state, and saving and loading.
 */
#include "mod/engobj/mode.h"

#include <cfloat>
#include <string>

#include "mod/engobj/engobj_fixture.h"

namespace {

class ModeTest : public EngObjTest {
protected:
    // The extra fields follow the name and the state, so the first of them starts at column 24.
    v3d_CUtilPtr<v3d_CModEngObjMode> Mode(const std::string& extra) {
        return MakeAs<v3d_CModEngObjMode>("mod_engobj.mode", "name \"m\" state \"world\" " + extra, "m");
    }
    // Gives line i of the actor's dump, or an empty text when the dump has fewer lines.
    static std::string DumpLine(v3d_CFrmActor& a, int i) {
        v3d_FrmLines lines;
        a.DumpInfo(lines);
        return i < lines.GetCount() ? std::string(lines[i].View()) : std::string();
    }
};

TEST_F(ModeTest, AnEndlessCyclicPlayWrapsAtOneAndKeepsItsTarget) {
    const auto m = Mode("cyclic 1 vel 0.5 phase 0.3 auto_play_forw 1");
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_NE(m->GetMode(), nullptr);
    EXPECT_EQ(m->objCall("t", nullptr, "get_modeobj").Get(), m->GetMode());
    EXPECT_EQ(scope->FindActor("m"), m.Get());
    EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_phase"), 0.3F);
    EXPECT_EQ(m->intCall("t", nullptr, "is_active"), 1);
    // An endless play has no end to compute, so duration and target both hold FLT_MAX.
    EXPECT_EQ(m->floatCall("t", nullptr, "get_duration"), FLT_MAX);
    EXPECT_EQ(m->intCall("t", nullptr, "get_cyclic"), 1);
    EXPECT_EQ(m->GetMode()->GetJumpCount(), 1) << "a configured phase is one jump";
    state->AdvanceTime(1.0F);
    // 0.3 + 0.5 * 1.0 = 0.8, still below the wrap at 1.
    EXPECT_NEAR(m->floatCall("t", nullptr, "get_phase"), 0.8F, 1e-5);
    state->AdvanceTime(0.6F);
    EXPECT_NEAR(m->floatCall("t", nullptr, "get_phase"), 0.1F, 1e-5) << "0.3 + 0.5 * 1.6 wrapped";
    // Wrapping changes the phase alone; the target is not pulled back with it, or the play would
    // come to an end.
    EXPECT_EQ(m->floatCall("t", nullptr, "get_target"), FLT_MAX);
    // The dump writes FLT_MAX as an infinity, and its negative after "play_back" likewise.
    EXPECT_EQ(DumpLine(*m, 6), "Target=+infinity");
    EXPECT_EQ(DumpLine(*m, 1), "Name=\"m\".");
    m->call("t", nullptr, "play_back");
    EXPECT_EQ(DumpLine(*m, 6), "Target=-infinity");
}

TEST_F(ModeTest, CommandsMoveThePhaseAndTheTargetAsStated) {
    const auto m = Mode("loctime 1");
    EXPECT_EQ(m->GetMode()->GetJumpCount(), 0) << "phase 0 sends no jump";
    // The property is a set of bits: cyclic is 1 and loctime is 2, so both together give 3.
    EXPECT_EQ(m->intCall("t", nullptr, "get_property"), 2);
    m->call("t", nullptr, "set_cyclic_on");
    EXPECT_EQ(m->intCall("t", nullptr, "get_property"), 3);
    EXPECT_EQ(m->intCall("t", nullptr, "get_loctime"), 1);
    m->call("t", nullptr, "set_cyclic_off");
    m->call("t", nullptr, "set_loctime_off");
    EXPECT_EQ(m->intCall("t", nullptr, "get_property"), 0);

    // "update_phase" moves the phase without counting as a jump, unlike "jump_phase_other" below.
    m->callFloat("t", nullptr, "update_phase", 0.25F);
    EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_phase"), 0.25F);
    EXPECT_EQ(m->GetMode()->GetJumpCount(), 0);
    // The other end is 0 for a phase above 0.5 and 1 otherwise, so exactly 0.5 goes to 1.
    const struct {
        float phase;
        float want;
    } others[] = {{0.5F, 1.0F}, {0.51F, 0.0F}, {0.0F, 1.0F}};
    for (const auto& c : others) {
        m->callFloat("t", nullptr, "update_phase", c.phase);
        m->call("t", nullptr, "jump_phase_other");
        EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_phase"), c.want) << c.phase;
    }
    // Three from the loop, one for each "jump_phase_other"; the four phase updates added none.
    EXPECT_EQ(m->GetMode()->GetJumpCount(), 3);
    m->callFloat("t", nullptr, "set_target", 0.5F);
    // The target follows the same rule as the phase: from 0.5 the other end is 1.
    m->call("t", nullptr, "set_target_other");
    EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_target"), 1.0F);
    m->call("t", nullptr, "set_target_back");
    EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_target"), -1.0F);
    m->callFloat("t", nullptr, "set_vel", 2.0F);
    EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_vel"), 2.0F);
    EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_dist"), -2.0F) << "from phase 1 to -1";
    m->call("t", nullptr, "stop");
    // Stopping puts the target on the current phase, so no distance is left to travel.
    EXPECT_FLOAT_EQ(m->floatCall("t", nullptr, "get_target"), m->floatCall("t", nullptr, "get_phase"));
    m->call("t", nullptr, "set_enable_off");
    EXPECT_EQ(m->intCall("t", nullptr, "get_enable"), 0);
    m->callInt("t", nullptr, "set_property", 6);
    EXPECT_EQ(m->intCall("t", nullptr, "get_property"), 6);
    EXPECT_EQ(rec.ErrorCount(), 0);
    m->call("t", nullptr, "destroy");
    EXPECT_EQ(m->GetActorState(), v3d_FrmActorState::Destroy);
}

TEST_F(ModeTest, BothAutoPlaysAreReportedOnceAndPlayForwards) {
    const auto m = Mode("auto_play_forw 1 auto_play_back 1");
    ASSERT_EQ(Codes(), std::vector<std::string>{"mod/mod_engobj/mod_engobj_mode.auto_forw_and_back"});
    // Column 41 is the start of "auto_play_back", so the report points at the second of the two
    // fields.
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "cfg.qlm|1,41");
    EXPECT_EQ(m->floatCall("t", nullptr, "get_target"), FLT_MAX);
}

TEST_F(ModeTest, WithoutAStateTheActorAnswersZeroAndIgnoresCommands) {
    // The actor is made although its state cannot be found. The missing name is reported once, at
    // set-up, and the queries and commands that follow add no checks for further reports.
    const auto m = MakeAs<v3d_CModEngObjMode>("mod_engobj.mode", "name \"m\" state \"nowhere\"", "m");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    EXPECT_EQ(m->objCall("t", nullptr, "get_modeobj").Get(), nullptr);
    EXPECT_EQ(m->floatCall("t", nullptr, "get_phase"), 0.0F);
    m->call("t", nullptr, "play_forw");
    m->callFloat("t", nullptr, "jump_phase", 1);
    // The commands before this had no mode to act on, and the dump says so with "null".
    EXPECT_EQ(DumpLine(*m, 0), "null");
}

TEST_F(ModeTest, SavingAndLoadingKeepsTheModeAndTheName) {
    const auto m = Mode("vel 0.25");
    // Writes the actor and reads it into a second scope, where it must be registered under its old
    // name.
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({m.Get()});
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(loadedScope->FindActor("m"), loaded[0].Get());
    EXPECT_FLOAT_EQ(loaded[0]->floatCall("t", nullptr, "get_vel"), 0.25F);
    auto* mode = dynamic_cast<v3d_CModEngObjMode*>(loaded[0].Get());
    ASSERT_NE(mode, nullptr);
    // The mode has to hang on the state that was loaded with it, not on the one still alive in the
    // test.
    EXPECT_EQ(mode->GetMode()->GetState(), LoadedState());
}

}  // namespace
