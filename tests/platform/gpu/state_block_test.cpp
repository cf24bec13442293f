// Keeping a device's states and putting them back after another drawer changed them.
#include "platform/gpu/state_block.h"

#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

using StateBlockTest = GpuTest;

DWORD RenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
}

TEST_F(StateBlockTest, ApplyPutsBackStatesBindingsAndConstantsAndTheNextDrawUsesThem) {
    PlainStates();
    UseColourVertices();
    // A half-transparent red over blue blends to purple under the kept states.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const D3DVIEWPORT9 viewport{0, 0, 32, 32, 0, 1};
    m_device->SetViewport(&viewport);
    const float constant[4] = {1, 2, 3, 4};
    m_device->SetVertexShaderConstantF(7, constant, 1);
    IDirect3DVertexDeclaration9* kept = nullptr;
    m_device->GetVertexDeclaration(&kept);

    DeviceStateBlock block;
    ASSERT_TRUE(block.Capture(m_device));
    EXPECT_TRUE(block.IsCaptured());

    // Another drawer: no blending, the whole target, a texture declaration, other constants.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    const D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0, 1};
    m_device->SetViewport(&whole);
    const float other[4] = {9, 9, 9, 9};
    m_device->SetVertexShaderConstantF(7, other, 1);
    UseTexVertices();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 0, 0, 0xFF), 1, 0);

    block.Apply();
    EXPECT_EQ(RenderState(m_device, D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RenderState(m_device, D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
    D3DVIEWPORT9 now{};
    m_device->GetViewport(&now);
    EXPECT_EQ(now.Width, 32u);
    float read[4] = {};
    m_device->GetVertexShaderConstantF(7, read, 1);
    EXPECT_EQ(read[3], 4.0f);
    IDirect3DVertexDeclaration9* decl = nullptr;
    m_device->GetVertexDeclaration(&decl);
    EXPECT_EQ(decl, kept);
    decl->Release();
    kept->Release();

    DrawColourRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, Argb(0x80, 0xFF, 0, 0));
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    const D3DCOLOR inside = pixels[4 * kWidth + 4];
    EXPECT_NEAR(int((inside >> 16) & 0xFF), 0x80, 2);
    EXPECT_NEAR(int(inside & 0xFF), 0x7F, 2);
    // Outside the kept viewport the blue stays.
    EXPECT_EQ(pixels[4 * kWidth + 40], Argb(0xFF, 0, 0, 0xFF));

    // The block holds its objects until cleared; a cleared block puts nothing back.
    block.Clear();
    EXPECT_FALSE(block.IsCaptured());
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    block.Apply();
    EXPECT_EQ(RenderState(m_device, D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_FALSE(block.Capture(nullptr));
}

}  // namespace
}  // namespace platform::gpu
