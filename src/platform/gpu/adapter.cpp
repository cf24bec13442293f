// The adapter object: displays, their modes, what the layer can do, and device creation.
#include <algorithm>
#include <vector>

#include "platform/gpu/d3d9.h"
#include "platform/gpu/device.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/gl_context.h"
#include "platform/window.h"

namespace platform::gpu {

namespace {

// Describes the layer in Direct3D's terms, partly from the limits OpenGL reports and partly from
// the layer's own constants. GetDeviceCaps and CreateDevice both use it, so a device is created
// with the same capabilities that were reported for its adapter.
D3DCAPS9 MakeCaps(UINT adapter, D3DDEVTYPE type) {
    const GlLimits& limits = GetGlLimits();
    D3DCAPS9 caps;
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    // Without OpenGL only the device type and the adapter number are filled in; GetDeviceCaps
    // returns D3DERR_NOTAVAILABLE alongside them.
    if (!limits.available) return caps;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_COLORWRITEENABLE;
    caps.RasterCaps = D3DPRASTERCAPS_FOGTABLE;
    // Any extent is allowed, so none of the power-of-two bits.
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_CUBEMAP |
                       D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP |
                       D3DPTEXTURECAPS_MIPCUBEMAP;
    caps.MaxTextureWidth = static_cast<DWORD>(limits.maxTextureSize);
    caps.MaxTextureHeight = static_cast<DWORD>(limits.maxTextureSize);
    // Volumes have a limit of their own in OpenGL, so the two-dimensional limit must not be reused
    // here.
    caps.MaxVolumeExtent = static_cast<DWORD>(limits.max3dTextureSize);
    caps.MaxAnisotropy = 1;
    caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                       D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR |
                       D3DSTENCILCAPS_TWOSIDED;
    // The stage, light, stream and constant counts come from the layer's shared constants, so
    // changing one of those also changes what callers are told.
    caps.MaxTextureBlendStages = kStageCount;
    caps.MaxSimultaneousTextures = kStageCount;
    caps.MaxActiveLights = kLightCount;
    caps.MaxUserClipPlanes = 1;
    // The fixed-function vertex processing does not blend matrices; programs do.
    caps.MaxVertexBlendMatrices = 1;
    caps.MaxPrimitiveCount = 0xFFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = kStreamCount;
    caps.MaxStreamStride = 2048;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = kVsConstCount;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.DeclTypes = D3DDTCAPS_UBYTE4;
    caps.NumSimultaneousRTs = 1;
    // Both structures are filled by position, so the values must keep the order of the members.
    caps.VS20Caps = D3DVSHADERCAPS2_0{0, 24, 32, 4};
    caps.PS20Caps = D3DPSHADERCAPS2_0{0, 24, 32, 4, 512};
    return caps;
}

/// The window layer's modes: the display's own and, since full screen scales the back buffer, the
/// common sizes up to it.
std::vector<D3DDISPLAYMODE> ListModes(UINT adapter) {
    std::vector<D3DDISPLAYMODE> modes;
    for (const DisplayMode& m : ListDisplayModes(static_cast<int>(adapter))) {
        // Every mode is listed as X8R8G8B8, so modes of lower depth, such as 16 bits, are left out
        // instead of being given a format they do not have.
        if (m.bitsPerPixel >= 24)
            modes.push_back({UINT(m.width), UINT(m.height), UINT(m.refreshRate), D3DFMT_X8R8G8B8});
    }
    return modes;
}

// Answers each question from the window layer and the OpenGL limits at the time of the call and
// stores nothing itself. An adapter number is the index of a display, and the methods check it
// against GetAdapterCount before using it, except GetAdapterMonitor, which only does arithmetic on
// it.
class GlDirect3D final : public Counted<IDirect3D9> {
public:
    // At least one adapter is reported even when no display is listed: 0 displays give 1, 2 give
    // 2. Adapter 0 therefore passes the range checks without a display behind it.
    UINT GetAdapterCount() override { return static_cast<UINT>(std::max<std::size_t>(ListDisplays().size(), 1)); }

    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier) override {
        if (!pIdentifier || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        const GlLimits& limits = GetGlLimits();
        *pIdentifier = D3DADAPTER_IDENTIFIER9{};
        pIdentifier->Description = limits.available ? limits.renderer : "no OpenGL";
        pIdentifier->Driver = "OpenGL " + limits.version;
        const std::vector<DisplayInfo> displays = ListDisplays();
        // Needed because the adapter count can exceed the list: with no displays, adapter 0 is
        // valid but has no entry, and its device name stays at the default.
        if (Adapter < displays.size()) pIdentifier->DeviceName = displays[Adapter].name;
        return D3D_OK;
    }

    // Counts the list that EnumAdapterModes indexes, so both must accept the same format and use
    // the same filter. Other formats have no modes.
    UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override {
        if (Format != D3DFMT_X8R8G8B8 || Adapter >= GetAdapterCount()) return 0;
        return static_cast<UINT>(ListModes(Adapter).size());
    }

    HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override {
        if (!pMode || Format != D3DFMT_X8R8G8B8 || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        // The list is built anew on each call. If the displays change during an enumeration, an
        // index that was valid before can be refused.
        const auto modes = ListModes(Adapter);
        if (Mode >= modes.size()) return D3DERR_INVALIDCALL;
        *pMode = modes[Mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
        if (!pMode || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        const DisplayMode desktop = GetDesktopMode(static_cast<int>(Adapter));
        // A width of zero or less is taken to mean that the desktop mode is not known.
        if (desktop.width <= 0) return D3DERR_NOTAVAILABLE;
        *pMode = {UINT(desktop.width), UINT(desktop.height), UINT(desktop.refreshRate), D3DFMT_X8R8G8B8};
        return D3D_OK;
    }

    // Shifted by one so that adapter 0 gets the handle 1 and not 0, which would read as no
    // monitor.
    HMONITOR GetAdapterMonitor(UINT Adapter) override { return HMONITOR{Adapter} + 1; }

    // Decides by usage first and by resource type last. The adapter format is ignored, and an
    // unknown format gives the same answer as an unsupported one.
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE, D3DFORMAT, DWORD Usage, D3DRESOURCETYPE RType,
                              D3DFORMAT CheckFormat) override {
        const FormatInfo* info = FindFormat(CheckFormat);
        if (Adapter >= GetAdapterCount() || !info || !GetGlLimits().available) return D3DERR_NOTAVAILABLE;
        if (Usage & D3DUSAGE_DEPTHSTENCIL) {
            // Depth textures are not offered; depth-stencil surfaces are.
            return info->depthStencil && RType == D3DRTYPE_SURFACE ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        // Reached without the depth-stencil usage, so a depth format is refused here whatever the
        // resource type.
        if (info->depthStencil) return D3DERR_NOTAVAILABLE;
        if (Usage & D3DUSAGE_RENDERTARGET) {
            // Volume textures are missing from this list, so they cannot be render targets even in
            // a format that otherwise can.
            const bool kind = RType == D3DRTYPE_SURFACE || RType == D3DRTYPE_TEXTURE || RType == D3DRTYPE_CUBETEXTURE;
            return info->renderTarget && kind ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        switch (RType) {
            case D3DRTYPE_SURFACE:
            case D3DRTYPE_TEXTURE:
            case D3DRTYPE_CUBETEXTURE:
            case D3DRTYPE_VOLUMETEXTURE: return info->texture ? D3D_OK : D3DERR_NOTAVAILABLE;
            default: return D3DERR_NOTAVAILABLE;
        }
    }

    // With sample counts 2, 4 and 8, D3DMULTISAMPLE_NONE has one quality level,
    // D3DMULTISAMPLE_NONMASKABLE three (one for each count), the type for 4 samples one, and the
    // type for 3 samples is not available.
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE, D3DFORMAT SurfaceFormat, BOOL,
                                       D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override {
        // Set before any check so that a caller who ignores the result reads no levels after a
        // failure.
        if (pQualityLevels) *pQualityLevels = 0;
        const bool format =
            SurfaceFormat == D3DFMT_A8R8G8B8 || SurfaceFormat == D3DFMT_X8R8G8B8 || SurfaceFormat == D3DFMT_D24S8;
        if (Adapter >= GetAdapterCount() || !format) return D3DERR_NOTAVAILABLE;
        const std::vector<int>& counts = GetGlLimits().sampleCounts;
        DWORD levels = 0;
        if (MultiSampleType == D3DMULTISAMPLE_NONE) {
            levels = 1;
        } else if (MultiSampleType == D3DMULTISAMPLE_NONMASKABLE) {
            levels = static_cast<DWORD>(counts.size());
        } else if (std::find(counts.begin(), counts.end(), int(MultiSampleType)) != counts.end()) {
            levels = 1;
        }
        // Also covers the non-maskable type when OpenGL offers no sample counts at all.
        if (levels == 0) return D3DERR_NOTAVAILABLE;
        if (pQualityLevels) *pQualityLevels = levels;
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override {
        if (!pCaps || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        *pCaps = MakeCaps(Adapter, DeviceType);
        return GetGlLimits().available ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override {
        if (!ppReturnedDeviceInterface) return D3DERR_INVALIDCALL;
        *ppReturnedDeviceInterface = nullptr;
        if (!pPresentationParameters || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
        if (!GetGlLimits().available) return D3DERR_NOTAVAILABLE;
        // The device window takes precedence; the focus window is used only when none is given.
        HWND window = pPresentationParameters->hDeviceWindow ? pPresentationParameters->hDeviceWindow : hFocusWindow;
        const HRESULT result = GlDevice::Create(window, *pPresentationParameters, MakeCaps(Adapter, DeviceType),
                                                ppReturnedDeviceInterface);
        // Reports the real size of the back buffer to the caller, read from the surface itself.
        // The surface is released at once because GetBackBuffer added a reference that would
        // otherwise never be given up.
        if (SUCCEEDED(result)) {
            IDirect3DSurface9* back = nullptr;
            (*ppReturnedDeviceInterface)->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            D3DSURFACE_DESC desc;
            back->GetDesc(&desc);
            back->Release();
            pPresentationParameters->BackBufferWidth = desc.Width;
            pPresentationParameters->BackBufferHeight = desc.Height;
        }
        return result;
    }
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
    std::string error;
    // Video is started only after the version matches. Either failure yields null, and the error
    // text is not passed on.
    if (SDKVersion != D3D_SDK_VERSION || !StartGpuVideo(error)) return nullptr;
    return new GlDirect3D;
}

}  // namespace platform::gpu
