// The shader programs: what their registers receive of the engine (on the device double), and on the
// real device layer how variants are chosen, how compiler errors are reported and that a vertex and a
// pixel program draw with their parameters, matrices, bone palette and clip plane.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "drv/d3d/prog_glsl.h"
#include "drv/d3d/tex_fixture.h"

namespace {

using Track = v3d_DrvD3dProgTrack;
using Vec4 = v3d_CUtilVec4<float>;
using Mat = v3d_CUtilMat4x4<float>;

v3d_CDrvD3dProgLayout Layout(std::initializer_list<std::pair<Track, int>> regs) {
    v3d_CDrvD3dProgLayout layout;
    for (const auto& [item, reg] : regs) layout.reg[std::size_t(item)] = reg;
    return layout;
}

Mat Translation(float x, float y, float z) {
    Mat m = Mat::Identity();
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    m.At(2, 3) = z;
    return m;
}

class ProgConstsTest : public D3dFixture {
protected:
    v3d_CDrvD3dProgConsts Track_(const v3d_CDrvD3dProgLayout& layout, bool vertex = true) {
        v3d_CDrvD3dProgConsts out;
        v3d_DrvD3dTrackConsts(layout, vertex, *eng, out);
        return out;
    }

    static void ExpectRows(const v3d_CDrvD3dProgConsts& c, int reg, std::initializer_list<Vec4> rows,
                           const char* what) {
        int r = reg;
        for (const Vec4& row : rows) {
            EXPECT_TRUE(c.set[std::size_t(r)]) << what << " register " << r;
            const Vec4& got = c.values[r];
            EXPECT_FLOAT_EQ(got.x, row.x) << what << " register " << r;
            EXPECT_FLOAT_EQ(got.y, row.y) << what << " register " << r;
            EXPECT_FLOAT_EQ(got.z, row.z) << what << " register " << r;
            EXPECT_FLOAT_EQ(got.w, row.w) << what << " register " << r;
            ++r;
        }
    }
};

TEST_F(ProgConstsTest, MatricesAreRowsOfTheEnginesFormWithTheDevicesProjectionAndItsHalfPixel) {
    Make();  // 320 by 200
    eng->SetTransf(v3d_DrvGfxTransf::Projection, 0, Mat::Identity());
    // World-view: scale (2, 4, 8), then move by (1, 2, 3).
    Mat worldView = Translation(1, 2, 3);
    worldView.At(0, 0) = 2;
    worldView.At(1, 1) = 4;
    worldView.At(2, 2) = 8;
    eng->SetTransf(v3d_DrvGfxTransf::View, 0, worldView);
    Mat tex = Translation(0.5f, 0.25f, 0);
    eng->SetTransf(v3d_DrvGfxTransf::TexCoord, 1, tex);
    const v3d_CDrvD3dProgConsts c = Track_(Layout({{Track::WorldViewProj, 0},
                                                   {Track::WorldView, 4},
                                                   {Track::WorldViewIt, 8},
                                                   {Track::Proj, 12},
                                                   {Track(int(Track::TexMatrix0) + 1), 16},
                                                   {Track(int(Track::TexMatrix0) + 2), 20}}));
    // The device's projection of the identity: y turned over, depth halved and moved to 0..1, and
    // the half pixel (-1/320 on x, 1/200 on y) times w added.
    const float hx = -1.0f / 320;
    const float hy = 1.0f / 200;
    ExpectRows(c, 12, {{1, 0, 0, hx}, {0, -1, 0, hy}, {0, 0, 0.5f, 0.5f}, {0, 0, 0, 1}}, "proj");
    ExpectRows(c, 4, {{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, 8, 3}, {0, 0, 0, 1}}, "worldview");
    ExpectRows(c, 0, {{2, 0, 0, 1 + hx}, {0, -4, 0, -2 + hy}, {0, 0, 4, 2}, {0, 0, 0, 1}}, "worldviewproj");
    // Inverse of (S, t): (1/S, -t/S); transposed.
    ExpectRows(c, 8, {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {-0.5f, -0.5f, -0.375f, 1}},
               "worldview_it");
    ExpectRows(c, 16, {{1, 0, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "texmatrix1");
    ExpectRows(c, 20, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "texmatrix2");
    EXPECT_EQ(c.set.count(), 24u);
}

TEST_F(ProgConstsTest, MaterialFogEyeAndLightsAreTheSettersValues) {
    Make();
    const v3d_CDrvD3dProgLayout layout = Layout(
        {{Track::Material, 0}, {Track::MaterialColor, 4}, {Track::Fog, 5}, {Track::Eye, 6}, {Track::Lights, 10}});
    eng->SetMaterialColor({0.1f, 0.2f, 0.3f, 0.4f});
    eng->SetEyeValues({5, 6, 7});
    eng->SetFog(0.25f, {0.5f, 0.6f, 0.7f});
    v3d_CDrvGfxLight point;
    point.position = {1, 2, 3};
    point.colour = {0.5f, 0.5f, 0.5f};
    point.range = 10;
    v3d_CDrvGfxLight sun;
    sun.colour = {1, 0, 0};
    sun.direction = {0, 0, 1};
    const v3d_CDrvGfxLight lights[] = {point, sun};
    eng->SetLights(lights);

    v3d_CDrvD3dProgConsts c = Track_(layout);
    // Without a material of its own the material colour stands in, specular power 0.
    ExpectRows(c, 0, {{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0}, {0.1f, 0.2f, 0.3f, 0}},
               "material colour as material");
    ExpectRows(c, 4, {{0.1f, 0.2f, 0.3f, 0.4f}}, "material_color");
    ExpectRows(c, 5, {{0.5f, 0.6f, 0.7f, 0.25f}}, "fog");
    ExpectRows(c, 6, {{5, 6, 7, 1}}, "eye");
    ExpectRows(
        c, 10,
        {{2, 0, 0, 0}, {1, 2, 3, 1}, {0.5f, 0.5f, 0.5f, 10}, {0, 0, 1, 0}, {1, 0, 0, std::sqrt(FLT_MAX)}, {0, 0, 0, 0}},
        "lights");
    EXPECT_TRUE(c.set[10 + 16]) << "eight lights take 17 registers";
    EXPECT_FALSE(c.set[10 + 17]);

    eng->SetMaterial({0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, {0.4f, 0.4f, 0.4f}, 9, 0.5f);
    eng->EnableFog(false);
    c = Track_(layout);
    ExpectRows(c, 0, {{0.1f, 0.1f, 0.1f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.5f}, {0.3f, 0.3f, 0.3f, 9}, {0.4f, 0.4f, 0.4f, 0}},
               "material");
    ExpectRows(c, 5, {{0.5f, 0.6f, 0.7f, 0}}, "fog suppressed");
    eng->EnableFog(true);
    EXPECT_FLOAT_EQ(Track_(layout).values[5].w, 0.25f);
    eng->ClearFog();
    EXPECT_FLOAT_EQ(Track_(layout).values[5].w, 0);

    v3d_CDrvD3dProgLayout one = layout;
    one.lightCount = 1;
    c = Track_(one);
    ExpectRows(c, 10, {{1, 0, 0, 0}, {1, 2, 3, 1}, {0.5f, 0.5f, 0.5f, 10}}, "one light");
    EXPECT_FALSE(c.set[13]);
}

TEST_F(ProgConstsTest, ParametersFillAsFarAsTheRegisterFileReachesAndOverFixedValues) {
    Make();
    const Vec4 params[] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    eng->SetProgParam(params);
    v3d_CDrvD3dProgLayout layout = Layout({{Track::Params, 254}});
    layout.fixed.push_back({10, {7, 8, 9, 10}});
    layout.fixed.push_back({255, {-1, -1, -1, -1}});
    const v3d_CDrvD3dProgConsts vertex = Track_(layout);
    ExpectRows(vertex, 254, {{1, 1, 1, 1}, {2, 2, 2, 2}}, "params at the end");
    ExpectRows(vertex, 10, {{7, 8, 9, 10}}, "fixed");
    EXPECT_EQ(vertex.set.count(), 3u);
    // The pixel part has 224 registers: parameters from 222 take two of them.
    const v3d_CDrvD3dProgConsts pixel = Track_(Layout({{Track::Params, 222}}), false);
    ExpectRows(pixel, 222, {{1, 1, 1, 1}, {2, 2, 2, 2}}, "pixel params");
    EXPECT_EQ(pixel.set.count(), 2u);
    eng->SetProgParam({});
    EXPECT_EQ(Track_(Layout({{Track::Params, 0}})).set.count(), 0u);
}

/// Programs on the real device layer, drawn straight through the device with what a draw of the
/// engine would do around them.
class ProgPixelTest : public TexPixelFixture {
protected:
    struct Vertex {
        float x, y, z;
        std::uint8_t bones[4];
        D3DCOLOR colour;
    };

    v3d_CDrvD3dGlslProg* Prog(int id) {
        return dynamic_cast<v3d_CDrvD3dGlslProg*>(v3d_CDrvD3dProgObj::GetProg(eng->FindProg(id)));
    }

    int Create(std::string_view text) { return eng->CreateProg("test", D3dChunk(text).Get(), nullptr); }

    /// A rectangle of whole pixels, in the engine's clip space (x right, y down, -1 to 1 over the
    /// target), of one colour and one bone, drawn with the program around it.
    void DrawQuad(int id, float x0, float y0, float x1, float y1, D3DCOLOR colour = 0xFFFFFFFF, std::uint8_t bone = 0,
                  std::span<const Mat> palette = {}) {
        int w = 0;
        int h = 0;
        eng->GetTargetSize(w, h);
        auto cx = [&](float x) { return 2.0f * x / float(w) - 1.0f; };
        auto cy = [&](float y) { return 2.0f * y / float(h) - 1.0f; };
        const Vertex v[4] = {{cx(x0), cy(y0), 0, {bone}, colour},
                             {cx(x1), cy(y0), 0, {bone}, colour},
                             {cx(x1), cy(y1), 0, {bone}, colour},
                             {cx(x0), cy(y1), 0, {bone}, colour}};
        const WORD indices[] = {0, 1, 2, 0, 2, 3};
        IDirect3DDevice9* device = eng->GetDevice();
        if (!m_decl) {
            const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                  {0, 12, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                                  {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                                  D3DDECL_END()};
            ASSERT_EQ(device->CreateVertexDeclaration(elements, m_decl.Out()), D3D_OK);
        }
        device->SetVertexDeclaration(m_decl.Get());
        v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(eng->FindProg(id));
        ASSERT_NE(prog, nullptr);
        prog->Begin();
        prog->LoadState(*eng);
        if (!palette.empty()) prog->SetBonePalette(palette);
        ASSERT_EQ(
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v, sizeof(Vertex)),
            D3D_OK);
        prog->End();
    }

    /// The palette of a group as the grouped draws build it: bone i of the list, or the identity for
    /// 255 and above, in the device's form.
    std::vector<Mat> Palette(std::initializer_list<int> bones) {
        std::vector<Mat> out;
        for (int bone : bones) {
            Mat m;
            const D3DMATRIX& d = eng->GetBoneMatrix(bone >= 255 ? -1 : bone);
            std::memcpy(m.m, d.m, sizeof m.m);
            out.push_back(m);
        }
        return out;
    }

    void PlainStates() {
        eng->SetDepthTest(false);
        eng->SetCullMode(v3d_DrvGfxCull::None);
        eng->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
        eng->SetTransf(v3d_DrvGfxTransf::Projection, 0, Mat::Identity());
        eng->SetTransf(v3d_DrvGfxTransf::View, 0, Mat::Identity());
    }

private:
    v3d_CDrvDxCom<IDirect3DVertexDeclaration9> m_decl;
};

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
    TEX_MAKE_OR_SKIP(16, 8);
    const int id = Create(kOffsetProgram);
    ASSERT_TRUE(eng->IsProgValid(id)) << rec.LastCode().View();
    EXPECT_EQ(eng->GetProgVertFlag(id), 0) << "a vertex part without bones asks for processor skinning";
    PlainStates();
    // The world-view moves the quad 4 pixels right, the first parameter 2 pixels down (2 pixels are
    // 4 / 8 of the clip space's height); the second is the colour, the third scales it.
    eng->SetTransf(v3d_DrvGfxTransf::View, 0, Translation(4 * 2.0f / 16, 0, 0));
    const Vec4 params[] = {{0, -2 * 2.0f / 8, 0, 0}, {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}, {1, 0.5f, 1, 1}};
    eng->SetProgParam(params);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawQuad(id, 0, 0, 4, 4);
    eng->EndRender();
    // The parameter adds to the device's clip position, whose y points up: -0.5 is 2 pixels down.
    const std::array<int, 4> drawn{51, 51, 153, 255};
    const std::array<int, 4> clear{0, 0, 0, 255};
    EXPECT_EQ(Presented(4, 2), drawn);
    EXPECT_EQ(Presented(7, 5), drawn);
    EXPECT_EQ(Presented(3, 2), clear);
    EXPECT_EQ(Presented(8, 5), clear);
    EXPECT_EQ(Presented(4, 1), clear);
    EXPECT_EQ(Presented(7, 6), clear);
}

TEST_F(ProgPixelTest, APaletteMovesEachVertexByTheBoneItsIndexNames) {
    TEX_MAKE_OR_SKIP(16, 8);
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
    PlainStates();
    // Bone 0 moves 8 pixels right, bone 1 two pixels down (y is down in the engine's clip space).
    eng->SetTransf(v3d_DrvGfxTransf::World, 0, Translation(8 * 2.0f / 16, 0, 0));
    eng->SetTransf(v3d_DrvGfxTransf::World, 1, Translation(0, 2 * 2.0f / 8, 0));
    const std::vector<Mat> palette = Palette({1, 0, 255});
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawQuad(id, 0, 0, 2, 2, 0xFFFF0000, 0, palette);  // slot 0: bone 1
    DrawQuad(id, 0, 0, 2, 2, 0xFF00FF00, 1, palette);  // slot 1: bone 0
    DrawQuad(id, 4, 0, 6, 2, 0xFF0000FF, 2, palette);  // slot 2: the identity
    eng->EndRender();
    EXPECT_EQ(Presented(0, 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Presented(1, 3), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Presented(8, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Presented(4, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Presented(0, 0), (std::array<int, 4>{0, 0, 0, 255})) << "nothing stayed in place";
}

TEST_F(ProgPixelTest, TheClipPlaneCutsProgramDrawsWhereItCutsTheCameraSpace) {
    TEX_MAKE_OR_SKIP(16, 8);
    const int id = Create(kOffsetProgram);
    PlainStates();
    const Vec4 params[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    eng->SetProgParam(params);
    // The projection squeezes camera x from -1..1 into the right half of the target, 8 to 16; the
    // plane keeps camera x >= 0, pixels 12 to 16. Taken as a clip-space plane it would keep all 8.
    Mat squeeze = Mat::Identity();
    squeeze.At(0, 0) = 0.5f;
    squeeze.At(0, 3) = 0.5f;
    eng->SetTransf(v3d_DrvGfxTransf::Projection, 0, squeeze);
    eng->SetClipPlane({1, 0, 0, 0});
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawQuad(id, 0, 0, 16, 8);
    eng->EndRender();
    EXPECT_EQ(Presented(7, 4), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(Presented(11, 4), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(Presented(12, 4), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(Presented(15, 7), (std::array<int, 4>{255, 255, 255, 255}));
    // After the draw the device holds the camera-space plane again, as the fixed-function drawing
    // takes it.
    float plane[4] = {};
    eng->GetDevice()->GetClipPlane(0, plane);
    EXPECT_EQ(std::vector<float>(plane, plane + 4), (std::vector<float>{1, 0, 0, 0}));
}

TEST_F(ProgPixelTest, TheFirstVariantTheDeviceRunsAtTheEffectsLevelIsBuilt) {
    TEX_MAKE_OR_SKIP(8, 4);
    const std::string_view text = R"(
        variants
            { vertprog "9x0" vertex "not even GLSL" }
            { pixprog "2x0" effects 1 pixel "void main() { v3d_Output = vec4(1.0, 0.0, 0.0, 1.0); }" }
            { pixel "void main() { v3d_Output = vec4(0.0, 1.0, 0.0, 1.0); }" }
    )";
    const int best = Create(text);
    ASSERT_NE(Prog(best), nullptr) << rec.LastCode().View();
    EXPECT_EQ(Prog(best)->GetVariant(), 1);
    EXPECT_FALSE(Prog(best)->HasVertexProg());
    EXPECT_EQ(eng->GetProgVertFlag(best), 0) << "without a vertex part: the device's fixed-function answer";
    // Effects level 1 still has pixel programs 2.0, level 0 counts them as 1.1.
    eng->Command("effects 1");
    EXPECT_EQ(Prog(Create(text))->GetVariant(), 1);
    eng->Command("effects 0");
    const int plain = Create(text);
    EXPECT_EQ(Prog(plain)->GetVariant(), 2);
    EXPECT_EQ(rec.ErrorCount(), 0) << "a variant passed over is never compiled";
    PlainStates();
    eng->Clear({0, 0, 0, 1}, 1, 0);
    DrawQuad(plain, 0, 0, 8, 4);
    eng->EndRender();
    EXPECT_EQ(Presented(3, 2), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(ProgPixelTest, AProgramThatDoesNotCompileIsReportedWithTheCompilersTextAndInvalid) {
    TEX_MAKE_OR_SKIP(8, 4);
    const int broken = Create(R"(variants { vertex "void main() { gl_Position = v3d_Position }" })");
    EXPECT_NE(broken, 0);
    EXPECT_FALSE(eng->IsProgValid(broken));
    const auto compile = std::find_if(rec.errors.begin(), rec.errors.end(), [](const MsgRecorder::Entry& e) {
        return e.msg.m_Code.View() == "drv_imp/directx/drv_d3d_prog.compile";
    });
    ASSERT_NE(compile, rec.errors.end());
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
    TEX_MAKE_OR_SKIP(8, 4, "", v3d_DrvGfxFlag::ReportInfo);
    const int first = Create(kOffsetProgram);
    EXPECT_EQ(first, 1);
    eng->DestroyProg(first);
    eng->DestroyProg(0);
    eng->DestroyProg(first);
    EXPECT_FALSE(eng->IsProgValid(first));
    EXPECT_EQ(Create(kOffsetProgram), 1);
    std::vector<std::string> keys;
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
