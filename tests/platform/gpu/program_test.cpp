// Vertex and pixel programs in GLSL: their constants, inputs, samplers and failures, and the
// fixed-function parts they are combined with.
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

// Compiles small GLSL programs through the device, draws quads with them and compares the target's
// pixels with values worked out by hand. ProgramTest's Vertex and Pixel return programs the test
// owns; each drawing test binds them, and unbinds them before releasing its reference. Between
// them the tests cover constants and byte indices, compile errors, numbered samplers under fog,
// and programs mixed with the fixed-function stages. SkinVertex is a position of three floats
// followed by four index bytes, so the indices start at offset 12, as the declaration built for it
// says.
struct SkinVertex {
    float x, y, z;
    BYTE bones[4];
};

class ProgramTest : public GpuTest {
protected:
    // Compiles the text and shows the compiler's message if that fails. The failure is only
    // recorded, so callers must test the pointer before drawing.
    IDirect3DVertexShader9* Vertex(std::string_view text) {
        IDirect3DVertexShader9* shader = nullptr;
        std::string errors;
        EXPECT_EQ(m_device->CreateVertexShader(text, &shader, &errors), D3D_OK) << errors;
        return shader;
    }

    IDirect3DPixelShader9* Pixel(std::string_view text) {
        IDirect3DPixelShader9* shader = nullptr;
        std::string errors;
        EXPECT_EQ(m_device->CreatePixelShader(text, &shader, &errors), D3D_OK) << errors;
        return shader;
    }
};

TEST_F(ProgramTest, ProgramsDrawWithTheirConstantsAndAPaletteChosenByByteIndices) {
    // Each vertex is moved by the palette entry its first index names and takes that entry's colour;
    // the pixel program scales the colour by a constant.
    IDirect3DVertexShader9* vs = Vertex(R"(
void main() {
    int bone = int(v3d_BlendIndices.x);
    gl_Position = vec4(v3d_Position.xy + v3d_VsConst[8 + 2 * bone].xy, v3d_Position.z, 1.0);
    v3d_Diffuse = v3d_VsConst[9 + 2 * bone];
})");
    IDirect3DPixelShader9* ps = Pixel(R"(
void main() {
    v3d_Output = v3d_Diffuse * v3d_PsConst[5];
})");
    ASSERT_TRUE(vs && ps);
    // UBYTE4 is not normalised: an index byte of 3 reaches the program as 3.0, which is why int()
    // recovers the register number.
    IDirect3DVertexDeclaration9* decl = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                         {0, 12, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0}});
    m_device->SetVertexDeclaration(decl);
    // The device keeps its own reference to the bound declaration, so this one can go before the
    // draw.
    decl->Release();
    m_device->SetVertexShader(vs);
    m_device->SetPixelShader(ps);
    m_device->SetRenderState(D3DRS_ZENABLE, 0);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Bone 0 moves nothing and is red; bone 3 moves by half the width (+1 in clip space) and is green.
    const float palette[8][4] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {}, {}, {}, {}, {1, 0, 0, 0}, {0, 1, 0, 1}};
    // Two registers a bone, from register 8 on. Bone 3 reads its offset from 8 + 6 = 14 and its
    // colour from 15, which are palette rows 6 and 7.
    ASSERT_EQ(m_device->SetVertexShaderConstantF(8, &palette[0][0], 8), D3D_OK);
    // Halves green alone: bone 3's 255 becomes 127.5, read back as 0x80, while bone 0's red keeps
    // its full value.
    const float scale[4] = {1, 0.5f, 1, 1};
    ASSERT_EQ(m_device->SetPixelShaderConstantF(5, scale, 1), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    // A quad on the left quarter of the image, first with bone 0, then with bone 3.
    for (BYTE bone : {BYTE{0}, BYTE{3}}) {
        // Covers columns 0 to 15. Bone 3's shift of 1 in clip space is 32 pixels, so the second
        // quad lands on columns 32 to 47.
        const float x0 = ClipX(-0.5f), x1 = ClipX(15.5f), y0 = ClipY(-0.5f), y1 = ClipY(kHeight - 0.5f);
        const SkinVertex v[4] = {{x0, y0, 0.5f, {bone, 0, 0, 0}},
                                 {x1, y0, 0.5f, {bone, 0, 0, 0}},
                                 {x1, y1, 0.5f, {bone, 0, 0, 0}},
                                 {x0, y1, 0.5f, {bone, 0, 0, 0}}};
        ASSERT_EQ(DrawQuad(v), D3D_OK);
    }
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    // Column 8 lies in the unmoved quad and column 40 in the moved one. Column 24 lies in the gap
    // between them and must keep the clear colour.
    EXPECT_EQ(pixels[10 * kWidth + 8], Argb(0xFF, 0xFF, 0, 0));
    EXPECT_EQ(pixels[10 * kWidth + 40], Argb(0xFF, 0, 0x80, 0));
    EXPECT_EQ(pixels[10 * kWidth + 24], 0u);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
}

TEST_F(ProgramTest, AProgramThatDoesNotCompileIsRefusedWithTheCompilersText) {
    IDirect3DPixelShader9* ps = nullptr;
    std::string errors;
    EXPECT_EQ(m_device->CreatePixelShader("void main() {\n    v3d_Output = undeclared;\n}\n", &ps, &errors),
              D3DERR_INVALIDCALL);
    // A refused program must leave the caller's pointer null, so there is nothing to release.
    EXPECT_EQ(ps, nullptr);
    EXPECT_NE(errors.find("undeclared"), std::string::npos) << errors;
    // Line 2 of the caller's own text, whatever the layer put before it.
    EXPECT_NE(errors.find(":2("), std::string::npos) << errors;

    IDirect3DVertexShader9* vs = nullptr;
    // Emptied so that the last check cannot pass on the text left by the pixel program.
    errors.clear();
    EXPECT_EQ(m_device->CreateVertexShader("void main() { gl_Position = v3d_Position }", &vs, &errors),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(vs, nullptr);
    EXPECT_FALSE(errors.empty());
}

TEST_F(ProgramTest, PixelProgramsSampleTheirNumberedSamplersAndFogFollowsThem) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    // The second texel is white, so sampling the wrong one would be far off the expected colour.
    const D3DCOLOR texels[2] = {Argb(0xFF, 0x20, 0x40, 0x60), Argb(0xFF, 0xFF, 0xFF, 0xFF)};
    // The texture has a single row, so a plain copy needs no regard for the pitch.
    std::memcpy(locked.pBits, texels, sizeof texels);
    texture->UnlockRect(0);
    IDirect3DPixelShader9* ps = Pixel(R"(
uniform sampler2D v3d_Sampler3;
void main() {
    v3d_Output = texture(v3d_Sampler3, v3d_Tex[0].xy);
})");
    ASSERT_TRUE(ps);
    // Bound to stage 3 and not to 0, to show that the number in v3d_Sampler3 picks the stage.
    m_device->SetTexture(3, texture);
    m_device->SetPixelShader(ps);
    PlainStates();
    UseTexVertices();
    // Fixed-function vertices: the quad's eye depth is w = 2 under this projection, so exp(-0.5 * 2).
    D3DMATRIX projection;
    projection.m[0][0] = projection.m[1][1] = projection.m[2][2] = 1;
    // Copies the vertex's z into w, which gives the eye depth of 2 for vertices at z = 2.
    projection.m[2][3] = 1;
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    m_device->SetRenderState(D3DRS_FOGENABLE, 1);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
    // Render states are DWORDs, so the density is passed as the bits of the float; a plain
    // conversion would turn 0.5 into 0.
    m_device->SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(0.5f));
    // With black fog the blend comes down to the program's colour times the fog factor.
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0);
    // Corners at 2 and -2 divided by a w of 2 give 1 and -1, so the quad fills the target. Every
    // corner has the same texture coordinate, and u = 0.25 is the centre of the left texel.
    const TexVertex v[4] = {
        {-2, 2, 2, 0.25f, 0.5f}, {2, 2, 2, 0.25f, 0.5f}, {2, -2, 2, 0.25f, 0.5f}, {-2, -2, 2, 0.25f, 0.5f}};
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    ASSERT_EQ(DrawQuad(v), D3D_OK);
    const D3DCOLOR p = ReadTarget()[16 * kWidth + 32];
    const double f = std::exp(-1.0);
    // exp(-1) is about 0.368, so red 0x20 (32) falls to about 11.8, green 64 to 23.5 and blue 96
    // to 35.3. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x20 * f, 1.0);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x40 * f, 1.0);
    EXPECT_NEAR(int(p & 0xFF), 0x60 * f, 1.0);
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(3, nullptr);
    ps->Release();
    texture->Release();
}

TEST_F(ProgramTest, AVertexProgramFeedsTheFixedFunctionStages) {
    IDirect3DVertexShader9* vs = Vertex(R"(
void main() {
    gl_Position = v3d_Position;
    v3d_Diffuse = vec4(0.25, 0.5, 0.75, 1.0);
})");
    ASSERT_TRUE(vs);
    PlainStates();
    UseColourVertices();
    m_device->SetVertexShader(vs);
    // The second argument of stage 0 is the diffuse colour by default, here the one the program
    // wrote.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    ASSERT_EQ(DrawColourRect(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF), D3D_OK);
    // The vertices are white, so this colour can only come from the program: 0.25, 0.5 and 0.75 of
    // 255 round to 0x40, 0x80 and 0xBF.
    EXPECT_EQ(ReadTarget()[kWidth + 1], Argb(0xFF, 0x40, 0x80, 0xBF));
    m_device->SetVertexShader(nullptr);
    vs->Release();
}

TEST_F(ProgramTest, TheFixedPipelinePlacesAVertexAtTheDepthAProgramGivesItFromTheProductOfItsMatrices) {
    // A quad turned and slanted in depth under a perspective projection, drawn first by a program
    // from the product of world-view and projection in its registers (as the engine's driver hands
    // "worldviewproj" over: world-view times projection summed in order, one row a register), then
    // by the fixed pipeline with the depth test passing only at equal depth: every pixel passes.
    D3DMATRIX world{};
    // Rotations by 0.7 and 0.3 with a translation in the last row give each part of the quad a
    // different depth, so agreement at one constant depth would not be enough.
    const float c = std::cos(0.7f), s = std::sin(0.7f), ct = std::cos(0.3f), st = std::sin(0.3f);
    const float rows[4][4] = {
        {c, s * st, -s * ct, 0}, {0, ct, st, 0}, {s, -c * st, c * ct, 0}, {0.1f, -0.05f, 3.3f, 1}};
    std::memcpy(world.m, rows, sizeof rows);
    D3DMATRIX view{};
    // With an identity view, world alone equals the world-view matrix used in the product below.
    for (int i = 0; i < 4; ++i) view.m[i][i] = 1;
    const float zn = 0.1f, zf = 900.0f;
    D3DMATRIX proj{};
    proj.m[0][0] = 1.7f;
    proj.m[1][1] = 2.3f;
    proj.m[2][2] = zf / (zf - zn);
    proj.m[2][3] = 1;
    proj.m[3][2] = -zn * zf / (zf - zn);
    float registers[4][4];
    // Register r holds column r of the product, so its dot product with the position is component
    // r of the clip position. Register 3 comes out as the third column of world; at the quad's
    // centre it gives w = 3.3.
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            float sum = 0;
            // The order of summation matters: floating-point addition in another order can change
            // the last bit, and the equal-depth pass would then lose pixels.
            for (int j = 0; j < 4; ++j) sum += world.m[k][j] * proj.m[j][r];
            registers[r][k] = sum;
        }
    }
    IDirect3DVertexShader9* vs = Vertex(R"(
void main() {
    gl_Position = vec4(dot(v3d_VsConst[0], v3d_Position), dot(v3d_VsConst[1], v3d_Position),
                       dot(v3d_VsConst[2], v3d_Position), dot(v3d_VsConst[3], v3d_Position));
    v3d_Diffuse = vec4(1.0, 0.0, 0.0, 1.0);
})");
    ASSERT_TRUE(vs);
    PlainStates();
    UseColourVertices();
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &proj);
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, &registers[0][0], 4), D3D_OK);
    m_device->SetRenderState(D3DRS_ZENABLE, 1);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
    // Green in the vertices and red from the program, so each pixel tells which pass wrote it
    // last.
    const ColourVertex quad[4] = {{-1.0f, -0.6f, 0, Argb(0xFF, 0, 0xFF, 0)},
                                  {1.0f, -0.6f, 0, Argb(0xFF, 0, 0xFF, 0)},
                                  {1.0f, 0.6f, 0, Argb(0xFF, 0, 0xFF, 0)},
                                  {-1.0f, 0.6f, 0, Argb(0xFF, 0, 0xFF, 0)}};
    m_device->SetVertexShader(vs);
    ASSERT_EQ(DrawQuad(quad), D3D_OK);
    m_device->SetVertexShader(nullptr);
    // Depth writes are off and the depth buffer is not cleared, so the second pass is compared
    // with just what the program left there.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
    ASSERT_EQ(DrawQuad(quad), D3D_OK);
    int drawn = 0, green = 0;
    for (const D3DCOLOR p : ReadTarget()) {
        // Counts pixels of either colour. One where the depths differ stays red, adding to drawn
        // but not to green.
        drawn += p != 0 ? 1 : 0;
        green += p == Argb(0xFF, 0, 0xFF, 0) ? 1 : 0;
    }
    // Without this lower bound a quad that missed the target would pass, as 0 equals 0.
    EXPECT_GT(drawn, int(kWidth * kHeight) / 8);
    EXPECT_EQ(green, drawn);
    vs->Release();
}

}  // namespace
}  // namespace platform::gpu
