// The element copies, colour packing and sub-draw tables, and the engine's conversion of streams
// and indices, with values worked out by hand.
#include <cstring>
#include <vector>

#include "drv/d3d/d3d_fixture.h"
#include "drv/d3d/vert_conv.h"
#include "drv/d3d/vert_layout.h"

namespace {

using Elem = v3d_DrvGfxElem;
using Semantic = v3d_DrvGfxSemantic;

// Packs one colour through the strided converter: destination and its stride, then source, count
// and source stride. There is no alpha in the input, and the result has 0xFF in its top byte.
std::uint32_t Packed3(float r, float g, float b) {
    const float in[3] = {r, g, b};
    std::uint32_t out = 0;
    v3d_DrvD3dColor3fToD3dColor(&out, 4, in, 1, 12);
    return out;
}

std::uint32_t Packed4(float r, float g, float b, float a) {
    const float in[4] = {r, g, b, a};
    std::uint32_t out = 0;
    v3d_DrvD3dColor4fToD3dColor(&out, 4, in, 1, 16);
    return out;
}

// A channel is scaled by 255, rounded, and cut to its low byte with no clamping, so 2.0 comes out
// as 0xFE, one short of full red. Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
TEST(VertConvTest, ColoursPackRoundedAndWrapOutsideTheUnitRange) {
    EXPECT_EQ(Packed3(1.0f, 0.5f, 0.0f), 0xFFFF8000u);  // 127.5 rounds up
    EXPECT_EQ(Packed3(1.0f, 0.0f, 0.0f), 0xFFFF0000u);
    EXPECT_EQ(Packed3(2.0f, 0, 0), 0xFFFE0000u);        // 510 keeps its low byte
    EXPECT_EQ(Packed4(0, 0, 1, 0.25f), 0x400000FFu);    // 63.75 rounds to 64
    EXPECT_EQ(Packed4(-0.004f, 0, 0, 1), 0xFFFF0000u);  // -1.02 rounds to -1: byte 0xFF
}

TEST(VertConvTest, CopiesWalkBothStridesAndTouchOnlyTheirBytes) {
    // Three source vertices of 5 floats each; the first 2, 3 or 4 go into destinations of 7 words.
    std::vector<float> src(15);
    for (int i = 0; i < 15; ++i) src[std::size_t(i)] = float(i);
    for (int n = 2; n <= 4; ++n) {
        // The -1 fill occurs nowhere in the source, so a word the copy should have left alone
        // shows up at once.
        std::vector<float> dst(21, -1.0f);
        auto copy = n == 2 ? v3d_DrvD3dCopyVert2f : (n == 3 ? v3d_DrvD3dCopyVert3f : v3d_DrvD3dCopyVert4f);
        // Strides are in bytes: 28 is the 7 words of a destination vertex and 20 the 5 floats of a
        // source vertex. Starting one word in also catches a copy that writes before its
        // destination.
        copy(dst.data() + 1, 28, src.data(), 3, 20);
        for (int v = 0; v < 3; ++v) {
            for (int w = 0; w < 7; ++w) {
                // Word 1 of a destination vertex takes the first float of its source vertex. For n
                // = 3, vertex 2 and word 3 that is 2 x 5 + 3 - 1 = 12, while word 4 keeps its -1.
                const float expected = w >= 1 && w <= n ? float(v * 5 + w - 1) : -1.0f;
                EXPECT_EQ(dst[std::size_t(v * 7 + w)], expected) << n << " " << v << " " << w;
            }
        }
    }
}

TEST(VertConvTest, IntegersBecomeTheirLowBytesAndFillsRepeatOneValue) {
    const std::int32_t in[8] = {1, 2, 300, 4, -1, 256, 255, 65793};
    std::uint8_t out[12] = {};
    // Four bytes are written per 6-byte step, so bytes 4, 5, 10 and 11 keep their zeros. High bits
    // are dropped, not clamped: 300 is 0x12C and leaves 44, 65793 is 0x10101 and leaves 1, and -1
    // leaves 255.
    v3d_DrvD3dInt4ToUbyte4(out, 6, in, 2, 16);
    const std::uint8_t expected[12] = {1, 2, 44, 4, 0, 0, 255, 0, 255, 1, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);

    float filled[8] = {};
    // Here the stride comes before the count, the other way round from the copies above. Each
    // 16-byte step gets 12 bytes, so the fourth float stays 0.
    v3d_DrvD3dFillVert3f(filled, {1, 0.5f, 0.25f}, 16, 2);
    const float want[8] = {1, 0.5f, 0.25f, 0, 1, 0.5f, 0.25f, 0};
    EXPECT_EQ(std::memcmp(filled, want, sizeof filled), 0);
}

// Calls v3d_DrvD3dGetSubDraws on construction and keeps what it wrote. The arrays are filled with
// -7 before the constructor body runs, a value no test expects as output, so a slot still holding
// it was not written. There is room for four sub-draws, which bounds the count a test may obtain.
struct SubDraws {
    int vertices[4] = {-7, -7, -7, -7};
    int indices[4] = {-7, -7, -7, -7};
    int prims[4] = {-7, -7, -7, -7};
    int palettes[4] = {-7, -7, -7, -7};
    int count = 0;

    SubDraws(const v3d_CDrvGfxDrawRec& rec, int n, int first, bool withPalettes = true) {
        count = v3d_DrvD3dGetSubDraws(vertices, indices, prims, withPalettes ? palettes : nullptr, n, first, &rec);
    }
};

TEST(VertConvTest, SubDrawTablesOf16And32BitsReadAlikeAndKeep32BitCounts) {
    const std::uint16_t v16[3] = {4, 8, 12};
    const std::uint16_t i16[3] = {6, 12, 7};
    const std::uint16_t p16[3] = {1, 2, 3};
    // 70000 indices would not survive 16-bit counts.
    const std::uint32_t v32[3] = {4, 8, 70000};
    const std::uint32_t i32[3] = {6, 12, 70002};
    const std::uint32_t p32[3] = {1, 2, 3};
    v3d_CDrvGfxDrawRec a;
    a.prim = v3d_DrvGfxPrim::Triangles;
    a.subDrawTableLength = 3;
    a.subDrawVertexCounts.Set(v16);
    a.subDrawIndexCounts.Set(i16);
    a.subDrawPaletteCounts.Set(p16);
    // Copying the record first leaves the width of the tables as the only difference in kind
    // between the two, apart from the large last entry.
    v3d_CDrvGfxDrawRec b = a;
    b.subDrawVertexCounts.Set(v32);
    b.subDrawIndexCounts.Set(i32);
    b.subDrawPaletteCounts.Set(p32);

    // Two sub-draws from entry 1 on: results are stored from slot 0, so slot 0 holds table entry 1
    // and slot 1 holds entry 2.
    const SubDraws sa(a, 2, 1);
    const SubDraws sb(b, 2, 1);
    ASSERT_EQ(sa.count, 2);
    ASSERT_EQ(sb.count, 2);
    EXPECT_EQ(sa.vertices[0], 8);
    EXPECT_EQ(sa.indices[1], 7);
    EXPECT_EQ(sa.prims[1], 2);  // 7 indices: two triangles
    EXPECT_EQ(sa.palettes[0], 2);
    EXPECT_EQ(sb.vertices[0], 8);
    EXPECT_EQ(sb.vertices[1], 70000);
    EXPECT_EQ(sb.indices[1], 70002);
    EXPECT_EQ(sb.prims[1], 23334);
    EXPECT_EQ(sb.palettes[1], 3);
}

TEST(VertConvTest, OnlySubDrawsTheTablesHoldAreRead) {
    const std::uint16_t v[2] = {3, 3};
    const std::uint16_t i[2] = {3, 3};
    v3d_CDrvGfxDrawRec rec;
    rec.prim = v3d_DrvGfxPrim::Triangles;
    rec.subDrawTableLength = 2;
    rec.subDrawVertexCounts.Set(v);
    rec.subDrawIndexCounts.Set(i);
    // The request is cut to the entries from first up to the table length of 2: four from 0 give
    // two, three from 1 give one, and a start at 2 gives none. A negative start yields nothing at
    // all; it is not moved up to 0.
    const struct { int count, first, written; } cases[] = {{4, 0, 2}, {3, 1, 1}, {1, 2, 0}, {2, -1, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        const SubDraws s(rec, c.count, c.first);
        EXPECT_EQ(s.count, c.written) << c.count << " from " << c.first;
        // Nothing beyond what was read is touched.
        EXPECT_EQ(s.vertices[c.written], -7) << c.count << " from " << c.first;
    }
}

TEST(VertConvTest, ARecordWithoutTablesIsOneSubDraw) {
    const std::uint32_t indices[12] = {};
    v3d_CDrvGfxDrawRec rec;
    rec.prim = v3d_DrvGfxPrim::Triangles;
    rec.indices.Set(indices);
    rec.vertexRange = {0, 8};
    rec.indexRange = {0, 12};
    // With no tables, the counts come from the ranges of the record, whose second member is a
    // count: 8 vertices, and 12 indices for 12 / 3 = 4 triangles.
    const SubDraws s(rec, 1, 0);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.vertices[0], 8);
    EXPECT_EQ(s.indices[0], 12);
    EXPECT_EQ(s.prims[0], 4);
    EXPECT_EQ(s.palettes[0], 0);
    // A strip of one index has no primitive: the count says so, and the draw skips it.
    rec.prim = v3d_DrvGfxPrim::TriangleStrip;
    // A strip has two primitives fewer than indices, here 1 - 2 = -1. The sub-draw is still
    // counted, so a caller has to look at the primitive count before drawing.
    rec.indexRange = {0, 1};
    EXPECT_EQ(SubDraws(rec, 1, 0).prims[0], -1);
    // Without vertices or indices there is nothing; with a palette flag, nothing without room for
    // palette counts.
    rec.vertexRange = {0, 0};
    EXPECT_EQ(SubDraws(rec, 1, 0).count, 0);
    rec.vertexRange = {0, 8};
    rec.paletteFlag = 1;
    EXPECT_EQ(SubDraws(rec, 1, 0, false).count, 0);
}

/// An engine on the device double; the conversions need only its limits.
class StreamTest : public D3dFixture {
protected:
    v3d_CDrvD3dGfxEng& Engine() { return Make(); }
};

// Builds a stream description around the caller's array. Only the pointer is stored, so the array
// must outlive every conversion that uses the stream. The set argument also serves as the slot
// number of attribute streams, and a non-null source marks data that a pass over the changing
// streams skips.
v3d_CDrvGfxStream Stream(Semantic semantic, Elem type, const void* data, int stride, int set = 0,
                         const v3d_CUtilPtrBase* source = nullptr) {
    v3d_CDrvGfxStream s;
    s.semantic = semantic;
    s.type = type;
    s.data = data;
    s.stride = stride;
    s.setIndex = set;
    s.source = source;
    return s;
}

TEST_F(StreamTest, StreamsInterleaveInTheLayoutFromTheFirstVertex) {
    v3d_CDrvD3dGfxEng& e = Engine();
    // Positions with a stride of 16 (one float of padding), colours of three floats, coordinates of set 1.
    const float positions[12] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1};
    const float colours[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0.5f};
    const float coords[6] = {0.25f, 0.5f, 0.75f, 1, 9, 9};
    const v3d_CDrvGfxStream streams[] = {Stream(Semantic::Position, Elem::Float3, positions, 16),
                                         Stream(Semantic::Color, Elem::Float3, colours, 12),
                                         Stream(Semantic::TexCoord, Elem::Float2, coords, 8, 1)};
    v3d_CDrvGfxDrawRec draw;
    draw.streams = streams;
    v3d_CDrvD3dVertLayout layout;
    // The layout packs elements without the padding of their sources: 12 bytes of position, 4 of
    // packed colour and 8 of coordinates make 24. Set 1 starts right after the colour because set
    // 0 is absent and takes no room.
    ASSERT_TRUE(v3d_DrvD3dBuildLayout(streams, false, e.GetStageCount(), layout));
    EXPECT_EQ(layout.position, 0);
    EXPECT_EQ(layout.colour, 12);
    EXPECT_EQ(layout.texCoord[1], 16);
    EXPECT_EQ(layout.stride, 24);

    // Mirrors the offsets asserted above, so the members can be read straight from the converted
    // bytes. It has to change together with them.
    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    } out[2] = {};
    // Starts at source vertex 1 and converts two, so out[0] is source vertex 1 and out[1] is
    // source vertex 2. Each stream is advanced by its own stride: x of out[0] is positions[4], and
    // its u is coords[2].
    e.ConvertVertices(layout, out, 1, 2, draw, false);
    EXPECT_EQ(out[0].x, 3);
    EXPECT_EQ(out[1].z, 8);
    EXPECT_EQ(out[0].colour, 0xFF00FF00u);
    EXPECT_EQ(out[1].colour, 0xFF000080u);
    EXPECT_EQ(out[0].u, 0.75f);
    EXPECT_EQ(out[1].u, 9);
}

// Two outcomes are told apart. A set outside the supported ones, weights without a vertex program
// or an unknown semantic are passed over silently, while a known semantic with the wrong element
// type, or an attribute slot that is not available, makes the conversion throw.
TEST_F(StreamTest, BadStreamsAreIllegalVertexFormatsAndUnusableOnesAreLeftOut) {
    v3d_CDrvD3dGfxEng& e = Engine();
    const float data[32] = {};
    const std::int32_t ints[8] = {};
    const v3d_CDrvGfxStream position = Stream(Semantic::Position, Elem::Float3, data, 12);
    const struct {
        const char* what;
        v3d_CDrvGfxStream extra;
        bool vertexProg;
        bool illegal;
    } cases[] = {
        {"coordinates of set 9", Stream(Semantic::TexCoord, Elem::Float2, data, 8, 9), false, false},
        {"coordinates of set -1", Stream(Semantic::TexCoord, Elem::Float2, data, 8, -1), false, false},
        {"a normal of two floats", Stream(Semantic::Normal, Elem::Float2, data, 8), false, true},
        {"a colour of four integers", Stream(Semantic::Color, Elem::Int4, ints, 16), false, true},
        {"weights without a program", Stream(Semantic::BlendWeights, Elem::Float4, data, 16), false, false},
        {"an attribute slot 3", Stream(Semantic::AttribFloat4, Elem::Float4, data, 16, 3), true, true},
        {"a byte attribute slot 2", Stream(Semantic::AttribByte4, Elem::Int4, ints, 16, 2), true, true},
        {"a byte attribute slot 1", Stream(Semantic::AttribByte4, Elem::Int4, ints, 16, 1), true, false},
        {"an unknown semantic", Stream(Semantic(9), Elem::Float2, data, 8), false, false},
    };
    for (const auto& c : cases) {
        const v3d_CDrvGfxStream streams[] = {position, c.extra};
        v3d_CDrvGfxDrawRec draw;
        draw.name = "mesh";
        draw.streams = streams;
        v3d_CDrvD3dVertLayout layout;
        // Building the layout succeeds even for the illegal streams; the error is raised only when
        // vertices are converted.
        ASSERT_TRUE(v3d_DrvD3dBuildLayout(streams, c.vertexProg, e.GetStageCount(), layout));
        std::uint8_t out[64] = {};
        bool thrown = false;
        // Caught by hand because the message is checked too, and because the same loop covers
        // cases that must not throw. The draw's name becomes the prefix of the text.
        try {
            e.ConvertVertices(layout, out, 0, 1, draw, false);
        } catch (const v3d_CUtilMsg& msg) {
            thrown = true;
            EXPECT_EQ(msg.m_Code.View(), "drv_imp/directx/drv_d3d.illegal_vertex_format");
            EXPECT_EQ(msg.FormatText().View(), "mesh: D3D driver: Illegal vertex format.");
        }
        EXPECT_EQ(thrown, c.illegal) << c.what;
    }
    // Coordinates whose type differs from the one the layout expects for their set.
    const v3d_CDrvGfxStream laid[] = {position, Stream(Semantic::TexCoord, Elem::Float2, data, 8)};
    const v3d_CDrvGfxStream other[] = {position, Stream(Semantic::TexCoord, Elem::Float3, data, 12)};
    v3d_CDrvD3dVertLayout layout;
    // The layout is built for two floats in set 0, but the draw supplies three. A layout therefore
    // fits only streams with the element types it was built from, and a mismatch throws instead of
    // writing past the room reserved.
    ASSERT_TRUE(v3d_DrvD3dBuildLayout(laid, false, e.GetStageCount(), layout));
    v3d_CDrvGfxDrawRec draw;
    draw.streams = other;
    std::uint8_t out[64] = {};
    EXPECT_THROW(e.ConvertVertices(layout, out, 0, 1, draw, false), v3d_CUtilMsg);
}

TEST_F(StreamTest, WeightsDefaultToTheFirstBoneOnlyWithoutAStreamOfTheirOwn) {
    v3d_CDrvD3dGfxEng& e = Engine();
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    const std::int32_t bones[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float weights[8] = {0.5f, 0.25f, 0.25f, 9, 0.1f, 0.2f, 0.7f, 9};
    // Its address alone matters: a stream with a source counts as static, one without as changing.
    static const v3d_CUtilPtrBase owner;
    const v3d_CDrvGfxStream indexed[] = {Stream(Semantic::Position, Elem::Float3, positions, 12),
                                         Stream(Semantic::BlendIndices, Elem::Int4, bones, 16)};
    v3d_CDrvD3dVertLayout layout;
    ASSERT_TRUE(v3d_DrvD3dBuildLayout(indexed, true, e.GetStageCount(), layout));
    // Bone indices under a vertex program reserve room for three weights even though no stream
    // supplies them, and the conversion has to fill that room.
    ASSERT_EQ(layout.blendWeightCount, 3);
    v3d_CDrvGfxDrawRec draw;
    draw.streams = indexed;
    // With a fill of 0xCD, the zeros expected for the second and third weight can only come from
    // the conversion.
    std::vector<std::uint8_t> out(std::size_t(2 * layout.stride), 0xCD);
    e.ConvertVertices(layout, out.data(), 0, 2, draw, false);
    float w[3];
    // Reads the weights of vertex 1, one stride in, so a default written for the first vertex
    // alone would be noticed. memcpy is used because the buffer is plain bytes with no float
    // objects in it.
    std::memcpy(w, out.data() + layout.stride + layout.blendWeights, sizeof w);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 0);
    EXPECT_EQ(out[std::size_t(layout.stride + layout.blendIndices + 3)], 8);

    // Static weights of their own survive a pass over the changing streams alone.
    const v3d_CDrvGfxStream weighted[] = {Stream(Semantic::Position, Elem::Float3, positions, 12),
                                          Stream(Semantic::BlendWeights, Elem::Float4, weights, 16, 0, &owner),
                                          Stream(Semantic::BlendIndices, Elem::Int4, bones, 16)};
    draw.streams = weighted;
    ASSERT_TRUE(v3d_DrvD3dBuildLayout(weighted, true, e.GetStageCount(), layout));
    out.assign(std::size_t(2 * layout.stride), 0);
    e.ConvertVertices(layout, out.data(), 0, 2, draw, false);
    std::memcpy(w, out.data() + layout.stride + layout.blendWeights, sizeof w);
    EXPECT_EQ(w[2], 0.7f);
    // The last argument restricts the pass to streams without a source. The weights are skipped,
    // and the default of (1, 0, 0) must not be written in their place, or the 0.7 from the full
    // pass before would turn into 0.
    e.ConvertVertices(layout, out.data(), 0, 2, draw, true);
    std::memcpy(w, out.data() + layout.stride + layout.blendWeights, sizeof w);
    EXPECT_EQ(w[2], 0.7f);
}

TEST_F(StreamTest, IndexFormatsFollowTheVertexCountAndTheSource) {
    v3d_CDrvD3dGfxEng& e = Engine();
    // 65535 vertices are the most that still get 16-bit indices. The last argument asks for 32
    // bits whatever the count, as the call with only 3 vertices shows.
    EXPECT_EQ(e.ChooseIndexFormat("mesh", 65535, false), D3DFMT_INDEX16);
    EXPECT_EQ(e.ChooseIndexFormat("mesh", 65536, false), D3DFMT_INDEX32);
    EXPECT_EQ(e.ChooseIndexFormat("mesh", 3, true), D3DFMT_INDEX32);
    // Confirms that the calls so far reported nothing, so the single error counted below belongs
    // to the oversized request.
    EXPECT_EQ(rec.ErrorCount(), 0);
    // Beyond the device's 0xFFFFFF + 1 vertices: reported, and drawn with the maximum.
    EXPECT_EQ(e.ChooseIndexFormat("mesh", 0x1000001, false), D3DFMT_INDEX32);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors.back().msg.FormatText().View(),
              "mesh: Direct3D error: Vertex count 16777217 exceeds maximum 16777216.");
}

TEST_F(StreamTest, IndicesAreRebasedInTheWidthOfTheFormat) {
    v3d_CDrvD3dGfxEng& e = Engine();
    const std::uint32_t wide[4] = {70000, 5, 12, 10};
    const std::uint16_t narrow[4] = {3, 11, 12, 10};
    v3d_CDrvGfxDrawRec draw;
    draw.indices.Set(wide);
    std::uint16_t to16[2] = {};
    // The arguments after the destination are the vertex to subtract, the first index to read and
    // the number of indices. Nothing is subtracted here, so 70000 shows the plain cut to 16 bits.
    e.ConvertIndices(D3DFMT_INDEX16, to16, 0, 0, 2, draw);
    EXPECT_EQ(to16[0], 4464);  // 70000 - 65536
    EXPECT_EQ(to16[1], 5);
    std::uint32_t to32[3] = {};
    // Reads three indices from position 1 and subtracts 10: 5, 12 and 10 become -5, 2 and 0. An
    // index below the base is not rejected; it wraps around in the width of the format.
    e.ConvertIndices(D3DFMT_INDEX32, to32, 10, 1, 3, draw);
    EXPECT_EQ(to32[0], 0xFFFFFFFBu);  // 5 - 10 wraps
    EXPECT_EQ(to32[1], 2u);
    EXPECT_EQ(to32[2], 0u);
    draw.indices.Set(narrow);
    e.ConvertIndices(D3DFMT_INDEX16, to16, 3, 0, 2, draw);
    EXPECT_EQ(to16[0], 0);
    EXPECT_EQ(to16[1], 8);
    // 16-bit indices cannot be widened.
    EXPECT_THROW(e.ConvertIndices(D3DFMT_INDEX32, to32, 0, 0, 2, draw), v3d_CUtilMsg);
}

TEST_F(StreamTest, SourcesAreTakenInPlaceOnlyWhenNothingNeedsMoving) {
    v3d_CDrvD3dGfxEng& e = Engine();
    const float positions[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    const std::uint16_t indices[12] = {0, 1, 2, 1, 2, 3, 0, 0, 0, 0, 1, 3};
    v3d_CDrvGfxStream streams[] = {Stream(Semantic::Position, Elem::Float3, positions, 12)};
    v3d_CDrvGfxDrawRec draw;
    draw.streams = streams;
    draw.indices.Set(indices);
    draw.vertexRange = {0, 4};
    draw.indexRange = {0, 6};
    v3d_CDrvD3dVertLayout layout;
    ASSERT_TRUE(v3d_DrvD3dBuildLayout(streams, false, e.GetStageCount(), layout));
    // The stream's stride of 12 equals the layout's and the element needs no conversion, so the
    // caller's own array is returned and no vertex is copied.
    EXPECT_EQ(e.GetVertexSource(layout, draw), positions);
    EXPECT_EQ(e.GetIndexSource(D3DFMT_INDEX16, draw), indices);

    // From index 10 on, or with the vertices from vertex 1 on, the indices are copied and rebased.
    draw.indexRange = {10, 2};
    // The vertices still start at 0, so nothing is subtracted: the copy holds indices 10 and 11 of
    // the source, 1 and 3.
    const void* moved = e.GetIndexSource(D3DFMT_INDEX16, draw);
    EXPECT_NE(moved, indices + 10);
    EXPECT_EQ(static_cast<const std::uint16_t*>(moved)[1], 3);
    draw.indexRange = {0, 3};
    draw.vertexRange = {1, 3};
    // The vertex source now begins at vertex 1, so the indices have to count from there: 1 and 2
    // become 0 and 1. The first index, 0, lies before the range and is not checked.
    const auto* rebased = static_cast<const std::uint16_t*>(e.GetIndexSource(D3DFMT_INDEX16, draw));
    EXPECT_EQ(rebased[1], 0);
    EXPECT_EQ(rebased[2], 1);
    // Starting later does not force a copy of the vertices: the pointer just moves on by one
    // vertex of three floats.
    EXPECT_EQ(e.GetVertexSource(layout, draw), positions + 3);

    // A position stream of stride 16 is converted.
    const float padded[8] = {0, 0, 0, 9, 1, 2, 3, 9};
    streams[0] = Stream(Semantic::Position, Elem::Float3, padded, 16);
    draw.vertexRange = {1, 1};
    // Only the vertex in the range is converted and it lands at the start of the result, so
    // element 2 is the z of source vertex 1.
    const auto* converted = static_cast<const float*>(e.GetVertexSource(layout, draw));
    EXPECT_NE(static_cast<const void*>(converted), static_cast<const void*>(padded + 4));
    EXPECT_EQ(converted[2], 3);
}

TEST_F(StreamTest, ABatchCopiesThePaletteListOfEitherWidth) {
    v3d_CDrvD3dGfxEng& e = Engine();
    const std::uint32_t wide[3] = {7, 300, 0x10005};
    v3d_CDrvGfxDrawRec draw;
    draw.paletteFlag = 1;
    draw.palette.Set(wide);
    v3d_CDrvD3dIndexBufObj obj(nullptr, "mesh", nullptr);
    // 0x10005 does not fit the 16-bit list and is stored as 0xFFFF. Cutting it to its low bits
    // would give 5, which would pass for a valid bone.
    e.CopyBoneList(obj, draw);
    ASSERT_EQ(obj.boneCount, 3);
    EXPECT_EQ(obj.bones, (std::vector<std::uint16_t>{7, 300, 0xFFFF}));
    draw.paletteFlag = 0;
    // The same object is filled again without the palette flag, although the record still holds
    // its palette. Both the count and the list must be cleared, or the bones of the earlier batch
    // would remain.
    e.CopyBoneList(obj, draw);
    EXPECT_EQ(obj.boneCount, 0);
    EXPECT_TRUE(obj.bones.empty());
}

}  // namespace
