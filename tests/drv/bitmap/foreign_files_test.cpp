// Files written by another program: ImageMagick's convert (Debian package "imagemagick", listed in
// tools/packages.txt) turns a picture made here into DDS and TGA files, which the reader must read
// back to that picture, exactly where the format stores it exactly and within the block formats'
// error elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drv/bitmap/image_files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kConvert = "/usr/bin/convert";

/// A ramp whose colours lie on one line, as a block format stores them: t runs from 0 at the top left
/// to 255 at the bottom right.
Picture Ramp(int width, int height, bool withAlpha) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int t = (x + y) * 255 / (width + height - 2);
            p.pixels.push_back(
                {std::uint8_t(t), std::uint8_t(255 - t), std::uint8_t(t / 2), std::uint8_t(withAlpha ? 255 - t : 255)});
        }
    }
    return p;
}

/// The error a block format may make on the ramp: half the step between the four colours of a block,
/// which spans six steps of t, plus the rounding of its two ends to five bits.
int RampBound(int width, int height) {
    const int blockRange = 6 * 255 / (width + height - 2);
    return blockRange / 6 + 4;
}

class ForeignFilesTest : public ::testing::Test {
protected:
    ForeignFilesTest() {
        dir = fs::temp_directory_path() /
              ("vorak_bitmap_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               std::to_string(std::rand()));
        fs::create_directories(dir);
    }
    ~ForeignFilesTest() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    /// The picture as a PAM file, which convert reads with its alpha.
    fs::path WritePam(const Picture& p) const {
        const fs::path path = dir / "picture.pam";
        std::ofstream out(path, std::ios::binary);
        out << "P7\nWIDTH " << p.width << "\nHEIGHT " << p.height
            << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        for (const Rgba& c : p.pixels) out << char(c.r) << char(c.g) << char(c.b) << char(c.a);
        return path;
    }

    /// What convert writes of the picture with the options; empty when it failed.
    Bytes Convert(const Picture& p, const std::string& options, const std::string& name) const {
        const fs::path out = dir / name;
        const std::string command =
            std::string(kConvert) + " '" + WritePam(p).string() + "' " + options + " '" + out.string() + "'";
        if (std::system(command.c_str()) != 0) return {};
        std::ifstream in(out, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

TEST_F(ForeignFilesTest, ReadsDdsFilesToTheirPicture) {
    ASSERT_TRUE(fs::exists(kConvert)) << "ImageMagick is missing: tools/packages.txt lists it";
    const struct {
        const char* what;
        Picture picture;
        const char* options;
        int bound;
    } cases[] = {
        // Uncompressed: 32-bit with alpha, 24-bit without, both with their mip levels.
        {"uncompressed with alpha", TestPicture(16, 8, true), "-define dds:compression=none", 0},
        {"uncompressed opaque", TestPicture(16, 8, false), "-define dds:compression=none", 0},
        {"odd extents", TestPicture(13, 7, true), "-define dds:compression=none", 0},
        {"DXT1", Ramp(16, 16, false), "-define dds:compression=dxt1", RampBound(16, 16)},
        {"DXT5", Ramp(16, 16, true), "-define dds:compression=dxt5", RampBound(16, 16)},
        {"DXT5 of odd extents", Ramp(10, 6, true), "-define dds:compression=dxt5", RampBound(10, 6)},
    };
    for (const auto& c : cases) {
        const Bytes file = Convert(c.picture, c.options, "out.dds");
        ASSERT_FALSE(file.empty()) << c.what;
        const ReadResult read = ReadImage(file);
        ASSERT_NE(read.bitmap, nullptr) << c.what << (read.reports.empty() ? "" : ": " + read.reports[0]);
        EXPECT_LE(MaxDifference(*read.bitmap, c.picture), c.bound) << c.what;
    }
}

TEST_F(ForeignFilesTest, ReadsTgaFilesToTheirPicture) {
    ASSERT_TRUE(fs::exists(kConvert)) << "ImageMagick is missing: tools/packages.txt lists it";
    const Picture withAlpha = TestPicture(11, 6, true);
    const Picture flat{9, 4, std::vector<Rgba>(36, Rgba{30, 60, 90, 120})};
    const struct {
        const char* what;
        Picture picture;
        const char* options;
    } cases[] = {
        // convert writes its rows in the order it holds them and only labels their origin, so the
        // picture is turned to suit the origin it is labelled with.
        {"plain, from the top", withAlpha, "-orient TopLeft"},
        {"plain, from the bottom", withAlpha, "-flip -orient BottomLeft"},
        {"run-length encoded, from the top", withAlpha, "-compress RLE -orient TopLeft"},
        {"run-length encoded, from the bottom", withAlpha, "-flip -compress RLE -orient BottomLeft"},
        {"long runs", flat, "-compress RLE -orient TopLeft"},
    };
    for (const auto& c : cases) {
        const Bytes file = Convert(c.picture, c.options, "out.tga");
        ASSERT_FALSE(file.empty()) << c.what;
        const ReadResult read = ReadImage(file, ".tga");
        ASSERT_NE(read.bitmap, nullptr) << c.what << (read.reports.empty() ? "" : ": " + read.reports[0]);
        EXPECT_EQ(MaxDifference(*read.bitmap, c.picture), 0) << c.what;
    }
}

}  // namespace
