// Turning the stored device states into OpenGL before each draw, and the draws themselves.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gpu/device.h"
#include "platform/gpu/glsl.h"

namespace platform::gpu {

namespace {

// `D3DCMP_ALWAYS` and values outside the enum share the default, so a bad value lets everything
// pass instead of stopping the draw.
GLenum CompareToGl(DWORD func) {
    switch (func) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// The SAT operations stop at the ends of the range and the plain ones wrap: from 255, INCRSAT
// stays at 255 and INCR goes to 0. OpenGL names them the other way round, its plain `GL_INCR`
// being the one that stops.
GLenum StencilOpToGl(DWORD op) {
    switch (op) {
        case D3DSTENCILOP_ZERO: return GL_ZERO;
        case D3DSTENCILOP_REPLACE: return GL_REPLACE;
        case D3DSTENCILOP_INCRSAT: return GL_INCR;
        case D3DSTENCILOP_DECRSAT: return GL_DECR;
        case D3DSTENCILOP_INVERT: return GL_INVERT;
        case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// `D3DBLEND_ONE` and factors without a case of their own give `GL_ONE`.
GLenum BlendToGl(DWORD factor) {
    switch (factor) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

GLint AddressToGl(DWORD address) {
    switch (address) {
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

// OpenGL joins the filter within a level and the one between levels in a single value. Anisotropic
// counts as linear in both places, and without a mip filter only the base level is read.
GLint MinFilterToGl(DWORD min, DWORD mip) {
    const bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
    switch (mip) {
        case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        case D3DTEXF_LINEAR:
        case D3DTEXF_ANISOTROPIC: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        default: return linear ? GL_LINEAR : GL_NEAREST;
    }
}

// The colour is packed as alpha, red, green, blue from the top byte down, and goes out as red,
// green, blue, alpha. 0x80FF4000 becomes 1.0, 0.251, 0.0, 0.502.
void ColourToFloats(D3DCOLOR c, float* out) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

void CopyColour(const D3DCOLORVALUE& c, float* out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Vectors are rows here, so the product applies `a` first and `b` second; swapping the arguments
// changes the result.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

D3DMATRIX Transposed(const D3DMATRIX& m) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

/// The inverse transpose of the upper 3 by 3; zero when it has no inverse.
D3DMATRIX NormalMatrix(const D3DMATRIX& m) {
    const auto& a = m.m;
    // The nine cofactors, signs already worked in by the order of the products. For a scale of 2,
    // 1, 1 they are 1, 2, 2 on the diagonal and the determinant is 2, so the result is 0.5, 1, 1:
    // normals shrink along the axis that was stretched.
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float c10 = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    const float c11 = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    const float c12 = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    const float c20 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    const float c21 = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    const float c22 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    // Expanded along the first row, which reuses the cofactors found above.
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    D3DMATRIX r;
    r.m[3][3] = 1;
    // A matrix that flattens space, such as a scale of 0 on one axis, ends here before the
    // division.
    if (det == 0) return r;
    const float inv = 1.0f / det;
    // The cofactor matrix divided by the determinant is the inverse transpose.
    const float cof[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = cof[i][j] * inv;
    }
    return r;
}

// Row 3 holds the translation and is added for a point. The result is not divided by w, so `m`
// must be without perspective, as a view matrix is.
void TransformPoint(const D3DVECTOR& p, const D3DMATRIX& m, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    out[3] = 1;
}

// Leaves out the translation row: a direction does not change when the eye moves. The length is
// not normalised here.
void TransformDirection(const D3DVECTOR& d, const D3DMATRIX& m, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = d.x * m.m[0][j] + d.y * m.m[1][j] + d.z * m.m[2][j];
    out[3] = 0;
}

// The device interface counts primitives and OpenGL counts indices. Four triangles need 12 indices
// as a list but 6 as a strip or fan, where each triangle after the first adds one. An unknown type
// gives 0 indices, which draws nothing.
GLenum PrimitiveToGl(D3DPRIMITIVETYPE type, UINT count, GLsizei& indices) {
    switch (type) {
        case D3DPT_POINTLIST: indices = GLsizei(count); return GL_POINTS;
        case D3DPT_LINELIST: indices = GLsizei(count * 2); return GL_LINES;
        case D3DPT_LINESTRIP: indices = GLsizei(count + 1); return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST: indices = GLsizei(count * 3); return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: indices = GLsizei(count + 2); return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: indices = GLsizei(count + 2); return GL_TRIANGLE_FAN;
        default: indices = 0; return GL_POINTS;
    }
}

// The kind goes into the pixel key because a shader needs a different sampler type for each; an
// empty stage has a kind of its own.
TextureKind KindOf(const TextureStorage* storage) {
    if (!storage) return TextureKind::None;
    switch (storage->GetType()) {
        case D3DRTYPE_CUBETEXTURE: return TextureKind::Cube;
        case D3DRTYPE_VOLUMETEXTURE: return TextureKind::Volume;
        default: return TextureKind::Flat;
    }
}

}  // namespace

void GlDevice::ApplyTargets() {
    // Looking up the pair is the costly part and waits for a change of target. Viewport and depth
    // range go to the mirror at each call, which drops what is the same.
    if (m_targetsDirty) {
        m_targetFbo = FramebufferFor(m_target, m_depth);
        m_targetsDirty = false;
    }
    // 0 is never bound, as it names the window's own frame buffer; `Prepare` sees the 0 and gives
    // the draw up.
    if (m_targetFbo) m_mirror.BindDrawFramebuffer(m_targetFbo);
    // Y is passed on without turning it over, since the picture is put upright when it is
    // presented.
    m_mirror.SetViewport({GLint(m_viewport.X), GLint(m_viewport.Y), GLint(m_viewport.Width), GLint(m_viewport.Height)});
    m_mirror.SetDepthRange(m_viewport.MinZ, m_viewport.MaxZ);
}

void GlDevice::ApplyRaster() {
    const auto& rs = m_renderStates;
    const bool hasDepth = m_depth != nullptr;
    const bool depthTest = hasDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    m_mirror.SetDepthTest(depthTest);
    // With the test off OpenGL writes no depth either, so function and write mask can keep their
    // old values until it is on again.
    if (depthTest) {
        m_mirror.SetDepthFunc(CompareToGl(rs[D3DRS_ZFUNC]));
        m_mirror.SetDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    }
    const bool stencil = hasDepth && rs[D3DRS_STENCILENABLE] != 0;
    m_mirror.SetStencilTest(stencil);
    // Skipped while the test is off, because the stencil buffer is then neither read nor written.
    if (stencil) {
        // The reference is kept to the 8 stencil bits: OpenGL would clamp a larger one, -1 to 0.
        const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
        // The read mask and the reference serve both sides; only functions and operations differ
        // between front and back.
        const GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
        const GlStencilSide front{CompareToGl(rs[D3DRS_STENCILFUNC]),
                                  ref,
                                  mask,
                                  StencilOpToGl(rs[D3DRS_STENCILFAIL]),
                                  StencilOpToGl(rs[D3DRS_STENCILZFAIL]),
                                  StencilOpToGl(rs[D3DRS_STENCILPASS])};
        // Clockwise faces are OpenGL's front faces here (see the mirror), so the second set is the back's.
        const GlStencilSide back = rs[D3DRS_TWOSIDEDSTENCILMODE]
                                       ? GlStencilSide{CompareToGl(rs[D3DRS_CCW_STENCILFUNC]),
                                                       ref,
                                                       mask,
                                                       StencilOpToGl(rs[D3DRS_CCW_STENCILFAIL]),
                                                       StencilOpToGl(rs[D3DRS_CCW_STENCILZFAIL]),
                                                       StencilOpToGl(rs[D3DRS_CCW_STENCILPASS])}
                                       : front;
        m_mirror.SetStencil(front, back);
        m_mirror.SetStencilWriteMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
    }
    const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    m_mirror.SetBlend(blend);
    if (blend) m_mirror.SetBlendFunc(BlendToGl(rs[D3DRS_SRCBLEND]), BlendToGl(rs[D3DRS_DESTBLEND]));
    // The low four bits stand for red, green, blue and alpha, so 0xF writes the whole pixel and
    // 0x7 leaves alpha as it is.
    m_mirror.SetColorMask(static_cast<std::uint8_t>(rs[D3DRS_COLORWRITEENABLE] & 0xF));
    // The state names the winding to drop, and clockwise is the front here: `D3DCULL_CCW`
    // therefore culls OpenGL's back faces. With culling off the face passed along has no effect.
    switch (rs[D3DRS_CULLMODE]) {
        case D3DCULL_CW: m_mirror.SetCull(true, GL_FRONT); break;
        case D3DCULL_CCW: m_mirror.SetCull(true, GL_BACK); break;
        default: m_mirror.SetCull(false, GL_BACK); break;
    }
    switch (rs[D3DRS_FILLMODE]) {
        case D3DFILL_POINT: m_mirror.SetPolygonMode(GL_POINT); break;
        case D3DFILL_WIREFRAME: m_mirror.SetPolygonMode(GL_LINE); break;
        default: m_mirror.SetPolygonMode(GL_FILL); break;
    }
    m_mirror.SetClipDistance((rs[D3DRS_CLIPPLANEENABLE] & 1) != 0);
    m_mirror.SetMultisample(rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
    // A draw is limited by the viewport alone, so a scissor box switched on for other work must
    // not stay in force.
    m_mirror.SetScissor(false, {});
}

VertexKey GlDevice::MakeVertexKey(const GlDeclaration& decl) const {
    VertexKey key;
    const auto& rs = m_renderStates;
    // Recorded for each of the 8 sets, because the generated shader has to declare an input of the
    // right width.
    for (int set = 0; set < 8; ++set) key.texCoordSize[set] = static_cast<std::uint8_t>(decl.TexCoordSize(set));
    // Without a pixel program only the stages that draw read coordinates.
    int outputs = 8;
    // The first stage whose colour operation is `D3DTOP_DISABLE` ends the chain: with stages 0 and
    // 1 in use and 2 disabled, `outputs` is 2. A pixel shader may read any coordinates, so with
    // one set all 8 are produced.
    if (!m_pixelShader) {
        outputs = 0;
        while (outputs < kStageCount && m_stageStates[outputs][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++outputs;
    }
    for (int i = 0; i < 8; ++i) {
        // The low half is the number of the coordinate set; the high half holds flags for
        // generated coordinates and is masked away.
        const DWORD index = m_stageStates[i][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        // 8 is one past the last set and means no set, for outputs beyond the chain and for
        // indices out of range.
        key.outputSet[i] = i < outputs && index < 8 ? static_cast<std::uint8_t>(index) : 8;
        // The low byte is the number of coordinates to transform; the projection flag lies above
        // it. A count over 4 is treated as 0, no transform.
        const DWORD count = m_stageStates[i][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        key.outputTransform[i] = i < outputs && count <= 4 ? static_cast<std::uint8_t>(count) : 0;
    }
    key.hasNormal = decl.Has(kLocNormal);
    key.hasColor0 = decl.Has(kLocColor0);
    key.hasColor1 = decl.Has(kLocColor1);
    key.lighting = rs[D3DRS_LIGHTING] != 0;
    // Filled in only with lighting on. With it off, two keys that differ merely in, say,
    // `D3DRS_LOCALVIEWER` stay equal and share one program.
    if (key.lighting) {
        key.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
        key.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
        key.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
        key.diffuseSource = static_cast<std::uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
        key.specularSource = static_cast<std::uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE]);
        key.ambientSource = static_cast<std::uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE]);
        key.emissiveSource = static_cast<std::uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
        for (int i = 0; i < kLightCount; ++i) {
            // Enabled lights are packed in index order: with lights 1 and 4 on, entry 0 is the
            // type of light 1 and entry 1 that of light 4. `FillLighting` packs their data the
            // same way, and the two must agree or a light is computed as the wrong type.
            if (m_lightEnabled[i]) key.lightType[key.lightCount++] = static_cast<std::uint8_t>(m_lights[i].Type);
        }
    }
    return key;
}

PixelKey GlDevice::MakePixelKey() const {
    PixelKey key;
    for (int s = 0; s < kStageCount; ++s) {
        const auto& st = m_stageStates[s];
        // States of stages behind the first disabled one stay out of the key, so leftovers there
        // cannot lead to a second program that draws the same.
        if (st[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        auto op = [](DWORD value) {
            // Operations numbered above `D3DTOP_MODULATE` enter the key as `D3DTOP_MODULATE`, so
            // the shader generator meets none beyond it.
            return static_cast<std::uint8_t>(value <= D3DTOP_MODULATE ? value : D3DTOP_MODULATE);
        };
        PixelStageKey& k = key.stages[s];
        k.colorOp = op(st[D3DTSS_COLOROP]);
        k.colorArg1 = static_cast<std::uint8_t>(st[D3DTSS_COLORARG1] & D3DTA_SELECTMASK);
        k.colorArg2 = static_cast<std::uint8_t>(st[D3DTSS_COLORARG2] & D3DTA_SELECTMASK);
        k.alphaOp = op(st[D3DTSS_ALPHAOP]);
        k.alphaArg1 = static_cast<std::uint8_t>(st[D3DTSS_ALPHAARG1] & D3DTA_SELECTMASK);
        k.alphaArg2 = static_cast<std::uint8_t>(st[D3DTSS_ALPHAARG2] & D3DTA_SELECTMASK);
        k.texture = KindOf(m_textureStorage[s]);
        const DWORD flags = st[D3DTSS_TEXTURETRANSFORMFLAGS];
        // Dividing by the last coordinate needs to know which one that is. With the projected flag
        // and a count of 3, flags 0x103, this gives 3; larger counts are held to 4.
        if (flags & D3DTTFF_PROJECTED) k.projectCount = static_cast<std::uint8_t>(std::min<DWORD>(flags & 0xFF, 4));
        key.stageCount = static_cast<std::uint8_t>(s + 1);
    }
    key.specular = m_renderStates[D3DRS_SPECULARENABLE] != 0;
    return key;
}

bool GlDevice::ApplyProgram() {
    // The key is rebuilt only after a change; otherwise the last program is used again without a
    // lookup.
    if (m_programDirty || !m_program) {
        ProgramKey key;
        // A shader given by the caller is known by its serial, a generated one by the states it is
        // made from. Each half of the key is decided separately, so a caller's vertex shader can
        // run with a generated pixel stage.
        if (m_vertexShader) {
            key.vertexSerial = m_vertexShader->GetSerial();
        } else {
            // Relies on `Prepare` having refused a missing declaration before this point.
            key.vertex = MakeVertexKey(*m_declaration.Get());
        }
        if (m_pixelShader) {
            key.pixelSerial = m_pixelShader->GetSerial();
        } else {
            key.pixel = MakePixelKey();
        }
        // The address of the cache's entry is kept, not a copy. A shader name of 0 stands for a
        // stage the cache has to generate.
        m_program = &m_programs.Get(key, m_vertexShader ? m_vertexShader->GetShader() : 0,
                                    m_pixelShader ? m_pixelShader->GetShader() : 0, m_mirror);
        m_programDirty = false;
    }
    // A program that failed to link stays the current one, so later draws with the same states
    // fail here at once, without another attempt, until a state change asks for a new key.
    if (!m_program->linked) return false;
    m_mirror.UseProgram(m_program->program);
    return true;
}

// Each block is filled afresh and stored against what it held, so that a state set again to the
// same effect sends nothing.
void GlDevice::FillTransforms() {
    // A row vector meets world first, then view, then projection. Transposed, the columns of the
    // full product become rows, so clip x is the dot product of the position with row 0.
    const D3DMATRIX worldView = Multiply(m_world, m_view);
    m_transformBlock.StoreValue(offsetof(TransformBlockData, world), m_world);
    m_transformBlock.StoreValue(offsetof(TransformBlockData, worldView), worldView);
    // Taken from world and view together, which puts normals in eye space, where the lights are as
    // well.
    m_transformBlock.StoreValue(offsetof(TransformBlockData, normal), NormalMatrix(worldView));
    // Summed in the order the driver forms a program's "worldviewproj", so that the two agree exactly.
    m_transformBlock.StoreValue(offsetof(TransformBlockData, worldViewProjRows),
                                Transposed(Multiply(worldView, m_projection)));
}

void GlDevice::FillLighting() {
    // Zeroed first, so that slots without a light hold the same bytes at each fill and `Store`
    // finds no false difference.
    LightingBlockData filled{};
    LightingBlockData* block = &filled;
    CopyColour(m_material.Diffuse, block->matDiffuse);
    CopyColour(m_material.Ambient, block->matAmbient);
    CopyColour(m_material.Specular, block->matSpecular);
    CopyColour(m_material.Emissive, block->matEmissive);
    block->matPower[0] = m_material.Power;
    ColourToFloats(m_renderStates[D3DRS_AMBIENT], block->globalAmbient);
    // Counts enabled lights while `i` runs over all of them, which closes the gaps: the shader
    // reads slots from 0 up to the light count in its key.
    int slot = 0;
    for (int i = 0; i < kLightCount; ++i) {
        if (!m_lightEnabled[i]) continue;
        const D3DLIGHT9& light = m_lights[i];
        CopyColour(light.Diffuse, block->lightDiffuse[slot]);
        CopyColour(light.Specular, block->lightSpecular[slot]);
        CopyColour(light.Ambient, block->lightAmbient[slot]);
        // Moved into eye space by the view matrix alone, since lights are given in world
        // coordinates.
        TransformPoint(light.Position, m_view, block->lightPosition[slot]);
        TransformDirection(light.Direction, m_view, block->lightDirection[slot]);
        block->lightAttenuation[slot][0] = light.Attenuation0;
        block->lightAttenuation[slot][1] = light.Attenuation1;
        block->lightAttenuation[slot][2] = light.Attenuation2;
        // The range travels as the fourth number beside the three attenuation factors.
        block->lightAttenuation[slot][3] = light.Range;
        // Theta and Phi are full cone angles, while a shader compares against the angle from the
        // axis, hence the halves. A Phi of 60 degrees is stored as the cosine of 30, about 0.866;
        // taking it here saves doing so for each vertex.
        block->lightSpot[slot][0] = std::cos(light.Theta / 2);
        block->lightSpot[slot][1] = std::cos(light.Phi / 2);
        block->lightSpot[slot][2] = light.Falloff;
        ++slot;
    }
    m_lightingBlock.StoreValue(0, filled);
}

void GlDevice::FillCommon() {
    const auto& rs = m_renderStates;
    CommonBlockData filled{};
    CommonBlockData* block = &filled;
    // Half a pixel in clip units: the viewport spans 2 units, so at a width of 640 a pixel is
    // 2/640 and half of it 1/640. The device interface puts pixel centres on whole numbers and
    // OpenGL on halves, which this distance makes up for.
    block->pixelOffset[0] = 1.0f / static_cast<float>(m_viewport.Width);
    block->pixelOffset[1] = 1.0f / static_cast<float>(m_viewport.Height);
    std::copy(m_clipPlane.begin(), m_clipPlane.end(), block->clipPlane);
    ColourToFloats(rs[D3DRS_FOGCOLOR], block->fogColor);
    // Render states are DWORDs, and these three carry the bits of a float: 0x3F800000 is 1.0. A
    // numeric cast would give about a billion instead.
    block->fogParams[0] = std::bit_cast<float>(rs[D3DRS_FOGDENSITY]);
    block->fogParams[1] = std::bit_cast<float>(rs[D3DRS_FOGSTART]);
    block->fogParams[2] = std::bit_cast<float>(rs[D3DRS_FOGEND]);
    // A perspective projection puts the eye depth into w; fog then uses it.
    block->fogParams[3] = m_projection.m[2][3] != 0 ? 1.0f : 0.0f;
    // Table fog wins over vertex fog when both modes are set, and with fog disabled the mode stays
    // 0 whatever they say.
    DWORD fogMode = 0;
    if (rs[D3DRS_FOGENABLE])
        fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    block->pixelInts[0] = fogMode <= D3DFOG_LINEAR ? static_cast<std::int32_t>(fogMode) : 0;
    // A disabled alpha test is passed as the comparison that always succeeds, so the shader needs
    // no separate switch.
    block->pixelInts[1] =
        static_cast<std::int32_t>(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : DWORD{D3DCMP_ALWAYS});
    block->pixelInts[2] = static_cast<std::int32_t>(rs[D3DRS_ALPHAREF] & 0xFF);
    block->pixelInts[3] = (rs[D3DRS_CLIPPLANEENABLE] & 1) ? 1 : 0;
    m_commonBlock.StoreValue(0, filled);
}

void GlDevice::ApplyUniforms() {
    if (m_transformsDirty) FillTransforms();
    if (m_lightingDirty) FillLighting();
    if (m_commonDirty) FillCommon();
    // Cleared once the blocks hold the new values; sending is tracked by each block's own dirty
    // range.
    m_transformsDirty = m_lightingDirty = m_commonDirty = false;
    m_commonBlock.Upload(m_mirror);
    m_transformBlock.Upload(m_mirror);
    m_lightingBlock.Upload(m_mirror);
    // The two constant blocks have no flag here, since no states are gathered for them at this
    // point.
    m_vsConstBlock.Upload(m_mirror);
    m_psConstBlock.Upload(m_mirror);
}

void GlDevice::ApplyTextures() {
    // Visits the set bits from the lowest up, and `bits & (bits - 1)` removes the one just
    // handled: 1010 in binary gives sampler 1, then 3, then ends.
    for (std::uint32_t bits = m_texturesDirty; bits; bits &= bits - 1) {
        const int s = std::countr_zero(bits);
        const TextureStorage* storage = m_textureStorage[s];
        if (storage) {
            m_mirror.BindTexture(s, storage->GetTarget(), storage->GetName());
        } else {
            // An empty sampler has its binding cleared, so a texture from an earlier draw cannot
            // show through.
            m_mirror.BindTexture(s, GL_TEXTURE_2D, 0);
        }
    }
    m_texturesDirty = 0;
    // Kept apart from the texture bits, since changing a texture leaves the sampler's settings
    // alone and the other way round.
    for (std::uint32_t bits = m_samplersDirty; bits; bits &= bits - 1) {
        const int s = std::countr_zero(bits);
        const auto& st = m_samplerStates[s];
        SamplerShadow& shadow = m_samplerShadows[s];
        const GLuint sampler = m_samplerObjects[s];
        // Sends a parameter only when it differs from the shadow. These calls go to OpenGL
        // directly, so the shadow is the one record of what a sampler object holds.
        auto set = [sampler](GLint& current, GLenum name, GLint value) {
            if (current == value) return;
            current = value;
            V3D_GL(glSamplerParameteri(sampler, name, value));
        };
        set(shadow.minFilter, GL_TEXTURE_MIN_FILTER, MinFilterToGl(st[D3DSAMP_MINFILTER], st[D3DSAMP_MIPFILTER]));
        set(shadow.magFilter, GL_TEXTURE_MAG_FILTER, st[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
        set(shadow.wrapS, GL_TEXTURE_WRAP_S, AddressToGl(st[D3DSAMP_ADDRESSU]));
        set(shadow.wrapT, GL_TEXTURE_WRAP_T, AddressToGl(st[D3DSAMP_ADDRESSV]));
        set(shadow.wrapR, GL_TEXTURE_WRAP_R, AddressToGl(st[D3DSAMP_ADDRESSW]));
        // The state holds the bits of a float, as the fog values do.
        const float bias = std::bit_cast<float>(st[D3DSAMP_MIPMAPLODBIAS]);
        if (shadow.lodBias != bias) {
            shadow.lodBias = bias;
            V3D_GL(glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bias));
        }
    }
    m_samplersDirty = 0;
}

void GlDevice::ApplyAttributes(GLuint upBuffer, std::uintptr_t upOffset, UINT upStride) {
    const std::vector<DeclAttrib>& attribs = m_declaration->GetAttribs();
    // The attributes of a stream share its binding point unless one lies further into the vertex
    // than any implementation takes, or a stride of 0 packs each attribute's values on their own;
    // then each location has the point of its own number.
    const bool byStream = std::all_of(attribs.begin(), attribs.end(), [&](const DeclAttrib& a) {
        // Stream 0 takes the stride of the caller's memory in a draw from memory, so a stride left
        // in `m_streams[0]` has no say there.
        const UINT stride = a.stream == 0 && upBuffer ? upStride : m_streams[a.stream].stride;
        return a.offset <= kMaxRelativeOffset && stride != 0;
    });
    // Gathers one bit for each location given a buffer, to be compared with the last draw's set
    // below.
    std::uint32_t fed = 0;
    for (const DeclAttrib& a : attribs) {
        GlAttrib attrib;
        // `offset` is the full distance from the start of the buffer in both layouts, and
        // `relativeOffset` the part that lies within the vertex. Stream offset 64 and attribute
        // offset 12 give 76 and 12 with a shared binding point, 76 and 0 with one of its own.
        attrib.binding = byStream ? a.stream : GLuint(a.location);
        attrib.relativeOffset = byStream ? a.offset : 0;
        if (a.stream == 0 && upBuffer) {
            attrib.buffer = upBuffer;
            attrib.stride = static_cast<GLsizei>(upStride);
            attrib.offset = upOffset + a.offset;
        } else {
            const StreamSource& stream = m_streams[a.stream];
            // A declared stream with no buffer set leaves its location out of `fed`, so the loop
            // at the end disables it if the last draw used it. Reading through an old binding is
            // avoided that way.
            if (!stream.buffer) continue;
            attrib.buffer = stream.buffer->GetStorage().GetName();
            attrib.stride = static_cast<GLsizei>(stream.stride);
            attrib.offset = std::uintptr_t{stream.offset} + a.offset;
        }
        attrib.enabled = true;
        switch (a.type) {
            case D3DDECLTYPE_FLOAT1: attrib.size = 1; break;
            case D3DDECLTYPE_FLOAT2: attrib.size = 2; break;
            case D3DDECLTYPE_FLOAT3: attrib.size = 3; break;
            case D3DDECLTYPE_FLOAT4: attrib.size = 4; break;
            case D3DDECLTYPE_D3DCOLOR:
                // Bytes blue, green, red, alpha in memory, read as red, green, blue, alpha.
                attrib.size = GL_BGRA;
                // OpenGL takes the `GL_BGRA` order only together with a normalised type such as
                // this one, so the three settings belong together.
                attrib.type = GL_UNSIGNED_BYTE;
                attrib.normalized = GL_TRUE;
                break;
            default:
                attrib.size = 4;
                attrib.type = GL_UNSIGNED_BYTE;
                break;
        }
        m_mirror.SetAttrib(a.location, attrib);
        fed |= 1u << a.location;
    }
    // Locations the last draw read from and this one does not.
    for (std::uint32_t bits = m_fedAttribs & ~fed; bits; bits &= bits - 1) {
        m_mirror.SetAttrib(std::countr_zero(bits), GlAttrib{});
    }
    m_fedAttribs = fed;
    m_attributesDirty = false;
}

// Brings OpenGL to the stored states, and false means nothing may be drawn. Vertex attributes are
// left to the callers, because a draw from memory feeds stream 0 from another buffer than an
// ordinary one.
bool GlDevice::Prepare() {
    // Comes first, as the key for a generated vertex stage reads the declaration through this
    // pointer.
    if (!m_declaration) return false;
    MakeCurrent();
    ApplyTargets();
    // Stops before a program is looked up or built for a draw that has no complete frame buffer to
    // go to.
    if (!m_targetFbo) return false;
    ApplyRaster();
    // A failure here leaves the uniform and texture flags set, so nothing is lost for the next
    // draw that succeeds.
    if (!ApplyProgram()) return false;
    ApplyUniforms();
    ApplyTextures();
    return true;
}

// Expects `Prepare`, the attributes and the element buffer to be done. `baseVertex` is added to
// each index after it is read, and may be negative.
void GlDevice::DrawPrepared(D3DPRIMITIVETYPE type, UINT primitiveCount, D3DFORMAT indexFormat,
                            std::uintptr_t indexOffset, INT baseVertex) {
    GLsizei count = 0;
    const GLenum mode = PrimitiveToGl(type, primitiveCount, count);
    const GLenum indexType = indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // With an element buffer bound, OpenGL takes the pointer argument as a byte offset into that
    // buffer, which is why a number is cast here.
    V3D_GL(glDrawElementsBaseVertex(mode, count, indexType, reinterpret_cast<const void*>(indexOffset), baseVertex));
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT, UINT, UINT StartIndex,
                                       UINT PrimitiveCount) {
    // The range test relies on the primitive types being numbered without gaps from point list to
    // triangle fan.
    if (!m_indices || Type < D3DPT_POINTLIST || Type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    // An empty draw succeeds without touching OpenGL, even if the states could not be drawn with;
    // the dirty flags wait for the next one.
    if (PrimitiveCount == 0) return D3D_OK;
    if (!Prepare()) return D3DERR_INVALIDCALL;
    // Zero for the buffer means that stream 0 too is read from the stream set on the device.
    if (m_attributesDirty) ApplyAttributes(0, 0, 0);
    m_mirror.BindElementBuffer(m_indices->GetStorage().GetName());
    // The start is given in indices and OpenGL wants bytes: index 6 lies at byte 12 with 16-bit
    // indices and at byte 24 with 32-bit ones.
    const std::size_t indexSize = m_indices->GetFormat() == D3DFMT_INDEX32 ? 4 : 2;
    DrawPrepared(Type, PrimitiveCount, m_indices->GetFormat(), StartIndex * indexSize, BaseVertexIndex);
    return D3D_OK;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                         UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                         const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    // A refusal here leaves the device as it was; from this point on, stream 0 and the indices are
    // given up whatever the outcome.
    if (!pIndexData || !pVertexStreamZeroData || VertexStreamZeroStride == 0 || NumVertices == 0 ||
        (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32) || PrimitiveType < D3DPT_POINTLIST ||
        PrimitiveType > D3DPT_TRIANGLEFAN) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    if (PrimitiveCount > 0 && Prepare()) {
        GLsizei count = 0;
        // Called for the index count alone, to know how many bytes to copy; `DrawPrepared` works
        // out the mode again.
        PrimitiveToGl(PrimitiveType, PrimitiveCount, count);
        const std::size_t indexSize = IndexDataFormat == D3DFMT_INDEX32 ? 4 : 2;
        const auto* vertices = static_cast<const std::uint8_t*>(pVertexStreamZeroData);
        // Only the vertices in use are copied. With a lowest index of 10, 4 vertices and a stride
        // of 32, that is 128 bytes from byte 320 on; index 10 then has to find the first copied
        // vertex, so the draw passes a base of -10.
        const std::uintptr_t vertexOffset =
            m_upVertices->Write(m_mirror, {vertices + std::size_t{MinVertexIndex} * VertexStreamZeroStride,
                                           std::size_t{NumVertices} * VertexStreamZeroStride});
        const std::uintptr_t indexOffset = m_upIndices->Write(
            m_mirror, {static_cast<const std::uint8_t*>(pIndexData), std::size_t(count) * indexSize});
        // Done at each draw from memory, whatever the dirty flag says, because the place of the
        // copy differs from draw to draw.
        ApplyAttributes(m_upVertices->GetName(), vertexOffset, VertexStreamZeroStride);
        m_mirror.BindElementBuffer(m_upIndices->GetName());
        // The copy starts at the lowest vertex the indices use.
        DrawPrepared(PrimitiveType, PrimitiveCount, IndexDataFormat, indexOffset, -static_cast<INT>(MinVertexIndex));
    } else if (PrimitiveCount > 0) {
        result = D3DERR_INVALIDCALL;
    }
    // The device interface leaves stream 0 and the indices unset after a draw from memory, so a
    // caller has to set them again. This holds for an empty or failed draw as well.
    m_streams[0] = StreamSource{};
    m_indices = nullptr;
    // `ApplyAttributes` cleared the flag while the attributes point into the copied vertices.
    // Without setting it again, the next ordinary draw would read those instead of its own
    // streams.
    m_attributesDirty = true;
    return result;
}

}  // namespace platform::gpu
