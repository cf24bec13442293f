// The device's creation of textures, buffers, surfaces, declarations and queries.
#include "platform/gpu/device.h"

#include "platform/gpu/query.h"

namespace platform::gpu {

namespace {

// A surface allocates for itself, while textures and buffers do it through their storage object.
// This plain overload wins over the template below for a `GlSurface`, so `CreateAllocated` can
// call one name for both.
bool Allocate(GlSurface& surface) {
    return surface.Allocate();
}
template <class Resource>
bool Allocate(Resource& resource) {
    return resource.GetStorage().Allocate();
}

/// The one shape of creating a resource with storage: the out pointer checked and cleared, the
/// request checked, the object made, and handed out only once its storage is allocated.
template <class Interface, class Valid, class Make>
HRESULT CreateAllocated(Interface** out, Valid&& valid, Make&& make) {
    // Tested before anything is made: with nowhere to put the object it would have no owner.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Runs before `make` for a second reason too: the texture checks replace a level count of 0 in
    // the caller's parameter, and `make` reads that parameter afterwards.
    if (!valid()) return D3DERR_INVALIDCALL;
    auto* object = make();
    // `object` has its concrete type here, not the interface's, which is what picks the right
    // `Allocate`.
    if (!Allocate(*object)) {
        // The caller's pointer is still null at this point, so a failed allocation leaves nothing
        // behind that could be taken for a resource.
        object->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = object;
    return D3D_OK;
}

/// Levels 0 asks for the whole chain; more levels than the chain has are refused.
bool ChainLevels(UINT& levels, UINT width, UINT height, UINT depth) {
    // The chain halves the largest side down to 1: a 256 by 64 texture has 9 levels, so 0 becomes
    // 9, 4 stays 4 and 10 is refused. The reference parameter is changed in place, for the caller
    // to create with.
    const UINT full = FullChainLength(width, height, depth);
    if (levels == 0) levels = full;
    return levels <= full;
}

}  // namespace

HRESULT GlDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                IDirect3DTexture9** ppTexture) {
    // An unknown format gives null here and is refused only inside `valid`, so the out pointer has
    // been checked and cleared by then.
    const FormatInfo* format = FindFormat(Format);
    const auto valid = [&] {
        const bool target = (Usage & D3DUSAGE_RENDERTARGET) != 0;
        const UINT limit = static_cast<UINT>(GetGlLimits().maxTextureSize);
        // The order matters: `format` is tested before it is read, and `ChainLevels` comes last,
        // so it sees sizes known to be neither 0 nor above the limit. Render targets need a format
        // that can be drawn to and the default pool; depth textures are not offered.
        return format && format->texture && !(target && !format->renderTarget) && !(Usage & D3DUSAGE_DEPTHSTENCIL) &&
               Width != 0 && Height != 0 && Width <= limit && Height <= limit && !(target && Pool != D3DPOOL_DEFAULT) &&
               ChainLevels(Levels, Width, Height, 1);
    };
    // Both lambdas capture by reference, so `Levels` here is the count that `ChainLevels` settled,
    // never 0.
    return CreateAllocated(ppTexture, valid,
                           [&] { return new GlTexture(this, format, Width, Height, Levels, Usage, Pool); });
}

HRESULT GlDevice::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                      D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture) {
    const FormatInfo* format = FindFormat(Format);
    const auto valid = [&] {
        const UINT limit = static_cast<UINT>(GetGlLimits().max3dTextureSize);
        // Volumes have a limit of their own that applies to depth as well, and can be neither
        // render target nor depth buffer. The depth also counts towards the chain: 16 by 16 by 64
        // has 7 levels.
        return format && format->texture && !(Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && Width != 0 &&
               Height != 0 && Depth != 0 && Width <= limit && Height <= limit && Depth <= limit &&
               ChainLevels(Levels, Width, Height, Depth);
    };
    return CreateAllocated(ppVolumeTexture, valid, [&] {
        return new GlVolumeTexture(this, format, Width, Height, Depth, Levels, Usage, Pool);
    });
}

HRESULT GlDevice::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DCubeTexture9** ppCubeTexture) {
    const FormatInfo* format = FindFormat(Format);
    const auto valid = [&] {
        const bool target = (Usage & D3DUSAGE_RENDERTARGET) != 0;
        const UINT limit = static_cast<UINT>(GetGlLimits().maxCubeTextureSize);
        // The same rules as for a flat texture, with one edge length standing for width and
        // height, since cube faces are square.
        return format && format->texture && !(target && !format->renderTarget) && !(Usage & D3DUSAGE_DEPTHSTENCIL) &&
               EdgeLength != 0 && EdgeLength <= limit && !(target && Pool != D3DPOOL_DEFAULT) &&
               ChainLevels(Levels, EdgeLength, EdgeLength, 1);
    };
    return CreateAllocated(ppCubeTexture, valid,
                           [&] { return new GlCubeTexture(this, format, EdgeLength, Levels, Usage, Pool); });
}

HRESULT GlDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer9** ppVertexBuffer) {
    return CreateAllocated(
        ppVertexBuffer, [&] { return Length != 0; },
        [&] { return new GlVertexBuffer(this, Length, Usage, FVF, Pool); });
}

HRESULT GlDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DIndexBuffer9** ppIndexBuffer) {
    // The format is limited to the two index sizes because the draw code knows no third: whatever
    // is not 32 bits wide is read as 16.
    return CreateAllocated(
        ppIndexBuffer, [&] { return Length != 0 && (Format == D3DFMT_INDEX16 || Format == D3DFMT_INDEX32); },
        [&] { return new GlIndexBuffer(this, Length, Usage, Format, Pool); });
}

HRESULT GlDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                     DWORD MultisampleQuality, BOOL, IDirect3DSurface9** ppSurface) {
    const FormatInfo* format = FindFormat(Format);
    // A negative count marks a multisample request that cannot be met. It is worked out early but
    // tested in `valid`, so the out pointer is cleared on that path too.
    const int samples = SampleCountFor(MultiSample, MultisampleQuality);
    const auto valid = [&] {
        const UINT limit = static_cast<UINT>(GetGlLimits().maxTextureSize);
        return format && format->renderTarget && samples >= 0 && Width != 0 && Height != 0 && Width <= limit &&
               Height <= limit;
    };
    return CreateAllocated(ppSurface, valid, [&] {
        // The lockable flag has no name in the signature and so no effect on the surface.
        return new GlSurface(this, nullptr, format, Width, Height, samples, D3DUSAGE_RENDERTARGET);
    });
}

HRESULT GlDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                            DWORD MultisampleQuality, BOOL, IDirect3DSurface9** ppSurface) {
    const int samples = SampleCountFor(MultiSample, MultisampleQuality);
    const auto valid = [&] {
        const UINT limit = static_cast<UINT>(GetGlLimits().maxTextureSize);
        // One depth format is accepted, with 24 bits of depth and 8 of stencil; `ApplyRaster` cuts
        // stencil values to 8 bits to match.
        return Format == D3DFMT_D24S8 && samples >= 0 && Width != 0 && Height != 0 && Width <= limit && Height <= limit;
    };
    return CreateAllocated(ppSurface, valid, [&] {
        return new GlSurface(this, nullptr, FindFormat(Format), Width, Height, samples, D3DUSAGE_DEPTHSTENCIL);
    });
}

// Processor memory only: there is no storage on the graphics side to allocate.
HRESULT GlDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DSurface9** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const FormatInfo* format = FindFormat(Format);
    // Only the two pools in processor memory are taken. Depth formats are refused, and no texture
    // size limit applies, as OpenGL never sees this surface.
    if (!format || format->depthStencil || Width == 0 || Height == 0 ||
        (Pool != D3DPOOL_SYSTEMMEM && Pool != D3DPOOL_SCRATCH)) {
        return D3DERR_INVALIDCALL;
    }
    *ppSurface = new GlSurface(this, format, Width, Height, Pool);
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                          IDirect3DVertexDeclaration9** ppDecl) {
    // `Create` answers null for elements it does not accept. That null goes to the caller as it is
    // and is turned into the error code below.
    if (!ppDecl) return D3DERR_INVALIDCALL;
    *ppDecl = GlDeclaration::Create(pVertexElements);
    return *ppDecl ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) {
    // The type is tested before the pointer, so a caller can pass null to ask whether a kind of
    // query is supported: occlusion gives `D3D_OK` and creates nothing, others give
    // `D3DERR_NOTAVAILABLE`.
    if (Type != D3DQUERYTYPE_OCCLUSION) return D3DERR_NOTAVAILABLE;
    if (!ppQuery) return D3D_OK;
    // The name is generated by a direct OpenGL call, which needs this device's context to be the
    // current one.
    MakeCurrent();
    GLuint name = 0;
    V3D_GL(glGenQueries(1, &name));
    *ppQuery = new GlQuery(this, name);
    return D3D_OK;
}

}  // namespace platform::gpu
