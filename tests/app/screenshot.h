// A screenshot the program stored, read back as pixels: a 24-bit, bottom-up, uncompressed BMP, and
// nothing for another file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;  // rows from the bottom, as stored

    /// Red, green, blue at x from the left and y from the top.
    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
        return {bgr[i + 2], bgr[i + 1], bgr[i]};
    }
    /// The pixels in the rectangle [x0, x1) by [y0, y1) whose red, green, blue satisfy the test.
    template <typename Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
        }
        return n;
    }
    /// The mean of each channel over the rectangle [x0, x1) by [y0, y1).
    std::array<double, 3> Mean(int x0, int y0, int x1, int y1) const {
        std::array<double, 3> sum{};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto c = At(x, y);
                for (int i = 0; i < 3; ++i) sum[i] += c[i];
            }
        }
        const double n = static_cast<double>(x1 - x0) * (y1 - y0);
        for (double& s : sum) s /= n;
        return sum;
    }
};

/// The pixels of the BMP at the path; an empty shot when the file is missing or is not one.
inline Shot ReadShot(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Shot shot;
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return shot;
    const auto le = [&b](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
        return v;
    };
    const int width = static_cast<std::int32_t>(le(18));
    const int height = static_cast<std::int32_t>(le(22));
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || b.size() < le(10) + stride * height) return shot;
    shot.width = width;
    shot.height = height;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = le(10) + stride * y;
        shot.bgr.insert(shot.bgr.end(), b.begin() + row, b.begin() + row + width * 3);
    }
    return shot;
}

}  // namespace
