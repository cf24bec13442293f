// Texture formats, levels, cube and volume textures, read through draws.
#include <random>

#include "platform/gpu/dxt.h"
#include "platform/gpu/gl_context.h"
#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

// Checks texture contents in two ways: hand-made compressed blocks go straight through DecodeDxt,
// and whole textures are drawn through the device and read back from the target. DecodeBlock
// unpacks a single 4 by 4 block into 16 pixels, with 16 bytes to a row. TextureFormatTest sets the
// first stage to pass on its first argument and draws one texel to one pixel, so what is read back
// can be compared with the texel itself. DirectionTest builds on it with three-part coordinates
// for cube and volume textures and looks at one pixel per draw. Tests release the textures they
// make, after the stage has let go of them.
std::array<D3DCOLOR, 16> DecodeBlock(D3DFORMAT format, std::initializer_list<std::uint8_t> bytes) {
    std::vector<std::uint8_t> block(bytes);
    std::array<D3DCOLOR, 16> pixels{};
    EXPECT_TRUE(DecodeDxt(format, block, 4, 4, reinterpret_cast<std::uint8_t*>(pixels.data()), 16));
    return pixels;
}

TEST(DxtDecodeTest, ColourBlocksInterpolateTheirEndpoints) {
    // Endpoints pure red (0xF800) and pure blue (0x001F); every row has the indices 0, 1, 2, 3.
    const auto four = DecodeBlock(D3DFMT_DXT1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4});
    // The endpoints are little-endian 16-bit values with red in the top five bits. As the first is
    // greater than the second, the block has four opaque colours.
    EXPECT_EQ(four[0], Argb(0xFF, 255, 0, 0));
    EXPECT_EQ(four[1], Argb(0xFF, 0, 0, 255));
    // Two thirds of the first endpoint and one third of the second: 2 * 255 / 3 = 170 and 255 / 3
    // = 85.
    EXPECT_EQ(four[2], Argb(0xFF, 170, 0, 85));
    EXPECT_EQ(four[3], Argb(0xFF, 85, 0, 170));
    EXPECT_EQ(four[15], four[3]);
    // The first endpoint no greater: three colours and transparent black.
    const auto three = DecodeBlock(D3DFMT_DXT1, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});
    // Halfway between the endpoints is 127.5, which is expected to round up.
    EXPECT_EQ(three[2], Argb(0xFF, 128, 0, 128));
    EXPECT_EQ(three[3], Argb(0, 0, 0, 0));
    // Without the three-colour mode in DXT3, the same endpoints still interpolate in four.
    const auto dxt3 =
        DecodeBlock(D3DFMT_DXT3, {0xF0, 0x08, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});
    // Alpha has four bits per pixel, low nibble first: bytes 0xF0 and 0x08 give 0, F, 8, 0 for the
    // first four pixels. A nibble is widened by repeating it, so 8 becomes 0x88.
    EXPECT_EQ(dxt3[3], Argb(0x00, 170, 0, 85)) << "alpha from the high nibble of byte 1";
    EXPECT_EQ(dxt3[0], Argb(0x00, 0, 0, 255));
    EXPECT_EQ(dxt3[1], Argb(0xFF, 255, 0, 0));
    EXPECT_EQ(dxt3[2], Argb(0x88, 85, 0, 170));
}

TEST(DxtDecodeTest, AlphaBlocksInterpolateInSevenOrFiveSteps) {
    // Selectors 0..7 in pixel order: 3 bits each, 0b111'110'101'100'011'010'001'000 = 0xFAC688.
    const auto seven = DecodeBlock(D3DFMT_DXT5, {200, 10, 0x88, 0xC6, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Selectors 0 and 1 are the endpoints themselves. The others weigh them 6 to 1 down to 1 to 6,
    // and the added 3 rounds to the nearest: 1213 / 7 gives 173.
    const int wanted7[8] = {200,
                            10,
                            (1200 + 10 + 3) / 7,
                            (1000 + 20 + 3) / 7,
                            (800 + 30 + 3) / 7,
                            (600 + 40 + 3) / 7,
                            (400 + 50 + 3) / 7,
                            (200 + 60 + 3) / 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(int(seven[i] >> 24), wanted7[i]) << i;
    EXPECT_EQ(int(seven[2] >> 24), 173);
    // With the endpoints the other way round there are only four blended values, in fifths, and
    // selectors 6 and 7 mean 0 and 255. Selector 2 gives 242 / 5 = 48.
    const auto five = DecodeBlock(D3DFMT_DXT5, {10, 200, 0x88, 0xC6, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(int(five[2] >> 24), (40 + 200 + 2) / 5);
    EXPECT_EQ(int(five[6] >> 24), 0);
    EXPECT_EQ(int(five[7] >> 24), 255);
}

TEST(DxtDecodeTest, TooFewBlocksDecodeNothing) {
    std::vector<std::uint8_t> blocks(8 * 3);  // a 8 by 8 level needs 4 blocks
    std::vector<std::uint8_t> out(8 * 8 * 4, 0xAB);
    // 24 bytes are given where 32 are needed. The first block is there, so a decoder that noticed
    // the shortage only on reaching the fourth block would already have overwritten the first byte
    // of the output.
    EXPECT_FALSE(DecodeDxt(D3DFMT_DXT1, blocks, 8, 8, out.data(), 32));
    // A format that is not block-compressed is refused too, even though there is plenty of data.
    EXPECT_FALSE(DecodeDxt(D3DFMT_A8R8G8B8, blocks, 1, 1, out.data(), 4));
    EXPECT_EQ(out[0], 0xAB);
}

class TextureFormatTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        PlainStates();
        // The stage hands on its first argument unchanged, by Direct3D's default the texture, so
        // no vertex colour mixes into the result.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    }

    void TearDown() override {
        // The comparison of compressed textures ends with S3TC switched off, and a failed
        // assertion can leave a test early. Switching it on here keeps either from affecting later
        // tests.
        SetS3tcAllowed(true);
        GpuTest::TearDown();
    }

    // Creates a texture and fills one level for each entry of data, starting at the top. There may
    // be fewer entries than levels, but not more. The caller owns the result and must release it.
    IDirect3DTexture9* Texture(UINT width, UINT height, UINT levels, D3DFORMAT format,
                               const std::vector<std::vector<std::uint8_t>>& data) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        for (UINT level = 0; level < data.size(); ++level) {
            D3DLOCKED_RECT locked;
            EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
            // The level is copied in one piece without looking at the pitch, so the bytes must
            // already be laid out with the row spacing the lock uses.
            std::memcpy(locked.pBits, data[level].data(), data[level].size());
            texture->UnlockRect(level);
        }
        return texture;
    }

    /// The texture drawn one texel to one pixel at the top left corner.
    std::vector<D3DCOLOR> DrawAndRead(IDirect3DBaseTexture9* texture, UINT width, UINT height) {
        UseTexVertices();
        m_device->SetTexture(0, texture);
        // The half-pixel shift puts pixel centres on texel centres. Without it, samples would fall
        // on the borders between texels.
        const float x0 = ClipX(-0.5f), x1 = ClipX(width - 0.5f), y0 = ClipY(-0.5f), y1 = ClipY(height - 0.5f);
        const TexVertex v[4] = {{x0, y0, 0.5f, 0, 0}, {x1, y0, 0.5f, 1, 0}, {x1, y1, 0.5f, 1, 1}, {x0, y1, 0.5f, 0, 1}};
        EXPECT_EQ(DrawQuad(v), D3D_OK);
        // Unbound here, so the caller can release the texture right after the call.
        m_device->SetTexture(0, nullptr);
        const std::vector<D3DCOLOR> all = ReadTarget();
        std::vector<D3DCOLOR> out;
        // Cuts the drawn corner out of the full-width rows, so texel (x, y) ends up at y * width +
        // x.
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) out.push_back(all[y * kWidth + x]);
        }
        return out;
    }
};

TEST_F(TextureFormatTest, CompressedTexturesLookTheSameDecodedHereOrByOpenGl) {
    if (!GetGlLimits().s3tc) GTEST_SKIP() << "OpenGL has no S3TC to compare with";
    // A fixed seed gives the same blocks on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        const std::size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // An 8 by 8 level is four blocks of 4 by 4 pixels.
        std::vector<std::uint8_t> blocks(4 * blockBytes);
        for (auto& b : blocks) b = static_cast<std::uint8_t>(random());
        // Set before the texture is created. The same blocks are drawn once with S3TC allowed and
        // once, further down, with it forbidden, which brings in the decoder tested above.
        SetS3tcAllowed(true);
        IDirect3DTexture9* native = Texture(8, 8, 1, format, {blocks});
        const std::vector<D3DCOLOR> byOpenGl = DrawAndRead(native, 8, 8);
        native->Release();
        SetS3tcAllowed(false);
        IDirect3DTexture9* decoded = Texture(8, 8, 1, format, {blocks});
        const std::vector<D3DCOLOR> byLayer = DrawAndRead(decoded, 8, 8);
        decoded->Release();
        for (std::size_t i = 0; i < byLayer.size(); ++i) {
            // Compares byte by byte, in the order blue, green, red, alpha.
            for (int shift = 0; shift < 32; shift += 8) {
                // Implementations round the thirds of the colour mode differently.
                EXPECT_NEAR(int((byLayer[i] >> shift) & 0xFF), int((byOpenGl[i] >> shift) & 0xFF), 1)
                    << "format " << format << " pixel " << i << " byte " << shift / 8;
            }
        }
    }
}

TEST_F(TextureFormatTest, OneAndTwoChannelFormatsReadAsTheDeviceDefinesThem) {
    // Luminance is repeated in red, green and blue, and alpha reads 1.
    IDirect3DTexture9* l8 = Texture(1, 1, 1, D3DFMT_L8, {{0x40}});
    // A texture with alpha alone reads black, not white.
    IDirect3DTexture9* a8 = Texture(1, 1, 1, D3DFMT_A8, {{0x80}});
    // Luminance is the low byte and comes first in memory, with alpha after it.
    IDirect3DTexture9* a8l8 = Texture(1, 1, 1, D3DFMT_A8L8, {{0x30, 0x90}});
    // The bytes are blue, green, red and an unused one. That one is 0 here, so a texture that
    // wrongly took it for alpha would give 0 and not 0xFF.
    IDirect3DTexture9* x8 = Texture(1, 1, 1, D3DFMT_X8R8G8B8, {{0x11, 0x22, 0x33, 0x00}});
    EXPECT_EQ(DrawAndRead(l8, 1, 1)[0], Argb(0xFF, 0x40, 0x40, 0x40));
    EXPECT_EQ(DrawAndRead(a8, 1, 1)[0], Argb(0x80, 0, 0, 0));
    EXPECT_EQ(DrawAndRead(a8l8, 1, 1)[0], Argb(0x90, 0x30, 0x30, 0x30));
    EXPECT_EQ(DrawAndRead(x8, 1, 1)[0], Argb(0xFF, 0x33, 0x22, 0x11)) << "alpha reads 1";
    for (auto* t : {l8, a8, a8l8, x8}) t->Release();
}

TEST_F(TextureFormatTest, SignedFormatsSampleMinusOneToOne) {
    IDirect3DPixelShader9* ps = nullptr;
    std::string errors;
    // The target cannot hold negative values, so the shader maps -1..1 to 0..1 before writing.
    ASSERT_EQ(m_device->CreatePixelShader(R"(
uniform sampler2D v3d_Sampler0;
void main() {
    v3d_Output = texture(v3d_Sampler0, v3d_Tex[0].xy) * 0.5 + 0.5;
})",
                                          &ps, &errors),
              D3D_OK)
        << errors;
    m_device->SetPixelShader(ps);
    // U 127 is 1, V -127 is -1; blue and alpha read 1.
    IDirect3DTexture9* v8u8 = Texture(1, 1, 1, D3DFMT_V8U8, {{0x7F, 0x81}});
    // U is 0x7F, so 1 * 0.5 + 0.5 = 1 and red is 0xFF. V is 0x81, which is -127 as a signed byte,
    // so green is 0.
    EXPECT_EQ(DrawAndRead(v8u8, 1, 1)[0], Argb(0xFF, 0xFF, 0x00, 0xFF));
    m_device->SetPixelShader(nullptr);
    v8u8->Release();
    ps->Release();
}

TEST_F(TextureFormatTest, ShortMipChainsAreCompleteAndPickTheirLevel) {
    // 4 by 4 red over 2 by 2 green: two of its three levels.
    std::vector<std::uint8_t> red(4 * 4 * 4), green(2 * 2 * 4);
    // In memory a pixel is blue, green, red, alpha, so offsets 2 and 3 make opaque red and, below,
    // 1 and 3 opaque green.
    for (std::size_t i = 0; i < red.size(); i += 4) red[i + 2] = red[i + 3] = 0xFF;
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 0xFF;
    // The 1 by 1 level is left out on purpose. OpenGL treats a mipmapped texture with missing
    // levels as incomplete unless its level range is limited, and then does not sample its
    // contents.
    IDirect3DTexture9* texture = Texture(4, 4, 2, D3DFMT_A8R8G8B8, {red, green});
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // Drawn 2 by 2: one level down.
    EXPECT_EQ(DrawAndRead(texture, 2, 2)[0], Argb(0xFF, 0, 0xFF, 0));
    // Drawn at its own size, the texture has one texel to a pixel and stays at level 0. At 2 by 2
    // it has two texels to a pixel, and log2(2) = 1 picks the green level.
    EXPECT_EQ(DrawAndRead(texture, 4, 4)[0], Argb(0xFF, 0xFF, 0, 0));
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    EXPECT_EQ(DrawAndRead(texture, 2, 2)[0], Argb(0xFF, 0xFF, 0, 0)) << "no mipmapping: the top level";
    texture->Release();
}

// The layout must match the declaration made in DirectionTest: three floats of position, then the
// coordinate at byte 12.
struct DirVertex {
    float x, y, z;
    float u, v, w;
};

class DirectionTest : public TextureFormatTest {
protected:
    void SetUp() override {
        TextureFormatTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        IDirect3DVertexDeclaration9* decl = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                             {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0}});
        m_device->SetVertexDeclaration(decl);
        // The local reference is dropped straight away, which relies on the device holding its own
        // while the declaration is set.
        decl->Release();
    }

    /// What the texture gives for one coordinate, drawn on one pixel.
    D3DCOLOR Sample(IDirect3DBaseTexture9* texture, float u, float v, float w) {
        m_device->SetTexture(0, texture);
        const float x0 = ClipX(-0.5f), x1 = ClipX(0.5f), y0 = ClipY(-0.5f), y1 = ClipY(0.5f);
        const DirVertex q[4] = {
            {x0, y0, 0.5f, u, v, w}, {x1, y0, 0.5f, u, v, w}, {x1, y1, 0.5f, u, v, w}, {x0, y1, 0.5f, u, v, w}};
        EXPECT_EQ(DrawQuad(q), D3D_OK);
        m_device->SetTexture(0, nullptr);
        return ReadTarget()[0];
    }
};

TEST_F(DirectionTest, CubeFacesAreChosenAndOrientedAsTheDeviceDefines) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    // Face f, texel (x, y): red 40 f, green 100 x, blue 100 y.
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y) {
            // Rows are found through the pitch, which may be larger than two pixels.
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            // The colour names the face and the texel, so a wrong result shows whether the face,
            // the column or the row was mistaken.
            for (int x = 0; x < 2; ++x) row[x] = Argb(0xFF, 40 * face, 100 * x, 100 * y);
        }
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    // Each direction is divided by its largest part and mapped to 0..1. For (1, 0.5, -0.5) that is
    // face 0, s = (0.5 + 1) / 2 = 0.75 and t = (-0.5 + 1) / 2 = 0.25, so texel (1, 0). The results
    // are 0.25 or 0.75, the centres of a 2-texel face, where filtering mixes in no neighbour.
    const struct {
        float u, v, w;
        int face, x, y;
    } cases[] = {
        // +x: s from -z, t from -y.  -x: s from +z.  +y: s from +x, t from +z.  -y: t from -z.
        {1, 0.5f, -0.5f, 0, 1, 0},  {1, -0.5f, 0.5f, 0, 0, 1}, {-1, 0.5f, 0.5f, 1, 1, 0}, {0.5f, 1, -0.5f, 2, 1, 0},
        {0.5f, -1, -0.5f, 3, 1, 1}, {0.5f, 0.5f, 1, 4, 1, 0},  {0.5f, 0.5f, -1, 5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sample(cube, c.u, c.v, c.w), Argb(0xFF, 40 * c.face, 100 * c.x, 100 * c.y))
            << c.u << ", " << c.v << ", " << c.w;
    }
    cube->Release();
}

TEST_F(DirectionTest, VolumeTexelsAreFoundBySlice) {
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume), D3D_OK);
    D3DLOCKED_BOX locked;
    ASSERT_EQ(volume->LockBox(0, &locked, nullptr, 0), D3D_OK);
    for (int z = 0; z < 2; ++z) {
        for (int y = 0; y < 2; ++y) {
            // Slices and rows each have a pitch of their own.
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + z * locked.SlicePitch +
                                                    y * locked.RowPitch);
            for (int x = 0; x < 2; ++x) row[x] = Argb(0xFF, 100 * x, 100 * y, 100 * z);
        }
    }
    volume->UnlockBox(0);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i are x, y and z: 5 is x 1, y 0, z 1 and samples at (0.75, 0.25,
        // 0.75), the centre of that texel.
        const int x = i & 1, y = (i >> 1) & 1, z = i >> 2;
        EXPECT_EQ(Sample(volume, 0.25f + 0.5f * x, 0.25f + 0.5f * y, 0.25f + 0.5f * z),
                  Argb(0xFF, 100 * x, 100 * y, 100 * z))
            << x << y << z;
    }
    volume->Release();
}

// The program a stage samples with follows the kind of its texture, also when one texture replaces
// another of a different kind without the stage being emptied in between.
TEST_F(DirectionTest, AStageSwitchedBetweenKindsOfTextureSamplesEachOne) {
    const D3DCOLOR red = Argb(0xFF, 0xFF, 0, 0);
    const D3DCOLOR green = Argb(0xFF, 0, 0xFF, 0);
    const D3DCOLOR blue = Argb(0xFF, 0, 0, 0xFF);
    const D3DCOLOR white = Argb(0xFF, 0xFF, 0xFF, 0xFF);
    // Every surface in this test is 2 pixels wide, so a row is two assignments. Cube faces, volume
    // slices and flat textures all share this.
    const auto fill = [](void* bits, int pitch, int rows, D3DCOLOR colour) {
        for (int y = 0; y < rows; ++y) {
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(bits) + y * pitch);
            row[0] = row[1] = colour;
        }
    };
    const auto flat = [&](D3DCOLOR colour) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        fill(locked.pBits, locked.Pitch, 2, colour);
        texture->UnlockRect(0);
        return texture;
    };
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    // All six faces are the same green, so only the kind of texture matters and not which face the
    // coordinate picks.
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
        fill(locked.pBits, locked.Pitch, 2, green);
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume), D3D_OK);
    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    for (int z = 0; z < 2; ++z) fill(static_cast<std::uint8_t*>(box.pBits) + z * box.SlicePitch, box.RowPitch, 2, blue);
    volume->UnlockBox(0);
    IDirect3DTexture9* redFlat = flat(red);
    IDirect3DTexture9* whiteFlat = flat(white);

    // The order goes through each change between two different kinds in both directions, and ends
    // with one flat texture replacing another. Each texture has a colour of its own, so sampling
    // the one before it would show.
    const struct {
        IDirect3DBaseTexture9* texture;
        D3DCOLOR colour;
    } turns[] = {{redFlat, red}, {cube, green}, {volume, blue}, {whiteFlat, white},
                 {volume, blue}, {cube, green}, {redFlat, red}, {whiteFlat, white}};
    const float x0 = ClipX(-0.5f), x1 = ClipX(0.5f), y0 = ClipY(-0.5f), y1 = ClipY(0.5f);
    // One coordinate serves all three kinds: flat textures use (0.5, 0.5), the cube picks +z, and
    // the volume is one colour throughout.
    const DirVertex q[4] = {{x0, y0, 0.5f, 0.5f, 0.5f, 1},
                            {x1, y0, 0.5f, 0.5f, 0.5f, 1},
                            {x1, y1, 0.5f, 0.5f, 0.5f, 1},
                            {x0, y1, 0.5f, 0.5f, 0.5f, 1}};
    for (std::size_t i = 0; i < std::size(turns); ++i) {
        // The next texture goes straight over the last one. Sample would not do here, because it
        // empties the stage after each draw.
        m_device->SetTexture(0, turns[i].texture);
        EXPECT_EQ(DrawQuad(q), D3D_OK);
        EXPECT_EQ(ReadTarget()[0], turns[i].colour) << i;
    }
    m_device->SetTexture(0, nullptr);
    // The textures have different types, so the list goes through a base interface they share.
    for (IDirect3DResource9* texture : std::initializer_list<IDirect3DResource9*>{cube, volume, redFlat, whiteFlat})
        texture->Release();
}

}  // namespace
}  // namespace platform::gpu
