// The real program as a player starts it: a copy of it in a folder of its own, packs written by the
// pack writer beside it, and a player's folder with its own runtime and state directories to start it
// from. Each run's output goes to files that the test reads.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pack_writer.h"
#include "platform/temp_dir.h"
#include "stored_prefs.h"

namespace {

namespace fs = std::filesystem;

#ifdef VORAK_LOG_CONSOLE
constexpr bool kLogConsole = true;
#else
constexpr bool kLogConsole = false;
#endif

/// The sample's figure, which its common pack brings, and what stands in its place for pictures of
/// an empty level: the actors that the root and the bindings send to, which drop what they are sent.
constexpr const char* kSampleFigure = "data/config/client/player/player.cdr";
constexpr const char* kNoFigure = R"(actor_type "mod_core.group"
actor_param { children
  { type "mod_core.dispatch" param { name "player_camera" ignore_unknown 1 entries { cmds "none" targets "root" } } }
  { type "mod_core.dispatch" param { name "player_input" ignore_unknown 1 entries { cmds "none" targets "root" } } }
  { type "mod_core.dispatch" param { name "player_phys" ignore_unknown 1 entries { cmds "none" targets "root" } } }
  { type "mod_core.dispatch" param { name "avatar_metastate" ignore_unknown 1 entries { cmds "none" targets "root" } } }
  { type "mod_core.dispatch" param { name "player_combat" ignore_unknown 1 entries { cmds "none" targets "root" } } }
}
)";

/// Most runs are watched through the program's log, which only builds with console logging write out.
#define REQUIRE_LOG_CONSOLE() \
    if (!kLogConsole) GTEST_SKIP() << "the build writes no log to the console"

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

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
        // The runtime folder is private, as a session's is.
        home.MakeDir("run");
        fs::permissions(home.Path("run"), fs::perms::owner_all, fs::perm_options::replace);
        home.MakeDir("state");
        home.MakeDir("play");
        // The program reads "prefs.dat" in the folder it starts in: a window of 800 x 600.
        WriteStoredPrefs(home.Path("play"), StoredPrefs::Windowed);
    }
    /// A run that a failed check left running is ended with its test: left alone it would play on
    /// for the rest of the suite, taking the cores of the tests that follow.
    ~VelmoraTest() override {
        for (const pid_t pid : m_started) {
            if (waitpid(pid, nullptr, WNOHANG) != 0) continue;  // reaped already, or no child of ours
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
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
        if (pid > 0) m_started.push_back(pid);
        return pid;
    }
    /// Waits for the run to end, at most the seconds given; a run that does not end is killed.
    Ended Wait(pid_t pid, const std::string& run, int seconds = 180) {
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
    bool WaitForOutput(const std::string& run, const std::string& text, int seconds = 180) {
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

    /// The sample's packs in the program's "bin/res/", the level package with the given files in place
    /// of the sample's own (names relative to the pack, texts as they are stored).
    void InstallSample(const std::map<std::string, std::string>& initFiles = {}) {
        s_install->MakeDir("bin/res");
        const fs::path sample = VELMORA_SAMPLE;
        ASSERT_EQ(PackWriter_WriteFolder(sample / "common", s_install->Path("bin/res/common.pak")), "");
        std::map<std::string, std::string> files = initFiles;
        for (const auto& entry : fs::recursive_directory_iterator(sample / "init")) {
            if (!entry.is_regular_file()) continue;
            files.emplace(fs::relative(entry.path(), sample / "init").generic_string(), ReadAll(entry.path()));
        }
        WritePack("init.pak", files);
        fs::copy(VELMORA_SAMPLE_LOOSE, s_install->Path("bin/res"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    /// Waits until the run's standard output holds the text at least count times.
    bool WaitForCount(const std::string& run, const std::string& text, int count, int seconds = 180) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < limit) {
            if (Count(ReadAll(home.Path(run + ".out")), text) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int CountInOutput(const std::string& run, const std::string& text) const {
        return Count(ReadAll(home.Path(run + ".out")), text);
    }

    static inline TempDir* s_install = nullptr;
    TempDir home;

private:
    std::vector<pid_t> m_started;  ///< every run started, ended at the latest with the test
};

}  // namespace
