#include "util/math/sort_key.h"

#include <limits>
#include <tuple>
#include <vector>

TEST(SortKeyTest, LaysOutGroupFloatKeyAndId) {
    // Worked by hand: the float key of 0.0 is bit 31 alone, that of 1.0 (bits 0x3F800000) 0xBF800000.
    EXPECT_EQ(v3d_UtilSortKey64(1, 0.0f, 2), 0x0001'8000'0000'0002u);
    EXPECT_EQ(v3d_UtilSortKey64(1, 1.0f, 0), 0x0001'BF80'0000'0000u);
    EXPECT_EQ(v3d_UtilSortKey64(65535, 0.0f, 65535), 0xFFFF'8000'0000'FFFFu);
    // Out of range the arithmetic wraps instead of overflowing.
    EXPECT_EQ(v3d_UtilSortKey64(-1, 0.0f, 0), 0xFFFF'8000'0000'0000u);
    EXPECT_EQ(v3d_UtilSortKey64(0, 0.0f, -1), 0x0000'7FFF'FFFF'FFFFu);
}

TEST(SortKeyTest, KeysOrderAsGroupThenValueThenId) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float values[] = {-inf, -2.5f, -1e-30f, -0.0f, 0.0f, 1e-30f, 1.0f, 3.5f, inf};  // ascending
    const int groups[] = {0, 1, 2, 65535};
    const int ids[] = {0, 1, 65535};
    std::vector<std::tuple<int, int, int>> triples;  // group, value index, id
    for (int g : groups)
        for (int v = 0; v < static_cast<int>(std::size(values)); ++v)
            for (int id : ids) triples.emplace_back(g, v, id);
    for (const auto& a : triples) {
        for (const auto& b : triples) {
            const auto [ga, va, ia] = a;
            const auto [gb, vb, ib] = b;
            EXPECT_EQ(v3d_UtilSortKey64(ga, values[va], ia) < v3d_UtilSortKey64(gb, values[vb], ib), a < b)
                << ga << " " << values[va] << " " << ia << " / " << gb << " " << values[vb] << " " << ib;
        }
    }
}
