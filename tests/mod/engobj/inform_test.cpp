// The inform chain: a manager hands an informed actor to the target its fetch finds, a switch passes
// it between its own targets, and each target takes its value back from the actor it leaves.
#include <string>
#include <vector>

#include "mod/engobj/inform_fixture.h"
#include "mod/engobj/inform_mgr.h"
#include "mod/engobj/inform_switch.h"
#include "mod/engobj/inform_targets.h"

namespace {

// Adds two helpers for the inform chain: a broadcaster that plays the enumeration target of a
// fetch, and a shorthand for handing an informed actor to a target.
class InformTest : public EngObjInformTest {
protected:
    /// A recorder that passes every plain call on to the actors, with the caller as sender.
    Recorder* AddBroadcast(const char* name, std::vector<v3d_FrmActorPtr> to) {
        Recorder* r = AddRec(name);
        // The closure copies the pointers, so the recorder holds on to the actors for as long as
        // it keeps the closure. Recorder runs onCall from each of its command slots, but only the
        // command goes on, without its parameter. The original sender goes along because an
        // informanswer replies to the sender, which is the fetch that started the enumeration.
        r->onCall = [to](v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
            for (const v3d_FrmActorPtr& a : to) a->call("bc", sender, cmd);
        };
        return r;
    }
    // A null informed actor releases the target, which then takes its value back from the actor it
    // had.
    static void Assign(v3d_CFrmActor& target, v3d_CFrmActor* informed) {
        target.callActor("t", nullptr, "assign_inform", informed);
    }
};

// The manager asks "find", which asks a1 and a2 through the broadcaster; a1 offers the switch, and
// the switch hands "label" on to t1 or t2. Only recorders write to the log, so calls between the
// module's own actors show just by their effect on "label" and "hud".
TEST_F(InformTest, ManagerFetchAndSwitchHandTheInformedActorOverInOrder) {
    Recorder* label = AddRec("label");
    AddRec("hud");
    const v3d_FrmActorPtr t1 = Obj("oninformstr", R"(name "t1" cmd "set_text" param "A")");
    const v3d_FrmActorPtr t2 = Obj("oninformint", R"(name "t2" cmd "set_count" param 5)");
    const v3d_FrmActorPtr sw = Obj("oninformswitch", R"(name "sw" deleg_name "sw_now" target "t1"
        entries { cmd "to_t2" target "t2" } { cmd "to_t1" target "t1" } { cmd "off" })");
    const v3d_FrmActorPtr a1 = Obj("informanswer", R"(name "a1" answer_cmd "add_result" answer_actor "sw")");
    const v3d_FrmActorPtr a2 = Obj("informanswer", R"(name "a2" answer_cmd "add_result" answer_actor "t2")");
    // Order matters: a1 is asked before a2, so the switch is the first answer and t2 the second.
    AddBroadcast("answers", {a1, a2});
    const v3d_FrmActorPtr fetch = Obj("fetch", R"(name "find" enum_target "answers" enum_cmd "enum_noinform"
        produce_target "" produce_cmd "")");
    const v3d_FrmActorPtr mgr = Obj("informmgr", R"(name "mgr" deleg_name "current" inform "label"
        notify_actor "hud" notify_cmd_pre "before" notify_cmd_post "after" fetch_actor "find" fetch_cmd "fetch")");
    ASSERT_TRUE(mgr && sw && fetch);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    // Drops whatever the setup logged, so that the checks below see only the calls made since the
    // previous one.
    TakeLog();

    // The first answer wins; the switch passes the actor on to its initial target.
    mgr->call("t", nullptr, "fetch_target");
    EXPECT_EQ(TakeLog(),
              (Log{"answers call enum_noinform", "hud call before", "label callStr set_text 'A'", "hud call after"}));
    auto* manager = dynamic_cast<v3d_CModEngObjInformMgr*>(mgr.Get());
    EXPECT_EQ(manager->GetTarget(), sw.Get());
    // As an actor call the command answers the target already held. A second enumeration would
    // show up in the next log check, which lists only calls to "label".
    EXPECT_EQ(mgr->actorCall("t", nullptr, "fetch_target").Get(), sw.Get());
    EXPECT_EQ(scope->FindActor("current")->actorCall("t", nullptr, "get_target").Get(), t1.Get())
        << "the delegate reaches the current target";

    // Switching: the old target takes its value back, the new one sends its own.
    sw->call("t", nullptr, "to_t2");
    // The release comes first: t1 sends '', then t2 sends its 5.
    EXPECT_EQ(TakeLog(), (Log{"label callStr set_text ''", "label callInt set_count 5"}));
    t2->callInt("t", nullptr, "set_param", 9);
    // t2 got its informed actor through the switch, so a new parameter goes straight to "label".
    EXPECT_EQ(TakeLog(), (Log{"label callInt set_count 9"}));

    // A target that is current already is released and assigned anew.
    sw->call("t", nullptr, "to_t2");
    // The 0 is the release. The 9 comes back instead of the configured 5 because set_param
    // replaced the stored value.
    EXPECT_EQ(TakeLog(), (Log{"label callInt set_count 0", "label callInt set_count 9"}));

    // Checking with a target sends nothing; releasing reaches the switch's target.
    mgr->call("t", nullptr, "check_target");
    EXPECT_EQ(TakeLog(), Log{});
    mgr->call("t", nullptr, "unassign_target");
    // The release travels from the manager through the switch to t2 and ends as 0 on "label".
    // "hud" hears nothing, since no new target is assigned.
    EXPECT_EQ(TakeLog(), (Log{"label callInt set_count 0"}));
    EXPECT_EQ(manager->GetTarget(), nullptr);
    EXPECT_EQ(dynamic_cast<v3d_CModEngObjOnInformSwitch*>(sw.Get())->GetInform(), nullptr);
    // The command still moves the switch to t1, which is why the fetch further down ends in the
    // text 'A' and not in a count.
    sw->call("t", nullptr, "to_t1");
    EXPECT_EQ(TakeLog(), Log{}) << "without an informed actor the switch hands nothing over";

    // Checking without a target fetches again.
    mgr->call("t", nullptr, "check_target");
    EXPECT_EQ(TakeLog(),
              (Log{"answers call enum_noinform", "hud call before", "label callStr set_text 'A'", "hud call after"}));
    (void)label;
    EXPECT_EQ(Codes(), std::vector<std::string>{});
}

// Recorders serve as targets here, which makes the manager's own assign_inform and set_inform
// calls visible. The post command is empty, so no "hud" line follows an assignment.
TEST_F(InformTest, ManagerAssignsReleasesAndNotifiesAsSpecified) {
    AddRec("label");
    AddRec("hud");
    Recorder* x = AddRec("x");
    Recorder* y = AddRec("y");
    Recorder* pool = AddRec("pool");
    pool->answer = y;
    const v3d_FrmActorPtr fetch =
        Obj("fetch", R"(name "find" enum_target "" enum_cmd "" produce_target "pool" produce_cmd "make")");
    const v3d_FrmActorPtr mgr = Obj("informmgr", R"(name "mgr" deleg_name "current" inform "label"
        notify_actor "hud" notify_cmd_pre "before" notify_cmd_post "" fetch_actor "find" fetch_cmd "fetch")");
    TakeLog();

    mgr->callActor("t", nullptr, "assign_target", x);
    mgr->callActor("t", nullptr, "assign_target", x);
    // The first assignment finds no target and releases none. The second finds x and sends it
    // null, notifies "hud" and assigns again, although the old and the new target are the same.
    EXPECT_EQ(TakeLog(), (Log{"hud call before", "x callActor assign_inform @label", "x callActor assign_inform @null",
                              "hud call before", "x callActor assign_inform @label"}));
    mgr->call("t", nullptr, "inform_reset");
    mgr->call("t", nullptr, "inform_set");
    mgr->call("t", nullptr, "refresh_target");
    // Reset and set go out as set_inform, and refresh repeats assign_inform without a release or a
    // notification. The target stays x throughout.
    EXPECT_EQ(TakeLog(), (Log{"x callActor set_inform @null", "x callActor set_inform @label",
                              "x callActor assign_inform @label"}));
    // Fetching without answers falls back to the producer.
    mgr->call("t", nullptr, "fetch_target");
    // x is released before "pool" is asked, so the old target no longer has an informed actor
    // while the search runs.
    EXPECT_EQ(TakeLog(), (Log{"x callActor assign_inform @null", "pool actorCall make", "hud call before",
                              "y callActor assign_inform @label"}));
    mgr->callActor("t", nullptr, "assign_target", nullptr);
    EXPECT_EQ(TakeLog(), (Log{"y callActor assign_inform @null"}));
    // A fetch answering null leaves no target, and an empty fetch command fetches nothing.
    pool->answer = nullptr;
    mgr->callActor("t", nullptr, "assign_target", x);
    mgr->call("t", nullptr, "fetch_target");
    // The old target is given up even though the fetch brings nothing.
    EXPECT_EQ(TakeLog(), (Log{"hud call before", "x callActor assign_inform @label", "x callActor assign_inform @null",
                              "pool actorCall make"}));
    mgr->callStr("t", nullptr, "set_fetch_cmd", "");
    mgr->call("t", nullptr, "fetch_target");
    // "pool" is not asked, and there was no target left to release.
    EXPECT_EQ(TakeLog(), Log{});
    // Through the delegate without a target: reported.
    scope->FindActor("current")->call("t", nullptr, "poke");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_deleg.no_target"});
}

// Takes six kinds of target through the same steps, then tries the setters on some of them while
// they still have "a" recorded.
TEST_F(InformTest, TargetsReleaseAndApplyTheirValues) {
    Recorder* a = AddRec("a");
    Recorder* b = AddRec("b");
    Holder* world = AddWorld();
    const v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("m.tre|1,1", "m");
    world->mode = mode.Get();
    const v3d_FrmActorPtr plain = Obj("oninform", R"(name "plain" cmd "ping")");
    const v3d_FrmActorPtr str = Obj("oninformstr", R"(name "str" cmd "text" param "hi")");
    const v3d_FrmActorPtr num = Obj("oninformint", R"(name "num" cmd "count" param 3)");
    const v3d_FrmActorPtr st = Obj("oninformstate", R"(name "st" select_cmd "select" select_param "world"
        state_cmd "use_state" state "world")");
    const v3d_FrmActorPtr pid =
        Obj("oninformposid", R"(name "pid" cmd "pos_id" state "world" pos_actor "world" pos_name "p")");
    const v3d_FrmActorPtr mid = Obj("oninformmodeid", R"(name "mid" cmd "mode_id" state "world" mode "world")");
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    TakeLog();
    // The ids are read from the live objects, so the expected texts do not depend on how objects
    // are numbered.
    const std::string p = std::to_string(pos->GetId());
    const std::string m = std::to_string(mode->GetId());

    // firstA is the log of a first assignment to "a"; thenB is the log of moving on to "b", with
    // the release of "a" in front.
    struct Case {
        v3d_CFrmActor* target;
        Log firstA;
        Log thenB;
    };
    // What a release sends follows the kind of value: '' for a text, 0 for a number or an id, a
    // null object for a state. The plain target has no value, so the actor it leaves gets nothing.
    // The state target repeats its select command before the null.
    const Case cases[] = {
        {plain.Get(), {"a call ping"}, {"b call ping"}},
        {str.Get(), {"a callStr text 'hi'"}, {"a callStr text ''", "b callStr text 'hi'"}},
        {num.Get(), {"a callInt count 3"}, {"a callInt count 0", "b callInt count 3"}},
        {st.Get(),
         {"a callStr select 'world'", "a callObj use_state obj"},
         {"a callStr select 'world'", "a callObj use_state obj:null", "b callStr select 'world'",
          "b callObj use_state obj"}},
        {pid.Get(), {"a callInt pos_id " + p}, {"a callInt pos_id 0", "b callInt pos_id " + p}},
        {mid.Get(), {"a callInt mode_id " + m}, {"a callInt mode_id 0", "b callInt mode_id " + m}},
    };
    for (const Case& c : cases) {
        const std::string name = Text(c.target->GetName());
        Assign(*c.target, a);
        EXPECT_EQ(TakeLog(), c.firstA) << name;
        Assign(*c.target, b);
        EXPECT_EQ(TakeLog(), c.thenB) << name;
        // Releases "b" and drops the lines this logs, so that set_inform below starts without an
        // informed actor.
        Assign(*c.target, nullptr);
        TakeLog();
        // Recorded only: the next assignment first releases what was recorded.
        c.target->callActor("t", nullptr, "set_inform", a);
        // The targets now have "a" recorded, and the setter checks after the loop depend on that.
        EXPECT_EQ(TakeLog(), Log{}) << name;
    }

    // Changing the value sends it at once; without an informed actor it is only stored.
    str->callStr("t", nullptr, "set_param", "ho");
    num->callInt("t", nullptr, "set_param", 8);
    EXPECT_EQ(TakeLog(), (Log{"a callStr text 'ho'", "a callInt count 8"}));
    EXPECT_EQ(str->strCall("t", nullptr, "get_param"), "ho");
    EXPECT_EQ(num->intCall("t", nullptr, "get_param"), 8);
    pid->callObj("t", nullptr, "set_posobj", nullptr);
    EXPECT_EQ(TakeLog(), (Log{"a callInt pos_id 0"}));
    // A position is no engine state, so it counts as null; the empty Codes() at the end shows that
    // this is not reported.
    st->callObj("t", nullptr, "set_stateobj", pos.Get());
    EXPECT_EQ(TakeLog(), (Log{"a callStr select 'world'", "a callObj use_state obj:null"}))
        << "an object that is not a state sets none";
    // PosId is 0 because set_posobj cleared the position above. More lines may follow, so only the
    // first three are compared.
    v3d_FrmLines lines;
    pid->DumpInfo(lines);
    ASSERT_GE(lines.GetCount(), 3);
    EXPECT_EQ(lines[0], "Inform=\"a\"");
    EXPECT_EQ(lines[1], "Cmd=\"pos_id\"");
    EXPECT_EQ(lines[2], "PosId=0");
    EXPECT_EQ(Codes(), std::vector<std::string>{});
}

// The broadcaster asks a1, a2 and a3 in that order, and they offer x, asker and no actor.
TEST_F(InformTest, AnswersAndFetchPickTheFirstOrLastAnswer) {
    Recorder* x = AddRec("x");
    Recorder* asker = AddRec("asker");
    const v3d_FrmActorPtr a1 = Obj("informanswer", R"(name "a1" answer_cmd "add_result" answer_actor "x")");
    const v3d_FrmActorPtr a2 = Obj("informanswer", R"(name "a2" answer_cmd "add_result" answer_actor "asker")");
    const v3d_FrmActorPtr a3 = Obj("informanswer", R"(name "a3" answer_cmd "add_result" answer_actor "")");
    AddBroadcast("all", {a1, a2, a3});
    const v3d_FrmActorPtr first =
        Obj("fetch", R"(name "first" enum_target "all" enum_cmd "enum_noinform" produce_target "" produce_cmd "")");
    const v3d_FrmActorPtr last = Obj("fetch", R"(name "last" enum_target "all" enum_cmd "enum_noinform"
        produce_target "" produce_cmd "" take_last 1)");
    TakeLog();
    EXPECT_EQ(first->actorCall("t", nullptr, "fetch").Get(), x);
    // With take_last a null answer counts like the others and replaces the asker that a2 offered
    // before it.
    EXPECT_EQ(last->actorCall("t", nullptr, "fetch").Get(), nullptr) << "the third answers without an actor";
    // With an informed actor a3 stays silent on enum_noinform, so a2 becomes the last to answer.
    a3->callActor("t", nullptr, "assign_inform", x);
    EXPECT_EQ(last->actorCall("t", nullptr, "fetch").Get(), asker);
    last->call("t", nullptr, "fetch");
    EXPECT_EQ(dynamic_cast<v3d_CModEngObjFetch*>(last.Get())->GetResult(), asker);

    // An answer asks nobody when the enumeration has no sender, and answers only its own case.
    TakeLog();
    a1->call("t", nullptr, "enum_noinform");
    a1->call("t", asker, "enum_inform");
    EXPECT_EQ(TakeLog(), Log{});
    a1->call("t", asker, "enum_noinform");
    EXPECT_EQ(TakeLog(), (Log{"asker callActor add_result @x"}));
    a3->call("t", asker, "enum_inform");
    // a3 has an informed actor and so answers this case. It sends its own answer actor, which is
    // empty, and not the informed x.
    EXPECT_EQ(TakeLog(), (Log{"asker callActor add_result @null"}));
    const v3d_FrmActorPtr none =
        Obj("fetch", R"(name "none" enum_target "" enum_cmd "" produce_target "" produce_cmd "")");
    // With neither an enumeration nor a producer the result is null, and nothing is reported.
    EXPECT_EQ(none->actorCall("t", nullptr, "fetch").Get(), nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
}

TEST_F(InformTest, SwitchEntriesAndTheirLastTargets) {
    Recorder* label = AddRec("label");
    Recorder* x = AddRec("x");
    AddRec("y");
    const v3d_FrmActorPtr sw = Obj("oninformswitch", R"(name "sw" deleg_name "sw_now"
        entries { cmd "go" target "x" } { cmd "go" target "y" } { cmd "off" target "" })");
    TakeLog();
    sw->callActor("t", nullptr, "set_target", x);
    EXPECT_EQ(TakeLog(), Log{});
    sw->callActor("t", nullptr, "set_inform", label);
    sw->call("t", nullptr, "go");
    // set_inform reaches the current target x unchanged. "go" then acts once, with the later of
    // its two entries: x is released and y assigned. Had both entries run, x would have been
    // assigned again before y.
    EXPECT_EQ(TakeLog(), (Log{"x callActor set_inform @label", "x callActor assign_inform @null",
                              "y callActor assign_inform @label"}));
    sw->call("t", nullptr, "off");
    // An entry with an empty target name releases the current target and leaves none.
    EXPECT_EQ(TakeLog(), (Log{"y callActor assign_inform @null"}));
    EXPECT_EQ(sw->actorCall("t", nullptr, "get_target").Get(), nullptr);
    sw->call("t", nullptr, "unknown");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

}  // namespace
