// The real program in a window of a real X server: an Xvfb of the suite's own, driven by xdotool, and
// the screenshots the program stores read back as pictures.
#pragma once

#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "screenshot.h"
#include "velmora_fixture.h"

namespace {

/// A screenshot file read back: the layout of a 24-bit, bottom-up, uncompressed BMP checked field by
/// field, and its pixels as blue, green, red without the row padding.
struct Bmp : Shot {
    std::string fault;  // empty for a well-formed file
};

inline std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

inline Bmp Faulty(std::string why) {
    Bmp bmp;
    bmp.fault = std::move(why);
    return bmp;
}

inline Bmp ReadBmp(const std::string& path) {
    Bmp bmp;
    const std::string b = ReadAll(path);
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return Faulty("no BMP header");
    bmp.width = static_cast<std::int32_t>(Le(b, 18, 4));
    bmp.height = static_cast<std::int32_t>(Le(b, 22, 4));
    if (bmp.width <= 0 || bmp.height <= 0) return Faulty("not a bottom-up picture");
    const std::size_t stride = (static_cast<std::size_t>(bmp.width) * 3 + 3) / 4 * 4;
    const std::size_t image = stride * static_cast<std::size_t>(bmp.height);
    if (Le(b, 2, 4) != b.size() || b.size() != 54 + image) return Faulty("size " + std::to_string(b.size()));
    if (Le(b, 10, 4) != 54 || Le(b, 14, 4) != 40) return Faulty("offset or header size");
    if (Le(b, 26, 2) != 1 || Le(b, 28, 2) != 24 || Le(b, 30, 4) != 0) return Faulty("planes, depth or compression");
    if (Le(b, 34, 4) != image && Le(b, 34, 4) != 0) return Faulty("image size field");
    for (int y = 0; y < bmp.height; ++y) {
        const std::size_t row = 54 + stride * static_cast<std::size_t>(y);
        bmp.bgr.insert(bmp.bgr.end(), b.begin() + row, b.begin() + row + bmp.width * 3);
        for (std::size_t pad = row + bmp.width * 3; pad < row + stride; ++pad) {
            if (b[pad] != 0) return Faulty("row padding not zero");
        }
    }
    return bmp;
}

/// The distinct colours of the picture, each as 0xRRGGBB.
inline std::set<std::uint32_t> Colours(const Bmp& bmp) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < bmp.bgr.size(); i += 3) {
        colours.insert(std::uint32_t(bmp.bgr[i + 2]) << 16 | std::uint32_t(bmp.bgr[i + 1]) << 8 | bmp.bgr[i]);
    }
    return colours;
}

/// Runs a command, with the display given, and answers its standard output.
inline std::string Shell(const std::string& display, const std::string& command) {
    const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

class WindowTest : public VelmoraTest {
protected:
    WindowTest() { home.MakeDir("play/screenshot"); }

    std::string Shot(int number) const {
        char name[48];
        std::snprintf(name, sizeof name, "play/screenshot/shot%04d.bmp", number);
        return home.Path(name);
    }
};

/// An X server of its own for the suite; the suite is skipped when none can start.
class XvfbTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        VelmoraTest::SetUpTestSuite();
        int fds[2];
        if (pipe(fds) != 0) return;
        s_server = fork();
        if (s_server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            freopen("/dev/null", "w", stderr);
            // No auto-repeat: a key held while the window has no focus would still reach it as new
            // presses, since without a window manager the window under the pointer gets the keys.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                  "-r", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) s_display = ":" + number;
    }
    static void TearDownTestSuite() {
        if (s_server > 0) {
            kill(s_server, SIGTERM);
            waitpid(s_server, nullptr, 0);
        }
        s_server = -1;
        s_display.clear();
        VelmoraTest::TearDownTestSuite();
    }
    void SetUp() override {
        if (s_display.empty()) GTEST_SKIP() << "Xvfb could not start";
        REQUIRE_LOG_CONSOLE();
    }

    /// Waits until the program's window, found by its class, is there; answers its id, or "" after
    /// 20 seconds.
    std::string WaitForWindow() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            const std::string found = Shell(s_display, "xdotool search --class '^vorak3d_gfx$'");
            if (!found.empty()) return found.substr(0, found.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
    /// Starts the program on the suite's display.
    pid_t StartOnDisplay(const std::string& run) {
        return Start(run, {"DISPLAY=" + s_display,
                           std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + VELMORA_X11_LEAKS});
    }
    void Xdo(const std::string& args) { Shell(s_display, "xdotool " + args); }
    /// Without a window manager nobody gives the window the focus, which the mouse needs.
    void Focus(const std::string& window) {
        Xdo("windowfocus --sync " + window);
        Xdo("mousemove --window " + window + " 100 100");
    }
    Ended Interrupt(pid_t pid, const std::string& run) {
        kill(pid, SIGINT);
        return Wait(pid, run);
    }

    static inline pid_t s_server = -1;
    static inline std::string s_display;
};

}  // namespace
