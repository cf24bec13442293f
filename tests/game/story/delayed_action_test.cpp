// The delayed action over a real mode and event manager: each "activate" runs the mode from its
// start phase and sends the command once the mode has had the time to arrive.
#include "game/story/delayed_action.h"
#include "app/game/modules.h"
#include "eng/interf/eng_mode.h"
#include "game/base/reset.h"
#include "mod/engobj/engobj_fixture.h"

namespace {

class DelayedActionTest : public EngObjTest {
protected:
    DelayedActionTest() {
        base::ResetGameBase();
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        events = Make("mod_core.evtmgr", "name \"events\" extconfig_actor \"\" extconfig_entry_log \"\"");
        mode = Make("mod_engobj.mode", "name \"door_mode\" state \"world\" vel 0.5");
        door = Make("test.probe", "name \"door\"");
        rec.errors.clear();
        CallLog().clear();
    }
    ~DelayedActionTest() override { base::ResetGameBase(); }

    /// The door's calls after stepping the events by dt, n times.
    std::vector<std::string> Step(int n, float dt) {
        for (int i = 0; i < n; ++i) events->Action(dt);
        std::vector<std::string> calls;
        for (const std::string& line : CallLog())
            if (line.starts_with("door call")) calls.push_back(line);
        CallLog().clear();
        return calls;
    }

    v3d_FrmActorPtr events;
    v3d_FrmActorPtr mode;
    v3d_FrmActorPtr door;
};

TEST_F(DelayedActionTest, TheCommandArrivesWithTheMode) {
    v3d_FrmActorPtr action = Make("mod_engobj_zantor.delayed_action",
                                  "name \"later\" evtmgr \"events\" mode_actor \"door_mode\" cmd \"open\" "
                                  "targets \"door\" start_phase 0.25");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.errors[0].msg.FormatText().View();
    v3d_CUtilPtr<v3d_CEngMode> engMode = dynamic_cast<v3d_CEngMode*>(mode->objCall("t", nullptr, "get_modeobj").Get());
    ASSERT_NE(engMode, nullptr);
    action->call("t", nullptr, "activate");
    EXPECT_EQ(engMode->GetPhase(), 0.25f);
    EXPECT_FLOAT_EQ(engMode->GetDuration(), 1.5f) << "0.75 of a phase at 0.5 a second";
    EXPECT_TRUE(Step(2, 0.5f).empty());
    const std::vector<std::string> calls = Step(2, 0.5f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "door call made open") << "with the action's own name as info";

    // Twice in a row: the mode restarts and two commands come.
    action->call("t", nullptr, "activate");
    action->call("t", nullptr, "activate");
    EXPECT_EQ(Step(6, 0.5f).size(), 2u);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
