/*
 * Drives the mod_core.deleg control actor, the delegate it creates, and the bounce actor. The
 * control actor is registered under name and its delegate under deleg_name; commands sent to the
 * control actor change the target or the enable state, and calls sent to the delegate are
 * forwarded to the current target. Two probes with the answers 1 and 2 show by their number which
 * target was reached. Errors accumulate in rec through a test, so later counts include earlier
 * ones.
 */
#include "mod/core/deleg_ctrl.h"

#include "mod/core/bounce.h"
#include "mod/core/core_fixture.h"

namespace {

class DelegCtrlTest : public ModCoreTest {
protected:
    DelegCtrlTest() {
        first = dynamic_cast<Probe*>(Make("test.probe", "name \"first\" answer 1").Get());
        second = dynamic_cast<Probe*>(Make("test.probe", "name \"second\" answer 2").Get());
    }

    v3d_CModCoreDeleg* MakeDeleg(std::string_view more = "") {
        // The old actor is dropped first, because Make runs before the assignment releases
        // anything; without this step two actors would claim the names "ctl" and "fwd" at once.
        // The returned pointer is borrowed from ctl and ends with its next reset.
        ctl = nullptr;
        ctl = Make("mod_core.deleg", "name \"ctl\" deleg_name \"fwd\" deleg_target \"first\" " + std::string(more));
        return dynamic_cast<v3d_CModCoreDeleg*>(ctl.Get());
    }

    v3d_CUtilPtr<Probe> first;
    v3d_CUtilPtr<Probe> second;
    v3d_FrmActorPtr ctl;
};

TEST_F(DelegCtrlTest, MakesItsDelegateUnderTheSecondNameAndSwitchesItsTarget) {
    v3d_CModCoreDeleg* d = MakeDeleg();
    ASSERT_EQ(rec.ErrorCount(), 0);
    v3d_CModCoreDelegDel* deleg = d->GetDeleg();
    ASSERT_NE(deleg, nullptr);
    EXPECT_EQ(scope->FindActor("ctl"), d);
    EXPECT_EQ(scope->FindActor("fwd"), deleg);
    EXPECT_EQ(deleg->GetTypeName(), "mod_core.deleg_del");
    EXPECT_EQ(deleg->GetTypeVersion(), d->GetTypeVersion());
    EXPECT_EQ(deleg->GetName(), d->GetName());
    EXPECT_EQ(d->GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_EQ(deleg->intCall("test", nullptr, "is_probe"), 1);
    EXPECT_EQ(d->intCall("test", nullptr, "get_enable"), 1);

    d->callActor("test", nullptr, "set_deleg_target", second.Get());
    EXPECT_EQ(deleg->intCall("test", nullptr, "is_probe"), 2);
    EXPECT_EQ(d->actorCall("test", nullptr, "get_deleg_target").Get(), second.Get());
    EXPECT_EQ(deleg->GetLocalTarget(), first.Get()) << "dumps and look-ups keep the configured target";
    v3d_FrmLines lines;
    d->DumpInfo(lines);
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines[0], "Target=\"" + std::string(second->GetName().View()) + "\"");

    d->call("test", nullptr, "set_enable_off");
    EXPECT_EQ(d->intCall("test", nullptr, "get_enable"), 0);
    // While disabled, a value call returns 0 without reaching the target, so the single "is_probe"
    // that second has received below dates from before the switch-off.
    EXPECT_EQ(deleg->intCall("test", nullptr, "is_probe"), 0);
    deleg->callStr("test", nullptr, "say", "hi");
    EXPECT_EQ(second->received, std::vector<std::string>{"is_probe"}) << "a disabled delegate forwards no command";
    d->call("test", nullptr, "set_enable_on");
    EXPECT_EQ(deleg->intCall("test", nullptr, "is_probe"), 2);

    d->call("test", nullptr, "set_deleg_target_none");
    EXPECT_FALSE(d->actorCall("test", nullptr, "get_deleg_target"));
    lines.Clear();
    d->DumpInfo(lines);
    EXPECT_EQ(lines[0], "Target=\"\"");
    EXPECT_EQ(rec.ErrorCount(), 0);
    deleg->call("test", nullptr, "ping");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_deleg.no_target"});

    // Neither name is a command of the control actor, so each call adds one unknown_cmd to the
    // no_target error above: 1 + 2 = 3.
    d->call("test", nullptr, "set_target");
    d->callActor("test", nullptr, "set_deleg", first.Get());
    EXPECT_EQ(rec.ErrorCount(), 3);
    EXPECT_EQ(Codes().back(), "frm/actor/frm_actor_.unknown_cmd");
}

TEST_F(DelegCtrlTest, ConfiguredFlagsReachTheDelegate) {
    v3d_CModCoreDeleg* d = MakeDeleg("enable 0 ignore_no_target 1");
    EXPECT_EQ(d->intCall("test", nullptr, "get_enable"), 0);
    EXPECT_EQ(d->GetDeleg()->intCall("test", nullptr, "is_probe"), 0);
    d->call("test", nullptr, "set_deleg_target_none");
    // The delegate is enabled before the ping because a disabled one would drop the call anyway,
    // and the silence would then say nothing about ignore_no_target.
    d->call("test", nullptr, "set_enable_on");
    d->GetDeleg()->call("test", nullptr, "ping");
    EXPECT_EQ(rec.ErrorCount(), 0) << "quiet without target";

    ctl = nullptr;
    ctl = Make("mod_core.deleg", "name \"ctl\" deleg_name \"fwd\" deleg_target \"third\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    ctl = nullptr;
    // One name_not_found plus two absent fields make three errors, yet the delegate is still built
    // and pointed at first.
    ctl = Make("mod_core.deleg", "deleg_target \"first\"");
    EXPECT_EQ(Codes().size(), 3U) << "name and deleg_name are required";
    EXPECT_EQ(static_cast<v3d_CModCoreDeleg*>(ctl.Get())->GetDeleg()->GetTarget(), first.Get());
}

TEST_F(DelegCtrlTest, RestoredDelegKeepsItsDelegateAndRefusesOneOfAnotherClass) {
    v3d_CModCoreDeleg* d = MakeDeleg();
    d->callActor("test", nullptr, "set_deleg_target", second.Get());
    // ctl is stored ahead of the probes it refers to; both references, the switched target and the
    // configured one, must resolve to the restored probes at index 2 and 1.
    std::vector<v3d_FrmActorPtr> read = RoundTrip({ctl, first, second});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* copy = dynamic_cast<v3d_CModCoreDeleg*>(read[0].Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetDeleg(), nullptr);
    EXPECT_EQ(restoredScope->FindActor("ctl"), copy);
    EXPECT_EQ(restoredScope->FindActor("fwd"), copy->GetDeleg());
    EXPECT_EQ(copy->GetDeleg()->GetTarget(), read[2].Get());
    EXPECT_EQ(copy->GetDeleg()->GetLocalTarget(), read[1].Get());
    EXPECT_EQ(copy->GetDeleg()->intCall("test", nullptr, "is_probe"), 2);

    ctl = nullptr;
    // test.deleg brings a delegate of type test.deleg_del. Reading refuses that type, reports it
    // once and leaves GetDeleg() null, so the commands of the control actor have to cope with a
    // null delegate; get_enable then answers 0.
    ctl = Make("test.deleg", "name \"ctl\" deleg_name \"fwd\" deleg_target \"first\"");
    read = RoundTrip({ctl, first});
    EXPECT_EQ(Codes(), std::vector<std::string>{"comp/core/comp_obj.factory.wrong_type"});
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "test.deleg_del");
    copy = dynamic_cast<v3d_CModCoreDeleg*>(read[0].Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDeleg(), nullptr);
    EXPECT_EQ(copy->intCall("test", nullptr, "get_enable"), 0);
    copy->call("test", nullptr, "set_enable_on");
    EXPECT_EQ(rec.ErrorCount(), 1) << "the commands go on without a delegate";
}

TEST_F(DelegCtrlTest, ABounceAnswersWhatTheSenderAnswers) {
    v3d_FrmActorPtr bounce = Make("mod_core.bounce", "name \"echo\"");
    ASSERT_EQ(scope->FindActor("echo"), bounce.Get());
    // The call goes back to its own sender: second is both sender and receiver, and the info text
    // "test" is replaced by the name of the bounce actor. A null sender yields 0 without an error.
    EXPECT_EQ(bounce->intCall("test", second.Get(), "is_probe"), 2);
    EXPECT_EQ(second->lastSender, second.Get());
    EXPECT_EQ(second->lastInfo, bounce->GetName());
    EXPECT_EQ(bounce->intCall("test", nullptr, "is_probe"), 0);
    bounce->callStr("test", first.Get(), "say", "hi");
    EXPECT_EQ(first->received, std::vector<std::string>{"say hi"});
    EXPECT_EQ(rec.ErrorCount(), 0);

    const v3d_FrmActorPtr read = RoundTrip(bounce);
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_TRUE(dynamic_cast<v3d_CModCoreBounce*>(read.Get()));
    EXPECT_EQ(restoredScope->FindActor("echo"), read.Get());
}

}  // namespace
