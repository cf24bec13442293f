/*
 * Drives a message handler with evaluators that write each call into one shared log, then compares
 * the log with the expected sequence. Because a log line holds the evaluator's name, the level and
 * the expanded text, one comparison covers order, reach and formatting. Evaluators can also run an
 * action in the middle of a call, which lets the tests detach, throw, attach or destroy while the
 * handler is still walking its list. The later tests deal with lifetimes, a missing handler,
 * counted evaluators and the silent evaluator.
 */
#include "util/base/msg_handler.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

/// Writes "name:level:text" into a shared log; an action can be run inside a call.
class RecordingEval : public v3d_CUtilMsgEval {
public:
    RecordingEval(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    // Runs after the line is in the log, so the call stays visible even if the action throws or
    // destroys the evaluator. Empty means no action.
    std::function<void()> onCall;

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override { Record("I", msg); }
    void Error(const v3d_CUtilMsg& msg) override { Record("E", msg); }
    void Fatal(const v3d_CUtilMsg& msg) override { Record("F", msg); }
    bool Poll(std::uint32_t) override { return true; }
    bool Probe(std::uint32_t) override { return true; }
    bool HasErrors() override { return false; }

private:
    void Record(const char* level, const v3d_CUtilMsg& msg) {
        m_log.push_back(m_name + ":" + level + ":" + std::string(msg.FormatText().View()));
        if (onCall) {
            // The action may destroy this evaluator, and so the function being run.
            const std::function<void()> action = onCall;
            // Has to stay the last statement: once the action returns, no member may be touched.
            action();
        }
    }

    std::string m_name;
    Log& m_log;
};

// Held by counted pointers. It logs fixed words because its test is about lifetime, and the log
// must outlive it since the destructor writes there too.
class CountedEval final : public v3d_CUtilMsgEvalObj {
public:
    explicit CountedEval(Log& log) : m_log(log) {}
    ~CountedEval() override { m_log.push_back("destroyed"); }
    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg&) override { m_log.push_back("counted"); }
    void Error(const v3d_CUtilMsg&) override { m_log.push_back("counted"); }
    void Fatal(const v3d_CUtilMsg&) override {}
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return false; }

private:
    Log& m_log;
};

// One template with many forms: "[0:]" adds ": " behind its argument, "[1]" escapes quotes, "[#2]"
// leaves them, "#[" and "#]" stand for plain brackets, and the unfinished "[3" and the closing "["
// are dropped.
constexpr v3d_UtilMsgDef kTricky{"util/test.tricky", "[0:]say \"[1]\" #[x#] $[#2]\t[3 [#1:] ["};

class MsgHandlerTest : public ::testing::Test {
protected:
    v3d_CUtilMsg Tricky() const { return v3d_CUtilMsg(kTricky, "at|1,2", "q\"uo'te$#", "raw\"$#\\"); }

    Log log;
    v3d_CUtilMsgHandler handler;
};

}  // namespace

TEST_F(MsgHandlerTest, TrickyMessageReachesEvaluatorsInOrderAlsoWhenOneDetachesOrThrows) {
    const std::string text = R"(at|1,2: say "q\"uo\'te$#" [x] $raw"$#\\\t q"uo'te$#:  )";
    EXPECT_EQ(Tricky().FormatText(), text);

    RecordingEval a("a", log), b("b", log), c("c", log);
    for (RecordingEval* e : {&a, &b, &c}) handler.AddEval(e);
    handler.Info(Tricky());
    handler.Error(Tricky());
    EXPECT_EQ(log, (Log{"a:I:" + text, "b:I:" + text, "c:I:" + text, "a:E:" + text, "b:E:" + text, "c:E:" + text}));

    // b detaches itself: that walk ends, the next one skips b.
    log.clear();
    b.onCall = [&] { b.Detach(); };
    handler.Error(Tricky());
    handler.Error(Tricky());
    EXPECT_EQ(log, (Log{"a:E:" + text, "b:E:" + text, "a:E:" + text, "c:E:" + text}));

    // c throws: the exception leaves the walk, later evaluators miss that message only.
    log.clear();
    // b is attached again behind c, so the order is now a, c, b and b is the one that misses the
    // error.
    handler.AddEval(&b);
    b.onCall = nullptr;
    c.onCall = [] { v3d_UtilMsgThrow(v3d_CUtilMsg(kTricky, "thrown")); };
    EXPECT_THROW(v3d_UtilMsgError(&handler, Tricky()), v3d_CUtilMsg);
    c.onCall = nullptr;
    v3d_UtilMsgInfo(&handler, Tricky());
    EXPECT_EQ(log, (Log{"a:E:" + text, "c:E:" + text, "a:I:" + text, "c:I:" + text, "b:I:" + text}));
}

TEST_F(MsgHandlerTest, EvaluatorAttachedAtTheEndDuringAWalkIsReached) {
    RecordingEval a("a", log), late("late", log);
    handler.AddEval(&a);
    // late is linked in while a's call still runs. A walk that looked up the successor before
    // calling a would end without reaching it.
    a.onCall = [&] { handler.AddEval(&late); };
    handler.Info(v3d_CUtilMsg(v3d_CUtilStr("k"), v3d_CUtilStr("m")));
    EXPECT_EQ(log, (Log{"a:I:m", "late:I:m"}));
}

TEST_F(MsgHandlerTest, EvaluatorDestroyedDuringItsCallEndsTheWalk) {
    RecordingEval first("first", log), last("last", log);
    auto doomed = std::make_unique<RecordingEval>("doomed", log);
    handler.AddEval(&first);
    handler.AddEval(doomed.get());
    handler.AddEval(&last);
    // Destroys the evaluator whose Error is still on the stack, so the walk cannot ask it for its
    // successor, and last gets nothing.
    doomed->onCall = [&] { doomed.reset(); };
    handler.Error(v3d_CUtilMsg(v3d_CUtilStr("k"), v3d_CUtilStr("m")));
    EXPECT_EQ(log, (Log{"first:E:m", "doomed:E:m"}));
    log.clear();
    // A second message shows that the list was closed around the gap: first now leads to last.
    handler.Error(v3d_CUtilMsg(v3d_CUtilStr("k"), v3d_CUtilStr("n")));
    EXPECT_EQ(log, (Log{"first:E:n", "last:E:n"}));
}

TEST_F(MsgHandlerTest, HandlerReleasedDuringAWalkIsNotTouchedAgain) {
    auto* owned = new v3d_CUtilMsgHandler;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> hold(owned);
    RecordingEval a("a", log), b("b", log);
    owned->AddEval(&a);
    owned->AddEval(&b);
    // Drops the only count while the handler is still inside its call to a; the walk must stop
    // there, so b gets no message.
    a.onCall = [&] { hold.Reset(); };
    v3d_UtilMsgInfo(owned, v3d_CUtilMsg(v3d_CUtilStr("k"), v3d_CUtilStr("m")));
    EXPECT_EQ(log, (Log{"a:I:m"}));
    EXPECT_EQ(a.GetHandler(), nullptr);
    EXPECT_EQ(b.GetHandler(), nullptr);
}

TEST_F(MsgHandlerTest, EvaluatorsAndHandlersOutliveEachOther) {
    RecordingEval keep("keep", log);
    {
        v3d_CUtilMsgHandler shortLived;
        shortLived.AddEval(&keep);
        {
            RecordingEval gone("gone", log);
            shortLived.AddEval(&gone);
            // Null is accepted and adds nothing; gone leaves the list by itself at the end of this
            // scope.
            shortLived.AddEval(nullptr);
        }
        shortLived.Info(v3d_CUtilMsg(v3d_CUtilStr("k"), v3d_CUtilStr("1")));
        EXPECT_EQ(keep.GetHandler(), &shortLived);
    }
    EXPECT_EQ(keep.GetHandler(), nullptr);

    // Attaching elsewhere moves the evaluator; a second attach to the same handler moves it to the end.
    RecordingEval other("other", log);
    handler.AddEval(&keep);
    handler.AddEval(&other);
    handler.AddEval(&keep);
    handler.Info(v3d_CUtilMsg(v3d_CUtilStr("k"), v3d_CUtilStr("2")));
    EXPECT_EQ(log, (Log{"keep:I:1", "other:I:2", "keep:I:2"}));
    keep.Attach(nullptr);
    EXPECT_EQ(handler.GetFirstEval(), &other);
}

TEST_F(MsgHandlerTest, HandlerWithoutEvaluatorsSwallowsErrors) {
    // An empty handler is still a handler: the error is dropped without a throw. The null pointer
    // below turns an error into an exception.
    v3d_UtilMsgError(&handler, Tricky());
    v3d_CUtilPtr<v3d_CUtilMsgHandler> none;
    EXPECT_THROW(v3d_UtilMsgError(none, kTricky, "x"), v3d_CUtilMsg);
    v3d_UtilMsgInfo(none, kTricky, "x");
}

TEST_F(MsgHandlerTest, CountedEvaluatorDetachesWhenItsLastPointerGoes) {
    {
        v3d_CUtilPtr<v3d_CUtilMsgEvalObj> eval(new CountedEval(log));
        EXPECT_EQ(eval->GetRefCount(), 1);
        EXPECT_EQ(eval->GetHandler(), nullptr);
        handler.AddEval(eval.Get());
        handler.Info(Tricky());
    }
    // The handler holds no count, so the evaluator died with its pointer and this message finds an
    // empty list.
    handler.Info(Tricky());
    EXPECT_EQ(log, (Log{"counted", "destroyed"}));
    EXPECT_EQ(handler.GetFirstEval(), nullptr);
}

TEST_F(MsgHandlerTest, SilentEvaluatorKeepsTheFirstErrorAndForwardsAsInformation) {
    const v3d_CUtilPtr<v3d_CUtilMsgHandler> forward(new v3d_CUtilMsgHandler);
    RecordingEval seen("seen", log);
    forward->AddEval(&seen);

    v3d_CUtilSilentMsgEval silent(&handler);
    EXPECT_EQ(silent.GetHandler(), &handler);
    silent.SetForward(forward.Get());
    static constexpr v3d_UtilMsgDef kFirst{"util/test.first", "first [0]"};
    static constexpr v3d_UtilMsgDef kSecond{"util/test.second", "second [0]"};
    v3d_UtilMsgInfo(&handler, kFirst, "info");
    EXPECT_FALSE(silent.HasError());
    v3d_UtilMsgError(&handler, kFirst, "error");
    v3d_UtilMsgError(&handler, kSecond, "error");
    // Called directly, past the handler; it is forwarded as information like the two errors.
    silent.Fatal(v3d_CUtilMsg(kSecond, "fatal"));

    EXPECT_TRUE(silent.HasError());
    // HasError reports the kept error, while HasErrors stays false even now.
    EXPECT_FALSE(silent.HasErrors());
    EXPECT_FALSE(silent.Poll(1));
    EXPECT_FALSE(silent.Probe(1));
    EXPECT_EQ(silent.GetFirstError().m_Code, "util/test.first");
    EXPECT_EQ(silent.GetFirstError().FormatText(), "first error");
    EXPECT_EQ(log, (Log{"seen:I:first info", "seen:I:first error", "seen:I:second error", "seen:I:second fatal"}));

    // Without a forward handler nothing is passed on and nothing is thrown.
    silent.SetForward(nullptr);
    v3d_UtilMsgError(&handler, kSecond, "alone");
    EXPECT_EQ(log.size(), 4u);
    v3d_CUtilSilentMsgEval unattached;
    EXPECT_EQ(unattached.GetHandler(), nullptr);
}
