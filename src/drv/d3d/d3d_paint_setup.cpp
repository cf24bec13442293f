// The set-up before a draw: the program or the fixed-function stages, the textures of the samplers,
// the transforms, the material and the clip plane, and the vertex declaration.
//
// The engine's view transform carries the model as well (world-view): the fixed-function pipeline
// gets it as its world matrix under an identity view, so that lights and the clip plane, which the
// renderer gives in camera space, stay where they are.
#include <cstring>

#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/prog_draw.h"

using namespace platform::gpu;

namespace {

constexpr D3DMATRIX kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

bool Same(const D3DMATRIX& a, const D3DMATRIX& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is what skips a repeated set
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const D3DMATERIAL9& a, const D3DMATERIAL9& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is what skips a repeated set
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsZero(const v3d_CUtilVec4<float>& v) {
    return v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0;
}

int Components(v3d_DrvGfxElem type) {
    switch (type) {
        case v3d_DrvGfxElem::Float3: return 3;
        case v3d_DrvGfxElem::Float4: return 4;
        default: return 2;
    }
}

/// The device's texture transform of a stage: the flags from what the matrix does, and the matrix
/// as the device applies it. Two coordinates reach the matrix as (u, v, 1, 0), so the translation
/// moves up to the third row.
DWORD TexTransform(const D3DMATRIX& m, int components, D3DMATRIX& sent) {
    sent = m;
    if (Same(m, kIdentity)) return D3DTTFF_DISABLE;
    if (components == 2) std::memcpy(sent.m[2], m.m[3], sizeof m.m[3]);
    const bool projective = m.m[0][3] != 0 || m.m[1][3] != 0 || m.m[2][3] != 0 || m.m[3][3] != 1;
    if (projective) return D3DTTFF_COUNT4 | D3DTTFF_PROJECTED;
    return static_cast<DWORD>(components);
}

D3DCOLORVALUE Colour(float r, float g, float b, float a) {
    return {r, g, b, a};
}

}  // namespace

D3DMATRIX v3d_CDrvD3dGfxEng::DrawProjection() const {
    D3DMATRIX p = m_transf.projection;
    for (auto& row : p.m) {
        row[0] += row[3] * m_transf.halfPixelX;
        row[1] += row[3] * m_transf.halfPixelY;
    }
    return p;
}

void v3d_CDrvD3dGfxEng::SendFixedTransforms() {
    v3d_CDrvD3dTransforms& t = m_transf;
    if (t.projectionChanged) {
        t.projectionSent = DrawProjection();
        Dx("SetTransform", [&] { return m_device->SetTransform(D3DTS_PROJECTION, &t.projectionSent); });
        t.projectionChanged = false;
    }
    if (t.viewChanged) {
        Dx("SetTransform", [&] { return m_device->SetTransform(D3DTS_WORLD, &t.view); });
        if (!m_geom.draw.viewIsIdentity) {
            Dx("SetTransform", [&] { return m_device->SetTransform(D3DTS_VIEW, &kIdentity); });
            m_geom.draw.viewIsIdentity = true;
        }
        t.viewChanged = false;
    }
    t.changed = false;
}

void v3d_CDrvD3dGfxEng::SendTexTransforms(const v3d_CDrvD3dVertLayout& layout, int stages) {
    v3d_CDrvD3dTransforms& t = m_transf;
    stages = std::min({stages, t.texMatrices.GetCount(), t.texMatricesSent.GetCount()});
    for (int s = 0; s < stages; ++s) {
        D3DMATRIX sent;
        const DWORD flags = TexTransform(t.texMatrices[s], Components(layout.texCoordType[s]), sent);
        if (flags != D3DTTFF_DISABLE && !Same(sent, t.texMatricesSent[s])) {
            t.texMatricesSent[s] = sent;
            const auto state = static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + s);
            Dx("SetTransform", [&] { return m_device->SetTransform(state, &sent); });
        }
        SetStageTexTransfFlags(s, int(flags));
    }
    t.texChanged = false;
}

void v3d_CDrvD3dGfxEng::SendFixedMaterial(bool fromColour) {
    v3d_CDrvD3dLighting& l = m_lighting;
    D3DMATERIAL9 m;
    // A material never set counts as none of the draw's own.
    if (fromColour || l.material[0] == kDrvD3dUnsetF) {
        const v3d_CUtilVec4<float>& c = l.materialColor;
        m.Diffuse = m.Ambient = m.Specular = m.Emissive = Colour(c.x, c.y, c.z, c.w);
        m.Power = 0;
    } else {
        const float* v = l.material;
        const float alpha = v[13];
        m.Ambient = Colour(v[0], v[1], v[2], alpha);
        m.Diffuse = Colour(v[3], v[4], v[5], alpha);
        m.Specular = Colour(v[6], v[7], v[8], 1);
        m.Emissive = Colour(v[9], v[10], v[11], 1);
        m.Power = v[12];
    }
    l.materialChanged = false;
    if (Same(m, l.materialSent)) return;
    l.materialSent = m;
    Dx("SetMaterial", [&] { return m_device->SetMaterial(&m); });
}

void v3d_CDrvD3dGfxEng::PlaceClipPlane(bool clipSpace) {
    v3d_CDrvD3dDrawCaches& draw = m_geom.draw;
    const v3d_CUtilVec4<float>& plane = m_transf.clipPlane;
    if (!m_info.clipPlanes || IsZero(plane)) {
        draw.clipPlaneInClipSpace = false;
        return;
    }
    if (!clipSpace && !draw.clipPlaneInClipSpace) return;
    float values[4] = {plane.x, plane.y, plane.z, plane.w};
    if (clipSpace) {
        // Points of the program's clip space are camera points times the projection; the plane follows
        // with the inverse.
        const D3DMATRIX p = DrawProjection();
        v3d_CUtilMat4x4<float> m;
        std::memcpy(m.m, &p, sizeof m.m);
        const v3d_CUtilVec4<float> moved = m.GetInverse().Mul(plane);
        values[0] = moved.x;
        values[1] = moved.y;
        values[2] = moved.z;
        values[3] = moved.w;
    }
    draw.clipPlaneInClipSpace = clipSpace;
    Dx("SetClipPlane", [&] { return m_device->SetClipPlane(0, values); });
}

void v3d_CDrvD3dGfxEng::SetupFixedFunction(const v3d_CDrvD3dVertLayout& layout) {
    // As many stages as textures are asked for, up to the last one set.
    int stages = 0;
    const int stageLimit = std::min(m_info.stageCount, m_textures.requested.GetCount());
    for (int s = 0; s < stageLimit; ++s)
        if (m_textures.requested[s] != nullptr) stages = s + 1;
    int& enabled = m_textures.enabledFixedStages;
    for (int s = enabled; s < stages; ++s) SetStageOp(s, D3DTOP_MODULATE);
    for (int s = enabled - 1; s >= stages; --s) {
        SetStageOp(s, D3DTOP_DISABLE);
        SetStageTexTransfFlags(s, 0);
        if (s < m_textures.onDevice.GetCount()) m_textures.onDevice[s] = nullptr;
        Dx("SetTexture", [&] { return m_device->SetTexture(DWORD(s), nullptr); });
    }
    enabled = stages;
    ApplyTextures(stages);
    m_textures.changedFixed = false;
    SendTexTransforms(layout, stages);
    SendFixedTransforms();

    // Lit draws take the material; an unlit draw without colours takes the material colour, which
    // only lighting without lights gives: the emissive colour, with the diffuse alpha.
    const bool lit = IsLitByCaller();
    const bool fromColour = !lit && layout.colour < 0;
    v3d_CDrvD3dDrawCaches& draw = m_geom.draw;
    if (fromColour && !(draw.colourLighting && m_rs.lighting)) {
        v3d_CDrvD3dLighting& l = m_lighting;
        for (int i = 0; i < l.lightsEnabled; ++i)
            Dx("LightEnable", [&] { return m_device->LightEnable(DWORD(i), false); });
        l.lightsEnabled = 0;
        SetLighting(true);
        draw.colourLighting = true;
    } else if (!lit && !fromColour) {
        SetLighting(false);
        draw.colourLighting = false;
    }
    if (lit || fromColour) SendFixedMaterial(fromColour);
    SetVertexBlend(0);
    SetNormalizeNormals(lit && layout.normal >= 0);
    PlaceClipPlane(false);
}

void v3d_CDrvD3dGfxEng::EndProgram() {
    if (v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(m_progs.current.Get())) prog->End();
    m_progs.current.Reset();
}

void v3d_CDrvD3dGfxEng::SetupProgram(v3d_CDrvD3dProg* prog, const v3d_CDrvD3dVertLayout& layout) {
    v3d_CDrvD3dProgDraw draw;
    draw.projection = DrawProjection();
    draw.worldView = m_transf.view;
    draw.texMatrices = {m_transf.texMatrices.GetData(), std::size_t(m_transf.texMatrices.GetCount())};
    draw.params = m_progs.params;
    const bool lit = IsLitByCaller();
    if (lit) draw.lights = {m_lighting.lights.GetData(), std::size_t(std::max(m_lighting.lightCount, 0))};
    const v3d_CUtilVec4<float>& c = m_lighting.materialColor;
    draw.materialColor = c;
    const float* v = m_lighting.material;
    if (v[0] == kDrvD3dUnsetF || !lit) {
        draw.material.Diffuse = draw.material.Ambient = draw.material.Specular = draw.material.Emissive =
            Colour(c.x, c.y, c.z, c.w);
    } else {
        draw.material.Ambient = Colour(v[0], v[1], v[2], v[13]);
        draw.material.Diffuse = Colour(v[3], v[4], v[5], v[13]);
        draw.material.Specular = Colour(v[6], v[7], v[8], 1);
        draw.material.Emissive = Colour(v[9], v[10], v[11], 1);
        draw.material.Power = v[12];
    }
    draw.clipPlane = m_transf.clipPlane;
    draw.eye = m_transf.eye;
    if (m_rs.fogOn && m_rs.fogAllowed) {
        draw.fogDensity = m_rs.fogDensity;
        draw.fogColor = m_rs.fogColor;
    }
    draw.skinned = layout.IsSkinned();
    prog->SetDrawInputs(draw);
}

IDirect3DVertexDeclaration9* v3d_CDrvD3dGfxEng::DeclarationOf(const v3d_CDrvD3dVertLayout& layout) {
    v3d_DrvD3dDeclElements elements;
    const int count = v3d_DrvD3dLayoutElements(layout, elements);
    return m_geom.draw.decls.Get(m_device.Get(), elements, count);
}

bool v3d_CDrvD3dGfxEng::BeginDraw(const v3d_CDrvD3dVertLayout& layout, v3d_CDrvD3dProgObj* progObj,
                                  IDirect3DVertexDeclaration9* decl) {
    if (decl == nullptr) decl = DeclarationOf(layout);
    if (decl == nullptr) return false;
    v3d_CDrvD3dProgCtx* ctx = m_progs.ctx.Get();
    v3d_CDrvD3dProg* prog = v3d_CDrvD3dProgObj::GetProg(progObj);
    const bool vertexProg = prog != nullptr && prog->HasVertexProg();
    if (prog == nullptr) {
        EndProgram();
        if (ctx != nullptr) {
            ctx->SetVertexShader(nullptr);
            ctx->SetPixelShader(nullptr);
        }
    } else if (m_progs.current.Get() != progObj) {
        EndProgram();
        m_progs.current = progObj;
    }
    if (!vertexProg) SetupFixedFunction(layout);
    if (prog != nullptr) {
        ApplyTextures(m_info.samplerCount);
        m_textures.changedProg = false;
        if (vertexProg) PlaceClipPlane(true);
        SetupProgram(prog, layout);
        prog->Begin();
    }
    if (ctx != nullptr) {
        ctx->SetVertexDecl(decl);
    } else {
        Dx("SetVertexDeclaration", [&] { return m_device->SetVertexDeclaration(decl); });
    }
    return true;
}

bool v3d_CDrvD3dGfxEng::IsLitByCaller() {
    // Lights set since the material colour's draws switched lighting on are the caller's again.
    if (m_lighting.lightsChanged) {
        m_lighting.lightsChanged = false;
        m_geom.draw.colourLighting = false;
    }
    return m_rs.lighting && !m_geom.draw.colourLighting;
}
