/*
 * Tests three actors that send a command to a named target: one at set-up, one in each step and
 * one when it is given a text. Probes write what reaches them to a shared call log, and the tests
 * compare that log and the reported codes with the expected lists. Two tests send an actor through
 * RoundTrip and drop the originals, so that the log then shows what the loaded copies do. Infos
 * such as "cfg.qlm|1,10" give line and column of the target key in the parameter text.
 */
#include "mod/core/on_action.h"
#include "mod/core/on_init.h"
#include "mod/core/param_to_cmd.h"

#include "mod/core/mod_fixture.h"

namespace {

using SendersTest = ModTest;

TEST_F(SendersTest, OnInitSendsOnceAtSetUpAndAsksToBeDropped) {
    AddProbe("door");
    const v3d_FrmActorPtr once = Make("mod_core.oninit", "target \"door\" cmd \"open\"");
    ASSERT_TRUE(once);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"door call cfg.qlm|1,1 open"}) << "info is the target's position";
    EXPECT_EQ(once->GetActorState(), v3d_FrmActorState::Destroy);

    const v3d_FrmActorPtr lost = Make("mod_core.oninit", "target \"gate\" cmd \"open\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    EXPECT_EQ(lost->GetActorState(), v3d_FrmActorState::Destroy);
    EXPECT_EQ(CallLog().size(), 1u);
}

TEST_F(SendersTest, OnActionSendsEveryStepWhileItsOwnerStepsIt) {
    // No probe named "wheel" exists yet, and making the actor reports nothing: the two codes below
    // come from the two steps. The name is looked up when a step needs it, so a target may be
    // added later.
    const v3d_FrmActorPtr spin = Make("mod_core.onaction", "target \"wheel\" cmd \"turn\"");
    ASSERT_TRUE(spin);
    EXPECT_TRUE(spin->IsActive()) << "activate_now defaults to 1";
    spin->Action(0.5f);
    spin->Action(0.5f);
    EXPECT_EQ(Codes(), std::vector<std::string>(2, "frm/actor/frm_admin.name_not_found")) << "one report a step";

    AddProbe("wheel");
    spin->Action(0.5f);
    spin->Action(0.25f);
    const std::vector<std::string> sent = {"wheel call cfg.qlm|1,1 turn", "wheel call cfg.qlm|1,1 turn"};
    EXPECT_EQ(CallLog(), sent);

    CallLog().clear();
    const v3d_FrmActorPtr timed =
        Make("mod_core.onaction", "name \"t\" target \"wheel\" cmd \"turn\" supply_delta_time 1 activate_now 0");
    EXPECT_FALSE(timed->IsActive());
    EXPECT_EQ(timed->intCall("c", nullptr, "is_active"), 0);
    timed->call("c", nullptr, "activate");
    EXPECT_EQ(timed->intCall("c", nullptr, "is_active"), 1);
    timed->Action(0.125f);
    timed->call("c", nullptr, "deactivate");
    EXPECT_EQ(timed->GetActorState(), v3d_FrmActorState::Deactive);
    // With supply_delta_time the frame time travels as a float argument; without it the send is a
    // plain call. Column 10 follows from name "t" and the blank after it, which fill columns 1 to
    // 9. The value 0.125 is exact in binary and prints unrounded.
    EXPECT_EQ(CallLog(), std::vector<std::string>{"wheel callFloat cfg.qlm|1,10 turn 0.125"});
    EXPECT_EQ(scope->FindActor("t"), timed.Get());
    EXPECT_EQ(rec.ErrorCount(), 2);
}

TEST_F(SendersTest, OnActionFindsANewTargetAfterTheOldOneDied) {
    AddProbe("wheel");
    const v3d_FrmActorPtr spin = Make("mod_core.onaction", "target \"wheel\" cmd \"turn\"");
    spin->Action(1);
    // Clearing the list ends the wheel although the sender still refers to it, so the sender does
    // not keep its target alive. The log holds two entries at the end: from the first step and the
    // third.
    probes.clear();
    spin->Action(1);
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_admin.name_not_found");
    AddProbe("wheel");
    spin->Action(1);
    EXPECT_EQ(CallLog().size(), 2u);
}

TEST_F(SendersTest, StoredOnActionIsFoundUnderItsNameAgain) {
    Probe* wheel = AddProbe("wheel");
    v3d_FrmActorPtr spin = Make("mod_core.onaction", "name \"spin\" target \"wheel\" cmd \"turn\" supply_delta_time 1");
    spin->Action(1);
    spin->call("c", nullptr, "deactivate");

    // Actors come back in the order given here, so loaded[1] is the copy of spin.
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({wheel, spin});
    ASSERT_EQ(rec.ErrorCount(), 0);
    probes.clear();
    spin.Reset();
    CallLog().clear();
    ASSERT_NE(loadedScope, nullptr);
    EXPECT_EQ(loadedScope->FindActor("spin"), loaded[1].Get());
    EXPECT_EQ(loaded[1]->GetActorState(), v3d_FrmActorState::Deactive);
    loaded[1]->Action(2);
    // Column 13 is where the target key starts behind name "spin" and its blank. The stored copy
    // thus kept the position text, the delta time option and the inactive state; a direct Action
    // sends all the same.
    EXPECT_EQ(CallLog(), std::vector<std::string>{"wheel callFloat cfg.qlm|1,13 turn 2"});
}

TEST_F(SendersTest, ParamToCmdSendsTheReceivedTextAsCommand) {
    AddProbe("menu");
    const v3d_FrmActorPtr conv = Make("mod_core.paramtocmd", "name \"cmds\" target \"menu\"", "conv");
    conv->callStr("c", nullptr, "convert", "close");
    conv->callStr("c", nullptr, "convert", "");
    // One entry for two converts: the empty text sends nothing. The info is "conv", the one the
    // actor was made with, and not the "c" of the caller.
    EXPECT_EQ(CallLog(), std::vector<std::string>{"menu call conv close"});
    conv->callStr("c", nullptr, "translate", "close");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");

    v3d_FrmLines lines;
    conv->DumpInfo(lines);
    EXPECT_EQ(lines, v3d_FrmLines{"Target='menu'."});
    probes.clear();
    lines.Clear();
    conv->DumpInfo(lines);
    EXPECT_EQ(lines, v3d_FrmLines{"Target=''."});
}

TEST_F(SendersTest, StoredParamToCmdKeepsItsTarget) {
    Probe* menu = AddProbe("menu");
    v3d_FrmActorPtr conv = Make("mod_core.paramtocmd", "name \"cmds\" target \"menu\"", "conv");
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({menu, conv});
    ASSERT_EQ(rec.ErrorCount(), 0);
    probes.clear();
    conv.Reset();
    EXPECT_EQ(loadedScope->FindActor("cmds"), loaded[1].Get());
    loaded[1]->callStr("c", nullptr, "convert", "open");
    EXPECT_EQ(CallLog(), std::vector<std::string>{"menu call conv open"});
}

}  // namespace
