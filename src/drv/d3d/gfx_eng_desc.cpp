// The description, the driver commands, the capability answers, the size and state queries, the
// rounding of texture extents and the screen capture.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>

#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/process.h"
#include "drv/util/pixel.h"
#include "util/base/str_buf.h"
#include "util/cont/bitmap.h"

using namespace platform::gpu;

namespace {

/// The text as C's formatted scan reads "<word> %d": the word, any blanks, an optional sign and
/// digits; whatever follows the number is ignored.
bool ScanWordInt(std::string_view text, std::string_view word, int& value) {
    // The word is matched as a prefix and the blanks may be absent, so "quality2" scans like
    // "quality 2".
    if (!text.starts_with(word)) return false;
    std::size_t pos = word.size();
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    // The sign has to be consumed here, since from_chars accepts none for an unsigned type. A
    // second sign or a blank after the first makes the scan fail.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    unsigned magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), magnitude);
    // Limiting the magnitude to INT_MAX keeps the conversion and the negation below from
    // overflowing; it also rejects -2147483648. On failure the caller's value stays untouched.
    if (error != std::errc() || magnitude > unsigned(INT_MAX)) return false;
    value = negative ? -int(magnitude) : int(magnitude);
    return true;
}

}  // namespace

void v3d_CDrvD3dGfxEng::GetDesc(v3d_CUtilStrBuf& out) {
    out.Append("D3D v0x900 \"");
    out.Append(m_info.adapterDesc);
    out.Append("\"");
}

// Every token ends in a blank so that they can simply be appended: a pure hardware device yields
// "HWVB PURE ".
void v3d_CDrvD3dGfxEng::GetDescFlags(v3d_CUtilStrBuf& out) {
    const DWORD b = m_info.behaviour;
    if (m_info.devType == D3DDEVTYPE_REF) out.Append("REF ");
    if (b & D3DCREATE_SOFTWARE_VERTEXPROCESSING) out.Append("SWVB ");
    if (b & D3DCREATE_HARDWARE_VERTEXPROCESSING) out.Append("HWVB ");
    if (b & D3DCREATE_MIXED_VERTEXPROCESSING) out.Append("MXVB ");
    if (b & D3DCREATE_PUREDEVICE) out.Append("PURE ");
    if (m_param.useDrawIndexedPrimitiveUp) out.Append("(UP) ");
}

void v3d_CDrvD3dGfxEng::Command(std::string_view text) {
    // Nine characters is the shortest full command, a seven-letter word, a blank and one digit.
    // This also turns away "quality2", which the scan alone would accept.
    if (text.size() < 9) return;
    int value = 0;
    if (ScanWordInt(text, "quality", value)) {
        // A value out of range is dropped without notice, so "quality 7" leaves the old setting in
        // place.
        if (value >= 0 && value <= 3) m_textures.quality = value;
        return;
    }
    // Takes effect only once MakeProgramContext has stored a context. The level goes into the
    // process state, whereas the quality above belongs to this engine.
    if (ScanWordInt(text, "effects", value) && value >= 0 && value <= 2 && m_progs.ctx != nullptr) {
        v3d_DrvD3dProcess().effectsLevel = value;
    }
}

v3d_DrvGfxCap v3d_CDrvD3dGfxEng::GetCapFlags() {
    v3d_DrvGfxCap caps = v3d_DrvGfxCap::Always;
    // One probe in EvaluateFeatures decides both depth texture bits, so they are set together or
    // not at all.
    if (m_info.depthTextures) caps |= v3d_DrvGfxCap::DepthTexA | v3d_DrvGfxCap::DepthTexB;
    if (m_info.occlusionQueries) caps |= v3d_DrvGfxCap::VisibTest;
    if (m_info.caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) caps |= v3d_DrvGfxCap::TwoSidedStencil;
    return caps;
}

// The name "d3d" is answered even before a device exists. Other names go to the program
// environment and are false until that has been made.
bool v3d_CDrvD3dGfxEng::TestCap(std::string_view name) {
    if (name == "d3d") return true;
    return m_progs.env != nullptr && m_progs.env->TestCap(name);
}

v3d_CDrvGfxStats* v3d_CDrvD3dGfxEng::GetInfo() {
    // The pointer leads into the engine itself, so the caller sees live counters and must not keep
    // it beyond the engine's lifetime.
    return &m_geom.stats;
}

int v3d_CDrvD3dGfxEng::GetSamplerCount() {
    return m_info.samplerCount;
}

int v3d_CDrvD3dGfxEng::GetStencilBits() {
    return m_info.stencilBits;
}

void v3d_CDrvD3dGfxEng::GetScreenSize(int& width, int& height) {
    width = m_info.screenWidth;
    height = m_info.screenHeight;
}

int v3d_CDrvD3dGfxEng::GetColorBits() {
    return m_info.colorBits;
}

bool v3d_CDrvD3dGfxEng::IsDeviceLost() {
    return m_info.lost;
}

bool v3d_CDrvD3dGfxEng::IsMultisampled() {
    // Answers from the presentation parameters that ChoosePresentation filled, not from the
    // device.
    return m_info.present.MultiSampleType != D3DMULTISAMPLE_NONE;
}

bool v3d_CDrvD3dGfxEng::NeedsChipWorkaround() {
    return v3d_DrvD3dProcess().chipWorkaround;
}

// Asks adapter 0 afresh instead of using the adapter of the current device, so it can answer
// before CreateDevice has run. Zero means that there is no Direct3D object or that the query
// failed.
std::uint32_t v3d_CDrvD3dGfxEng::GetAdapterVendor() {
    if (!m_d3d) return 0;
    D3DADAPTER_IDENTIFIER9 id{};
    if (FAILED(m_d3d->GetAdapterIdentifier(0, 0, &id))) return 0;
    return id.VendorId;
}

void v3d_CDrvD3dGfxEng::GetTargetSize(int& width, int& height) {
    width = m_info.targetWidth;
    height = m_info.targetHeight;
}

void v3d_CDrvD3dGfxEng::GetPrimLimits(int& maxIndex, int& maxPrimitives) {
    // The capabilities are unsigned 32-bit values, so 64-bit arithmetic keeps 0xFFFFFFFF positive
    // until it is cut to INT_MAX. Zero is taken as no limit. The index limit is one below the
    // reported one: 65535 gives 65534.
    const std::int64_t index = m_info.caps.MaxVertexIndex;
    const std::int64_t prims = m_info.caps.MaxPrimitiveCount;
    maxIndex = index == 0 ? INT_MAX : int(std::min<std::int64_t>(index - 1, INT_MAX));
    maxPrimitives = prims == 0 ? INT_MAX : int(std::min<std::int64_t>(prims, INT_MAX));
}

void v3d_CDrvD3dGfxEng::ResetTex(int firstStage) {
    // A negative start is treated as stage 0, and a start at or past the sampler count changes
    // nothing.
    for (int stage = std::max(firstStage, 0); stage < m_info.samplerCount; ++stage) SetTex(stage, 0);
}

void v3d_CDrvD3dGfxEng::GetTexExtent(int id, int& width, int& height, int& depth) {
    // Cleared first so that an unknown id yields 0 by 0 by 0.
    width = 0;
    height = 0;
    depth = 0;
    if (v3d_CDrvD3dTex* tex = FindTex(id)) tex->GetExtent(width, height, depth);
}

int v3d_CDrvD3dGfxEng::CreateTexRaw(const v3d_CUtilStr&) {
    return 0;
}

// Decides whether powers of two are needed, rounds, clamps to the device limits and finally
// squares cube faces. On a device that needs powers of two, 300 by 200 becomes 512 by 256, or 256
// by 128 when bit 0x100 of sizeArg asks for rounding down.
void v3d_CDrvD3dGfxEng::AdjustTexSize(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg) {
    using Prop = v3d_DrvGfxTexProp;
    const bool volume = v3d_DrvGfxHas(props, Prop::Volume);
    const bool cube = v3d_DrvGfxHas(props, Prop::Cube);
    const DWORD caps = m_info.caps.TextureCaps;
    bool pow2 = (caps & D3DPTEXTURECAPS_POW2) != 0;
    if (v3d_DrvGfxHas(props, Prop::Rect)) {
        // Conditional support for other sizes is enough for a rectangle texture, while a plain one
        // still follows the POW2 bit alone.
        pow2 = (caps & D3DPTEXTURECAPS_POW2) && !(caps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
    } else if (volume) {
        pow2 = (caps & D3DPTEXTURECAPS_VOLUMEMAP_POW2) != 0;
    } else if (cube) {
        pow2 = (caps & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0;
    }
    // Comes after the choices above so that it overrides them: a depth texture keeps its size
    // where the device supports such textures.
    if (v3d_DrvGfxHas(props, Prop::Depth) && m_info.depthTextures) pow2 = false;
    if (pow2) {
        const bool down = (sizeArg & 0x100) != 0;
        for (int* v : {&width, &height, &depth}) *v = 1 << (down ? v3d_DrvUtilLog2(*v) : v3d_DrvUtilLog2Ceil(*v));
    }
    const v3d_CDrvD3dDeviceInfo& i = m_info;
    const int minW = 1 << (volume ? i.minLbVolume : i.minLbWidth);
    const int maxW = 1 << (volume ? i.maxLbVolume : i.maxLbWidth);
    const int minH = 1 << (volume ? i.minLbVolume : i.minLbHeight);
    const int maxH = 1 << (volume ? i.maxLbVolume : i.maxLbHeight);
    // The bounds are themselves powers of two, so clamping does not undo the rounding: with a
    // maximum of 4096, a width of 5000 goes to 8192 and then to 4096. The upper bound is applied
    // last and wins over a larger minimum.
    width = std::min(std::max(width, minW), maxW);
    height = std::min(std::max(height, minH), maxH);
    depth = volume ? std::min(std::max(depth, 1 << i.minLbVolume), 1 << i.maxLbVolume) : 1;
    // Cube faces must be square, so the larger side is used for both.
    if (cube) width = height = std::max(width, height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    depth = std::max(depth, 1);
}

bool v3d_CDrvD3dGfxEng::GetScreenshot(v3d_CUtilBitmap& out, int x, int y, int width, int height) {
    // Only a presented frame: what is drawn since does not count, and the desktop never does.
    if (!m_device || m_presentCount == 0 || out.IsEmpty()) return false;
    const int sw = m_info.screenWidth;
    const int sh = m_info.screenHeight;
    v3d_CDrvDxCom<IDirect3DSurface9> surface;
    if (FAILED(Dx("CreateOffscreenPlainSurface",
                  [&] {
                      // GetFrontBufferData delivers A8R8G8B8 whatever the display format is, which
                      // is why the loop below can rely on four bytes per pixel.
                      return m_device->CreateOffscreenPlainSurface(UINT(sw), UINT(sh), D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                                   surface.Out());
                  })) ||
        FAILED(Dx("GetFrontBufferData", [&] { return m_device->GetFrontBufferData(0, surface.Get()); }))) {
        return false;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(Dx("LockRect", [&] { return surface->LockRect(&locked, nullptr, D3DLOCK_READONLY); }))) return false;
    const int bw = out.GetWidth();
    const int bh = out.GetHeight();
    for (int j = 0; j < bh; ++j) {
        // Picks the nearest source row without filtering: with y 10, height 600 and a bitmap 300
        // high, row 5 reads screen row 20. The product is formed in 64 bits to avoid overflow.
        // Clamping makes an area beyond the screen repeat the edge pixels.
        const int sy = std::clamp(int(y + std::int64_t(j) * height / bh), 0, sh - 1);
        const auto* row = reinterpret_cast<const std::uint8_t*>(locked.pBits) + std::ptrdiff_t(sy) * locked.Pitch;
        for (int i = 0; i < bw; ++i) {
            const int sx = std::clamp(int(x + std::int64_t(i) * width / bw), 0, sw - 1);
            const std::uint8_t* p = row + std::ptrdiff_t(sx) * 4;
            // Bytes blue, green, red, alpha in; red, green, blue, 255 out.
            out.At(i, j) = std::uint32_t(p[2]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[0]) << 16) | 0xFF000000u;
        }
    }
    Dx("UnlockRect", [&] { return surface->UnlockRect(); });
    return true;
}
