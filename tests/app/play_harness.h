// The real program played as a player plays it, from a table: each row says what to press (keys tapped
// or held, the mouse moved or clicked at a picture position, the program started) and what must then be
// seen (a line in the program's log, a test of a screenshot, a test of the run's files or its recorded
// sound, the program's end), with a name, a deadline and the name a screenshot is kept under. The
// runner plays the rows in order against a suite's Xvfb (xvfb_fixture.h): it polls the log and the
// screen until what the row awaits holds or its deadline passes, so a loaded machine makes a play
// slower, never a failure. A row may be pressed again on every poll until it holds (a key held in steps
// until the doorway reads open). The first row that fails ends the play, reported with its name, what it
// awaited and the tail of the log; the rows after it are not played.
//
// The rows are data: the tests that a row names are plain named functions, so a longer story is more
// rows appended to a table. With VORAK_SHOT_DIR set, each row's kept screenshot is copied there as
// "<prefix>_<shot>.bmp" (.ci/play_sample keeps them as PNG files).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "sound_check.h"
#include "xvfb_fixture.h"

namespace {

/// A rectangle of the picture, in pixels from its top left corner.
struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How a picture is measured, over a region of it

inline int Count(const Bmp& bmp, Region r, bool (*test)(const std::array<int, 3>&)) {
    return bmp.Count(r.x, r.y, r.x + r.width, r.y + r.height, test);
}
/// The mean colour, as red, green, blue.
inline std::array<double, 3> MeanColour(const Bmp& bmp, Region r) {
    return bmp.Mean(r.x, r.y, r.x + r.width, r.y + r.height);
}
inline double Brightness(const Bmp& bmp, Region r) {
    const auto mean = MeanColour(bmp, r);
    return (mean[0] + mean[1] + mean[2]) / 3.0;
}
inline double Brightness(const Bmp& bmp) {
    return Brightness(bmp, {0, 0, bmp.width, bmp.height});
}
/// The spread of the pixels' brightness over the region: near 0 for a flat box, large for a picture.
inline double Spread(const Bmp& bmp, Region r) {
    double sum = 0;
    double squares = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const auto c = bmp.At(x, y);
            const double v = (c[0] + c[1] + c[2]) / 3.0;
            sum += v;
            squares += v * v;
        }
    }
    const double n = double(r.width) * r.height;
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}
/// The pixels of the region where the two pictures differ by more than the tolerance in a channel.
inline int DifferingPixels(const Bmp& a, const Bmp& b, Region r, int tolerance) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const auto p = a.At(x, y);
            const auto q = b.At(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(p[c] - q[c]) > tolerance;
            count += differs;
        }
    }
    return count;
}

/// What a row sends to the program.
enum class Send {
    Nothing,
    Start,  // the program started anew on the display, its window found, sized as the play says, focused
    Tap,    // the keys tapped in order, each read and acted on before the next
    Hold,   // the keys pressed together for `ms`, then released
    Move,   // the pointer moved to (x, y) of the picture
    Click,  // the pointer moved to (x, y) of the picture and the left button clicked there
};

struct Press {
    Send send = Send::Nothing;
    const char* keys = "";  // xdotool's key names, separated by spaces
    int ms = 0;             // Hold: how long the keys stay down
    int x = 0;
    int y = 0;
    /// Sent again after each `everyMs` until what the row awaits holds (0: after each single look).
    bool repeat = false;
    int everyMs = 0;
};

constexpr Press Start() {
    return {.send = Send::Start};
}
constexpr Press Tap(const char* keys) {
    return {.send = Send::Tap, .keys = keys};
}
constexpr Press Hold(const char* keys, int ms) {
    return {.send = Send::Hold, .keys = keys, .ms = ms};
}
/// Nothing pressed for `ms`: the play lets the program run on (a voiced line spoken to its end).
constexpr Press Wait(int ms) {
    return {.send = Send::Hold, .ms = ms};
}
constexpr Press Move(int x, int y) {
    return {.send = Send::Move, .x = x, .y = y};
}
constexpr Press Click(int x, int y) {
    return {.send = Send::Click, .x = x, .y = y};
}
/// The press, sent again every `everyMs` (0: after each look) until what its row awaits holds.
constexpr Press Again(Press press, int everyMs = 0) {
    press.repeat = true;
    press.everyMs = everyMs;
    return press;
}

class PlayRun;

/// A test of a screenshot, named for what it awaits; it may compare with the screenshots kept earlier.
struct ScreenTest {
    const char* what;
    bool (*holds)(const Bmp& shot, const PlayRun& run);
};
/// A test of the run itself: its files, its recorded sound.
struct RunTest {
    const char* what;
    bool (*holds)(const PlayRun& run);
};

/// What must be seen for a row to pass; all that it names must hold at once.
struct Sight {
    const char* log = nullptr;           // a line of the log that appears after the row began
    const ScreenTest* screen = nullptr;  // a screenshot taken after the log line, as a player sees it
    const RunTest* check = nullptr;
    /// The program ends: exit code 0, nothing on its error output, its regular shutdown logged and no
    /// crash report.
    bool ends = false;
};

struct PlayStep {
    const char* name;
    Press press;
    Sight see;
    int seconds = 60;            // the deadline, generous: a loaded machine draws few frames
    const char* shot = nullptr;  // the name the row's last screenshot is kept under
};

/// What a row's tests may look at: the screenshots kept so far, the sound recorded so far and how much
/// of it there was when each row passed, and the player's folder.
class PlayRun {
public:
    /// The screenshot kept under the name; an empty picture before it was taken.
    const Bmp& Kept(const std::string& shot) const {
        const auto found = m_kept.find(shot);
        return found == m_kept.end() ? m_none : found->second;
    }
    /// The seconds recorded when the row of the name, or the row that kept the shot of the name,
    /// passed (in the run of that row; the last such row); -1 before.
    double HeardAt(const std::string& rowOrShot) const {
        const auto found = m_heardAt.find(rowOrShot);
        return found == m_heardAt.end() ? -1 : found->second;
    }
    /// The screenshot the row looked at before the one being tested; an empty picture at its first look.
    const Bmp& Previous() const { return m_previous; }
    /// What the current program's sound recording holds so far, from the seconds given on (nothing
    /// without a recording).
    sound_check::Recording Heard(double fromSeconds = 0) const {
        return m_recording.empty() ? sound_check::Recording{}
                                   : sound_check::ReadWave(m_recording, fromSeconds).value_or(sound_check::Recording{});
    }
    /// How many seconds the current program's recording holds so far, told by its header and its size.
    double RecordedSeconds() const { return Heard(std::numeric_limits<double>::max()).Seconds(); }
    /// A path in the player's folder, where the program runs.
    std::string PlayerFile(const std::string& name) const { return m_playDir + "/" + name; }

private:
    friend class PlayTest;

    std::map<std::string, Bmp> m_kept;
    Bmp m_none;
    Bmp m_previous;
    std::map<std::string, double> m_heardAt;
    std::string m_recording;
    std::string m_playDir;
};

/// The suite's fixture for a play: `Play` runs tables of rows, one after the other. Each start of the program is a run
/// of its own,
/// "<prefix>1", "<prefix>2", ..., with its own log and, when the play records sound, its own recording.
class PlayTest : public XvfbTest {
protected:
    /// How the play looks at the program: the picture's size (the stored preferences' window) and the
    /// prefix of its runs and kept screenshots.
    struct Setup {
        std::string prefix = "play";
        int width = 800;
        int height = 600;
        bool recordSound = false;
    };

    void TearDown() override {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    /// Plays the rows of the tables in order, as one play; false, with the failed row reported, at the
    /// first that does not pass.
    bool Play(const Setup& setup, std::initializer_list<std::span<const PlayStep>> tables) {
        m_setup = setup;
        m_run.m_playDir = home.Path("play");
        for (const std::span<const PlayStep> table : tables) {
            for (const PlayStep& step : table) {
                if (!PlayRow(step)) return false;
            }
        }
        return true;
    }

    /// The current run's log, as far as it goes.
    std::string Log() const { return ReadAll(home.Path(m_runName + ".out")); }
    /// The process of the current run; -1 once it has been seen to end. A play that kills it finds it
    /// ended at the next look or start.
    pid_t Program() const { return m_pid; }

private:
    using Clock = std::chrono::steady_clock;

    bool PlayRow(const PlayStep& step) {
        m_failure.clear();
        m_logFrom = Log().size();
        m_looked = {};
        m_run.m_previous = {};
        const auto deadline = m_deadline = Clock::now() + std::chrono::seconds(step.seconds);
        bool seen = false;
        while (!seen && m_failure.empty() && Clock::now() < deadline) {
            if (!SendPress(step.press)) break;
            if (step.press.send == Send::Start) m_logFrom = 0;
            const auto lookUntil =
                step.press.repeat ? std::min(deadline, Clock::now() + std::chrono::milliseconds(step.press.everyMs))
                                  : deadline;
            do {
                seen = Seen(step);
                if (seen || !m_failure.empty()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } while (Clock::now() < lookUntil);
            if (!step.press.repeat) break;
        }
        if (seen) {
            const double heard = m_run.RecordedSeconds();
            m_run.m_heardAt[step.name] = heard;
            if (step.shot != nullptr) {
                Keep(step.shot, m_lastShot);
                m_run.m_heardAt[step.shot] = heard;
            }
            return true;
        }
        if (step.shot != nullptr && !m_lastShot.bgr.empty()) Keep(step.shot, m_lastShot);
        ADD_FAILURE() << Report(step);
        return false;
    }

    /// What went wrong with the row, what it awaited and how the program's log and error output end.
    std::string Report(const PlayStep& step) const {
        std::ostringstream out;
        out << "step \"" << step.name << "\" failed";
        if (!m_failure.empty()) out << ": " << m_failure;
        out << "\n  awaited within " << step.seconds << " s:";
        if (step.see.log != nullptr) out << "\n    the log line " << step.see.log;
        if (step.see.screen != nullptr) out << "\n    on screen: " << step.see.screen->what;
        if (step.see.check != nullptr) out << "\n    " << step.see.check->what;
        if (step.see.ends) out << "\n    the program's regular end";
        if (!m_lastShot.fault.empty()) out << "\n  the last screenshot: " << m_lastShot.fault;
        out << "\n  the log of " << m_runName << " ends, without its screenshots' lines:\n" << Tail(Log(), 30);
        const std::string err = ReadAll(home.Path(m_runName + ".err"));
        if (!err.empty()) out << "\n  its error output ends:\n" << Tail(err, 15, {});
        return out.str();
    }
    /// The last lines of the text; the lines of the screenshots that the play takes all the time are
    /// left out, or a tail would hold nothing else.
    static std::string Tail(const std::string& text, std::size_t lines, std::string_view leaveOut = kStoring) {
        std::vector<std::string> kept;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!leaveOut.empty() && line.starts_with(leaveOut)) continue;
            kept.push_back(std::move(line));
            if (kept.size() > lines) kept.erase(kept.begin());
        }
        std::string tail;
        for (const std::string& line : kept) tail += line + "\n";
        return tail;
    }

    // Sending

    bool SendPress(const Press& press) {
        switch (press.send) {
            case Send::Nothing: return true;
            case Send::Start: return StartProgram();
            case Send::Tap: return TapKeys(press.keys);
            case Send::Hold:
                if (*press.keys != '\0') Xdo(std::string("keydown ") + press.keys);
                // The length of the press is what is sent, not what is awaited.
                std::this_thread::sleep_for(std::chrono::milliseconds(press.ms));
                if (*press.keys != '\0') Xdo(std::string("keyup ") + press.keys);
                return true;
            case Send::Move: Xdo(PointerAt(press)); return true;
            case Send::Click: Xdo(PointerAt(press) + " click 1"); return true;
        }
        return true;
    }
    std::string PointerAt(const Press& press) const {
        return "mousemove --sync --window " + m_window + " " + std::to_string(press.x) + " " + std::to_string(press.y);
    }
    /// Each key in a frame of its own, and what it asked for done before the next is sent, however slow
    /// the frames are: a screen that a key opens is opened in the frame after the one that read it, so
    /// two frames are drawn (each a screenshot stored once its Print Screen was read) after each key.
    static constexpr int kFramesAfterKey = 2;
    bool TapKeys(const std::string& keys) {
        std::istringstream names(keys);
        for (std::string key; names >> key;) {
            Xdo("key " + key);
            for (int frame = 0; frame < kFramesAfterKey; ++frame) {
                if (!Screenshot()) {
                    // A key may end the program; whether it should have is for the row's sight to say.
                    if (StillRunning()) return false;
                    m_failure.clear();
                    return true;
                }
                fs::remove(m_lastFile);
            }
        }
        return true;
    }
    /// A new run of the program on the display: its window found and checked for the play's size, and
    /// focused, with the pointer back where it was, since the mouse turns the figure.
    bool StartProgram() {
        if (StillRunning()) {
            m_failure = "the program of " + m_runName + " still runs";
            return false;
        }
        m_endStatus.reset();
        m_runName = m_setup.prefix + std::to_string(++m_starts);
        m_run.m_recording = m_setup.recordSound ? RecordingOf(m_runName) : "";
        m_pid = StartOnDisplay(m_runName, m_setup.recordSound ? RecordSound(m_runName) : std::vector<std::string>{});
        m_window = WindowOfSize(m_setup.width, m_setup.height);
        if (m_window.empty()) {
            m_failure = "no window of " + std::to_string(m_setup.width) + " x " + std::to_string(m_setup.height) +
                        ", only:\n" + m_windowsSeen;
            return false;
        }
        const std::string pointer = Shell(s_display, "xdotool getmouselocation --shell");
        const auto coordinate = [&](const char* name) {
            const std::size_t at = pointer.find(name);
            return at == std::string::npos ? std::string("0") : pointer.substr(at + 2, pointer.find('\n', at) - at - 2);
        };
        Focus(m_window);
        Xdo("mousemove --sync " + coordinate("X=") + " " + coordinate("Y="));
        return true;
    }

    /// The program's window, found by its class, once it has the size given: the first window it
    /// makes may go, and the one that stays takes the size of the stored preferences. "" when none has
    /// within a minute or the program ended.
    std::string WindowOfSize(int width, int height) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < limit && StillRunning()) {
            std::istringstream found(Shell(s_display, "xdotool search --class '^vorak3d_gfx$'"));
            m_windowsSeen.clear();
            for (std::string window; std::getline(found, window);) {
                const std::string geometry = Shell(s_display, "xdotool getwindowgeometry " + window);
                if (geometry.find(size) != std::string::npos) return window;
                m_windowsSeen += geometry;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    // Seeing

    bool Seen(const PlayStep& step) {
        const Sight& see = step.see;
        if (see.log != nullptr && Log().find(see.log, m_logFrom) == std::string::npos) return false;
        if (see.ends) return Ended();
        if (see.check != nullptr && !see.check->holds(m_run)) return false;
        if (see.screen == nullptr && step.shot == nullptr) return true;
        m_run.m_previous = std::move(m_looked);
        if (!Screenshot()) return false;
        m_looked = m_lastShot;
        if (m_lastShot.width != m_setup.width || m_lastShot.height != m_setup.height) {
            m_failure =
                "a screenshot of " + std::to_string(m_lastShot.width) + " x " + std::to_string(m_lastShot.height);
            return false;
        }
        return see.screen == nullptr || see.screen->holds(m_lastShot, m_run);
    }
    /// Whether the program still runs; once it has ended, its status is kept for `Ended`.
    bool StillRunning() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_pid = -1;
        m_endStatus = status;
        return false;
    }
    /// Whether the program has ended; once it has, whether it ended as it should.
    bool Ended() {
        if (StillRunning()) return false;
        if (!m_endStatus) {
            m_failure = "no program was started";
            return false;
        }
        const int status = *m_endStatus;
        const std::string err = ReadAll(home.Path(m_runName + ".err"));
        if (!WIFEXITED(status)) {
            m_failure = "killed by signal " + std::to_string(WTERMSIG(status));
        } else if (WEXITSTATUS(status) != 0) {
            m_failure = "exit code " + std::to_string(WEXITSTATUS(status)) + " (an error reported anywhere makes it 1)";
        } else if (!err.empty()) {
            m_failure = "something on the error output";
        } else if (Log().find("Regular shutdown completed.") == std::string::npos) {
            m_failure = "no regular shutdown logged";
        } else if (!CrashReports().empty()) {
            m_failure = "a crash report";
        }
        return m_failure.empty();
    }
    /// Print Screen, and the screenshot the program stores for it read back whole into `m_lastShot`. The
    /// program takes the next free name, which its log line tells. A level that loads holds the frames,
    /// and so the screenshot, back: it may come as late as the row's deadline.
    bool Screenshot() {
        const std::size_t from = Log().size();
        Xdo("key Print");
        const auto limit = std::max(m_deadline, Clock::now() + std::chrono::seconds(10));
        std::size_t at = std::string::npos;
        std::string log;
        while (Clock::now() < limit && (at = (log = Log()).find(kStoring, from)) == std::string::npos) {
            if (!StillRunning()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (at == std::string::npos || log.find("\".", at + kStoring.size()) == std::string::npos) {
            m_failure = StillRunning() ? "no screenshot stored for Print Screen" : "the program ended";
            return false;
        }
        const std::size_t nameAt = at + kStoring.size();
        const std::string file = home.Path("play/" + log.substr(nameAt, log.find("\".", nameAt) - nameAt));
        m_lastShot = ReadBmp(file);
        while (!m_lastShot.fault.empty() && Clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_lastShot = ReadBmp(file);
        }
        if (!m_lastShot.fault.empty()) {
            m_failure = "the screenshot " + file + ": " + m_lastShot.fault;
            return false;
        }
        m_lastFile = file;
        return true;
    }
    void Keep(const std::string& shot, const Bmp& bmp) {
        m_run.m_kept[shot] = bmp;
        if (const char* dir = std::getenv("VORAK_SHOT_DIR"); dir != nullptr && *dir != '\0' && fs::exists(m_lastFile)) {
            fs::copy_file(m_lastFile, fs::path(dir) / (m_setup.prefix + "_" + shot + ".bmp"),
                          fs::copy_options::overwrite_existing);
        }
    }

    static constexpr std::string_view kStoring = "Storing screenshot \"";

    Setup m_setup;
    PlayRun m_run;
    Clock::time_point m_deadline;
    std::string m_runName;
    std::string m_window;
    std::string m_windowsSeen;
    std::string m_failure;
    std::size_t m_logFrom = 0;
    Bmp m_lastShot;
    Bmp m_looked;  // the row's last look, which the next look's tests see as the previous
    std::string m_lastFile;
    int m_starts = 0;
    pid_t m_pid = -1;
    std::optional<int> m_endStatus;
};

}  // namespace
