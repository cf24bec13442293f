/*
 * Injects keys, text and mouse input into the window and checks the events that the driver's
 * keyboard and mouse give back. Start builds the driver and takes both devices; Frame then pumps
 * the window, updates the keyboard and drains it. Time comes from the fixture's clock, so three
 * held seconds or a pause of ten minutes cost no waiting. Text and mouse tests mostly pump and
 * drain on their own, since they do not depend on that clock. The last test checks the error codes
 * for wrong use.
 */
#include "drv/dinput/keyboard.h"

#include "drv/dinput/dinput_fixture.h"
#include "drv/dinput/module.h"
#include "drv/dinput/mouse.h"

namespace {

// Holds the two devices in fields of its own, outside the fixture's list, so it also has to
// release them itself.
class DinputTest : public DinputFixture {
protected:
    void Start(std::string_view settings) {
        StartDriver(settings);
        // The order counts: the driver offers the keyboard first and the mouse second.
        keyboard = driver->NextDevice();
        mouse = driver->NextDevice();
        ASSERT_TRUE(keyboard && mouse);
    }

    void TearDown() override {
        // Both devices are released before the base class drops the driver they came from.
        keyboard = nullptr;
        mouse = nullptr;
        DinputFixture::TearDown();
    }

    /// One frame: the context's pump, then the keyboard's update at the clock's time.
    std::vector<v3d_CDrvInputEvt> Frame() {
        // Pumping comes first, so that input injected since the last frame is there when Update
        // runs.
        Pump();
        keyboard->Update();
        return DrainEvents(*keyboard);
    }

    v3d_CUtilPtr<v3d_CDrvInputDev> keyboard;
    v3d_CUtilPtr<v3d_CDrvInputDev> mouse;
};

v3d_CDrvInputEvt Button(int index, int state) {
    return {v3d_DrvInputKind::Button, index, state, 0};
}

// The kUsage values are injected and the kKey values are the button indices expected back. A goes
// in as 4 and comes out as 10, so the 99 on both sides does not mean that the two numberings are
// the same.
constexpr int kUsageA = 4;
constexpr int kUsageKeypadPeriod = 99;
constexpr int kUsageNonUsBackslash = 100;
constexpr int kKeyA = 10;
constexpr int kKeyKeypadDecimal = 99;
constexpr const char* kDefaultSettings = "reset_time_limit 1.0 thread_period 0.1";

TEST_F(DinputTest, AKeyHeldForThreeSecondsGivesOnePressAndOneRelease) {
    Start(kDefaultSettings);
    std::vector<v3d_CDrvInputEvt> seen;
    inject::Key(window, kUsageA, true);
    for (int frame = 0; frame < 180; ++frame) {
        for (const auto& evt : Frame()) seen.push_back(evt);
        // A step of 1/60 s stays far below the limit of 1.0 s between updates, so the 180 frames
        // never count as a pause and the key is not released.
        now += 1.0 / 60.0;
    }
    EXPECT_EQ(seen, (std::vector<v3d_CDrvInputEvt>{Button(kKeyA, 1)})) << "held for 3 s at 60 frames a second";
    inject::Key(window, kUsageA, false);
    for (const auto& evt : Frame()) seen.push_back(evt);
    EXPECT_EQ(seen, (std::vector<v3d_CDrvInputEvt>{Button(kKeyA, 1), Button(kKeyA, 0)}));
}

TEST_F(DinputTest, APauseBetweenUpdatesAboveTheLimitReleasesHeldKeys) {
    // With a limit of 1.0 a pause of 0.9 changes nothing and one of 1.5 releases the key. A limit
    // of 0 turns the check off, so even 600 seconds give no event.
    const struct {
        const char* settings;
        double pause;
        std::vector<v3d_CDrvInputEvt> after;
    } cases[] = {
        {kDefaultSettings, 0.9, {}},
        {kDefaultSettings, 1.5, {Button(kKeyA, 0)}},
        {"reset_time_limit 0", 600.0, {}},
    };
    for (const auto& c : cases) {
        Start(c.settings);
        inject::Key(window, kUsageA, true);
        EXPECT_EQ(Frame(), (std::vector<v3d_CDrvInputEvt>{Button(kKeyA, 1)}));
        now += c.pause;
        EXPECT_EQ(Frame(), c.after) << c.settings << " " << c.pause;
        // Lets the key go and drains what follows, so the next case starts with the key up.
        inject::Key(window, kUsageA, false);
        Frame();
        // The devices are dropped here because the next Start replaces the driver before it
        // assigns new ones.
        keyboard = nullptr;
        mouse = nullptr;
    }
}

TEST_F(DinputTest, ScanCodesNameTheKeysAndCodesWithoutAKeyGiveIndexMinusOne) {
    Start("");
    inject::Key(window, kUsageKeypadPeriod, true);
    inject::Key(window, kUsageNonUsBackslash, true);
    inject::Key(window, kUsageNonUsBackslash, false);
    // A key without an index is still reported, with -1 for both its press and its release, so
    // code that uses the index as an array position has to check it first.
    EXPECT_EQ(Frame(), (std::vector<v3d_CDrvInputEvt>{Button(kKeyKeypadDecimal, 1), Button(-1, 1), Button(-1, 0)}));
    v3d_CUtilStr name;
    const struct {
        int index;
        const char* name;
    } keys[] = {{0, "0"}, {1, "1"}, {52, "F1"}, {69, "Right Alt"}, {99, "Keypad Decimal"}, {100, "Keypad Enter"},
                {101, ""}};
    for (const auto& k : keys) {
        // The string still holds the name from the row before, so GetButtonName has to write it
        // for each index, 101 included.
        keyboard->GetButtonName(k.index, name);
        EXPECT_EQ(name, k.name) << k.index;
    }
}

TEST_F(DinputTest, AnOverflowingReadKeepsTheRecordsItDelivered) {
    Start("");
    // 150 presses and 150 releases make 300 records, 44 more than the buffer holds. The first 256
    // are kept, and as presses and releases alternate, the last one kept is a release.
    for (int i = 0; i < 150; ++i) {
        inject::Key(window, kUsageA, true);
        inject::Key(window, kUsageA, false);
    }
    const std::vector<v3d_CDrvInputEvt> events = Frame();
    ASSERT_EQ(events.size(), 256u) << "the buffer holds 256 records";
    EXPECT_EQ(events.front(), Button(kKeyA, 1));
    EXPECT_EQ(events.back(), Button(kKeyA, 0));
}

TEST_F(DinputTest, LosingFocusReleasesHeldKeys) {
    Start(kDefaultSettings);
    inject::Key(window, kUsageA, true);
    EXPECT_EQ(Frame(), (std::vector<v3d_CDrvInputEvt>{Button(kKeyA, 1)}));
    // The key is never let go by the test; the release comes from the loss of focus alone.
    inject::Focus(*window, false);
    EXPECT_EQ(Frame(), (std::vector<v3d_CDrvInputEvt>{Button(kKeyA, 0)}));
}

TEST_F(DinputTest, TypedTextArrivesThroughTheWindowsMessages) {
    Start("");
    // The middle three bytes are one character in UTF-8, so five bytes give three events, each
    // with a whole code point as its state.
    inject::Text(window, "h\xE2\x82\xAC!");
    Pump();
    const std::vector<v3d_CDrvInputEvt> expected = {{v3d_DrvInputKind::Char, 0, 'h', 0},
                                                    {v3d_DrvInputKind::Char, 0, 0x20AC, 0},
                                                    {v3d_DrvInputKind::Char, 0, '!', 0}};
    EXPECT_EQ(DrainEvents(*keyboard), expected);
}

TEST_F(DinputTest, MouseCountsBecomeMotionsAndButtonsFollowTheirOrder) {
    Start("");
    EXPECT_EQ(mouse->GetButtonCount(), 5);
    EXPECT_EQ(mouse->GetMotionCount(), 3);
    EXPECT_EQ(mouse->GetPosCount(), 3);
    EXPECT_TRUE(mouse->HasEvtKind(v3d_DrvInputKind::Motion));
    // The mouse has names for three positions, as GetPosCount shows, but reports its movement only
    // as Motion events.
    EXPECT_FALSE(mouse->HasEvtKind(v3d_DrvInputKind::Position));
    v3d_CUtilStr name;
    mouse->GetPosName(2, name);
    EXPECT_EQ(name, "Z Axis");
    // Index 7 is past the five buttons and still gets a name. Mouse names count from 1, so it is
    // "Button 8", while pad buttons count from 0.
    mouse->GetButtonName(7, name);
    EXPECT_EQ(name, "Button 8");
    inject::MouseMotion(window, 0, 0, 10, -25);
    inject::MouseWheel(window, 1);
    // The window's button numbers are not the event indices: 3 becomes index 1 and 2 stays 2,
    // while 1 becomes 0 in the next test.
    inject::MouseButton(window, 3, true, 0, 0);
    inject::MouseButton(window, 2, true, 0, 0);
    Pump();
    // By hand: 10 * 0.004 = 0.04, -25 * 0.004 = -0.1, a notch of 120 * 0.004 = 0.48.
    const std::vector<v3d_CDrvInputEvt> expected = {{v3d_DrvInputKind::Motion, 0, 0, 10 * 0.004f},
                                                    {v3d_DrvInputKind::Motion, 1, 0, -25 * 0.004f},
                                                    {v3d_DrvInputKind::Motion, 2, 0, 120 * 0.004f},
                                                    Button(1, 1),
                                                    Button(2, 1)};
    EXPECT_EQ(DrainEvents(*mouse), expected) << "an empty queue reads first";
}

TEST_F(DinputTest, AtMost256MouseEventsWait) {
    Start("");
    // Again 300 events for 256 places. The first Update fills the queue, and the last event kept
    // is a release of index 0.
    for (int i = 0; i < 150; ++i) {
        inject::MouseButton(window, 1, true, 0, 0);
        inject::MouseButton(window, 1, false, 0, 0);
    }
    Pump();
    mouse->Update();
    // These use another button, which would show as index 1, so any event that got into the full
    // queue would be seen at the end.
    for (int i = 0; i < 10; ++i) inject::MouseButton(window, 3, i % 2 == 0, 0, 0);
    Pump();
    mouse->Update();
    const std::vector<v3d_CDrvInputEvt> events = DrainEvents(*mouse);
    ASSERT_EQ(events.size(), 256u);
    EXPECT_EQ(events.back(), Button(0, 0)) << "the later read found the queue full";
}

TEST_F(DinputTest, TheDriverRefusesASecondInitAndAContextWithoutAWindowSide) {
    Start("");
    // Turns the outcome into text, so a call that does not throw fails the comparison with a clear
    // message.
    const auto codeOfThrow = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const v3d_CUtilMsg& msg) {
            return std::string(msg.m_Code.View());
        }
        return "nothing thrown";
    };
    EXPECT_EQ(codeOfThrow([&] {
                  driver->Init(rec.Handler(), "input", nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr, nullptr);
              }),
              "drv_imp/directx/drv_di.already_initialized");
    v3d_CUtilPtr<v3d_CDrvDinputInputMgr> other = new v3d_CDrvDinputInputMgr;
    EXPECT_EQ(codeOfThrow([&] {
                  // The seventh argument is the context, and here it is null.
                  other->Init(rec.Handler(), "input", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
              }),
              "drv_imp/directx/drv_di.wrong_context");
    v3d_CCompModuleEntry* entry = v3d_DrvDinputEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetModuleName(), "drv_dinput");

    ctx->NotifyWndDestroyed();
    // Frame still updates and drains the keyboard after the window side is gone, so the object has
    // to stay usable and simply give nothing.
    inject::Key(window, kUsageA, true);
    EXPECT_TRUE(Frame().empty()) << "the keyboard has let its device go";
    EXPECT_EQ(codeOfThrow([&] { driver->NextDevice(); }), "drv_imp/directx/drv_di_keyboard.wrong_context");
}

}  // namespace
