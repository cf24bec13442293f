// What the window and input driver tests share: a real window context over the headless video driver,
// whose reports are recorded, with settings written as Quilm text, and helpers that pump it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "drv/winctx/ctx.h"
#include "platform/event_inject.h"
#include "platform/window.h"
#include "util/base/ptr.h"
#include "util/os/break_signal.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// The text read as a chunk; the text must be well formed.
inline v3d_CUtilQlmChunkPtr QlmChunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::inject::UseHeadlessVideo();
        // A break raised by the pump must set the flag, not end the test program.
        v3d_UtilInstallBreakSignals();
        ctx = new v3d_CDrvWinCtxCtx;
        InitCtx("");
    }

    void TearDown() override {
        if (ctx) ctx->Done();
        Pump();
    }

    void InitCtx(std::string_view settings) {
        ctx->Init(rec.Handler(), "ctx", nullptr, nullptr, nullptr, nullptr, nullptr, QlmChunk(settings).Get());
    }

    platform::Window* OpenWindow(int width = 320, int height = 200, bool fullscreen = false) {
        ctx->CreateWnd(rec.Handler(), "gfx", fullscreen, v3d_DrvMonitor::Primary, width, height, 32, 0);
        Pump();
        return ctx->GetWindow();
    }

    void Pump() { ctx->PumpMessages(); }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CDrvWinCtxCtx> ctx;
};

}  // namespace
