#include "drv/interf/gfx_types.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

struct Keyword {
    std::string_view name;
    int value;
};

// Each vocabulary must list exactly these words, in this order, since a paint definition's error text
// names the words it tried in table order.
template <class E>
void ExpectVocabulary(const std::vector<Keyword>& expected) {
    const auto table = v3d_DrvGfxNames(E{});
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Keyword& k = expected[i];
        EXPECT_EQ(table[i].name, k.name) << i;
        EXPECT_EQ(int(table[i].value), k.value) << k.name;
        EXPECT_EQ(v3d_DrvGfxFromName<E>(k.name), E(k.value)) << k.name;
        EXPECT_EQ(v3d_DrvGfxNameOf(E(k.value)), k.name) << k.value;
    }
}

}  // namespace

TEST(GfxNamesTest, EveryVocabularyHoldsItsKeywordsWithTheirValuesInOrder) {
    ExpectVocabulary<v3d_DrvGfxCompare>({{"never", 0},
                                         {"equal", 1},
                                         {"less", 2},
                                         {"less_equal", 3},
                                         {"greater", 4},
                                         {"greater_equal", 5},
                                         {"not_equal", 6},
                                         {"always", 7}});
    ExpectVocabulary<v3d_DrvGfxBlend>({{"zero", 0},
                                       {"one", 1},
                                       {"src_alpha", 2},
                                       {"inv_src_alpha", 3},
                                       {"src_col", 4},
                                       {"inv_src_col", 5},
                                       {"dest_alpha", 6},
                                       {"inv_dest_alpha", 7},
                                       {"dest_col", 8},
                                       {"inv_dest_col", 9}});
    ExpectVocabulary<v3d_DrvGfxFilter>({{"pick", 0},
                                        {"linear", 1},
                                        {"pick_mip_pick", 2},
                                        {"linear_mip_pick", 3},
                                        {"pick_mip_linear", 4},
                                        {"linear_mip_linear", 5},
                                        {"anisotropic_mip_linear", 6}});
    ExpectVocabulary<v3d_DrvGfxAddress>({{"repeat", 0}, {"clamp", 1}});
    ExpectVocabulary<v3d_DrvGfxCull>({{"none", 0}, {"back", 1}, {"front", 2}});
    ExpectVocabulary<v3d_DrvGfxFill>({{"fill", 0}, {"line", 1}, {"point", 2}});
    ExpectVocabulary<v3d_DrvGfxFlag>({{"reportinfo", 0x1},
                                      {"fullscreen", 0x2},
                                      {"quality", 0x4},
                                      {"singlebuffer", 0x8},
                                      {"software", 0x10},
                                      {"synch", 0x20},
                                      {"noextensions", 0x40},
                                      {"nostencil", 0x80},
                                      {"nobatchobj", 0x100}});
}

TEST(GfxNamesTest, WordsAndValuesOutsideAVocabularyAreNotFound) {
    const std::string_view words[] = {"", "LESS", "Less", "less ", " less", "less_", "lessequal", "inv_src"};
    for (std::string_view w : words) EXPECT_FALSE(v3d_DrvGfxFromName<v3d_DrvGfxCompare>(w)) << w;
    // A word of another vocabulary is no member of this one.
    EXPECT_FALSE(v3d_DrvGfxFromName<v3d_DrvGfxBlend>("less_equal"));
    EXPECT_FALSE(v3d_DrvGfxFromName<v3d_DrvGfxFilter>("repeat"));
    EXPECT_FALSE(v3d_DrvGfxFromName<v3d_DrvGfxAddress>("clamp_to_edge"));

    EXPECT_EQ(v3d_DrvGfxNameOf(v3d_DrvGfxCompare(8)), "");
    EXPECT_EQ(v3d_DrvGfxNameOf(v3d_DrvGfxCompare(-1)), "");
    EXPECT_EQ(v3d_DrvGfxNameOf(v3d_DrvGfxBlend(10)), "");
    EXPECT_EQ(v3d_DrvGfxNameOf(v3d_DrvGfxAddress(2)), "");
    EXPECT_EQ(v3d_DrvGfxNameOf(v3d_DrvGfxFilter(7)), "");
    // A combination of flags is no single key.
    EXPECT_EQ(v3d_DrvGfxNameOf(v3d_DrvGfxFlag::Fullscreen | v3d_DrvGfxFlag::Synch), "");
    EXPECT_EQ(v3d_DrvGfxNameOf(v3d_DrvGfxFlag::None), "");
}

TEST(GfxNamesTest, LookupsWorkAtCompileTime) {
    static_assert(v3d_DrvGfxFromName<v3d_DrvGfxBlend>("inv_dest_alpha") == v3d_DrvGfxBlend::InvDestAlpha);
    static_assert(v3d_DrvGfxNameOf(v3d_DrvGfxFilter::AnisotropicMipLinear) == "anisotropic_mip_linear");
    static_assert(!v3d_DrvGfxFromName<v3d_DrvGfxFill>("wire"));
}
