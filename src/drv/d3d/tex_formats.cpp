/*
 * Turns texture property bits into device formats, and device formats into printable names. The
 * bits select one short list of candidates, and the caller's check is asked about them in turn
 * until one is accepted. Depth textures take a separate path that returns early, and compression
 * swaps the list for a single block format. The result keeps the format that is stored apart from
 * the one pixels are prepared in.
 */
#include "drv/d3d/tex_formats.h"

#include <span>
#include <string_view>

#include "util/base/number_text.h"

using namespace platform::gpu;
using Prop = v3d_DrvGfxTexProp;

namespace {

using Candidates = std::span<const D3DFORMAT>;

// In each of these lists the order is the preference, as the search stops at the first format
// accepted.
constexpr D3DFORMAT kSigned4[] = {D3DFMT_Q8W8V8U8};
constexpr D3DFORMAT kFloat4[] = {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F};
constexpr D3DFORMAT kPlain4[] = {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
constexpr D3DFORMAT kSigned2[] = {D3DFMT_V8U8};
constexpr D3DFORMAT kFloat2[] = {D3DFMT_G32R32F, D3DFMT_G16R16F};
constexpr D3DFORMAT kPlain2[] = {D3DFMT_G16R16};
constexpr D3DFORMAT kFloat1[] = {D3DFMT_R32F, D3DFMT_R16F};
constexpr D3DFORMAT kPlain1[] = {D3DFMT_L8};
constexpr D3DFORMAT kSigned3[] = {D3DFMT_X8L8V8U8, D3DFMT_L6V5U5};
// Half floats come first here, the reverse of kFloat4. Direct3D 9 has no float format of three
// components, so the four-component ones serve.
constexpr D3DFORMAT kFloat3[] = {D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F};
constexpr D3DFORMAT kPlain3[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
constexpr D3DFORMAT kDxt1[] = {D3DFMT_DXT1};
constexpr D3DFORMAT kDxt3[] = {D3DFMT_DXT3};

Candidates Pick(bool isSigned, bool isFloat, Candidates s, Candidates f, Candidates plain) {
    // Signed wins when both Signed and Float are set.
    return isSigned ? s : (isFloat ? f : plain);
}

Candidates CandidatesFor(Prop props) {
    const bool isSigned = v3d_DrvGfxHas(props, Prop::Signed);
    const bool isFloat = v3d_DrvGfxHas(props, Prop::Float);
    // The tests run Comp4, Comp2, Comp1, so with several component bits set the first one tested
    // decides, and with none the three-component lists apply.
    if (v3d_DrvGfxHas(props, Prop::Comp4)) return Pick(isSigned, isFloat, kSigned4, kFloat4, kPlain4);
    if (v3d_DrvGfxHas(props, Prop::Comp2)) return Pick(isSigned, isFloat, kSigned2, kFloat2, kPlain2);
    // One signed component takes the two-component format: the device has no signed format of one.
    if (v3d_DrvGfxHas(props, Prop::Comp1)) return Pick(isSigned, isFloat, kSigned2, kFloat1, kPlain1);
    return Pick(isSigned, isFloat, kSigned3, kFloat3, kPlain3);
}

D3DRESOURCETYPE ResourceTypeOf(Prop props) {
    if (v3d_DrvGfxHas(props, Prop::Volume)) return D3DRTYPE_VOLUMETEXTURE;
    if (v3d_DrvGfxHas(props, Prop::Cube)) return D3DRTYPE_CUBETEXTURE;
    return D3DRTYPE_TEXTURE;
}

}  // namespace

v3d_CDrvD3dTexFormats v3d_DrvD3dChooseTexFormats(Prop props, D3DFORMAT backBuffer, const v3d_DrvD3dFormatCheck& check) {
    const DWORD usage = v3d_DrvGfxHas(props, Prop::RenderTarget) ? D3DUSAGE_RENDERTARGET : 0;
    const D3DRESOURCETYPE type = ResourceTypeOf(props);
    v3d_CDrvD3dTexFormats formats;
    if (v3d_DrvGfxHas(props, Prop::Depth)) {
        // Depth settles everything here: the component, Signed, Float and Compress bits are not
        // looked at. On success colour and load keep their defaults.
        if (check(D3DUSAGE_DEPTHSTENCIL, type, D3DFMT_D24S8)) {
            formats.depth = D3DFMT_D24S8;
        } else {
            formats.colour = formats.load = backBuffer;
        }
        return formats;
    }
    D3DFORMAT compressedLoad = D3DFMT_UNKNOWN;
    Candidates candidates = CandidatesFor(props);
    // Compression replaces the list chosen above, so Signed and Float lose their effect. Render
    // targets are left out because Direct3D 9 cannot render into block formats.
    if (v3d_DrvGfxHas(props, Prop::Compress) && !v3d_DrvGfxHas(props, Prop::RenderTarget)) {
        const bool four = v3d_DrvGfxHas(props, Prop::Comp4);
        candidates = four ? Candidates(kDxt3) : Candidates(kDxt1);
        compressedLoad = four ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    // Set before the search, so that it stays when the check refuses every candidate. If A8R8G8B8
    // is refused but A1R5G5B5 accepted, the second turn of the loop overwrites it.
    formats.colour = backBuffer;
    for (const D3DFORMAT candidate : candidates) {
        if (check(usage, type, candidate)) {
            formats.colour = candidate;
            break;
        }
    }
    // The uncompressed load format stands even if the block format was refused and colour fell
    // back to the back buffer's.
    formats.load = compressedLoad != D3DFMT_UNKNOWN ? compressedLoad : formats.colour;
    return formats;
}

void v3d_DrvD3dFormatName(v3d_CUtilStr& out, D3DFORMAT format) {
    static constexpr struct {
        D3DFORMAT format;
        std::string_view name;
    } kNames[] = {
        {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},
        {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"},
        {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
        {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
        {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},
        {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
        {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
        {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4"},
        {D3DFMT_A8, "D3DFMT_A8"},
        {D3DFMT_A8B8G8R8, "D3DFMT_A8B8G8R8"},
        {D3DFMT_X8B8G8R8, "D3DFMT_X8B8G8R8"},
        {D3DFMT_G16R16, "D3DFMT_G16R16"},
        {D3DFMT_L8, "D3DFMT_L8"},
        {D3DFMT_A8L8, "D3DFMT_A8L8"},
        {D3DFMT_V8U8, "D3DFMT_V8U8"},
        {D3DFMT_L6V5U5, "D3DFMT_L6V5U5"},
        {D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8"},
        {D3DFMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8"},
        {D3DFMT_D32, "D3DFMT_D32"},
        {D3DFMT_D24S8, "D3DFMT_D24S8"},
        {D3DFMT_D24X8, "D3DFMT_D24X8"},
        {D3DFMT_D16, "D3DFMT_D16"},
        {D3DFMT_INDEX16, "D3DFMT_INDEX16"},
        {D3DFMT_INDEX32, "D3DFMT_INDEX32"},
        {D3DFMT_R16F, "D3DFMT_R16F"},
        {D3DFMT_G16R16F, "D3DFMT_G16R16F"},
        {D3DFMT_A16B16G16R16F, "D3DFMT_A16B16G16R16F"},
        {D3DFMT_R32F, "D3DFMT_R32F"},
        {D3DFMT_G32R32F, "D3DFMT_G32R32F"},
        {D3DFMT_A32B32G32R32F, "D3DFMT_A32B32G32R32F"},
        {D3DFMT_DXT1, "D3DFMT_DXT1"},
        {D3DFMT_DXT2, "D3DFMT_DXT2"},
        {D3DFMT_DXT3, "D3DFMT_DXT3"},
        {D3DFMT_DXT4, "D3DFMT_DXT4"},
        {D3DFMT_DXT5, "D3DFMT_DXT5"},
    };
    for (const auto& entry : kNames) {
        if (entry.format == format) {
            out = v3d_CUtilStr(entry.name);
            return;
        }
    }
    // Formats outside the table come out as digits, so D3DFMT_P8, value 41, gives "41".
    out = v3d_UtilIntToStr(int(format));
}
