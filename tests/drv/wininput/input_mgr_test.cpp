#include "drv/wininput/input_mgr.h"

#include <vector>

#include "drv/support/window_fixture.h"
#include "drv/wininput/devices.h"
#include "drv/wininput/module.h"

namespace {

namespace inject = platform::inject;

// A context without the window side.
class BareCtx final : public v3d_CDrvCtx {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    int PumpMessages() override { return 0; }
    void GetKind(v3d_CUtilStr& out) override { out = "bare"; }
};

v3d_CDrvInputEvt Button(int index, int state) {
    return {v3d_DrvInputKind::Button, index, state, 0};
}
v3d_CDrvInputEvt Char(int code) {
    return {v3d_DrvInputKind::Char, 0, code, 0};
}
v3d_CDrvInputEvt Motion(int axis, float value) {
    return {v3d_DrvInputKind::Motion, axis, 0, value};
}
v3d_CDrvInputEvt Position(int axis, float value) {
    return {v3d_DrvInputKind::Position, axis, 0, value};
}

std::vector<v3d_CDrvInputEvt> Drain(v3d_CDrvInputDev& device) {
    std::vector<v3d_CDrvInputEvt> events;
    v3d_CDrvInputEvt evt;
    while (device.NextEvt(evt)) events.push_back(evt);
    return events;
}

class WinInputTest : public WindowFixture {
protected:
    void Start(std::string_view settings = "", int width = 320, int height = 200) {
        window = OpenWindow(width, height);
        ASSERT_NE(window, nullptr);
        driver = new v3d_CDrvWinInputInputMgr;
        driver->Init(rec.Handler(), "input", nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr,
                     QlmChunk(settings).Get());
        keyboard = driver->NextDevice();
        mouse = driver->NextDevice();
        ASSERT_TRUE(keyboard && mouse);
        Pump();
        Drain(*keyboard);
        Drain(*mouse);
    }

    void TearDown() override {
        keyboard = nullptr;
        mouse = nullptr;
        driver = nullptr;
        WindowFixture::TearDown();
    }

    platform::Window* window = nullptr;
    v3d_CUtilPtr<v3d_CDrvWinInputInputMgr> driver;
    v3d_CUtilPtr<v3d_CDrvInputDev> keyboard;
    v3d_CUtilPtr<v3d_CDrvInputDev> mouse;
};

constexpr int kUsageA = 4;
constexpr int kUsageF1 = 58;
constexpr int kUsageF10 = 67;
constexpr int kUsageLeftCtrl = 224;
constexpr int kUsageRightCtrl = 228;
constexpr int kUsageRightShift = 229;
constexpr int kUsageRightAlt = 230;
constexpr int kKeyA = 10;
constexpr int kKeyF1 = 53;
constexpr int kKeyLeftCtrl = 65;
constexpr int kKeyRightCtrl = 66;
constexpr int kKeyLeftShift = 67;

TEST_F(WinInputTest, TheDriverOffersAKeyboardAndAMouseWithTheirControls) {
    Start();
    EXPECT_FALSE(driver->NextDevice());
    v3d_CUtilStr name;
    keyboard->GetName(name);
    EXPECT_EQ(name, "Keyboard");
    EXPECT_EQ(keyboard->GetButtonCount(), 101);
    const struct {
        int index;
        const char* name;
    } keys[] = {{0, "0"}, {35, "z"}, {41, "Open Bracket"}, {52, "Less"}, {100, "Keypad Decimal"}, {101, ""}, {-1, ""}};
    for (const auto& k : keys) {
        keyboard->GetButtonName(k.index, name);
        EXPECT_EQ(name, k.name) << k.index;
    }
    mouse->GetName(name);
    EXPECT_EQ(name, "Mouse");
    mouse->GetButtonName(1, name);
    EXPECT_EQ(name, "Middle Button");
    mouse->GetPosName(1, name);
    EXPECT_EQ(name, "Y Axis");
    mouse->GetMotionName(2, name);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(keyboard->HasEvtKind(v3d_DrvInputKind::Char));
    EXPECT_FALSE(keyboard->HasEvtKind(v3d_DrvInputKind::Motion));
    EXPECT_TRUE(mouse->HasEvtKind(v3d_DrvInputKind::Position));
    EXPECT_FALSE(mouse->HasEvtKind(v3d_DrvInputKind::Char));

    driver->Init(rec.Handler(), "input", nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr, nullptr);
    EXPECT_TRUE(driver->NextDevice()) << "a second Init offers both devices anew";
}

TEST_F(WinInputTest, AContextWithoutAWindowSideIsRefused) {
    v3d_CUtilPtr<v3d_CDrvWinInputInputMgr> refused = new v3d_CDrvWinInputInputMgr;
    v3d_CUtilPtr<BareCtx> bare = new BareCtx;
    try {
        refused->Init(rec.Handler(), "input", nullptr, nullptr, nullptr, nullptr, bare.Get(), nullptr, nullptr);
        FAIL() << "no error thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "drv_imp/win/drv_winctx.wrong_context");
        EXPECT_EQ(msg.m_Text, "No Win32 ctx.");
    }
    v3d_CCompModuleEntry* entry = v3d_DrvWinInputEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetModuleName(), "drv_wininput");
}

TEST_F(WinInputTest, AHeldKeyGivesOnePressAndOneReleaseWhileItsCharactersRepeat) {
    Start();
    inject::Key(window, kUsageA, true);
    inject::Text(window, "a");
    for (int i = 0; i < 3; ++i) {
        inject::Key(window, kUsageA, true, true);
        inject::Text(window, "a");
    }
    inject::Key(window, kUsageA, false);
    const std::vector<v3d_CDrvInputEvt> expected = {Button(kKeyA, 1), Char('a'), Char('a'),
                                                    Char('a'),        Char('a'), Button(kKeyA, 0)};
    EXPECT_EQ(Drain(*keyboard), expected) << "an empty queue pumps the window first";
}

TEST_F(WinInputTest, ModifiersAreSidedByTheExtendedBitAndSystemKeysGiveNothing) {
    Start();
    for (int usage : {kUsageRightShift, kUsageRightCtrl, kUsageLeftCtrl, kUsageRightAlt, kUsageF10, kUsageF1}) {
        inject::Key(window, usage, true);
    }
    const std::vector<v3d_CDrvInputEvt> expected = {Button(kKeyLeftShift, 1), Button(kKeyRightCtrl, 1),
                                                    Button(kKeyLeftCtrl, 1), Button(kKeyF1, 1)};
    EXPECT_EQ(Drain(*keyboard), expected);
}

TEST_F(WinInputTest, InputMethodResultsGiveOneCharacterPerUtf16Unit) {
    Start();
    inject::Text(window, "x\xC3\xA9\xF0\x9F\x98\x80");
    const std::vector<v3d_CDrvInputEvt> expected = {Char('x'), Char(0xE9), Char(0xD83D), Char(0xDE00)};
    EXPECT_EQ(Drain(*keyboard), expected);
}

TEST_F(WinInputTest, AFreeMouseReportsPositionsAcrossTheClientAreaAndDragsAsMotion) {
    Start("", 320, 200);
    inject::MouseMotion(window, 0, 100, 0, 0);
    inject::MouseMotion(window, 320, 100, 0, 0);
    inject::MouseButton(window, 1, true, 320, 100);
    inject::MouseButton(window, 3, true, 320, 100);
    inject::MouseButton(window, 2, false, 320, 100);
    Pump();
    // Dragging needs the left button held in the message itself.
    const platform::WndMsg drag{
        window, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, platform::MakeLParam(160, 150), {}};
    platform::DispatchMessage(drag);
    // By hand: y 100 of 200 is 0; x 320 of 320 is 1; x 160 is 0, y 150 is 0.5; the drag moved -160 and
    // +50 pixels, -1 and 0.5 of the half sizes.
    const std::vector<v3d_CDrvInputEvt> expected = {Position(1, 0.0f), Position(0, 1.0f), Button(0, 1),
                                                    Button(2, 1),      Button(1, 0),      Position(0, 0.0f),
                                                    Position(1, 0.5f), Motion(0, -1.0f),  Motion(1, 0.5f)};
    EXPECT_EQ(Drain(*mouse), expected);
}

TEST_F(WinInputTest, ACaughtMouseReportsMotionAndIsHeldAtTheCentre) {
    Start("catch_mouse 1", 800, 600);
    EXPECT_TRUE(driver->IsCaught());
    inject::MouseMotion(window, 410, 300, 10, 0);
    // 10 of 800 pixels: 10 * 2 / 800 = 0.025; the pointer's return to the centre gives nothing.
    EXPECT_EQ(Drain(*mouse), (std::vector<v3d_CDrvInputEvt>{Motion(0, 0.025f)}));
    EXPECT_EQ(window->GetCursorPos(), (platform::Point{400, 300}));

    inject::Focus(*window, false);
    Pump();
    EXPECT_FALSE(driver->IsCaught());
    inject::Focus(*window, true);
    Pump();
    EXPECT_TRUE(driver->IsCaught());
    keyboard->UserFunc("catch_mouse_toggle");
    EXPECT_FALSE(driver->IsCaught());
    keyboard->UserFunc("catch_mouse_toggle");
    EXPECT_TRUE(driver->IsCaught());
    keyboard->UserFunc("catch_mouse_off");
    EXPECT_FALSE(driver->IsCaught());
    EXPECT_FALSE(driver->IsCatchRequested());
    mouse->UserFunc("catch_mouse_on");
    EXPECT_FALSE(driver->IsCaught()) << "only the keyboard carries the commands";
}

TEST_F(WinInputTest, AWindowWithoutClientAreaGivesNoMouseEvents) {
    Start();
    std::intptr_t result = 5;
    EXPECT_TRUE(driver->OnWndMsg(result, v3d_DrvWnd::None, platform::WM_MOUSEMOVE, platform::MK_LBUTTON,
                                 platform::MakeLParam(30, 40)));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Drain(*mouse).empty());
}

}  // namespace
