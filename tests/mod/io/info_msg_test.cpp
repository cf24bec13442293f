/*
 * Drives the message overlay through its commands and reads what it adds to the shared collector
 * text. Messages go in through the recorder's handler, the overlay's evaluator queues them, and
 * "update" writes the queue out as coloured lines. The collector is made first, because the
 * overlay names it in its set-up string. "update" neither empties the queue nor the collector, so
 * tests that need a fresh text reset it themselves.
 */
#include "mod/io/info_msg.h"

#include <string>

#include "mod/io/info_collect.h"
#include "mod/io/io_fixture.h"
#include "platform/clock.h"

namespace {

// The [1] is filled by the argument after "t", so disk 3 gives "Disk 3 failed.". The severity
// comes from the handler method used, which lets one definition serve errors, information and
// fatal messages.
constexpr v3d_UtilMsgDef kFailed{"test/overlay.failed", "Disk [1] failed."};

class InfoMsgTest : public IoTest {
protected:
    InfoMsgTest() {
        // A fixed time makes whole lines comparable: these fields give "2026-04-18T17:05:09,250".
        // The last one, 6, does not appear in the lines.
        platform::SetCalendarSource([] { return platform::CalendarTime{2026, 4, 18, 17, 5, 9, 250, 6}; });
        collect = MakeAs<v3d_CModIoInfoCollect>("mod_io.infocollect", "name \"info\"", "info");
    }
    // The time source is set through a free function and is not tied to the fixture, so it is
    // withdrawn here to keep it from outlasting the test.
    ~InfoMsgTest() override { platform::SetCalendarSource(nullptr); }

    /// The overlay reading the entries "msg.<suffix>" of the configuration text.
    v3d_CUtilPtr<v3d_CModIoInfoMsg> Overlay(std::string_view config, const std::string& name = "msg") {
        // Has to come before the actor is made, which goes by the entries it finds then: "quiet"
        // below keeps alsoinfo 0 after "loud" has replaced the configuration.
        Config(config);
        return MakeAs<v3d_CModIoInfoMsg>("mod_io.infomsg",
                                         "name \"" + name +
                                             "\" infocollect \"info\" extconfig_actor \"config\" "
                                             "extconfig_entry_info \"msg.show\" extconfig_entry_limit \"msg.limit\" "
                                             "extconfig_entry_alsoinfo \"msg.alsoinfo\"",
                                         "msg");
    }
    void ReportError(int disk) { rec.Handler()->Error(v3d_CUtilMsg(kFailed, "t", disk)); }
    std::string Text() const { return std::string(collect->GetCollector()->m_Text.View()); }

    v3d_CUtilPtr<v3d_CModIoInfoCollect> collect;
};

TEST_F(InfoMsgTest, TheLastLimitErrorsAreShownOldestFirstAndKeptAcrossUpdates) {
    const v3d_CUtilPtr<v3d_CModIoInfoMsg> msg = Overlay("msg { show 1 limit 3 alsoinfo 0 }");
    // With limit 3, errors 4 and 5 push out 1 and 2, which leaves 3, 4 and 5.
    for (int disk = 1; disk <= 5; ++disk) ReportError(disk);
    msg->call("t", nullptr, "update");
    const std::string lines =
        "#r2026-04-18T17:05:09,250 E Disk 3 failed.\n"
        "#r2026-04-18T17:05:09,250 E Disk 4 failed.\n"
        "#r2026-04-18T17:05:09,250 E Disk 5 failed.\n";
    EXPECT_EQ(Text(), lines);
    msg->call("t", nullptr, "update");
    EXPECT_EQ(Text(), lines + lines) << "the queue keeps its lines";

    // Emptied by hand first, so that an empty text after the next update can only mean that
    // "reset" cleared the queue.
    collect->GetCollector()->m_Text.Reset();
    msg->call("t", nullptr, "reset");
    msg->call("t", nullptr, "update");
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(msg->GetEval()->GetCount(), 0);

    // Goes straight to the evaluator, past the handler, and shows that the queue accepts messages
    // again after a reset.
    msg->GetEval()->Fatal(v3d_CUtilMsg(kFailed, "t", 9));
    msg->call("t", nullptr, "update");
    EXPECT_EQ(Text(), "#r2026-04-18T17:05:09,250 F Disk 9 failed.\n");
}

TEST_F(InfoMsgTest, InformationIsQueuedInYellowOnlyWhenAskedFor) {
    const v3d_CUtilPtr<v3d_CModIoInfoMsg> quiet = Overlay("msg { show 1 limit 5 alsoinfo 0 }", "quiet");
    rec.Handler()->Info(v3d_CUtilMsg(kFailed, "t", 1));
    EXPECT_EQ(quiet->GetEval()->GetCount(), 0);
    const v3d_CUtilPtr<v3d_CModIoInfoMsg> loud = Overlay("msg { show 1 limit 5 alsoinfo 1 }", "loud");
    // Both overlays are attached now and both are offered this message; only the one with alsoinfo
    // 1 queues it.
    rec.Handler()->Info(v3d_CUtilMsg(kFailed, "t", 2));
    loud->call("t", nullptr, "update");
    EXPECT_EQ(Text(), "#y2026-04-18T17:05:09,250 I Disk 2 failed.\n");
    EXPECT_EQ(quiet->GetEval()->GetCount(), 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InfoMsgTest, TheDisplayCommandsAndToggleInverts) {
    const v3d_CUtilPtr<v3d_CModIoInfoMsg> msg = Overlay("msg { show 0 limit 2 alsoinfo 0 }");
    // Queued while the display is off. The later steps show this same line, so switching the
    // display affects writing and not queueing.
    ReportError(1);
    const struct {
        const char* cmd;
        bool on;
    } steps[] = {{"toggle_info_enable", true}, {"toggle_info_enable", false},  {"set_info_enable_on", true},
                 {"set_info_enable_on", true}, {"set_info_enable_off", false}, {"toggle_info_enable", true}};
    // "set_info_enable_on" comes twice in a row because a command that toggled by mistake would
    // fail the second time.
    for (const auto& step : steps) {
        msg->call("t", nullptr, step.cmd);
        EXPECT_EQ(msg->IsDisplayOn(), step.on) << step.cmd;
        collect->GetCollector()->m_Text.Reset();
        msg->call("t", nullptr, "update");
        EXPECT_EQ(Text().empty(), !step.on) << step.cmd;
    }
    msg->call("t", nullptr, "refresh");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
}

TEST_F(InfoMsgTest, ANegativeLimitOrNoConfigurationKeepsNothing) {
    const v3d_CUtilPtr<v3d_CModIoInfoMsg> negative = Overlay("msg { show 1 limit -2 alsoinfo 1 }");
    EXPECT_EQ(negative->GetEval()->GetLimit(), 0);
    const v3d_CUtilPtr<v3d_CModIoInfoMsg> bare = MakeAs<v3d_CModIoInfoMsg>(
        "mod_io.infomsg",
        "name \"bare\" infocollect \"info\" extconfig_actor \"\" extconfig_entry_info \"\" extconfig_entry_limit \"\" "
        "extconfig_entry_alsoinfo \"\"",
        "bare");
    ReportError(1);
    rec.Handler()->Info(v3d_CUtilMsg(kFailed, "t", 2));
    EXPECT_EQ(negative->GetEval()->GetCount(), 0);
    EXPECT_EQ(bare->GetEval()->GetCount(), 0);
    EXPECT_FALSE(bare->IsDisplayOn());
    EXPECT_FALSE(bare->GetEval()->ShowsInfo());
    negative->call("t", nullptr, "update");
    // Both displays are on by now, "negative" by its entry and "bare" by command, so the empty
    // text comes from the empty queues.
    bare->call("t", nullptr, "set_info_enable_on");
    bare->call("t", nullptr, "update");
    EXPECT_EQ(Text(), "");
}

TEST_F(InfoMsgTest, TheEvaluatorFollowsThoseAttachedBeforeAndLeavesWithTheActor) {
    v3d_CUtilPtr<v3d_CModIoInfoMsg> msg = Overlay("msg { show 1 limit 4 alsoinfo 0 }");
    v3d_CUtilMsgEval* eval = msg->GetEval();
    // The walk needs at least one evaluator in the list, since the first one is dereferenced
    // unchecked; the recorder's own comes before the overlay's.
    v3d_CUtilMsgEval* last = rec.Handler()->GetFirstEval();
    while (last->GetNextEval() != nullptr) last = last->GetNextEval();
    EXPECT_EQ(last, eval) << "attached at the end of the list";
    EXPECT_NE(rec.Handler()->GetFirstEval(), eval);
    ReportError(1);
    EXPECT_EQ(rec.ErrorCount(), 1) << "the earlier evaluators still see every message";

    // Gives up the test's reference to the actor. From here on eval may only be compared as an
    // address, not dereferenced.
    msg = nullptr;
    for (v3d_CUtilMsgEval* e = rec.Handler()->GetFirstEval(); e != nullptr; e = e->GetNextEval()) EXPECT_NE(e, eval);
    // The list must still work for the remaining evaluators once one has been taken out of it.
    ReportError(2);
    EXPECT_EQ(rec.ErrorCount(), 2);
}

}  // namespace
