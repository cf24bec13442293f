/*
 * Filters program state on its way to the device: a declaration, shader or constant goes out only
 * when it differs from the cached one or its known flag is clear. Constants are compared register
 * by register and sent in contiguous runs. The caches are updated even when there is no device.
 * After the device has lost its state the flags must be cleared, or needed calls would be skipped.
 * The environment answers capability names from the versions held in the context.
 */
#include "drv/d3d/prog_ctx.h"

#include "comp/core/res_mgr.h"
#include "drv/d3d/prog.h"
#include "drv/d3d/version.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

using namespace platform::gpu;

v3d_CDrvD3dProg::~v3d_CDrvD3dProg() = default;
v3d_CDrvD3dProgObj::~v3d_CDrvD3dProgObj() = default;

v3d_CDrvD3dProgCtx::~v3d_CDrvD3dProgCtx() = default;

void v3d_CDrvD3dProgCtx::SetVertexDecl(IDirect3DVertexDeclaration9* decl) {
    // The flag matters for null: without it, a first request for no declaration would match the
    // empty cache and never reach the device. The two shader setters work the same way.
    if (m_declKnown && m_decl.Get() == decl) return;
    m_decl.Assign(decl);
    m_declKnown = true;
    if (device) v3d_DrvD3dCall(trace, "SetVertexDeclaration", [&] { return device->SetVertexDeclaration(decl); });
}

void v3d_CDrvD3dProgCtx::SetVertexShader(IDirect3DVertexShader9* shader) {
    if (m_vsKnown && m_vs.Get() == shader) return;
    m_vs.Assign(shader);
    m_vsKnown = true;
    if (device) v3d_DrvD3dCall(trace, "SetVertexShader", [&] { return device->SetVertexShader(shader); });
}

void v3d_CDrvD3dProgCtx::SetPixelShader(IDirect3DPixelShader9* shader) {
    if (m_psKnown && m_ps.Get() == shader) return;
    m_ps.Assign(shader);
    m_psKnown = true;
    if (device) v3d_DrvD3dCall(trace, "SetPixelShader", [&] { return device->SetPixelShader(shader); });
}

namespace {

// A NaN equals nothing, so a register holding one is sent on each call; 0 and -0 count as the
// same.
bool SameVec(const v3d_CUtilVec4<float>& a, const v3d_CUtilVec4<float>& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

/// The registers of values whose cache entry differs, sent in runs so that a changed block is one call.
template <std::size_t N, class Send>
void SendChanged(int start, std::span<const v3d_CUtilVec4<float>> values, v3d_CUtilVec4<float> (&cache)[N],
                 std::bitset<N>& known, Send&& send) {
    // A block without a place in the layout has register -1 and is dropped here.
    if (start < 0) return;
    // Values past the register file are cut off: 4 values from register 254 of 256 give end 256,
    // so two are considered.
    const int end = std::min<int>(static_cast<int>(N), start + static_cast<int>(values.size()));
    int runStart = -1;
    // The loop runs one step past the last register so that an open run is sent; r < end is tested
    // first, which keeps that step from reading the arrays. With values for 10 to 13 and only 12
    // unchanged, the calls are 10 with count 2 and 13 with count 1.
    for (int r = start; r <= end; ++r) {
        const bool changed = r < end && (!known[r] || !SameVec(cache[r], values[r - start]));
        if (changed) {
            cache[r] = values[r - start];
            known[r] = true;
            if (runStart < 0) runStart = r;
        } else if (runStart >= 0) {
            send(runStart, &values[runStart - start].x, r - runStart);
            runStart = -1;
        }
    }
}

}  // namespace

void v3d_CDrvD3dProgCtx::SetVertexConsts(int start, std::span<const v3d_CUtilVec4<float>> values) {
    SendChanged(start, values, m_vsConst, m_vsConstKnown, [&](int reg, const float* data, int count) {
        if (device) {
            v3d_DrvD3dCall(trace, "SetVertexShaderConstantF",
                           [&] { return device->SetVertexShaderConstantF(UINT(reg), data, UINT(count)); });
        }
    });
}

void v3d_CDrvD3dProgCtx::SetPixelConsts(int start, std::span<const v3d_CUtilVec4<float>> values) {
    SendChanged(start, values, m_psConst, m_psConstKnown, [&](int reg, const float* data, int count) {
        if (device) {
            v3d_DrvD3dCall(trace, "SetPixelShaderConstantF",
                           [&] { return device->SetPixelShaderConstantF(UINT(reg), data, UINT(count)); });
        }
    });
}

void v3d_CDrvD3dProgCtx::ClearKnownFlags() {
    // The cached pointers stay; the clear flags alone force the next set through. Constants have
    // their own flags and need ClearConstFlags.
    m_declKnown = false;
    m_vsKnown = false;
    m_psKnown = false;
}

void v3d_CDrvD3dProgCtx::ClearConstFlags() {
    m_vsConstKnown.reset();
    m_psConstKnown.reset();
}

v3d_CDrvD3dProgEnv::~v3d_CDrvD3dProgEnv() = default;

bool v3d_CDrvD3dProgEnv::TestCap(std::string_view name) const {
    constexpr std::string_view kVertex = "d3d.vertprog.";
    constexpr std::string_view kPixel = "d3d.pixprog.";
    if (m_ctx == nullptr) return false;
    int major = 0;
    int minor = 0;
    if (name.starts_with(kVertex)) {
        if (!v3d_DrvD3dParseVer(name.substr(kVertex.size()), major, minor)) return false;
        // A device at 2.0 passes "d3d.vertprog.1x1" and fails "d3d.vertprog.3x0"; text that does
        // not parse as a version is false.
        return v3d_DrvD3dCompareVer(m_ctx->vsMajor, m_ctx->vsMinor, major, minor) >= 0;
    }
    if (name.starts_with(kPixel)) {
        if (!v3d_DrvD3dParseVer(name.substr(kPixel.size()), major, minor)) return false;
        return v3d_DrvD3dCompareVer(m_ctx->psMajor, m_ctx->psMinor, major, minor) >= 0;
    }
    return false;
}
