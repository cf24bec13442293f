/*
 * Drives the application root through its calls and judges it by three records: the event log, the
 * recorded infos and the recorded errors. Most tests write a root file as text, hand it to Start
 * and then work on the inner root behind player->m_root; the last two construct the inner root
 * directly, without a player. The event log and the message recorder keep gathering until they are
 * cleared, so a test that judges one stretch of steps or one Start clears them just before it.
 */
#include "app/shell/app_root.h"

#include "app/shell/shell_fixture.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/env.h"

namespace {
class AppRootTest : public ShellTest {};
}  // namespace

namespace {

/// A root file whose delegation target is the probe "p".
std::string RootFileForwardingToP() {
    return "scope \"root_scope\"\nname \"root\"\ndeleg_target \"p\"\nchild_type \"mod_test.probe\"\n"
           "child_param { name \"p\" }\n";
}

// Compares the message code and not the text, so infos of another kind that arrive in between
// leave the count unchanged.
int CountInfos(const MsgRecorder& rec, const char* code) {
    int n = 0;
    for (const auto& e : rec.infos) n += e.msg.m_Code == code ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(AppRootTest, TheRootRegistersItselfAndTheOuterRootForwardsToTheTarget) {
    Start(RootFileForwardingToP());
    zt_CAppRootInt& inner = *player->m_root->GetInner();
    EXPECT_EQ(inner.GetScope()->GetName(), "root_scope");
    EXPECT_EQ(Actor_FindByPath("/root", inner.GetScope()), &inner);
    EXPECT_EQ(Actor_FindByPath("/root/p", inner.GetScope()), inner.GetChild()) << "FindChild looks in the scope";
    EXPECT_TRUE(inner.GetChild()->IsActive());
    v3d_FrmLines names;
    // The names of the whole scope are expected and not just the child's: the root stands beside
    // its own child because it registered in the same scope.
    inner.GetChildNames(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names.GetData()[0], "p");
    EXPECT_EQ(names.GetData()[1], "root");

    EventLog().clear();
    player->m_root->call("caller", nullptr, "hello");
    // The last part of the expected event is the outer root's own name and not "caller", so the
    // target sees the forwarding root as the sender.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"p call hello " + std::string(player->m_root->GetName().View())}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(AppRootTest, QueuedRefreshesRunInOrderAndSkipOneStep) {
    Start(RootFile(ProbeChild("p")));
    zt_CAppRootInt& inner = *player->m_root->GetInner();
    inner.callStr("t", nullptr, "res_refresh", "a.tex");
    inner.callStr("t", nullptr, "res_refresh", "b.tex");
    // Cleared after the two calls, so the refresh events expected below can only come from the
    // steps: the calls merely queue the work.
    EventLog().clear();
    inner.Action(0.25f);
    inner.Action(0.5f);
    // Two queued refreshes cost one step together, not one each: 0.25 never reaches p and is named
    // in the single info, while 0.5 is passed on.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"resmgr refresh a.tex", "resmgr refresh b.tex", "p action 0.5"}));
    ASSERT_EQ(CountInfos(rec, "app/root/app_root.ignore_frametime"), 1);
    EXPECT_EQ(Infos().back(), "Ignoring frame time of 0.25.");

    // The second round shows that the skip was used up by the first one and can be set off again.
    inner.call("t", nullptr, "res_refresh_all");
    EventLog().clear();
    inner.Action(0.25f);
    inner.Action(0.5f);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"resmgr refresh all", "p action 0.5"}));
}

TEST_F(AppRootTest, IgnoringTheFrameTimeSkipsExactlyOneStep) {
    Start(RootFile(ProbeChild("p")));
    zt_CAppRootInt& inner = *player->m_root->GetInner();
    inner.call("t", nullptr, "ignore_frame_time");
    EventLog().clear();
    inner.Action(0.1f);
    inner.Action(0.2f);
    inner.Action(0.3f);
    // The same skip without any refresh: 0.1 is lost, 0.2 and 0.3 arrive. Only the events of p's
    // steps are compared.
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0.2", "p action 0.3"}));
}

TEST_F(AppRootTest, AFixedFrameTimeReplacesWhateverTheFrameMeasured) {
    Start(RootFile(ProbeChild("pause_switch", "int_answer 1") + ProbeChild("p")));
    player->m_root->GetInner()->SetFixedFrameTime(0.02f);
    // The two frames get very different arguments, yet p is told 0.02 both times, so the measured
    // length leaves no trace in the step.
    Frame(100);
    Frame(3000);
    EXPECT_EQ(Events("p action"), (std::vector<std::string>{"p action 0.02", "p action 0.02"}));
}

TEST_F(AppRootTest, TheRootAnswersItsOwnQueries) {
    Start(RootFile(ProbeChild("p")));
    zt_CAppRootInt& inner = *player->m_root->GetInner();
    const v3d_CUtilQlmChunkPtr first = inner.chunkCall("t", nullptr, "get_config");
    ASSERT_TRUE(first);
    // The pointers are compared, not the contents: a second query must not build a second tree,
    // and a change made through one pointer shows through the other.
    EXPECT_EQ(first.Get(), inner.chunkCall("t", nullptr, "get_config").Get()) << "one shared tree";
    EXPECT_EQ(first->m_Fields.GetCount(), 11);
    EXPECT_FALSE(inner.objCall("t", nullptr, "get_ctxobj"));
    inner.callStr("t", nullptr, "select_cmdline_opt", "-window");
    inner.callInt("t", nullptr, "select_cmdline_arg", 2);
    // Even with an option and an argument selected, both queries answer zero or an empty string in
    // each of the three result types.
    for (const char* query : {"extract_cmdline_opt", "get_cmdline_arg"}) {
        EXPECT_EQ(inner.intCall("t", nullptr, query), 0) << query;
        EXPECT_EQ(inner.floatCall("t", nullptr, query), 0.0f) << query;
        EXPECT_TRUE(inner.strCall("t", nullptr, query).IsEmpty()) << query;
    }
    inner.call("t", nullptr, "compactify");
    // Covers all the calls above: a query with nothing to tell still counts as a known command,
    // while the unknown one below is reported.
    EXPECT_EQ(rec.ErrorCount(), 0);
    inner.call("t", nullptr, "open_sesame");
    EXPECT_EQ(ErrorCodes(), (std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"}));
}

TEST_F(AppRootTest, UserReportsGoToTheLogAndAFatalOneIsThrown) {
    Start(RootFile(ProbeChild("p")));
    zt_CAppRootInt& inner = *player->m_root->GetInner();
    inner.callStr("t", nullptr, "report_info", "all \"fine\"");
    EXPECT_EQ(Infos().back(), "Reporting user info: all \"fine\"");
    inner.callStr("t", nullptr, "report_error", "not fine");
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "Reporting user error: not fine");
    try {
        inner.callStr("t", nullptr, "fatal_error", "boom");
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "app/root/app_root.fatal_user_error");
        EXPECT_EQ(msg.FormatText(), "Fatal user error: boom");
    }
}

TEST_F(AppRootTest, MistakesInTheRootFileAreReportedAndTheRestIsBuilt) {
    Start(RootFile(ProbeChild("p")) + "colour \"red\"\n");
    EXPECT_TRUE(player->m_root->GetInner()->GetChild());
    EXPECT_EQ(ErrorCodes().size(), 1u) << "the unknown field";

    // The recorder keeps its errors from one Start to the next; without this the count of one
    // below would include the unknown field.
    rec.errors.clear();
    Start(
        "scope \"s\"\nname \"root\"\ndeleg_target \"nobody\"\nchild_type \"mod_test.probe\"\nchild_param { name \"p\" "
        "}\n");
    EXPECT_TRUE(player->m_root->GetInner()->GetChild());
    EXPECT_EQ(ErrorCodes().size(), 1u) << "the missing target";
    // A target that is not found stays null; the root does not fall back on its child, which
    // exists here.
    EXPECT_FALSE(player->m_root->GetTarget());

    rec.errors.clear();
    testing::internal::CaptureStderr();
    Start("scope \"s\"\nname \"root\"\ndeleg_target \"p\"\nchild_type \"mod_test.nothing\"\nchild_param { }\n");
    // Fetching the text also ends the capture begun before Start, so later output goes to stderr
    // again.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Nothing to run"), std::string::npos);
    EXPECT_TRUE(player->m_quit);
    // Only the last error is compared, which leaves room for reports about the child that could
    // not be created.
    EXPECT_EQ(ErrorCodes().back(), "app/root/app_root.no_child");
}

TEST_F(AppRootTest, RefreshesWithoutAResourceManagerAreDroppedAndSkipNothing) {
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    env->SetMsgHandler(rec.Handler());
    v3d_CUtilPtr<zt_CAppRootInt> root = new zt_CAppRootInt("bare", env.Get());
    root->callStr("t", nullptr, "res_refresh", "a.tex");
    root->call("t", nullptr, "res_refresh_all");
    root->Action(0.1f);
    // An ignored frame leaves an info, as the queued refreshes show, so an empty list proves that
    // the dropped requests did not set the skip.
    EXPECT_TRUE(rec.infos.empty()) << "no frame was ignored";
    root->SetupRoot("data/config/client/main.cdr");
    EXPECT_EQ(ErrorCodes(),
              (std::vector<std::string>{"app/root/app_root.no_root_config", "app/root/app_root.no_child"}));
}

TEST_F(AppRootTest, ARootWithoutEnvironmentRefusesToSetUp) {
    v3d_CUtilPtr<zt_CAppRootInt> root = new zt_CAppRootInt("lonely", nullptr);
    try {
        root->SetupRoot("main.cdr");
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.FormatText(), "lonely: Root actor: No environment assigned.");
    }
    // The step after the failed set-up must simply return; an exception here would fail the test.
    root->Action(0.1f);
}
