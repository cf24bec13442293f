#include "drv/winctx/ctx.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drv/support/window_fixture.h"
#include "drv/winctx/module.h"
#include "util/base/std_io.h"

namespace {

using CtxTest = WindowFixture;

// Logs each message and answers a fixed verdict for one message number.
class LoggingListener final : public v3d_CDrvWin32CtxInterfMsgListener {
public:
    LoggingListener(std::vector<std::string>& log, std::string name, std::uint32_t handles = 0,
                    std::intptr_t answer = 0)
        : m_log(log), m_name(std::move(name)), m_handles(handles), m_answer(answer) {}

    void OnWndCreated() override { m_log.push_back(m_name + " created"); }
    void OnWndDestroyed() override { m_log.push_back(m_name + " destroyed"); }
    bool OnWndMsg(std::intptr_t& result, v3d_DrvWnd, std::uint32_t message, std::uintptr_t wparam,
                  std::intptr_t) override {
        if (message != platform::WM_SYSCOMMAND && message != platform::WM_ACTIVATE) return false;
        m_log.push_back(m_name + " " + std::to_string(message) + " " + std::to_string(wparam));
        if (message != m_handles) return false;
        result = m_answer;
        return true;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    std::uint32_t m_handles;
    std::intptr_t m_answer;
};

v3d_DrvWnd HandleOf(platform::Window* window) {
    return static_cast<v3d_DrvWnd>(window->GetHandle());
}

TEST_F(CtxTest, TheModuleMakesTheContextByItsName) {
    v3d_CCompModuleEntry* entry = v3d_DrvWinCtxEntry(v3d_CompBuildTag);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetModuleName(), "drv_winctx");
    EXPECT_EQ(v3d_DrvWinCtxEntry("other"), nullptr);
    v3d_CUtilPtr<v3d_CCompFactory> factory = entry->CreateFactory(rec.Handler(), "", nullptr, 0);
    v3d_CUtilPtr<v3d_CCompObj> made = factory->Create(rec.Handler(), "", "ctx", v3d_CompBuildKey);
    EXPECT_NE(v3d_CompCast<v3d_CDrvWinCtxCtx>(made), nullptr);
    EXPECT_NE(v3d_CompCast<v3d_CDrvWin32CtxInterf>(made), nullptr);
    v3d_CUtilStr kind;
    ctx->GetKind(kind);
    EXPECT_EQ(kind, "application");
}

TEST_F(CtxTest, OneWindowIsMadeLateAndKeptThroughASecondCreateAndInit) {
    EXPECT_EQ(ctx->GetWnd(rec.Handler(), "gfx"), v3d_DrvWnd::None);
    EXPECT_EQ(rec.LastCode(), "drv/imp/win/drv_winhandle.nohandle");
    Pump();
    EXPECT_FALSE(ctx->IsActive()) << "no window yet, so the pump runs inactive";

    platform::Window* window = OpenWindow(320, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ctx->IsActive());
    EXPECT_EQ(ctx->GetWnd(rec.Handler(), "gfx"), HandleOf(window));
    EXPECT_EQ(window->GetClientRect(), (platform::Rect{0, 0, 320, 200}));
    ASSERT_FALSE(rec.infos.empty());
    EXPECT_EQ(rec.infos.back().msg.m_Code, "drv/imp/win/drv_winctx.gfxdriver_info");

    const int errors = rec.ErrorCount();
    ctx->CreateWnd(rec.Handler(), "gfx", true, v3d_DrvMonitor::Primary, 640, 480, 32, 0);
    EXPECT_EQ(rec.ErrorCount(), errors + 1);
    EXPECT_EQ(rec.LastCode(), "drv/imp/win/drv_winhandle.already_handle");
    EXPECT_EQ(ctx->GetWindow(), window);
    EXPECT_FALSE(window->IsFullscreen());

    InitCtx("caption \"again\"");
    EXPECT_EQ(ctx->GetWnd(rec.Handler(), "gfx"), HandleOf(window)) << "a second Init keeps the live window";
    ctx->Done();
    EXPECT_EQ(ctx->GetWindow(), nullptr);
}

TEST_F(CtxTest, ListenersAllSeeEachMessageInOrderAndOneAnswerStopsTheContextsOwnHandling) {
    std::vector<std::string> log;
    LoggingListener first(log, "first");
    LoggingListener second(log, "second", platform::WM_SYSCOMMAND, 7);
    LoggingListener third(log, "third");
    ctx->AddListener(&first);
    ctx->AddListener(&second);
    ctx->AddListener(&third);
    ctx->AddListener(&third);
    ctx->AddListener(&first);
    EXPECT_EQ(ctx->GetListenerCount(), 3);
    platform::Window* window = OpenWindow();
    ASSERT_NE(window, nullptr);

    ctx->NotifyWndCreated();
    // Closing is handled by a listener here, so the context does not end the process.
    const std::string close = std::to_string(platform::WM_SYSCOMMAND) + " " + std::to_string(platform::SC_CLOSE);
    const platform::WndMsg closeMsg{window, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0, {}};
    EXPECT_EQ(platform::DispatchMessage(closeMsg), 7);
    {
        LoggingListener gone(log, "gone");
        ctx->AddListener(&gone);
    }
    ctx->NotifyWndDestroyed();
    const std::vector<std::string> expected = {"second created",   "third created",   "first created",
                                               "second " + close,  "third " + close,  "first " + close,
                                               "second destroyed", "third destroyed", "first destroyed"};
    EXPECT_EQ(log, expected);
}

TEST_F(CtxTest, TheContextsOwnHandlingOfSystemCommandsAndFocus) {
    platform::Window* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const struct {
        platform::WParam command;
        platform::LResult result;
    } cases[] = {
        {platform::SC_KEYMENU, 0},
        {platform::SC_SCREENSAVE, -1},
        {platform::SC_MONITORPOWER, -1},
        {platform::SC_SCREENSAVE | 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DispatchMessage({window, platform::WM_SYSCOMMAND, c.command, 0, {}}), c.result)
            << c.command;
    }
    platform::inject::Focus(*window, false);
    Pump();
    EXPECT_FALSE(ctx->IsActive());
    platform::inject::Focus(*window, true);
    Pump();
    EXPECT_TRUE(ctx->IsActive());
}

TEST_F(CtxTest, ASystemRequestToEndRaisesTheBreakFlagInsteadOfExiting) {
    platform::Window* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    platform::inject::Quit();
    Pump();
    EXPECT_TRUE(v3d_UtilIsBreakRequested());
    EXPECT_EQ(ctx->GetWindow(), window) << "the window stays for the regular shutdown";
}

TEST_F(CtxTest, ClosingTheWindowFlushesTheLogAndExitsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string logPath = ::testing::TempDir() + "vorak_winctx_close.log";
    std::remove(logPath.c_str());
    EXPECT_EXIT(
        {
            v3d_CUtilPtr<v3d_CUtilStdIo> logger = new v3d_CUtilStdIo;
            v3d_CUtilStdIoCfg cfg;
            cfg.m_Stdout = false;
            cfg.m_Stderr = false;
            cfg.m_DebugOutput = false;
            cfg.m_LogFormat = "utf8";
            cfg.m_LogFileName = v3d_CUtilStr(logPath);
            logger->Configure(cfg);
            rec.Handler()->AddEval(logger.Get());
            platform::Window* window = OpenWindow();
            v3d_UtilMsgInfo(rec.Handler(), v3d_CUtilMsg("test.last_words", "last words before closing"));
            platform::inject::Close(*window);
            Pump();
            std::fprintf(stderr, "still running");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(logPath, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("last words before closing"), std::string::npos) << log;
    std::remove(logPath.c_str());
}

TEST_F(CtxTest, DisplayModesSizeTheBackBufferAndWindowedPlacementStays) {
    platform::Window* window = OpenWindow(320, 200);
    ASSERT_NE(window, nullptr);
    const platform::Rect before = window->GetScreenRect();
    for (int i = 0; i < 3; ++i)
        ctx->SetDisplayMode(rec.Handler(), "gfx", false, v3d_DrvMonitor::Primary, 400, 300, 32, 0);
    EXPECT_EQ(window->GetScreenRect().left, before.left);
    EXPECT_EQ(window->GetScreenRect().top, before.top);
    EXPECT_EQ(window->GetClientRect(), (platform::Rect{0, 0, 400, 300}));

    ctx->SetDisplayMode(rec.Handler(), "gfx", true, v3d_DrvMonitor::Primary, 720, 480, 32, 0);
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_TRUE(ctx->IsDisplayModeChanged());
    EXPECT_EQ(window->GetClientRect(), (platform::Rect{0, 0, 720, 480}));

    const int errors = rec.ErrorCount();
    ctx->SetDisplayMode(rec.Handler(), "gfx", true, v3d_DrvMonitor::Primary, 100000, 480, 32, 0);
    EXPECT_EQ(rec.ErrorCount(), errors + 1);
    EXPECT_EQ(rec.LastCode(), "drv_imp/win/drv_winctx.change_display_settings.");
    EXPECT_FALSE(ctx->IsDisplayModeChanged());
    EXPECT_EQ(window->GetClientRect(), (platform::Rect{0, 0, 720, 480})) << "a refused mode leaves the window";
}

TEST_F(CtxTest, ARefusedFullScreenSizeAtCreationShowsTheDisplaysSize) {
    platform::Window* window = OpenWindow(100000, 480, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rec.LastCode(), "drv_imp/win/drv_winctx.change_display_settings.");
    const platform::DisplayMode desktop = platform::GetDesktopMode(window->GetDisplay());
    EXPECT_EQ(window->GetClientRect(), (platform::Rect{0, 0, desktop.width, desktop.height}));
    EXPECT_FALSE(ctx->IsDisplayModeChanged());
}

TEST_F(CtxTest, MonitorsAreListedAndCounted) {
    v3d_CUtilArray<v3d_DrvMonitor> monitors;
    monitors.PushBack(v3d_DrvMonitor::Primary);
    ctx->EnumMonitors(rec.Handler(), "gfx", monitors);
    const int count = static_cast<int>(platform::ListDisplays().size());
    ASSERT_EQ(monitors.GetCount(), count);
    ASSERT_FALSE(rec.infos.empty());
    EXPECT_EQ(rec.infos.back().msg.m_Code, "drv/imp/win/drv_winhandle.enum_monitor_count");
    EXPECT_EQ(rec.infos.back().msg.GetArg(1), std::to_string(count));
    if (count > 0) {
        EXPECT_NE(monitors[0], v3d_DrvMonitor::Primary);
    }
}

TEST_F(CtxTest, MonitorsAreFoundBeforeAnyWindowExists) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so that nothing has started the video before.
    EXPECT_EXIT(
        {
            v3d_CUtilArray<v3d_DrvMonitor> monitors;
            ctx->EnumMonitors(rec.Handler(), "gfx", monitors);
            std::_Exit(monitors.GetCount());
        },
        ::testing::ExitedWithCode(1), "")
        << "the headless display has one monitor";
}

}  // namespace
