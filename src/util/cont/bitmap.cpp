#include "util/cont/bitmap.h"

#include <algorithm>

v3d_CUtilBitmap::v3d_CUtilBitmap(int width, int height) {
    if (width < 1 || height < 1) return;
    const std::int64_t count = static_cast<std::int64_t>(width) * height;
    m_pixels.resize(v3d_UtilMemCheckedSize(count, sizeof(std::uint32_t)) / sizeof(std::uint32_t));
    m_width = width;
    m_height = height;
}

void v3d_CUtilBitmap::Fill(std::uint32_t value) {
    std::fill(m_pixels.begin(), m_pixels.end(), value);
}

void v3d_CUtilBitmap::CopyScaled(const v3d_CUtilBitmap& src) {
    if (IsEmpty()) return;
    if (src.IsEmpty()) {
        Fill(0);
        return;
    }
    // In 64 bits x * step stays below src width * 65536, so nothing overflows for any size.
    const std::int64_t stepX = static_cast<std::int64_t>(src.m_width) * 65536 / m_width;
    const std::int64_t stepY = static_cast<std::int64_t>(src.m_height) * 65536 / m_height;
    for (int y = 0; y < m_height; ++y) {
        const auto sy = static_cast<int>(std::min<std::int64_t>((y * stepY) >> 16, src.m_height - 1));
        for (int x = 0; x < m_width; ++x) {
            const auto sx = static_cast<int>(std::min<std::int64_t>((x * stepX) >> 16, src.m_width - 1));
            At(x, y) = src.At(sx, sy);
        }
    }
}
