// The courtyard's generators: the files they answer and the textures the engine reads from them.
#include "sample_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/gpu/dds.h"

namespace {

// The index counts texels of four bytes across rows: row 8, column 10 of a level 256 wide is 8 *
// 256 + 10 = 2058. memcpy is used because the bytes need not be aligned for a 32-bit read.
std::uint32_t TexelOf(std::span<const std::uint8_t> level, std::size_t index) {
    std::uint32_t t = 0;
    std::memcpy(&t, level.data() + index * 4, 4);
    return t;
}

TEST(SampleWorldFilesTest, TheGeneratorsAnswerTheLevelsFilesTheSameOnEveryRun) {
    std::set<std::string> paths;
    // Two runs in one process are compared byte by byte, so output that depends on the clock or on
    // state left by the first run shows up.
    for (const auto generator : {SampleWorld_Meshes, SampleWorld_Textures, SampleWorld_Cells}) {
        const SampleFiles first = generator();
        const SampleFiles second = generator();
        // The sizes must agree before the loop indexes the second list with the first one's
        // positions.
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].pack, "init") << first[i].path;
            // The set spans all three generators, so a path made by two different ones fails as
            // well.
            EXPECT_TRUE(paths.insert(first[i].path).second) << "made twice: " << first[i].path;
            EXPECT_FALSE(first[i].bytes.empty()) << first[i].path;
            EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].path;
        }
    }
    for (const char* path : {"data/world/courtyard.smr", "data/world/courtyard.pvs", "data/world/tex/paving.dds"}) {
        EXPECT_TRUE(paths.contains(path)) << path;
    }
}

TEST(SampleWorldFilesTest, EveryTextureIsADdsWithItsChainAndThePlasterHasItsFriezeOnTop) {
    for (const SampleFile& file : SampleWorld_Textures()) {
        const auto image = platform::gpu::ReadDds(file.bytes);
        ASSERT_TRUE(image.has_value()) << file.path;
        // A full chain halves the longer side until it is 1: a side of 256 takes eight halvings,
        // so nine levels with the first.
        unsigned levels = 1;
        for (unsigned side = std::max(image->width, image->height); side > 1; side /= 2) ++levels;
        EXPECT_EQ(image->levels, levels) << file.path;
        if (file.path != "data/world/tex/plaster.dds") continue;
        // The first rows, the top of every wall, are dark red; the middle is the plaster's ochre.
        const auto red = [](std::uint32_t t) { return int(t >> 16 & 0xFF); };
        const auto green = [](std::uint32_t t) { return int(t >> 8 & 0xFF); };
        const std::uint32_t top = TexelOf(image->Piece(0, 0), 8 * image->width + 10);
        const std::uint32_t middle = TexelOf(image->Piece(0, 0), 128 * image->width + 10);
        // Comparing red with twice the green tests the hue, so a slightly lighter or darker shade
        // still passes.
        EXPECT_GT(red(top), 2 * green(top));
        EXPECT_LT(red(middle), 2 * green(middle));
        EXPECT_GT(green(middle), green(top));
    }
}

}  // namespace
