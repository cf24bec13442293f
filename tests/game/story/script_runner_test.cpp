/*
 * Runs small scripts, written as text, through the story runner frame by frame and checks how
 * their contexts step, wait, fork, restart, save and end. A case mostly builds a script with
 * AddScript, calls Update with a chosen time step, then reads the story variables the commands
 * changed, the runner's contexts and the errors gathered in rec. The variables are shared by the
 * scripts of a case, so cases that loop over a table clear them before each row. ProbeCommand,
 * registered as "die", lets a case run its own code in the middle of a step, held by ProbeStep.
 */
#include "game/story/script_runner.h"

#include <functional>

#include "game/base/ports.h"
#include "game/story/script_context.h"
#include "story_fixture.h"

namespace {

/// A command whose step is the case's own: it stands in for the types of later groups.
std::function<void(story::Context&)>& ProbeStep() {
    // One step is shared by the whole program. A step that captures a case's locals by reference
    // must not be called once that case is over, so the fixture clears it on both sides of a case.
    static std::function<void(story::Context&)> step;
    return step;
}

// Takes only next from its fields and returns it after the step has run, so a case can stop or
// restart the runner inside a command and see whether the returned id is still followed.
class ProbeCommand final : public story::ScriptCommandBase {
public:
    ProbeCommand() { ++alive; }
    ~ProbeCommand() override { --alive; }
    // Static, so the count outlives a case; a case that reads it sets it to 0 before adding its
    // script.
    static inline int alive = 0;

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_next = story::ReadNext(fields);
    }
    world::Identity Execute(story::Context& context, float) override {
        // The stored function is called in place, not from a copy, so a step must not assign
        // ProbeStep while it runs. With no step set the command simply passes on to its next.
        if (ProbeStep()) ProbeStep()(context);
        // Read after the step, so the step must leave this command alive even when it stops every
        // context.
        return m_next;
    }

private:
    world::Identity m_next = world::kNoIdentity;
};

constexpr story::ScriptCommandRow kProbeRows[] = {story::ScriptCommandOf<ProbeCommand>("die")};

// Registers "die" in the constructor, after StoryTest's own constructor has run and before a case
// adds its script.
class ScriptRunnerTest : public StoryTest {
protected:
    ScriptRunnerTest() {
        story::ScriptCommandRegistry::Get().Register(kProbeRows);
        ProbeStep() = nullptr;
    }
    ~ScriptRunnerTest() override { ProbeStep() = nullptr; }

    /// "addint" of 1 to the variable.
    static std::string Count(int id, int variable, int next) {
        // A negative next is written as an empty one, on which the context ends: Count(100003,
        // 100900, -1) adds 1 and the context is over.
        return "id " + std::to_string(id) + " cmdtype \"addint\" variable \"" + std::to_string(variable) +
               "\" value 1.0 next \"" + (next < 0 ? std::string() : std::to_string(next)) + "\"";
    }
};

// The limit is on transitions within one Update. With chain 50 the start and 49 additions make 50
// transitions and land on the delay. With chain 51 the start and 50 additions make 51, and the
// script is ended although the command it was heading for would only have waited.
TEST_F(ScriptRunnerTest, FiftyTransitionsRunInOneFrameAndTheFiftyFirstEndsTheScript) {
    for (const int chain : {50, 51}) {
        rec.errors.clear();
        std::vector<std::string> commands = {"id 100001 cmdtype \"start\" next \"101000\""};
        // start -> 101000 -> ... : the start's step is the first transition.
        for (int i = 0; i < chain - 1; ++i) commands.push_back(Count(101000 + i, 100900, 101000 + i + 1));
        // The delay's id is one past the last addition: for chain 51 the additions are 101000 to
        // 101049 and the delay is 101050.
        commands.push_back("id " + std::to_string(101000 + chain - 1) + " cmdtype \"delay\" delay 5.0 next \"\"");
        // The views are taken after the last push_back, since growing the vector could move the
        // strings they point into.
        std::vector<std::string_view> views(commands.begin(), commands.end());
        std::string text = "script { commands";
        for (std::string_view c : views) text += " {\n" + std::string(c) + "\n}";
        text += " }";
        // Gives each chain its own object; chain 51 becomes 100251, the id in the expected report.
        const int id = 100200 + chain;
        story::ScriptObject* object = AddScript(id, text);
        world::GameState::Get()->vars.Clear();
        object->Update(0.1f);
        // Holds for both chains: the addition that makes transition 51 has done its work before
        // the script is ended, so the variable reads 50.
        EXPECT_EQ(StoryInt(100900), chain - 1) << chain;
        if (chain == 50) {
            EXPECT_EQ(rec.ErrorCount(), 0) << "the delay waits after transition 50";
            EXPECT_NE(object->GetRunner().GetMain(), nullptr);
        } else {
            ASSERT_EQ(rec.ErrorCount(), 1);
            // The report names 101049, the command that made the transition too many, not the
            // delay it led to.
            EXPECT_EQ(Errors()[0],
                      "script:  Script 100251: Command 101049 used more than allowed time in one frame! "
                      "This might just be a too big or a forever looping script. Terminating script.");
            EXPECT_EQ(object->GetRunner().GetMain(), nullptr);
        }
    }
}

// The frame that reaches a delay takes nothing off it. For 1.0 at 0.25 a frame, frame 1 reaches
// the delay, frames 2 to 5 count 0.25 each, and the addition runs in frame 5. A delay of 0.0 still
// waits for the next frame and ends in frame 2.
TEST_F(ScriptRunnerTest, TimersCountFromTheFrameAfterTheyAreReached) {
    const struct {
        const char* delay;
        // The steps 0.25 and 0.125 are exact in binary, so no rounding in the sums can shift the
        // expected frame.
        float dt;
        int frame;
    } cases[] = {{"1.0", 0.25f, 5}, {"0.0", 0.25f, 2}, {"0.5", 0.125f, 5}};
    int id = 100300;
    for (const auto& c : cases) {
        world::GameState::Get()->vars.Clear();
        story::ScriptObject* object = AddScript(
            ++id, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                              "id 100002 cmdtype \"delay\" delay " + std::string(c.delay) + " next \"100003\"",
                              Count(100003, 100900, -1)}));
        int frame = 0;
        // The cap of 20 ends the loop if the addition never comes; the frame check then fails
        // instead of the test hanging.
        while (StoryInt(100900) == 0 && frame < 20) {
            object->Update(c.dt);
            ++frame;
        }
        EXPECT_EQ(frame, c.frame) << c.delay;
        EXPECT_EQ(object->GetRunner().GetMain(), nullptr) << "ended after its count";
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// The missing target leaves the script with no context, and Update returns true for that. The
// report names the command holding the reference, 100001, as well as the id it asked for.
TEST_F(ScriptRunnerTest, AMissingCommandEndsTheScriptWithItsReport) {
    story::ScriptObject* object = AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100777\""}));
    EXPECT_TRUE(object->Update(0.1f));
    EXPECT_EQ(Errors(), std::vector<std::string>{"script:  Script 100200: Command 100001 refers to nonexistent command "
                                                 "100777"});
    EXPECT_FALSE(object->GetRunner().HasContexts());
}

// The executing context goes on at next_true and the copy begins at next_false. The setresult
// comes before the fork so that the copy has a local value to show.
TEST_F(ScriptRunnerTest, AForkCopiesTheExecutingContextAndRunsFromTheNextFrame) {
    story::ScriptObject* object =
        AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                      "id 100002 cmdtype \"setresult\" result 1 next \"100003\"",
                                      "id 100003 cmdtype \"fork\" next_true \"100004\" next_false \"100005\"",
                                      "id 100004 cmdtype \"delay\" delay 10.0 next \"\"", Count(100005, 100900, 100006),
                                      "id 100006 cmdtype \"delay\" delay 10.0 next \"\""}));
    object->Update(0.1f);
    story::ScriptRunner& runner = object->GetRunner();
    ASSERT_EQ(runner.GetForkedCount(), 1);
    EXPECT_EQ(StoryInt(100900), 0) << "forked by the main context: runs next frame";
    EXPECT_TRUE(runner.GetForked(0)->GetResult()) << "the copy has the local variables";
    // The copy has not stepped yet and still stands on the id that next_false gave.
    EXPECT_EQ(runner.GetForked(0)->GetCurrent().Get(), 100005);
    object->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// Frame 1 counts to 1, makes one fork and stops at the delay of 0.0, which ends in the next frame,
// so frame n leaves n forks. The variable is also the loop's counter: at 33 checkintless fails and
// the main context goes to its long delay.
TEST_F(ScriptRunnerTest, MoreThanThirtyTwoForksAreAllDropped) {
    // The main context forks once a frame until it has made 33.
    story::ScriptObject* object = AddScript(
        100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100901, 100003),
                            "id 100003 cmdtype \"fork\" next_true \"100004\" next_false \"100006\"",
                            "id 100004 cmdtype \"delay\" delay 0.0 next \"100005\"",
                            "id 100005 cmdtype \"checkintless\" variable \"100901\" value 33.0 next_true \"100002\" "
                            "next_false \"100006\"",
                            "id 100006 cmdtype \"delay\" delay 10.0 next \"\""}));
    // The forks wait 10 seconds and the 34 updates pass only 3.4, so none of them ends by itself;
    // the drop to 0 comes from the limit.
    for (int frame = 0; frame < 33; ++frame) object->Update(0.1f);
    // The fork over the limit is still there after the frame that made it; the forks are dropped
    // in the update after.
    EXPECT_EQ(object->GetRunner().GetForkedCount(), 33);
    object->Update(0.1f);
    EXPECT_EQ(object->GetRunner().GetForkedCount(), 0);
    EXPECT_NE(object->GetRunner().GetMain(), nullptr) << "the main context goes on";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// A fork made by the main context waits for the next frame, but one made by a fork runs in the
// same frame, so without a bound this chain would never finish its frame. Each run adds 1, forks
// once and ends, which leaves one fork at a time.
TEST_F(ScriptRunnerTest, ForksThatForkAndEndRunAtMostAThousandAndTwentyFourInAFrame) {
    story::ScriptObject* object =
        AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100900, 100003),
                                      "id 100003 cmdtype \"fork\" next_true \"100004\" next_false \"100002\"",
                                      "id 100004 cmdtype \"end\""}));
    object->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1);
    // False, because the chain still has a fork left to run.
    EXPECT_FALSE(object->Update(0.1f));
    EXPECT_EQ(StoryInt(100900), 1 + story::ScriptRunner::kMaxForkedRunsPerFrame);
    EXPECT_EQ(object->GetRunner().GetForkedCount(), 1) << "the last fork waits for the next frame";
    object->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1 + 2 * story::ScriptRunner::kMaxForkedRunsPerFrame);
}

// Starting itself with wait 0 replaces the context that is executing, so that context must not
// follow its next to 100004. The new one begins in the next update, which gives one addition a
// frame.
TEST_F(ScriptRunnerTest, AScriptThatRestartsItselfEndsItsStepAndRunsAgainNextFrame) {
    story::ScriptObject* object =
        AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100900, 100003),
                                      "id 100003 cmdtype \"startscript\" script \"100200\" wait 0 next \"100004\"",
                                      "id 100004 cmdtype \"setint\" variable \"100901\" newvalue 7.0 next \"\""}));
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_FALSE(object->Update(0.1f));
        EXPECT_EQ(StoryInt(100900), frame);
    }
    EXPECT_EQ(StoryInt(100901), 0) << "the replaced context never ran on";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// The outer step is still on the stack when the probe replaces its context, so on return it must
// not go on to 100005, which would set 100901 to 7. The forks lead to "die" as well, so a fork
// left over and run would raise probes above 2.
TEST_F(ScriptRunnerTest, StoppingOrRestartingFromANestedMainStepIsSafe) {
    story::ScriptObject* object =
        AddScript(100200,
                  ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100900, 100003),
                              "id 100003 cmdtype \"fork\" next_true \"100004\" next_false \"100006\"",
                              "id 100004 cmdtype \"die\" next \"100005\"",
                              "id 100005 cmdtype \"setint\" variable \"100901\" newvalue 7.0 next \"\"",
                              "id 100006 cmdtype \"die\" next \"100005\""}),
                  "noautostart");
    story::ScriptRunner& runner = object->GetRunner();
    int probes = 0;
    ProbeStep() = [&](story::Context&) {
        // The step is entered a second time from inside the first, so the count goes up before the
        // branch is chosen.
        ++probes;
        bool result = false;
        if (probes == 1) {
            // The main context restarts its own script and runs the new one at once, nested.
            runner.Start(100200, Manager());
            // A time of 0.0 is enough, as no delay lies between the start and the probe.
            EXPECT_TRUE(runner.ProcessMain(0.0f, result)) << "the nested step stopped everything";
        } else {
            runner.Stop(nullptr);
            EXPECT_TRUE(runner.ProcessMain(0.0f, result));
        }
    };
    object->StartScript();
    object->Update(0.1f);
    // Frame 1: the main context counts, forks, probes (restart, and the nested new main counts, forks
    // and probes again: a stop of everything), and no replaced context runs on.
    EXPECT_EQ(StoryInt(100900), 2);
    EXPECT_EQ(StoryInt(100901), 0);
    EXPECT_FALSE(runner.HasContexts());
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

/// (variable 100901, 100902, 100903) after each frame.
std::vector<std::array<int, 3>> Trace(story::ScriptObject& object, int frames) {
    std::vector<std::array<int, 3>> trace;
    for (int i = 0; i < frames; ++i) {
        object.Update(0.1f);
        // Zeroed so that a variable not yet set shows as 0 if Get leaves its argument alone.
        int values[3] = {};
        for (int v = 0; v < 3; ++v) world::GameState::Get()->vars.ints.Get(100901 + v, values[v]);
        trace.push_back({values[0], values[1], values[2]});
    }
    return trace;
}

// The main context loops over 100004 and 100005, the first fork loops over 100010 and 100011, and
// the second fork adds once and ends. The delays lie between multiples of the 0.1 step, so
// rounding cannot move a frame: 0.55 takes six steps, and as frame 1 reaches it, the first
// addition comes in frame 7.
std::string TwoForksScript() {
    return ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                       "id 100002 cmdtype \"fork\" next_true \"100003\" next_false \"100010\"",
                       "id 100003 cmdtype \"fork\" next_true \"100004\" next_false \"100020\"",
                       "id 100004 cmdtype \"delay\" delay 0.55 next \"100005\"",
                       "id 100005 cmdtype \"addint\" variable \"100901\" value 1.0 next \"100004\"",
                       "id 100010 cmdtype \"delay\" delay 0.35 next \"100011\"",
                       "id 100011 cmdtype \"addint\" variable \"100902\" value 1.0 next \"100010\"",
                       "id 100020 cmdtype \"delay\" delay 0.75 next \"100021\"",
                       "id 100021 cmdtype \"addint\" variable \"100903\" value 1.0 next \"\""});
}

// Compares 30 frames run straight through with 4 frames, a save, and 26 frames in a new world. At
// the save the main context has counted three steps of its 0.55 delay; a wait that began again on
// loading would end three frames late and the rows would differ.
TEST_F(ScriptRunnerTest, AScriptSavedInsideADelayWithTwoForksResumesOnTheSameFrames) {
    story::ScriptObject* straight = AddScript(100200, TwoForksScript());
    const std::vector<std::array<int, 3>> expected = Trace(*straight, 30);
    // Shows that the second fork has added and ended within the 30 frames, so the comparison
    // covers its end too.
    ASSERT_EQ(expected.back()[2], 1);

    // The saved run must begin from the same state as the straight one. The old objects go before
    // the reset, and the commands are registered and the manager made before AddScript uses them.
    actors.clear();
    manager.Reset();
    base::ResetGameBase();
    story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
    manager = Make("objectmanager", "name \"objectmanager\"");
    story::ScriptObject* before = AddScript(100200, TwoForksScript());
    std::vector<std::array<int, 3>> resumed = Trace(*before, 4);
    // Both forks must be alive at the save, or their part of the record would go untested.
    ASSERT_EQ(before->GetRunner().GetForkedCount(), 2);
    world::SaveGame save(10);
    before->Save(save);
    world::GameState::Get()->Save(save);
    // Held by its own pointer, as the save's source objects are gone when the second world reads
    // it.
    const v3d_CUtilQlmChunkPtr saved = save.GetChunkPtr();

    // A new world: nothing of the first one remains.
    actors.clear();
    manager.Reset();
    base::ResetGameBase();
    story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
    manager = Make("objectmanager", "name \"objectmanager\"");
    story::ScriptObject* after = AddScript(100200, TwoForksScript());
    world::SaveGame load(saved, 10);
    world::GameState::Get()->Load(load);
    // Load fills an object already built from the script's text, so AddScript comes first. The
    // variables are loaded by a call of their own, just as they were saved.
    after->Load(load);
    EXPECT_EQ(after->GetRunner().GetForkedCount(), 2);
    for (const auto& row : Trace(*after, 26)) resumed.push_back(row);
    EXPECT_EQ(resumed, expected);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// The chunk leads to a main context and two secondary ones but gives a usable position for none:
// one secondary block is empty and the other has "x" as its ip. All three fall back to the start,
// so a single update adds 3.
TEST_F(ScriptRunnerTest, AnnouncedContextsWithoutRecordsStartAtTheStartAndDamagedRecordsKeepTheirDefaults) {
    story::ScriptObject* object = AddScript(
        100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100900, -1)}), "noautostart");
    const v3d_CUtilQlmChunkPtr chunk = QlmText("run 1 secondary { } { con { ip \"x\" } } frame 7");
    world::SaveGame load(chunk, 10);
    object->Load(load);
    EXPECT_EQ(object->GetPhase(), 0) << "a phase the updates never pass through";
    ASSERT_NE(object->GetRunner().GetMain(), nullptr);
    EXPECT_EQ(object->GetRunner().GetForkedCount(), 2);
    object->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 3) << "all three begin at the start";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// An update of 0.0 neither starts a script nor uses up a frame: after it, a "firstframe" script
// still starts in the first update that has time.
TEST_F(ScriptRunnerTest, UpdatesWithoutTimeNeitherStartNorStepAndTheRunFlagChoosesTheFrame) {
    const struct {
        const char* runflag;
        // A startFrame of 0 means no start within the four frames tried. The misspelt
        // "secondfrane" is expected to start in frame 2, just as "secondframe" does.
        int startFrame;
    } cases[] = {{"firstframe", 1}, {"secondframe", 2}, {"secondfrane", 2}, {"lastframe", 0}, {"noautostart", 0}};
    int id = 100400;
    for (const auto& c : cases) {
        world::GameState::Get()->vars.Clear();
        story::ScriptObject* object = AddScript(
            ++id, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100900, -1)}), c.runflag);
        EXPECT_FALSE(object->Update(0.0f));
        int started = 0;
        for (int frame = 1; frame <= 4 && started == 0; ++frame) {
            object->Update(0.1f);
            if (StoryInt(100900) != 0) started = frame;
        }
        EXPECT_EQ(started, c.startFrame) << c.runflag;
    }
    v3d_FrmActorPtr executor = Make("scriptexecutor", "name \"scripts\" objectmanager \"objectmanager\"");
    // 100405 is the "noautostart" script, fifth in a table whose ids begin at 100401. The variable
    // is still 0 from that row, so one run brings it to 1.
    executor->callStr("test", nullptr, "start_script", "100405");
    Manager()->GetObject(100405)->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1) << "the executor starts a script that never starts itself";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace

namespace {

// The variable steers the criterion. The first run raises it to 1, which is less than 2, and ends
// through setresult. The second run begins again at the start, raises it to 2, fails the check and
// stays in the delay.
TEST_F(ScriptRunnerTest, TheStoryPortRunsCriterionAndActionScripts) {
    story::ScriptObject* criterion =
        AddScript(100200,
                  ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100900, 100003),
                              "id 100003 cmdtype \"checkintless\" variable \"100900\" value 2.0 next_true \"100004\" "
                              "next_false \"100005\"",
                              "id 100004 cmdtype \"setresult\" result 1 next \"\"",
                              "id 100005 cmdtype \"delay\" delay 1.0 next \"\""}),
                  "noautostart");
    base::StoryPort::CriterionRun run = base::Story().RunCriterionScript(criterion);
    EXPECT_TRUE(run.isScript && run.finished && run.result) << "the first pass ends with its result";
    run = base::Story().RunCriterionScript(criterion);
    EXPECT_TRUE(run.isScript && !run.finished) << "the second waits in its delay";

    story::ScriptObject* action = AddScript(
        100201, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100901, -1)}), "noautostart");
    // StartActionScript takes the first step within the call, while StartScript only makes the
    // script ready: its addition shows after the next Update.
    EXPECT_TRUE(base::Story().StartActionScript(action));
    EXPECT_EQ(StoryInt(100901), 1) << "run at once";
    EXPECT_TRUE(base::Story().StartScript(action));
    EXPECT_EQ(StoryInt(100901), 1) << "from the next frame";
    action->Update(0.1f);
    EXPECT_EQ(StoryInt(100901), 2);
    // An actor that is no script is turned down through the returned values alone, with no error
    // reported.
    v3d_FrmActorPtr other = Make("nullactor", "name \"other\"");
    EXPECT_FALSE(base::Story().StartScript(other.Get()));
    EXPECT_FALSE(base::Story().RunCriterionScript(other.Get()).isScript);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace

namespace {

// Two probes are built for id 100002 and the later one takes the place of the first. The start
// command is no probe, so alive counts just these two.
TEST_F(ScriptRunnerTest, ACommandReplacedByARepeatedIdIsDestroyed) {
    ProbeCommand::alive = 0;
    story::ScriptObject* object =
        AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                      "id 100002 cmdtype \"die\" next \"\"", "id 100002 cmdtype \"die\" next \"\""}));
    EXPECT_EQ(ProbeCommand::alive, 1) << "the replaced command is gone at once";
    EXPECT_EQ(rec.ErrorCount(), 1) << "the repeated id";
    // The command still in place goes with its script object.
    Destroy(object);
    EXPECT_EQ(ProbeCommand::alive, 0);
}

// The first startscript is waiting on 100201 when that object is destroyed. Its wait must end and
// leave nothing behind, or the second startscript would take its own target for started, pass on,
// and leave 100902 at 0.
TEST_F(ScriptRunnerTest, AWaitWhoseObjectHasGoneLeavesNoMarkForTheNextWait) {
    const std::string longScript = ScriptText(
        {"id 100001 cmdtype \"start\" next \"100002\"", "id 100002 cmdtype \"delay\" delay 100.0 next \"\""});
    story::ScriptObject* first = AddScript(100201, longScript, "noautostart");
    AddScript(100202, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", Count(100002, 100902, -1)}),
              "noautostart");
    story::ScriptObject* waiting =
        AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                      "id 100002 cmdtype \"startscript\" script \"100201\" wait 1 next \"100003\"",
                                      "id 100003 cmdtype \"startscript\" script \"100202\" wait 1 next \"100004\"",
                                      Count(100004, 100900, -1)}));
    waiting->Update(0.1f);
    EXPECT_TRUE(first->GetRunner().HasContexts());
    Destroy(first);
    rec.errors.clear();
    for (int frame = 0; frame < 4; ++frame) {
        waiting->Update(0.1f);
        // The second script is stepped by its own Update, so it has to be driven here for the wait
        // on it to end. The lookup by id is checked for null before use.
        if (world::DataObjectBase* second = Manager()->GetObject(100202)) second->Update(0.1f);
    }
    EXPECT_EQ(StoryInt(100902), 1) << "the second script was started, not taken for started";
    EXPECT_EQ(StoryInt(100900), 1);
}

}  // namespace

namespace {

// Each row runs one command as 100002. The branch shows in 100950: 100003 writes 1 for true,
// 100004 writes 2 for false, and it stays 0 for a command that does not branch.
TEST_F(ScriptRunnerTest, VariableCommandsAgainstHandEvaluatedResults) {
    const auto branch = [](const std::string& body) {
        return "id 100002 " + body + " next_true \"100003\" next_false \"100004\"";
    };
    // An int is compared with the value uncut: 2 does not equal 2.5 but is less than it. An absent
    // int or chapter counts as 0, and the chapter range includes its upper end. The lowest int is
    // spelt -2147483647 - 1 because 2147483648 does not fit an int.
    const struct {
        const char* name;
        std::string command;
        int preset;       // story int 100900 before the run (0: unset)
        float chapter;    // the chapter before the run (< 0: unset)
        int branchTaken;  // 1 true, 2 false, 0 no branch
        int after;        // story int 100900 after the run
    } cases[] = {
        {"checkintequals 2.5 never", branch("cmdtype \"checkintequals\" variable \"100900\" value 2.5"), 2, -1, 2, 2},
        {"checkintequals exact", branch("cmdtype \"checkintequals\" variable \"100900\" value 2.0"), 2, -1, 1, 2},
        {"checkintless 2.5 for 2", branch("cmdtype \"checkintless\" variable \"100900\" value 2.5"), 2, -1, 1, 2},
        {"checkintless 2.5 for 3", branch("cmdtype \"checkintless\" variable \"100900\" value 2.5"), 3, -1, 2, 3},
        {"checkintless of an absent int", branch("cmdtype \"checkintless\" variable \"100900\" value 0.5"), 0, -1, 1,
         0},
        {"checkchapter without a chapter", branch("cmdtype \"checkchapter\" min_value 0.0 max_value 0.0"), 0, -1, 1, 0},
        {"checkchapter inside", branch("cmdtype \"checkchapter\" min_value 1.0 max_value 2.0"), 0, 2.0f, 1, 0},
        {"checkchapter above", branch("cmdtype \"checkchapter\" min_value 1.0 max_value 2.0"), 0, 2.5f, 2, 0},
        {"randombranch chance 1", branch("cmdtype \"randombranch\" chance 1.0"), 0, -1, 2, 0},
        {"checkbool absent", branch("cmdtype \"checkbool\" variable \"100901\""), 0, -1, 2, 0},
        {"setint cuts toward zero", "id 100002 cmdtype \"setint\" variable \"100900\" newvalue -1.7 next \"\"", 5, -1,
         0, -1},
        {"addint wraps", "id 100002 cmdtype \"addint\" variable \"100900\" value 1.0 next \"\"", 2147483647, -1, 0,
         -2147483647 - 1},
    };
    int id = 100700;
    for (const auto& c : cases) {
        world::VariableSet& vars = world::GameState::Get()->vars;
        vars.Clear();
        // A preset of 0 leaves the variable unset, which is how the rows for an absent int come
        // about.
        if (c.preset != 0) vars.SetInt(100900, c.preset);
        if (c.chapter >= 0) vars.floats["chapter"] = c.chapter;
        story::ScriptObject* object =
            AddScript(++id, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", c.command,
                                        "id 100003 cmdtype \"setint\" variable \"100950\" newvalue 1.0 next \"\"",
                                        "id 100004 cmdtype \"setint\" variable \"100950\" newvalue 2.0 next \"\""}));
        object->Update(0.1f);
        EXPECT_EQ(StoryInt(100950), c.branchTaken) << c.name;
        EXPECT_EQ(StoryInt(100900), c.after) << c.name;
    }
    // The message is built only when the check fails, so Errors()[0] is read only when there is an
    // error to show.
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

}  // namespace

namespace {

/// "/client" with the child "dispatch", which records what it is sent.
class ClientNode final : public v3d_CFrmActor {
public:
    // Each override writes its own form, so heard tells which kind of call came in: a plain call
    // gives the info and then the command, the others the command and then the value.
    class Dispatch final : public v3d_CFrmActor {
    public:
        void call(const v3d_CUtilStr& info, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
            heard.push_back(std::string(info.View()) + " " + cmd.GetChars());
        }
        void callInt(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, int value) override {
            heard.push_back(std::string(cmd.GetChars()) + " " + std::to_string(value));
        }
        void callFloat(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, float value) override {
            // std::to_string writes a float with six decimals, so 0.5 is heard as "fade 0.500000".
            heard.push_back(std::string(cmd.GetChars()) + " " + std::to_string(value));
        }
        void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, const v3d_CUtilStr& value) override {
            heard.push_back(std::string(cmd.GetChars()) + " " + std::string(value.View()));
        }
        std::vector<std::string> heard;
    };

    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        // Any name but "dispatch" gives null.
        return name == "dispatch" ? dispatch.Get() : nullptr;
    }

    v3d_CUtilPtr<Dispatch> dispatch = new Dispatch;
    v3d_CFrmAdminEntry entry;
};

// The five commands run in one update and heard keeps their order. With no paramtype, and with the
// unknown "other", the command goes out as a plain call whose info is "script".
TEST_F(ScriptRunnerTest, DispatchSendsThroughTheClientsDispatcherWithEachKindOfParameter) {
    const v3d_CUtilPtr<ClientNode> client = new ClientNode;
    client->SetEnv(env.Get());
    // The client must be registered before the Update below sends the first command.
    scope->Register("test", client->entry, "client", client.Get());
    AddScript(100200,
              ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                          "id 100002 cmdtype \"dispatch\" cmd \"quit\" next \"100003\"",
                          "id 100003 cmdtype \"dispatch\" cmd \"change_location\" paramtype \"int\" param 100201 next "
                          "\"100004\"",
                          "id 100004 cmdtype \"dispatch\" cmd \"fade\" paramtype \"float\" param 0.5 next \"100005\"",
                          "id 100005 cmdtype \"dispatch\" cmd \"set_main_char\" paramtype \"string\" param \"hero\" "
                          "next \"100006\"",
                          "id 100006 cmdtype \"dispatch\" cmd \"odd\" paramtype \"other\" next \"\""}))
        ->Update(0.1f);
    EXPECT_EQ(client->dispatch->heard, (std::vector<std::string>{"script quit", "change_location 100201",
                                                                 "fade 0.500000", "set_main_char hero", "script odd"}));
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

}  // namespace
