/*
 * Checks the stages that pass commands on without holding state of their own: the fan-out to
 * several targets, the delegate to one target and the filter that drives the local clock from
 * simulation steps. The tests send commands into such a stage and compare the lines that recorders
 * behind it wrote down. For full coverage they expand the command table into one call per row and
 * compare the recorded names with those in the table. The rest covers how targets are linked,
 * moved and released, and what happens without a target.
 */
#include "eng/emp/fan_out.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "eng/emp/delegate.h"
#include "eng/emp/sim_time_filter.h"
#include "eng/emp/store.h"
#include "eng/interf/emp_recorder.h"

namespace {

// Deduces the parameter types from the member pointer and passes a value-initialised temporary for
// each: 0, false, null or an empty object. References and const are stripped first, because a
// reference cannot be value-initialised. The temporaries live until the call returns.
template <class R, class... P>
void CallWithDefaults(v3d_CEngEmpBase& stage, R (v3d_CEngEmpBase::*command)(P...)) {
    (stage.*command)(std::remove_cvref_t<P>{}...);
}

// Sends every command of the interface once, in slot order, with zero arguments.
void SendEveryCommand(v3d_CEngEmpBase& stage) {
// Each table row becomes one statement that uses only the command's name; the other columns are
// ignored.
#define V3D_TEST_EMP_CALL(name, code, R, params, args, kinds) CallWithDefaults(stage, &v3d_CEngEmpBase::name);
    V3D_ENG_EMP_ALL_COMMANDS(V3D_TEST_EMP_CALL)
#undef V3D_TEST_EMP_CALL
}

// The names of the commands a pipeline passes on, in slot order, from the table's rows.
std::vector<std::string> PassedOnNames() {
    std::vector<std::string> names;
    // The two alias operations are left out because the fan-out and the delegate answer them
    // themselves and send nothing on.
    for (const v3d_CEngEmpCommandInfo& row : v3d_EngEmpCommands)
        if (row.name != "SetPosAlias" && row.name != "GetPosAlias") names.emplace_back(row.name);
    return names;
}

std::vector<std::string> Names(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    // Cuts at the first blank: "StopSound 2" becomes "StopSound". A line without arguments has no
    // blank, so `find` gives npos and the whole line is kept.
    for (const std::string& line : lines) names.push_back(line.substr(0, line.find(' ')));
    return names;
}

TEST(FanOutTest, PassesEveryCommandToAllTargetsInOrderBeforeTheNext) {
    std::vector<std::string> journal;
    EmpRecorder a, b;
    // Both recorders write to one journal, which shows the order between them; separate line lists
    // could not.
    a.journal = b.journal = &journal;
    a.label = "a";
    b.label = "b";
    v3d_CEngEmpDistrib fanOut;
    fanOut.AddTarget(&a);
    fanOut.AddTarget(&b);
    SendEveryCommand(fanOut);

    const std::vector<std::string> names = PassedOnNames();
    // Pins the number of passed-on commands, so a row added to or dropped from the table makes
    // this test fail.
    ASSERT_EQ(names.size(), 80u);
    ASSERT_EQ(journal.size(), 2 * names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The search starts at 3 to skip the blank after the label: in "a: StopSound 2" it finds
        // the one at 12 and leaves "a: StopSound".
        EXPECT_EQ(journal[2 * i].substr(0, journal[2 * i].find(' ', 3)), "a: " + names[i]);
        EXPECT_EQ(journal[2 * i + 1].substr(0, journal[2 * i + 1].find(' ', 3)), "b: " + names[i]);
    }
}

TEST(FanOutTest, ArgumentsArriveUnchanged) {
    EmpRecorder rec;
    v3d_CEngEmpDistrib fanOut;
    fanOut.AddTarget(&rec);
    const std::byte data[] = {std::byte{1}, std::byte{0xab}};
    fanOut.SetPosTransf(3, {{1, 2, 3}, {0, 0, 0, 1}});
    fanOut.SetInstParamData(4, 10, data);
    fanOut.CreatePos(5, 6, "ctx", "name");
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"SetPosTransf 3 (1,2,3|0,0,0,1)", "SetInstParamData 4 10 [01 ab]",
                                                   "CreatePos 5 6 \"ctx\" \"name\""}));
}

TEST(FanOutTest, EmptyFanOutAcceptsEverything) {
    v3d_CEngEmpDistrib fanOut;
    SendEveryCommand(fanOut);
    EXPECT_EQ(fanOut.GetPosAlias(1), 0);
}

TEST(FanOutTest, AStageIsTheTargetOfOneFanOutOnly) {
    EmpRecorder rec;
    v3d_CEngEmpDistrib a, b;
    a.AddTarget(&rec);
    // Adding the recorder to the second fan-out takes it out of the first, so StopSound 1 reaches
    // nobody.
    b.AddTarget(&rec);
    a.StopSound(1);
    b.StopSound(2);
    EXPECT_EQ(rec.lines, std::vector<std::string>{"StopSound 2"});
    EXPECT_EQ(a.GetTargetCount(), 0);
}

TEST(FanOutTest, AddingTheTailAgainKeepsOneEntry) {
    EmpRecorder first, second;
    v3d_CEngEmpDistrib fanOut;
    fanOut.AddTarget(&first);
    fanOut.AddTarget(&second);
    fanOut.AddTarget(&second);
    fanOut.AddTarget(&first);  // moves to the tail
    EXPECT_EQ(fanOut.GetTargetCount(), 2);
    std::vector<std::string> journal;
    first.journal = second.journal = &journal;
    first.label = "first";
    second.label = "second";
    fanOut.Reset();
    EXPECT_EQ(journal, (std::vector<std::string>{"second: Reset", "first: Reset"}));
}

TEST(FanOutTest, DestroyedTargetLeavesTheList) {
    v3d_CEngEmpDistrib fanOut;
    {
        EmpRecorder rec;
        fanOut.AddTarget(&rec);
    }
    EXPECT_EQ(fanOut.GetTargetCount(), 0);
    fanOut.Reset();
}

TEST(FanOutTest, DestroyedFanOutFreesItsTargets) {
    EmpRecorder rec;
    {
        v3d_CEngEmpDistrib fanOut;
        fanOut.AddTarget(&rec);
    }
    // The dying fan-out must unlink its targets; a node still linked would point into a list that
    // is gone.
    EXPECT_FALSE(rec.GetFanOutNode().IsLinked());
    v3d_CEngEmpDistrib other;
    other.AddTarget(&rec);
    other.Reset();
    EXPECT_EQ(rec.lines, std::vector<std::string>{"Reset"});
}

TEST(DelegateTest, PassesEveryCommandButTheAliasOperations) {
    EmpRecorder rec;
    // A value other than 0, so that the 0 expected below proves that the question was not passed
    // on.
    rec.posAliasAnswer = 5;
    v3d_CEngEmpDelegate delegate(&rec);
    SendEveryCommand(delegate);
    EXPECT_EQ(Names(rec.lines), PassedOnNames());
    EXPECT_EQ(delegate.GetPosAlias(1), 0);
}

TEST(DelegateTest, WithoutTargetIgnoresEverything) {
    v3d_CEngEmpDelegate delegate;
    SendEveryCommand(delegate);
    delegate.ExecBlock("ctx", "res", 1);
    EmpRecorder rec;
    delegate.SetTarget(&rec);
    delegate.SetTarget(nullptr);
    delegate.Reset();
    EXPECT_TRUE(rec.lines.empty());
}

TEST(SimTimeFilterTest, LocalClockFollowsSimulationSteps) {
    EmpRecorder rec;
    v3d_CEngEmpOnlySimTime filter(&rec);
    filter.AdvanceLocalTime(0.5f);
    filter.AdvanceSimTime(0.25f);
    filter.AdvanceLocalTime(0.5f);
    filter.StopSound(3);
    // The first local step is missing because no simulation time had passed. The simulation step
    // of 0.25 brings its own local step of 0.25, and the second 0.5 is dropped like the first.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"AdvanceSimTime 0.25", "AdvanceLocalTime 0.25", "StopSound 3"}));
}

}  // namespace

namespace {

TEST(SimTimeFilterTest, BothClocksBehindItFollowTheSimulation) {
    v3d_CEngEmpStore store;
    v3d_CEngEmpOnlySimTime filter(&store);
    for (int i = 0; i < 10; ++i) {
        filter.AdvanceSimTime(0.1f);
        filter.AdvanceLocalTime(5);
    }
    EXPECT_NEAR(store.GetSimTime(), 1.0, 1e-6);
    // Compared exactly: both clocks add up the same steps, so they share the same rounding. The
    // local steps of 5, 50 in all, leave no trace.
    EXPECT_EQ(store.GetLocalTime(), store.GetSimTime());
}

}  // namespace
