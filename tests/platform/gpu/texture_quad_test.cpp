// Texels reach pixels one to one and upright: in the back buffer, in the presented frame, in the
// window, and through a render-target texture.
#include <epoxy/gl.h>

#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

// Width and height differ, so rows and columns taken in the wrong order would also land in the
// wrong places.
constexpr UINT kTexWidth = 8;
constexpr UINT kTexHeight = 4;

/// Every texel different, so that a shift, a flip or a swap of axes shows.
D3DCOLOR Texel(UINT x, UINT y) {
    // Texel(3, 2) is red 100, green 125, blue 19. The largest, Texel(7, 3), is 220, 185, 31, so no
    // channel leaves its byte. Red is at least 10, so no texel equals the black or the 0 around
    // the quad.
    return Argb(0xFF, int(x * 30 + 10), int(y * 60 + 5), int(x + y * 8));
}

class TextureQuadTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // A skip or a failed assertion in the base SetUp leaves only that function, so it has to
        // be asked for here before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(m_device->CreateTexture(kTexWidth, kTexHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(m_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < kTexHeight; ++y) {
            // Pitch is the distance between rows in bytes and may be more than width * 4, so the
            // row is found in bytes first and only then treated as colours.
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < kTexWidth; ++x) row[x] = Texel(x, y);
        }
        ASSERT_EQ(m_texture->UnlockRect(0), D3D_OK);
        PlainStates();
        // Colour and alpha are each taken from the first argument alone, with no second factor
        // multiplied in, so the pixels can be compared with the texels exactly.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        UseTexVertices();
    }

    void TearDown() override {
        // TearDown also runs after a SetUp that was skipped or failed, when the texture may still
        // be null.
        if (m_texture) m_texture->Release();
        GpuTest::TearDown();
    }

    /// The texture over the pixels from (left, top), in the device's idiom: the quad's edges half a pixel
    /// before the first and after the last pixel centre.
    void DrawTexture(IDirect3DBaseTexture9* texture, float left, float top, UINT width, UINT height, UINT targetWidth,
                     UINT targetHeight) {
        // Direct3D 9 puts pixel centres on whole numbers. With left 10 and width 8 the edges are
        // 9.5 and 17.5, which takes in the centres 10 to 17. The centre of pixel 10 then lies half
        // a texel into the texture, at the middle of texel 0.
        const float x0 = ClipX(left - 0.5f, targetWidth), x1 = ClipX(left + width - 0.5f, targetWidth);
        const float y0 = ClipY(top - 0.5f, targetHeight), y1 = ClipY(top + height - 0.5f, targetHeight);
        // The corners run clockwise from the top left, and v is 0 at the top edge, where the
        // texture's first row belongs.
        const TexVertex v[4] = {{x0, y0, 0.5f, 0, 0}, {x1, y0, 0.5f, 1, 0}, {x1, y1, 0.5f, 1, 1}, {x0, y1, 0.5f, 0, 1}};
        m_device->SetTexture(0, texture);
        ASSERT_EQ(DrawQuad(v), D3D_OK);
        // Stage 0 is left empty, so a later draw samples only what it binds itself, and a texture
        // drawn here can become a render target without still being bound.
        m_device->SetTexture(0, nullptr);
    }

    // Expects tightly packed rows of the given width, cleared to 0 before the draw. Left and top
    // must be at least 1 and a pixel must be free to the right and below, since the neighbours of
    // the quad are read too.
    static void ExpectTexelsAt(const std::vector<D3DCOLOR>& pixels, UINT width, UINT left, UINT top) {
        for (UINT y = 0; y < kTexHeight; ++y) {
            for (UINT x = 0; x < kTexWidth; ++x) {
                EXPECT_EQ(pixels[(top + y) * width + left + x], Texel(x, y)) << "texel " << x << ", " << y;
            }
        }
        // Nothing spills over the edges.
        EXPECT_EQ(pixels[(top - 1) * width + left], 0u);
        // For a quad at (10, 5) the four pixels looked at are (10, 4), (10, 9), (9, 5) and (18,
        // 5).
        EXPECT_EQ(pixels[(top + kTexHeight) * width + left], 0u);
        EXPECT_EQ(pixels[top * width + left - 1], 0u);
        EXPECT_EQ(pixels[top * width + left + kTexWidth], 0u);
    }

    IDirect3DTexture9* m_texture = nullptr;
};

TEST_F(TextureQuadTest, MapsTexelsToPixelsOneToOneAndUpright) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    DrawTexture(m_texture, 10, 5, kTexWidth, kTexHeight, kWidth, kHeight);
    ExpectTexelsAt(ReadTarget(), kWidth, 10, 5);
}

TEST_F(TextureQuadTest, ATextureRewrittenAfterADrawShowsItsNewTexelsAndNoOtherTextureChanges) {
    // A second texture, drawn last, leaves its unit active; rewriting the first (as a video does each
    // frame) must reach the first, not the texture the draw left bound.
    IDirect3DTexture9* other = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kTexWidth, kTexHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other), D3D_OK);
    // An assertion that fails in here ends only the lambda, and the test goes on to its
    // comparisons.
    const auto fill = [](IDirect3DTexture9* texture, D3DCOLOR colour) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < kTexHeight; ++y) {
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < kTexWidth; ++x) row[x] = colour;
        }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    fill(other, Argb(0xFF, 0, 0, 200));
    for (const int shade : {40, 90, 160}) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        // Both textures are drawn once before the rewrite, so the first has already been in use
        // when its texels change.
        DrawTexture(m_texture, 2, 2, kTexWidth, kTexHeight, kWidth, kHeight);
        m_device->SetTexture(0, other);
        DrawTexture(other, 20, 2, kTexWidth, kTexHeight, kWidth, kHeight);
        fill(m_texture, Argb(0xFF, shade, shade, 0));
        // Clearing again removes the first pair of quads, so what is read below can only come from
        // the draws after the rewrite.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        DrawTexture(m_texture, 2, 2, kTexWidth, kTexHeight, kWidth, kHeight);
        DrawTexture(other, 20, 2, kTexWidth, kTexHeight, kWidth, kHeight);
        const std::vector<D3DCOLOR> pixels = ReadTarget();
        // Both pixels are texel (1, 1) of their quads, which start at (2, 2) and (20, 2).
        EXPECT_EQ(pixels[3 * kWidth + 3], Argb(0xFF, shade, shade, 0)) << shade;
        EXPECT_EQ(pixels[3 * kWidth + 21], Argb(0xFF, 0, 0, 200)) << shade;
    }
    other->Release();
}

TEST_F(TextureQuadTest, ThePresentedFrameAndTheWindowShowItUpright) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    DrawTexture(m_texture, 10, 5, kTexWidth, kTexHeight, kWidth, kHeight);
    ASSERT_EQ(m_device->Present(nullptr, nullptr), D3D_OK);
    // The back buffer may change after the present; the kept frame may not.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 1, 2, 3), 1, 0);

    IDirect3DSurface9* front = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front),
              D3D_OK);
    ASSERT_EQ(m_device->GetFrontBufferData(0, front), D3D_OK);
    std::vector<D3DCOLOR> frame = ReadMemory(front, kWidth, kHeight);
    front->Release();
    // The kept frame has alpha 255 everywhere; the texels' alpha already is.
    for (D3DCOLOR& p : frame) {
        // ExpectTexelsAt wants 0 around the quad, so opaque black is turned back into 0. No texel
        // is opaque black, so none is lost. A frame that had followed the later clear would hold
        // 1, 2, 3 here and fail.
        if (p == Argb(0xFF, 0, 0, 0)) p = 0;
    }
    ExpectTexelsAt(frame, kWidth, 10, 5);

    // The window's own pixels: OpenGL counts its rows from the bottom.
    std::vector<std::uint8_t> window(std::size_t{kWidth} * kHeight * 4);
    // Framebuffer 0 is the window's own; another one may still be bound for reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, window.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const UINT x = 10 + 3, y = 5 + 2;
    D3DCOLOR seen;
    // Pixel (13, 7) from the top lies in row kHeight - 8 from the bottom. On a little-endian
    // machine the bytes B, G, R, A make up a D3DCOLOR.
    std::memcpy(&seen, &window[((kHeight - 1 - y) * kWidth + x) * 4], 4);
    EXPECT_EQ(seen, Texel(3, 2));
}

TEST_F(TextureQuadTest, ARenderTargetComesOutTheSameWayUpAsALoadedTexture) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kTexWidth, kTexHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &target),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* level = nullptr;
    m_device->GetRenderTarget(0, &back);
    target->GetSurfaceLevel(0, &level);
    // From here on pixel positions refer to the 8 by 4 target, so the draw below passes that size
    // for its clip coordinates.
    ASSERT_EQ(m_device->SetRenderTarget(0, level), D3D_OK);
    D3DVIEWPORT9 viewport;
    m_device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, kTexWidth) << "a new target resets the viewport";
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    DrawTexture(m_texture, 0, 0, kTexWidth, kTexHeight, kTexWidth, kTexHeight);
    const std::vector<D3DCOLOR> copy = Read(level);
    for (UINT y = 0; y < kTexHeight; ++y) {
        for (UINT x = 0; x < kTexWidth; ++x) EXPECT_EQ(copy[y * kTexWidth + x], Texel(x, y));
    }

    // The texture must stop being the render target before it is sampled by the next draw.
    m_device->SetRenderTarget(0, back);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    DrawTexture(target, 20, 9, kTexWidth, kTexHeight, kWidth, kHeight);
    ExpectTexelsAt(ReadTarget(), kWidth, 20, 9);
    level->Release();
    back->Release();
    target->Release();
}

TEST_F(TextureQuadTest, StretchRectScalesWithPointSampling) {
    IDirect3DTexture9* source = nullptr;
    IDirect3DTexture9* dest = nullptr;
    m_device->CreateTexture(kTexWidth, kTexHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &source);
    m_device->CreateTexture(kTexWidth * 2, kTexHeight * 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                            &dest);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    m_device->GetRenderTarget(0, &back);
    source->GetSurfaceLevel(0, &from);
    dest->GetSurfaceLevel(0, &to);
    m_device->SetRenderTarget(0, from);
    // No clear is needed, as the quad covers the whole target.
    DrawTexture(m_texture, 0, 0, kTexWidth, kTexHeight, kTexWidth, kTexHeight);
    m_device->SetRenderTarget(0, back);
    // Null rectangles mean the whole surfaces, so 8 by 4 becomes 16 by 8.
    ASSERT_EQ(m_device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_POINT), D3D_OK);
    const std::vector<D3DCOLOR> scaled = Read(to);
    for (UINT y = 0; y < kTexHeight * 2; ++y) {
        for (UINT x = 0; x < kTexWidth * 2; ++x) {
            // Each texel fills a block of 2 by 2: pixel (5, 3) shows texel (2, 1). A filter that
            // blended neighbours would give colours in between.
            EXPECT_EQ(scaled[y * kTexWidth * 2 + x], Texel(x / 2, y / 2)) << x << ", " << y;
        }
    }
    to->Release();
    from->Release();
    back->Release();
    dest->Release();
    source->Release();
}

}  // namespace
}  // namespace platform::gpu
