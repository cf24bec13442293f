#include "drv/support/gfx_recorder.h"

#include <gtest/gtest.h>

#include <array>

#include "util/base/ptr.h"

namespace {

TEST(GfxRecorderTest, RecordsEveryCallThroughTheInterfaceInOrder) {
    v3d_CUtilPtr<GfxRecorder> recorder(new GfxRecorder);
    v3d_CDrvGfxEng& gfx = *recorder;

    const int tex = gfx.CreateTex(v3d_CUtilStr("sky"), v3d_DrvGfxTexProp::Cube | v3d_DrvGfxTexProp::Mipmap, 64, 64, 1);
    const int prog = gfx.CreateProg(v3d_CUtilStr("lit"), nullptr);
    gfx.SetTex(0, tex);
    gfx.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    gfx.Clear({-1024.0f, 0, 0, 0}, 1.0f, 0);
    gfx.SetFog(0.25f, {1.0f, 0.5f, 0.0f});
    gfx.Command("quality 2");

    EXPECT_EQ(tex, 1);
    EXPECT_EQ(prog, 2);
    const std::vector<std::string> expected = {
        "CreateTex(\"sky\", 24, 64, 64, 1)",
        "CreateProg(\"lit\", false, false)",
        "SetTex(0, 1)",
        "SetBlend(2, 3)",
        "Clear((-1024 0 0 0), 1, 0)",
        "SetFog(0.25, (1 0.5 0))",
        "Command(\"quality 2\")",
    };
    EXPECT_EQ(recorder->calls, expected);
}

TEST(GfxRecorderTest, WritesTheFieldsOfADrawRecord) {
    GfxRecorder recorder;
    const std::array<std::uint32_t, 36> indices{};
    const std::array<float, 24> positions{};
    v3d_CDrvGfxStream stream;
    stream.type = v3d_DrvGfxElem::Float3;
    stream.stride = 12;
    stream.data = positions.data();
    stream.semantic = v3d_DrvGfxSemantic::Position;
    v3d_CDrvGfxDrawRec box;
    box.name = "box";
    box.prim = v3d_DrvGfxPrim::Triangles;
    box.vertexArrayLength = 8;
    box.indices.Set(indices);
    box.streams = {&stream, 1};
    box.vertexRange = {0, 8};
    box.indexRange = {0, 36};

    recorder.Paint(&box, 0);
    recorder.Paint(nullptr, 3);

    const std::vector<std::string> expected = {
        "Paint({name=box prog=0 prim=3 vtx=0+8 idx=0+36 indices=36/11 streams=[1:0/7/12]}, 0)",
        "Paint(null, 3)",
    };
    EXPECT_EQ(recorder.CallsStartingWith("Paint("), expected);
}

TEST(GfxRecorderTest, TargetSizeFollowsBeginAndEndOfTarget) {
    GfxRecorder recorder;
    // The level shows only where a caller names one.
    const std::array<v3d_CDrvGfxTexTarget, 2> target = {{{5, 2}, {6, -1, 3}}};
    int w = -1;
    int h = -1;
    recorder.BeginTarget(128, 256, target);
    recorder.GetTargetSize(w, h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 256);
    recorder.EndTarget();
    recorder.GetTargetSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(recorder.calls.front(), "BeginTarget(128, 256, [5/2 6/-1/3])");
    EXPECT_EQ(v3d_CDrvGfxTexTarget{}.level, -1);
}

}  // namespace
