/*
 * Drives a Direct3D 9 interface carried out by OpenGL and judges it from outside, by pixels read
 * back, by state asked for again and by return codes. Tests on the shared fixture follow one path:
 * set states and a vertex layout, fill buffers or textures through Lock and Unlock, draw or clear,
 * then compare the target pixel by pixel. The vertex stream tests run that path once for each way
 * of feeding attributes. One test makes its own window and device instead of using the fixture.
 * What a test binds it sets back to null before it gives up its own references.
 */
#include "platform/gpu/d3d9.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <vector>

#include "platform/gpu/gl_context.h"
#include "platform/gpu/gl_mirror.h"
#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

using DeviceTest = GpuTest;

/// Draws from vertex buffers, fed through separate vertex bindings where OpenGL has them and with one
/// call per attribute as on contexts without them.
class VertexStreamTest : public GpuTest, public ::testing::WithParamInterface<bool> {
protected:
    // The switch is set before the base fixture starts, so whatever that makes already sees the
    // parameter. TearDown goes the other way round: the fixture is taken down under the setting it
    // ran with, and only then is the switch put back to true, so a run with false does not carry
    // over into later tests.
    void SetUp() override {
        AllowSeparateVertexBindings(GetParam());
        GpuTest::SetUp();
    }
    void TearDown() override {
        GpuTest::TearDown();
        AllowSeparateVertexBindings(true);
    }
};

// Bool() yields false and true, so each TEST_P of this class runs twice, and the lambda turns the
// value into the readable end of the test's name.
INSTANTIATE_TEST_SUITE_P(Feeds, VertexStreamTest, ::testing::Bool(),
                         [](const auto& feed) { return feed.param ? "SeparateBindings" : "PerAttribute"; });

TEST_F(DeviceTest, ClearFillsTheViewportWhateverTheWriteMasks) {
    // The ground is opaque black and the second clear has alpha 0x80, so a clear that left out the
    // alpha channel would show as well as one that left out a colour.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 0, 0, 0), 1, 0);
    // A viewport of 8 by 4 pixels at (10, 6); colour writes off, which a clear ignores.
    const D3DVIEWPORT9 viewport{10, 6, 8, 4, 0, 1};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0x80, 0x40, 0x20, 0x10), 1, 0), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            // The viewport's far edges are exclusive: x runs from 10 to 17 and y from 6 to 9, so
            // 32 pixels change. Pixel (17, 9) has the new colour and (18, 9) keeps the old one.
            const bool inside = x >= 10 && x < 18 && y >= 6 && y < 10;
            EXPECT_EQ(pixels[y * kWidth + x], inside ? Argb(0x80, 0x40, 0x20, 0x10) : Argb(0xFF, 0, 0, 0))
                << x << ", " << y;
        }
    }
}

TEST_F(DeviceTest, ClearRectanglesAreCutToTheViewport) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    const D3DVIEWPORT9 viewport{0, 0, 20, 20, 0, 1};
    m_device->SetViewport(&viewport);
    // A D3DRECT holds two corners, the second exclusive, and not a width and height. The first
    // rectangle covers x 2 to 3 and y 3 to 4 and lies wholly inside the viewport. The second
    // reaches to 30 but is cut at 20, which leaves x and y 18 to 19.
    const D3DRECT rects[] = {{2, 3, 4, 5}, {18, 18, 30, 30}};
    ASSERT_EQ(m_device->Clear(2, rects, D3DCLEAR_TARGET, Argb(0xFF, 0xFF, 0xFF, 0xFF), 1, 0), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    int white = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            const bool first = x >= 2 && x < 4 && y >= 3 && y < 5;
            const bool second = x >= 18 && x < 20 && y >= 18 && y < 20;
            white += pixels[y * kWidth + x] != 0;
            EXPECT_EQ(pixels[y * kWidth + x] != 0, first || second) << x << ", " << y;
        }
    }
    // Each rectangle leaves 2 by 2 pixels. The total also proves that both lie within the target,
    // which the comparison of single pixels would not notice.
    EXPECT_EQ(white, 4 + 4);
}

TEST_F(DeviceTest, TheAdapterOffersModesAndOnlyWhatTheLayerCanDo) {
    const UINT count = m_d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    bool vga = false;
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode;
        ASSERT_EQ(m_d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
        vga |= mode.Width == 640 && mode.Height == 480;
    }
    EXPECT_TRUE(vga) << "full screen scales, so the common sizes are offered";
    EXPECT_EQ(m_d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 0u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(m_d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_EQ(id.VendorId, 0u);
    EXPECT_FALSE(id.Description.empty());

    // An answer depends on usage, resource type and format together. D24S8 is offered as a depth
    // surface yet refused as a texture, and A8R8G8B8 can be a render target where the compressed
    // DXT1 cannot. A change to the supported formats has to keep these rows in step.
    const struct {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        bool offered;
    } formats[] = {
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8, false},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1, false},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, true},
        {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_L8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_Q8W8V8U8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5, false},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, false},
    };
    for (const auto& f : formats) {
        EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, f.usage, f.type, f.format),
                  f.offered ? D3D_OK : D3DERR_NOTAVAILABLE)
            << "format " << f.format << " usage " << f.usage;
    }
    D3DCAPS9 caps;
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    // The low 16 bits hold the shader version, major in the high byte and minor in the low one, so
    // 0x200 is 2.0. The upper half only marks the value as a pixel shader version and has to be
    // masked off before comparing.
    EXPECT_GE(caps.PixelShaderVersion & 0xFFFF, 0x200u);
    EXPECT_TRUE(caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED);
    EXPECT_LT(caps.MaxVertexBlendMatrices, 4u) << "skinning is left to programs or the processor";
    // With both bits clear, Direct3D promises textures of any size without the limits on
    // addressing and mipmaps that the conditional bit would bring.
    EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL), 0u);
    // A limit above 0xFFFF tells the program that 32-bit indices may be used.
    EXPECT_EQ(caps.MaxVertexIndex, 0xFFFFFFu);
    EXPECT_EQ(caps.MaxUserClipPlanes, 1u);
}

TEST_F(DeviceTest, ResetResizesTheBackBufferRestoresStatesAndKeepsTextures) {
    IDirect3DTexture9* texture = nullptr;
    // The texture is in the managed pool, whose contents outlive a Reset. That is why it can stay
    // alive across the call and be drawn afterwards without being filled again.
    ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<D3DCOLOR*>(locked.pBits) = Argb(0xFF, 0x12, 0x34, 0x56);
    texture->UnlockRect(0);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTexture(0, texture);

    D3DPRESENT_PARAMETERS params = Params(24, 12);
    ASSERT_EQ(m_device->Reset(&params), D3D_OK);
    D3DVIEWPORT9 viewport;
    m_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 24u);
    EXPECT_EQ(viewport.Height, 12u);
    DWORD cull = 0;
    // Culling was set to D3DCULL_NONE before the Reset, so reading D3DCULL_CCW, the Direct3D
    // default, shows that the state was really put back and not just left alone.
    m_device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD{D3DCULL_CCW}) << "states start again";
    IDirect3DBaseTexture9* bound = nullptr;
    m_device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr) << "bindings start again";

    // The Reset has dropped the states and bindings, so everything the draw depends on is set
    // again here, the texture included.
    PlainStates();
    UseTexVertices();
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTexture(0, texture);
    const TexVertex v[4] = {
        {-1, 1, 0.5f, 0.5f, 0.5f}, {1, 1, 0.5f, 0.5f, 0.5f}, {1, -1, 0.5f, 0.5f, 0.5f}, {-1, -1, 0.5f, 0.5f, 0.5f}};
    ASSERT_EQ(DrawQuad(v), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    ASSERT_EQ(pixels.size(), 24u * 12u);
    // The quad fills the target and all its corners have the same texture coordinate, so each
    // pixel shows the single texel. Column 20 of row 5 is index 140 in rows of 24; with rows of
    // another width the size check above would already have failed.
    EXPECT_EQ(pixels[5 * 24 + 20], Argb(0xFF, 0x12, 0x34, 0x56));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, AMultisampledBackBufferResolvesWhenReadOrCopied) {
    DWORD levels = 0;
    if (FAILED(m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1, D3DMULTISAMPLE_NONMASKABLE,
                                                 &levels))) {
        GTEST_SKIP() << "OpenGL offers no multisampling here";
    }
    ASSERT_GE(levels, 1u);
    D3DPRESENT_PARAMETERS params = Params(kWidth, kHeight);
    params.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
    // Valid qualities run from 0 to levels - 1, so this asks for the highest; with one level it is
    // 0. The check that levels is at least 1 keeps the unsigned subtraction from wrapping.
    params.MultiSampleQuality = levels - 1;
    ASSERT_EQ(m_device->Reset(&params), D3D_OK);
    PlainStates();
    UseColourVertices();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    // A triangle whose slanted edge crosses pixel centres' neighbourhoods: some pixels partly covered.
    const ColourVertex v[3] = {{ClipX(-0.5f), ClipY(-0.5f), 0.5f, 0xFFFFFFFF},
                               {ClipX(31.5f), ClipY(-0.5f), 0.5f, 0xFFFFFFFF},
                               {ClipX(-0.5f), ClipY(10.5f), 0.5f, 0xFFFFFFFF}};
    const WORD indices[] = {0, 1, 2};
    ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, v, sizeof v[0]),
              D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    int partial = 0;
    // The low byte of a D3DCOLOR is blue. White on black gives 0xFF or 0 there, so a value in
    // between can only come from a pixel whose samples were partly covered and then averaged.
    for (D3DCOLOR p : pixels) partial += (p & 0xFF) != 0 && (p & 0xFF) != 0xFF;
    EXPECT_GT(partial, 5) << "edge pixels mix white and black";
    // Pixel (1, 1) lies well inside the slanted edge, which runs from x 31.5 at the top to y 10.5
    // at the left, so all its samples are covered and it must be pure white.
    EXPECT_EQ(pixels[kWidth + 1], 0xFFFFFFFFu);

    IDirect3DTexture9* copy = nullptr;
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kWidth / 2, kHeight / 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                      D3DPOOL_DEFAULT, &copy),
              D3D_OK);
    copy->GetSurfaceLevel(0, &level);
    m_device->GetRenderTarget(0, &back);
    // Source and destination differ both in sample count and in size, so this one call has to
    // resolve and then scale. Comparing with the earlier read also shows that both ways of
    // resolving give the same mixed edge pixels.
    ASSERT_EQ(m_device->StretchRect(back, nullptr, level, nullptr, D3DTEXF_POINT), D3D_OK);
    const std::vector<D3DCOLOR> half = Read(level);
    for (UINT y = 0; y < kHeight / 2; ++y) {
        // Point sampling takes the source pixel under each destination pixel's centre.
        for (UINT x = 0; x < kWidth / 2; ++x) {
            // Destination pixel (3, 2) has its centre at (3.5, 2.5), which doubled is (7, 5), and
            // the index picks just that source pixel: column 2 * 3 + 1, row 2 * 2 + 1.
            EXPECT_EQ(half[y * kWidth / 2 + x], pixels[(2 * y + 1) * kWidth + 2 * x + 1]) << x << ", " << y;
        }
    }
    level->Release();
    back->Release();
    copy->Release();
}

TEST_F(DeviceTest, PresentScalesIntoTheDestinationTellsTheHookAndKeepsTheFrameToRead) {
    int calls = 0;
    m_device->SetPresentHook([&] { ++calls; });
    const PresentedFrame before = m_device->ReadPresentedFrame();
    ASSERT_EQ(before.rgba.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_EQ((std::vector<std::uint8_t>{before.rgba[0], before.rgba[1], before.rgba[2], before.rgba[3]}),
              (std::vector<std::uint8_t>{0, 0, 0, 0xFF}))
        << "black before the first frame";
    const D3DRECT rect{0, 0, 1, 1};
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 0, 0, 0xFF), 1, 0);
    // One pixel in the top left corner differs from the blue frame. It fixes which row comes
    // first, and its three unequal channels fix the byte order.
    m_device->Clear(1, &rect, D3DCLEAR_TARGET, Argb(0xFF, 0xFF, 0x80, 0), 1, 0);
    // The left half of the window gets the whole frame; the rest turns black.
    const RECT dest{0, 0, LONG(kWidth / 2), LONG(kHeight)};
    ASSERT_EQ(m_device->Present(nullptr, &dest), D3D_OK);
    EXPECT_EQ(calls, 1);
    // Drawing after the present changes nothing of the frame read back.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 0, 0xFF, 0), 1, 0);
    const PresentedFrame seen = m_device->ReadPresentedFrame();
    const std::vector<std::uint8_t> pixels(seen.rgba.begin(), seen.rgba.end());
    EXPECT_EQ(seen.width, int(kWidth));
    EXPECT_EQ(seen.height, int(kHeight));
    ASSERT_EQ(pixels.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_EQ((std::vector<std::uint8_t>{pixels[0], pixels[1], pixels[2], pixels[3]}),
              (std::vector<std::uint8_t>{0xFF, 0x80, 0, 0xFF}))
        << "red, green, blue, alpha; row 0 on top";
    std::vector<std::uint8_t> window(std::size_t{kWidth} * kHeight * 4);
    // Framebuffer 0 is the window itself, so this looks at what the present put there, apart from
    // the frame kept for ReadPresentedFrame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    // OpenGL's row 0 is at the bottom, so y is turned over: y 0 reads row kHeight - 1. The 2 at
    // the end picks the blue byte of the four.
    auto at = [&](UINT x, UINT y) { return window[((kHeight - 1 - y) * kWidth + x) * 4 + 2]; };
    EXPECT_EQ(at(kWidth / 4, kHeight / 2), 0xFF) << "blue, squeezed into the left half";
    EXPECT_EQ(at(3 * kWidth / 4, kHeight / 2), 0x00) << "black beside it";
    // An empty hook ends the calls, so the next present leaves the count at 1. The hook refers to
    // a local variable of this test and must not stay with the device after the test returns.
    m_device->SetPresentHook({});
    ASSERT_EQ(m_device->Present(nullptr, nullptr), D3D_OK);
    EXPECT_EQ(calls, 1);
}

TEST(OutsideWindowTest, ADeviceDrawsIntoAWindowItWasGivenAndFollowsItsSize) {
    // The final 0 means that a driver already chosen in the environment is kept; the offscreen one
    // is only a fallback.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    if (!StartGpuVideo(error) || !GetGlLimits().available) GTEST_SKIP() << "no OpenGL 3.3 core context can be made";
    SDL_Window* window = SDL_CreateWindow("outside", 0, 0, 40, 20, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS params;
    params.hDeviceWindow = window;
    params.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &params, &device), D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 40u) << "a size of 0 takes the window's";
    EXPECT_EQ(params.BackBufferHeight, 20u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 0x10, 0x20, 0x30), 1, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr), D3D_OK);
    std::uint8_t pixel[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Red and blue have different values, so swapped channels would be caught. The frame has one
    // colour throughout, so it does not matter that OpenGL counts rows from the bottom.
    EXPECT_EQ(pixel[0], 0x10);
    EXPECT_EQ(pixel[2], 0x30);

    // The window is resized before the Reset, because the Reset reads the size from the window
    // when the new parameters give none. The back buffer's description then confirms that the
    // buffer itself changed and not only the parameters handed back.
    SDL_SetWindowSize(window, 30, 16);
    D3DPRESENT_PARAMETERS resized;
    resized.hDeviceWindow = window;
    ASSERT_EQ(device->Reset(&resized), D3D_OK);
    EXPECT_EQ(resized.BackBufferWidth, 30u);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 30u);
    EXPECT_EQ(desc.Height, 16u);
    back->Release();
    // The back buffer's reference is given up first, and a count of 0 then shows that nothing else
    // still holds the device. The window belongs to the test and is destroyed after the device
    // that draws into it.
    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
    SDL_DestroyWindow(window);
}

// A vertex array made for a buffer goes with the buffer: a new buffer that gets the old one's name
// draws its own vertices.
TEST_P(VertexStreamTest, ABufferMadeInPlaceOfADeletedOneDrawsItsOwnVertices) {
    PlainStates();
    UseColourVertices();
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    void* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    m_device->SetIndices(ib);
    // Makes a buffer, fills the target from it and lets it go again, all in one call, so that the
    // second call's buffer can be given the OpenGL name the first one had.
    const auto drawWhole = [&](D3DCOLOR colour) {
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(4 * sizeof(ColourVertex), 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
        const ColourVertex v[4] = {
            {-1, 1, 0.5f, colour}, {1, 1, 0.5f, colour}, {1, -1, 0.5f, colour}, {-1, -1, 0.5f, colour}};
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, v, sizeof v);
        vb->Unlock();
        m_device->SetStreamSource(0, vb, 0, sizeof(ColourVertex));
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
        // Unbinding comes before Release so that the stream does not keep the buffer alive; if it
        // lived on, its name would not be free for the next one.
        m_device->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
        return ReadTarget();
    };
    const D3DCOLOR red = Argb(255, 255, 0, 0);
    const D3DCOLOR green = Argb(255, 0, 255, 0);
    EXPECT_EQ(drawWhole(red), std::vector<D3DCOLOR>(std::size_t{kWidth} * kHeight, red));
    EXPECT_EQ(drawWhole(green), std::vector<D3DCOLOR>(std::size_t{kWidth} * kHeight, green));
    m_device->SetIndices(nullptr);
    ib->Release();
}

// One layout interleaved in one stream, another split over two and a third packed attribute after
// attribute in one stream of stride 0, in turns and twice in a row: each draw reads its positions
// and colours from its own buffers, whichever the draw before read.
TEST_P(VertexStreamTest, DrawsOfLayoutsWithOneAndTwoStreamsReadTheirOwnBuffers) {
    PlainStates();
    std::vector<IDirect3DResource9*> made;
    // Each buffer's first reference is kept in made until the end of the test. All buffers
    // therefore exist side by side under different names, and a wrong colour here points to a
    // mixed-up binding and not to a reused name.
    const auto buffer = [&](const void* bytes, UINT size) {
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(size, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, bytes, size);
        vb->Unlock();
        made.push_back(vb);
        return vb;
    };
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    void* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    m_device->SetIndices(ib);
    IDirect3DVertexDeclaration9* interleaved =
        MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                         {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}});
    // Positions come from stream 1 and colours from stream 0, so a draw that mixed up stream
    // numbers and attribute order would not come out right.
    IDirect3DVertexDeclaration9* split = MakeDeclaration({{1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                          {0, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}});
    // Four positions, then four colours.
    IDirect3DVertexDeclaration9* packed = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                           {0, 48, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}});
    // Column c of eight, 8 pixels wide, over the whole height.
    const auto corners = [](int c) {
        // Direct3D 9 puts pixel centres on whole coordinates, so edges lie half a pixel before
        // them. Column 1 spans 7.5 to 15.5 and covers exactly pixels 8 to 15, without touching its
        // neighbours.
        const float x0 = ClipX(8.0f * float(c) - 0.5f);
        const float x1 = ClipX(8.0f * float(c) + 7.5f);
        return std::array<std::array<float, 3>, 4>{{{x0, 1, 0.5f}, {x1, 1, 0.5f}, {x1, -1, 0.5f}, {x0, -1, 0.5f}}};
    };
    const D3DCOLOR red = Argb(255, 255, 0, 0);
    const D3DCOLOR green = Argb(255, 0, 255, 0);
    const D3DCOLOR blue = Argb(255, 0, 0, 255);
    const D3DCOLOR white = Argb(255, 255, 255, 255);
    const auto drawInterleaved = [&](int c, D3DCOLOR colour) {
        ColourVertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {corners(c)[i][0], corners(c)[i][1], corners(c)[i][2], colour};
        m_device->SetVertexDeclaration(interleaved);
        m_device->SetStreamSource(0, buffer(v, sizeof v), 0, sizeof(ColourVertex));
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    };
    const D3DCOLOR greens[4] = {green, green, green, green};
    // Both split draws share this colour buffer while their position buffers are new, so only one
    // of the two streams changes between them.
    IDirect3DVertexBuffer9* colours = buffer(greens, sizeof greens);
    const auto drawSplit = [&](int c) {
        const auto positions = corners(c);
        m_device->SetVertexDeclaration(split);
        m_device->SetStreamSource(0, colours, 0, sizeof(D3DCOLOR));
        m_device->SetStreamSource(1, buffer(positions.data(), sizeof positions), 0, 12);
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    };
    const auto drawPacked = [&](int c, D3DCOLOR colour) {
        struct {
            std::array<std::array<float, 3>, 4> positions;
            D3DCOLOR colours[4];
        } v{corners(c), {colour, colour, colour, colour}};
        // The colours must begin at byte 48, as the declaration says: four positions of 12 bytes,
        // then four colours of 4, which makes 64. Padding would break that.
        static_assert(sizeof v == 64);
        m_device->SetVertexDeclaration(packed);
        // With stride 0 each attribute advances by its own size, so vertex 2 has its position at
        // byte 24 and its colour at 48 + 8 = 56.
        m_device->SetStreamSource(0, buffer(&v, sizeof v), 0, 0);
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    };
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    // The order matters. Columns 0 to 3 alternate between layouts, and stream 1 stays set while
    // the interleaved draw of column 2 uses stream 0 alone. Columns 4 and 5, then 6 and 7, repeat
    // a layout with a new buffer, where only the buffer tells the draws apart.
    drawInterleaved(0, red);
    drawSplit(1);
    drawInterleaved(2, blue);
    drawSplit(3);
    drawPacked(4, white);
    drawPacked(5, red);
    drawInterleaved(6, blue);
    drawInterleaved(7, white);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    const D3DCOLOR expected[8] = {red, green, blue, green, white, red, blue, white};
    // Samples the middle of each column at half height, such as x 28 for column 3. The target was
    // cleared to 0, which is none of the expected colours, so a missing draw fails too.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(pixels[std::size_t(kHeight / 2) * kWidth + 8 * c + 4], expected[c]) << c;
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetStreamSource(1, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    m_device->SetVertexDeclaration(nullptr);
    interleaved->Release();
    split->Release();
    packed->Release();
    ib->Release();
    for (IDirect3DResource9* r : made) r->Release();
}

/// Objects of another implementation of the interfaces, which no device of the layer takes.
struct ForeignVertexBuffer final : IDirect3DVertexBuffer9 {
    // The count is fixed and Release deletes nothing, because these objects live on the stack of
    // the test.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT, UINT, void**, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT Unlock() override { return D3DERR_INVALIDCALL; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
};

struct ForeignIndexBuffer final : IDirect3DIndexBuffer9 {
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT, UINT, void**, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT Unlock() override { return D3DERR_INVALIDCALL; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
};

// It reports the same type as a real flat texture, so GetType alone cannot tell it from one the
// layer made.
struct ForeignTexture final : IDirect3DBaseTexture9 {
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
};

struct ForeignDeclaration final : IDirect3DVertexDeclaration9 {
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9*, UINT*) override { return D3DERR_INVALIDCALL; }
};

// A buffer, texture or declaration that the layer did not make is refused and leaves what was set,
// whatever kind of texture that is; the objects set, given again, and null are taken.
TEST_F(DeviceTest, ObjectsOfAnotherImplementationAreRefusedAndChangeNothing) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    IDirect3DTexture9* flat = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &flat), D3D_OK);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume), D3D_OK);
    IDirect3DVertexDeclaration9* decl = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}});
    ForeignVertexBuffer foreignVb;
    ForeignIndexBuffer foreignIb;
    ForeignTexture foreignTexture;
    ForeignDeclaration foreignDecl;

    // The second round gives the device the objects it already has, which must succeed just like
    // the first time.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(m_device->SetStreamSource(0, vb, 16, 16), D3D_OK);
        EXPECT_EQ(m_device->SetIndices(ib), D3D_OK);
        EXPECT_EQ(m_device->SetVertexDeclaration(decl), D3D_OK);
    }
    EXPECT_EQ(m_device->SetStreamSource(0, &foreignVb, 16, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetIndices(&foreignIb), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetVertexDeclaration(&foreignDecl), D3DERR_INVALIDCALL);
    IDirect3DVertexBuffer9* gotVb = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    m_device->GetStreamSource(0, &gotVb, &offset, &stride);
    // The variables started as null and 0, so these values must have been written by the getter.
    // They show that the refused call left the buffer, offset and stride of the accepted one.
    EXPECT_TRUE(gotVb == vb && offset == 16 && stride == 16);
    IDirect3DIndexBuffer9* gotIb = nullptr;
    m_device->GetIndices(&gotIb);
    EXPECT_EQ(gotIb, ib);
    IDirect3DVertexDeclaration9* gotDecl = nullptr;
    m_device->GetVertexDeclaration(&gotDecl);
    EXPECT_EQ(gotDecl, decl);
    // The foreign texture is tried once over each kind of texture. The casts are needed because a
    // braced list of three different pointer types has no common type to deduce.
    for (IDirect3DBaseTexture9* texture :
         {static_cast<IDirect3DBaseTexture9*>(flat), static_cast<IDirect3DBaseTexture9*>(cube),
          static_cast<IDirect3DBaseTexture9*>(volume)}) {
        EXPECT_EQ(m_device->SetTexture(0, texture), D3D_OK);
        EXPECT_EQ(m_device->SetTexture(0, &foreignTexture), D3DERR_INVALIDCALL);
        IDirect3DBaseTexture9* got = nullptr;
        m_device->GetTexture(0, &got);
        EXPECT_EQ(got, texture);
        if (got) got->Release();
    }
    // The getters hand out references of their own, which are given back here, apart from the ones
    // that creation gave and the end of the test releases.
    for (RefCounted* got : std::initializer_list<RefCounted*>{gotVb, gotIb, gotDecl}) {
        if (got) got->Release();
    }

    EXPECT_EQ(m_device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    EXPECT_EQ(m_device->SetIndices(nullptr), D3D_OK);
    EXPECT_EQ(m_device->SetVertexDeclaration(nullptr), D3D_OK);
    EXPECT_EQ(m_device->SetTexture(0, nullptr), D3D_OK);
    // Starting from a pointer that is not null proves that the getter itself writes null for an
    // empty stream, and does not simply leave the variable as it was.
    gotVb = &foreignVb;
    m_device->GetStreamSource(0, &gotVb, &offset, &stride);
    EXPECT_EQ(gotVb, nullptr);
    vb->Release();
    ib->Release();
    flat->Release();
    cube->Release();
    volume->Release();
    decl->Release();
}

}  // namespace
}  // namespace platform::gpu
