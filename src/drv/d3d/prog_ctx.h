/// The program context and the program environment of one Direct3D engine: what the shader programs
/// need of the device they run on, and the caches that keep repeated program state off the device.
///
/// The context is made by the device creation with the device's shader versions and capabilities;
/// the environment is made on it and answers the capability names "d3d.vertprog.MxN" and
/// "d3d.pixprog.MxN" (true while the device's version, lowered by the effects level, is at least
/// M.N). The context caches the current vertex declaration, vertex shader and pixel shader, each with
/// a known flag, and the program constants with a known flag each; a clear flag makes the next set
/// reach the device whatever the cached value. Both are counted; the engine holds one reference to
/// each, and the context holds its device. Device calls go through the guarded call.
#pragma once

#include <bitset>
#include <string_view>

#include "drv/d3d/dx_call.h"
#include "drv/d3d/dx_com.h"
#include "drv/d3d/param.h"
#include "platform/gpu/d3d9.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/vec.h"

class v3d_CDrvResMgr;
class v3d_CUtilMemStack;
class v3d_CUtilStorageMgr;

/// The numbers of program constants the device has.
inline constexpr int kDrvD3dVertexConstCount = 256;
inline constexpr int kDrvD3dPixelConstCount = 224;

class v3d_CDrvD3dProgCtx : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dProgCtx() override;

    // Filled by the device creation.
    v3d_CUtilPtr<v3d_CUtilStorageMgr> storage;
    v3d_CUtilPtr<v3d_CDrvResMgr> resMgr;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> handler;
    v3d_CUtilStr info;
    v3d_CDrvD3dTrace trace;
    v3d_CDrvDxCom<platform::gpu::IDirect3DDevice9> device;
    v3d_CDrvD3dParam param;
    v3d_CUtilPtr<v3d_CUtilMemStack> memStack;
    /// D3DUSAGE_SOFTWAREPROCESSING under software vertex processing, else 0.
    platform::gpu::DWORD vertexBufUsage = 0;
    /// 255.255 under software vertex processing.
    int vsMajor = 0;
    int vsMinor = 0;
    int psMajor = 0;
    int psMinor = 0;
    platform::gpu::D3DVSHADERCAPS2_0 vs20Caps;
    platform::gpu::D3DPSHADERCAPS2_0 ps20Caps;
    bool ubyte4 = false;

    void SetVertexDecl(platform::gpu::IDirect3DVertexDeclaration9* decl);
    void SetVertexShader(platform::gpu::IDirect3DVertexShader9* shader);
    void SetPixelShader(platform::gpu::IDirect3DPixelShader9* shader);
    /// Sends the constants from the register on whose value or known flag differs.
    void SetVertexConsts(int start, std::span<const v3d_CUtilVec4<float>> values);
    void SetPixelConsts(int start, std::span<const v3d_CUtilVec4<float>> values);

    /// Forgets the current declaration and shaders (the device's own after a reset).
    void ClearKnownFlags();
    /// Forgets every constant, so that each is sent again.
    void ClearConstFlags();

    bool IsDeclKnown() const { return m_declKnown; }
    bool IsVertexShaderKnown() const { return m_vsKnown; }
    bool IsPixelShaderKnown() const { return m_psKnown; }

private:
    v3d_CDrvDxCom<platform::gpu::IDirect3DVertexDeclaration9> m_decl;
    v3d_CDrvDxCom<platform::gpu::IDirect3DVertexShader9> m_vs;
    v3d_CDrvDxCom<platform::gpu::IDirect3DPixelShader9> m_ps;
    bool m_declKnown = false;
    bool m_vsKnown = false;
    bool m_psKnown = false;
    v3d_CUtilVec4<float> m_vsConst[kDrvD3dVertexConstCount];
    v3d_CUtilVec4<float> m_psConst[kDrvD3dPixelConstCount];
    std::bitset<kDrvD3dVertexConstCount> m_vsConstKnown;
    std::bitset<kDrvD3dPixelConstCount> m_psConstKnown;
};

class v3d_CDrvD3dProgEnv : public v3d_CUtilPtrBase {
public:
    explicit v3d_CDrvD3dProgEnv(v3d_CDrvD3dProgCtx* ctx) : m_ctx(ctx) {}
    ~v3d_CDrvD3dProgEnv() override;

    v3d_CDrvD3dProgCtx* GetCtx() const { return m_ctx.Get(); }
    /// Whether the device offers the named capability; false for a name it does not know.
    bool TestCap(std::string_view name) const;

private:
    v3d_CUtilPtr<v3d_CDrvD3dProgCtx> m_ctx;
};
