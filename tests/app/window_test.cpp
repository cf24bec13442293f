// The real program with its window: the sample's tree opens it through the window context and the
// Direct3D 9 driver, presents every frame, stores screenshots and takes keys and mouse motion, first on
// SDL's offscreen display and then on a real X server (Xvfb) driven by xdotool.
#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "velmora_fixture.h"

// Last: its macros would otherwise reach the test framework's headers.
#include <X11/Xlib.h>

namespace {

constexpr const char* kLevel = "data/config/client/level.cdr";
constexpr const char* kConverter = "data/config/client/converter.cdr";
constexpr const char* kStarted = "Starting main loop.";

/// A level that counts frames and, with quit, asks for "quit" in the last one; extra routes are
/// dispatch entry bodies sent in the frame of their number.
std::string CountdownLevel(int frames, bool quit, const std::multimap<int, std::string>& extra = {}) {
    std::string entries;
    for (int k = 1; k <= frames; ++k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        entries += "{ cmds " + tick + " targets " + tick + " newcmd \"deactivate\" }\n";
        if (k < frames) {
            entries += "{ cmds " + tick + " targets \"tick_" + std::to_string(k + 1) + "\" newcmd \"activate\" }\n";
        } else if (quit) {
            entries += "{ cmds " + tick + " targets \"dispatch\" newcmd \"quit\" }\n";
        }
        const auto [from, to] = extra.equal_range(k);
        for (auto it = from; it != to; ++it) entries += "{ cmds " + tick + " " + it->second + " }\n";
    }
    std::string level =
        "actor_type \"mod_core.group\"\nactor_param { children\n"
        "  { type \"mod_core.dispatch\" param { name \"countdown\" entries\n" +
        entries + "} }\n";
    // A tick woken by the one listed after it runs in the next frame.
    for (int k = frames; k >= 1; --k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        level += "  { type \"mod_core.onaction\" param { name " + tick + " target \"countdown\" cmd " + tick +
                 (k > 1 ? " activate_now 0" : "") + " } }\n";
    }
    return level + "}\n";
}

/// Bound commands made visible in the log: the default mapping binds "a" as a button (every state
/// change, and the 0 sent when the binding is made), the mouse's X axis as motion and "Print Screen"
/// as a trigger for the screenshot.
constexpr const char* kReportingConverter =
    "actor_type \"mod_core.dispatch\"\n"
    "actor_param { name \"converter_table\" ignore_unknown 1\n"
    "  entries { cmds \"store_next_screenshot\" targets \"io\" }\n"
    "          { cmds \"a\" targets \"root\" newcmd \"report_info\" newparam \"key a\" }\n"
    "          { cmds \"pre_move_cursor_x\" targets \"root\" newcmd \"report_info\" newparam \"mouse x\" }\n"
    "}\n";
constexpr const char* kKeyA = "Reporting user info: key a";
constexpr const char* kMouseX = "Reporting user info: mouse x";

/// A screenshot file read back: the layout of a 24-bit, bottom-up, uncompressed BMP checked field by
/// field, and its pixels as blue, green, red without the row padding.
struct Bmp {
    std::string fault;  // empty for a well-formed file
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

Bmp Faulty(std::string why) {
    Bmp bmp;
    bmp.fault = std::move(why);
    return bmp;
}

Bmp ReadBmp(const std::string& path) {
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
std::set<std::uint32_t> Colours(const Bmp& bmp) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < bmp.bgr.size(); i += 3) {
        colours.insert(std::uint32_t(bmp.bgr[i + 2]) << 16 | std::uint32_t(bmp.bgr[i + 1]) << 8 | bmp.bgr[i]);
    }
    return colours;
}

class WindowTest : public VelmoraTest {
protected:
    WindowTest() { home.MakeDir("play/screenshot"); }

    std::string Shot(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "play/screenshot/shot%04d.bmp", number);
        return home.Path(name);
    }
};

constexpr const char* kOffscreen = "SDL_VIDEODRIVER=offscreen";

TEST_F(WindowTest, TheTreeOpensTheWindowPresentsAndStoresScreenshotsUnderTheNextFreeNumber) {
    REQUIRE_LOG_CONSOLE();
    // Numbers already taken are skipped, and the pictures there stay as they were.
    home.WriteFile("play/screenshot/shot0000.bmp", "taken");
    home.WriteFile("play/screenshot/shot0001.bmp", "taken too");
    const std::string screenshot = "targets \"io\" newcmd \"store_next_screenshot\"";
    InstallSample({{kLevel, CountdownLevel(5, true, {{2, screenshot}, {4, screenshot}})}});
    const Ended ended = Run("shots", {kOffscreen});
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_NE(ended.out.find("GfxDrvKind: \"D3D v0x900"), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("Storing screenshot \"screenshot/shot0002.bmp\"."), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("Storing screenshot \"screenshot/shot0003.bmp\"."), std::string::npos) << ended.out;
    EXPECT_EQ(ReadAll(Shot(0)), "taken");
    EXPECT_EQ(ReadAll(Shot(1)), "taken too");
    EXPECT_FALSE(fs::exists(Shot(4)));
    for (int number : {2, 3}) {
        const Bmp bmp = ReadBmp(Shot(number));
        ASSERT_EQ(bmp.fault, "") << number;
        // The sample's window is 800 by 600: rows of 2400 bytes, so 1,440,054 bytes in all.
        EXPECT_EQ(bmp.width, 800);
        EXPECT_EQ(bmp.height, 600);
        EXPECT_EQ(fs::file_size(Shot(number)), 1440054u);
        // The view port clears each frame to black and the scene holds nothing to draw.
        EXPECT_EQ(Colours(bmp), std::set<std::uint32_t>{0u}) << number;
    }
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(WindowTest, TheSampleRunsUntilInterruptedAndThenShutsDownRegularly) {
    REQUIRE_LOG_CONSOLE();
    InstallSample();
    const pid_t pid = Start("sigint", {kOffscreen});
    ASSERT_TRUE(WaitForOutput("sigint", kStarted));
    // A few seconds of frames: the sample does not end by itself.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the sample ended by itself";
    kill(pid, SIGINT);
    const Ended ended = Wait(pid, "sigint");
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    const auto signal = ended.out.find("Quit signal received.");
    const auto done = ended.out.find("Regular shutdown completed.");
    EXPECT_TRUE(signal != std::string::npos && signal < done) << ended.out;
}

TEST_F(WindowTest, WithoutADisplayTheProgramSaysSoAndEndsWithOne) {
    InstallSample();
    // No DISPLAY reaches the program: the X11 driver cannot open, and a driver name that does not
    // exist fails the same way.
    for (const char* driver : {"SDL_VIDEODRIVER=x11", "SDL_VIDEODRIVER=no_such_driver"}) {
        const Ended ended = Run("nodisplay", {driver});
        EXPECT_TRUE(ended.exited) << driver;
        EXPECT_EQ(ended.code, 1) << driver;
        EXPECT_NE(ended.err.find("Velmora: No usefull screenmodes found or not correct DirectX version. Aborting."),
                  std::string::npos)
            << driver << "\n"
            << ended.err;
        EXPECT_TRUE(CrashReports().empty()) << driver;
    }
}

/// Runs a command, with the display given, and answers its standard output.
std::string Shell(const std::string& display, const std::string& command) {
    const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

/// The id of the display's root window, as xdotool takes window ids.
std::string RootWindowId(const std::string& display) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return "";
    const std::string id = std::to_string(XDefaultRootWindow(x));
    XCloseDisplay(x);
    return id;
}

/// What a window manager sends when the player closes the window.
void SendClose(const std::string& display, const std::string& window) {
    ::Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
}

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

    /// Starts the sample with the reporting converter and a level that draws nothing (so that a picture
    /// shows only the view port's clear) and waits until its window, found by its class, is there and
    /// its keyboard bound; answers the window's id.
    std::string StartOnDisplay(const std::string& run, pid_t& pid) {
        InstallSample(
            {{kConverter, kReportingConverter}, {kLevel, "actor_type \"mod_core.actor\"\nactor_param { }\n"}});
        pid = Start(run, {"DISPLAY=" + s_display, std::string("LSAN_OPTIONS=suppressions=") + VELMORA_X11_LEAKS});
        if (!WaitForCount(run, kKeyA, 1)) return "";
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            const std::string found = Shell(s_display, "xdotool search --class '^vorak3d_gfx$'");
            if (!found.empty()) return found.substr(0, found.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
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

TEST_F(XvfbTest, KeysAndMouseMotionReachTheirBoundCommands) {
    pid_t pid = 0;
    const std::string window = StartOnDisplay("keys", pid);
    ASSERT_NE(window, "") << ReadAll(home.Path("keys.err"));
    Focus(window);
    Xdo("key a");
    EXPECT_TRUE(WaitForCount("keys", kKeyA, 3, 20)) << "a press and a release after the 0 of the binding";
    for (int i = 0; i < 5; ++i) Xdo("mousemove_relative 7 0");
    EXPECT_TRUE(WaitForCount("keys", kMouseX, 1, 20));
    Xdo("key Print");
    EXPECT_TRUE(WaitForOutput("keys", "Storing screenshot \"screenshot/shot0000.bmp\".", 20));
    const Ended ended = Interrupt(pid, "keys");
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(Count(ended.out, kKeyA), 3) << "no repeats, no stray releases";
    const Bmp bmp = ReadBmp(Shot(0));
    EXPECT_EQ(bmp.fault, "");
}

TEST_F(XvfbTest, LosingTheFocusReleasesHeldKeysOnce) {
    pid_t pid = 0;
    const std::string window = StartOnDisplay("focus", pid);
    ASSERT_NE(window, "") << ReadAll(home.Path("focus.err"));
    Focus(window);
    Xdo("keydown a");
    ASSERT_TRUE(WaitForCount("focus", kKeyA, 2, 20));
    // Held for a while: no release comes while the frames go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(CountInOutput("focus", kKeyA), 2);
    // With the focus on the root, keys go to the window under the pointer: the pointer leaves first.
    Xdo("mousemove 1000 750");
    Xdo("windowfocus " + RootWindowId(s_display));
    EXPECT_TRUE(WaitForCount("focus", kKeyA, 3, 20)) << "the held key released on losing the focus";
    // Letting go of the key afterwards changes nothing more.
    Xdo("keyup a");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Ended ended = Interrupt(pid, "focus");
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(Count(ended.out, kKeyA), 3) << ended.out;
}

TEST_F(XvfbTest, AResizedWindowStillPresentsAndStoresItsPicture) {
    pid_t pid = 0;
    const std::string window = StartOnDisplay("resize", pid);
    ASSERT_NE(window, "") << ReadAll(home.Path("resize.err"));
    Xdo("windowsize --sync " + window + " 400 300");
    EXPECT_NE(Shell(s_display, "xdotool getwindowgeometry " + window).find("400x300"), std::string::npos);
    Focus(window);
    // A screenshot is of the frame shown last: give the program time to present one at the new size.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Xdo("key Print");
    EXPECT_TRUE(WaitForOutput("resize", "Storing screenshot \"screenshot/shot0000.bmp\".", 20));
    const Ended ended = Interrupt(pid, "resize");
    EXPECT_EQ(ended.code, 0) << ended.err;
    const Bmp bmp = ReadBmp(Shot(0));
    ASSERT_EQ(bmp.fault, "");
    // The picture is the last presented frame in back-buffer pixels. The view port asks for the client
    // size before it paints, so the back buffer has followed the window and the clear covers all of it.
    EXPECT_EQ(bmp.width, 400);
    EXPECT_EQ(bmp.height, 300);
    EXPECT_EQ(Colours(bmp), std::set<std::uint32_t>{0u});
}

TEST_F(XvfbTest, ClosingTheWindowEndsWithZero) {
    pid_t pid = 0;
    const std::string window = StartOnDisplay("close", pid);
    ASSERT_NE(window, "") << ReadAll(home.Path("close.err"));
    SendClose(s_display, window);
    const Ended ended = Wait(pid, "close", 30);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_TRUE(CrashReports().empty());
}

}  // namespace
