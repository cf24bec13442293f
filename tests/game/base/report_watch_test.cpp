/*
 * Checks a watch that stands in front of a message handler, passes reports on and remembers
 * whether an error came by. A recorder attached to the forward handler shows what arrives there,
 * while the watch itself is asked about failure.
 */
#include "game/base/report_watch.h"

#include <string>
#include <vector>

namespace {

/// Writes down each report the forward handler gets, as "info code" or "error code".
class Recorder final : public v3d_CUtilMsgEval {
public:
    std::vector<std::string> seen;

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override { seen.push_back("info " + std::string(msg.m_Code.View())); }
    void Error(const v3d_CUtilMsg& msg) override { seen.push_back("error " + std::string(msg.m_Code.View())); }
    // A fatal report is written down as an error, so the two can't be told apart in the list.
    void Fatal(const v3d_CUtilMsg& msg) override { Error(msg); }
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return false; }
};

constexpr v3d_UtilMsgDef kNote{"test.note", "A note."};
constexpr v3d_UtilMsgDef kFault{"test.fault", "A fault."};

TEST(ReportWatchTest, PassesEveryReportOnAndLearnsOfErrors) {
    const struct {
        // With AsInfo the error reaches the forward handler as mere information, yet the watch
        // must still count it as a failure.
        base::ReportWatch::Errors errors;
        bool withError;
        std::vector<std::string> expected;
    } cases[] = {
        {base::ReportWatch::Errors::AsErrors, false, {"info test.note"}},
        {base::ReportWatch::Errors::AsErrors, true, {"info test.note", "error test.fault"}},
        {base::ReportWatch::Errors::AsInfo, true, {"info test.note", "info test.fault"}},
    };
    for (const auto& c : cases) {
        const v3d_CUtilPtr<v3d_CUtilMsgHandler> forward = new v3d_CUtilMsgHandler;
        Recorder recorder;
        forward->AddEval(&recorder);
        base::ReportWatch watch(forward.Get(), c.errors);
        watch.Handler()->Info(v3d_CUtilMsg(kNote));
        if (c.withError) watch.Handler()->Error(v3d_CUtilMsg(kFault));
        EXPECT_EQ(recorder.seen, c.expected);
        // The error flag doubles as the expected answer: the info report alone must not count as a
        // failure, and how errors are forwarded makes no difference.
        EXPECT_EQ(watch.Failed(), c.withError);
    }
}

TEST(ReportWatchTest, WithoutAForwardHandlerStillLearnsOfErrors) {
    // With no handler to forward to, the error has nowhere to go but must still be remembered.
    base::ReportWatch watch(nullptr);
    watch.Handler()->Error(v3d_CUtilMsg(kFault));
    EXPECT_TRUE(watch.Failed());
}

}  // namespace
