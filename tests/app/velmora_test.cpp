// The real program, started as a separate process from a directory of its own, on packs written by the
// pack writer: what a player sees of a start, a run and its end.
#include "velmora_fixture.h"

namespace {

// This name ties the tests to the program: each pack that should start something stores its tree
// under it, and the "Nothing to run" message expected below quotes the same path.
constexpr const char* kMain = "data/config/client/main.cdr";

/// A root file whose tree reports every frame as "frame" and, with a countdown, asks for "quit" in the
/// third frame; children are stepped in the order listed, so a tick woken by a later one runs next frame.
std::string Tree(bool countdown, const std::string& more = "") {
    // Each onaction actor sends its command to "hub", whose entries pass it on under a new name,
    // so one "tick_1" both puts that tick to sleep and wakes "tick_2". "boom" has an entry but no
    // sender here; a test that wants the fatal error adds one through more.
    std::string tree =
        "scope \"root_scope\"\nname \"root\"\ndeleg_target \"root\"\nchild_type \"mod_core.group\"\n"
        "child_param { children\n"
        "  { type \"mod_core.dispatch\" param { name \"hub\"\n"
        "      entries { cmds \"frame\" targets \"root\" newcmd \"report_info\" newparam \"frame\" }\n"
        "              { cmds \"tick_1\" targets \"tick_1\" newcmd \"deactivate\" }\n"
        "              { cmds \"tick_1\" targets \"tick_2\" newcmd \"activate\" }\n"
        "              { cmds \"tick_2\" targets \"tick_2\" newcmd \"deactivate\" }\n"
        "              { cmds \"tick_2\" targets \"tick_3\" newcmd \"activate\" }\n"
        "              { cmds \"tick_3\" targets \"root\" newcmd \"quit\" }\n"
        "              { cmds \"boom\" targets \"root\" newcmd \"fatal_error\" newparam \"out of cheese\" } } }\n"
        "  { type \"mod_core.onaction\" param { name \"every_frame\" target \"hub\" cmd \"frame\" } }\n";
    // Only "tick_1" starts awake. Frame 1 steps it last, after "tick_2" has had its turn, so
    // "tick_2" fires in frame 2 and "tick_3" in frame 3. "every_frame" stands before all of them
    // and so still reports in the frame that quits, which gives three reports. Reordering these
    // lines changes that count.
    if (countdown) {
        tree +=
            "  { type \"mod_core.onaction\" param { name \"tick_3\" target \"hub\" cmd \"tick_3\" activate_now 0 } }\n"
            "  { type \"mod_core.onaction\" param { name \"tick_2\" target \"hub\" cmd \"tick_2\" activate_now 0 } }\n"
            "  { type \"mod_core.onaction\" param { name \"tick_1\" target \"hub\" cmd \"tick_1\" } }\n";
    }
    // The children block is still open here, so more has to be complete "{ type ... }" entries;
    // they are stepped after the ticks. The last brace closes child_param.
    return tree + more + "}\n";
}

}  // namespace

TEST_F(VelmoraTest, BootsFromItsPacksRunsFramesAndEndsOnQuit) {
    // Tests that look for log lines in the program's standard output begin with this; those that
    // judge only standard error and the crash folder do without it.
    REQUIRE_LOG_CONSOLE();
    // The root file is in common.pak alone, so the start succeeds only if the search goes on past
    // an init.pak that lacks it.
    WritePack("init.pak", {{"data/levels/start.txt", "first level"}});
    WritePack("common.pak", {{kMain, Tree(true)}});
    const Ended ended = Run("quit");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(Count(ended.out, "Reporting user info: frame"), 3) << ended.out;
    const auto loop = ended.out.find("Starting main loop.");
    const auto quit = ended.out.find("Quit received by actor root.");
    const auto done = ended.out.find("Regular shutdown completed.");
    EXPECT_TRUE(loop < quit && quit < done) << ended.out;
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(VelmoraTest, PacksInThePlayersFolderComeFirstAndALevelPackageShadowsCommon) {
    REQUIRE_LOG_CONSOLE();
    WritePack("init.pak", {{kMain, "this is not the root file"}});
    WritePack("common.pak", {{kMain, "nor is this"}});
    // Of the four copies of the root file only this one holds a working tree. The three frame
    // reports below therefore show which copy was read, which an exit code alone would not.
    WritePack("init.pak", {{kMain, Tree(true)}}, true);
    WritePack("common.pak", {{kMain, "scope \"the common one\"\n"}}, true);
    const Ended ended = Run("shadow");
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(Count(ended.out, "Reporting user info: frame"), 3) << ended.out;
}

TEST_F(VelmoraTest, TerminationEndsTheLoopRegularly) {
    REQUIRE_LOG_CONSOLE();
    // Without the countdown the tree never asks to quit, so the signal is what has to end the
    // process.
    WritePack("init.pak", {{kMain, Tree(false)}});
    const pid_t pid = Start("term");
    // The signal must not be sent before a frame has run: one that arrives before the program
    // handles it would kill the process by default, and there would be no regular end to check.
    ASSERT_TRUE(WaitForOutput("term", "Reporting user info: frame"));
    kill(pid, SIGTERM);
    const Ended ended = Wait(pid, "term");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_NE(ended.out.find("Quit signal received."), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("Regular shutdown completed."), std::string::npos);
}

TEST_F(VelmoraTest, ASecondInstanceLeavesAtOnceWithZero) {
    REQUIRE_LOG_CONSOLE();
    WritePack("init.pak", {{kMain, Tree(false)}});
    const pid_t first = Start("first");
    // The first process must be up before the second starts, or the two would race and either
    // could be the one turned away.
    ASSERT_TRUE(WaitForOutput("first", "Starting main loop."));
    const Ended second = Run("second");
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.code, 0);
    // The whole of standard error is compared, not searched, so any further message from the
    // second process fails the test.
    EXPECT_EQ(second.err, "Velmora error: Velmora is already running. Aborting new process.\n");
    EXPECT_EQ(second.out, "") << "nothing else started";
    // The first process has no countdown and would outlive the test if it were not ended here. Its
    // zero exit code also shows that the second start did not disturb it.
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first, "first").code, 0);
}

TEST_F(VelmoraTest, OneReportedErrorMakesTheExitCodeOne) {
    REQUIRE_LOG_CONSOLE();
    // The extra actor carries a "colour" parameter that is reported as an error, while the
    // countdown beside it still runs to its quit.
    WritePack(
        "init.pak",
        {{kMain, Tree(true, "  { type \"mod_core.oninit\" param { target \"hub\" cmd \"frame\" colour 3 } }\n")}});
    const Ended ended = Run("error");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 1);
    EXPECT_NE(ended.err.find("colour"), std::string::npos) << ended.err;
    EXPECT_NE(ended.out.find("Regular shutdown completed."), std::string::npos) << "a regular end all the same";
    // A fatal error also ends with code 1; the shutdown line and the empty crash folder tell this
    // end from that one.
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(VelmoraTest, AFatalErrorLeavesACrashReport) {
    // The added actor sends "boom" to the hub, which turns it into "fatal_error" with the text
    // "out of cheese" for the root; that text must come back in the report.
    WritePack(
        "init.pak",
        {{kMain, Tree(false, "  { type \"mod_core.onaction\" param { name \"b\" target \"hub\" cmd \"boom\" } }\n")}});
    const Ended ended = Run("fatal");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 1);
    const auto reports = CrashReports();
    // Has to stop the test on failure, since reports[0] is read from here on.
    ASSERT_EQ(reports.size(), 1u) << ended.err;
    EXPECT_TRUE(reports[0].ends_with("-NOREV.dmp")) << reports[0];
    const std::string report = ReadAll(home.Path("state/velmora/crash/" + reports[0]));
    EXPECT_TRUE(
        report.starts_with("Uncaught error: Fatal user error: out of cheese (app/root/app_root.fatal_user_error)"))
        << report;
    // The backtrace holds mangled symbols, in which a name follows its length: "7callStr" is the
    // seven letters of callStr.
    EXPECT_NE(report.find("zt_CAppRootInt7callStr"), std::string::npos) << "the backtrace names the thrower\n"
                                                                        << report;
    // The message names the report without its extension because a .dmp and a .txt share the name,
    // so the four characters of ".dmp" are cut off.
    const std::string path = home.Path("state/velmora/crash/") + reports[0].substr(0, reports[0].size() - 4);
    EXPECT_NE(ended.err.find("KVT2 Crashed: Velmora crashed. Report saved to " + path +
                             ". Send both the .dmp and .txt file to Zantor\n"),
              std::string::npos)
        << ended.err;
}

TEST_F(VelmoraTest, ASegmentationFaultLeavesACrashReport) {
    REQUIRE_LOG_CONSOLE();
    WritePack("init.pak", {{kMain, Tree(false)}});
    // The sanitizers' own handlers would take the fault first.
    const pid_t pid =
        Start("segv", {"ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:detect_leaks=0:abort_on_error=1"});
    // As with termination, the fault is sent only once frames run, when the program's own handler
    // can take it.
    ASSERT_TRUE(WaitForOutput("segv", "Reporting user info: frame"));
    kill(pid, SIGSEGV);
    const Ended ended = Wait(pid, "segv");
    EXPECT_TRUE(ended.exited) << "ended by the handler, not by the signal";
    EXPECT_EQ(ended.code, 1);
    const auto reports = CrashReports();
    ASSERT_EQ(reports.size(), 1u) << ended.err;
    EXPECT_TRUE(
        ReadAll(home.Path("state/velmora/crash/" + reports[0])).starts_with("Fatal signal 11 (segmentation fault)"));
    EXPECT_NE(ended.err.find("KVT2 Crashed: Velmora crashed. Report saved to "), std::string::npos) << ended.err;
}

TEST_F(VelmoraTest, ABrokenInstallationIsToldClearlyAndEndsWithOne) {
    // The damaged packs are cut from this intact one, so the cut is all that is wrong with them.
    // Its tree counts down, so a pack that ran after all would end by itself instead of blocking
    // Run.
    const std::string goodInit = PackBytes({{kMain, Tree(true)}});
    // Expected where init.pak opens but yields no root file: with its last 10 bytes gone the index
    // is still readable, whereas a cut at byte 40 already fails on opening.
    const char* const kNothingToRun =
        "Broken installation: Nothing to run: no actor tree was built from \"data/config/client/main.cdr\".\n";
    const struct {
        const char* what;
        std::map<std::string, std::string> files;  // pack file name to its bytes
        const char* message;
    } cases[] = {
        {"no packs at all", {}, "Broken installation: Pack files expected in 'bin\\res\\', but not found.\n"},
        {"no init.pak",
         {{"common.pak", goodInit}},
         "Broken installation: Pack files expected in 'bin\\res\\', but not found.\n"},
        {"an init.pak cut in its index", {{"init.pak", goodInit.substr(0, 40)}}, "File access error: Error opening "},
        {"an init.pak cut in its data", {{"init.pak", goodInit.substr(0, goodInit.size() - 10)}}, kNothingToRun},
        {"a foreign init.pak",
         {{"init.pak", "PK\x03\x04 this is a zip, not a pack"}},
         "File access error: Error opening "},
        {"no main.cdr", {{"init.pak", PackBytes({{"data/other.cdr", "x 1\n"}})}}, kNothingToRun},
    };
    // The checks in the loop are all EXPECT, so one failing case does not keep the later ones from
    // running; c.what names the case.
    for (const auto& c : cases) {
        // Packs of the case before must go first, or "no init.pak" would find the one left behind.
        fs::remove_all(s_install->Path("bin"));
        s_install->MakeDir("bin/res");
        // The bytes are written as they are, since WritePack would build a well-formed pack.
        for (const auto& [name, bytes] : c.files) WriteBytes(name, bytes);
        const Ended ended = Run("broken");
        EXPECT_TRUE(ended.exited) << c.what;
        EXPECT_EQ(ended.code, 1) << c.what;
        EXPECT_NE(ended.err.find(c.message), std::string::npos) << c.what << ":\n" << ended.err;
        EXPECT_TRUE(CrashReports().empty()) << c.what;
    }
}

TEST_F(VelmoraTest, TheSamplePlaysToItsEndWhenItsLevelCountsDown) {
    REQUIRE_LOG_CONSOLE();
    // The sample's first location, the main menu's, runs until the window is closed; this one quits in
    // its third frame.
    const std::string tree = Tree(true);
    // Cutting the tree at "{ children" drops the root's scope, name and child_type lines and keeps
    // the braced block up to its closing brace, which becomes the actor_param of a plain group.
    // Its commands still target "root", so the quit has to reach the root from inside the
    // location.
    InstallSample({{"data/config/client/menu/init.cdr",
                    "actor_type \"mod_core.group\"\nactor_param " + tree.substr(tree.find("{ children"))}});
    // SDL's offscreen driver lets the sample run on a machine without a display.
    const Ended ended = Run("sample", {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(Count(ended.out, "Reporting user info: frame"), 3) << ended.out;
    EXPECT_NE(ended.out.find("Quit received by actor root."), std::string::npos) << ended.out;
}
