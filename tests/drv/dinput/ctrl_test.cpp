/*
 * Plugs virtual pads into the platform, changes their controls and compares the events that the
 * driver's controller devices give back. Pads are attached before the driver starts, then Pump
 * carries each change to the driver and the events are drained. With thread_period 0 the read
 * happens on the calling thread and events are there at once; with a period above 0 a thread reads
 * the pad, so the tests wait for events. The later tests cover the ways a device ends: cleared,
 * unplugged, or left without its window.
 */
#include "drv/dinput/ctrl.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "drv/dinput/dinput_fixture.h"
#include "util/pattern/wildcard.h"

namespace {

using CtrlTest = DinputFixture;

// The fields are kind, index, state and value. A button fills the state and leaves the value 0, a
// position does the opposite, so whole events can be compared.
v3d_CDrvInputEvt Button(int index, int state) {
    return {v3d_DrvInputKind::Button, index, state, 0};
}
v3d_CDrvInputEvt Position(int index, float value) {
    return {v3d_DrvInputKind::Position, index, 0, value};
}

// The device patterns of the default input bindings, and the controls that the rows of the pattern a
// standard pad matches bind.
constexpr const char* kDefaultPatterns[] = {
    "*WingMan Cordless Gamepad",
    "*XBCD XBox Gamepad",
    "*Microsoft Xbox*",
    "*FireStorm*Dual Power 2*",
    "*FireStorm Dual Power 2*",
    "*:P880",
    "*:AIRFLO*",
    "*Thrustmaster*Upad",
    "*Saitek P3000*",
    "*:NYKO AirFlo*",
    "*XBOX 360 For Windows*",
    "*:Logitech*",
};
// The place in this list is the position index used in the events: 0 is X Axis, 3 is Y Rotation
// Axis, and 4 and 5 are the two POV axes.
constexpr const char* kBoundPositions[] = {"X Axis",          "Y Axis",     "X Rotation Axis",
                                           "Y Rotation Axis", "POV X Axis", "POV Y Axis"};

// Takes the name getter as a member pointer, so one loop over 0 to count - 1 serves both positions
// and buttons.
std::vector<std::string> Names(v3d_CDrvInputDev& device, int count,
                               void (v3d_CDrvInputDev::*name)(int, v3d_CUtilStr&)) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        v3d_CUtilStr text;
        (device.*name)(i, text);
        names.emplace_back(text.View());
    }
    return names;
}

/// Asks until events come or a second has passed.
std::vector<v3d_CDrvInputEvt> AwaitEvents(v3d_CDrvInputDev& device, std::size_t count) {
    std::vector<v3d_CDrvInputEvt> events;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // On a timeout the events so far are returned, so the caller's comparison fails and the test
    // does not hang. One drain may also bring more than count events, and those are kept.
    while (events.size() < count && std::chrono::steady_clock::now() < until) {
        for (const auto& evt : DrainEvents(device)) events.push_back(evt);
        // Gives the reading thread time to run between two looks at the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return events;
}

TEST_F(CtrlTest, AStandardPadIsNamedForExactlyOneDefaultPatternAndHasEveryBoundControl) {
    // Two pads of the same kind, so only the dev0 and dev1 prefixes tell them apart.
    AttachStandardPad();
    AttachStandardPad();
    StartDriver("no_keyboard_mouse 1");
    TakeDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(NameOf(*devices[0]), "dev0:Controller (XBOX 360 For Windows)");
    EXPECT_EQ(NameOf(*devices[1]), "dev1:Controller (XBOX 360 For Windows)");
    std::vector<std::string> matched;
    for (const char* pattern : kDefaultPatterns) {
        // The match uses the whole name with its "dev0:" prefix, because patterns such as
        // "*:Logitech*" need the colon in front of the product name.
        if (v3d_UtilWildcardMatch(rec.Handler(), "", pattern, NameOf(*devices[0]))) matched.emplace_back(pattern);
    }
    EXPECT_EQ(matched, (std::vector<std::string>{"*XBOX 360 For Windows*"}));
    v3d_CDrvInputDev& pad = *devices[0];
    EXPECT_EQ(Names(pad, pad.GetPosCount(), &v3d_CDrvInputDev::GetPosName),
              std::vector<std::string>(std::begin(kBoundPositions), std::end(kBoundPositions)));
    std::vector<std::string> buttons;
    // Pad buttons are named from 0, so the ten names run from "Button 0" to "Button 9".
    for (int i = 0; i < 10; ++i) buttons.push_back("Button " + std::to_string(i));
    EXPECT_EQ(Names(pad, pad.GetButtonCount(), &v3d_CDrvInputDev::GetButtonName), buttons);
    EXPECT_EQ(pad.GetMotionCount(), 0);
    EXPECT_TRUE(pad.HasEvtKind(v3d_DrvInputKind::Position));

    AttachStandardPad();
    EXPECT_FALSE(driver->NextDevice()) << "pads plugged in later are not offered";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(CtrlTest, WithoutAThreadUpdatesReadAxesHatsAndButtonsOnTheMainThread) {
    const int handle = AttachStandardPad();
    StartDriver("no_keyboard_mouse 1 thread_period 0");
    TakeDevices();
    ASSERT_EQ(devices.size(), 1u);
    auto* ctrl = v3d_CompCast<v3d_CDrvDinputCtrl>(devices[0]);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_FALSE(ctrl->HasThread());
    // Update is not called here: without a thread, pumping and then draining is enough to bring a
    // change in.
    const auto step = [&](auto&& change) {
        change();
        Pump();
        return DrainEvents(*ctrl);
    };
    // Both ends of the raw range reach the full value: 32767 gives 1.0 and, below, -32768 gives
    // -1.0. Only the axis that moved gives an event.
    EXPECT_EQ(step([&] { inject::SetPadAxis(handle, inject::kLeftX, 32767); }),
              (std::vector<v3d_CDrvInputEvt>{Position(0, 1.0f)}));
    EXPECT_EQ(step([&] { inject::SetPadAxis(handle, inject::kRightY, -32768); }),
              (std::vector<v3d_CDrvInputEvt>{Position(3, -1.0f)}));
    EXPECT_EQ(step([&] { inject::SetPadButton(handle, inject::kButtonY, true); }),
              (std::vector<v3d_CDrvInputEvt>{Button(3, 1)}));
    // North is y = -1; east x = 1 with y 0 up to rounding; centred both 0.
    EXPECT_EQ(step([&] { inject::SetPadButton(handle, inject::kCrossUp, true); }),
              (std::vector<v3d_CDrvInputEvt>{Position(4, 0.0f), Position(5, -1.0f)}));
    // This release is not pumped on its own, so the next step reports two hat changes. Each change
    // gives an X and a Y event, which makes four: the first two centre the hat, and entries 2 and
    // 3 are the move to the east.
    inject::SetPadButton(handle, inject::kCrossUp, false);
    const std::vector<v3d_CDrvInputEvt> east = step([&] { inject::SetPadButton(handle, inject::kCrossRight, true); });
    ASSERT_EQ(east.size(), 4u);
    EXPECT_EQ(east[2], Position(4, 1.0f));
    EXPECT_EQ(east[3].index, 5);
    EXPECT_NEAR(east[3].value, 0.0f, 1e-6f);
    EXPECT_EQ(step([&] { inject::SetPadButton(handle, inject::kCrossRight, false); }),
              (std::vector<v3d_CDrvInputEvt>{Position(4, 0.0f), Position(5, 0.0f)}));
}

TEST_F(CtrlTest, APadIsReadThroughItsThreadAndShutdownJoinsIt) {
    const int handle = AttachStandardPad();
    StartDriver("no_keyboard_mouse 1 thread_period 0.05");
    TakeDevices();
    ASSERT_EQ(devices.size(), 1u);
    auto* ctrl = v3d_CompCast<v3d_CDrvDinputCtrl>(devices[0]);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_TRUE(ctrl->HasThread());
    for (int round = 0; round < 20; ++round) {
        // Even rounds press and odd rounds release, so each round has exactly one change. An event
        // reported twice would turn up in the next round and fail there.
        inject::SetPadButton(handle, inject::kButtonA, round % 2 == 0);
        Pump();
        ctrl->Update();
        EXPECT_EQ(AwaitEvents(*ctrl, 1), (std::vector<v3d_CDrvInputEvt>{Button(0, round % 2 == 0 ? 1 : 0)}))
            << "round " << round;
    }
    const auto before = std::chrono::steady_clock::now();
    // Clearing the list ends the device and joins its thread. ctrl is a plain pointer and must not
    // be used after this.
    devices.clear();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::milliseconds(500)) << "one period and one read";
}

TEST_F(CtrlTest, UnpluggingAPadLeavesItQuietAndPresent) {
    const int handle = AttachStandardPad();
    StartDriver("no_keyboard_mouse 1 thread_period 0.01");
    TakeDevices();
    ASSERT_EQ(devices.size(), 1u);
    v3d_CDrvInputDev& pad = *devices[0];
    inject::SetPadButton(handle, inject::kButtonB, true);
    Pump();
    EXPECT_EQ(AwaitEvents(pad, 1), (std::vector<v3d_CDrvInputEvt>{Button(1, 1)}));
    inject::DetachVirtualPad(handle);
    // The frames give the thread several periods to meet the missing pad. What they drain is
    // ignored, since button B was still held when the pad went.
    for (int frame = 0; frame < 20; ++frame) {
        Pump();
        pad.Update();
        DrainEvents(pad);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(pad.IsLost());
    EXPECT_TRUE(DrainEvents(pad).empty());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(CtrlTest, TheGraphicsDeviceGoingStopsTheThreadAndReleasesThePad) {
    const int handle = AttachStandardPad();
    StartDriver("no_keyboard_mouse 1 thread_period 0.05");
    TakeDevices();
    ASSERT_EQ(devices.size(), 1u);
    auto* ctrl = v3d_CompCast<v3d_CDrvDinputCtrl>(devices[0]);
    ASSERT_NE(ctrl, nullptr);
    ctx->NotifyWndDestroyed();
    // Checked right after the notification, so the thread has to be gone by the time that call
    // returns.
    EXPECT_FALSE(ctrl->HasThread());
    // This change comes after the device was let go, so neither Update nor the drain may show it.
    inject::SetPadButton(handle, inject::kButtonX, true);
    Pump();
    ctrl->Update();
    EXPECT_TRUE(DrainEvents(*ctrl).empty());
    try {
        driver->NextDevice();
        // Reached only if NextDevice returns normally, as the throw would jump past it.
        ADD_FAILURE() << "a controller made without a context";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "drv_imp/directx/drv_di_ctrl.wrong_context") << "the driver forgot its context";
    }
}

}  // namespace
