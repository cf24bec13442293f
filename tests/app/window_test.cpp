// The real program with its window: the sample's tree opens it through the window context and the
// Direct3D 9 driver, presents every frame, stores screenshots and takes keys and mouse motion, first on
// SDL's offscreen display and then on a real X server (Xvfb) driven by xdotool.
#include <cstdlib>

#include "xvfb_fixture.h"

// Last: its macros would otherwise reach the test framework's headers.
#include <X11/Xlib.h>

namespace {

/// The first location the sample builds: the main menu's.
constexpr const char* kLevel = "data/config/client/menu/init.cdr";
constexpr const char* kConverter = "data/config/client/converter.cdr";
constexpr const char* kBindings = "data/config/client/bindings.qlm";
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

/// Bound commands made visible in the log: "a" as a button (every state change, and the 0 sent when
/// the binding is made), the mouse's X axis as motion and "Print Screen" as a trigger for the
/// screenshot.
constexpr const char* kReportingBindings =
    "mapping { button \"Keyboard\" \"a\" \"a\"\n"
    "          motion \"Mouse\" \"X Axis\" \"pre_move_cursor_x\"\n"
    "          trigger \"Keyboard\" \"Print Screen\" \"store_next_screenshot\" }\n";
constexpr const char* kReportingConverter =
    "actor_type \"mod_core.dispatch\"\n"
    "actor_param { name \"converter_table\" ignore_unknown 1\n"
    "  entries { cmds \"store_next_screenshot\" targets \"io\" }\n"
    "          { cmds \"a\" targets \"root\" newcmd \"report_info\" newparam \"key a\" }\n"
    "          { cmds \"pre_move_cursor_x\" targets \"root\" newcmd \"report_info\" newparam \"mouse x\" }\n"
    "}\n";
constexpr const char* kKeyA = "Reporting user info: key a";
constexpr const char* kMouseX = "Reporting user info: mouse x";

constexpr const char* kOffscreen = "SDL_VIDEODRIVER=offscreen";

TEST_F(WindowTest, TheTreeOpensTheWindowPresentsAndStoresScreenshotsUnderTheNextFreeNumber) {
    REQUIRE_LOG_CONSOLE();
    // Numbers already taken are skipped, and the pictures there stay as they were.
    home.WriteFile("play/screenshot/shot0000.bmp", "taken");
    home.WriteFile("play/screenshot/shot0001.bmp", "taken too");
    const std::string screenshot = "targets \"io\" newcmd \"store_next_screenshot\"";
    InstallSample({{kLevel, CountdownLevel(5, true, {{2, screenshot}, {4, screenshot}})}, {kSampleFigure, kNoFigure}});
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

TEST_F(WindowTest, AnErrorShowsAsARedLineOfTheOverlayInTheBottomRightCorner) {
    REQUIRE_LOG_CONSOLE();
    // A field that the actor does not know is an error, reported at set-up.
    std::string level = CountdownLevel(5, true, {{3, "targets \"io\" newcmd \"store_next_screenshot\""}});
    level.insert(level.rfind('}'),
                 "  { type \"mod_core.switch\" param { target \"\" cmd_on \"\" cmd_off \"\" colour 3 } }\n");
    InstallSample({{kLevel, level}});
    const Ended ended = Run("error", {kOffscreen});
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 1) << "the error counts";
    EXPECT_NE(ended.err.find("colour"), std::string::npos) << ended.err;
    const Bmp bmp = ReadBmp(Shot(0));
    ASSERT_EQ(bmp.fault, "");
    if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
        fs::copy_file(Shot(0), fs::path(dir) / "overlay_error.bmp", fs::copy_options::overwrite_existing);
    }
    // Red glyphs, in lines of 16 pixels (at most the 4 that overlay.qlm keeps) from 4 pixels above the
    // bottom, ending 4 pixels in from the right; no such red anywhere else, whatever the scene shows.
    int red = 0;
    int elsewhere = 0;
    for (int row = 0; row < bmp.height; ++row) {
        for (int x = 0; x < bmp.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(row) * bmp.width + x) * 3;
            const bool isRed = bmp.bgr[at + 2] > 200 && bmp.bgr[at + 1] == 0 && bmp.bgr[at] == 0;
            const bool inLines = row >= 4 && row < 4 + 4 * 16 && x < bmp.width - 4;
            red += inLines && isRed;
            elsewhere += !inLines && isRed;
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_EQ(elsewhere, 0);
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

/// The sample with the reporting bindings and converter in its level package.
class XvfbWindowTest : public XvfbTest {
protected:
    /// Starts the program and waits until its window is there and its keyboard bound; answers the
    /// window's id.
    std::string StartReporting(const std::string& run, pid_t& pid) {
        // A level that draws nothing, so that a picture shows only the view port's clear.
        InstallSample({{kConverter, kReportingConverter},
                       {kBindings, kReportingBindings},
                       {kLevel, "actor_type \"mod_core.actor\"\nactor_param { }\n"},
                       {kSampleFigure, kNoFigure}});
        pid = StartOnDisplay(run);
        if (!WaitForCount(run, kKeyA, 1)) return "";
        return WaitForWindow();
    }
};

TEST_F(XvfbWindowTest, KeysAndMouseMotionReachTheirBoundCommands) {
    pid_t pid = 0;
    const std::string window = StartReporting("keys", pid);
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

TEST_F(XvfbWindowTest, LosingTheFocusReleasesHeldKeysOnce) {
    pid_t pid = 0;
    const std::string window = StartReporting("focus", pid);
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

TEST_F(XvfbWindowTest, AResizedWindowStillPresentsAndStoresItsPicture) {
    pid_t pid = 0;
    const std::string window = StartReporting("resize", pid);
    ASSERT_NE(window, "") << ReadAll(home.Path("resize.err"));
    Xdo("windowsize --sync " + window + " 400 300");
    EXPECT_NE(Shell(s_display, "xdotool getwindowgeometry " + window).find("400x300"), std::string::npos);
    Focus(window);
    // A screenshot is of the frame shown last: the program presents one at the new size in the frames
    // after the resize, which a busy machine may make late. Screenshots until one has the new size, for
    // up to a minute.
    Bmp bmp;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int number = 0; std::chrono::steady_clock::now() < deadline; ++number) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Xdo("key Print");
        char stored[64];
        std::snprintf(stored, sizeof stored, "Storing screenshot \"screenshot/shot%04d.bmp\".", number);
        ASSERT_TRUE(WaitForOutput("resize", stored, 20)) << stored;
        const auto whole = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do bmp = ReadBmp(Shot(number));
        while (!bmp.fault.empty() && std::chrono::steady_clock::now() < whole);
        if (bmp.fault.empty() && bmp.width == 400 && bmp.height == 300) break;
    }
    const Ended ended = Interrupt(pid, "resize");
    EXPECT_EQ(ended.code, 0) << ended.err;
    ASSERT_EQ(bmp.fault, "");
    // The picture is the last presented frame in back-buffer pixels. The view port asks for the client
    // size before it paints, so the back buffer has followed the window and the clear covers all of it.
    EXPECT_EQ(bmp.width, 400);
    EXPECT_EQ(bmp.height, 300);
    EXPECT_EQ(Colours(bmp), std::set<std::uint32_t>{0u});
}

TEST_F(XvfbWindowTest, ClosingTheWindowEndsWithZero) {
    pid_t pid = 0;
    const std::string window = StartReporting("close", pid);
    ASSERT_NE(window, "") << ReadAll(home.Path("close.err"));
    SendClose(s_display, window);
    const Ended ended = Wait(pid, "close", 30);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_TRUE(CrashReports().empty());
}

}  // namespace
