// The shader programs: what their registers receive of a draw, and on the real device layer how
// variants are chosen, how compiler errors are reported and that a vertex and a pixel program drawn by
// the engine take their parameters, matrices and bone palette.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "drv/d3d/paint_fixture.h"
#include "drv/d3d/prog_glsl.h"

namespace {

using Track = v3d_DrvD3dProgTrack;
using Vec4 = v3d_CUtilVec4<float>;
using Mat = v3d_CUtilMat4x4<float>;

// Tracks that are not listed keep the layout's default, which leaves them without registers; the
// register counts checked below depend on that.
v3d_CDrvD3dProgLayout Layout(std::initializer_list<std::pair<Track, int>> regs) {
    v3d_CDrvD3dProgLayout layout;
    for (const auto& [item, reg] : regs) layout.reg[std::size_t(item)] = reg;
    return layout;
}

// The engine's form works on column vectors, so the offset sits in the last column: a point (px,
// py, pz, 1) becomes (px + x, py + y, pz + z, 1).
Mat Translation(float x, float y, float z) {
    Mat m = Mat::Identity();
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    m.At(2, 3) = z;
    return m;
}

/// The device's row-vector form of an engine matrix.
D3DMATRIX Device(const Mat& m) {
    D3DMATRIX d;
    // Swapping the indices transposes the matrix: an x offset at row 0, column 3 lands in
    // d.m[3][0]. The loops fill all 16 entries, which matters because d starts out uninitialised.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) d.m[c][r] = m.At(r, c);
    return d;
}

// Starts from an empty register set on each call, so what is set afterwards comes from this layout
// and draw alone. The vertex flag picks the register file: 256 registers for a vertex part, 224
// for a pixel part.
v3d_CDrvD3dProgConsts Consts(const v3d_CDrvD3dProgLayout& layout, const v3d_CDrvD3dProgDraw& draw, bool vertex = true) {
    v3d_CDrvD3dProgConsts out;
    v3d_DrvD3dTrackConsts(layout, vertex, draw, out);
    return out;
}

// Compares consecutive registers from reg on, one for each row. Registers outside that run are not
// looked at, so tests that must rule out stray writes check the set bits themselves.
void ExpectRows(const v3d_CDrvD3dProgConsts& c, int reg, std::initializer_list<Vec4> rows, const char* what) {
    int r = reg;
    for (const Vec4& row : rows) {
        // The set bit is checked apart from the value, because an expected row of zeros could also
        // match a register that was never written.
        EXPECT_TRUE(c.set[std::size_t(r)]) << what << " register " << r;
        const Vec4& got = c.values[r];
        EXPECT_FLOAT_EQ(got.x, row.x) << what << " register " << r;
        EXPECT_FLOAT_EQ(got.y, row.y) << what << " register " << r;
        EXPECT_FLOAT_EQ(got.z, row.z) << what << " register " << r;
        EXPECT_FLOAT_EQ(got.w, row.w) << what << " register " << r;
        ++r;
    }
}

TEST(ProgConstsTest, MatricesAreTheRowsOfTheEnginesFormAndTheirProducts) {
    v3d_CDrvD3dProgDraw draw;
    // A projection with every kind of entry, and a world-view that scales by (2, 4, 8) and then
    // moves by (1, 2, 3).
    Mat proj = Mat::Identity();
    proj.At(0, 3) = -0.25f;
    proj.At(1, 1) = -1;
    proj.At(1, 3) = 0.5f;
    proj.At(2, 2) = 0.5f;
    proj.At(2, 3) = 0.5f;
    Mat worldView = Translation(1, 2, 3);
    worldView.At(0, 0) = 2;
    worldView.At(1, 1) = 4;
    worldView.At(2, 2) = 8;
    draw.projection = Device(proj);
    draw.worldView = Device(worldView);
    // Only two texture matrices are handed over, for indices 0 and 1, so the layout's request for
    // index 2 lies beyond them.
    const D3DMATRIX tex[2] = {Device(Mat::Identity()), Device(Translation(0.5f, 0.25f, 0))};
    draw.texMatrices = tex;
    // Six matrices of four registers each are packed from 0 to 23 without a gap. The casts count
    // on the texture matrix tracks being numbered one after another from TexMatrix0.
    const v3d_CDrvD3dProgConsts c = Consts(Layout({{Track::WorldViewProj, 0},
                                                   {Track::WorldView, 4},
                                                   {Track::WorldViewIt, 8},
                                                   {Track::Proj, 12},
                                                   {Track(int(Track::TexMatrix0) + 1), 16},
                                                   {Track(int(Track::TexMatrix0) + 2), 20}}),
                                           draw);
    // The draw holds the transposed device form, yet the registers receive the engine's rows
    // again, so a shader can form each component as the dot product of a register and a column
    // vector.
    ExpectRows(c, 12, {{1, 0, 0, -0.25f}, {0, -1, 0, 0.5f}, {0, 0, 0.5f, 0.5f}, {0, 0, 0, 1}}, "proj");
    ExpectRows(c, 4, {{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, 8, 3}, {0, 0, 0, 1}}, "worldview");
    // Row 0: (1, 0, 0, -0.25) times the world-view's columns: 2, 0, 0, 1 - 0.25.
    ExpectRows(c, 0, {{2, 0, 0, 0.75f}, {0, -4, 0, -1.5f}, {0, 0, 4, 2}, {0, 0, 0, 1}}, "worldviewproj");
    // Inverse of (S, t): (1/S, -t/S); transposed.
    ExpectRows(c, 8, {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {-0.5f, -0.5f, -0.375f, 1}},
               "worldview_it");
    ExpectRows(c, 16, {{1, 0, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "texmatrix1");
    // A texture matrix that the draw does not have is written as the identity rather than skipped,
    // so its four registers are still set.
    ExpectRows(c, 20, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "texmatrix2, not handed over");
    // Six matrices times four registers give 24, so nothing was written outside the layout.
    EXPECT_EQ(c.set.count(), 24u);
}

TEST(ProgConstsTest, MaterialFogEyeAndLightsAreWhatTheDrawHandsOver) {
    v3d_CDrvD3dProgDraw draw;
    draw.material.Ambient = {0.1f, 0.1f, 0.1f, 0.5f};
    draw.material.Diffuse = {0.2f, 0.2f, 0.2f, 0.5f};
    draw.material.Specular = {0.3f, 0.3f, 0.3f, 1};
    draw.material.Emissive = {0.4f, 0.4f, 0.4f, 1};
    // The power has no register of its own: it replaces the specular alpha, so the 1 set above
    // must not show up in the third material register. The emissive alpha is likewise replaced, by
    // 0.
    draw.material.Power = 9;
    draw.materialColor = {0.1f, 0.2f, 0.3f, 0.4f};
    draw.eye = {5, 6, 7};
    draw.fogDensity = 0.25f;
    draw.fogColor = {0.5f, 0.6f, 0.7f};
    D3DLIGHT9 lights[2];
    lights[0].Type = D3DLIGHT_POINT;
    lights[0].Position = {1, 2, 3};
    lights[0].Diffuse = {0.5f, 0.5f, 0.5f, 1};
    lights[0].Range = 10;
    lights[1].Type = D3DLIGHT_DIRECTIONAL;
    lights[1].Direction = {0, 0, 1};
    lights[1].Diffuse = {1, 0, 0, 1};
    lights[1].Range = 20;
    draw.lights = lights;
    const v3d_CDrvD3dProgLayout layout = Layout(
        {{Track::Material, 0}, {Track::MaterialColor, 4}, {Track::Fog, 5}, {Track::Eye, 6}, {Track::Lights, 10}});
    // The layout names no light count here, so room for eight lights is filled although the draw
    // has two.
    v3d_CDrvD3dProgConsts c = Consts(layout, draw);
    ExpectRows(c, 0, {{0.1f, 0.1f, 0.1f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.5f}, {0.3f, 0.3f, 0.3f, 9}, {0.4f, 0.4f, 0.4f, 0}},
               "material: ambient, diffuse, specular with the power, emission");
    ExpectRows(c, 4, {{0.1f, 0.2f, 0.3f, 0.4f}}, "material_color");
    ExpectRows(c, 5, {{0.5f, 0.6f, 0.7f, 0.25f}}, "fog");
    ExpectRows(c, 6, {{5, 6, 7, 1}}, "eye");
    // The first register carries the number of lights in x, and each light then takes two: 11 and
    // 12 for the point light, 13 and 14 for the directional one. Register 15 belongs to an absent
    // third light and is written as zeros.
    ExpectRows(c, 10, {{2, 0, 0, 0}, {1, 2, 3, 1}, {0.5f, 0.5f, 0.5f, 10}, {0, 0, 1, 0}, {1, 0, 0, 20}, {0, 0, 0, 0}},
               "lights: points with w 1, directions with w 0, colours with the range");
    EXPECT_TRUE(c.set[10 + 16]) << "eight lights take 17 registers";
    // Eight lights fill 10 to 26, as 1 + 8 * 2 = 17, so 27 is the first register left alone.
    EXPECT_FALSE(c.set[10 + 17]);
    v3d_CDrvD3dProgLayout one = layout;
    // The layout's limit wins over the draw's two lights: the count register says 1, and only 10
    // to 12 are written.
    one.lightCount = 1;
    c = Consts(one, draw);
    ExpectRows(c, 10, {{1, 0, 0, 0}, {1, 2, 3, 1}, {0.5f, 0.5f, 0.5f, 10}}, "one light");
    EXPECT_FALSE(c.set[13]);
}

TEST(ProgConstsTest, ParametersFillAsFarAsTheRegisterFileReachesAndOverFixedValues) {
    v3d_CDrvD3dProgDraw draw;
    const Vec4 params[] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    draw.params = params;
    // Three parameters from 254 would need registers up to 256, so the third one falls away
    // without touching anything else.
    v3d_CDrvD3dProgLayout layout = Layout({{Track::Params, 254}});
    layout.fixed.push_back({10, {7, 8, 9, 10}});
    // This fixed value shares register 255 with the second parameter. The row expected there is
    // {2, 2, 2, 2}, so the parameters must be written after the fixed values.
    layout.fixed.push_back({255, {-1, -1, -1, -1}});
    const v3d_CDrvD3dProgConsts vertex = Consts(layout, draw);
    ExpectRows(vertex, 254, {{1, 1, 1, 1}, {2, 2, 2, 2}}, "params at the end");
    ExpectRows(vertex, 10, {{7, 8, 9, 10}}, "fixed");
    // Registers 10, 254 and 255; the one that is both fixed and a parameter counts once.
    EXPECT_EQ(vertex.set.count(), 3u);
    // The pixel part has 224 registers: parameters from 222 take two of them.
    const v3d_CDrvD3dProgConsts pixel = Consts(Layout({{Track::Params, 222}}), draw, false);
    ExpectRows(pixel, 222, {{1, 1, 1, 1}, {2, 2, 2, 2}}, "pixel params");
    // Only 222 and 223 are set. The same layout in a vertex part would have room for all three
    // parameters.
    EXPECT_EQ(pixel.set.count(), 2u);
    draw.params = {};
    // Without parameters the registers stay unset; they are not filled with zeros.
    EXPECT_EQ(Consts(Layout({{Track::Params, 0}}), draw).set.count(), 0u);
}

/// Programs on the real device layer, drawn by the engine's `Paint`.
class ProgPixelTest : public PaintTest {
protected:
    // The cast gives null when the object found is not a GLSL program, so a test should check the
    // result before using it.
    v3d_CDrvD3dGlslProg* Prog(int id) {
        return dynamic_cast<v3d_CDrvD3dGlslProg*>(v3d_CDrvD3dProgObj::GetProg(eng->FindProg(id)));
    }

    // The name "test" comes back as the first argument of a compile error, which a test below
    // relies on.
    int Create(std::string_view text) { return eng->CreateProg("test", D3dChunk(text).Get(), nullptr); }
};

// Both parts read the same parameter list, but V3D_PARAMS stands for register 4 in the vertex part
// and 2 in the pixel part. Parameter 0 is the offset, 1 the colour and 2 the scale of the colour.
// The offset is multiplied by p.w so that it survives the division by w: (x + o * w) / w = x / w +
// o.
constexpr std::string_view kOffsetProgram = R"(
    vertex_consts { worldviewproj 0 params 4 }
    pixel_consts { params 2 }
    variants {
        vertex "void main() {"
               "    vec4 p = v3d_Mul(V3D_WORLDVIEWPROJ, v3d_Position);"
               "    gl_Position = p + vec4(V3D_CONST[V3D_PARAMS].xy * p.w, 0.0, 0.0);"
               "    v3d_Diffuse = V3D_CONST[V3D_PARAMS + 1];"
               "}"
        pixel "void main() { v3d_Output = v3d_Diffuse * V3D_CONST[V3D_PARAMS + 2]; }"
    }
)";

TEST_F(ProgPixelTest, AVertexAndAPixelProgramDrawWithTheirParametersAndMatrices) {
    MAKE_OR_SKIP(16, 8);
    const int id = Create(kOffsetProgram);
    ASSERT_TRUE(eng->IsProgValid(id)) << rec.LastCode().View();
    EXPECT_EQ(eng->GetProgVertFlag(id), 0) << "a vertex part without bones asks for processor skinning";
    // The world-view moves the quad 4 pixels right, the first parameter 2 pixels down (2 pixels are
    // 4 / 8 of the clip space's height); the second is the colour, the third scales it.
    eng->SetTransf(v3d_DrvGfxTransf::View, 0, Translation(4 * 2.0f / 16, 0, 0));
    // The scale halves green: 102 * 0.5 = 51, so the pixels should come out as (51, 51, 153).
    const Vec4 params[] = {{0, -2 * 2.0f / 8, 0, 0}, {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}, {1, 0.5f, 1, 1}};
    eng->SetProgParam(params);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    Mesh mesh(16, 8);
    v3d_CDrvGfxDrawRec& draw = mesh.Rect(0, 0, 4, 4, 0).Record();
    draw.progId = id;
    eng->Paint(&draw, 0);
    Frame();
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    // The parameter adds to the device's clip position, whose y points up: -0.5 is 2 pixels down.
    const Rgba drawn{51, 51, 153, 255};
    const Rgba clear{0, 0, 0, 255};
    // The 4 by 4 quad, moved 4 right and 2 down, covers x 4 to 7 and y 2 to 5. These two pixels
    // are its opposite corners, and the four clear ones after them each lie one pixel outside a
    // different side.
    EXPECT_EQ(Presented(4, 2), drawn);
    EXPECT_EQ(Presented(7, 5), drawn);
    EXPECT_EQ(Presented(3, 2), clear);
    EXPECT_EQ(Presented(8, 5), clear);
    EXPECT_EQ(Presented(4, 1), clear);
    EXPECT_EQ(Presented(7, 6), clear);
}

TEST_F(ProgPixelTest, APaletteMovesEachVertexByTheBoneItsIndexNames) {
    MAKE_OR_SKIP(16, 8);
    // The world-view-projection matrix takes registers 0 to 3, so the bones start right behind it
    // at 4.
    const int id = Create(R"(
        vertex_consts { worldviewproj 0 bones 4 bone_count 4 }
        variants {
            vertex "void main() {"
                   "    gl_Position = v3d_Mul(V3D_WORLDVIEWPROJ, v3d_MulBone(int(v3d_BlendIndices.x), v3d_Position));"
                   "    v3d_Diffuse = v3d_Color0;"
                   "}"
        }
    )");
    ASSERT_TRUE(eng->IsProgValid(id)) << rec.LastCode().View();
    EXPECT_EQ(eng->GetProgVertFlag(id), 1) << "a vertex part with bones skins on the device";
    // Bone 0 moves 8 pixels right, bone 1 two pixels down (y is down in the engine's clip space).
    eng->SetTransf(v3d_DrvGfxTransf::World, 0, Translation(8 * 2.0f / 16, 0, 0));
    eng->SetTransf(v3d_DrvGfxTransf::World, 1, Translation(0, 2 * 2.0f / 8, 0));
    // One group whose palette is bone 1, bone 0 and the identity; each rectangle names one slot.
    Mesh mesh(16, 8);
    // The colours tell the rectangles apart: red will name slot 0, green slot 1 and blue slot 2.
    // Red and green start on the same pixels, so only their bones can separate them.
    mesh.Rect(0, 0, 2, 2, 0, {1, 0, 0, 1}).Rect(0, 0, 2, 2, 0, {0, 1, 0, 1}).Rect(4, 0, 6, 2, 0, {0, 0, 1, 1});
    v3d_CDrvGfxDrawRec& draw = mesh.Record();
    std::vector<std::int32_t> slots;
    // All four corners of a rectangle name the same slot, so it moves without being stretched.
    // Each vertex has four indices, but the program reads only the first.
    for (std::int32_t slot : {0, 1, 2})
        for (int corner = 0; corner < 4; ++corner) slots.insert(slots.end(), {slot, 0, 0, 0});
    // The stride of 16 bytes is the four 32-bit indices of one vertex.
    mesh.streams.push_back(Mesh::Stream(v3d_DrvGfxSemantic::BlendIndices, v3d_DrvGfxElem::Int4, slots.data(), 16));
    // The record was made before the index stream was added, so its streams must be assigned again
    // to include it.
    draw.streams = mesh.streams;
    draw.progId = id;
    // Three rectangles of four corners make 12 vertices, and two triangles each make 3 * 6 = 18
    // indices.
    const std::uint32_t vertexCounts[] = {12};
    const std::uint32_t indexCounts[] = {18};
    const std::uint32_t boneCounts[] = {3};
    // A vertex names a position in this list, not a bone: slot 0 leads to bone 1 and slot 1 to
    // bone 0. The order is swapped so that using the index directly as a bone number would put red
    // and green in the wrong places. The entry 255 gives the identity.
    const std::uint16_t bones[] = {1, 0, 255};
    draw.subDrawTableLength = 1;
    draw.subDrawVertexCounts.Set(vertexCounts);
    draw.subDrawIndexCounts.Set(indexCounts);
    draw.subDrawPaletteCounts.Set(boneCounts);
    draw.subDraws = {0, 1};
    draw.paletteFlag = 1;
    draw.palette.Set(bones);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->Paint(&draw, 0);
    Frame();
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    // Red goes through slot 0 to bone 1 and moves 2 pixels down, onto x 0 to 1 and y 2 to 3. Green
    // goes through slot 1 to bone 0 and moves 8 pixels right, and blue stays where it is.
    EXPECT_EQ(Presented(0, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(1, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(8, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Presented(4, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(Presented(0, 0), (Rgba{0, 0, 0, 255})) << "nothing stayed in place";
}

TEST_F(ProgPixelTest, TheFirstVariantTheDeviceRunsAtTheEffectsLevelIsBuilt) {
    MAKE_OR_SKIP(8, 4);
    // The first variant asks for a vertex program version the device does not offer, and its text
    // could not compile, so building it would show up as an error. The second needs a pixel
    // program version and an effects level; the third asks for nothing and can serve as the
    // fallback.
    const std::string_view text = R"(
        variants
            { vertprog "9x0" vertex "not even GLSL" }
            { pixprog "2x0" effects 1 pixel "void main() { v3d_Output = vec4(1.0, 0.0, 0.0, 1.0); }" }
            { pixel "void main() { v3d_Output = vec4(0.0, 1.0, 0.0, 1.0); }" }
    )";
    const int best = Create(text);
    ASSERT_NE(Prog(best), nullptr) << rec.LastCode().View();
    // Variants are counted from 0, so this is the second one.
    EXPECT_EQ(Prog(best)->GetVariant(), 1);
    EXPECT_FALSE(Prog(best)->HasVertexProg());
    EXPECT_EQ(eng->GetProgVertFlag(best), 0) << "without a vertex part: the device's fixed-function answer";
    // Effects level 1 still has pixel programs 2.0, level 0 counts them as 1.1.
    eng->Command("effects 1");
    // A fresh program is created after each change of the effects level, as the variant is looked
    // up on the program just made.
    EXPECT_EQ(Prog(Create(text))->GetVariant(), 1);
    eng->Command("effects 0");
    const int plain = Create(text);
    EXPECT_EQ(Prog(plain)->GetVariant(), 2);
    EXPECT_EQ(rec.ErrorCount(), 0) << "a variant passed over is never compiled";
    eng->Clear({0, 0, 0, 1}, 1, 0);
    Mesh mesh(8, 4);
    v3d_CDrvGfxDrawRec& draw = mesh.Rect(0, 0, 8, 4, 0).Record();
    draw.progId = plain;
    eng->Paint(&draw, 0);
    Frame();
    // Green is the third variant's colour; red would mean that the second one was drawn.
    EXPECT_EQ(Presented(3, 2), (Rgba{0, 255, 0, 255}));
}

TEST_F(ProgPixelTest, AProgramThatDoesNotCompileIsReportedWithTheCompilersTextAndInvalid) {
    MAKE_OR_SKIP(8, 4);
    // The missing semicolon after v3d_Position is what makes the compiler fail.
    const int broken = Create(R"(variants { vertex "void main() { gl_Position = v3d_Position }" })");
    // A program that fails still gets an id other than 0, so callers have to ask IsProgValid and
    // cannot go by the id.
    EXPECT_NE(broken, 0);
    EXPECT_FALSE(eng->IsProgValid(broken));
    // Searches the list instead of taking the last entry, because the compile error is followed by
    // the report that no variant was left.
    const auto compile = std::find_if(rec.errors.begin(), rec.errors.end(), [](const MsgRecorder::Entry& e) {
        return e.msg.m_Code.View() == "drv_imp/directx/drv_d3d_prog.compile";
    });
    ASSERT_NE(compile, rec.errors.end());
    // The arguments are the program's name, the part that failed and the compiler's text, in that
    // order.
    EXPECT_EQ(compile->msg.GetArg(1).View(), "test");
    EXPECT_EQ(compile->msg.GetArg(2).View(), "vertex");
    EXPECT_FALSE(compile->msg.GetArg(3).IsEmpty()) << "the compiler's text";
    EXPECT_EQ(rec.LastCode().View(), "drv_imp/directx/drv_d3d_prog.no_variant");
    // A later variant that compiles is taken instead.
    rec.errors.clear();
    const int second = Create(R"(variants { pixel "void main() { v3d_Output = vec4(1.0) }" }
                                         { pixel "void main() { v3d_Output = vec4(1.0); }" })");
    EXPECT_TRUE(eng->IsProgValid(second));
    EXPECT_EQ(rec.ErrorCount(), 2) << "the failing variant, reported by the device call and with its text";
    // No variant at all.
    rec.errors.clear();
    EXPECT_FALSE(eng->IsProgValid(Create("")));
    EXPECT_EQ(rec.LastCode().View(), "drv_imp/directx/drv_d3d_prog.no_variant");
}

TEST_F(ProgPixelTest, ProgramIdsAreReusedAndReported) {
    MAKE_OR_SKIP(8, 4, "", v3d_DrvGfxFlag::ReportInfo);
    const int first = Create(kOffsetProgram);
    EXPECT_EQ(first, 1);
    eng->DestroyProg(first);
    // Destroying id 0, or an id that is already gone, does nothing and reports nothing: the list
    // below has a single destroyprog entry for three calls.
    eng->DestroyProg(0);
    eng->DestroyProg(first);
    EXPECT_FALSE(eng->IsProgValid(first));
    // The freed id is handed out again, so an id kept after DestroyProg may come to name a
    // different program.
    EXPECT_EQ(Create(kOffsetProgram), 1);
    std::vector<std::string> keys;
    // Other messages may be reported as well, so only the two keys of interest are kept, in the
    // order they arrived.
    for (const MsgRecorder::Entry& e : rec.infos) {
        const std::string key(e.msg.m_Code.View());
        if (key == "eng/frm/eng_frm_texutil.create" || key == "drv/imp/direct3d/drv_direct3d_core.destroyprog") {
            keys.push_back(key + " " + std::string(e.msg.GetArg(1).View()));
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"eng/frm/eng_frm_texutil.create 1",
                                              "drv/imp/direct3d/drv_direct3d_core.destroyprog 1",
                                              "eng/frm/eng_frm_texutil.create 1"}));
}

}  // namespace
