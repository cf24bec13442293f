/// The pointer image the Direct3D driver gives the device: a 32 by 32 arrow with an alpha channel whose
/// tip, the hot spot, is pixel (4, 7).
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kDrvD3dCursorSize = 32;
inline constexpr int kDrvD3dCursorHotX = 4;
inline constexpr int kDrvD3dCursorHotY = 7;

/// Rows from the top, each pixel an A8R8G8B8 value (transparent pixels 0).
const std::array<std::uint32_t, kDrvD3dCursorSize * kDrvD3dCursorSize>& v3d_DrvD3dCursorPixels();
