// Textures and surfaces from image files: DDS files written by another tool, DDS layouts built here,
// PNG, and damaged files.
#include <fstream>
#include <iterator>

#include "platform/asan.h"
#include "platform/gpu/d3dx9.h"
#include "platform/gpu/dds.h"
#include "platform/gpu/gpu_fixture.h"
#include "platform/gpu/png_image.h"
#include "support/mutation.h"

namespace platform::gpu {
namespace {

// Checks the D3DX image loaders from raw bytes to pixels. ReadFile fetches a stored file, giving
// an empty vector if it cannot be opened, while DdsHeader and Append build cube and volume files
// in memory. The fixture's Load turns bytes into a managed texture, and the results are checked by
// locking texels or by drawing the texture and reading the target back. Damaged input goes either
// straight to the loaders, which must answer D3DXERR_INVALIDDATA, or through RunMutations, whose
// report must list no failures.
std::vector<std::uint8_t> ReadFile(const char* name) {
    std::ifstream in(std::string(GPU_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Overwrites four bytes in place, low byte first whatever the host's byte order, so 0x7FFFFFFF is
// stored as FF FF FF 7F. The vector must already reach at + 4, since nothing grows it.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

/// A DDS header for A8R8G8B8 pixels; the caller appends the pixel data.
std::vector<std::uint8_t> DdsHeader(UINT width, UINT height, UINT depth, UINT levels, DWORD caps2) {
    // The offsets below count from the start of the file, so they include the four bytes of the
    // magic. Fields not set here stay zero.
    std::vector<std::uint8_t> out(128, 0);
    Put32(out, 0, MakeFourCC('D', 'D', 'S', ' '));
    Put32(out, 4, 124);
    // The depth bit is set only above one slice: the cube file passes a depth of 0 and goes
    // without it, the volume file passes 3 and gets it.
    Put32(out, 8, 0x1007 | 0x20000 | (depth > 1 ? 0x800000 : 0));
    // Height comes before width here, the reverse of the parameter order.
    // InconsistentFilesAreRefused damages the same offsets 12, 16, 28 and 112, so the two must
    // agree.
    Put32(out, 12, height);
    Put32(out, 16, width);
    Put32(out, 24, depth);
    Put32(out, 28, levels);
    Put32(out, 76, 32);
    Put32(out, 80, 0x41);
    Put32(out, 88, 32);
    // The masks put blue in the lowest byte and alpha in the highest, which is the order Append
    // writes; changing one without the other would swap channels.
    Put32(out, 92, 0xFF0000);
    Put32(out, 96, 0xFF00);
    Put32(out, 100, 0xFF);
    Put32(out, 104, 0xFF000000u);
    Put32(out, 108, 0x1000);
    // This word decides what kind of file it is: the tests pass 0x200 with the face bits for a
    // cube and 0x200000 for a volume.
    Put32(out, 112, caps2);
    return out;
}

// Writes each colour low byte first, so Argb(0xFF, 40, 0, 0) becomes the bytes 0, 0, 40, 0xFF. The
// count is in pixels: a 2 by 2 face or slice takes 4.
void Append(std::vector<std::uint8_t>& out, D3DCOLOR c, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(c >> (8 * b)));
    }
}

class ImageLoadingTest : public GpuTest {
protected:
    // Copies one level without its row padding. It reads four bytes a texel, so it suits 32-bit
    // formats only; block-compressed textures have to be checked through Drawn.
    std::vector<D3DCOLOR> Texels(IDirect3DTexture9* texture, UINT level) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<D3DCOLOR> out;
        for (UINT y = 0; y < desc.Height; ++y) {
            // Pitch is in bytes and may exceed Width * 4, so the step to row y is made on a byte
            // pointer before the cast.
            const auto* row =
                reinterpret_cast<const D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            out.insert(out.end(), row, row + desc.Width);
        }
        texture->UnlockRect(level);
        return out;
    }

    /// The texture drawn one texel to one pixel at the top left corner, read back.
    std::vector<D3DCOLOR> Drawn(IDirect3DTexture9* texture) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        PlainStates();
        UseTexVertices();
        // Stage 0 passes the texture's colour and alpha through unchanged, so the pixels read back
        // can be compared with the file's own values.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_device->SetTexture(0, texture);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        // Direct3D 9 puts pixel centres at whole coordinates, so the quad starts half a pixel
        // early. For a width of 8 it runs from -0.5 to 7.5, and pixel 0 samples u = 0.5 / 8, the
        // centre of texel 0. Without the shift, samples would fall on texel edges.
        const float x0 = ClipX(-0.5f), x1 = ClipX(desc.Width - 0.5f), y0 = ClipY(-0.5f), y1 = ClipY(desc.Height - 0.5f);
        const TexVertex v[4] = {{x0, y0, 0.5f, 0, 0}, {x1, y0, 0.5f, 1, 0}, {x1, y1, 0.5f, 1, 1}, {x0, y1, 0.5f, 0, 1}};
        EXPECT_EQ(DrawQuad(v), D3D_OK);
        m_device->SetTexture(0, nullptr);
        const std::vector<D3DCOLOR> all = ReadTarget();
        std::vector<D3DCOLOR> out;
        // The target's rows are kWidth long, so the picture's part is cut out of each. The result
        // is packed with the texture's own width, and the texture must fit in the target.
        for (UINT y = 0; y < desc.Height; ++y) out.insert(out.end(), &all[y * kWidth], &all[y * kWidth + desc.Width]);
        return out;
    }

    // Keeps the file's own size, level count and format, without rounding the size to powers of
    // two. The caller owns the texture and must release it. An ASSERT cannot be used in a function
    // that returns a value, so a failure is only recorded here and callers test the pointer
    // themselves.
    IDirect3DTexture9* Load(const std::vector<std::uint8_t>& file, DWORD mipFilter = D3DX_DEFAULT,
                            D3DXIMAGE_INFO* info = nullptr) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, file.data(), UINT(file.size()), D3DX_DEFAULT_NONPOW2,
                                                      D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 0, D3DFMT_FROM_FILE,
                                                      D3DPOOL_MANAGED, D3DX_DEFAULT, mipFilter, 0, info, &texture),
                  D3D_OK);
        return texture;
    }
};

TEST_F(ImageLoadingTest, DdsFilesOfAnotherToolShowTheirPicture) {
    // The files hold a red 4 by 4 block beside a blue one of alpha 128 (DXT1 has no alpha), made from
    // blocks.png by ImageMagick; gradient_none.dds is 24-bit, rows white, 170, 85, black from the top.
    const struct {
        const char* file;
        D3DFORMAT format;
        bool alpha;
    } cases[] = {{"blocks_dxt1.dds", D3DFMT_DXT1, false},
                 {"blocks_dxt5.dds", D3DFMT_DXT5, true},
                 {"blocks_none.dds", D3DFMT_A8R8G8B8, true}};
    for (const auto& c : cases) {
        D3DXIMAGE_INFO info;
        IDirect3DTexture9* texture = Load(ReadFile(c.file), D3DX_DEFAULT, &info);
        ASSERT_TRUE(texture) << c.file;
        EXPECT_EQ(info.Format, c.format) << c.file;
        EXPECT_EQ(info.Width, 8u);
        EXPECT_EQ(info.Height, 4u);
        // Drawing lets one set of expectations serve DXT1, DXT5 and plain pixels, because the
        // sampler does the decoding.
        const std::vector<D3DCOLOR> pixels = Drawn(texture);
        for (UINT y = 0; y < 4; ++y) {
            // Columns 1 and 6 lie inside the two 4-pixel blocks (0 to 3 and 4 to 7), away from the
            // edge between them.
            EXPECT_EQ(pixels[y * 8 + 1], Argb(0xFF, 0xFF, 0, 0)) << c.file;
            EXPECT_EQ(pixels[y * 8 + 6], Argb(c.alpha ? 0x80 : 0xFF, 0, 0, 0xFF)) << c.file;
        }
        texture->Release();
    }
    IDirect3DTexture9* gradient = Load(ReadFile("gradient_none.dds"));
    ASSERT_TRUE(gradient);
    const std::vector<D3DCOLOR> rows = Drawn(gradient);
    const int levels[4] = {255, 170, 85, 0};
    // Each row has its own grey, so a picture loaded upside down fails here, and a wrong row
    // stride would show up too.
    for (UINT y = 0; y < 4; ++y) EXPECT_EQ(rows[y * 8 + 3], Argb(0xFF, levels[y], levels[y], levels[y])) << y;
    gradient->Release();
}

TEST_F(ImageLoadingTest, SkippedLevelsLeaveTheSmallerOnesAndAtLeastOne) {
    const std::vector<std::uint8_t> file = ReadFile("mips_none.dds");  // 16 by 16, five levels
    D3DXIMAGE_INFO info;
    // Skipping two levels takes 16 past 8 to 4, which leaves the levels 4, 2 and 1. The info still
    // describes the whole file.
    IDirect3DTexture9* texture = Load(file, D3DX_SKIP_DDS_MIP_LEVELS(2, D3DX_FILTER_BOX), &info);
    ASSERT_TRUE(texture);
    EXPECT_EQ(info.Width, 16u) << "the file's own description";
    EXPECT_EQ(info.MipLevels, 5u);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    // Level 2 of the texture is the file's fifth level, a single texel.
    EXPECT_EQ(Texels(texture, 2)[0], Argb(0xFF, 0xFF, 0, 0));
    texture->Release();
    // The file's own extents and level count, as a caller copies them from its description.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, file.data(), UINT(file.size()), 16, 16, 5, 0, info.Format,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_SKIP_DDS_MIP_LEVELS(2, D3DX_FILTER_BOX), 0, nullptr, &texture),
              D3D_OK);
    // Five levels were asked for at 16 by 16, yet the skip still applies and three remain.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    texture->Release();
    // Nine is more than the file's five levels; the skip has to stop at the last one, which is 1
    // by 1.
    texture = Load(file, D3DX_SKIP_DDS_MIP_LEVELS(9, D3DX_FILTER_BOX));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 1u);
    texture->Release();
}

TEST_F(ImageLoadingTest, CubeAndVolumeFilesFillEveryFaceAndSlice) {
    // 0x200 marks the cube and 0xFC00 holds six bits, one for each face.
    std::vector<std::uint8_t> cubeFile = DdsHeader(2, 2, 0, 1, 0x200 | 0xFC00);
    // The faces follow one another in the file, each with its own red from 0 to 200 in steps of
    // 40, so a face loaded into the wrong place is noticed.
    for (int face = 0; face < 6; ++face) Append(cubeFile, Argb(0xFF, face * 40, 0, 0), 4);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(m_device, cubeFile.data(), UINT(cubeFile.size()), &cube), D3D_OK);
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits), Argb(0xFF, face * 40, 0, 0));
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    cube->Release();

    std::vector<std::uint8_t> volumeFile = DdsHeader(2, 2, 3, 1, 0x200000);
    // The slices get green 0, 100 and 200, so their order can be checked as well as their
    // presence.
    for (int z = 0; z < 3; ++z) Append(volumeFile, Argb(0xFF, 0, z * 100, 0), 4);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileInMemory(m_device, volumeFile.data(), UINT(volumeFile.size()), &volume),
              D3D_OK);
    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int z = 0; z < 3; ++z) {
        // SlicePitch is the distance in bytes between slices, so the step is made on a byte
        // pointer; only the first texel of each slice is read.
        EXPECT_EQ(*reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(box.pBits) + z * box.SlicePitch),
                  Argb(0xFF, 0, z * 100, 0));
    }
    volume->UnlockBox(0);
    volume->Release();
    // A cube file is no 2D texture, and a 2D file no cube.
    IDirect3DTexture9* flat = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, cubeFile.data(), UINT(cubeFile.size()), 0, 0, 0, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, nullptr, &flat),
              D3DXERR_INVALIDDATA);
    const std::vector<std::uint8_t> blocks = ReadFile("blocks_none.dds");
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(m_device, blocks.data(), UINT(blocks.size()), &cube),
              D3DXERR_INVALIDDATA);
}

TEST_F(ImageLoadingTest, InconsistentFilesAreRefused) {
    const std::vector<std::uint8_t> good = ReadFile("mips_none.dds");
    // Each call starts from a fresh copy of the good file, so a case has just the one defect and
    // its refusal can be put down to that.
    auto damaged = [&](std::size_t at, DWORD value) {
        std::vector<std::uint8_t> file = good;
        Put32(file, at, value);
        return file;
    };
    const std::vector<std::vector<std::uint8_t>> bad = {
        std::vector<std::uint8_t>(good.begin(), good.end() - 1),  // the last level cut short
        damaged(0, MakeFourCC('D', 'D', 'T', ' ')),
        damaged(28, 6),               // more levels than a 16 by 16 chain has
        damaged(16, 0),               // no width
        damaged(12, 0x7FFFFFFF),      // a height far beyond the data
        damaged(112, 0x200 | 0x400),  // a cube with one face
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        D3DXIMAGE_INFO info;
        // Asking only for the description must already refuse the file, even where the header is
        // intact and just the last byte of pixel data is absent.
        EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bad[i].data(), UINT(bad[i].size()), &info), D3DXERR_INVALIDDATA)
            << "case " << i;
    }
}

TEST_F(ImageLoadingTest, DamagedFilesNeverCrashTheLoaders) {
    for (const char* name : {"mips_none.dds", "blocks_dxt5.dds", "gradient_none.dds", "blocks.png"}) {
        const std::vector<std::uint8_t> file = ReadFile(name);
        const MutationReport report = RunMutations(file, 23, 400, [&](std::span<const std::uint8_t> bytes) {
            IDirect3DTexture9* texture = nullptr;
            // The result is ignored on purpose: a changed byte may leave a file that still loads.
            // What counts is the harness's report, and the pointer starts as null so that only a
            // texture really created is released.
            D3DXCreateTextureFromFileInMemoryEx(m_device, bytes.data(), UINT(bytes.size()), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, 0, 0, 0, nullptr, &texture);
            if (texture) texture->Release();
            IDirect3DCubeTexture9* cube = nullptr;
            // The same bytes also go to the cube loader, so its checks meet the damaged input as
            // well.
            D3DXCreateCubeTextureFromFileInMemory(m_device, bytes.data(), UINT(bytes.size()), &cube);
            if (cube) cube->Release();
        });
        EXPECT_TRUE(report.failures.empty()) << name << ": " << report.Summary();
    }
}

// Takes two digits a byte, so "0a1b" gives 0x0A and 0x1B. The test i + 1 < size drops an odd last
// digit, and a pair that does not start as a number makes std::stoi throw.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Needs no device, as both the PNG reader and the image info call work on bytes alone; hence TEST
// and not the fixture.
TEST(PngReadingTest, WhatAFileCannotHoldIsRefusedWithoutTakingItsClaimsAtTheirWord) {
    // Both are kept in tests/fuzz/regressions/texture_file_fuzz/ too. The first is an 8 by 4 palette
    // image of depth 2 without its palette, whose chunk after the image data has the length "tEXt"
    // (1.95 GB); the second claims 16384 by 16384 pixels with 17 bytes of image data.
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"a chunk longer than the file",
         FromHex(
             "89504e470d0a1a0a0000000d4948445200000008000000040203000000cea396630000000467414d410000b18f0bfc61050000"
             "00206348524d00007a26000080840000fa000000ce631c360000000d494441540830a0a82a670000002574455874744558"
             "746461746469667900313838312d31322d32385432313a32333a34362b30303a3030d1f592db0000000049454e44ae4260"
             "82")},
        {"more pixels than the data can hold",
         FromHex("89504e470d0a1a0a0000000d4948445200004000000040000806000000a9c810840000001149444154789c63601805a3601"
                 "40c77000003e80001b3a6d3460000000049454e44ae426082")},
    };
    for (const auto& c : cases) {
        // One case of the mutation harness: the intact input, against its limits on time and on the
        // largest block allocated.
        const MutationReport report = RunMutations(c.file, 1, 0, [&](std::span<const std::uint8_t> bytes) {
            PngImage png;
            // At four bytes a pixel the second file's claim comes to 16384 * 16384 * 4 bytes, or 1
            // GiB. The refusal therefore has to come before memory is set aside for the claimed
            // size.
            EXPECT_FALSE(ReadPng(bytes, png)) << c.what;
            EXPECT_TRUE(png.bgra.empty()) << c.what;
            D3DXIMAGE_INFO info;
            EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), &info), D3DXERR_INVALIDDATA)
                << c.what;
        });
        EXPECT_TRUE(report.failures.empty()) << c.what << ": " << report.Summary();
    }
}

TEST_F(ImageLoadingTest, PngFillsASurfaceScaledWithItsColourKeyTransparent) {
    // blocks.png: 8 by 4, a red opaque block beside a blue one of alpha 128.
    const std::vector<std::uint8_t> png = ReadFile("blocks.png");
    IDirect3DSurface9* surface = nullptr;
    // Twice the picture's size each way, so source column 3 fills columns 6 and 7, and column 4
    // fills 8 and 9.
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface), D3D_OK);
    D3DXIMAGE_INFO info;
    // The colour key is opaque red, alpha included; pixels that match it become 0, transparent
    // black.
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, png.data(), UINT(png.size()), nullptr, D3DX_DEFAULT,
                                              Argb(0xFF, 0xFF, 0, 0), &info),
              D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    const std::vector<D3DCOLOR> pixels = ReadMemory(surface, 16, 8);
    EXPECT_EQ(pixels[0], 0u) << "the key colour";
    // Columns 7 and 8 of the bottom row meet at the edge of the two blocks. The exact values
    // demand a hard edge, with no red mixed into the blue or the reverse.
    EXPECT_EQ(pixels[7 * 16 + 7], 0u);
    EXPECT_EQ(pixels[7 * 16 + 8], Argb(0x80, 0, 0, 0xFF));
    EXPECT_EQ(pixels[15], Argb(0x80, 0, 0, 0xFF));
    EXPECT_EQ(m_device->SetCursorProperties(4, 7, surface), D3D_OK);
    // The graphics layer sets its cursor every frame: the same image at the same hot spot again makes
    // nothing new, another hot spot does.
    if (platform::CanCountHeapAllocations()) {
        // Counted only after the first SetCursorProperties call, whose own allocations would
        // otherwise be included. The same count serves both checks below, because the repeated
        // call must add nothing to it.
        const long long before = platform::HeapAllocationCount();
        EXPECT_EQ(m_device->SetCursorProperties(4, 7, surface), D3D_OK);
        EXPECT_EQ(platform::HeapAllocationCount(), before);
        EXPECT_EQ(m_device->SetCursorProperties(3, 7, surface), D3D_OK);
        EXPECT_GT(platform::HeapAllocationCount(), before);
    }
    surface->Release();
}

}  // namespace
}  // namespace platform::gpu
