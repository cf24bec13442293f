// The real program on damaged resources: every file of the sample's staged packs, and of the smallest
// tree that draws, in turn removed from its pack or cut (to nothing, to half, to one byte short; files
// beyond the first two of a kind only cut to half unless VORAK_DAMAGE_EVERY is set), and the common
// pack itself removed or cut. Each run either reports the damage and ends with 1, or goes
// on without the file; it never dies of a signal, leaves a crash report, draws a sanitizer's report
// (a leak found at exit among them) or hangs. The runs are few frames long and go side by side, each
// in a player's folder of its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "in_process.h"
#include "smallest_tree.h"
#include "velmora_fixture.h"

namespace {

enum class Cut { Remove, ToNothing, ToHalf, OneShort };

const char* CutName(Cut cut) {
    switch (cut) {
        case Cut::Remove: return "removed";
        case Cut::ToNothing: return "cut to nothing";
        case Cut::ToHalf: return "cut to half";
        case Cut::OneShort: return "one byte short";
    }
    return "";
}

/// The packs of one run, by pack file name, as their files.
using Packs = std::map<std::string, in_process::PackFiles>;

struct Case {
    std::string what;
    /// Pack file names to their bytes, written when the run starts: hundreds of cases of whole packs
    /// held at once would take many gigabytes.
    std::function<std::map<std::string, std::string>()> packs;
    /// The undamaged packs, which must run without an error.
    bool intact = false;
};

std::string Damaged(const std::string& bytes, Cut cut) {
    switch (cut) {
        case Cut::Remove:
        case Cut::ToNothing: return {};
        case Cut::ToHalf: return bytes.substr(0, bytes.size() / 2);
        case Cut::OneShort: return bytes.substr(0, bytes.empty() ? 0 : bytes.size() - 1);
    }
    return bytes;
}

std::map<std::string, std::string> Written(const Packs& packs) {
    std::map<std::string, std::string> out;
    for (const auto& [name, files] : packs) out[name] = in_process::PackBytes(files);
    return out;
}

/// The folder and extension of a file: files of one kind are read by the same reader.
std::string KindOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : name.substr(dot);
    return folder + "|" + extension;
}

/// Every file of every pack damaged, one at a time, and each pack file but the level package removed
/// or cut (the level package's own damage is the broken installation's case). The first two files of
/// each kind are damaged in every way, the others cut to half; with VORAK_DAMAGE_EVERY set (the
/// stress script), every file in every way.
std::vector<Case> Cases(const std::string& subject, const Packs& packs) {
    std::vector<Case> cases = {{subject + ": undamaged", [&packs] { return Written(packs); }, true}};
    const Cut cuts[] = {Cut::Remove, Cut::ToNothing, Cut::ToHalf, Cut::OneShort};
    const bool every = std::getenv("VORAK_DAMAGE_EVERY") != nullptr;
    for (const auto& [pack, files] : packs) {
        std::map<std::string, int> seen;
        for (const auto& [name, bytes] : files) {
            const bool representative = every || ++seen[KindOf(name)] <= 2;
            for (const Cut cut : cuts) {
                if (cut == Cut::OneShort && bytes.size() < 2) continue;
                if (!representative && cut != Cut::ToHalf) continue;
                // Captured under names of their own: the clang here cannot capture a structured binding.
                const auto written = [&packs, packName = pack, fileName = name, cut] {
                    Packs damaged = packs;
                    if (cut == Cut::Remove) {
                        damaged[packName].erase(fileName);
                    } else {
                        damaged[packName][fileName] = Damaged(packs.at(packName).at(fileName), cut);
                    }
                    return Written(damaged);
                };
                cases.push_back({subject + ": " + pack + " " + name + " " + CutName(cut), written});
            }
        }
        if (pack == "init.pak") continue;
        for (const Cut cut : cuts) {
            const auto written = [&packs, packName = pack, cut] {
                auto damaged = Written(packs);
                if (cut == Cut::Remove) {
                    damaged.erase(packName);
                } else {
                    damaged[packName] = Damaged(damaged.at(packName), cut);
                }
                return damaged;
            };
            cases.push_back({subject + ": the pack " + pack + " " + CutName(cut), written});
        }
    }
    return cases;
}

/// One run of the program in a player's folder of its own.
class Run {
public:
    Run(const std::string& program, const Case& c) : m_what(c.what), m_intact(c.intact) {
        for (const char* dir : {"run", "state", "play/bin/res"}) m_home.MakeDir(dir);
        fs::permissions(m_home.Path("run"), fs::perms::owner_all, fs::perm_options::replace);
        for (const auto& [name, bytes] : c.packs()) m_home.WriteFile("play/bin/res/" + name, bytes);
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_home.Path("run"),
                                        "XDG_STATE_HOME=" + m_home.Path("state"), "HOME=" + m_home.Root(),
                                        "PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=offscreen"};
        for (const char* inherited : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
        }
        // Every run ends with the leak check, told not to follow the thread-local blocks that libraries
        // loaded at run time get (libLLVM's, which the software renderer loads). GCC 12's sanitizer
        // runtime guesses such a block's bounds from the 16 bytes before it whenever the block starts
        // 16 bytes past a page boundary, reads its own heap header there instead, and takes a range
        // from 0x23a0 that is not mapped: its thread tracer faults on it at exit ("Tracer caught signal
        // 11"). Where the block lands depends only on the allocations before it, so a given run hits it
        // every time or never (two of these did, the figure's or the moving things' model removed), and
        // any change to the program can move it to others. Not following the blocks gives the check
        // fewer roots to scan: it can find more leaks, never fewer; the blocks are heap blocks still.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                      "detect_leaks=1:intercept_tls_get_addr=0");
        const std::string out = m_home.Path("out");
        const std::string err = m_home.Path("err");
        const std::string dir = m_home.Path("play");
        std::fflush(stdout);
        std::fflush(stderr);
        m_pid = fork();
        if (m_pid == 0) {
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
        m_started = std::chrono::steady_clock::now();
    }

    /// Moves the run on; answers true once it has ended (by itself, or killed at its time limit).
    bool Poll() {
        if (m_ended) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            m_status = status;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!m_interrupted) {
            // Some frames after the loop starts, the player interrupts the run.
            if (m_loopAt == std::chrono::steady_clock::time_point{} &&
                ReadAll(m_home.Path("out")).find("Starting main loop.") != std::string::npos) {
                m_loopAt = now;
            }
            if (m_loopAt != std::chrono::steady_clock::time_point{} &&
                now - m_loopAt > std::chrono::milliseconds(400)) {
                kill(m_pid, SIGINT);
                m_interrupted = true;
                m_interruptedAt = now;
            }
        }
        const bool setUpTooLong = !m_interrupted && now - m_started > std::chrono::seconds(60);
        const bool endTooLong = m_interrupted && now - m_interruptedAt > std::chrono::seconds(30);
        if (setUpTooLong || endTooLong) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
            m_hung = true;
            m_ended = true;
        }
        return m_ended;
    }

    /// Whether the run ended with 1, having reported the damage.
    bool Reported() const { return m_ended && !m_hung && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 1; }
    const std::string& What() const { return m_what; }

    /// What is wrong with the way the run ended; empty when it reported the damage or went on.
    std::string Fault() const {
        const std::string err = ReadAll(m_home.Path("err"));
        const std::string tail = "\n--- stderr ---\n" + err.substr(0, 4000);
        if (m_hung) return m_what + ": hung" + tail;
        if (!WIFEXITED(m_status)) return m_what + ": killed by signal " + std::to_string(WTERMSIG(m_status)) + tail;
        const int code = WEXITSTATUS(m_status);
        for (const char* report :
             {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"}) {
            if (err.find(report) != std::string::npos) return m_what + ": a sanitizer's report" + tail;
        }
        const fs::path crash = m_home.Path("state/velmora/crash");
        if (fs::exists(crash) && !fs::is_empty(crash)) return m_what + ": left a crash report" + tail;
        if (m_intact && (code != 0 || !m_interrupted)) return m_what + ": did not run to the interrupt" + tail;
        if (code != 0 && code != 1) return m_what + ": exit code " + std::to_string(code) + tail;
        if (code == 1 && err.empty()) return m_what + ": ended with 1 and reported nothing";
        return "";
    }

private:
    std::string m_what;
    bool m_intact;
    TempDir m_home;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
    bool m_hung = false;
    bool m_interrupted = false;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_loopAt;
    std::chrono::steady_clock::time_point m_interruptedAt;
};

/// Runs the cases, a few side by side, and answers the faults found.
std::vector<std::string> RunAll(const std::string& program, const std::vector<Case>& cases, int& reported) {
    const std::size_t width = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 6);
    std::vector<std::string> faults;
    std::vector<std::unique_ptr<Run>> running;
    std::size_t next = 0;
    while (next < cases.size() || !running.empty()) {
        while (running.size() < width && next < cases.size()) {
            running.push_back(std::make_unique<Run>(program, cases[next++]));
        }
        for (auto it = running.begin(); it != running.end();) {
            if ((*it)->Poll()) {
                if (std::string fault = (*it)->Fault(); !fault.empty()) faults.push_back(std::move(fault));
                if ((*it)->Reported()) {
                    ++reported;
                    if (std::getenv("VORAK_DAMAGE_LIST")) std::printf("reported: %s\n", (*it)->What().c_str());
                }
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return faults;
}

class SampleDamageTest : public VelmoraTest {};

TEST_F(SampleDamageTest, AnyOneFileRemovedOrCutIsReportedOrDoneWithoutAndNeverCrashesOrHangs) {
    const fs::path stage = VELMORA_SAMPLE;
    const Packs sample = {{"common.pak", in_process::FolderFiles(stage / "common")},
                          {"init.pak", in_process::FolderFiles(stage / "init")}};
    ASSERT_FALSE(sample.at("init.pak").empty()) << "nothing staged";
    const Packs tree = {{"init.pak", smallest_tree::PackFiles(smallest_tree::SmallestTreeRoot(""))}};
    std::vector<Case> cases = Cases("the sample", sample);
    const std::vector<Case> more = Cases("the smallest tree", tree);
    cases.insert(cases.end(), more.begin(), more.end());
    int reported = 0;
    const std::vector<std::string> faults = RunAll(s_install->Path("velmora"), cases, reported);
    std::printf("%zu runs: %d reported the damage and ended with 1, the others went on without it\n", cases.size(),
                reported);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << cases.size() << " runs went wrong:\n" << all;
}

// A row of the bindings cut short throws its report from the set-up of the input configuration; the
// program logs it and ends with 1, with no tree, rather than dying of the exception.
TEST(SampleDamageInProcessTest, ABindingsRowCutShortIsReportedAndTheProgramEndsWith1) {
    const fs::path stage = VELMORA_SAMPLE;
    in_process::PackFiles common = in_process::FolderFiles(stage / "common");
    std::string& bindings = common["data/config/client/bindings.qlm"];
    const std::size_t row = bindings.find("button \"Keyboard\" \"w\"");
    ASSERT_NE(row, std::string::npos);
    bindings.resize(row + 12);  // inside the row's device name
    const TempDir folder;
    folder.MakeDir("bin/res");
    folder.WriteFile("bin/res/common.pak", in_process::PackBytes(common));
    folder.WriteFile("bin/res/init.pak", in_process::PackBytes(in_process::FolderFiles(stage / "init")));
    in_process::Program program(folder.Root());
    EXPECT_FALSE(program.Start());
    EXPECT_EQ(program.Stop(), 1);
    program.FlushLog();
    EXPECT_NE(program.Err().find("Field \"button\" must be"), std::string::npos) << program.Err();
    EXPECT_NE(program.Err().find("nothing to run"), std::string::npos) << program.Err();
}

}  // namespace
