// The render-state setters: each translates the engine's value through its table, keeps it in the
// shadow and calls the device only on a change. Transforms, the clip plane and the material are
// recorded for the drawing.
#include <algorithm>
#include <bit>
#include <cmath>

#include "drv/d3d/gfx_eng.h"

using namespace platform::gpu;

namespace {

// These tables are indexed by the integer value of the engine's enums, so the order of the entries
// must follow the order of the enumerators.
constexpr DWORD kCullTable[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
// "Never" comes first and "always" last, with the functions that really compare between them.
// SetAlphaTest relies on that range when it decides whether to send the reference.
constexpr DWORD kCompareTable[] = {D3DCMP_NEVER,   D3DCMP_EQUAL,        D3DCMP_LESS,     D3DCMP_LESSEQUAL,
                                   D3DCMP_GREATER, D3DCMP_GREATEREQUAL, D3DCMP_NOTEQUAL, D3DCMP_ALWAYS};
constexpr DWORD kStencilOpTable[] = {D3DSTENCILOP_KEEP,   D3DSTENCILOP_ZERO,    D3DSTENCILOP_REPLACE,
                                     D3DSTENCILOP_INVERT, D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT,
                                     D3DSTENCILOP_INCR,   D3DSTENCILOP_DECR};
constexpr DWORD kBlendTable[] = {D3DBLEND_ZERO,      D3DBLEND_ONE,         D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,
                                 D3DBLEND_SRCCOLOR,  D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA,
                                 D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR};
// Read together with kMipTable at the same index: entry 4 is point sampling inside a level with
// linear blending between levels, entry 1 is linear with no mip levels at all.
constexpr DWORD kMinMagTable[] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT,      D3DTEXF_LINEAR,
                                  D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC};
constexpr DWORD kMipTable[] = {D3DTEXF_NONE,   D3DTEXF_NONE,   D3DTEXF_POINT, D3DTEXF_POINT,
                               D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR};
constexpr DWORD kFillTable[] = {D3DFILL_SOLID, D3DFILL_WIREFRAME, D3DFILL_POINT};
// The index is the number of weights, from 0 for no blending to 3.
constexpr DWORD kVertexBlendTable[] = {D3DVBF_DISABLE, D3DVBF_1WEIGHTS, D3DVBF_2WEIGHTS, D3DVBF_3WEIGHTS};

// The array's size is deduced from the argument, so a table can grow without a change here.
// Negative values fail too, which keeps an unset or foreign value from reading outside the table.
template <std::size_t N>
bool InTable(const DWORD (&)[N], int value) {
    return value >= 0 && value < static_cast<int>(N);
}

constexpr int kMaskAlpha = 0x8;
constexpr int kMaskColour = 0x7;
constexpr int kMaskAll = 0xF;

/// Each component times 255, rounded to the nearest integer; only its low 8 bits are kept.
DWORD Byte(float value) {
    return DWORD(std::lround(value * 255.0f)) & 0xFF;
}

// Takes alpha first, while the engine's colour vectors hold it last in w. For example (1, 0.5, 0,
// 0) packs to 0xFF800000, since 0.5 * 255 = 127.5 rounds up to 128.
D3DCOLOR PackColour(float a, float r, float g, float b) {
    return (Byte(a) << 24) | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b);
}

/// The device's row-vector form of an engine matrix.
D3DMATRIX Transposed(const v3d_CUtilMat4x4<float>& m) {
    // The element at row r, column c goes to row c, column r, so a translation in the engine's
    // last column ends up in the device's last row.
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out.m[c][r] = m.At(r, c);
    }
    return out;
}

bool IsZero(const v3d_CUtilVec4<float>& v) {
    return v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0;
}

}  // namespace

// The plain way to the device: no shadow is looked at or updated. A caller that sends a shadowed
// state through here must keep the shadow right itself. Without a device the call does nothing.
void v3d_CDrvD3dGfxEng::SetRenderState(D3DRENDERSTATETYPE state, DWORD value, int line) {
    if (!m_device) return;
    Dx(
        "SetRenderState", [&] { return m_device->SetRenderState(state, value); }, line);
}

void v3d_CDrvD3dGfxEng::SetSamplerState(int sampler, D3DSAMPLERSTATETYPE type, DWORD value, int line) {
    if (!m_device) return;
    Dx(
        "SetSamplerState", [&] { return m_device->SetSamplerState(DWORD(sampler), type, value); }, line);
}

void v3d_CDrvD3dGfxEng::SetTextureStageState(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value, int line) {
    if (!m_device) return;
    Dx(
        "SetTextureStageState", [&] { return m_device->SetTextureStageState(DWORD(stage), type, value); }, line);
}

// Edges are fractions of the target, turned into whole pixels. The depth range in the same
// structure is left as it was, because the device takes position, size and depth range in one
// call.
void v3d_CDrvD3dGfxEng::SetViewport(float left, float top, float right, float bottom) {
    const int w = m_info.targetWidth;
    const int h = m_info.targetHeight;
    if (w <= 0 || h <= 0) return;
    // Clamped into the target, so that (-1, -1, 1, 1) is the whole target.
    auto place = [](float from, float to, int size, DWORD& start, DWORD& extent) {
        // Adding 0.5 before the floor rounds to the nearest pixel. On a width of 800, 0.25 to 0.75
        // gives start 200 and length 400.
        int pos = int(std::floor(float(size) * from + 0.5f));
        int len = int(std::floor((to - from) * float(size) + 0.5f));
        // At least one pixel remains even when both edges are equal, and the length cannot exceed
        // the target.
        len = std::clamp(len, 1, size);
        pos = std::max(pos, 0);
        // A rectangle that sticks out is moved back, not cut. On a width of 800, 0.75 to 1.25
        // gives start 600 and length 400, and the start then becomes 400.
        if (pos + len > size) pos = size - len;
        start = DWORD(pos);
        extent = DWORD(len);
    };
    place(left, right, w, m_rs.viewport.X, m_rs.viewport.Width);
    place(top, bottom, h, m_rs.viewport.Y, m_rs.viewport.Height);
    if (!m_device) return;
    const D3DVIEWPORT9 viewport = m_rs.viewport;
    Dx("SetViewport", [&] { return m_device->SetViewport(&viewport); });
}

// Changes only the depth part of the shadowed viewport, then sends the whole structure, so the
// rectangle set by SetViewport stays in force.
void v3d_CDrvD3dGfxEng::SetDepthRange(float minZ, float maxZ) {
    m_rs.viewport.MinZ = minZ;
    m_rs.viewport.MaxZ = maxZ;
    if (!m_device) return;
    const D3DVIEWPORT9 viewport = m_rs.viewport;
    Dx("SetViewport", [&] { return m_device->SetViewport(&viewport); });
}

// Goes through the ordinary setters, so the full viewport, the 0 to 1 depth range and the write,
// blend and stencil settings remain after the clear. A drawer that needs others must set them
// again.
void v3d_CDrvD3dGfxEng::Clear(const v3d_CUtilVec4<float>& colour, float depth, int stencil) {
    SetViewport(0, 0, 1, 1);
    SetDepthRange(0, 1);
    SetDepthWrite(true);
    SetAlphaWrite(false);
    SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, -1, keep, keep, keep, keep, keep, keep);
    DWORD flags = 0;
    // The first colour component alone decides whether colour is cleared; a value at or below the
    // keep mark leaves the target as it is. Depth and stencil use the same mark for themselves.
    if (colour.x > v3d_DrvGfxClearKeep) flags |= D3DCLEAR_TARGET;
    // The device rejects the whole clear, colour included, when asked for a depth or stencil
    // buffer that is not there, so those flags depend on the surface and on its stencil bits.
    if (m_surfaces.depth) {
        if (depth > v3d_DrvGfxClearKeep) flags |= D3DCLEAR_ZBUFFER;
        if (m_info.stencilBits > 0 && float(stencil) > v3d_DrvGfxClearKeep) flags |= D3DCLEAR_STENCIL;
    }
    if (flags == 0 || !m_device) return;
    const D3DCOLOR packed = PackColour(colour.w, colour.x, colour.y, colour.z);
    // With no rectangles given, the device clears the current viewport, which is why the viewport
    // was widened to the full target above.
    Dx("Clear", [&] { return m_device->Clear(0, nullptr, flags, packed, depth, DWORD(stencil)); });
}

void v3d_CDrvD3dGfxEng::SetCullMode(v3d_DrvGfxCull mode) {
    const int m = int(mode);
    if (m == m_rs.cull) return;
    m_rs.cull = m;
    if (InTable(kCullTable, m)) SetRenderState(D3DRS_CULLMODE, kCullTable[m]);
}

// Without a device this returns before the shadow is touched, so the shadow cannot claim a mode
// that was not sent.
void v3d_CDrvD3dGfxEng::SetTexAddress(int stage, v3d_DrvGfxAddress u, v3d_DrvGfxAddress v, v3d_DrvGfxAddress w) {
    if (!m_device || stage < 0 || stage >= m_samplers.GetCount()) return;
    v3d_CDrvD3dSamplerShadow& shadow = m_samplers[stage];
    auto set = [&](D3DSAMPLERSTATETYPE type, int value, int& slot) {
        if (value == slot) return;
        slot = value;
        // Any mode other than Clamp is sent as wrap. The slot keeps the engine's value, not the
        // device's.
        SetSamplerState(stage, type, value == int(v3d_DrvGfxAddress::Clamp) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    };
    set(D3DSAMP_ADDRESSU, int(u), shadow.addressU);
    set(D3DSAMP_ADDRESSV, int(v), shadow.addressV);
    set(D3DSAMP_ADDRESSW, int(w), shadow.addressW);
}

// The shadow holds device values here, after translation. Changing the minification filter from 2
// to 4 keeps D3DTEXF_POINT within a level, so only the mip filter is sent.
void v3d_CDrvD3dGfxEng::SetTexFilter(int stage, v3d_DrvGfxFilter minFilter, v3d_DrvGfxFilter magFilter) {
    if (stage < 0 || stage >= m_samplers.GetCount()) return;
    v3d_CDrvD3dSamplerShadow& shadow = m_samplers[stage];
    auto set = [&](D3DSAMPLERSTATETYPE type, int value, int& slot) {
        if (value == slot) return;
        slot = value;
        SetSamplerState(stage, type, DWORD(value));
    };
    const int mag = int(magFilter);
    const int min = int(minFilter);
    // Magnification has no mip levels, so only the first table applies to it; a filter with a mip
    // part is reduced to its point or linear half.
    if (InTable(kMinMagTable, mag)) set(D3DSAMP_MAGFILTER, int(kMinMagTable[mag]), shadow.magFilter);
    if (InTable(kMinMagTable, min)) {
        set(D3DSAMP_MINFILTER, int(kMinMagTable[min]), shadow.minFilter);
        set(D3DSAMP_MIPFILTER, int(kMipTable[min]), shadow.mipFilter);
    }
}

void v3d_CDrvD3dGfxEng::SetDepthFunc(v3d_DrvGfxCompare compare) {
    const int f = int(compare);
    if (f == m_rs.depthFunc) return;
    m_rs.depthFunc = f;
    if (InTable(kCompareTable, f)) SetRenderState(D3DRS_ZFUNC, kCompareTable[f]);
}

void v3d_CDrvD3dGfxEng::SetDepthWrite(bool on) {
    if (on == m_rs.depthWrite) return;
    m_rs.depthWrite = on;
    SetRenderState(D3DRS_ZWRITEENABLE, on ? 1 : 0);
}

void v3d_CDrvD3dGfxEng::SetAlphaWrite(bool on) {
    if (on == m_rs.alphaWrite) return;
    m_rs.alphaWrite = on;
    // A mask of 0 belongs to a blend that writes nothing at all; only the alpha bit follows the flag,
    // so that a blend writing alpha alone never starts writing colour.
    if (m_rs.colorMask == 0) return;
    // An unset mask counts as all colours on. Otherwise the present colour bits are kept and only
    // alpha is added or taken away: 0xF becomes 0x7 when alpha writing goes off.
    const int colourBits = m_rs.colorMask == kDrvD3dUnset ? kMaskColour : (m_rs.colorMask & kMaskColour);
    const int mask = colourBits | (on ? kMaskAlpha : 0);
    m_rs.colorMask = mask;
    SetRenderState(D3DRS_COLORWRITEENABLE, DWORD(mask));
}

// There is no shadow for this state, so every call reaches the device.
void v3d_CDrvD3dGfxEng::SetDepthTest(bool on) {
    SetRenderState(D3DRS_ZENABLE, on ? D3DZB_TRUE : D3DZB_FALSE);
}

// For states whose engine value is already the device's value. The shadow is passed by reference
// and updated before the send; a value of -1 goes out as 0xFFFFFFFF, a mask with all bits set.
void v3d_CDrvD3dGfxEng::SendChanged(D3DRENDERSTATETYPE state, int value, int& shadow) {
    if (value == shadow) return;
    shadow = value;
    SetRenderState(state, DWORD(value));
}

// The shadow keeps the engine's value and the table is used only for the send, so comparisons with
// m_rs must use engine values. SendStencilOp works the same way with its own table.
void v3d_CDrvD3dGfxEng::SendStencilFunc(D3DRENDERSTATETYPE state, int value, int& shadow) {
    if (value == shadow) return;
    shadow = value;
    if (InTable(kCompareTable, value)) SetRenderState(state, kCompareTable[value]);
}

void v3d_CDrvD3dGfxEng::SendStencilOp(D3DRENDERSTATETYPE state, int value, int& shadow) {
    if (value == shadow) return;
    shadow = value;
    if (InTable(kStencilOpTable, value)) SetRenderState(state, kStencilOpTable[value]);
}

void v3d_CDrvD3dGfxEng::SetStencil(int readMask, int ref, v3d_DrvGfxCompare frontFunc, v3d_DrvGfxCompare backFunc,
                                   int writeMask, v3d_DrvGfxStencilOp frontFail, v3d_DrvGfxStencilOp frontDepthFail,
                                   v3d_DrvGfxStencilOp frontPass, v3d_DrvGfxStencilOp backFail,
                                   v3d_DrvGfxStencilOp backDepthFail, v3d_DrvGfxStencilOp backPass) {
    // On a device without two-sided stencil m_rs.twoSided is not changed here, and the mode state,
    // which it may not know, is not sent.
    if (m_info.caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) {
        const bool same =
            backFunc == frontFunc && backFail == frontFail && backDepthFail == frontDepthFail && backPass == frontPass;
        // Two-sided mode is wanted exactly when the faces differ, so equality of these two flags
        // means that the shadow is wrong and must flip. With equal faces and the mode on, it is
        // switched off.
        if (same == m_rs.twoSided) {
            m_rs.twoSided = !same;
            SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, same ? 0 : 1);
        }
    }
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    const bool enable =
        !(frontFunc == v3d_DrvGfxCompare::Always && frontFail == keep && frontDepthFail == keep && frontPass == keep);
    if (enable != m_rs.stencilEnabled) {
        m_rs.stencilEnabled = enable;
        SetRenderState(D3DRS_STENCILENABLE, enable ? 1 : 0);
    }
    // With the test off the remaining values have no effect, so they are neither sent nor
    // recorded. The shadows still describe the device, and the next enabling call sends just what
    // differs from them.
    if (!enable) return;
    if (m_rs.twoSided) {
        SendStencilFunc(D3DRS_CCW_STENCILFUNC, int(backFunc), m_rs.backFunc);
        SendStencilOp(D3DRS_CCW_STENCILFAIL, int(backFail), m_rs.backFail);
        SendStencilOp(D3DRS_CCW_STENCILZFAIL, int(backDepthFail), m_rs.backDepthFail);
        SendStencilOp(D3DRS_CCW_STENCILPASS, int(backPass), m_rs.backPass);
    }
    SendStencilFunc(D3DRS_STENCILFUNC, int(frontFunc), m_rs.stencilFunc);
    SendChanged(D3DRS_STENCILREF, ref, m_rs.stencilRef);
    SendChanged(D3DRS_STENCILMASK, readMask, m_rs.stencilMask);
    SendStencilOp(D3DRS_STENCILFAIL, int(frontFail), m_rs.stencilFail);
    SendStencilOp(D3DRS_STENCILZFAIL, int(frontDepthFail), m_rs.stencilDepthFail);
    SendStencilOp(D3DRS_STENCILPASS, int(frontPass), m_rs.stencilPass);
    SendChanged(D3DRS_STENCILWRITEMASK, writeMask, m_rs.stencilWriteMask);
}

void v3d_CDrvD3dGfxEng::SetAlphaTest(v3d_DrvGfxCompare compare, float ref) {
    const int f = int(compare);
    constexpr int kAlways = int(v3d_DrvGfxCompare::Always);
    if (f == kAlways) {
        // Only the function is recorded when the test goes off. The reference and function on the
        // device stay as they were, and the next real test sends them again because the recorded
        // function then differs.
        if (m_rs.alphaFunc != kAlways) {
            m_rs.alphaFunc = kAlways;
            SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        }
        return;
    }
    if (f == m_rs.alphaFunc && ref == m_rs.alphaRef) return;
    // Unknown after a reset counts as off: the re-issue leaves the test disabled on the device.
    if (m_rs.alphaFunc == kAlways || m_rs.alphaFunc == kDrvD3dUnset) SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_rs.alphaFunc = f;
    m_rs.alphaRef = ref;
    if (InTable(kCompareTable, f)) SetRenderState(D3DRS_ALPHAFUNC, kCompareTable[f]);
    // Every function that compares needs the reference; "never" has nothing to compare.
    if (f >= int(v3d_DrvGfxCompare::Equal) && f <= int(v3d_DrvGfxCompare::NotEqual)) {
        // The reference is a fraction, scaled to the device's integer range; with a scale of 255,
        // 0.5 becomes 128.
        SetRenderState(D3DRS_ALPHAREF, DWORD(std::lround(ref * float(m_info.alphaScale))));
    }
}

// Works out the write mask, the enable flag and both factors from the present shadows, then sends
// only those that changed. A branch that leaves a value alone thereby causes no call for it.
void v3d_CDrvD3dGfxEng::SetBlend(v3d_DrvGfxBlend src, v3d_DrvGfxBlend dst) {
    if (!m_device) return;
    int mask = m_rs.colorMask;
    int enable = m_rs.blendEnable;
    int srcValue = m_rs.blendSrc;
    int dstValue = m_rs.blendDst;
    // Source times one plus target times zero is a plain overwrite, so blending is switched off.
    // The factors keep their last values, ready for the next real blend.
    if (src == v3d_DrvGfxBlend::One && dst == v3d_DrvGfxBlend::Zero) {
        enable = 0;
        mask = kMaskAll;
    } else if (src == v3d_DrvGfxBlend::Zero && dst == v3d_DrvGfxBlend::One && m_info.colorWriteMask) {
        // Zero and one keep the target's colour, so the colour bits are masked out and the blend
        // states stay untouched. A device without a write mask takes the last branch and gets
        // there by real blending.
        mask = m_rs.alphaWrite ? kMaskAlpha : 0;
    } else {
        enable = 1;
        mask = kMaskAll;
        if (InTable(kBlendTable, int(src))) srcValue = int(kBlendTable[int(src)]);
        if (InTable(kBlendTable, int(dst))) dstValue = int(kBlendTable[int(dst)]);
    }
    if (m_info.colorWriteMask) {
        // The alpha flag overrides the mask of every branch: 0xF becomes 0x7 while alpha writing
        // is off.
        if (!m_rs.alphaWrite) mask &= ~kMaskAlpha;
        SendChanged(D3DRS_COLORWRITEENABLE, mask, m_rs.colorMask);
    }
    SendChanged(D3DRS_ALPHABLENDENABLE, enable, m_rs.blendEnable);
    SendChanged(D3DRS_SRCBLEND, srcValue, m_rs.blendSrc);
    SendChanged(D3DRS_DESTBLEND, dstValue, m_rs.blendDst);
}

void v3d_CDrvD3dGfxEng::SetFillMode(v3d_DrvGfxFill mode) {
    const int m = int(mode);
    if (m == m_rs.fill) return;
    m_rs.fill = m;
    if (InTable(kFillTable, m)) SetRenderState(D3DRS_FILLMODE, kFillTable[m]);
}

void v3d_CDrvD3dGfxEng::SetPaintExt(float) {}

void v3d_CDrvD3dGfxEng::SetEyeValues(const v3d_CUtilVec3<float>& values) {
    m_transf.eye = values;
}

void v3d_CDrvD3dGfxEng::SetDepthBias(int bias) {
    if (m_device && bias != m_rs.depthBias) m_rs.depthBias = bias;
}

void v3d_CDrvD3dGfxEng::ClearFog() {
    if (m_rs.fogDensity == 0) return;
    m_rs.fogDensity = 0;
    SetRenderState(D3DRS_FOGENABLE, 0);
    m_rs.fogOn = false;
}

// Permission and use are kept apart: fogOn says that a fog is set, fogAllowed that it may show.
// Both must hold for the device to apply it, so allowing fog when none is set still sends 0.
void v3d_CDrvD3dGfxEng::EnableFog(bool on) {
    m_rs.fogAllowed = on;
    SetRenderState(D3DRS_FOGENABLE, on && m_rs.fogOn ? 1 : 0);
}

void v3d_CDrvD3dGfxEng::SetFog(float density, const v3d_CUtilVec3<float>& colour) {
    if (m_rs.fogDensity == 0 || m_rs.fogDensity != density) {
        m_rs.fogDensity = density;
        m_rs.fogChanged = true;
        if (m_rs.fogAllowed) SetRenderState(D3DRS_FOGENABLE, 1);
        // Recorded even when fog is not allowed, so that a later EnableFog(true) brings this fog
        // up without another SetFog.
        m_rs.fogOn = true;
        SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
        // Exponential fog is governed by the density alone, which the device expects as the raw
        // bits of a float.
        SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(density));
    }
    v3d_CUtilVec3<float>& shadow = m_rs.fogColor;
    if (colour.x != shadow.x || colour.y != shadow.y || colour.z != shadow.z) {
        shadow = colour;
        m_rs.fogChanged = true;
        SetRenderState(D3DRS_FOGCOLOR, PackColour(1.0f, colour.x, colour.y, colour.z));
    }
}

// Stores matrices in the device's form and raises flags; nothing is sent from here. The index
// counts only for texture and world matrices, and one out of range is ignored with no flag raised.
void v3d_CDrvD3dGfxEng::SetTransf(v3d_DrvGfxTransf kind, int index, const v3d_CUtilMat4x4<float>& m) {
    switch (kind) {
        case v3d_DrvGfxTransf::Projection: {
            // Device form: y turned over, and depth from -1..1 to 0..1.
            v3d_CUtilMat4x4<float> d = m;
            for (int c = 0; c < 4; ++c) {
                d.At(1, c) = -m.At(1, c);
                // Clip depth becomes (z + w) / 2, so after the division by w the value -1 maps to
                // 0, 0 to 0.5 and 1 to 1. Reading from m while writing to d keeps the rows from
                // disturbing one another.
                d.At(2, c) = (m.At(2, c) + m.At(3, c)) * 0.5f;
            }
            m_transf.projection = Transposed(d);
            m_transf.projectionChanged = true;
            m_transf.changed = true;
            return;
        }
        case v3d_DrvGfxTransf::View:
            m_transf.view = Transposed(m);
            m_transf.viewChanged = true;
            m_transf.changed = true;
            return;
        case v3d_DrvGfxTransf::TexCoord:
            if (index < 0 || index >= m_transf.texMatrices.GetCount()) return;
            m_transf.texMatrices[index] = Transposed(m);
            m_transf.texChanged = true;
            m_transf.changed = true;
            return;
        case v3d_DrvGfxTransf::World:
            // The matrix lands one slot higher than its index, so the last usable index is the
            // palette size less two. Index 0 fills slot 1 and makes the count at least 2.
            if (index < 0 || index > kDrvD3dPaletteSize - 2) return;
            m_transf.palette[index + 1] = Transposed(m);
            // The count only grows here; setting a lower index later does not shorten the palette.
            m_transf.paletteCount = std::max(m_transf.paletteCount, index + 2);
            m_transf.changed = true;
            return;
    }
}

void v3d_CDrvD3dGfxEng::ResetTransf(v3d_DrvGfxTransf kind, int index) {
    // Passes through the conversions of SetTransf, so a reset projection is stored with y turned
    // over and depth remapped, not as the plain identity that ResetTransforms stores.
    SetTransf(kind, index, v3d_CUtilMat4x4<float>::Identity());
}

void v3d_CDrvD3dGfxEng::SetClipPlane(const v3d_CUtilVec4<float>& plane) {
    const v3d_CUtilVec4<float> old = m_transf.clipPlane;
    if (plane.x == old.x && plane.y == old.y && plane.z == old.z && plane.w == old.w) return;
    // Recorded before the device is considered, so the plane is known to the engine even where the
    // device has no clip planes.
    m_transf.clipPlane = plane;
    if (!m_device || !m_info.clipPlanes) return;
    if (!IsZero(plane)) {
        // The enable state is a bit mask with one bit for each plane, so 1 turns on plane 0, the
        // one set below. Moving from one real plane to another needs no new enable.
        if (IsZero(old)) SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
        const float values[4] = {plane.x, plane.y, plane.z, plane.w};
        Dx("SetClipPlane", [&] { return m_device->SetClipPlane(0, values); });
    } else {
        SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    }
}

void v3d_CDrvD3dGfxEng::SetMaterial(const v3d_CUtilVec3<float>& ambient, const v3d_CUtilVec3<float>& diffuse,
                                    const v3d_CUtilVec3<float>& specular, const v3d_CUtilVec3<float>& emission,
                                    float specularPower, float alpha) {
    const float values[14] = {ambient.x,  ambient.y,  ambient.z,  diffuse.x,  diffuse.y,  diffuse.z,     specular.x,
                              specular.y, specular.z, emission.x, emission.y, emission.z, specularPower, alpha};
    // An exact comparison of all 14 floats in this fixed order. A match leaves the changed flag as
    // it stands, so a change still waiting for a draw is not lost.
    if (std::equal(std::begin(values), std::end(values), std::begin(m_lighting.material))) return;
    std::copy(std::begin(values), std::end(values), std::begin(m_lighting.material));
    m_lighting.materialChanged = true;
}

void v3d_CDrvD3dGfxEng::SetMaterialColor(const v3d_CUtilVec4<float>& colour) {
    m_lighting.materialColor = colour;
}

void v3d_CDrvD3dGfxEng::SetVertexBlend(int weights) {
    // Blending with n weights takes n + 1 matrices, since the last weight is implied, so n must
    // stay below the device's maximum. With a maximum of 2 only 0 and 1 are accepted; a refused
    // value leaves the previous blend in place.
    if (!m_device || weights < 0 || weights >= int(m_info.caps.MaxVertexBlendMatrices) || weights == m_rs.vertexBlend ||
        !InTable(kVertexBlendTable, weights)) {
        return;
    }
    m_rs.vertexBlend = weights;
    SetRenderState(D3DRS_VERTEXBLEND, kVertexBlendTable[weights]);
}

// Relies on the shadow matching the device, which SendRenderStates ensures after a reset by
// forcing one call through here.
void v3d_CDrvD3dGfxEng::SetNormalizeNormals(bool on) {
    if (on == m_rs.normalizeNormals) return;
    m_rs.normalizeNormals = on;
    SetRenderState(D3DRS_NORMALIZENORMALS, on ? 1 : 0);
}
