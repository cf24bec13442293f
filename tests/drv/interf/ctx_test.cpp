// Do-nothing implementations of the window context and the network driver, so that a missing body or a
// signature that cannot be implemented shows at compile time, plus the one rule the listener carries.
#include "drv/interf/ctx.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drv/interf/net_eng.h"
#include "util/base/ptr.h"

namespace {

// Walks its listeners as a context must: by their nodes, in the order they were added.
class ListCtx final : public v3d_CDrvCtx, public v3d_CDrvWin32CtxInterf {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    int PumpMessages() override { return 0; }
    void GetKind(v3d_CUtilStr& out) override { out = "application"; }

    void EnumMonitors(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilArray<v3d_DrvMonitor>& out) override {
        out.Clear();
    }
    v3d_DrvWnd GetWnd(v3d_CUtilMsgHandler*, const v3d_CUtilStr&) override { return v3d_DrvWnd::None; }
    void CreateWnd(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, bool, v3d_DrvMonitor, int, int, int, int) override {}
    void StoreScreenshotIfDue() override {}
    void StoreScreenshot() override {}
    void NotifyWndCreated() override {
        for (v3d_CUtilDListNode& node : m_listeners) node.GetOwner<v3d_CDrvWin32CtxInterfMsgListener>()->OnWndCreated();
    }
    void NotifyWndDestroyed() override {}
    void AddListener(v3d_CDrvWin32CtxInterfMsgListener* listener) override {
        m_listeners.Append(&listener->GetListNode());
    }

    int ListenerCount() const { return m_listeners.GetCount(); }

private:
    v3d_CUtilDList m_listeners;
};

class CountingListener final : public v3d_CDrvWin32CtxInterfMsgListener {
public:
    explicit CountingListener(std::vector<int>& log, int tag) : m_log(log), m_tag(tag) {}
    void OnWndCreated() override { m_log.push_back(m_tag); }
    void OnWndDestroyed() override {}
    bool OnWndMsg(std::intptr_t&, v3d_DrvWnd, std::uint32_t, std::uintptr_t, std::intptr_t) override { return false; }

private:
    std::vector<int>& m_log;
    int m_tag;
};

class NullNetEng final : public v3d_CDrvNetEng {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    int Listen(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    bool IsListenValid(int) override { return false; }
    v3d_CUtilMsg GetListenError(int) override { return {}; }
    void CloseListen(int) override {}
    int Accept(int, const v3d_CUtilStr&) override { return 0; }
    int Connect(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    bool IsLinkValid(int) override { return false; }
    v3d_CUtilMsg GetLinkError(int) override { return {}; }
    void CloseLink(int) override {}
    v3d_CUtilStr GetLocalAddr(int) override { return {}; }
    v3d_CUtilStr GetPeerAddr(int) override { return {}; }
    void SendPacket(int, v3d_CUtilStream&) override {}
    v3d_CUtilPtr<v3d_CUtilStream> ReceivePacket(int) override { return nullptr; }
    v3d_CDrvNetLinkStats GetLinkStats(int) override { return {}; }
    bool IsSendBusy(int) override { return false; }
};

TEST(DrvCtxTest, TheWindowSideIsFoundFromTheContextAndDestroyedListenersAreNeverCalled) {
    v3d_CUtilPtr<v3d_CDrvCtx> ctx(new ListCtx);
    auto* wnd = dynamic_cast<v3d_CDrvWin32CtxInterf*>(ctx.Get());
    ASSERT_NE(wnd, nullptr);
    v3d_CUtilStr kind;
    ctx->GetKind(kind);
    EXPECT_EQ(kind, "application");
    // The base leaves the window alone.
    wnd->SetDisplayMode(nullptr, "test", true, v3d_DrvMonitor::Primary, 640, 480, 32, 60);

    std::vector<int> log;
    CountingListener first(log, 1);
    {
        CountingListener gone(log, 2);
        wnd->AddListener(&first);
        wnd->AddListener(&gone);
        wnd->AddListener(&first);  // moves it behind the second
        wnd->NotifyWndCreated();
        EXPECT_EQ(log, (std::vector<int>{2, 1}));
    }
    EXPECT_EQ(static_cast<ListCtx*>(ctx.Get())->ListenerCount(), 1);
    wnd->NotifyWndCreated();
    EXPECT_EQ(log, (std::vector<int>{2, 1, 1}));

    v3d_CUtilPtr<v3d_CDrvNetEng> net(new NullNetEng);
    EXPECT_FALSE(net->IsSendBusy(1));
}

}  // namespace
