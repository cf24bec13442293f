/*
 * Checks the info painter against a recording graphics engine: which driver calls, positions,
 * colours and texture coordinates come out of the collector's text. The fixture writes the
 * configuration, builds the overlay and hooks the engine's paint callback; Paint() then clears
 * both records, sends "paint" and returns the calls. Text has to be appended before each paint,
 * because a painter with an environment empties the collector even if it draws nothing. Further
 * painters are made inside the tests to try missing links, a missing font and other layouts.
 */
#include "mod/io/info_paint.h"

#include <string>
#include <vector>

#include "mod/io/overlay_fixture.h"

namespace {

// The type selects the recording graphics manager in place of a real driver. The character sizes
// of 0 in the layout read as 8 pixels.
constexpr const char* kRecorderConfig =
    "gfx { type \"iotest.gfxmgr\" param { } device \"\" width 640 height 480 depth 32 frequency 0 reportinfo 0 "
    "fullscreen 0 quality 0 singlebuffer 0 software 0 synch 0 noextensions 0 nostencil 0 nobatchobj 0 "
    "reportfullscr 0 }\n"
    "info { gfxbase 0 gfxstat 0 }\n"
    "layout { offs_x_pix 0.0 offs_y_pix 0.0 char_size_x_pix 0.0 char_size_y_pix 0.0 }\n";

/// One quad of a painted record: its first corner and its colour.
struct PaintedQuad {
    float x = 0;
    float y = 0;
    v3d_CUtilVec4<float> colour;
};

class InfoPaintTest : public OverlayTest {
protected:
    InfoPaintTest() {
        // The order matters: the overlay is built from this configuration, and lastEngine is read
        // only once the overlay exists.
        Config(kRecorderConfig);
        MakeOverlay();
        engine = FakeGfxMgr::lastEngine;
        // Stream 0 holds three floats for each vertex and stream 1 one colour. A quad has four
        // vertices, so stepping by 4 picks its first corner: quad 2 starts at vertex 8, with its x
        // at float 24.
        engine->onPaint = [this](const v3d_CDrvGfxDrawRec* rec, int) {
            const auto* positions = static_cast<const float*>(rec->streams[0].data);
            const auto* colours = static_cast<const v3d_CUtilVec4<float>*>(rec->streams[1].data);
            for (int v = 0; v < rec->vertexRange.count; v += 4) {
                painted.push_back({positions[3 * v], positions[3 * v + 1], colours[v]});
            }
        };
    }
    /// The driver's calls of one "paint".
    std::vector<std::string> Paint() {
        // Without clearing, calls from set-up or an earlier paint would be counted again. The
        // result is a copy, so it stays valid when the next paint clears the log.
        engine->calls.clear();
        painted.clear();
        paint->call("t", nullptr, "paint");
        return engine->calls;
    }

    v3d_CUtilPtr<GfxRecorder> engine;
    std::vector<PaintedQuad> painted;
};

TEST_F(InfoPaintTest, PaintSetsTheOverlayStateDrawsInOneCallAndEmptiesTheText) {
    ASSERT_TRUE(engine);
    // Has to be read before the first Paint(), which clears the log along with the set-up calls.
    const std::vector<std::string> made = engine->CallsStartingWith("CreateTexStream(");
    ASSERT_EQ(made.size(), 1u) << "the font is made once, at set-up";
    ASSERT_NE(dynamic_cast<v3d_CModIoInfoPaint&>(*paint).GetFont(), nullptr);
    // The id is given out at run time, so it is fetched here and put into the expected "SetTex"
    // line below.
    const int font = dynamic_cast<v3d_CModIoInfoPaint&>(*paint).GetFont()->GetTexId(0);
    ASSERT_GT(font, 0);

    Text().Append("#rE1\n#gOK\n");
    const std::vector<std::string> calls = Paint();
    // The overlay's states in their order: the whole target, no depth test, writes, stencil, clip plane,
    // lights, fog or program, alpha blending, identity projection and view, the font unfiltered and
    // clamped on stage 0 alone.
    const std::vector<std::string> state = {
        "SetViewport(0, 0, 1, 1)",
        "SetDepthRange(0, 1)",
        "ClearFog()",
        "SetCullMode(1)",
        "SetStencil(0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0)",
        "SetDepthFunc(7)",
        "SetDepthWrite(false)",
        "SetClipPlane((0 0 0 0))",
        "SetDepthBias(0)",
        "ClearLights()",
        "ClearFog()",
        "SetBlend(2, 3)",
        "SetAlphaTest(7, 0)",
        "SetFillMode(0)",
        "SetProgParam([])",
        "SetEyeValues((0 0 0))",
        "ResetTransf(0, 0)",
        "ResetTransf(1, 0)",
        "SetTex(0, " + std::to_string(font) + ")",
        "ResetTransf(2, 0)",
        "SetTexAddress(0, 1, 1, 0)",
        "SetTexFilter(0, 0, 0)",
        "ResetTex(1)",
    };
    // Guards the next line, which would step past the end of a shorter list. Only the leading
    // calls are compared, since the size query and the draw call are checked on their own.
    ASSERT_GE(calls.size(), state.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + std::ptrdiff_t(state.size())), state);
    EXPECT_EQ(engine->CallsStartingWith("Paint(").size(), 1u);
    EXPECT_EQ(engine->CallsStartingWith("GetTargetSize(").size(), 1u);
    EXPECT_EQ(Text().View(), "") << "the painter empties the collector";

    // Four cells: red E and 1 in the upper line, green O and K below them (y grows downwards).
    ASSERT_EQ(painted.size(), 4u);
    // Quads come in reading order: 0 and 1 are the red upper line, 2 and 3 the green lower one.
    // The colour marks "#r" and "#g" take no quads of their own.
    for (int i = 0; i < 4; ++i) {
        const v3d_CUtilVec4<float> expected =
            i < 2 ? v3d_CUtilVec4<float>{1, 0, 0, 1} : v3d_CUtilVec4<float>{0, 1, 0, 1};
        EXPECT_EQ(painted[i].colour.x, expected.x) << i;
        EXPECT_EQ(painted[i].colour.y, expected.y) << i;
        EXPECT_EQ(painted[i].colour.w, 1.0f) << i;
    }
    EXPECT_LT(painted[0].y, painted[2].y) << "E1 above OK";
    EXPECT_EQ(painted[0].x, painted[2].x) << "both lines are two cells long and end at the right edge";

    // The paint before has emptied the collector, so this one runs with no text at all.
    EXPECT_TRUE(Paint().size() >= state.size()) << "an empty text still sets the state";
    EXPECT_TRUE(engine->CallsStartingWith("Paint(").empty()) << "and draws nothing";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InfoPaintTest, AHashInsideALineIsACharacterAndCodesAbove127StayInTheFont) {
    Text().Append("x#r\n\xE9\n");
    Paint();
    // "x#r" gives three quads and the single 0xE9 one more. Had "#r" been taken as a colour here,
    // only two would be left.
    ASSERT_EQ(painted.size(), 4u);
    for (const PaintedQuad& q : painted) {
        // White is the only colour in use whose parts add up to 4; red and green with full alpha
        // give 2.
        EXPECT_EQ(q.colour.x + q.colour.y + q.colour.z + q.colour.w, 4.0f) << "white";
    }
    // The record's texture coordinates: 0xE9 takes the cell of column 9, row 14.
    std::vector<float> st;
    // Replaces the callback set in the constructor, so painted is no longer filled from here on.
    engine->onPaint = [&st](const v3d_CDrvGfxDrawRec* rec, int) {
        const auto* coords = static_cast<const float*>(rec->streams[2].data);
        st.assign(coords, coords + 2 * rec->vertexRange.count);
    };
    Text().Append("\xE9\n");
    Paint();
    // One character has four corners with two coordinates each.
    ASSERT_EQ(st.size(), 8u);
    EXPECT_FLOAT_EQ(st[0], 9.0f / 16);
    EXPECT_FLOAT_EQ(st[1], 14.0f / 16);
    // Where char is signed, 0xE9 reads as -23, and using it without conversion would give
    // coordinates below 0.
    for (float c : st) EXPECT_TRUE(c >= 0 && c <= 1) << c;
}

TEST_F(InfoPaintTest, ATargetWithoutSizeDrawsNothingButStillEmptiesTheText) {
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{64, 0}, std::pair{0, 64}}) {
        const v3d_CDrvGfxTexTarget target{1, -1, -1};
        engine->BeginTarget(w, h, std::span(&target, 1));
        if (w == 0 && h == 0) engine->EndTarget();
        Text().Append("line\n");
        Paint();
        EXPECT_TRUE(engine->CallsStartingWith("Paint(").empty()) << w << "x" << h;
        // The line is dropped although it was not drawn; otherwise lines would pile up for as long
        // as the target has no size.
        EXPECT_EQ(Text().View(), "") << w << "x" << h;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(InfoPaintTest, WithoutEnvironmentNothingIsDrawnAndTheTextStays) {
    Make("mod_qlm.data", "name \"other\"", "other");
    // An empty link means "not wanted" and is not reported, unlike a name that cannot be found.
    const v3d_FrmActorPtr bare =
        Make("mod_io.infopaint",
             "name \"bare\" infocollect \"info\" gfxenv \"\" texfactory \"\" tex \"font.dds\" extconfig_actor \"\" "
             "extconfig_entry_chunk \"\"",
             "bare");
    Text().Append("kept\n");
    engine->calls.clear();
    bare->call("t", nullptr, "paint");
    EXPECT_EQ(engine->calls, std::vector<std::string>{});
    // Without an environment the painter leaves before it touches the collector, so the text stays
    // for another painter. A target without size is different: there the text is emptied.
    EXPECT_EQ(Text().View(), "kept\n");
    const auto& layout = dynamic_cast<v3d_CModIoInfoPaint&>(*bare).GetLayout();
    EXPECT_EQ(layout.charSizeXPix, 8.0f) << "no configuration: 8-pixel characters";
    EXPECT_EQ(layout.offsXPix, 0.0f);
    EXPECT_EQ(rec.ErrorCount(), 0) << "empty links are silent";

    bare->call("t", nullptr, "refresh");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
}

TEST_F(InfoPaintTest, AMissingFontLeavesTheStateAloneAndStillDraws) {
    const v3d_FrmActorPtr plain =
        Make("mod_io.infopaint",
             "name \"plain\" infocollect \"info\" gfxenv \"gfxenv\" texfactory \"texfactory\" tex \"none.dds\" "
             "extconfig_actor \"config\" extconfig_entry_chunk \"layout\"",
             "plain");
    Text().Append("ab\n");
    engine->calls.clear();
    plain->call("t", nullptr, "paint");
    // The viewport and texture calls stand for the whole overlay state: without a font none of it
    // is set, yet the quads are still drawn and the text is still emptied.
    EXPECT_TRUE(engine->CallsStartingWith("SetViewport(").empty());
    EXPECT_TRUE(engine->CallsStartingWith("SetTex(").empty());
    EXPECT_EQ(engine->CallsStartingWith("Paint(").size(), 1u);
    EXPECT_EQ(Text().View(), "");
}

TEST_F(InfoPaintTest, TheLayoutComesFromTheConfigurationAndAMissingLinkIsReported) {
    // Replaces the fixture's configuration, so only a painter made after this line gets these
    // values.
    Config("layout { offs_x_pix 4.0 offs_y_pix 2.0 char_size_x_pix 10.0 char_size_y_pix 0.0 }");
    const v3d_FrmActorPtr sized =
        Make("mod_io.infopaint",
             "name \"sized\" infocollect \"info\" gfxenv \"nowhere\" texfactory \"texfactory\" tex \"font.dds\" "
             "extconfig_actor \"config\" extconfig_entry_chunk \"layout\"",
             "sized");
    const v3d_CModIoInfoLayout& layout = dynamic_cast<v3d_CModIoInfoPaint&>(*sized).GetLayout();
    EXPECT_EQ(layout.offsXPix, 4.0f);
    EXPECT_EQ(layout.offsYPix, 2.0f);
    EXPECT_EQ(layout.charSizeXPix, 10.0f);
    // The 8-pixel default is applied to each axis on its own: the width keeps its 10 while the
    // height's 0 becomes 8.
    EXPECT_EQ(layout.charSizeYPix, 8.0f);
    // A single error: the font that cannot be made for lack of an environment adds no second one.
    EXPECT_EQ(rec.ErrorCount(), 1) << "the lookup of \"nowhere\"";
    EXPECT_EQ(dynamic_cast<v3d_CModIoInfoPaint&>(*sized).GetFont(), nullptr) << "no environment, no font";
}

}  // namespace
