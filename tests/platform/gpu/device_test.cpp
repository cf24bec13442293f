#include "platform/gpu/d3d9.h"

#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

using DeviceTest = GpuTest;

TEST_F(DeviceTest, ClearFillsTheViewportWhateverTheWriteMasks) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 0, 0, 0), 1, 0);
    // A viewport of 8 by 4 pixels at (10, 6); colour writes off, which a clear ignores.
    const D3DVIEWPORT9 viewport{10, 6, 8, 4, 0, 1};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0x80, 0x40, 0x20, 0x10), 1, 0), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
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
    EXPECT_EQ(white, 4 + 4);
}

}  // namespace
}  // namespace platform::gpu
