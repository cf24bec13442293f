/*
 * Drives windows and the message queue with injected input on a headless display. A test makes a
 * window with Make, injects events, and calls Dispatched, which takes the queued messages and
 * sends them through DispatchMessage to the fixture's sink. The list recorded there is compared
 * with the expected messages, order included. Make empties both queue and sink first, so messages
 * from creating the window do not appear in those lists.
 */
#include "platform/window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/break_signal.h"
#include "platform/event_inject.h"
#include "platform/input_devices.h"

namespace {

using namespace platform;

// One message as the sink received it. The defaulted comparison covers every member, so a whole
// list can be checked against a braced one.
struct Seen {
    std::uint32_t message;
    WParam wparam;
    LParam lparam;
    std::u16string ime;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Records every message dispatched to it, with the input-method result visible during the call.
class RecordingSink final : public WindowSink {
public:
    LResult OnWindowMessage(Window& window, std::uint32_t message, WParam wparam, LParam lparam) override {
        // The text has to be copied during the call, because GetImeResult is empty again once
        // dispatching is over.
        seen.push_back({message, wparam, lparam, window.GetImeResult()});
        return 0;
    }
    std::vector<Seen> seen;
};

// PeekMessage removes what it returns, so this leaves the queue empty. Nothing is dispatched:
// callers either pass the messages on or drop them.
std::vector<WndMsg> TakeAll() {
    std::vector<WndMsg> all;
    WndMsg msg;
    while (PeekMessage(msg)) all.push_back(msg);
    return all;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        inject::UseHeadlessVideo();
        std::string error;
        ASSERT_TRUE(StartVideo(error)) << error;
        // Drops whatever starting the video or an earlier test left in the queue.
        TakeAll();
    }

    // Returns null, with the failure noted, when no window could be created. The sink is a fixture
    // member and the windows are locals of the test body, so the sink is still there for the
    // message a window sends on destruction.
    std::unique_ptr<Window> Make(const WindowPlacement& placement) {
        std::string error;
        auto window = Window::Create("test", placement, error);
        EXPECT_NE(window, nullptr) << error;
        if (window) window->SetSink(&sink);
        TakeAll();
        sink.seen.clear();
        return window;
    }

    std::vector<Seen> Dispatched() {
        sink.seen.clear();
        // The queue is emptied before the first message is dispatched, so a message queued by a
        // handler would wait for the next call.
        for (const WndMsg& msg : TakeAll()) DispatchMessage(msg);
        return sink.seen;
    }

    RecordingSink sink;
};

// Key numbers from the USB HID keyboard table. They name a key, not a character, and differ from
// the virtual key codes expected in wparam: usage 4 arrives as 0x41.
constexpr int kUsageA = 4;
constexpr int kUsageBackspace = 42;
constexpr int kUsageF10 = 67;
constexpr int kUsageRightCtrl = 228;
constexpr int kUsageLeftAlt = 226;

TEST_F(WindowTest, KeysBecomeKeyMessagesWithRepeatExtendedAndSystemBits) {
    auto window = Make({false, -1, 320, 200});
    inject::Key(window.get(), kUsageA, true);
    inject::Key(window.get(), kUsageA, true, true);
    inject::Key(window.get(), kUsageA, false);
    inject::Key(window.get(), kUsageRightCtrl, true);
    inject::Key(window.get(), kUsageLeftAlt, true);
    inject::Key(window.get(), kUsageF10, false);
    inject::Key(window.get(), kUsageBackspace, true, true);
    // Long parameters by hand: repeat count 1, scan code in bits 16-23, extended 24, previous state 30,
    // transition 31.
    const LParam prev = LParam{1} << 30;
    // A release carries both bits, since the key was down before and is now going up. The shift is
    // done on an unsigned value because bit 31 is the sign bit of an int.
    const LParam up = prev | static_cast<LParam>(std::uint32_t{1} << 31);
    // For A, 0x001E0001 is scan code 0x1E with a count of 1. Right Ctrl has 0x011D0001, with the
    // extended bit added, but the general VK_CONTROL. Alt and F10 produce the system variants.
    // Backspace also yields a WM_CHAR, while A yields none: its character would come as text
    // input.
    const std::vector<Seen> expected = {
        {WM_KEYDOWN, 0x41, 0x001E0001, {}},        {WM_KEYDOWN, 0x41, 0x001E0001 | prev, {}},
        {WM_KEYUP, 0x41, 0x001E0001 | up, {}},     {WM_KEYDOWN, VK_CONTROL, 0x011D0001, {}},
        {WM_SYSKEYDOWN, VK_MENU, 0x00380001, {}},  {WM_SYSKEYUP, 0x79, 0x00440001 | up, {}},
        {WM_KEYDOWN, 0x08, 0x000E0001 | prev, {}}, {WM_CHAR, 0x08, 1, {}},
    };
    EXPECT_EQ(Dispatched(), expected);
}

TEST_F(WindowTest, AsciiTextIsCharactersAndOtherTextTakesTheInputMethodRoad) {
    auto window = Make({false, -1, 320, 200});
    // UTF-8 for characters of two, three and four bytes. The literal is split before the b, which
    // would otherwise be read as another digit of the hex escape.
    inject::Text(window.get(),
                 "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                 "b");
    // The three neighbouring characters outside ASCII arrive as one composition message, not
    // three. U+1F600 takes two UTF-16 units in it.
    const std::vector<Seen> expected = {
        {WM_CHAR, 'a', 1, {}},
        {WM_IME_COMPOSITION, 0, GCS_RESULTSTR, u"\u00E9\u20AC\U0001F600"},
        {WM_CHAR, 'b', 1, {}},
    };
    EXPECT_EQ(Dispatched(), expected);
    EXPECT_TRUE(window->GetImeResult().empty());
}

TEST_F(WindowTest, WindowedMousePositionsAreClientPixels) {
    auto window = Make({false, -1, 320, 200});
    EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 320, 200}));
    inject::MouseMotion(window.get(), -3, 70, 0, 0);
    inject::MouseButton(window.get(), 1, true, 10, 20);
    inject::MouseButton(window.get(), 3, false, 10, 20);
    const std::vector<Seen> seen = Dispatched();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_MOUSEMOVE);
    // A position left of the client area is negative and must be read with its sign: the low word
    // 0xFFFD would otherwise be 65533.
    EXPECT_EQ(SignedLowWord(seen[0].lparam), -3);
    EXPECT_EQ(SignedHighWord(seen[0].lparam), 70);
    EXPECT_EQ(seen[1].message, WM_LBUTTONDOWN);
    // The button state in wparam is the one after the event: a pressed button is included, a
    // released one is not.
    EXPECT_EQ(seen[1].wparam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(seen[1].lparam, MakeLParam(10, 20));
    EXPECT_EQ(seen[2].message, WM_RBUTTONUP);
    EXPECT_EQ(seen[2].wparam & MK_RBUTTON, 0u);
}

TEST_F(WindowTest, FullScreenScalesTheBackBufferAndMapsThePointerIntoIt) {
    auto window = Make({true, -1, 720, 480});
    const DisplayMode desktop = GetDesktopMode(window->GetDisplay());
    ASSERT_EQ(desktop.width, 1024) << "the headless display is 1024 by 768";
    ASSERT_EQ(desktop.height, 768);
    EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 720, 480}));
    // 720 by 480 fills the width: 1024 by 1024 * 480 / 720 = 682 rows, (768 - 682) / 2 = 43 above.
    EXPECT_EQ(window->GetPresentRect(), (Rect{0, 43, 1024, 725}));
    // Row 384 lies 341 rows into a picture 682 rows high, so it maps to 341 * 480 / 682 = 240. At
    // the far corner 1023 * 720 / 1024 is 719.3 and 681 * 480 / 682 is 479.3, both rounded down to
    // the last pixel.
    EXPECT_EQ(window->WindowToClient(512, 43 + 341), (Point{360, 240}));
    EXPECT_EQ(window->WindowToClient(0, 43), (Point{0, 0}));
    EXPECT_EQ(window->WindowToClient(1023, 724), (Point{719, 479}));
    // Each back buffer column, and below each row, must survive the way to the window and back.
    // Rounding down in both directions would return some of them one too low.
    for (int x = 0; x < 720; ++x) ASSERT_EQ(window->WindowToClient(window->ClientToWindow({x, 7}).x, 50).x, x);
    for (int y = 0; y < 480; ++y) ASSERT_EQ(window->WindowToClient(5, window->ClientToWindow({7, y}).y).y, y);

    // Leaving full screen ends the scaling, so client and present rectangles are the same again.
    window->Place({false, -1, 400, 300});
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 400, 300}));
    EXPECT_EQ(window->GetPresentRect(), (Rect{0, 0, 400, 300}));
}

TEST_F(WindowTest, WindowedPlacementOnTheSameDisplayKeepsThePosition) {
    auto window = Make({false, 0, 320, 200});
    const Rect first = window->GetScreenRect();
    // Repeated so that a small shift at each placement, such as the width of a border, would add
    // up.
    for (int i = 0; i < 3; ++i) window->Place({false, 0, 330, 210});
    const Rect later = window->GetScreenRect();
    EXPECT_EQ(later.left, first.left);
    EXPECT_EQ(later.top, first.top);
    EXPECT_EQ(later.Width(), 330);
}

TEST_F(WindowTest, FocusCloseAndQuitBecomeTheirMessages) {
    auto window = Make({false, -1, 320, 200});
    inject::Focus(*window, false);
    inject::Focus(*window, true);
    inject::Close(*window);
    inject::Quit();
    // Closing is only a request, delivered as a system command. While a window exists, the request
    // to quit reaches it as WM_DESTROY.
    const std::vector<Seen> expected = {
        {WM_ACTIVATE, WA_INACTIVE, 0, {}},
        {WM_ACTIVATE, WA_ACTIVE, 0, {}},
        {WM_SYSCOMMAND, SC_CLOSE, 0, {}},
        {WM_DESTROY, 0, 0, {}},
    };
    EXPECT_EQ(Dispatched(), expected);
}

TEST_F(WindowTest, ThePumpWorksWithoutAWindow) {
    WndMsg msg;
    EXPECT_FALSE(PeekMessage(msg));
    inject::Key(nullptr, kUsageA, true);
    EXPECT_FALSE(PeekMessage(msg)) << "a key for no window is no message";
    // With no window to destroy, the same request comes out as WM_QUIT. PostQuitMessage gives that
    // message too, with its argument in wparam.
    inject::Quit();
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    PostQuitMessage(3);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wparam, 3u);
}

TEST_F(WindowTest, DestroyingAWindowTellsItsSinkAndDropsItsMessages) {
    auto window = Make({false, -1, 320, 200});
    inject::Key(window.get(), kUsageA, true);
    WndMsg msg;
    // Takes the key press out of the queue while the release injected next stays in it, so both a
    // message already handed out and a queued one outlive the window.
    ASSERT_TRUE(PeekMessage(msg));
    inject::Key(window.get(), kUsageA, false);
    window.reset();
    // The sink was told during the destruction itself; nothing has been dispatched yet.
    EXPECT_EQ(sink.seen, (std::vector<Seen>{{WM_DESTROY, 0, 0, {}}}));
    EXPECT_EQ(DispatchMessage(msg), 0) << "a message for a window that has gone reaches nobody";
    EXPECT_FALSE(PeekMessage(msg));
}

TEST_F(WindowTest, ModesIncludeCommonSizesUpToTheDesktopSortedWithoutRepeats) {
    const DisplayMode desktop = GetDesktopMode(0);
    const std::vector<DisplayMode> modes = ListDisplayModes(0);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), (DisplayMode{640, 480, 32, desktop.refreshRate}));
    EXPECT_NE(std::find(modes.begin(), modes.end(), desktop), modes.end());
    // A strict less-than between neighbours proves the order and the absence of repeats together.
    for (std::size_t i = 1; i < modes.size(); ++i) {
        const auto& a = modes[i - 1];
        const auto& b = modes[i];
        EXPECT_TRUE(std::tie(a.width, a.height, a.bitsPerPixel, a.refreshRate) <
                    std::tie(b.width, b.height, b.bitsPerPixel, b.refreshRate));
        EXPECT_LE(b.width, desktop.width);
        EXPECT_LE(b.height, desktop.height);
    }
    // A display number that does not exist gives an empty list.
    EXPECT_TRUE(ListDisplayModes(99).empty());
}

TEST_F(WindowTest, AKeptFrameIsStoredFromTheTop) {
    auto window = Make({false, -1, 320, 200});
    EXPECT_EQ(window->GetPresentedFrame().width, 0);
    // Two rows of two pixels, given bottom row first, with 4 bytes of padding per row.
    const std::vector<std::uint8_t> bottomUp = {1, 2,  3,  4,  5,  6,  7,  8,  0, 0, 0, 0,
                                                9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0};
    // With a pitch of 12 the upper row starts at byte 12, so 9 to 16 come first in the stored
    // frame and the padding zeros are left out.
    window->KeepPresentedFrame(2, 2, bottomUp, 12, true);
    // A reference to the window's own frame, so the last check sees its state after the second
    // call.
    const Frame& frame = window->GetPresentedFrame();
    EXPECT_EQ(frame.width, 2);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.rgba, (std::vector<std::uint8_t>{9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Three rows at a pitch of 12 take 36 bytes, but only 24 are given.
    window->KeepPresentedFrame(2, 3, bottomUp, 12, true);
    EXPECT_EQ(frame.height, 2) << "too little data keeps the frame before";
}

TEST_F(WindowTest, APresentedFrameIsReadFromItsSourceOnlyWhenAskedForAndOnce) {
    auto window = Make({false, -1, 320, 200});
    int reads = 0;
    std::uint8_t shade = 0;
    // The source captures shade by reference, so the stored pixel shows the value at the time of
    // reading, not of presenting.
    window->SetFrameSource([&](Window& w) {
        ++reads;
        const std::vector<std::uint8_t> pixel = {shade, shade, shade, 255};
        w.KeepPresentedFrame(1, 1, pixel, 4, false);
    });
    EXPECT_EQ(window->GetPresentedFrame().width, 0) << "nothing presented yet";
    shade = 10;
    window->MarkFramePresented();
    shade = 20;
    window->MarkFramePresented();
    EXPECT_EQ(reads, 0) << "presenting reads nothing";
    EXPECT_EQ(window->GetPresentedFrame().rgba, (std::vector<std::uint8_t>{20, 20, 20, 255})) << "the frame shown last";
    // Answered from the frame already stored, so the count of reads stays at 1.
    window->GetPresentedFrame();
    EXPECT_EQ(reads, 1);
    // A source that goes forgets the frame it had not handed over; the window keeps the one it read.
    shade = 30;
    // Shade 30 is marked as presented but never read, because the source is taken away first.
    window->MarkFramePresented();
    window->SetFrameSource({});
    EXPECT_EQ(window->GetPresentedFrame().rgba, (std::vector<std::uint8_t>{20, 20, 20, 255}));
    EXPECT_EQ(reads, 1);
}

TEST_F(WindowTest, TheWindowSystemLeavesTheInterruptSignalAlone) {
    // This style starts the test program afresh for the child, as a plain fork would carry over
    // only one of the process's threads. The expectation needs death by SIGINT, so reaching
    // _Exit(0) fails it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Had the window system taken the signal over, it would queue a request to quit and go on.
    EXPECT_EXIT(
        {
            auto window = Make({false, -1, 320, 200});
            RaiseBreak();
            TakeAll();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

TEST_F(WindowTest, ThePointerCountStartsHidden) {
    // The call returns the new count, so 0 here means that it started at -1. The second call puts
    // it back for later tests.
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_EQ(ShowCursor(false), -1);
}

}  // namespace
