// The engine's texture operations: ids, reports and sampler bindings on the device double, and what
// the textures hold and sample on the real device layer.
#include <string>
#include <vector>

#include "drv/d3d/tex_cube.h"
#include "drv/d3d/tex_fixture.h"
#include "drv/d3d/tex_std.h"
#include "drv/d3d/tex_video.h"
#include "drv/d3d/tex_volume.h"

namespace {

using Prop = v3d_DrvGfxTexProp;

// Runs on the device double, where calls, live objects and messages can be counted but no pixels
// are drawn. What textures look like when sampled is left to D3dTexPixelTest.
class D3dTexTest : public D3dFixture {
protected:
    /// The infos of that key, as their arguments joined by "|".
    std::vector<std::string> Infos(std::string_view key) const {
        std::vector<std::string> out;
        for (const MsgRecorder::Entry& e : rec.infos) {
            // The key must match exactly. Entries keep the order in which they were logged, so
            // tests may index the result or take its last element.
            if (e.msg.m_Code.View() != key) continue;
            std::string text;
            // The bar is put before every argument but the first. The reports read here have an
            // empty first argument, so their text begins with a bar: "", "1" and "a" become
            // "|1|a".
            for (int i = 0; i < e.msg.GetArgCount(); ++i) text += (i ? "|" : "") + std::string(e.msg.GetArg(i).View());
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(D3dTexTest, IdsStartAtOneComeBackAfterDestructionAndAreReported) {
    // Without ReportInfo the creation and destruction messages compared below would not be logged.
    Make("", v3d_DrvGfxFlag::ReportInfo);
    const int a = eng->CreateTex("a", Prop::Comp4 | Prop::Mipmap, 8, 4, 1);
    const int b = eng->CreateTex("b", Prop::Comp1, 2, 2, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    eng->DestroyTex(a);
    // A repeated destruction, id 0 and an id never given out are all ignored. Each would otherwise
    // show up as a further entry in the destruction report, which must hold only the first.
    eng->DestroyTex(a);
    eng->DestroyTex(0);
    eng->DestroyTex(77);
    // The freed id 1 is given out again before the unused id 3.
    EXPECT_EQ(eng->CreateTex("c", Prop::Comp4, 4, 4, 1), 1);
    EXPECT_EQ(Infos("eng/frm/eng_frm_texutil.create"),
              (std::vector<std::string>{"|1|a|8|4|1|Mipmap Comp4|D3DFMT_A8R8G8B8|D3DFMT_A8R8G8B8|D3DFMT_UNKNOWN",
                                        "|2|b|2|2|1|Comp1|D3DFMT_L8|D3DFMT_L8|D3DFMT_UNKNOWN",
                                        "|1|c|4|4|1|Comp4|D3DFMT_A8R8G8B8|D3DFMT_A8R8G8B8|D3DFMT_UNKNOWN"}));
    EXPECT_EQ(Infos("eng/frm/eng_frm_texutil.destroy"), std::vector<std::string>{"|1"});
}

TEST_F(D3dTexTest, WithoutReportInfoNothingIsLoggedButBitmapRequests) {
    Make();
    const int id = eng->CreateTex("a", Prop::Comp4, 4, 4, 1);
    eng->DestroyTex(id);
    EXPECT_TRUE(Infos("eng/frm/eng_frm_texutil.create").empty());
    EXPECT_TRUE(Infos("eng/frm/eng_frm_texutil.destroy").empty());
    // The texture is already destroyed, so there is no bitmap, but the request is logged all the
    // same and without ReportInfo.
    EXPECT_EQ(eng->GetTexBitmap(id, 0), nullptr);
    EXPECT_EQ(Infos("GetTexBitmap"), std::vector<std::string>{"|1"});
}

TEST_F(D3dTexTest, ARectangleWithMipmapsIsRefusedWithItsReport) {
    Make();
    // Ids start at 1, so 0 is free to mean that no texture was made.
    EXPECT_EQ(eng->CreateTex("both", Prop::Rect | Prop::Mipmap | Prop::Comp4, 4, 4, 1), 0);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode().View(), "drv/imp/directx/drv_d3d_eng.rect_and_mipmap");
    EXPECT_EQ(rec.errors.back().msg.GetArg(1).View(), "both");
}

TEST_F(D3dTexTest, CubesAndVolumesTheDeviceLacksBecomePlainTextures) {
    // Clears just these two caps and keeps the others. It has to come before Make, so that the
    // engine never meets the device with them.
    d3d->caps.TextureCaps &= ~(D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP);
    Make("", v3d_DrvGfxFlag::ReportInfo);
    const int cube = eng->CreateTex("cube", Prop::Cube | Prop::Comp4, 4, 4, 1);
    const int volume = eng->CreateTex("volume", Prop::Volume | Prop::Comp4, 4, 4, 4);
    EXPECT_NE(dynamic_cast<v3d_CDrvD3dStdTex*>(eng->FindTex(cube)), nullptr);
    EXPECT_NE(dynamic_cast<v3d_CDrvD3dStdTex*>(eng->FindTex(volume)), nullptr);
    // The report still names the property asked for, Cube, although the object is a plain texture.
    // Index 0 is the cube because it was created first.
    EXPECT_EQ(Infos("eng/frm/eng_frm_texutil.create")[0],
              "|1|cube|4|4|1|Cube Comp4|D3DFMT_A8R8G8B8|D3DFMT_A8R8G8B8|D3DFMT_UNKNOWN");
}

// SetTex only notes a request, and ApplyTextures turns the requests of the first samplers, up to
// the count given, into device calls.
TEST_F(D3dTexTest, SetTexReachesTheDeviceOnlyWhenTheDrawAppliesItAndOnlyForSamplersThatExist) {
    Make();
    const int id = eng->CreateTex("a", Prop::Comp4, 4, 4, 1);
    const int samplers = eng->GetSamplerCount();
    EXPECT_TRUE(CallsOf([&] {
                    eng->SetTex(0, id);
                    // The first index past the end and a negative one must both be dropped,
                    // without a device call now or at the next apply.
                    eng->SetTex(samplers, id);
                    eng->SetTex(-1, id);
                }).empty());
    // A count above the number of samplers is cut to it. One call comes out, since the other
    // samplers have no texture and were not bound before.
    EXPECT_EQ(CallsOf([&] { eng->ApplyTextures(samplers + 4); }), Calls{"SetTexture 0 tex"});
    EXPECT_TRUE(CallsOf([&] { eng->ApplyTextures(samplers); }).empty()) << "already bound";
    eng->SetTex(0, 0);
    // An unknown id counts as no texture. Sampler 1 is empty already, so only sampler 0 needs a
    // call to be unbound.
    eng->SetTex(1, 99);
    EXPECT_EQ(CallsOf([&] { eng->ApplyTextures(2); }), Calls{"SetTexture 0 -"});
}

TEST_F(D3dTexTest, DestroyingABoundTextureUnbindsItAndTheIdsNextTextureIsNotBoundInItsPlace) {
    Make();
    const int id = eng->CreateTex("a", Prop::Comp4, 4, 4, 1);
    eng->SetTex(0, id);
    eng->SetTex(1, id);
    // The count of 1 covers sampler 0 alone, so sampler 1 keeps a request that has not reached the
    // device.
    eng->ApplyTextures(1);
    const int live = world.live;
    // A Direct3D 9 device holds a reference to a bound texture, so the texture can go away only
    // once it is unbound. Sampler 1 was never bound and gets no call.
    EXPECT_EQ(CallsOf([&] { eng->DestroyTex(id); }), Calls{"SetTexture 0 -"});
    EXPECT_LT(world.live, live) << "the texture is released";
    // Sampler 1 was asked for it but never set; neither sampler takes the texture now under the id.
    EXPECT_EQ(eng->CreateTex("b", Prop::Comp4, 4, 4, 1), id);
    // Both requests must have been dropped with the old texture. Had they been kept by id, this
    // call would bind the new texture to samplers 0 and 1.
    EXPECT_TRUE(CallsOf([&] { eng->ApplyTextures(2); }).empty());
}

TEST_F(D3dTexTest, ShutdownReleasesEveryTexture) {
    Make();
    // Taken after Make, so it includes the objects the engine made for itself. Shutdown may
    // release those too, which is why the last check allows fewer than this count.
    const int before = world.live;
    for (int i = 0; i < 3; ++i) eng->CreateTex("a", Prop::Comp4, 4, 4, 1);
    // Binds the second of the three textures, so that one held by the device is covered as well.
    eng->SetTex(0, 2);
    eng->ApplyTextures(1);
    EXPECT_GT(world.live, before);
    eng->Shutdown();
    // A second shutdown must be harmless, and TearDown still drops the engine after it.
    eng->Shutdown();
    EXPECT_EQ(eng->FindTex(2), nullptr);
    EXPECT_LE(world.live, before);
}

TEST_F(D3dTexTest, VideoTexturesAreMadeWithoutASizeOrForTheVideoPlayersSize) {
    Make("", v3d_DrvGfxFlag::ReportInfo);
    const int id = eng->CreateVideoTex("movie", nullptr);
    EXPECT_EQ(id, 1);
    auto* video = dynamic_cast<v3d_CDrvD3dVideoTex*>(eng->FindTex(id));
    ASSERT_NE(video, nullptr);
    int w = -1;
    int h = -1;
    int d = -1;
    eng->GetTexExtent(id, w, h, d);
    // The extents start at -1, so a call that left them untouched would give -3 and not 0.
    EXPECT_EQ(w + h + d, 0) << "no device texture before a size";
    EXPECT_TRUE(video->SetSize(16, 8));
    eng->GetTexExtent(id, w, h, d);
    // Packs the three extents into one number: 16 * 100 + 8 * 10 + 1 is 1681, the depth being 1.
    EXPECT_EQ(w * 100 + h * 10 + d, 1681);
    EXPECT_EQ(Infos("eng/frm/eng_frm_texutil.create"), std::vector<std::string>{"|1|movie"});
    const int second = eng->CreateSpecialVideoTex("bink:4|2|0", 4, 2);
    EXPECT_EQ(second, 2);
    // The bars after "bink:4" belong to the name, not to the joining: the report has the id and
    // the name and, unlike that of other textures, no size or formats.
    EXPECT_EQ(Infos("eng/frm/eng_frm_texutil.create").back(), "|2|bink:4|2|0");
    auto* special = dynamic_cast<v3d_CDrvD3dVideoTex*>(eng->FindTex(second));
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->GetFormats().colour, D3DFMT_X8R8G8B8) << "three components: the first candidate";
}

/// What the textures hold and sample on the real device layer.
class D3dTexPixelTest : public TexPixelFixture {};

TEST_F(D3dTexPixelTest, ACubeSamplesItsFacesInTheEnginesOrderAndEachFaceUpright) {
    TEX_MAKE_OR_SKIP(32, 8);
    const int id = eng->CreateTex("cube", Prop::Cube | Prop::Comp4, 2, 2, 1);
    ASSERT_NE(id, 0);
    // Red tells the face and green the texel. Red runs from 10 to 210 and green from 20 to 200, so
    // every pair is distinct and fits a byte.
    auto colour = [](int face, int texel) { return Rgba(40 * face + 10, 60 * texel + 20, 200); };
    for (int face = 0; face < 6; ++face) {
        const std::uint32_t pixels[4] = {colour(face, 0), colour(face, 1), colour(face, 2), colour(face, 3)};
        eng->UpdateTex(id, face, 0, 2, 2, 1, pixels);
    }
    TexturedStates();
    eng->SetTex(0, id);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    // Face centres in the engine's order -x, +x, -y, +y, -z, +z.
    const float axes[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int face = 0; face < 6; ++face) DrawSample(2 * face, 0, axes[face][0], axes[face][1], axes[face][2]);
    // Within +x, s runs along -z and t along -y; within -y, s along +x and t along -z.
    DrawSample(0, 4, 1, 0.5f, -0.5f);    // +x, s 0.75, t 0.25: top right
    // On +x, s is (1 - z) / 2 and t is (1 - y) / 2. Here z is 0.5 and y is -0.5, which gives s
    // 0.25 and t 0.75.
    DrawSample(2, 4, 1, -0.5f, 0.5f);    // +x, s 0.25, t 0.75: bottom left
    DrawSample(4, 4, 0.5f, -1, 0.5f);    // -y, s 0.75, t 0.25: top right
    DrawSample(6, 4, -0.5f, -1, -0.5f);  // -y, s 0.25, t 0.75: bottom left
    eng->EndRender();
    for (int face = 0; face < 6; ++face) {
        // Exactly on a face's centre its four texels are equally near: only the face is checked.
        const std::array<int, 4> got = Presented(2 * face, 0);
        EXPECT_EQ(got[0], 40 * face + 10) << "face " << face;
    }
    // These samples hit texel centres, since in a face of two by two the centres lie at 0.25 and
    // 0.75. Nothing is blended in, so the whole colour can be compared and not just the red.
    EXPECT_EQ(Presented(0, 4), Bytes(colour(1, 1)));
    EXPECT_EQ(Presented(2, 4), Bytes(colour(1, 2)));
    EXPECT_EQ(Presented(4, 4), Bytes(colour(2, 1)));
    EXPECT_EQ(Presented(6, 4), Bytes(colour(2, 2)));
}

TEST_F(D3dTexPixelTest, AVolumeSamplesItsSlicesFromTheFront) {
    TEX_MAKE_OR_SKIP(16, 4);
    const int id = eng->CreateTex("volume", Prop::Volume | Prop::Comp4, 2, 2, 2);
    ASSERT_NE(dynamic_cast<v3d_CDrvD3dVolumeTex*>(eng->FindTex(id)), nullptr);
    std::uint32_t pixels[8];
    for (int i = 0; i < 8; ++i) pixels[i] = Rgba(30 * i, 255 - 30 * i, 7 * i);
    // The face is -1 because a volume has none. A single update fills both slices, the front one
    // first.
    eng->UpdateTex(id, -1, 0, 2, 2, 2, pixels);
    TexturedStates();
    eng->SetTex(0, id);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    // With two texels along each axis, 0.25 and 0.75 are texel centres, so filtering cannot mix
    // neighbours into the result.
    const float coords[4][3] = {
        {0.25f, 0.25f, 0.25f}, {0.75f, 0.25f, 0.25f}, {0.25f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.75f}};
    for (int i = 0; i < 4; ++i) DrawSample(4 * i, 0, coords[i][0], coords[i][1], coords[i][2]);
    eng->EndRender();
    // Texel (x, y, z) is pixel x + 2 y + 4 z of the update.
    EXPECT_EQ(Presented(0, 0), Bytes(pixels[0]));
    EXPECT_EQ(Presented(4, 0), Bytes(pixels[1]));
    // The coordinate (0.25, 0.75, 0.75) is texel (0, 1, 1), which is pixel 0 + 2 + 4 = 6.
    EXPECT_EQ(Presented(8, 0), Bytes(pixels[6]));
    EXPECT_EQ(Presented(12, 0), Bytes(pixels[7]));
}

TEST_F(D3dTexPixelTest, AMipmappedTextureMakesItsLowerLevelsFromTheTop) {
    TEX_MAKE_OR_SKIP(8, 8);
    const int id = eng->CreateTex("mips", Prop::Mipmap | Prop::Comp4, 4, 4, 1);
    // Red 200 in the top left quarter only: level 1 is red 200 at its top left, level 2 is
    // floor((floor((200 + 0) / 2) + floor((0 + 0) / 2)) / 2) = 50.
    std::uint32_t pixels[16];
    // The column is i % 4 and the row i / 4, so pixels 0, 1, 4 and 5 are red.
    for (int i = 0; i < 16; ++i) pixels[i] = (i % 4 < 2 && i / 4 < 2) ? Rgba(200, 0, 0) : Rgba(0, 0, 0);
    eng->UpdateTex(id, -1, -1, 4, 4, 1, pixels);
    TexturedStates();
    // Picking takes one texel of one level. With blending, the exact values checked below would
    // not come out.
    eng->SetTexFilter(0, v3d_DrvGfxFilter::PickMipPick, v3d_DrvGfxFilter::Pick);
    eng->SetTex(0, id);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    const std::array<float, 3> tl{0, 0, 0}, tr{1, 0, 0}, br{1, 1, 0}, bl{0, 1, 0};
    DrawQuad(0, 0, 1, 1, {tl, tr, br, bl});  // four texels a pixel: level 2
    DrawQuad(2, 0, 4, 2, {tl, tr, br, bl});  // two texels a pixel: level 1
    eng->EndRender();
    EXPECT_EQ(Presented(0, 0), Bytes(Rgba(50, 0, 0)));
    EXPECT_EQ(Presented(2, 0), Bytes(Rgba(200, 0, 0)));
    // The quad at (2, 0) shows level 1 texel for pixel, so (3, 1) is its bottom right, made from
    // black texels alone.
    EXPECT_EQ(Presented(3, 1), Bytes(Rgba(0, 0, 0)));
    // A later write of part of the top keeps the rest and makes the lower levels again.
    const std::uint32_t corner = Rgba(0, 0, 0);
    // Writes one texel of the top level. The span covers the single local value, so the size must
    // stay 1 by 1 by 1.
    eng->UpdateTex(id, -1, 0, 1, 1, 1, std::span(&corner, 1));
    const v3d_CUtilPtr<v3d_CUtilBitmap> top = eng->GetTexBitmap(id, 0);
    EXPECT_EQ(top->At(0, 0), Rgba(0, 0, 0));
    EXPECT_EQ(top->At(1, 1), Rgba(200, 0, 0));
    eng->Clear({0, 0, 0, 1}, 1, 0);
    // Level 2 follows from the new level 1: floor((150 + 0) / 2) is 75 and floor((75 + 0) / 2) is
    // 37. Had the lower levels not been made again, the pixel would still show 50.
    DrawQuad(0, 0, 1, 1, {tl, tr, br, bl});
    eng->EndRender();
    // Level 1's top left is now floor((floor((0 + 200) / 2) + 200) / 2) = 150, level 2 is 37.
    EXPECT_EQ(Presented(0, 0), Bytes(Rgba(37, 0, 0)));
}

TEST_F(D3dTexPixelTest, ACompressedCubeTakesItsFacesFromPixels) {
    TEX_MAKE_OR_SKIP(16, 4);
    const int id = eng->CreateTex("sky", Prop::Cube | Prop::Compress | Prop::Comp3, 4, 4, 1);
    const auto* cube = dynamic_cast<v3d_CDrvD3dCubeTex*>(eng->FindTex(id));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetFormats().colour, D3DFMT_DXT1);
    // White and black are exact in 5:6:5, so the blocks keep them.
    const std::uint32_t white = Rgba(255, 255, 255);
    const std::uint32_t black = Rgba(0, 0, 0);
    std::vector<std::uint32_t> face(16, black);
    // The first eight texels are the upper two rows. A 4 by 4 face is a single DXT1 block, which
    // stores two end colours, enough for a picture of two colours.
    for (int i = 0; i < 8; ++i) face[std::size_t(i)] = white;
    for (int f = 0; f < 6; ++f) eng->UpdateTex(id, f, 0, 4, 4, 1, face);
    TexturedStates();
    eng->SetTex(0, id);
    // Cleared to blue, so that a sample that was not drawn cannot pass for black or white.
    eng->Clear({0, 0, 1, 1}, 1, 0);
    DrawSample(0, 0, 1, 0.5f, 0);   // +x, upper half: white
    // Here t is 0.75, the border between rows 2 and 3. Both are black, so filtering across it
    // changes nothing; the sample above lies between two white rows in the same way.
    DrawSample(2, 0, 1, -0.5f, 0);  // +x, lower half: black
    eng->EndRender();
    EXPECT_EQ(Presented(0, 0), Bytes(white));
    EXPECT_EQ(Presented(2, 0), Bytes(black));
}

TEST_F(D3dTexPixelTest, ARenderTargetTextureHoldsWhatWasDrawnIntoIt) {
    TEX_MAKE_OR_SKIP(16, 8);
    const int id = eng->CreateTex("target", Prop::RenderTarget | Prop::Comp4, 8, 4, 1);
    const v3d_CDrvGfxTexTarget target{id, -1};
    eng->BeginTarget(8, 4, std::span(&target, 1));
    eng->Clear({1.0f, 0.0f, 0.5f, 1.0f}, 1, 0);
    eng->EndTarget();
    eng->UpdateClientSize(0);
    const v3d_CUtilPtr<v3d_CUtilBitmap> copy = eng->GetTexBitmap(id, 0);
    ASSERT_NE(copy, nullptr);
    // The last pixel of the 8 by 4 target is read, which shows that the clear reached its far
    // corner. Blue 0.5 is 127.5 of 255 and is stored as 128.
    EXPECT_EQ(copy->At(7, 3), Rgba(255, 0, 128));
    TexturedStates();
    eng->SetTex(0, id);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawWhole(8, 4);
    eng->EndRender();
    EXPECT_EQ(Presented(0, 0), Bytes(Rgba(255, 0, 128)));
    EXPECT_EQ(Presented(7, 3), Bytes(Rgba(255, 0, 128)));
    // Just right of the drawn quad the clear colour must remain, so the quad covers exactly eight
    // columns.
    EXPECT_EQ(Presented(8, 0), Bytes(Rgba(0, 0, 0)));
}

TEST_F(D3dTexPixelTest, TheVideoPlayersTextureShowsWhatItWritesIntoItsSurface) {
    TEX_MAKE_OR_SKIP(8, 4);
    const int id = eng->CreateSpecialVideoTex("bink:4|2|0", 4, 2);
    ASSERT_NE(id, 0);
    EXPECT_EQ(eng->GetVideoFrameKind(id), v3d_DrvVideoFrameKind::Bgra32);
    v3d_SDrvVideoFrame frame;
    EXPECT_FALSE(eng->LockVideoFrame(id + 1, frame)) << "no texture of that id";
    ASSERT_TRUE(eng->LockVideoFrame(id, frame));
    // Width 4 and height 2 in one number. The loops below write by these sizes, so a mismatch has
    // to stop the test before they run.
    ASSERT_EQ(frame.width * 10 + frame.height, 42);
    for (int y = 0; y < 2; ++y) {
        // The pitch is in bytes and may be larger than the 16 bytes of a row, so the step is made
        // on a byte pointer before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame.bits) + y * frame.pitch);
        for (int x = 0; x < 4; ++x) row[x] = D3DCOLOR_ARGB(255, 60 * x, 100 * y, 9);
    }
    // The lock must end before the texture is drawn with, as Direct3D does not allow drawing from
    // a locked surface.
    eng->UnlockVideoFrame(id);
    TexturedStates();
    eng->SetTex(0, id);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawWhole(4, 2);
    eng->EndRender();
    // Presented gives red, green, blue and alpha, while the frame holds blue first in memory.
    // Pixel (3, 0) was written with red 60 * 3 = 180 and green 0.
    EXPECT_EQ(Presented(3, 0), (std::array<int, 4>{180, 0, 9, 255}));
    EXPECT_EQ(Presented(1, 1), (std::array<int, 4>{60, 100, 9, 255}));
}

TEST_F(D3dTexPixelTest, TexturesAndTargetsKeepTheirIdsAndPicturesThroughAModeChange) {
    TEX_MAKE_OR_SKIP(16, 8);
    const int plain = eng->CreateTex("plain", Prop::Comp4, 1, 1, 1);
    const std::uint32_t blue = Rgba(0, 0, 255);
    eng->UpdateTex(plain, -1, 0, 1, 1, 1, std::span(&blue, 1));
    const int target = eng->CreateTex("target", Prop::RenderTarget | Prop::Comp4, 4, 4, 1);
    const v3d_CDrvGfxTexTarget into{target, -1};
    eng->BeginTarget(4, 4, std::span(&into, 1));
    eng->Clear({0, 1, 0, 1}, 1, 0);
    eng->EndTarget();
    // Direct3D 9 render targets live in the default pool, which does not survive a device reset.
    // The target was filled by drawing, so its picture has to be carried over by the engine;
    // nothing is uploaded or drawn into it again below.
    ASSERT_TRUE(eng->SetMode(0, v3d_DrvGfxFlag::None, 24, 12, 32, 0, 0));
    Pump();
    eng->UpdateClientSize(0);
    TexturedStates();
    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->SetTex(0, plain);
    DrawSample(0, 0, 0.5f, 0.5f);
    eng->SetTex(0, target);
    // The position lies outside the former 16 by 8 area, so the check also needs the new size to
    // be in force.
    DrawSample(20, 10, 0.5f, 0.5f);
    eng->EndRender();
    EXPECT_EQ(Presented(0, 0), Bytes(blue));
    EXPECT_EQ(Presented(21, 11), Bytes(Rgba(0, 255, 0)));
}

TEST_F(D3dTexPixelTest, ADestroyedTextureIsNoLongerSampled) {
    TEX_MAKE_OR_SKIP(8, 4);
    const int id = eng->CreateTex("a", Prop::Comp4, 1, 1, 1);
    const std::uint32_t red = Rgba(255, 0, 0);
    eng->UpdateTex(id, -1, 0, 1, 1, 1, std::span(&red, 1));
    TexturedStates();
    eng->SetTex(0, id);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawSample(0, 0, 0.5f, 0.5f);
    // The texture is destroyed in the middle of a frame, and no SetTex follows. The quad drawn
    // before must still come out red, and the next one must not sample the old texture.
    eng->DestroyTex(id);
    // A stage without a texture passes the vertex colour on: white, as the quad has none.
    DrawSample(2, 0, 0.5f, 0.5f);
    eng->EndRender();
    EXPECT_EQ(Presented(0, 0), Bytes(red));
    EXPECT_EQ(Presented(2, 0), Bytes(Rgba(255, 255, 255)));
}

}  // namespace
