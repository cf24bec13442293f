/// A device on a hidden window of its own, drawn with OpenGL, and the read-back helpers the tests of
/// the graphics layer share. Tests skip only when no OpenGL context can be made at all.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/debug_output.h"
#include "platform/gpu/d3d9.h"

namespace platform::gpu {
namespace {

struct ColourVertex {
    float x, y, z;
    D3DCOLOR colour;
};

struct TexVertex {
    float x, y, z;
    float u, v;
};

/// Bytes as the device keeps an A8R8G8B8 pixel, read back as one value.
inline D3DCOLOR Argb(int a, int r, int g, int b) {
    return D3DCOLOR_ARGB(DWORD(a), DWORD(r), DWORD(g), DWORD(b));
}

class GpuTest : public ::testing::Test {
public:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 32;

    /// Window pixel coordinates (pixel centres on whole numbers, y down) to clip space.
    static float ClipX(float x, UINT width = kWidth) { return 2.0f * x / float(width) - 1.0f; }
    static float ClipY(float y, UINT height = kHeight) { return 1.0f - 2.0f * y / float(height); }

protected:
    void SetUp() override {
        // The layer reports its own faults there, such as a generated shader that does not compile.
        SetDebugOutputHook([](std::string_view text) { ADD_FAILURE() << text; });
        // Tests draw without a display unless the environment asks for one.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!m_d3d) GTEST_SKIP() << "the window system has no video";
        D3DCAPS9 caps;
        if (FAILED(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps))) {
            GTEST_SKIP() << "no OpenGL 3.3 core context can be made";
        }
        D3DPRESENT_PARAMETERS params = Params(kWidth, kHeight);
        ASSERT_EQ(
            m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &m_device),
            D3D_OK);
    }

    void TearDown() override {
        if (m_device) {
            EXPECT_EQ(m_device->Release(), 0u) << "objects left on the device";
        }
        if (m_d3d) m_d3d->Release();
        SetDebugOutputHook(nullptr);
    }

    static D3DPRESENT_PARAMETERS Params(UINT width, UINT height) {
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.EnableAutoDepthStencil = 1;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return params;
    }

    /// The pixels of a colour target, row by row from the top.
    std::vector<D3DCOLOR> Read(IDirect3DSurface9* target) {
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy),
                  D3D_OK);
        EXPECT_EQ(m_device->GetRenderTargetData(target, copy), D3D_OK);
        std::vector<D3DCOLOR> pixels = ReadMemory(copy, desc.Width, desc.Height);
        copy->Release();
        return pixels;
    }

    /// The current colour target's pixels.
    std::vector<D3DCOLOR> ReadTarget() {
        IDirect3DSurface9* target = nullptr;
        m_device->GetRenderTarget(0, &target);
        std::vector<D3DCOLOR> pixels = Read(target);
        target->Release();
        return pixels;
    }

    static std::vector<D3DCOLOR> ReadMemory(IDirect3DSurface9* surface, UINT width, UINT height) {
        std::vector<D3DCOLOR> pixels(std::size_t{width} * height);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(&pixels[std::size_t{y} * width],
                        static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, std::size_t{width} * 4);
        }
        surface->UnlockRect();
        return pixels;
    }

    IDirect3DVertexDeclaration9* MakeDeclaration(std::initializer_list<D3DVERTEXELEMENT9> elements) {
        std::vector<D3DVERTEXELEMENT9> list(elements);
        list.push_back(D3DDECL_END());
        IDirect3DVertexDeclaration9* decl = nullptr;
        EXPECT_EQ(m_device->CreateVertexDeclaration(list.data(), &decl), D3D_OK);
        return decl;
    }

    void UseColourVertices() {
        IDirect3DVertexDeclaration9* decl = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                             {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}});
        m_device->SetVertexDeclaration(decl);
        decl->Release();
    }

    void UseTexVertices() {
        IDirect3DVertexDeclaration9* decl = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                             {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}});
        m_device->SetVertexDeclaration(decl);
        decl->Release();
    }

    /// Two triangles over the rectangle of window pixels from (x0, y0) to (x1, y1), clockwise on screen.
    template <class Vertex>
    HRESULT DrawQuad(const Vertex (&v)[4]) {
        static const WORD indices[] = {0, 1, 2, 0, 2, 3};
        return m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v,
                                                sizeof(Vertex));
    }

    HRESULT DrawColourRect(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.5f) {
        const ColourVertex v[4] = {{ClipX(x0), ClipY(y0), z, colour},
                                   {ClipX(x1), ClipY(y0), z, colour},
                                   {ClipX(x1), ClipY(y1), z, colour},
                                   {ClipX(x0), ClipY(y1), z, colour}};
        return DrawQuad(v);
    }

    /// Unlit, untextured, no depth test: what each test then changes.
    void PlainStates() {
        m_device->SetRenderState(D3DRS_LIGHTING, 0);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    }

    /// The stencil value of every pixel, read bit by bit: each pass adds the bit's weight to red where
    /// the bit is set. Leaves unlit colour drawing with stencil and blending on.
    std::vector<int> ReadStencil() {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        PlainStates();
        UseColourVertices();
        m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
        m_device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
        m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        m_device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        m_device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        for (int bit = 0; bit < 8; ++bit) {
            m_device->SetRenderState(D3DRS_STENCILMASK, 1u << bit);
            m_device->SetRenderState(D3DRS_STENCILREF, 1u << bit);
            DrawColourRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, Argb(0, 1 << bit, 0, 0));
        }
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        m_device->SetRenderState(D3DRS_STENCILENABLE, 0);
        const std::vector<D3DCOLOR> pixels = ReadTarget();
        std::vector<int> values(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) values[i] = int((pixels[i] >> 16) & 0xFF);
        return values;
    }

    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};

}  // namespace
}  // namespace platform::gpu
