// The fixed-function pipeline: lighting, fog, the alpha test, texture matrices and the clip plane,
// against colours worked out by hand from the device's equations.
#include <bit>
#include <cmath>

#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};

D3DMATRIX Identity() {
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

/// Looking along +z from the origin, 90 degrees each way, depth 1 to 100; w is the eye depth.
D3DMATRIX Perspective() {
    D3DMATRIX m;
    const float n = 1, f = 100;
    m.m[0][0] = 1;
    m.m[1][1] = 1;
    m.m[2][2] = f / (f - n);
    m.m[2][3] = 1;
    m.m[3][2] = -n * f / (f - n);
    return m;
}

D3DCOLORVALUE Rgba(float r, float g, float b, float a = 1) {
    return {r, g, b, a};
}

int Channel(D3DCOLOR c, int shift) {
    return int((c >> shift) & 0xFF);
}

void ExpectColour(D3DCOLOR got, double r, double g, double b, const char* what) {
    EXPECT_NEAR(Channel(got, 16), r * 255, 1.0) << what << " red";
    EXPECT_NEAR(Channel(got, 8), g * 255, 1.0) << what << " green";
    EXPECT_NEAR(Channel(got, 0), b * 255, 1.0) << what << " blue";
}

class FixedFunctionTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const D3DMATRIX identity = Identity();
        const D3DMATRIX projection = Perspective();
        m_device->SetTransform(D3DTS_WORLD, &identity);
        m_device->SetTransform(D3DTS_VIEW, &identity);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // As the driver sets them: material colours, not vertex colours.
        m_device->SetRenderState(D3DRS_COLORVERTEX, 0);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        IDirect3DVertexDeclaration9* decl = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                             {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0}});
        m_device->SetVertexDeclaration(decl);
        decl->Release();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    }

    /// A quad in the plane z = depth from (x0, y0) to (x1, y1) in camera space, all normals n.
    HRESULT DrawLitQuad(float x0, float y0, float x1, float y1, float depth, D3DVECTOR n) {
        const LitVertex v[4] = {{x0, y1, depth, n.x, n.y, n.z},
                                {x1, y1, depth, n.x, n.y, n.z},
                                {x1, y0, depth, n.x, n.y, n.z},
                                {x0, y0, depth, n.x, n.y, n.z}};
        return DrawQuad(v);
    }

    void SetMaterial(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, D3DCOLORVALUE emissive, D3DCOLORVALUE specular,
                     float power) {
        D3DMATERIAL9 material;
        material.Diffuse = diffuse;
        material.Ambient = ambient;
        material.Emissive = emissive;
        material.Specular = specular;
        material.Power = power;
        m_device->SetMaterial(&material);
    }
};

TEST_F(FixedFunctionTest, ALitFoggedAlphaTestedMeshHasTheComputedColours) {
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    light.Diffuse = Rgba(1.0f, 0.5f, 0.25f);
    light.Ambient = Rgba(0.1f, 0.1f, 0.1f);
    m_device->SetLight(0, &light);
    m_device->LightEnable(0, 1);
    m_device->SetRenderState(D3DRS_LIGHTING, 1);
    m_device->SetRenderState(D3DRS_AMBIENT, 0);
    SetMaterial(Rgba(0.8f, 0.6f, 0.4f, 0.6f), Rgba(0.5f, 0.5f, 0.5f), Rgba(0.05f, 0, 0), Rgba(0, 0, 0), 0);
    m_device->SetRenderState(D3DRS_FOGENABLE, 1);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
    m_device->SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(0.1f));
    m_device->SetRenderState(D3DRS_FOGCOLOR, Argb(0, 0, 0, 0xFF));
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    m_device->SetRenderState(D3DRS_ALPHAREF, 150);

    // At depth 5 the screen spans x and y from -5 to 5. The left half faces the light; the right half
    // is turned 60 degrees away from it.
    ASSERT_EQ(DrawLitQuad(-5, -2.5f, 0, 5, 5, {0, 0, -1}), D3D_OK);
    ASSERT_EQ(DrawLitQuad(0, -2.5f, 5, 5, 5, {0.8660254f, 0, -0.5f}), D3D_OK);
    // Below them, material alpha 0.5 gives 128, under the reference: rejected.
    SetMaterial(Rgba(0.8f, 0.6f, 0.4f, 0.5f), Rgba(0.5f, 0.5f, 0.5f), Rgba(0.05f, 0, 0), Rgba(0, 0, 0), 0);
    ASSERT_EQ(DrawLitQuad(-5, -5, 5, -2.5f, 5, {0, 0, -1}), D3D_OK);

    // Colour = emissive + ambient * light ambient + diffuse * light diffuse * (N.L):
    //   left  (N.L = 1):   0.05 + 0.05 + 0.8 = 0.9, 0.05 + 0.3 = 0.35, 0.05 + 0.1 = 0.15
    //   right (N.L = 0.5): 0.05 + 0.05 + 0.4 = 0.5, 0.05 + 0.15 = 0.2, 0.05 + 0.05 = 0.1
    // Fog factor exp(-0.1 * 5) = 0.60653; the result is f * colour + (1 - f) * (0, 0, 1).
    const double f = std::exp(-0.5);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    const D3DCOLOR left = pixels[8 * kWidth + 16];
    const D3DCOLOR right = pixels[8 * kWidth + 48];
    ExpectColour(left, f * 0.9, f * 0.35, f * 0.15 + (1 - f), "left");
    ExpectColour(right, f * 0.5, f * 0.2, f * 0.1 + (1 - f), "right");
    EXPECT_EQ(Channel(left, 24), 153) << "alpha is the diffuse material's";
    EXPECT_EQ(pixels[28 * kWidth + 16], 0u) << "the second mesh was alpha-tested away";
}

TEST_F(FixedFunctionTest, PointLightsAttenuateEndAtTheirRangeAndAddSpecularAfterTexturing) {
    // A triangle around the axis through the light, so that all three vertices are lit alike: radius 2
    // at depth 5, the light at depth 3, so every vertex is sqrt(8) from it.
    const float r = 2;
    const LitVertex v[3] = {
        {0, r, 5, 0, 0, -1}, {r * 0.8660254f, -r * 0.5f, 5, 0, 0, -1}, {-r * 0.8660254f, -r * 0.5f, 5, 0, 0, -1}};
    const WORD indices[] = {0, 1, 2};
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_POINT;
    light.Position = {0, 0, 3};
    light.Diffuse = Rgba(1, 1, 1);
    light.Specular = Rgba(1, 1, 1);
    light.Attenuation2 = 0.25f;
    light.Range = 10;
    m_device->SetLight(0, &light);
    m_device->LightEnable(0, 1);
    m_device->SetRenderState(D3DRS_LIGHTING, 1);
    m_device->SetRenderState(D3DRS_SPECULARENABLE, 1);
    SetMaterial(Rgba(1, 1, 1), Rgba(0, 0, 0), Rgba(0, 0, 0), Rgba(1, 1, 1), 1);
    ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, v, sizeof v[0]),
              D3D_OK);
    // Attenuation 1 / (0.25 * 8) = 0.5; N.L = 2 / sqrt(8). Specular at the top vertex (0, 2, 5): the half
    // vector of L = (0, -2, -2) / sqrt(8) and V = (0, -2, -5) / sqrt(29) has N.H = 0.83481 (power 1).
    const double attenuation = 0.5;
    const double diffuse = attenuation * 2 / std::sqrt(8.0);
    const double lx = 0, ly = -2 / std::sqrt(8.0), lz = -2 / std::sqrt(8.0);
    const double vx = 0, vy = -2 / std::sqrt(29.0), vz = -5 / std::sqrt(29.0);
    const double hl = std::sqrt((lx + vx) * (lx + vx) + (ly + vy) * (ly + vy) + (lz + vz) * (lz + vz));
    const double specular = attenuation * (-(lz + vz) / hl);
    EXPECT_NEAR(specular / attenuation, 0.83481, 1e-4);
    // The centre of the triangle lies at pixel (32, 16).
    ExpectColour(ReadTarget()[16 * kWidth + 32], diffuse + specular, diffuse + specular, diffuse + specular, "lit");

    // Beyond its range the light adds nothing.
    light.Range = 2.5f;
    m_device->SetLight(0, &light);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, Argb(0xFF, 0x80, 0x80, 0x80), 1, 0);
    m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, v, sizeof v[0]);
    ExpectColour(ReadTarget()[16 * kWidth + 32], 0, 0, 0, "out of range");
}

TEST_F(FixedFunctionTest, NormalsKeepTheirLengthUnlessNormalised) {
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    light.Diffuse = Rgba(0.4f, 0.4f, 0.4f);
    m_device->SetLight(0, &light);
    m_device->LightEnable(0, 1);
    m_device->SetRenderState(D3DRS_LIGHTING, 1);
    SetMaterial(Rgba(1, 1, 1), Rgba(0, 0, 0), Rgba(0, 0, 0), Rgba(0, 0, 0), 0);
    // A normal of length 2: N.L is 2 as it stands, 1 normalised.
    DrawLitQuad(-5, -5, 0, 5, 5, {0, 0, -2});
    m_device->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    DrawLitQuad(0, -5, 5, 5, 5, {0, 0, -2});
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    ExpectColour(pixels[16 * kWidth + 16], 0.8, 0.8, 0.8, "as it stands");
    ExpectColour(pixels[16 * kWidth + 48], 0.4, 0.4, 0.4, "normalised");
}

TEST_F(FixedFunctionTest, TheClipPlaneKeepsTheWorldSpaceHalfItFaces) {
    m_device->SetRenderState(D3DRS_LIGHTING, 0);
    const float plane[4] = {1, 0, 0, -1};  // keeps x >= 1
    m_device->SetClipPlane(0, plane);
    m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    ASSERT_EQ(DrawLitQuad(-5, -5, 5, 5, 5, {0, 0, -1}), D3D_OK);
    // x = 1 at depth 5 is 0.2 in clip space, 38.4 on the image, whose pixel centres are whole numbers.
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    EXPECT_EQ(pixels[16 * kWidth + 38], 0u);
    EXPECT_EQ(pixels[16 * kWidth + 39], 0xFFFFFFFFu) << "unlit without colours is white";
    m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    DrawLitQuad(-5, -5, 5, 5, 5, {0, 0, -1});
    EXPECT_EQ(ReadTarget()[16 * kWidth + 2], 0xFFFFFFFFu);
}

/// Texture matrices and the stages, on a 4 by 1 texture of four colours.
class TextureStageTest : public GpuTest {
protected:
    static constexpr D3DCOLOR kTexels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(m_device->CreateTexture(4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture), D3D_OK);
        D3DLOCKED_RECT locked;
        m_texture->LockRect(0, &locked, nullptr, 0);
        std::memcpy(locked.pBits, kTexels, sizeof kTexels);
        m_texture->UnlockRect(0);
        PlainStates();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    }

    void TearDown() override {
        if (m_texture) m_texture->Release();
        GpuTest::TearDown();
    }

    /// A 4 by 4 pixel square at (x, y) whose every vertex has the same coordinates.
    template <class Vertex>
    void DrawSquare(float x, float y, Vertex v) {
        Vertex quad[4] = {v, v, v, v};
        const float xs[4] = {x - 0.5f, x + 3.5f, x + 3.5f, x - 0.5f};
        const float ys[4] = {y - 0.5f, y - 0.5f, y + 3.5f, y + 3.5f};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = ClipX(xs[i]);
            quad[i].y = ClipY(ys[i]);
            quad[i].z = 0.5f;
        }
        ASSERT_EQ(DrawQuad(quad), D3D_OK);
    }

    IDirect3DTexture9* m_texture = nullptr;
};

TEST_F(TextureStageTest, TwoCoordinatesTakeTheTranslationFromTheThirdRow) {
    UseTexVertices();
    m_device->SetTexture(0, m_texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // (u, v) goes in as (u, v, 1, 0): row 2 of the matrix moves it. u 0.125 (texel 0) + 0.5 = texel 2.
    D3DMATRIX m = Identity();
    m.m[2][0] = 0.5f;
    m_device->SetTransform(D3DTS_TEXTURE0, &m);
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    DrawSquare(0, 0, TexVertex{0, 0, 0, 0.125f, 0.5f});
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    DrawSquare(8, 0, TexVertex{0, 0, 0, 0.125f, 0.5f});
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    EXPECT_EQ(pixels[kWidth + 1], kTexels[2]);
    EXPECT_EQ(pixels[kWidth + 9], kTexels[0]);
    m_device->SetTexture(0, nullptr);
}

struct Tex3Vertex {
    float x, y, z;
    float u, v, w;
};

TEST_F(TextureStageTest, ProjectedCoordinatesAreDividedByTheirLast) {
    IDirect3DVertexDeclaration9* decl = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                         {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0}});
    m_device->SetVertexDeclaration(decl);
    decl->Release();
    m_device->SetTexture(0, m_texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    const D3DMATRIX identity = Identity();
    m_device->SetTransform(D3DTS_TEXTURE0, &identity);
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    // (1.25, 0.5, 2) divided by 2 is u 0.625: texel 2.
    DrawSquare(0, 0, Tex3Vertex{0, 0, 0, 1.25f, 0.5f, 2});
    EXPECT_EQ(ReadTarget()[kWidth + 1], kTexels[2]);
    m_device->SetTexture(0, nullptr);
}

TEST_F(TextureStageTest, AStageWithoutItsTexturePassesTheColourOn) {
    UseColourVertices();
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    DrawColourRect(-0.5f, -0.5f, 3.5f, 3.5f, Argb(0xFF, 0x40, 0x80, 0xC0));
    EXPECT_EQ(ReadTarget()[kWidth + 1], Argb(0xFF, 0x40, 0x80, 0xC0));
}

}  // namespace
}  // namespace platform::gpu
