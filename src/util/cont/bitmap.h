/// A plain image of 32-bit pixels, row by row from the top, as decoders produce it and textures take
/// it; a counted object.
///
/// A new bitmap's pixels are 0. A width or height below 1 gives an empty bitmap (0 x 0, no pixels);
/// a size whose pixel block would not fit a signed 32-bit byte count calls the out-of-memory hook.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/base/ptr.h"
#include "util/mem/hooks.h"

class v3d_CUtilBitmap : public v3d_CUtilPtrBase {
public:
    v3d_CUtilBitmap() = default;
    v3d_CUtilBitmap(int width, int height);

    int GetWidth() const noexcept { return m_width; }
    int GetHeight() const noexcept { return m_height; }
    bool IsEmpty() const noexcept { return m_pixels.empty(); }

    std::span<std::uint32_t> GetPixels() noexcept { return m_pixels; }
    std::span<const std::uint32_t> GetPixels() const noexcept { return m_pixels; }
    /// Pixel (x, y); neither is checked.
    std::uint32_t& At(int x, int y) { return m_pixels[Index(x, y)]; }
    std::uint32_t At(int x, int y) const { return m_pixels[Index(x, y)]; }

    /// Every pixel becomes value.
    void Fill(std::uint32_t value);
    /// Resamples src into this bitmap's size, nearest neighbour in 16.16 fixed point. An empty src
    /// clears this bitmap to 0; an empty bitmap is left alone.
    void CopyScaled(const v3d_CUtilBitmap& src);

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t, v3d_CUtilMemAllocator<std::uint32_t>> m_pixels;
};
