// What the tests that read pixels back from the real device layer share: an engine of the Direct3D
// driver on a window of a real window context over the headless video driver, with the process state
// reset around each test, an abort that records instead of ending the process, and the pixels of the
// frame presented last.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "drv/d3d/d3d_fixture.h"
#include "drv/support/window_fixture.h"

namespace {

class EngineWindowFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        v3d_DrvD3dResetProcess();
        Aborts().clear();
        v3d_DrvD3dSetAbort(RecordAbort);
    }

    /// A fixture that holds what the engine made releases it first, then calls this.
    void TearDown() override {
        if (eng) eng->Shutdown();
        eng = nullptr;
        WindowFixture::TearDown();
        v3d_DrvD3dSetAbort(nullptr);
        v3d_DrvD3dResetProcess();
    }

    /// An engine on a window of the context, its client size taken; false when the layer can make no
    /// device here.
    bool MakeEngine(int width, int height, std::string_view settings = "",
                    v3d_DrvGfxFlag flags = v3d_DrvGfxFlag::None) {
        const v3d_CUtilQlmChunkPtr chunk = D3dChunk(settings);
        eng = new v3d_CDrvD3dGfxEng(D3dSetup(rec.Handler(), ctx.Get(), chunk.Get(), flags, width, height));
        Pump();
        if (eng->GetDevice() == nullptr) return false;
        eng->UpdateClientSize(0);
        return true;
    }

    platform::Window& Window() { return *ctx->GetWindow(); }

    /// Pixel (x, y) of the frame the window kept, as red, green, blue, alpha bytes.
    std::array<int, 4> Presented(int x, int y) {
        const platform::Frame& frame = Window().GetPresentedFrame();
        const std::size_t at = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }

    v3d_CUtilPtr<v3d_CDrvD3dGfxEng> eng;
};

}  // namespace
