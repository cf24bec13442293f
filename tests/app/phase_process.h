// Runs of the real program in phases, each in a process of its own: this test program started again
// with a filter naming its test suite, told in its environment which phase to run and the folder its
// parent made, so that each start of the program begins from nothing but the files on disk.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "in_process.h"
#include "platform/temp_dir.h"

/// The checks of one process: each failure is written out, and the process ends with their count.
class PhaseChecks {
public:
    void operator()(bool ok, const std::string& what) {
        if (ok) return;
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++m_failures;
    }
    [[noreturn]] void Exit() {
        std::fflush(stderr);
        std::_Exit(m_failures == 0 ? 0 : 1);
    }

private:
    int m_failures = 0;
};

using Phase = std::function<void(in_process::Program&, v3d_CFrmAdmin*, PhaseChecks&)>;

/// The phases of one test suite. In the test's own process the folder is a new one, which the test
/// fills; in a phase's process it is the one the parent made.
class PhaseRuns {
public:
    /// The two variables carry the phase's name and the folder to the phases' processes.
    PhaseRuns(const char* suite, const char* phaseVariable, const char* folderVariable)
        : m_suite(suite), m_phaseVariable(phaseVariable), m_folderVariable(folderVariable) {
        const char* root = std::getenv(folderVariable);
        m_root = root != nullptr ? std::string(root) : m_folder.Root();
    }

    /// True in a phase's process.
    bool InPhase() const { return std::getenv(m_phaseVariable) != nullptr; }
    /// The folder the program runs in.
    const std::string& Root() const noexcept { return m_root; }
    /// Where the test's own process makes the folder's files.
    TempDir& Folder() noexcept { return m_folder; }
    /// The "prefs.dat" each phase's program starts from: by default a windowed one written afresh;
    /// `StoredPrefs::AsOnDisk` keeps what the earlier phases left, so that the first is a first start.
    void SetStoredPrefs(StoredPrefs prefs) noexcept { m_prefs = prefs; }
    /// A setting of the phases' processes besides the two variables.
    void SetEnv(std::string name, std::string value) { m_env.emplace_back(std::move(name), std::move(value)); }

    /// In the test's own process: runs the phase in a new process and answers its exit code. In a
    /// phase's process: runs the program for the phase when it is the one asked for, which ends the
    /// process, and answers 0 for any other.
    int InNewProcess(const char* name, const v3d_AppProgram& app, const Phase& phase) {
        if (const char* running = std::getenv(m_phaseVariable)) {
            if (std::string_view(running) == name) Run(app, phase);
            return 0;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child == 0) {
            setenv(m_phaseVariable, name, 1);
            setenv(m_folderVariable, m_root.c_str(), 1);
            for (const auto& [variable, value] : m_env) setenv(variable.c_str(), value.c_str(), 1);
            // A shard's share of the cases would leave the phase's own case out.
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
            std::string filter = "--gtest_filter=" + m_suite + ".*";
            char program[] = "app_tests";
            char brief[] = "--gtest_brief=1";
            char* argv[] = {program, filter.data(), brief, nullptr};
            execv("/proc/self/exe", argv);
            std::_Exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    /// Starts the program in the folder, runs the phase, and ends the process: 0 when every check
    /// held, the log holds no error and the shutdown succeeded; 2 when the program did not start.
    [[noreturn]] void Run(const v3d_AppProgram& app, const Phase& phase) {
        tzset();
        PhaseChecks check;
        in_process::Program program(m_root, app, m_prefs);
        if (!program.Start()) {
            std::fprintf(stderr, "FAILED: the program did not start\n%s", program.Err().c_str());
            std::_Exit(2);
        }
        phase(program, program.Player()->m_root->GetInner()->GetScope(), check);
        program.FlushLog();
        check(program.ErrorCount() == 0, "errors in the log:\n" + program.Err());
        check(program.Stop() == 0, "the shutdown failed");
        check.Exit();
    }

    std::string m_suite;
    const char* m_phaseVariable;
    const char* m_folderVariable;
    TempDir m_folder;
    std::string m_root;
    std::vector<std::pair<std::string, std::string>> m_env;
    StoredPrefs m_prefs = StoredPrefs::Windowed;
};
