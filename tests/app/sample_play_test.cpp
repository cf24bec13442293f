// The sample played as CI plays it: the real program with the sample's own packs, in a window of an
// X server, driven by xdotool as a player drives it. It opens at the configured size on the main
// menu, starts a new game with Return, takes keys, shows the frame time on F1, stores screenshots on
// Print Screen, walks to the door on W and ends with exit code 0 when quit from the in-game menu
// (Escape), with no error logged. With VORAK_SHOT_DIR set the screenshots are
// copied there (.ci/play_sample keeps them as PNG files).
#include <cstdlib>

#include "xvfb_fixture.h"

namespace {

/// The first binding the input configuration makes for the keyboard when it is found; the others
/// follow in the same frame, before any key is read.
constexpr const char* kKeysBound = "Binding mode \"trigger\" event \"Escape\" to command \"Escape\".";

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// Where the overlay draws: its lines end 4 pixels in from the bottom right corner, 16 pixels high.
constexpr Region kOverlayCorner{kWidth - 124, kHeight - 28, 124, 28};
/// With the figure a few metres from the door, the camera behind it sees the doorway in the middle
/// of the picture, above the figure's head, and the courtyard's west wall to the left of it.
constexpr Region kDoorway{kWidth / 2 - 20, 228, 40, 34};
constexpr Region kWallBeside{290, 240, 40, 40};

/// The pixels of the region that are nearly white, as the overlay's text is.
int WhitePixels(const Bmp& bmp, Region r) {
    return bmp.Count(r.x, r.y, r.x + r.width, r.y + r.height,
                     [](const std::array<int, 3>& c) { return c[0] >= 200 && c[1] >= 200 && c[2] >= 200; });
}

/// The mean colour of the region, as red, green, blue.
std::array<double, 3> MeanColour(const Bmp& bmp, Region r) {
    return bmp.Mean(r.x, r.y, r.x + r.width, r.y + r.height);
}

/// Whether the doorway shows the side room, lit by its lantern: brighter than the wall beside it, and
/// not the door's wood, which is orange-brown (blue below half its red).
bool DoorwayOpen(const Bmp& bmp) {
    const auto doorway = MeanColour(bmp, kDoorway);
    const auto wall = MeanColour(bmp, kWallBeside);
    return doorway[0] > wall[0] + 20 && doorway[2] > 0.5 * doorway[0];
}

/// The pixels of the region where the two pictures differ by more than the tolerance in a channel.
int DifferingPixels(const Bmp& a, const Bmp& b, Region r, int tolerance) {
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

class SamplePlayTest : public XvfbTest {
protected:
    Bmp TakeShot(const std::string& keepAs) { return XvfbTest::TakeShot(kRun, "play_" + keepAs); }
    /// Screenshots a while apart until one shows what is expected, for at most the seconds given;
    /// answers the last. A key takes effect in the frame that reads it, and a busy machine may present
    /// few frames: the deadline is generous, and a picture that comes sooner ends the wait sooner.
    template <class Shows>
    Bmp ShotShowing(const std::string& keepAs, Shows shows, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        Bmp bmp;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            bmp = TakeShot(keepAs);
            if (bmp.fault.empty() && bmp.width == kWidth && bmp.height == kHeight && shows(bmp)) break;
        } while (std::chrono::steady_clock::now() < deadline);
        return bmp;
    }

    /// A run that a failed check left behind ends with the test.
    void TearDown() override {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    static constexpr const char* kRun = "play";
    pid_t m_pid = -1;
};

TEST_F(SamplePlayTest, APlayerSeesTheFrameTimeWalksToTheDoorAndQuitsThroughTheMenu) {
    InstallSample();
    const pid_t pid = m_pid = StartOnDisplay(kRun);
    ASSERT_TRUE(WaitForOutput(kRun, kKeysBound, 60)) << ReadAll(home.Path("play.err"));
    const std::string window = WaitForWindow();
    ASSERT_NE(window, "");
    EXPECT_NE(Shell(s_display, "xdotool getwindowgeometry " + window).find("800x600"), std::string::npos)
        << "the size display.qlm configures";
    // Focusing moves the pointer into the window, and the mouse turns the figure: the pointer goes
    // back to where it was at once, so that the figure faces the door again before it walks.
    const std::string pointer = Shell(s_display, "xdotool getmouselocation --shell");
    Focus(window);
    const auto coordinate = [&](const char* name) {
        const std::size_t at = pointer.find(name);
        return at == std::string::npos ? std::string("0") : pointer.substr(at + 2, pointer.find('\n', at) - at - 2);
    };
    Xdo("mousemove --sync " + coordinate("X=") + " " + coordinate("Y="));
    ASSERT_TRUE(NewGameFromMenu(kRun)) << ReadAll(home.Path("play.out"));

    // F1 shows the frame time ("16.7 ms": a few characters of white glyphs) in the corner, and F1
    // again hides it.
    const Bmp start = ShotShowing("start", [](const Bmp&) { return true; });
    const int before = WhitePixels(start, kOverlayCorner);
    Xdo("key F1");
    const Bmp overlay =
        ShotShowing("overlay", [&](const Bmp& b) { return WhitePixels(b, kOverlayCorner) > before + 30; });
    Xdo("key F1");
    const Bmp hidden =
        ShotShowing("hidden", [&](const Bmp& b) { return WhitePixels(b, kOverlayCorner) <= before + 5; });
    // W walks the figure towards the door in steps, each held half a second and then a picture taken,
    // until the doorway starts to show the side room (about 6 s of walking). A busy machine makes the
    // steps no longer, only the walk slower, so the figure stops near the door however late a picture
    // comes. The door slides aside over 1.2 s of game time after the figure came near: the last picture
    // is the first that shows it open and changed from the start.
    const auto walkDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    for (bool near = false; !near && std::chrono::steady_clock::now() < walkDeadline;) {
        Xdo("keydown w");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Xdo("keyup w");
        const Bmp shot = TakeShot("near");
        near = shot.fault.empty() && shot.width == kWidth && shot.height == kHeight && DoorwayOpen(shot);
    }
    const Bmp door = ShotShowing("door", [&](const Bmp& b) {
        return DoorwayOpen(b) && DifferingPixels(start, b, kDoorway, 16) > kDoorway.width * kDoorway.height / 2;
    });
    QuitFromPlay();
    const Ended ended = Wait(pid, kRun, 60);

    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << "an error reported anywhere makes it 1\n" << ended.err;
    EXPECT_EQ(ended.err, "");
    EXPECT_NE(ended.out.find("Regular shutdown completed."), std::string::npos) << ended.out;
    EXPECT_TRUE(CrashReports().empty());

    for (const Bmp* shot : {&start, &overlay, &hidden, &door}) {
        ASSERT_EQ(shot->fault, "");
        EXPECT_EQ(shot->width, kWidth);
        EXPECT_EQ(shot->height, kHeight);
    }
    EXPECT_GT(WhitePixels(overlay, kOverlayCorner), before + 30);
    EXPECT_LE(WhitePixels(hidden, kOverlayCorner), before + 5);
    // At the start the door is shut, or hidden behind the figure; at the end the doorway has opened
    // onto the lit side room, and the door's part of the picture has changed.
    EXPECT_FALSE(DoorwayOpen(start));
    EXPECT_TRUE(DoorwayOpen(door));
    EXPECT_GT(DifferingPixels(start, door, kDoorway, 16), kDoorway.width * kDoorway.height / 2);
}

}  // namespace
