// Device creation and the evaluation of the device's capabilities.
#include <algorithm>
#include <cstring>

#include "comp/core/res_mgr.h"
#include "drv/d3d/cursor.h"
#include "drv/d3d/enum_adapter.h"
#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/process.h"
#include "drv/d3d/version.h"
#include "drv/util/pixel.h"
#include "platform/window.h"
#include "util/base/number_text.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

using namespace platform::gpu;

namespace {

constexpr DWORD kVendorAti = 0x1002;
constexpr DWORD kVendorSis = 0x1039;
constexpr DWORD kVendorNvidia = 0x10DE;
// Device ids are matched exactly, so a chip outside this list gets no workaround however close its
// id is.
constexpr DWORD kNvidiaWorkaroundDevices[] = {0x0160, 0x01D0, 0x01D1, 0x01D2, 0x01D3, 0x01D5, 0x01D7, 0x01D8, 0x01DF};

// Direct3D packs a shader version with the major number in bits 8 to 15 and the minor number in
// bits 0 to 7: 0xFFFF0104 gives major 1 here and minor 4 from MinorOf. The upper half only tags
// the shader kind and is masked away.
int MajorOf(DWORD version) {
    return int((version >> 8) & 0xFF);
}
int MinorOf(DWORD version) {
    return int(version & 0xFF);
}

/// floor(log2(extent)), or 8 for a device that gives no limit.
int MaxExponent(DWORD extent) {
    // The result is an exponent, which AdjustTexSize shifts 1 by: an extent of 4096 gives 12, and
    // the default of 8 stands for 256 texels.
    return extent == 0 ? 8 : v3d_DrvUtilLog2(int(extent));
}

// Each vendor has its own rule: the first counts only when its pixel shader version is exactly
// 1.4, the second for every device, the third by device id. Any other vendor needs nothing.
bool ChipNeedsWorkaround(DWORD vendor, DWORD device, DWORD pixelShaderVersion) {
    if (vendor == kVendorAti) return MajorOf(pixelShaderVersion) == 1 && MinorOf(pixelShaderVersion) == 4;
    if (vendor == kVendorSis) return true;
    if (vendor == kVendorNvidia) {
        return std::find(std::begin(kNvidiaWorkaroundDevices), std::end(kNvidiaWorkaroundDevices), device) !=
               std::end(kNvidiaWorkaroundDevices);
    }
    return false;
}

// Counts the storage size of a pixel, unused and alpha bits included, so X8R8G8B8 is 32 and
// X1R5G5B5 is 16. A format outside these five, such as a 10-bit one, takes the caller's fallback.
int ColourBitsOf(D3DFORMAT format, int fallback) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: return 16;
        default: return fallback;
    }
}

// Joins the version with an x instead of a dot: the prefix "d3d.pixprog." with 2 and 0 gives
// "d3d.pixprog.2x0".
v3d_CUtilStr CapName(const char* prefix, int major, int minor) {
    return v3d_CUtilStr(prefix) + v3d_UtilIntToStr(major) + v3d_CUtilStr("x") + v3d_UtilIntToStr(minor);
}

// Callers must expect null, both for the None handle and for a handle that no longer resolves to a
// window.
HWND SdlWindowOf(v3d_DrvWnd wnd) {
    if (wnd == v3d_DrvWnd::None) return nullptr;
    const platform::Window* window = platform::Window::FromHandle(static_cast<std::uintptr_t>(wnd));
    return window != nullptr ? window->GetSdlWindow() : nullptr;
}

}  // namespace

// The steps depend on each other's results in m_info: the capabilities feed the counts, the
// presentation and the behaviour flags, and MakeDevice consumes the last two. There are three
// early exits: no Direct3D object, no pixel shaders, and a failed creation. After any of them no
// program context has been made by this call and no scene begun.
void v3d_CDrvD3dGfxEng::CreateDevice(const v3d_CDrvD3dEnumAdapter& adapter, int width, int height, int colourBits,
                                     int refreshRate, int multisample) {
    ReleaseDeviceObjects();
    if (!m_d3d) return;
    // Ordinal and device type have to be stored before ReadCaps, which queries the device by them.
    m_info.adapter = adapter.ordinal;
    m_info.devType = adapter.devType;
    m_info.monitor = Dx("GetAdapterMonitor", [&] { return m_d3d->GetAdapterMonitor(adapter.ordinal); });
    ReadCaps();
    if (!SetCounts()) return;
    ChoosePresentation(width, height, colourBits, refreshRate, multisample);
    ReadAdapterIdentity();
    ChooseBehaviour();
    if (!MakeDevice()) return;
    MakeCursor();
    if (m_win != nullptr) m_win->NotifyWndCreated();
    // Has to run before MakeProgramContext, which reads the softwareVp flag decided here.
    EvaluateFeatures();
    FetchBackSurfaces();
    MakeProgramContext();
    m_info.batchObjects = !v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::NoBatchObj);
    m_info.alphaScale = m_param.alphakeyWorkaround ? 253 : 255;
    if (m_param.alphakeyWorkaround) v3d_UtilMsgInfo(m_handler, kDrvD3dAlphakey, m_infoText);
    // Records whether the scene really began, so a failed BeginScene leaves the flag false.
    m_inScene = SUCCEEDED(Dx("BeginScene", [&] { return m_device->BeginScene(); }));
}

void v3d_CDrvD3dGfxEng::ReadCaps() {
    D3DCAPS9& caps = m_info.caps;
    caps = {};
    if (FAILED(Dx("GetDeviceCaps", [&] { return m_d3d->GetDeviceCaps(m_info.adapter, m_info.devType, &caps); }))) {
        // Clearing again drops anything a failed query may have written. The shader version is
        // then zero, SetCounts returns false and CreateDevice stops.
        caps = {};
    }
    v3d_UtilMsgInfo(m_handler, kDrvD3dDeviceCaps, m_infoText,
                    v3d_UtilIntToStr(int(caps.DevCaps), 8, v3d_UtilNumFlag::ZeroPad | v3d_UtilNumFlag::Hex));
    // The capability is the highest index, so the count is one more: 0xFFFF allows 65536 vertices.
    m_info.maxVertexCount = static_cast<int>(caps.MaxVertexIndex) + 1;
    // The limits are kept as base-two exponents. The lower ones come from the parameters, the
    // upper ones from the device.
    m_info.minLbWidth = m_param.minLbTexWidth;
    m_info.maxLbWidth = MaxExponent(caps.MaxTextureWidth);
    m_info.minLbHeight = m_param.minLbTexHeight;
    m_info.maxLbHeight = MaxExponent(caps.MaxTextureHeight);
    m_info.minLbVolume = m_param.minLbVolTexExt;
    m_info.maxLbVolume = MaxExponent(caps.MaxVolumeExtent);
}

// Derives the sampler and stage counts from the pixel shader version and the texture limits. A
// false result ends CreateDevice before a device is made.
bool v3d_CDrvD3dGfxEng::SetCounts() {
    const D3DCAPS9& caps = m_info.caps;
    const int major = MajorOf(caps.PixelShaderVersion);
    const int minor = MinorOf(caps.PixelShaderVersion);
    // Without pixel shaders the device is not one the driver can draw with.
    if (major == 0 && minor == 0) return false;
    int samplers = static_cast<int>(caps.MaxSimultaneousTextures);
    // The major version has to be tested first, because 2.0 has minor 0 and would otherwise miss
    // its 16 samplers. Version 1.4 gets 6, versions 1.1 to 1.3 get 4, and 1.0 keeps the number the
    // device reports.
    if (major >= 2) {
        samplers = 16;
    } else if (minor >= 4) {
        samplers = 6;
    } else if (minor >= 1) {
        samplers = 4;
    }
    m_info.samplerCount = samplers;
    m_info.stageCount = std::min(static_cast<int>(caps.MaxTextureBlendStages), 8);
    v3d_UtilMsgInfo(m_handler, kDrvD3dSamplerCount, m_infoText, m_info.samplerCount, m_info.stageCount);
    return true;
}

void v3d_CDrvD3dGfxEng::ChoosePresentation(int width, int height, int colourBits, int refreshRate, int multisample) {
    m_rs.viewport = {0, 0, 0, 0, 0, 0};
    D3DPRESENT_PARAMETERS& pp = m_info.present;
    pp = {};
    // The front buffer is not counted, so triple buffering asks for two back buffers.
    pp.BackBufferCount = m_param.trippleBuffering ? 2 : 1;
    pp.EnableAutoDepthStencil = true;
    D3DDISPLAYMODE mode;
    Dx("GetAdapterDisplayMode", [&] { return m_d3d->GetAdapterDisplayMode(m_info.adapter, &mode); });
    m_info.colorBits = 0;
    pp.hDeviceWindow = SdlWindowOf(m_wnd);
    if (m_info.fullscreen) {
        pp.Windowed = false;
        // One missing extent replaces both: a request of 800 by 0 on a 1920 by 1080 display
        // becomes 1920 by 1080.
        if (width <= 0 || height <= 0) {
            width = int(mode.Width);
            height = int(mode.Height);
        }
        // Zero asks Direct3D for its default rate. A windowed device must have zero here, which
        // the cleared structure already provides.
        pp.FullScreen_RefreshRateInHz = UINT(std::max(refreshRate, 0));
    } else {
        pp.Windowed = true;
        ClientSize(width, height);
    }
    // A back buffer of no pixels would make every division by the target size fail.
    width = std::max(width, 1);
    height = std::max(height, 1);
    m_info.screenWidth = width;
    m_info.screenHeight = height;
    pp.BackBufferWidth = UINT(width);
    pp.BackBufferHeight = UINT(height);
    // Drawing starts on the back buffer, so the target size begins equal to the screen size.
    SetTargetSize(width, height);
    // Direct3D 9 accepts a multisampled swap chain only with the discard effect.
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.PresentationInterval =
        v3d_DrvGfxHas(m_flags, v3d_DrvGfxFlag::Synch) ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    // In a window the desktop decides: on an X8R8G8B8 desktop a request for 16 bits still gives
    // 32. The request counts only in fullscreen or for a desktop format that ColourBitsOf does not
    // know.
    m_info.colorBits = m_info.fullscreen ? colourBits : ColourBitsOf(mode.Format, colourBits);
    m_info.depthFormat = D3DFMT_D24S8;
    m_info.depthBits = 24;
    m_info.stencilBits = 8;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    // A display mode has no alpha channel, so fullscreen names the X8 format although the back
    // buffer is A8R8G8B8. EvaluateFeatures passes this value as the adapter format of its depth
    // texture probe.
    m_info.displayFormat = m_info.fullscreen ? D3DFMT_X8R8G8B8 : mode.Format;
    const int level = ClampMultisample(multisample, m_info.adapter, m_info.devType);
    m_info.multisampled = level > 0;
    pp.MultiSampleType = level > 0 ? D3DMULTISAMPLE_NONMASKABLE : D3DMULTISAMPLE_NONE;
    // Quality counts from zero while ClampMultisample returns a number of levels, so level 4
    // becomes quality 3.
    pp.MultiSampleQuality = level > 0 ? DWORD(level - 1) : 0;
    pp.Flags = 0;
}

void v3d_CDrvD3dGfxEng::ReadAdapterIdentity() {
    D3DADAPTER_IDENTIFIER9 id;
    Dx("GetAdapterIdentifier", [&] { return m_d3d->GetAdapterIdentifier(m_info.adapter, 0, &id); });
    v3d_CDrvD3dProcessState& process = v3d_DrvD3dProcess();
    process.vendorId = id.VendorId;
    process.deviceId = id.DeviceId;
    // The flag belongs to the process and is only raised here: creating a later device on another
    // adapter does not lower it. The test needs the shader version, so ReadCaps must have run.
    if (ChipNeedsWorkaround(id.VendorId, id.DeviceId, m_info.caps.PixelShaderVersion)) process.chipWorkaround = true;
    m_info.adapterDesc = v3d_CUtilStr(std::string_view(id.Description));
}

// Later rules override earlier ones. Missing hardware transform or forceSwVertexBuf selects
// software, forceHwVertexBuf cancels that, and an unmet vertex shader requirement selects software
// again even against forceHwVertexBuf. A requirement of 3.0 on a 2.0 device therefore ends in
// software processing.
void v3d_CDrvD3dGfxEng::ChooseBehaviour() {
    const D3DCAPS9& caps = m_info.caps;
    bool software = !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) || m_param.forceSwVertexBuf;
    if (m_param.forceHwVertexBuf) software = false;
    int major = 0;
    int minor = 0;
    // A text that is no version requires nothing.
    if (v3d_DrvD3dParseVer(m_param.reqVertShadVer.View(), major, minor) &&
        v3d_DrvD3dCompareVer(MajorOf(caps.VertexShaderVersion), MinorOf(caps.VertexShaderVersion), major, minor) < 0) {
        software = true;
    }
    // A pure device exists only with hardware vertex processing, so this result is ignored once
    // software has been chosen.
    const bool pure = m_param.pureDevice && (caps.DevCaps & D3DDEVCAPS_PUREDEVICE);
    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (software) {
        flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    } else if (pure) {
        flags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    }
    // Without this flag Direct3D 9 may switch the calling thread's floating point unit to single
    // precision, which would degrade double arithmetic elsewhere in the process.
    if (!m_param.disableFpuPreserve) flags |= D3DCREATE_FPU_PRESERVE;
    flags |= D3DCREATE_MULTITHREADED;
    m_info.behaviour = flags;
}

bool v3d_CDrvD3dGfxEng::MakeDevice() {
    if (!m_param.refDriver && m_info.devType == D3DDEVTYPE_REF) {
        v3d_UtilMsgError(m_handler, v3d_CDrvDxError(kDrvD3dNeedSoftware, m_infoText, m_info.adapterDesc));
    }
    if (m_param.refDriver) m_info.devType = D3DDEVTYPE_REF;
    m_device.Reset();
    Dx("CreateDevice", [&] {
        return m_d3d->CreateDevice(m_info.adapter, m_info.devType, SdlWindowOf(m_wnd), m_info.behaviour,
                                   &m_info.present, m_device.Out());
    });
    // Success is judged by the pointer. Because it was reset before the call, an earlier device
    // cannot be mistaken for a new one.
    return bool(m_device);
}

// Failure here is not fatal: the method returns early and CreateDevice carries on.
void v3d_CDrvD3dGfxEng::MakeCursor() {
    const HRESULT made = Dx("CreateOffscreenPlainSurface", [&] {
        return m_device->CreateOffscreenPlainSurface(kDrvD3dCursorSize, kDrvD3dCursorSize, D3DFMT_A8R8G8B8,
                                                     D3DPOOL_SYSTEMMEM, m_surfaces.cursor.Out());
    });
    if (FAILED(made) || !m_surfaces.cursor) return;
    D3DLOCKED_RECT locked;
    if (FAILED(Dx("LockRect", [&] { return m_surfaces.cursor->LockRect(&locked, nullptr, 0); }))) return;
    const auto& pixels = v3d_DrvD3dCursorPixels();
    for (int y = 0; y < kDrvD3dCursorSize; ++y) {
        // Rows are copied one at a time because the surface's pitch may exceed the bytes of a row.
        // Row 2 starts at twice the pitch in the surface but at twice the cursor size, in pixels,
        // in the source.
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch,
                    pixels.data() + y * kDrvD3dCursorSize, kDrvD3dCursorSize * sizeof(std::uint32_t));
    }
    Dx("UnlockRect", [&] { return m_surfaces.cursor->UnlockRect(); });
}

void v3d_CDrvD3dGfxEng::EvaluateFeatures() {
    const D3DCAPS9& caps = m_info.caps;
    m_info.softwareVp = (m_info.behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    m_rs.vertexBlend = 0;
    // Software processing is not bound by the chip's vertex shader version, so 255 stands in as a
    // version above any real one. MakeProgramContext applies the same rule, and the two must
    // agree.
    const int vsMajor = m_info.softwareVp ? 255 : MajorOf(caps.VertexShaderVersion);
    const int vsMinor = m_info.softwareVp ? 255 : MinorOf(caps.VertexShaderVersion);
    v3d_UtilMsgInfo(m_handler, kDrvD3dVertexCap, m_infoText, CapName("d3d.vertprog.", vsMajor, vsMinor));
    v3d_UtilMsgInfo(m_handler, kDrvD3dPixelCap, m_infoText,
                    CapName("d3d.pixprog.", MajorOf(caps.PixelShaderVersion), MinorOf(caps.PixelShaderVersion)));
    m_info.clipPlanes = caps.MaxUserClipPlanes > 0 || m_info.softwareVp;
    m_info.colorWriteMask = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0;
    // Probes: their answers are only tested, so they go unreported.
    m_info.occlusionQueries = !m_param.noVisibTest && SUCCEEDED(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr));
    m_info.depthTextures = SUCCEEDED(m_d3d->CheckDeviceFormat(m_info.adapter, m_info.devType, m_info.displayFormat,
                                                              D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8));
}

void v3d_CDrvD3dGfxEng::FetchBackSurfaces() {
    if (!m_device) return;
    Dx("GetRenderTarget", [&] { return m_device->GetRenderTarget(0, m_surfaces.backBuffer.Out()); });
    Dx("GetDepthStencilSurface", [&] { return m_device->GetDepthStencilSurface(m_surfaces.backDepth.Out()); });
    // The current colour and depth surfaces start out as the device's own, which stay available
    // separately as backBuffer and backDepth.
    m_surfaces.colour = m_surfaces.backBuffer;
    m_surfaces.depth = m_surfaces.backDepth;
}

void v3d_CDrvD3dGfxEng::MakeProgramContext() {
    const D3DCAPS9& caps = m_info.caps;
    v3d_CUtilPtr<v3d_CDrvD3dProgCtx> ctx = new v3d_CDrvD3dProgCtx;
    ctx->storage = m_storage;
    ctx->resMgr = m_resMgr;
    ctx->handler = m_handler;
    ctx->info = m_infoText;
    ctx->trace = m_trace;
    ctx->device = m_device;
    ctx->param = m_param;
    ctx->memStack = m_memStack;
    // Vertex buffers used with software processing must be created with this usage.
    ctx->vertexBufUsage = m_info.softwareVp ? D3DUSAGE_SOFTWAREPROCESSING : 0;
    ctx->vsMajor = m_info.softwareVp ? 255 : MajorOf(caps.VertexShaderVersion);
    ctx->vsMinor = m_info.softwareVp ? 255 : MinorOf(caps.VertexShaderVersion);
    ctx->psMajor = MajorOf(caps.PixelShaderVersion);
    ctx->psMinor = MinorOf(caps.PixelShaderVersion);
    ctx->vs20Caps = caps.VS20Caps;
    ctx->ps20Caps = caps.PS20Caps;
    ctx->ubyte4 = (caps.DeclTypes & D3DDTCAPS_UBYTE4) != 0;
    m_progs.ctx = ctx;
    // The environment is built from the context, so the context has to be filled and stored first.
    m_progs.env = new v3d_CDrvD3dProgEnv(ctx.Get());
}

// Copies the device pointer and reads the capabilities, so it has to run after CreateDevice has
// set both.
void v3d_CDrvD3dGfxEng::BuildTexEnv() {
    v3d_CUtilPtr<v3d_CDrvD3dGfxEngTexEnv> env = new v3d_CDrvD3dGfxEngTexEnv;
    env->device = m_device;
    env->trace = m_trace;
    env->cubeTextures = (m_info.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
    env->volumeTextures = (m_info.caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) != 0;
    m_textures.env = env;
}

// Returns the number of quality levels that the request, the colour format and the depth format
// all allow: a request of 8 with 4 colour and 2 depth levels gives 2. Zero means no multisampling.
// The formats tested must stay those that ChoosePresentation selects.
int v3d_CDrvD3dGfxEng::ClampMultisample(int n, UINT adapter, D3DDEVTYPE devType) {
    if (n <= 0 || !m_d3d) return 0;
    DWORD colour = 0;
    DWORD depth = 0;
    if (FAILED(m_d3d->CheckDeviceMultiSampleType(adapter, devType, D3DFMT_A8R8G8B8, false, D3DMULTISAMPLE_NONMASKABLE,
                                                 &colour)) ||
        FAILED(m_d3d->CheckDeviceMultiSampleType(adapter, devType, D3DFMT_D24S8, false, D3DMULTISAMPLE_NONMASKABLE,
                                                 &depth))) {
        // Colour and depth surfaces must share one multisample setting, so a refusal of either
        // format rules it out for both.
        return 0;
    }
    return std::min({n, int(colour), int(depth)});
}
