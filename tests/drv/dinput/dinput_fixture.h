// A DirectInput driver on a real window context, with a clock the test moves and helpers that inject
// input, pump the window and drain a device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drv/dinput/input_mgr.h"
#include "drv/support/window_fixture.h"

namespace {

namespace inject = platform::inject;

// Empties the queue in the order NextEvt gives it, so a second call straight after shows only what
// came in between.
inline std::vector<v3d_CDrvInputEvt> DrainEvents(v3d_CDrvInputDev& device) {
    std::vector<v3d_CDrvInputEvt> events;
    v3d_CDrvInputEvt evt;
    while (device.NextEvt(evt)) events.push_back(evt);
    return events;
}

// Opens the window in SetUp but leaves the driver to StartDriver, so a test can attach pads and
// choose settings first.
class DinputFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = OpenWindow();
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override {
        // Devices go before their driver, and both go before the pads are detached and the base
        // class takes down the window context they were started on.
        devices.clear();
        driver = nullptr;
        for (int pad : pads) inject::DetachVirtualPad(pad);
        pads.clear();
        WindowFixture::TearDown();
    }

    void StartDriver(std::string_view settings) {
        driver = new v3d_CDrvDinputInputMgr;
        // The clock is set before Init. The lambda reads now at each call, so a test moves time by
        // changing that field.
        driver->SetClock([this] { return now; });
        driver->Init(rec.Handler(), "input", nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr,
                     QlmChunk(settings).Get());
    }

    /// Every device the driver offers now, in order.
    void TakeDevices() {
        while (v3d_CUtilPtr<v3d_CDrvInputDev> device = driver->NextDevice()) devices.push_back(device);
    }

    std::string NameOf(v3d_CDrvInputDev& device) {
        v3d_CUtilStr name;
        device.GetName(name);
        // Copies the text, because the view points into a local string.
        return std::string(name.View());
    }

    int AttachStandardPad() {
        const int pad = inject::AttachVirtualPad({});
        EXPECT_GE(pad, 0);
        // A failed attach is not stored, so TearDown detaches only handles that were really given
        // out.
        if (pad >= 0) pads.push_back(pad);
        Pump();
        return pad;
    }

    platform::Window* window = nullptr;
    double now = 100.0;
    v3d_CUtilPtr<v3d_CDrvDinputInputMgr> driver;
    std::vector<v3d_CUtilPtr<v3d_CDrvInputDev>> devices;
    std::vector<int> pads;
};

}  // namespace
