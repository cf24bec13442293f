/*
 * Loads small command scripts through story::Program and checks what is kept (the commands by id,
 * the start, the name) and which reports come out. Each test puts its text into the fixture's
 * resources under a file name, loads it by that name for an owner actor, and reads the reports
 * from the shared recorder, which is cleared where a later load is to be judged alone. The last
 * two tests go further and step the loaded script frame by frame inside a script object.
 */
#include "game/story/program.h"

#include <regex>

#include "story_fixture.h"
#include "support/mutation.h"

namespace {

using ProgramTest = StoryTest;

// Reports are compared as whole strings, so both spaces after the colon count.
constexpr const char* kNoStart = "script:  has no start command.";

TEST_F(ProgramTest, LoadsCommandsByIdAndReportsWhatIsWrongAsTheFormatSays) {
    const struct {
        const char* name;
        std::string script;
        // Commands kept, not entries written: three entries of which two share 100003 give 2.
        int commands;
        // The start's id, or -1 where none was set. In the unknown type case it stays -1 although
        // entry 100006 is a valid start, because loading ended at 100005.
        int start;
        // The complete list in order; an empty one means that nothing may be reported.
        std::vector<std::string> errors;
    } cases[] = {
        {"empty list", ScriptText({}), 0, -1, {kNoStart}},
        {"no script chunk", "other { }", 0, -1, {kNoStart}},
        {"the later start wins",
         ScriptText({"id 100001 cmdtype \"start\" next \"100003\"", "id 100002 cmdtype \"start\" next \"100003\"",
                     "id 100003 cmdtype \"end\""}),
         3,
         100002,
         {}},
        {"a repeated id keeps the later command",
         ScriptText({"id 100001 cmdtype \"start\" next \"100003\"", "id 100003 cmdtype \"noop\" next \"\"",
                     "id 100003 cmdtype \"end\""}),
         2,
         100001,
         {"script:  ID already existed in the map. ID = \"100003\". The old data is now overwritten and lost. "
          "Memleak."}},
        {"an unknown type stops the load and the start check",
         ScriptText({"id 100001 cmdtype \"noop\" next \"\"", "id 100002 cmdtype \"noop\" next \"\"",
                     "id 100003 cmdtype \"noop\" next \"\"", "id 100004 cmdtype \"noop\" next \"\"",
                     "id 100005 cmdtype \"Start\" next \"\"", "id 100006 cmdtype \"start\" next \"\""}),
         4,
         -1,
         {"Unknown command type. type = \"Start\". file = \"100200.qlm\"."}},
    };
    v3d_FrmActorPtr owner = Make("nullactor", "name \"owner\"", "script");
    for (const auto& c : cases) {
        rec.errors.clear();
        // Every case reuses this file name, so each load has to read the text anew. The name also
        // appears in the unknown type's report.
        resources->files["100200.qlm"] = ResText(c.script);
        story::Program program;
        program.LoadInstructionset("100200.qlm", *owner, scope.Get());
        EXPECT_EQ(program.GetCommandCount(), c.commands) << c.name;
        EXPECT_EQ(program.GetStart().Get(), c.start) << c.name;
        EXPECT_EQ(Errors(), c.errors) << c.name;
    }
}

TEST_F(ProgramTest, NamesAnEmptyResourceNothingAndAMissingOneOnce) {
    v3d_FrmActorPtr owner = Make("nullactor", "name \"owner\"", "script");
    story::Program empty;
    empty.LoadInstructionset("", *owner, scope.Get());
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(empty.GetCommandCount(), 0);
    // The recorder needs no clearing here: the check above found it empty, so the single report
    // below belongs to this load.
    story::Program missing;
    missing.LoadInstructionset("gone.qlm", *owner, scope.Get());
    EXPECT_EQ(Errors(), std::vector<std::string>{"script:  Resource not found. \"gone.qlm\"."});
}

TEST_F(ProgramTest, TheNameIsTheScriptsOrUnnamedAndUnreadFieldsAreReported) {
    v3d_FrmActorPtr owner = Make("nullactor", "name \"owner\"", "script");
    resources->files["a.qlm"] = ResText(
        ScriptText({"id 100001 cmdtype \"start\" next \"100002\" colour 3", "id 100002 cmdtype \"end\""}, "gate"));
    story::Program named;
    named.LoadInstructionset("a.qlm", *owner, scope.Get());
    EXPECT_EQ(named.GetName(), "gate");
    // Has to stop the test on failure, since the next line indexes the first report.
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_NE(Errors()[0].find("colour"), std::string::npos) << Errors()[0];

    rec.errors.clear();
    resources->files["b.qlm"] = ResText(ScriptText({"id 100001 cmdtype \"start\" next \"\""}));
    story::Program unnamed;
    unnamed.LoadInstructionset("b.qlm", *owner, scope.Get());
    EXPECT_EQ(unnamed.GetName(), "Unnamed");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// Each name must be found at its own index, which bisection manages only while the list is sorted.
// A name added out of order shows up here as a wrong index or -1.
TEST_F(ProgramTest, EveryListedTypeLoadsAndTypeLookUpBisectsTheNames) {
    const auto names = story::ScriptCommandRegistry::TypeNames();
    const story::ScriptCommandRegistry& registry = story::ScriptCommandRegistry::Get();
    for (int i = 0; i < story::ScriptCommandRegistry::kTypeCount; ++i) {
        EXPECT_EQ(registry.FindType(names[static_cast<std::size_t>(i)]), i) << names[static_cast<std::size_t>(i)];
        // Reset for each name, so that a Create which leaves the kind untouched fails the check
        // below.
        story::ScriptCommandRegistry::TypeKind kind = story::ScriptCommandRegistry::TypeKind::Unknown;
        EXPECT_NE(registry.Create(names[static_cast<std::size_t>(i)], kind), nullptr);
        EXPECT_NE(kind, story::ScriptCommandRegistry::TypeKind::Unknown);
    }
    // The match is exact: a capital, a trailing space or one digit too many finds nothing. "aaa"
    // and "zzz" send the search towards either end of the list.
    for (const char* other : {"", "Start", "start ", "zzz", "aaa", "checkvisibility3"})
        EXPECT_EQ(registry.FindType(other), -1) << other;
}

TEST_F(ProgramTest, AnUnbuiltTypeIsReportedAndOnlyGoesOn) {
    // A program that links the flow group alone: the module set-up registered every group, so start
    // from a fresh game floor and registry.
    base::ResetGameBase();
    // Must follow the reset, which would otherwise drop this registration. "hacking" is then still
    // a listed name, but no code is registered for it.
    story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
    v3d_FrmActorPtr owner = Make("nullactor", "name \"owner\"", "script");
    resources->files["a.qlm"] = ResText(ScriptText(
        {"id 100001 cmdtype \"start\" next \"100002\"", "id 100002 cmdtype \"hacking\" field_width 4.0 next \"\""}));
    story::Program program;
    program.LoadInstructionset("a.qlm", *owner, scope.Get());
    // The command without code still takes its place under its id, so 100002 counts too. Its
    // field_width goes unread, yet is not reported as "colour" is in the test above.
    EXPECT_EQ(program.GetCommandCount(), 2);
    ASSERT_EQ(rec.ErrorCount(), 1) << "one report for the type, none for its own fields";
    EXPECT_NE(Errors()[0].find("hacking"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ProgramTest, DamagedScriptsLoadAndRunWithoutHarm) {
    // Even undamaged, these commands form loops: 100004 leads straight back to the fork at 100002,
    // and 100005 can return there as well. That puts load on the limit for forked runs checked
    // below.
    const std::string script = ScriptText(
        {"id 100001 cmdtype \"start\" next \"100002\"",
         "id 100002 cmdtype \"fork\" next_true \"100003\" next_false \"100004\"",
         "id 100003 cmdtype \"delay\" delay 0.2 next \"100005\"",
         "id 100004 cmdtype \"addint\" variable \"100900\" value 2.0 next \"100002\"",
         "id 100005 cmdtype \"checkintless\" variable \"100900\" value 9.0 next_true \"100002\" next_false \"\""},
        "damaged");
    const std::vector<std::uint8_t> image(script.begin(), script.end());
    int id = 100500;
    // Runs once per damaged image, under a fresh id and file name so that no run meets an earlier
    // one's script. Reports are allowed here and are not compared. The ASSERT macros need a lambda
    // that returns void, and they leave only the lambda, not the test.
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        rec.errors.clear();
        const std::string file = "s" + std::to_string(++id) + ".qlm";
        resources->files[file] = ResBytes(bytes.begin(), bytes.end());
        v3d_FrmActorPtr made =
            Make("scriptobject", "id " + std::to_string(id) + " res \"" + file + "\" runflag \"firstframe\"", "script");
        auto* object = dynamic_cast<story::ScriptObject*>(made.Get());
        ASSERT_NE(object, nullptr);
        // Four steps of 0.1 make 0.4 s, enough to pass the 0.2 s delay and reach the commands
        // behind it.
        for (int frame = 0; frame < 4; ++frame) object->Update(0.1f);
        ASSERT_LE(object->GetRunner().GetForkedCount(), 2 * story::ScriptRunner::kMaxForked);
        actors.clear();
    };
    const MutationReport mutated = RunMutations(image, 31, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

}  // namespace

namespace {

// Each case spoils one field of command 100002 and expects a single report that names it. An int
// does not pass for a float: "delay 2" is reported, where 2.0 would be read.
TEST_F(ProgramTest, MalformedFieldsAreReportedAtTheirPlaceAndTheScriptGoesOn) {
    const struct {
        const char* name;
        const char* command;
        const char* where;
    } cases[] = {
        {"wrong type", "cmdtype \"delay\" delay \"long\" next \"100003\"", "delay"},
        {"int for a float", "cmdtype \"delay\" delay 2 next \"100003\"", "delay"},
        {"missing", "cmdtype \"delay\" next \"100003\"", "delay"},
        {"missing next", "cmdtype \"setint\" variable \"100900\" newvalue 1.0", "next"},
        {"bool out of range", "cmdtype \"setbool\" variable \"100900\" newvalue 7 next \"100003\"", "newvalue"},
    };
    int id = 100600;
    for (const auto& c : cases) {
        rec.errors.clear();
        // Drops what the case before stored, so that the value checked after the loop can come
        // only from the last case.
        world::GameState::Get()->vars.Clear();
        story::ScriptObject* object = AddScript(
            ++id, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"", std::string("id 100002 ") + c.command,
                              "id 100003 cmdtype \"setint\" variable \"100901\" newvalue 5.0 next \"\""}));
        ASSERT_EQ(rec.ErrorCount(), 1) << c.name;
        const std::string report = Errors()[0];
        // The report must open with its place: a word, a bar, 4 or 5, a comma, a number, a colon
        // and a space. "script|5,12: " passes, a plain "script: " does not.
        EXPECT_TRUE(std::regex_search(report, std::regex(R"(^\w+\|[45],[0-9]+: )"))) << c.name << ": " << report;
        EXPECT_NE(report.find(c.where), std::string::npos) << c.name << ": " << report;
        for (int frame = 0; frame < 3; ++frame) object->Update(0.1f);
        EXPECT_EQ(rec.ErrorCount(), 1) << c.name << ": nothing more is reported while it runs";
    }
    // Checked for the last case alone, since not every case gets this far: without its "next",
    // command 100002 has no link to 100003, which sets this variable.
    EXPECT_EQ(StoryInt(100901), 5) << "with its defaults the last script went on to its end";
}

}  // namespace
