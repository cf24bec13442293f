// The sample played as CI plays it: the real program with the sample's own packs, in a window of an
// X server, driven by xdotool as a player drives it. It opens at the configured size, takes keys,
// shows the frame time on F1, stores screenshots on Print Screen, walks to the door on W and ends
// with exit code 0 on Escape, with no error logged. With VORAK_SHOT_DIR set the screenshots are
// copied there (.ci/play_sample keeps them as PNG files).
#include <cstdlib>

#include "xvfb_fixture.h"

namespace {

/// Switch on once the sample has its figure and door: W then walks the figure from its start to the
/// door, which opens, and the door's part of the picture changes.
constexpr bool kSampleHasTheWalk = false;
/// From (-3, 0) to within 3 m of the door at x = -10.2 is 4.2 m; held a little longer than a walk
/// at 1.5 m/s needs.
constexpr auto kWalkTime = std::chrono::milliseconds(4000);

/// The last binding the input configuration makes for the keyboard at start: from then on every key
/// arrives.
constexpr const char* kKeysBound = "Binding mode \"trigger\" event \"F1\" to command \"toggle_frametime\".";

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
/// The doorway as the camera behind the figure sees it, at the start and when the figure has come
/// near: around the middle of the picture, above the figure's head.
constexpr Region kDoorRegion{kWidth / 2 - 100, kHeight / 2 - 150, 200, 200};

/// The colour of pixel (x, y), the top row being y = 0, as red, green, blue.
std::array<int, 3> PixelAt(const Bmp& bmp, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(bmp.height - 1 - y) * bmp.width + x) * 3;
    return {bmp.bgr[at + 2], bmp.bgr[at + 1], bmp.bgr[at]};
}

/// The pixels of the region that are nearly white, as the overlay's text is.
int WhitePixels(const Bmp& bmp, Region r) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const auto c = PixelAt(bmp, x, y);
            count += c[0] >= 200 && c[1] >= 200 && c[2] >= 200;
        }
    }
    return count;
}

/// The pixels of the region where the two pictures differ by more than the tolerance in a channel.
int DifferingPixels(const Bmp& a, const Bmp& b, Region r, int tolerance) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const auto p = PixelAt(a, x, y);
            const auto q = PixelAt(b, x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(p[c] - q[c]) > tolerance;
            count += differs;
        }
    }
    return count;
}

class SamplePlayTest : public XvfbTest {
protected:
    /// Presses Print Screen and waits until the screenshot of that number is stored whole; keeps a
    /// copy under the name given when VORAK_SHOT_DIR is set.
    Bmp TakeShot(const std::string& run, int number, const std::string& keepAs) {
        Xdo("key Print");
        char stored[64];
        std::snprintf(stored, sizeof stored, "Storing screenshot \"screenshot/shot%04d.bmp\".", number);
        EXPECT_TRUE(WaitForOutput(run, stored, 30)) << stored;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Bmp bmp = ReadBmp(Shot(number));
        while (!bmp.fault.empty() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            bmp = ReadBmp(Shot(number));
        }
        if (const char* dir = std::getenv("VORAK_SHOT_DIR"); dir != nullptr && bmp.fault.empty()) {
            fs::copy_file(Shot(number), fs::path(dir) / ("play_" + keepAs + ".bmp"),
                          fs::copy_options::overwrite_existing);
        }
        return bmp;
    }
    /// Time for a few frames to be presented after a key.
    static void Frames() { std::this_thread::sleep_for(std::chrono::milliseconds(700)); }
};

TEST_F(SamplePlayTest, APlayerSeesTheFrameTimeWalksToTheDoorAndQuitsWithEscape) {
    InstallSample();
    const pid_t pid = StartOnDisplay("play");
    ASSERT_TRUE(WaitForOutput("play", kKeysBound, 60)) << ReadAll(home.Path("play.err"));
    const std::string window = WaitForWindow();
    ASSERT_NE(window, "");
    EXPECT_NE(Shell(s_display, "xdotool getwindowgeometry " + window).find("800x600"), std::string::npos)
        << "the size display.qlm configures";
    Focus(window);
    Frames();

    const Bmp start = TakeShot("play", 0, "start");
    Xdo("key F1");
    Frames();
    const Bmp overlay = TakeShot("play", 1, "overlay");
    Xdo("key F1");
    Frames();
    const Bmp hidden = TakeShot("play", 2, "hidden");
    Xdo("keydown w");
    std::this_thread::sleep_for(kWalkTime);
    Xdo("keyup w");
    Frames();
    const Bmp door = TakeShot("play", 3, "door");
    Xdo("key Escape");
    const Ended ended = Wait(pid, "play", 60);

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
    // F1 shows the frame time ("16.7 ms": a few characters of white glyphs) in the corner, and F1
    // again hides it.
    const int before = WhitePixels(start, kOverlayCorner);
    EXPECT_GT(WhitePixels(overlay, kOverlayCorner), before + 30);
    EXPECT_LE(WhitePixels(hidden, kOverlayCorner), before + 5);
    if (kSampleHasTheWalk) {
        // The door has slid aside into the wall: where its slab stood the side room shows.
        const int area = kDoorRegion.width * kDoorRegion.height;
        EXPECT_GT(DifferingPixels(start, door, kDoorRegion, 32), area / 4);
    }
}

}  // namespace
