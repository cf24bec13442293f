// The real program, started as a separate process from a directory of its own, on packs written by the
// pack writer: what a player sees of a start, a run and its end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "pack_writer.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

#ifdef VORAK_LOG_CONSOLE
constexpr bool kLogConsole = true;
#else
constexpr bool kLogConsole = false;
#endif

/// Most runs are watched through the program's log, which only builds with console logging write out.
#define REQUIRE_LOG_CONSOLE() \
    if (!kLogConsole) GTEST_SKIP() << "the build writes no log to the console"

/// How a run of the program ended.
struct Ended {
    bool exited = false;  // false: killed by a signal, or still running at the time limit
    int code = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The program copied into a folder of its own, so that its program directory holds only what a test
/// puts there, and a player's folder to start it from, with its own runtime and state directories.
class VelmoraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_install = new TempDir;
        fs::copy_file(VELMORA_PROGRAM, s_install->Path("velmora"));
    }
    static void TearDownTestSuite() {
        delete s_install;
        s_install = nullptr;
    }

    VelmoraTest() {
        fs::remove_all(s_install->Path("bin"));
        home.MakeDir("run");
        home.MakeDir("state");
        home.MakeDir("play");
    }

    /// A pack of text files in the program's "bin/res/" (or, with inPlayDir, in the player's folder).
    void WritePack(const std::string& fileName, const std::map<std::string, std::string>& files,
                   bool inPlayDir = false) {
        PackWriter writer;
        for (const auto& [name, text] : files) writer.Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
        const PackImage image = writer.Build();
        ASSERT_TRUE(image.error.empty()) << image.error;
        WriteBytes(fileName, std::string(image.bytes.begin(), image.bytes.end()), inPlayDir);
    }
    void WriteBytes(const std::string& fileName, const std::string& bytes, bool inPlayDir = false) {
        if (inPlayDir) {
            home.WriteFile("play/bin/res/" + fileName, bytes);
        } else {
            s_install->WriteFile("bin/res/" + fileName, bytes);
        }
    }
    std::string PackBytes(const std::map<std::string, std::string>& files) {
        PackWriter writer;
        for (const auto& [name, text] : files) writer.Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
        const PackImage image = writer.Build();
        return std::string(image.bytes.begin(), image.bytes.end());
    }

    /// Starts the program in the player's folder; its output goes to files named after the run.
    pid_t Start(const std::string& run, const std::vector<std::string>& extraEnv = {}) {
        std::map<std::string, std::string> vars = {{"XDG_RUNTIME_DIR", home.Path("run")},
                                                   {"XDG_STATE_HOME", home.Path("state")},
                                                   {"HOME", home.Root()},
                                                   {"PATH", "/usr/bin:/bin"}};
        for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(inherited)) vars[inherited] = value;
        }
        for (const auto& e : extraEnv) vars[e.substr(0, e.find('='))] = e.substr(e.find('=') + 1);
        std::vector<std::string> env;
        for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
        const std::string program = s_install->Path("velmora");
        const std::string out = home.Path(run + ".out");
        const std::string err = home.Path(run + ".err");
        const std::string dir = home.Path("play");
        // What the test runner has buffered must not reach the child's files.
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> envp;
            for (auto& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            if (chdir(dir.c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) {
                _exit(127);
            }
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        return pid;
    }
    /// Waits for the run to end, at most the seconds given; a run that does not end is killed.
    Ended Wait(pid_t pid, const std::string& run, int seconds = 60) {
        Ended ended;
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << run << " did not end within " << seconds << " s";
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ended.exited = status != -1 && WIFEXITED(status);
        ended.code = ended.exited ? WEXITSTATUS(status) : -1;
        ended.out = ReadAll(home.Path(run + ".out"));
        ended.err = ReadAll(home.Path(run + ".err"));
        return ended;
    }
    Ended Run(const std::string& run, const std::vector<std::string>& extraEnv = {}) {
        return Wait(Start(run, extraEnv), run);
    }
    /// Waits until the run's standard output holds the text.
    bool WaitForOutput(const std::string& run, const std::string& text, int seconds = 60) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < limit) {
            if (ReadAll(home.Path(run + ".out")).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::vector<std::string> CrashReports() const {
        std::vector<std::string> names;
        const fs::path dir = home.Path("state/velmora/crash");
        if (!fs::exists(dir)) return names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        return names;
    }

    static inline TempDir* s_install = nullptr;
    TempDir home;
};

constexpr const char* kMain = "data/config/client/main.cdr";

/// A root file whose tree reports every frame as "frame" and, with a countdown, asks for "quit" in the
/// third frame; children are stepped in the order listed, so a tick woken by a later one runs next frame.
std::string Tree(bool countdown, const std::string& more = "") {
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
    if (countdown) {
        tree +=
            "  { type \"mod_core.onaction\" param { name \"tick_3\" target \"hub\" cmd \"tick_3\" activate_now 0 } }\n"
            "  { type \"mod_core.onaction\" param { name \"tick_2\" target \"hub\" cmd \"tick_2\" activate_now 0 } }\n"
            "  { type \"mod_core.onaction\" param { name \"tick_1\" target \"hub\" cmd \"tick_1\" } }\n";
    }
    return tree + more + "}\n";
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(VelmoraTest, BootsFromItsPacksRunsFramesAndEndsOnQuit) {
    REQUIRE_LOG_CONSOLE();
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
    WritePack("init.pak", {{kMain, Tree(true)}}, true);
    WritePack("common.pak", {{kMain, "scope \"the common one\"\n"}}, true);
    const Ended ended = Run("shadow");
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(Count(ended.out, "Reporting user info: frame"), 3) << ended.out;
}

TEST_F(VelmoraTest, TerminationEndsTheLoopRegularly) {
    REQUIRE_LOG_CONSOLE();
    WritePack("init.pak", {{kMain, Tree(false)}});
    const pid_t pid = Start("term");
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
    ASSERT_TRUE(WaitForOutput("first", "Starting main loop."));
    const Ended second = Run("second");
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.err, "Velmora error: Velmora is already running. Aborting new process.\n");
    EXPECT_EQ(second.out, "") << "nothing else started";
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first, "first").code, 0);
}

TEST_F(VelmoraTest, OneReportedErrorMakesTheExitCodeOne) {
    REQUIRE_LOG_CONSOLE();
    WritePack(
        "init.pak",
        {{kMain, Tree(true, "  { type \"mod_core.oninit\" param { target \"hub\" cmd \"frame\" colour 3 } }\n")}});
    const Ended ended = Run("error");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 1);
    EXPECT_NE(ended.err.find("colour"), std::string::npos) << ended.err;
    EXPECT_NE(ended.out.find("Regular shutdown completed."), std::string::npos) << "a regular end all the same";
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(VelmoraTest, AFatalErrorLeavesACrashReport) {
    WritePack(
        "init.pak",
        {{kMain, Tree(false, "  { type \"mod_core.onaction\" param { name \"b\" target \"hub\" cmd \"boom\" } }\n")}});
    const Ended ended = Run("fatal");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 1);
    const auto reports = CrashReports();
    ASSERT_EQ(reports.size(), 1u) << ended.err;
    EXPECT_TRUE(reports[0].ends_with("-NOREV.dmp")) << reports[0];
    const std::string report = ReadAll(home.Path("state/velmora/crash/" + reports[0]));
    EXPECT_TRUE(
        report.starts_with("Uncaught error: Fatal user error: out of cheese (app/root/app_root.fatal_user_error)"))
        << report;
    EXPECT_NE(report.find("zt_CAppRootInt7callStr"), std::string::npos) << "the backtrace names the thrower\n"
                                                                        << report;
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
    const std::string goodInit = PackBytes({{kMain, Tree(true)}});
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
    for (const auto& c : cases) {
        fs::remove_all(s_install->Path("bin"));
        s_install->MakeDir("bin/res");
        for (const auto& [name, bytes] : c.files) WriteBytes(name, bytes);
        const Ended ended = Run("broken");
        EXPECT_TRUE(ended.exited) << c.what;
        EXPECT_EQ(ended.code, 1) << c.what;
        EXPECT_NE(ended.err.find(c.message), std::string::npos) << c.what << ":\n" << ended.err;
        EXPECT_TRUE(CrashReports().empty()) << c.what;
    }
}

TEST_F(VelmoraTest, TheSamplePlaysToItsEnd) {
    REQUIRE_LOG_CONSOLE();
    s_install->MakeDir("bin/res");
    for (const auto& folder : fs::directory_iterator(VELMORA_SAMPLE)) {
        const std::string pack = s_install->Path("bin/res/" + folder.path().filename().string() + ".pak");
        ASSERT_EQ(PackWriter_WriteFolder(folder.path(), pack), "") << folder.path();
    }
    const Ended ended = Run("sample");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_NE(ended.out.find("Quit received by actor root."), std::string::npos) << ended.out;
}
