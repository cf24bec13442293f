#include "platform/gpu/d3d9_types.h"

#include <gtest/gtest.h>

#include "platform/gpu/d3d9.h"
#include "platform/gpu/d3dx9.h"

namespace platform::gpu {
namespace {

TEST(GpuTypesTest, FourCcCodesAreTheBytesOfTheirNames) {
    // A DDS file names its compressed format by these four bytes, in this order.
    EXPECT_EQ(D3DFMT_DXT1, 0x31545844u);
    EXPECT_EQ(D3DFMT_DXT5, 0x35545844u);
}

}  // namespace
}  // namespace platform::gpu
