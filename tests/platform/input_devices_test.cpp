/*
 * Drives the keyboard, mouse and pad devices with injected events on a headless display and
 * compares the records they buffer. An injected event waits in the queue until Pump dispatches it;
 * an acquired device then keeps it as an offset and a value, and Read takes the records out. The
 * tests therefore go in the order inject, Pump, Read. The pad tests add a virtual pad to the same
 * window fixture, and the last test follows the key state, which needs no device.
 */
#include "platform/input_devices.h"

#include <string>
#include <vector>

#include "platform/event_inject.h"
#include "platform/key_state.h"
#include "platform/window.h"

namespace {

using namespace platform;

// Takes messages until the queue is empty, so everything injected before the call has been
// dispatched when it returns.
void Pump() {
    WndMsg msg;
    while (PeekMessage(msg)) DispatchMessage(msg);
}

// Takes out up to 64 records, which is more than any test here expects. The vector is cut to the
// count GetData reports, so an empty one means there was nothing to read; the result code is
// passed on only if asked for.
std::vector<InputRecord> Read(InputDevice& device, InputResult* result = nullptr) {
    std::vector<InputRecord> records(64);
    int count = 0;
    const InputResult r = device.GetData(records, count);
    if (result != nullptr) *result = r;
    records.resize(static_cast<std::size_t>(count));
    return records;
}

class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless display has to be chosen before the video starts.
        inject::UseHeadlessVideo();
        std::string error;
        ASSERT_TRUE(StartVideo(error)) << error;
        ASSERT_TRUE(StartInput(error)) << error;
        window = Window::Create("input", {false, -1, 320, 200}, error);
        ASSERT_NE(window, nullptr) << error;
        // Whatever opening the window has queued is dispatched now, so that it does not mix with
        // the events a test injects.
        Pump();
    }

    std::unique_ptr<Window> window;
};

// Keys are injected by USB HID usage but recorded by scan code: A goes in as 4 and comes out as
// 0x1E.
constexpr int kUsageA = 4;
constexpr int kUsageKeypadPeriod = 99;
constexpr int kUsageRightAlt = 230;

TEST_F(InputDevicesTest, KeyboardRecordsChangesByScanCodeWithoutRepeats) {
    auto keyboard = KeyboardDevice::Create();
    ASSERT_TRUE(keyboard);
    inject::Key(window.get(), kUsageA, true);
    Pump();
    EXPECT_TRUE(Read(*keyboard).empty()) << "nothing is kept before acquiring";
    InputResult result = InputResult::Ok;
    // The buffer gets its size before the device is acquired, an order all the tests here keep.
    EXPECT_EQ(keyboard->SetBufferSize(16), InputResult::Ok);
    EXPECT_EQ(keyboard->Acquire(), InputResult::Ok);
    // A went down before the device was acquired, so its release is the first record, without a
    // press before it.
    inject::Key(window.get(), kUsageA, false);
    inject::Key(window.get(), kUsageA, true);
    // The last argument marks a repeat of a held key, which leaves no record: six events give five
    // records.
    inject::Key(window.get(), kUsageA, true, true);
    inject::Key(window.get(), kUsageKeypadPeriod, true);
    inject::Key(window.get(), kUsageRightAlt, true);
    inject::Key(window.get(), kUsageA, false);
    Pump();
    // The value is 0x80 for a press and 0 for a release. Right Alt is an extended key, so its code
    // is 0x38 with the high bit set, 0xB8.
    const std::vector<InputRecord> expected = {{0x1E, 0}, {0x1E, 0x80}, {0xB3, 0x80}, {0xB8, 0x80}, {0x1E, 0}};
    EXPECT_EQ(Read(*keyboard, &result), expected);
    EXPECT_EQ(result, InputResult::Ok);
}

TEST_F(InputDevicesTest, LosingFocusReleasesHeldKeysAndButtons) {
    auto keyboard = KeyboardDevice::Create();
    auto mouse = MouseDevice::Create();
    for (InputDevice* device : {static_cast<InputDevice*>(keyboard.get()), static_cast<InputDevice*>(mouse.get())}) {
        device->SetBufferSize(16);
        device->Acquire();
    }
    inject::Key(window.get(), kUsageA, true);
    // Injected button 3 is recorded at offset 13; the motion test below shows 1 at 12 and 2 at 14.
    inject::MouseButton(window.get(), 3, true, 0, 0);
    inject::Focus(*window, false);
    Pump();
    // No release was injected: the second record of each device comes from the loss of focus
    // alone.
    EXPECT_EQ(Read(*keyboard), (std::vector<InputRecord>{{0x1E, 0x80}, {0x1E, 0}}));
    EXPECT_EQ(Read(*mouse), (std::vector<InputRecord>{{13, 0x80}, {13, 0}}));
    inject::Key(window.get(), kUsageA, false);
    Pump();
    EXPECT_TRUE(Read(*keyboard).empty()) << "the release that follows has nothing left to release";
}

TEST_F(InputDevicesTest, AFullBufferKeepsWhatFitsAndSaysItOverflowed) {
    auto keyboard = KeyboardDevice::Create();
    keyboard->SetBufferSize(2);
    keyboard->Acquire();
    // Three events meet a buffer of two. The earliest two stay and the last press is dropped.
    for (bool down : {true, false, true}) inject::Key(window.get(), kUsageA, down);
    Pump();
    InputResult result = InputResult::Ok;
    EXPECT_EQ(Read(*keyboard, &result), (std::vector<InputRecord>{{0x1E, 0x80}, {0x1E, 0}}));
    EXPECT_EQ(result, InputResult::BufferOverflow);
    // The overflow is reported by one read only; the next finds an empty buffer and answers Ok.
    EXPECT_TRUE(Read(*keyboard, &result).empty());
    EXPECT_EQ(result, InputResult::Ok);
    keyboard->Unacquire();
    Read(*keyboard, &result);
    EXPECT_EQ(result, InputResult::NotAcquired);
}

TEST_F(InputDevicesTest, MouseMotionIsMergedPerPassAroundButtons) {
    auto mouse = MouseDevice::Create();
    mouse->SetBufferSize(16);
    mouse->Acquire();
    // The two motions add up to 7 and -3, and are written out ahead of the button that follows
    // them.
    inject::MouseMotion(window.get(), 0, 0, 3, -1);
    inject::MouseMotion(window.get(), 0, 0, 4, -2);
    inject::MouseButton(window.get(), 1, true, 0, 0);
    inject::MouseMotion(window.get(), 0, 0, -5, 0);
    // The wheel adds up as well: 1 - 3 = -2 notches of 120 each, -240 at offset 8. The motion
    // before it had no vertical part, so no record for offset 4 appears.
    inject::MouseWheel(window.get(), 1);
    inject::MouseWheel(window.get(), -3);
    inject::MouseButton(window.get(), 2, true, 0, 0);
    Pump();
    // Records hold unsigned 32-bit values, so a negative step is stored as its two's complement:
    // -3 is 0xFFFFFFFD.
    const auto count = [](int n) { return static_cast<std::uint32_t>(n); };
    const std::vector<InputRecord> expected = {{0, 7},         {4, count(-3)},   {12, 0x80},
                                               {0, count(-5)}, {8, count(-240)}, {14, 0x80}};
    EXPECT_EQ(Read(*mouse), expected);
    EXPECT_EQ(mouse->GetButtonCount(), 5);
    EXPECT_EQ(mouse->GetAxisCount(), 3);
}

TEST_F(InputDevicesTest, MovingThePointerByProgramIsNoMotionOfTheMouse) {
    auto mouse = MouseDevice::Create();
    mouse->SetBufferSize(16);
    mouse->Acquire();
    // The pointer enters the window first, so that the warps below are the motion of a focused mouse.
    inject::MouseMotion(window.get(), 10, 10, 10, 10);
    Pump();
    // Drops the motion of entering the window, so that the check below sees only what the warps
    // cause.
    Read(*mouse);
    window->SetCursorPos({100, 50});
    Pump();
    window->SetCursorPos({20, 30});
    Pump();
    EXPECT_TRUE(Read(*mouse).empty());
    // A real motion that ends where the pointer was sent, by a step of its own, still counts.
    inject::MouseMotion(window.get(), 20, 30, 5, 0);
    Pump();
    // The position equals that of the last warp, so position alone cannot tell the two apart; the
    // step of 5 must survive.
    EXPECT_EQ(Read(*mouse), (std::vector<InputRecord>{{0, 5}}));
}

class PadTest : public InputDevicesTest {
protected:
    // The pad is detached before the last Pump, so the news of its removal is taken here and not
    // by the next test.
    void TearDown() override {
        if (handle >= 0) inject::DetachVirtualPad(handle);
        Pump();
    }

    // Gives back an acquired pad with an empty buffer, whose four axes run from -1000 to 1000.
    std::unique_ptr<PadDevice> OpenStandard() {
        handle = inject::AttachVirtualPad({});
        EXPECT_GE(handle, 0);
        // The pad's arrival is an event too and is dispatched before the pad is opened.
        Pump();
        auto pad = PadDevice::Open(inject::PadInstance(handle));
        EXPECT_TRUE(pad);
        if (pad) {
            pad->SetBufferSize(64);
            for (int offset : {0, 4, 12, 16}) EXPECT_EQ(pad->SetRange(offset, -1000, 1000), InputResult::Ok);
            // The dead zone counts in ten-thousandths of the travel, so 1000 is 10 %.
            pad->SetDeadZone(1000);
            pad->Acquire();
        }
        Pump();
        Read(*pad);
        return pad;
    }

    // Negative while no pad is attached; TearDown detaches any other value.
    int handle = -1;
};

TEST_F(PadTest, AStandardPadIsListedByItsNameWithTheJoystickRecordLayout) {
    auto pad = OpenStandard();
    ASSERT_TRUE(pad);
    bool listed = false;
    for (const PadInfo& info : ListPads()) {
        if (info.instance == inject::PadInstance(handle)) {
            listed = true;
            EXPECT_EQ(info.name, "Controller (XBOX 360 For Windows)");
        }
    }
    EXPECT_TRUE(listed);
    const struct {
        int offset;
        PadObjectType type;
        PadAxis axis;
        const char* name;
    } objects[] = {
        {0, PadObjectType::Axis, PadAxis::X, "X Axis"},         {4, PadObjectType::Axis, PadAxis::Y, "Y Axis"},
        {12, PadObjectType::Axis, PadAxis::RotX, "X Rotation"}, {16, PadObjectType::Axis, PadAxis::RotY, "Y Rotation"},
        {32, PadObjectType::Hat, PadAxis::None, "Hat Switch"},  {48, PadObjectType::Button, PadAxis::None, "Button 0"},
        {57, PadObjectType::Button, PadAxis::None, "Button 9"},
    };
    for (const auto& o : objects) {
        const auto info = pad->GetObjectInfo(o.offset);
        ASSERT_TRUE(info) << o.offset;
        EXPECT_EQ(info->type, o.type) << o.offset;
        EXPECT_EQ(info->axis, o.axis) << o.offset;
        EXPECT_EQ(info->name, o.name) << o.offset;
    }
    int found = 0;
    // Going through all the offsets also finds objects the table does not name: 4 axes, 1 hat and
    // 10 buttons must be the whole set.
    for (int offset = 0; offset < 272; ++offset) found += pad->GetObjectInfo(offset) ? 1 : 0;
    EXPECT_EQ(found, 4 + 1 + 10);
    // This pad has no axis at offset 8, the place of Z, so there is nothing to set a range on.
    EXPECT_EQ(pad->SetRange(8, -1, 1), InputResult::ObjectNotFound);
}

TEST_F(PadTest, AxesAreScaledToTheirRangeAfterTheDeadZone) {
    auto pad = OpenStandard();
    ASSERT_TRUE(pad);
    // By hand: 32767 is the end, 1000; 3000 of 32767 is 9.2 %, inside the 10 % zone; 16384 of 32767 is
    // 0.50002, (0.50002 - 0.1) / 0.9 * 1000 = 444.5 rounds to 444; -32768 the other end.
    const struct {
        int axis;
        int value;
        std::vector<InputRecord> records;
    } cases[] = {
        {inject::kLeftX, 32767, {{0, 1000}}},
        {inject::kLeftX, 3000, {{0, 0}}},
        {inject::kLeftX, 2000, {}},
        {inject::kLeftY, 16384, {{4, 444}}},
        {inject::kRightY, -32768, {{16, static_cast<std::uint32_t>(-1000)}}},
        {inject::kLeftTrigger, 32767, {}},
    };
    // The cases build on one another. 3000 gives a record because the axis comes back from 1000 to
    // 0; 2000 gives none because it is still 0. The trigger has no object in this layout and
    // leaves no record.
    for (const auto& c : cases) {
        inject::SetPadAxis(handle, c.axis, c.value);
        Pump();
        EXPECT_EQ(Read(*pad), c.records) << c.axis << " " << c.value;
    }
}

TEST_F(PadTest, TheCrossIsAHatAndButtonsArePressed) {
    auto pad = OpenStandard();
    ASSERT_TRUE(pad);
    const struct {
        int button;
        bool down;
        std::vector<InputRecord> records;
    } cases[] = {
        {inject::kCrossUp, true, {{32, 0}}},
        {inject::kCrossRight, true, {{32, 4500}}},
        {inject::kCrossUp, false, {{32, 9000}}},
        {inject::kCrossLeft, true, {{32, 0xFFFFFFFF}}},
        {inject::kCrossRight, false, {{32, 27000}}},
        {inject::kCrossLeft, false, {{32, 0xFFFFFFFF}}},
        {inject::kButtonA, true, {{48, 0x80}}},
        {inject::kButtonStart, true, {{55, 0x80}}},
        {inject::kButtonRightStick, true, {{57, 0x80}}},
        {inject::kButtonA, false, {{48, 0}}},
        {inject::kButtonGuide, true, {}},
    };
    // The order matters, as directions stay held between cases. Angles are hundredths of a degree
    // clockwise from up: up with right is 4500, right alone 9000. Left and right together cancel
    // out to 0xFFFFFFFF, the centre, and letting go of right leaves left, 27000.
    for (const auto& c : cases) {
        inject::SetPadButton(handle, c.button, c.down);
        Pump();
        EXPECT_EQ(Read(*pad), c.records) << c.button << " " << c.down;
    }
}

TEST_F(PadTest, AnUnpluggedPadAnswersInputLost) {
    auto pad = OpenStandard();
    ASSERT_TRUE(pad);
    inject::SetPadButton(handle, inject::kButtonB, true);
    inject::DetachVirtualPad(handle);
    // Already detached, so TearDown must not do it again.
    handle = -1;
    Pump();
    InputResult result = InputResult::Ok;
    // The press injected before the unplugging is not delivered; the loss is reported instead.
    EXPECT_TRUE(Read(*pad, &result).empty());
    EXPECT_EQ(result, InputResult::InputLost);
    EXPECT_EQ(pad->Poll(), InputResult::InputLost);
    EXPECT_EQ(pad->Acquire(), InputResult::Unplugged);
}

TEST_F(PadTest, APlainPadKeepsItsNameAndReportsHatsAndButtons) {
    handle = inject::AttachVirtualPad({false, 3, 12, 1, "Stick 3000"});
    ASSERT_GE(handle, 0);
    Pump();
    auto pad = PadDevice::Open(inject::PadInstance(handle));
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->GetName(), "Stick 3000");
    // The third axis sits at offset 8 as Z, and with only three there is none at 12. Button 11 is
    // at 48 + 11 = 59.
    EXPECT_EQ(pad->GetObjectInfo(8)->axis, PadAxis::Z);
    EXPECT_FALSE(pad->GetObjectInfo(12));
    EXPECT_EQ(pad->GetObjectInfo(59)->name, "Button 11");
    pad->SetBufferSize(16);
    pad->Acquire();
    inject::SetPadHat(handle, 0, inject::kHatDown | inject::kHatLeft);
    inject::SetPadButton(handle, 11, true);
    Pump();
    // Down with left is 225 degrees, 22500. The button's record comes first although the hat was
    // set before it.
    EXPECT_EQ(Read(*pad), (std::vector<InputRecord>{{59, 0x80}, {32, 22500}}));
    EXPECT_EQ(InputResultName(static_cast<std::int32_t>(InputResult::NotAcquired)), "DIERR_NOTACQUIRED");
}

}  // namespace

namespace {

constexpr int kUsageEscape = 41;
// The key state is asked by Windows virtual-key code, not by the usage that is injected.
constexpr int kVirtualEscape = 27;

TEST_F(InputDevicesTest, TheKeyStateFollowsThePumpWithoutADeviceAndKeepsKeysThroughFocusLoss) {
    // The key state is shared by the whole process. An earlier test can leave A held, which would
    // fail the check of 0x41 below.
    platform::ResetKeyState();
    inject::Key(window.get(), kUsageEscape, true);
    EXPECT_FALSE(platform::IsVirtualKeyDown(kVirtualEscape)) << "nothing counts before the pump takes it";
    Pump();
    EXPECT_TRUE(platform::IsVirtualKeyDown(kVirtualEscape));
    EXPECT_FALSE(platform::IsVirtualKeyDown(0x41)) << "another key";
    inject::Focus(*window, false);
    Pump();
    EXPECT_TRUE(platform::IsVirtualKeyDown(kVirtualEscape)) << "focus is not looked at";
    inject::Key(window.get(), kUsageEscape, false);
    Pump();
    EXPECT_FALSE(platform::IsVirtualKeyDown(kVirtualEscape));
    // Codes run from 0 to 255; any other counts as a key that is not down.
    for (const int outside : {-1, 256, 1 << 30}) EXPECT_FALSE(platform::IsVirtualKeyDown(outside)) << outside;
}

}  // namespace
