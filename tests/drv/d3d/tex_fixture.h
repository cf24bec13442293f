// What the texture and program tests on the real device layer share: an engine on a window of a real
// window context over the headless video driver, states for plain textured drawing, quads drawn
// straight through the device with constant or spread texture coordinates, and the pixels of the
// frame presented last. Tests skip where no OpenGL device can be made at all.
#pragma once

#include <array>
#include <string_view>

#include "drv/d3d/engine_window_fixture.h"
#include "util/cont/bitmap.h"

namespace {

/// Position in clip space and three texture coordinates.
struct TexVertex {
    float x, y, z;
    float u, v, w;
};

class TexPixelFixture : public EngineWindowFixture {
protected:
    void TearDown() override {
        m_decl.Reset();
        EngineWindowFixture::TearDown();
    }

    /// An engine on a window of the context; false when the layer can make no device here.
    bool Make(int width, int height, std::string_view settings = "", v3d_DrvGfxFlag flags = v3d_DrvGfxFlag::None) {
        if (!MakeEngine(width, height, settings, flags)) return false;
        EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
        return true;
    }

    /// Unlit, untested, unblended drawing in which stage 0 shows its texture unchanged, sampled at
    /// the nearest texel and clamped.
    void TexturedStates() {
        eng->SetLighting(false);
        eng->SetDepthTest(false);
        eng->SetCullMode(v3d_DrvGfxCull::None);
        eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
        eng->SetStageOp(0, D3DTOP_MODULATE);
        eng->SetTexFilter(0, v3d_DrvGfxFilter::Pick, v3d_DrvGfxFilter::Pick);
        eng->SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp);
    }

    /// A rectangle of whole pixels (edges in pixels) whose corners, from the top left clockwise, take
    /// the coordinates given; the texture of stage 0 is set first.
    void DrawQuad(float x0, float y0, float x1, float y1, const std::array<std::array<float, 3>, 4>& coords) {
        IDirect3DDevice9* device = eng->GetDevice();
        eng->ApplyTextures(1);
        int w = 0;
        int h = 0;
        eng->GetTargetSize(w, h);
        auto cx = [&](float x) { return 2.0f * (x - 0.5f) / float(w) - 1.0f; };
        auto cy = [&](float y) { return 1.0f - 2.0f * (y - 0.5f) / float(h); };
        const float xs[4] = {x0, x1, x1, x0};
        const float ys[4] = {y0, y0, y1, y1};
        TexVertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {cx(xs[i]), cy(ys[i]), 0.5f, coords[i][0], coords[i][1], coords[i][2]};
        const WORD indices[] = {0, 1, 2, 0, 2, 3};
        if (!m_decl) {
            const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                  {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                                  D3DDECL_END()};
            ASSERT_EQ(device->CreateVertexDeclaration(elements, m_decl.Out()), D3D_OK);
        }
        device->SetVertexDeclaration(m_decl.Get());
        ASSERT_EQ(
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v, sizeof(TexVertex)),
            D3D_OK);
    }

    /// A square of 2 by 2 pixels at (x, y) sampling one point of the texture everywhere.
    void DrawSample(int x, int y, float u, float v, float w = 0) {
        const std::array<float, 3> c{u, v, w};
        DrawQuad(float(x), float(y), float(x + 2), float(y + 2), {c, c, c, c});
    }

    /// The texture's 2D extent drawn one texel to one pixel from the top left corner.
    void DrawWhole(int width, int height) {
        DrawQuad(0, 0, float(width), float(height), {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    }

private:
    v3d_CDrvDxCom<IDirect3DVertexDeclaration9> m_decl;
};

/// Red, green, blue, alpha of a bitmap pixel.
inline std::array<int, 4> Bytes(std::uint32_t p) {
    return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
}

/// A bitmap pixel of red, green, blue, alpha.
constexpr std::uint32_t Rgba(int r, int g, int b, int a = 255) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
}

#define TEX_MAKE_OR_SKIP(...) \
    if (!Make(__VA_ARGS__)) GTEST_SKIP() << "no OpenGL device can be made here"

}  // namespace
