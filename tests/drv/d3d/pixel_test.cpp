// The driver on the real device layer over an offscreen window: what it presents, what it captures,
// and its states as pixels. Skipped only where no OpenGL device can be made at all.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "drv/d3d/engine_window_fixture.h"
#include "platform/temp_dir.h"
#include "util/cont/bitmap.h"

namespace {

struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
};

class PixelTest : public EngineWindowFixture {
protected:
    /// An engine on a window of the context; false when the layer can make no device here.
    bool Make(int width, int height, std::string_view settings = "") {
        if (!MakeEngine(width, height, settings)) return false;
        EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
        return true;
    }

    /// Draws a rectangle of whole pixels straight through the device, with whatever states the
    /// driver has set. Positions are pixel edges; the layer puts pixel centres on whole numbers.
    void DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z, bool clockwise = true) {
        IDirect3DDevice9* device = eng->GetDevice();
        int w = 0;
        int h = 0;
        eng->GetTargetSize(w, h);
        auto cx = [&](float x) { return 2.0f * (x - 0.5f) / float(w) - 1.0f; };
        auto cy = [&](float y) { return 1.0f - 2.0f * (y - 0.5f) / float(h); };
        const Vertex v[4] = {{cx(x0), cy(y0), z, colour},
                             {cx(x1), cy(y0), z, colour},
                             {cx(x1), cy(y1), z, colour},
                             {cx(x0), cy(y1), z, colour}};
        const WORD cw[] = {0, 1, 2, 0, 2, 3};
        const WORD ccw[] = {0, 2, 1, 0, 3, 2};
        if (!m_decl) {
            const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                  {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                                  D3DDECL_END()};
            ASSERT_EQ(device->CreateVertexDeclaration(elements, m_decl.Out()), D3D_OK);
        }
        device->SetVertexDeclaration(m_decl.Get());
        ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, clockwise ? cw : ccw, D3DFMT_INDEX16, v,
                                                 sizeof(Vertex)),
                  D3D_OK);
    }

    /// Until the device has done everything asked before: a query issued last answers only then.
    void Finish() {
        v3d_CDrvDxCom<IDirect3DQuery9> query;
        ASSERT_EQ(eng->GetDevice()->CreateQuery(D3DQUERYTYPE_OCCLUSION, query.Out()), D3D_OK);
        query->Issue(D3DISSUE_BEGIN);
        query->Issue(D3DISSUE_END);
        DWORD samples = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (query->GetData(&samples, sizeof samples, D3DGETDATA_FLUSH) == S_FALSE &&
               std::chrono::steady_clock::now() < giveUp) {
        }
    }

    /// Unlit colour straight from the vertices, no depth test, no culling.
    void PlainStates() {
        eng->SetLighting(false);
        eng->SetDepthTest(false);
        eng->SetCullMode(v3d_DrvGfxCull::None);
        eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    }

private:
    v3d_CDrvDxCom<IDirect3DVertexDeclaration9> m_decl;
};

#define MAKE_OR_SKIP(...) \
    if (!Make(__VA_ARGS__)) GTEST_SKIP() << "no OpenGL device can be made here"

TEST_F(PixelTest, ClearThenEndRenderPresentsTheColour) {
    MAKE_OR_SKIP(64, 32);
    eng->Clear({1.0f, 0.5f, 0.0f, 0.25f}, 1, 0);
    eng->EndRender();
    const platform::Frame& frame = Window().GetPresentedFrame();
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 32);
    // 0.5 and 0.25 times 255, rounded: 128 and 64.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 31}, {63, 31}, {20, 17}}) {
        EXPECT_EQ(Presented(x, y), (std::array<int, 4>{255, 128, 0, 64})) << x << "," << y;
    }
    // The capture takes the presented frame, not what is drawn since.
    eng->Clear({0, 0, 1, 1}, 1, 0);
    v3d_CUtilBitmap shot(8, 4);
    ASSERT_TRUE(eng->GetScreenshot(shot, 0, 0, 64, 32));
    for (std::uint32_t pixel : shot.GetPixels()) EXPECT_EQ(pixel, 0xFF0080FFu);  // bytes 255, 128, 0, 255
}

TEST_F(PixelTest, AScreenshotFileHoldsThePresentedFrame) {
    // A folder of this run alone: suites of other checkouts may run beside this one.
    const TempDir shots;
    const std::filesystem::path dir = shots.Root();
    std::filesystem::remove_all(dir);
    InitCtx("screenshot_filepattern \"" + (dir / "shot##.bmp").string() + "\"");
    MAKE_OR_SKIP(16, 8);
    eng->Clear({0.0f, 1.0f, 0.0f, 1.0f}, 1, 0);
    eng->EndRender();
    eng->StoreNextScreenshot();
    std::ifstream file(dir / "shot00.bmp", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    // 24-bit rows of 16 pixels: 48 bytes, no padding; the first pixel after the 54 header bytes.
    ASSERT_EQ(bytes.size(), 54u + 48u * 8u);
    EXPECT_EQ(bytes[54], 0);    // blue
    EXPECT_EQ(bytes[55], 255);  // green
    EXPECT_EQ(bytes[56], 0);    // red
    std::filesystem::remove_all(dir);
}

TEST_F(PixelTest, AfterSetModeIdsStayValidAndTheFrameIsRight) {
    MAKE_OR_SKIP(64, 32);
    // A texture the driver can render into, and a visibility test left unread.
    v3d_CDrvDxCom<IDirect3DTexture9> texture;
    ASSERT_EQ(eng->GetDevice()->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                              texture.Out()),
              D3D_OK);
    class Tex final : public v3d_CDrvD3dTex {
    public:
        explicit Tex(IDirect3DTexture9* t) : texture(t) {}
        void GetExtent(int& w, int& h, int& d) override { w = h = 8, d = 1; }
        IDirect3DBaseTexture9* GetBaseTex() override { return texture.Get(); }
        IDirect3DTexture9* GetD3dTex() override { return texture.Get(); }
        v3d_CDrvDxCom<IDirect3DTexture9> texture;
    };
    const int texId = eng->StoreTex(new Tex(texture.Get()));
    PlainStates();
    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->BeginVisibTest();
    DrawRect(0, 0, 4, 4, 0xFFFFFFFF, 0.5f);
    const int testId = eng->EndVisibTest();
    ASSERT_NE(testId, 0);

    ASSERT_TRUE(eng->SetMode(0, v3d_DrvGfxFlag::None, 96, 48, 32, 0, 0));
    Pump();
    eng->UpdateClientSize(0);
    int w = 0;
    int h = 0;
    eng->GetScreenSize(w, h);
    EXPECT_EQ(w * 1000 + h, 96048);

    // The frame: cleared and presented at the new size.
    eng->Clear({0.0f, 0.0f, 1.0f, 1.0f}, 1, 0);
    PlainStates();
    DrawRect(90, 40, 96, 48, 0xFFFF0000, 0.5f);
    eng->EndRender();
    const platform::Frame& frame = Window().GetPresentedFrame();
    ASSERT_EQ(frame.width, 96);
    ASSERT_EQ(frame.height, 48);
    EXPECT_EQ(Presented(0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Presented(95, 47), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Presented(89, 47), (std::array<int, 4>{0, 0, 255, 255}));

    // The ids: the test still answers, and the texture is still a target of the driver's.
    EXPECT_TRUE(eng->GetVisibTestResult(testId, true));
    const v3d_CDrvGfxTexTarget target{texId, -1};
    eng->BeginTarget(8, 8, std::span(&target, 1));
    eng->Clear({0.0f, 1.0f, 0.0f, 1.0f}, 1, 0);
    eng->UpdateClientSize(0);
    v3d_CDrvDxCom<IDirect3DSurface9> level;
    v3d_CDrvDxCom<IDirect3DSurface9> copy;
    ASSERT_EQ(texture->GetSurfaceLevel(0, level.Out()), D3D_OK);
    ASSERT_EQ(eng->GetDevice()->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.Out()),
              D3D_OK);
    ASSERT_EQ(eng->GetDevice()->GetRenderTargetData(level.Get(), copy.Get()), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0xFF00FF00u);
    copy->UnlockRect();
}

TEST_F(PixelTest, ANewClientSizeResizesTheBackBufferAndMultisamplingKeepsTheFrame) {
    MAKE_OR_SKIP(64, 32);
    Window().Place({false, -1, 80, 40});
    Pump();
    eng->UpdateClientSize(0);
    int w = 0;
    int h = 0;
    eng->GetScreenSize(w, h);
    EXPECT_EQ(w * 1000 + h, 80040);
    eng->GetTargetSize(w, h);
    EXPECT_EQ(w * 1000 + h, 80040);
    eng->Clear({1, 1, 0, 1}, 1, 0);
    eng->EndRender();
    ASSERT_EQ(Window().GetPresentedFrame().width, 80);
    EXPECT_EQ(Presented(79, 39), (std::array<int, 4>{255, 255, 0, 255}));

    // Multisampled where the adapter offers it; the frame is the same either way.
    ASSERT_TRUE(eng->SetMode(0, v3d_DrvGfxFlag::None, 80, 40, 32, 0, 4));
    DWORD levels = 0;
    const bool offered = SUCCEEDED(eng->GetD3d()->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, false,
                                                                             D3DMULTISAMPLE_NONMASKABLE, &levels)) &&
                         levels > 0;
    EXPECT_EQ(eng->IsMultisampled(), offered);
    eng->UpdateClientSize(0);
    PlainStates();
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawRect(0, 0, 40, 40, 0xFFFFFFFF, 0.5f);
    eng->EndRender();
    EXPECT_EQ(Presented(10, 10), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(Presented(60, 10), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(PixelTest, BlendCullAndAlphaWriteStatesShowInThePixels) {
    MAKE_OR_SKIP(32, 16);
    PlainStates();
    eng->Clear({0.0f, 0.0f, 1.0f, 0.0f}, 1, 0);
    // Half-transparent red over blue; alpha writes are off after the clear, so alpha stays 0.
    eng->SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    DrawRect(0, 0, 8, 8, D3DCOLOR_ARGB(128, 255, 0, 0), 0.5f);
    // Clockwise triangles culled by the cull mode that names them; counter-clockwise ones drawn.
    eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    eng->SetCullMode(v3d_DrvGfxCull::Clockwise);
    DrawRect(8, 0, 16, 8, 0xFFFFFFFF, 0.5f, true);
    DrawRect(16, 0, 24, 8, 0xFF00FF00, 0.5f, false);
    // (zero, one) writes nothing but alpha.
    eng->SetCullMode(v3d_DrvGfxCull::None);
    eng->SetAlphaWrite(true);
    eng->SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    DrawRect(24, 0, 32, 8, 0x80FFFFFF, 0.5f);
    eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    eng->EndRender();
    // 255 x 128/255 over 255 x 127/255: red 128, blue 127 (within one step of rounding).
    const std::array<int, 4> blended = Presented(2, 2);
    EXPECT_NEAR(blended[0], 128, 1);
    EXPECT_EQ(blended[1], 0);
    EXPECT_NEAR(blended[2], 127, 1);
    EXPECT_EQ(blended[3], 0);
    EXPECT_EQ(Presented(12, 4), (std::array<int, 4>{0, 0, 255, 0})) << "culled";
    EXPECT_EQ(Presented(20, 4), (std::array<int, 4>{0, 255, 0, 0})) << "drawn";
    EXPECT_EQ(Presented(28, 4), (std::array<int, 4>{0, 0, 255, 128})) << "alpha only";
}

TEST_F(PixelTest, AHiddenObjectsTestAnswersFalseAndAVisibleOnesTrue) {
    MAKE_OR_SKIP(32, 16);
    PlainStates();
    eng->SetDepthTest(true);
    eng->SetDepthFunc(v3d_DrvGfxCompare::Less);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawRect(0, 0, 16, 16, 0xFFFFFFFF, 0.25f);
    eng->BeginVisibTest();
    DrawRect(4, 4, 8, 8, 0xFF00FF00, 0.5f);  // behind the wall
    const int hidden = eng->EndVisibTest();
    eng->BeginVisibTest();
    DrawRect(20, 4, 24, 8, 0xFF00FF00, 0.5f);  // beside it
    const int visible = eng->EndVisibTest();
    Finish();
    EXPECT_FALSE(eng->GetVisibTestResult(hidden, false));
    EXPECT_TRUE(eng->GetVisibTestResult(visible, false));
}

}  // namespace
