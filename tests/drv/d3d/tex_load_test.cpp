// Textures from image files, on the real device layer: DDS files (ours and ImageMagick's) and the own
// normal-map format, with levels left out by the texture quality, and damaged files of both kinds.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drv/d3d/tex_files.h"
#include "drv/d3d/tex_fixture.h"
#include "drv/d3d/tex_load.h"
#include "support/mutation.h"

namespace {

// Pure arithmetic, so no device is needed. Without a request, quality 0 drops 3 levels at 2048 and
// 2 at 1024 by 512, quality 1 drops 2, quality 2 drops 1, and quality 3 or a negative (unset)
// quality drops none.
TEST(TexSkipTest, CountsTheLevelsLeftOutFromQualityRequestAndExtent) {
    const struct {
        int quality, request, width, height;
        bool noDrop;
        // The levels column is the count the file holds, and it limits the skip because one level
        // must remain: request 9 on a 7-level file gives 6, and a file with a single level gives
        // 0. A negative request ends at 0 instead of adding levels.
        int levels, skip;
    } cases[] = {
        {3, 0, 2048, 2048, false, 12, 0}, {-1, 5, 2048, 2048, false, 12, 0}, {0, 0, 2048, 2048, false, 12, 3},
        {0, 2, 2048, 2048, false, 12, 1}, {1, 0, 2048, 2048, false, 12, 2},  {2, 0, 2048, 2048, false, 12, 1},
        {0, 0, 1024, 512, false, 11, 2},  {1, 0, 256, 256, false, 9, 2},     {2, 0, 256, 256, false, 9, 1},
        {0, 0, 2048, 2048, true, 12, 0},  {0, 9, 64, 64, false, 7, 6},       {0, 0, 64, 64, false, 1, 0},
        {0, -4, 64, 64, false, 7, 0},     {1, 7, 64, 64, false, 7, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_DrvD3dSkipLevels(c.quality, c.request, c.width, c.height, c.noDrop, c.levels), c.skip)
            << c.quality << " " << c.request << " " << c.width << "x" << c.height << " " << c.levels;
    }
}

// Feeds file bytes to the engine as a stream and reads back what the layer made of them. The tests
// here treat id 0 as a refused file.
class TexLoadTest : public TexPixelFixture {
protected:
    // StreamOf rewinds the stream to its start, so the loader reads from the first byte. The local
    // pointer gives up its reference on return; callers keep only the id.
    int Load(std::span<const std::uint8_t> bytes, const char* name = "tex") {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = StreamOf(bytes);
        return eng->CreateTexStream(name, stream.Get());
    }

    // Width, height and depth in that order; the depth is 1 for flat and cube textures.
    std::array<int, 3> Extent(int id) {
        std::array<int, 3> e{};
        eng->GetTexExtent(id, e[0], e[1], e[2]);
        return e;
    }

    /// The top level of the texture as the layer holds it.
    v3d_CUtilPtr<v3d_CUtilBitmap> Top(int id) { return eng->GetTexBitmap(id, 0); }
};

TEST_F(TexLoadTest, ADxtFileDropsItsLargestLevelsUnderLowQuality) {
    TEX_MAKE_OR_SKIP(16, 16);
    const FileBytes dxt = WriteDds({.width = 256, .height = 256, .levels = 9, .fourCc = FourCc("DXT1")});
    // The request of 4 stored in the file replaces the engine's own choice: quality 0 then drops 3
    // levels, 256 >> 3 = 32, while quality 2 drops one and leaves 128.
    const FileBytes requested =
        WriteDds({.width = 256, .height = 256, .levels = 9, .fourCc = FourCc("DXT5"), .skipRequest = 4});
    const FileBytes interfaceTex =
        WriteDds({.width = 256, .height = 256, .levels = 9, .fourCc = FourCc("DXT1"), .noDrop = 1});
    const struct {
        const char* command;
        const FileBytes& file;
        int extent;
    } cases[] = {
        {"", dxt, 256},  // quality not set
        {"quality 0", dxt, 64},
        {"quality 1", dxt, 64},
        {"quality 2", dxt, 128},
        {"quality 3", dxt, 256},
        {"quality 0", requested, 32},  // its own request: 3 levels
        {"quality 2", requested, 128},
        {"quality 0", interfaceTex, 256},
    };
    for (const auto& c : cases) {
        // The quality stays set from one row to the next, so the row with no command has to come
        // first; further down it would inherit an earlier quality.
        if (*c.command) eng->Command(c.command);
        const int id = Load(c.file);
        ASSERT_NE(id, 0) << c.command;
        EXPECT_EQ(Extent(id), (std::array<int, 3>{c.extent, c.extent, 1})) << c.command;
        const v3d_CDrvD3dTex* tex = eng->FindTex(id);
        IDirect3DTexture9* d3d = const_cast<v3d_CDrvD3dTex*>(tex)->GetD3dTex();
        ASSERT_NE(d3d, nullptr);
        // The chain below the top is kept whole: 256 has 9 levels, 64 has 7.
        int levels = 1;
        for (int e = c.extent; e > 1; e /= 2) ++levels;
        EXPECT_EQ(int(d3d->GetLevelCount()), levels) << c.command;
        eng->DestroyTex(id);
    }
}

// The extent comes from the file, 8 by 4 by 1. The last argument is the name StreamOf gives its
// stream, image.bin, and not the texture's name, wall.
TEST_F(TexLoadTest, ATextureFromAStreamIsReportedWithItsExtentAndTheStreamsName) {
    TEX_MAKE_OR_SKIP(16, 16, "", v3d_DrvGfxFlag::ReportInfo);
    const FileBytes file = WriteDds({.width = 8, .height = 4, .levels = 1});
    const v3d_CUtilPtr<v3d_CUtilMemStream> stream = StreamOf(file);
    const int id = eng->CreateTexStream("wall", stream.Get());
    ASSERT_NE(id, 0);
    std::vector<std::string> args;
    for (const MsgRecorder::Entry& e : rec.infos) {
        // Other reports are passed over. The arguments of all matching ones are joined, so a
        // second report for the same load would make the comparison fail.
        if (e.msg.m_Code.View() != "drv/imp/direct/d3d/drv_d3d_eng.createtex_stream") continue;
        for (int i = 0; i < e.msg.GetArgCount(); ++i) args.emplace_back(e.msg.GetArg(i).View());
    }
    EXPECT_EQ(args, (std::vector<std::string>{"", std::to_string(id), "wall", "8", "4", "1", "image.bin"}));
}

TEST_F(TexLoadTest, DdsFilesOfEveryKindLoadWithTheirTexels) {
    TEX_MAKE_OR_SKIP(16, 16);
    eng->Command("quality 0");
    // Encodes the position in the colour, so a swapped axis, face, slice or level shows up as a
    // wrong value: x is in red, y in green, z and the face in blue, the level in alpha. The
    // highest face gives blue 40 * 5 + 3 = 203, still within a byte.
    auto texel = [](int face, int level, int x, int y, int z) {
        return Rgba(10 * x + 1, 10 * y + 2, 10 * z + 40 * face + 3, 255 - 16 * level);
    };
    // A small 2D file keeps its top level: its chain has only one level below it.
    const int flat = Load(WriteDds({.width = 2, .height = 2, .levels = 2}, texel));
    ASSERT_NE(flat, 0);
    // Quality 0 would drop two levels, but the last of the two in this file has to stay, so the 1
    // by 1 level becomes the top. Its texel is Rgba(1, 2, 3, 239), where alpha 255 - 16 marks
    // level 1.
    EXPECT_EQ(Extent(flat), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(Top(flat)->At(0, 0), texel(0, 1, 0, 0, 0));

    const int cube = Load(WriteDds({.width = 2, .height = 2, .cube = true}, texel));
    ASSERT_NE(cube, 0);
    EXPECT_EQ(Extent(cube), (std::array<int, 3>{2, 2, 1}));
    // The file's faces are in the device's order; the engine names -x first.
    for (int engineFace = 0; engineFace < 6; ++engineFace) {
        // Flipping the lowest bit swaps the two faces of each axis: engine face 0 (-x) is file
        // face 1, whose blue is 43, and engine face 1 is file face 0.
        const int fileFace = engineFace ^ 1;
        EXPECT_EQ(eng->GetTexBitmap(cube, engineFace)->At(1, 0), texel(fileFace, 0, 1, 0, 0)) << engineFace;
    }

    const int volume = Load(WriteDds({.width = 4, .height = 2, .depth = 2}, texel));
    ASSERT_NE(volume, 0);
    EXPECT_EQ(Extent(volume), (std::array<int, 3>{4, 2, 2}));
    // For a volume the second argument picks the slice. Slice 1 at (3, 1) must read Rgba(31, 12,
    // 13, 255). With one level in the file, quality 0 has nothing to drop.
    EXPECT_EQ(eng->GetTexBitmap(volume, 1)->At(3, 1), texel(0, 0, 3, 1, 1));
}

TEST_F(TexLoadTest, TheOwnFormatDecodesItsNormalsAndAlphasAndDropsLevelsLikeDds) {
    TEX_MAKE_OR_SKIP(16, 16);
    const FileBytes file = WriteNrm(8, 4, 4);
    const auto palette = v3d_DrvD3dNrmPalette();
    // Level l holds the normal (0.1 l, 0, 1) and alpha 200 - 20 l everywhere (tex_files.h); bitmap
    // pixels are the palette entry's bytes turned from A8R8G8B8 order.
    auto expected = [&](int level) {
        const std::uint32_t e = palette[std::size_t(v3d_DrvD3dNrmNearest({0.1f * float(level), 0, 1}))];
        return Rgba(int(e >> 16) & 0xFF, int(e >> 8) & 0xFF, int(e) & 0xFF, 200 - 20 * level);
    };
    const int full = Load(file);
    ASSERT_NE(full, 0);
    EXPECT_EQ(Extent(full), (std::array<int, 3>{8, 4, 1}));
    const v3d_CUtilPtr<v3d_CUtilBitmap> top = Top(full);
    for (std::uint32_t pixel : top->GetPixels()) EXPECT_EQ(pixel, expected(0));
    // Lower levels reach the texture too: a pixel that covers the whole texture samples level 3.
    TexturedStates();
    // Has to follow TexturedStates, which sets a filter without mip levels; with that one the draw
    // would sample level 0 whatever its size.
    eng->SetTexFilter(0, v3d_DrvGfxFilter::PickMipPick, v3d_DrvGfxFilter::Pick);
    eng->SetTex(0, full);
    eng->Clear({0, 0, 0, 0}, 1, 0);
    eng->SetAlphaWrite(true);
    eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    // One pixel spans the whole texture, so neighbouring pixels would lie 8 texels apart along the
    // wider side; log2(8) = 3 selects the 1 by 1 level, whose alpha is 200 - 60 = 140.
    DrawQuad(0, 0, 1, 1, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    eng->EndRender();
    EXPECT_EQ(Presented(0, 0), Bytes(expected(3)));

    // Quality 0 with no request leaves out two levels of this small texture.
    eng->Command("quality 0");
    const int reduced = Load(file);
    ASSERT_NE(reduced, 0);
    // The chain is 8x4, 4x2, 2x1, 1x1; without the first two levels the top is 2 by 1 with alpha
    // 160.
    EXPECT_EQ(Extent(reduced), (std::array<int, 3>{2, 1, 1}));
    EXPECT_EQ(Top(reduced)->At(1, 0), expected(2));
}

// Every damaged file must yield id 0, and none may be reported as an error. The quality is unset
// for the table, so its files are read from their largest level on.
TEST_F(TexLoadTest, FilesThatContradictThemselvesOrTheStreamMakeNoTexture) {
    TEX_MAKE_OR_SKIP(16, 16);
    const FileBytes good = WriteNrm(8, 8, 4);
    // The intact file must load first; otherwise the rows built from it could be refused for a
    // reason other than their own damage.
    ASSERT_NE(Load(good), 0);
    // Offsets: the width at 16, the height at 20, the level count at 24, the first level's header at 32 (data size,
    // width, height, endpoint length), its data from 48.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        FileBytes b = good;
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
        return b;
    };
    const struct {
        const char* what;
        FileBytes file;
    } cases[] = {
        {"version 2", WriteNrm(8, 8, 4, 0, 2)},
        {"another identifier", patched(4, 0x44229A35)},
        {"more levels than the file holds",
         [] {
             FileBytes b = WriteNrm(8, 8, 3);
             // Changes the low byte of the level count from 3 to 4: the extent allows four levels,
             // but the data ends after the third.
             b[24] = 4;
             return b;
         }()},
        {"more levels than the chain has", patched(24, 5)},
        {"no levels", patched(24, 0)},
        {"a level wider than the file", patched(36, 16)},
        {"a level of another height", patched(40, 4)},
        {"an endpoint block of another length", patched(44, 1)},
        {"a data size beyond the stream", patched(32, 0x7FFFFFF0)},
        {"a data size too small for the level", patched(32, 100)},
        {"a huge extent", patched(16, 0x40000000)},
        {"a negative extent", patched(20, 0xFFFFFFFF)},
        {"cut inside the last level", FileBytes(good.begin(), good.end() - 3)},
        {"cut inside a level header", FileBytes(good.begin(), good.begin() + 40)},
        {"only the magic", FileBytes(good.begin(), good.begin() + 4)},
        {"an unknown magic", patched(0, 0x12345678)},
        {"empty", FileBytes{}},
    };
    for (const auto& c : cases) EXPECT_EQ(Load(c.file), 0) << c.what;
    // Skipped levels are checked as well.
    eng->Command("quality 0");
    // The patch sits in the header of level 0, which quality 0 leaves out; the load must still
    // fail, so reading cannot just jump over skipped levels.
    EXPECT_EQ(Load(patched(36, 4)), 0) << "a skipped level of another width";
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

// Only survival counts here: a damaged file may load or be refused. The engine is shared by all
// runs, so a load that harms its state can also show up in later ones.
TEST_F(TexLoadTest, DamagedFilesOfBothKindsAreSurvived) {
    TEX_MAKE_OR_SKIP(16, 16);
    int made = 0;
    auto read = [&](std::span<const std::uint8_t> bytes) {
        // Textures that do get made are destroyed at once, so they do not pile up over the many
        // runs.
        if (const int id = Load(bytes)) {
            ++made;
            eng->DestroyTex(id);
        }
    };
    // Covers the engine's own format with a skip hint of 2, a flat uncompressed DDS with its full
    // chain, and a DXT5 cube, so that different reading paths meet the damage.
    const FileBytes nrm = WriteNrm(16, 8, 5, 2);
    const FileBytes dds = WriteDds({.width = 8, .height = 8, .levels = 4}, [](int, int level, int x, int y, int) {
        return Rgba(x * 30, y * 30, level * 60, 255);
    });
    const FileBytes cube = WriteDds({.width = 4, .height = 4, .cube = true, .fourCc = FourCc("DXT5")});
    for (const FileBytes* file : {&nrm, &dds, &cube}) {
        // Quality 3 reads every level and quality 0 leaves some out, which takes the loader
        // through both its reading and its skipping of levels.
        for (const char* quality : {"quality 3", "quality 0"}) {
            eng->Command(quality);
            const MutationReport report = RunMutations(*file, 23, 300, read);
            EXPECT_TRUE(report.failures.empty()) << report.Summary();
        }
        // Runs after the quality loop and so under quality 0, which was set last.
        const MutationReport cut = RunTruncations(*file, read);
        EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
    }
    // Three files under two qualities give the 6. Without this check the test would pass even if
    // the loader refused everything.
    EXPECT_GE(made, 6) << "every intact file loads";
}

/// What ImageMagick writes, converted from a picture made here.
class ForeignDdsTest : public TexLoadTest {
protected:
    static constexpr const char* kConvert = "/usr/bin/convert";

    void SetUp() override {
        TexLoadTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() /
                ("vorak_d3d_dds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(std::rand()));
        // The directory must exist before Convert writes into it; ofstream creates the file but
        // not its parent directories.
        std::filesystem::create_directories(m_dir);
    }
    // Runs after failed and skipped tests too, so the directory goes in those cases as well. The
    // overload with an error code keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        TexLoadTest::TearDown();
    }

    /// The picture written as a PAM file with alpha, converted with the options; empty on failure.
    FileBytes Convert(int width, int height, const std::vector<std::uint32_t>& picture, const std::string& options) {
        const std::filesystem::path in = m_dir / "picture.pam";
        const std::filesystem::path out = m_dir / "out.dds";
        {
            // The inner block closes the stream, and so flushes the picture to disk, before the
            // converter opens the file.
            std::ofstream pam(in, std::ios::binary);
            pam << "P7\nWIDTH " << width << "\nHEIGHT " << height
                << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
            for (std::uint32_t p : picture) {
                // Bytes yields red, green, blue, alpha, the order RGB_ALPHA announces; the cast
                // writes each value as one raw byte and not as digits.
                for (int c : Bytes(p)) pam << char(c);
            }
        }
        // The paths are quoted, but the options are not, so that the shell splits them into
        // separate arguments.
        const std::string command =
            std::string(kConvert) + " '" + in.string() + "' " + options + " '" + out.string() + "'";
        if (std::system(command.c_str()) != 0) return {};
        std::ifstream file(out, std::ios::binary);
        // Stream buffer iterators take every byte, whitespace included. If the converter left no
        // file, the result is empty as well, and the caller's check catches it.
        return FileBytes(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::filesystem::path m_dir;
};

TEST_F(ForeignDdsTest, ImageMagicksDdsFilesShowTheirPicture) {
    // A missing converter fails the test, whereas a missing OpenGL device only skips it.
    ASSERT_TRUE(std::filesystem::exists(kConvert)) << "ImageMagick is missing: tools/packages.txt lists it";
    TEX_MAKE_OR_SKIP(16, 16);
    // A ramp along one line of colours, which a block format stores within half a step between its
    // four colours plus the rounding of the ends to 5:6:5 and of the device's interpolation; alpha
    // falls along it where it is kept.
    const int w = 16;
    const int h = 16;
    auto ramp = [&](bool alpha) {
        std::vector<std::uint32_t> p;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Runs from 0 at the top left to 30 * 255 / 30 = 255 at the bottom right and is
                // constant along the other diagonal. Red rises while green falls, so all colours
                // lie on one line.
                const int t = (x + y) * 255 / (w + h - 2);
                p.push_back(Rgba(t, 255 - t, t / 2, alpha ? 255 - t : 255));
            }
        }
        return p;
    };
    const struct {
        const char* what;
        const char* options;
        bool alpha;
        // Largest difference allowed in any channel. Within a 4 by 4 block x + y spans 6 steps, so
        // the ramp covers 6 * 255 / 30 = 51. Four colours divide that into three steps of 17, and
        // half of one is 51 / 6 = 8 in integers; with 6 for rounding the bound is 14. Uncompressed
        // files must match exactly.
        int bound;
    } cases[] = {
        {"uncompressed", "-define dds:compression=none", true, 0},
        {"DXT1", "-define dds:compression=dxt1", false, 6 * 255 / (w + h - 2) / 6 + 6},
        {"DXT5", "-define dds:compression=dxt5", true, 6 * 255 / (w + h - 2) / 6 + 6},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint32_t> picture = ramp(c.alpha);
        const FileBytes file = Convert(w, h, picture, c.options);
        ASSERT_FALSE(file.empty()) << c.what;
        const int id = Load(file);
        ASSERT_NE(id, 0) << c.what;
        // Drawn one texel to one pixel, alpha written too.
        TexturedStates();
        // Must come before DrawWhole, because DrawQuad applies the textures set so far.
        eng->SetTex(0, id);
        eng->Clear({0, 0, 0, 0}, 1, 0);
        eng->SetAlphaWrite(true);
        eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
        // The target and the picture are both 16 by 16, so with the nearest-texel filter each
        // pixel shows exactly one texel, and the frame can be compared with the picture position
        // by position.
        DrawWhole(w, h);
        eng->EndRender();
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::array<int, 4> want = Bytes(picture[std::size_t(y * w + x)]);
                const std::array<int, 4> got = Presented(x, y);
                // Alpha counts too: for DXT1 the picture is opaque, so the frame must show an
                // alpha near 255 there.
                for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(got[k] - want[k]));
            }
        }
        EXPECT_LE(worst, c.bound) << c.what;
        eng->DestroyTex(id);
    }
}

}  // namespace
