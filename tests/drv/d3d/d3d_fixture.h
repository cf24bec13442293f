// What the Direct3D driver's tests share: a window context double that records what the driver asks
// of it, and a fixture that makes engines on the graphics device double (fake_d3d.h) with recorded
// reports, settings written as Quilm text and an abort that records instead of ending the process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "drv/d3d/fake_d3d.h"
#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/process.h"
#include "drv/interf/ctx.h"
#include "util/base/str_buf.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// The text read as a chunk; the text must be well formed.
inline v3d_CUtilQlmChunkPtr D3dChunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// The engine's set-up on the context, as the tests make it: reports to the handler, the settings
/// chunk, windowed at the size given with 32-bit depth.
inline v3d_CDrvD3dGfxEng::Setup D3dSetup(v3d_CUtilMsgHandler* handler, v3d_CDrvCtx* ctx, v3d_CUtilQlmChunk* settings,
                                         v3d_DrvGfxFlag flags, int width, int height) {
    v3d_CDrvD3dGfxEng::Setup setup;
    setup.handler = handler;
    setup.info = "gfx";
    setup.ctx = ctx;
    setup.settings = settings;
    setup.flags = flags;
    setup.width = width;
    setup.height = height;
    setup.depth = 32;
    return setup;
}

/// A window context without a window: it records the calls of the driver.
class FakeCtx final : public v3d_CDrvCtx, public v3d_CDrvWin32CtxInterf {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    int PumpMessages() override { return 0; }
    void GetKind(v3d_CUtilStr& out) override { out = "application"; }

    void EnumMonitors(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilArray<v3d_DrvMonitor>&) override {}
    v3d_DrvWnd GetWnd(v3d_CUtilMsgHandler*, const v3d_CUtilStr&) override { return v3d_DrvWnd::None; }
    void CreateWnd(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, bool fullscreen, v3d_DrvMonitor, int width, int height,
                   int bits, int) override {
        calls.push_back("CreateWnd " + std::string(fullscreen ? "full " : "window ") + std::to_string(width) + "x" +
                        std::to_string(height) + "x" + std::to_string(bits));
    }
    void StoreScreenshotIfDue() override { calls.push_back("StoreScreenshotIfDue"); }
    void StoreScreenshot() override { calls.push_back("StoreScreenshot"); }
    void NotifyWndCreated() override { calls.push_back("NotifyWndCreated"); }
    void NotifyWndDestroyed() override { calls.push_back("NotifyWndDestroyed"); }
    void AddListener(v3d_CDrvWin32CtxInterfMsgListener*) override {}
    void SetDisplayMode(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, bool fullscreen, v3d_DrvMonitor, int width,
                        int height, int bits, int) override {
        calls.push_back("SetDisplayMode " + std::string(fullscreen ? "full " : "window ") + std::to_string(width) +
                        "x" + std::to_string(height) + "x" + std::to_string(bits));
    }

    std::vector<std::string> calls;
};

/// A context of another kind than a window context.
class PlainCtx final : public v3d_CDrvCtx {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    int PumpMessages() override { return 0; }
    void GetKind(v3d_CUtilStr& out) override { out = "plain"; }
};

inline std::vector<std::string>& Aborts() {
    static std::vector<std::string> aborts;
    return aborts;
}

inline void RecordAbort(v3d_CUtilMsgHandler*, const char* text) {
    Aborts().push_back(text);
}

class D3dFixture : public ::testing::Test {
protected:
    void SetUp() override {
        v3d_DrvD3dResetProcess();
        Aborts().clear();
        v3d_DrvD3dSetAbort(RecordAbort);
        d3d = new FakeD3d(world);
        v3d_DrvD3dSetObjectMaker([this] {
            d3d->AddRef();
            return static_cast<IDirect3D9*>(d3d);
        });
        ctx = new FakeCtx;
    }

    void TearDown() override {
        eng = nullptr;
        d3d->Release();
        v3d_DrvD3dResetProcess();
        v3d_DrvD3dSetAbort(nullptr);
    }

    /// An engine on the double with the settings (Quilm text), windowed 320 by 200 unless told.
    v3d_CDrvD3dGfxEng& Make(std::string_view settings = "", v3d_DrvGfxFlag flags = v3d_DrvGfxFlag::None,
                            int width = 320, int height = 200, int multisample = 0) {
        const v3d_CUtilQlmChunkPtr chunk = D3dChunk(settings);
        v3d_CDrvD3dGfxEng::Setup setup = D3dSetup(rec.Handler(), ctx.Get(), chunk.Get(), flags, width, height);
        setup.multisample = multisample;
        eng = new v3d_CDrvD3dGfxEng(setup);
        return *eng;
    }

    FakeDevice& Dev() { return *d3d->device; }
    std::size_t Mark() const { return world.Mark(); }
    std::vector<std::string> Since(std::size_t mark) const { return world.Since(mark); }
    /// The calls of the action alone.
    template <class F>
    std::vector<std::string> CallsOf(F&& action) {
        const std::size_t mark = Mark();
        action();
        return Since(mark);
    }

    FakeWorld world;
    FakeD3d* d3d = nullptr;
    MsgRecorder rec;
    v3d_CUtilPtr<FakeCtx> ctx;
    v3d_CUtilPtr<v3d_CDrvD3dGfxEng> eng;
};

using Calls = std::vector<std::string>;

}  // namespace
