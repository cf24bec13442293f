/// The values and records of the graphics device interface (platform/gpu/d3d9.h): formats, render,
/// stage, sampler and transform states, capability bits, result codes and the plain records the
/// device takes and fills. Numbers are the device interface's own, so that files and tables written
/// for it (DDS format codes, state tables) keep their meaning.
///
/// Only the values the driver uses, and the few the layer needs to describe itself, are here; an
/// unknown value passed to the device is refused (`D3DERR_INVALIDCALL`) or ignored, as each call says.
#pragma once

#include <cstdint>
#include <string>

// Supplies the vocabulary that the device calls exchange: fixed-width aliases, enums, flag
// constants and plain records, with a few constexpr helpers that build packed numbers. Callers
// hand enum values and flag words to the `Set...` and `Create...` calls, pass records by pointer,
// and test the `HRESULT` that comes back. The enums have fixed underlying types, so their sizes
// match the integer aliases they travel as. Record members carry initial values, which makes a
// default-made record well defined, though not always useful as it stands. The window type is only
// declared, so including this header does not pull in SDL.
struct SDL_Window;

namespace platform::gpu {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
/// Alpha in bits 24..31, red 16..23, green 8..15, blue 0..7; in memory the bytes blue, green, red, alpha.
using D3DCOLOR = std::uint32_t;
/// The window a device presents into; null makes the device draw into a hidden window of its own.
using HWND = SDL_Window*;
/// A display: its index plus 1; 0 stands for the primary display.
using HMONITOR = std::uintptr_t;

// Results
inline constexpr HRESULT MakeResult(std::uint32_t code) {
    // The failure codes have bit 31 set and do not fit a signed 32-bit number, so the conversion
    // is spelled out: 0x80004005 becomes -2147467259. That negative sign is what `SUCCEEDED` and
    // `FAILED` test.
    return static_cast<HRESULT>(code);
}
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT D3D_OK = 0;
/// Still busy (queries).
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000Eu);
// The D3DERR codes share the upper half 0x8876, and the lower half holds the error number: 0x0866
// is 2150.
inline constexpr HRESULT D3DERR_NOTFOUND = MakeResult(0x88760866u);
inline constexpr HRESULT D3DERR_MOREDATA = MakeResult(0x88760867u);
inline constexpr HRESULT D3DERR_DEVICELOST = MakeResult(0x88760868u);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = MakeResult(0x88760869u);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeResult(0x8876086Au);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeResult(0x8876086Cu);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeResult(0x8876017Cu);
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeResult(0x8876021Cu);
inline constexpr HRESULT D3DXERR_INVALIDDATA = MakeResult(0x88760B59u);

// Success is any non-negative code, so `S_FALSE` (1) counts as success too. Code polling a query
// must compare with `S_OK`, or it takes "still busy" for a finished answer.
inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

inline constexpr UINT D3D_SDK_VERSION = 32;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// The first character lands in the lowest byte, so the value read from a little-endian file
// matches the text order: 'D', 'X', 'T', '1' gives 0x31545844. Each character goes through `BYTE`
// first because `char` may be signed; one above 0x7F would otherwise spread its sign bit over the
// higher bytes.
inline constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

// Packs (255, 128, 64, 0) to 0xFF804000. Each channel is cut to its low 8 bits, not clamped: 256
// becomes 0, so brightened colours need limiting before the call.
inline constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Holds two kinds of number: small format codes and four-character codes above 0x30000000, so the
// value cannot serve as a direct array index. The uncompressed colour names list channels from the
// highest bits down; on a little-endian machine `D3DFMT_A8R8G8B8` therefore lies in memory as
// blue, green, red, alpha.
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    // In little-endian memory the bytes run red, green, blue, alpha, the same order as
    // `PresentedFrame::rgba`, whereas `D3DFMT_A8R8G8B8` has red and blue exchanged.
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    // The V and U channels of this and the next three formats are signed, so a zero byte means 0
    // and not the lowest value.
    D3DFMT_V8U8 = 60,
    D3DFMT_L6V5U5 = 61,
    D3DFMT_X8L8V8U8 = 62,
    D3DFMT_Q8W8V8U8 = 63,
    D3DFMT_D32 = 71,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    // A DXT1 block of 4 by 4 pixels takes 8 bytes, a block of the other DXT formats 16. A row of
    // blocks 256 pixels wide is thus 64 * 8 = 512 bytes in DXT1 and 1024 in DXT5.
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    // DXT2 has the block layout of DXT3, and DXT4 that of DXT5; they differ in that the colours
    // are already multiplied by alpha.
    D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    /// Kept in processor memory as well, so locks read what was written.
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

// Usage bits
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
inline constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Lock bits
inline constexpr DWORD D3DLOCK_READONLY = 0x10;
inline constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
// Pairs with `D3DLOCK_NOOVERWRITE` for streaming: append batches at unused offsets with that flag,
// and discard once the next batch no longer fits. With 65536 bytes and batches of 1000, 65 batches
// fit; the 66th would end at 66000, so it discards and starts again at offset 0.
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

// From 2 up the value is the sample count itself. 0 and 1 are not counts: 1 does not mean one
// sample.
enum D3DMULTISAMPLE_TYPE : DWORD {
    D3DMULTISAMPLE_NONE = 0,
    /// The count comes from the quality level (see `IDirect3D9::CheckDeviceMultiSampleType`).
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_16_SAMPLES = 16,
};

enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
// A flag in the top bit, not a number of refreshes. Compare it by equality, since as a number it
// is 2147483648 and passes any "greater than one" test.
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Behaviour bits of `CreateDevice`; the layer processes vertices the same way whatever they say.
inline constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
inline constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
inline constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

enum D3DBACKBUFFER_TYPE : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

// The order equals that of OpenGL's cube face targets, so a face's target is
// `GL_TEXTURE_CUBE_MAP_POSITIVE_X` plus the value. Halving the value gives the axis and the low
// bit the sign: 3 is axis 1 (y), negative.
enum D3DCUBEMAP_FACES : DWORD {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Clear bits
inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// The numbers have gaps, and every value travels as a `DWORD` whatever it means: a switch, an
// enum, a bit mask, a packed colour or the bits of a float.
enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    // Also a float's bits, as is the fog end: 1.0f must be passed as 0x3F800000. A numeric
    // conversion would pass 1, which reads back as a float of about 1.4e-45.
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    /// A float's bits.
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    // The reference is the left operand: the test is (ref & mask) func (stored & mask). With
    // `D3DCMP_LESS`, reference 1 passes where the stored value is 2.
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    // A bit mask with one bit for each plane, not a switch: plane 0 is turned on by the value 1.
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_DEBUGMONITORTOKEN = 165,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    // When on, the CCW states below serve counter-clockwise triangles and the plain stencil states
    // clockwise ones. Reference and masks have no CCW counterpart, so both sides share them. Both
    // sides are drawn only with `D3DCULL_NONE`.
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    D3DRS_CCW_STENCILFAIL = 186,
    D3DRS_CCW_STENCILZFAIL = 187,
    D3DRS_CCW_STENCILPASS = 188,
    D3DRS_CCW_STENCILFUNC = 189,
    // Passed as a float's bits, like the fog distances.
    D3DRS_DEPTHBIAS = 195,
};
/// One past the highest render state number above.
inline constexpr DWORD D3DRS_COUNT = 210;

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
// Direct3D takes the colour of a flat triangle from its first vertex, while OpenGL by default
// takes it from the last.
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
// Names the winding that is thrown away, not the one that is kept: `D3DCULL_CCW` leaves clockwise
// triangles visible.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

// Value minus 1 is a set of bits: 1 for less, 2 for equal, 4 for greater. `D3DCMP_LESSEQUAL` is 4,
// and 4 - 1 = 3 = less | equal. OpenGL uses the same order from `GL_NEVER` on, so `GL_NEVER` +
// value - 1 is the matching function.
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// The SAT forms stop at the ends of the range, the plain ones wrap: with 8 bits, 255 stays 255
// under `D3DSTENCILOP_INCRSAT` but becomes 0 under `D3DSTENCILOP_INCR`.
enum D3DSTENCILOP : DWORD {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

// Factors for source and destination, whose products are then added. With `D3DBLEND_SRCALPHA` and
// `D3DBLEND_INVSRCALPHA`, a source alpha of 0.25 gives 0.25 * source + 0.75 * destination.
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
};

enum D3DBLENDOP : DWORD { D3DBLENDOP_ADD = 1 };
// Linear fog keeps (end - d) / (end - start) of the pixel's own colour: with start 10, end 50 and
// depth 20 that is 30 / 40 = 0.75. The exponential modes use the density in place of start and
// end.
enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
// Counts vertex colours from 1, while declarations count them from 0: `D3DMCS_COLOR1` is the
// colour element of usage index 0, `D3DMCS_COLOR2` that of index 1.
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
// The number is that of the weights stored in the vertex; one more matrix takes part, weighted
// with what is left to 1. Under `D3DVBF_2WEIGHTS`, weights 0.5 and 0.3 leave 0.2 for the third
// matrix.
enum D3DVERTEXBLENDFLAGS : DWORD {
    D3DVBF_DISABLE = 0,
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
};
// Runs against the usual sense of a switch: 0 enables and 1 disables.
enum D3DDEBUGMONITORTOKENS : DWORD { D3DDMT_ENABLE = 0, D3DDMT_DISABLE = 1 };

inline constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
inline constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
inline constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
inline constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    /// The coordinate set a stage reads, in the low 16 bits; no generation bits are offered.
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};

enum D3DTEXTUREOP : DWORD {
    // As a colour operation it ends the chain: this stage and the ones after it are not applied.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
};

// Texture-stage arguments
inline constexpr DWORD D3DTA_DIFFUSE = 0;
// The result of the stage before; at stage 0, which has none, it is the diffuse colour.
inline constexpr DWORD D3DTA_CURRENT = 1;
inline constexpr DWORD D3DTA_TEXTURE = 2;
// Keeps the bits that name the source and drops modifier bits above them: 0x12 & 0xF is 2,
// `D3DTA_TEXTURE`.
inline constexpr DWORD D3DTA_SELECTMASK = 0xF;

// A count in the low bits with one flag that may be added, so compare the count only after masking
// the flag off. `D3DTTFF_COUNT3 | D3DTTFF_PROJECTED` is 259, and turns (4, 2, 2) into (2, 1).
enum D3DTEXTURETRANSFORMFLAGS : DWORD {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    /// Divides the other outputs by the last one.
    D3DTTFF_PROJECTED = 256,
};

enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    /// A float's bits.
    D3DSAMP_MIPMAPLODBIAS = 8,
    // The finest level that may be used, despite its name: 0 allows the whole chain, and 2 on a
    // 256 by 256 texture starts at the 64 by 64 level.
    D3DSAMP_MAXMIPLEVEL = 9,
};

// For a coordinate of 1.25, wrapping reads at 0.25, mirroring at 0.75, and clamping at the edge
// texel.
enum D3DTEXTUREADDRESS : DWORD { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };
/// Anisotropic filtering samples as linear.
enum D3DTEXTUREFILTERTYPE : DWORD {
    // As the mip filter, it turns mipmapping off.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

// The values are sparse, so a table needs a mapping: texture stage n is at 16 + n, and the world
// matrix lies far above at 256.
enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE1 = 17,
    D3DTS_TEXTURE2 = 18,
    D3DTS_TEXTURE3 = 19,
    D3DTS_TEXTURE4 = 20,
    D3DTS_TEXTURE5 = 21,
    D3DTS_TEXTURE6 = 22,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};

// Draw calls count primitives, not vertices. Ten triangles read 30 indices as a list but 12 as a
// strip or fan (n + 2); ten lines read 20 as a list and 11 as a strip.
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// Vertex declarations
enum D3DDECLTYPE : BYTE {
    // The FLOAT types take 4 * (value + 1) bytes. Components the element lacks are filled from (0,
    // 0, 0, 1), so a FLOAT3 position arrives with w = 1.
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    /// Four bytes blue, green, red, alpha, read as red, green, blue, alpha in 0..1.
    D3DDECLTYPE_D3DCOLOR = 4,
    /// Four bytes read as whole numbers 0..255.
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : BYTE { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    // Usage index 0 is the diffuse colour and 1 the specular one.
    D3DDECLUSAGE_COLOR = 10,
};

struct D3DVERTEXELEMENT9 {
    /// 0xFF ends a declaration.
    WORD Stream = 0;
    // Bytes from the start of the vertex within its stream. A FLOAT3 position at 0, a FLOAT3
    // normal at 12 and a FLOAT2 coordinate at 24 make a stride of 32.
    WORD Offset = 0;
    BYTE Type = D3DDECLTYPE_UNUSED;
    BYTE Method = D3DDECLMETHOD_DEFAULT;
    BYTE Usage = D3DDECLUSAGE_POSITION;
    BYTE UsageIndex = 0;
};
// Has to close each element array, because `CreateVertexDeclaration` gets a pointer without a
// length. A default-made element will not do: its type is unused, but its stream is 0 and not
// 0xFF.
inline constexpr D3DVERTEXELEMENT9 D3DDECL_END() {
    return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
}
// By Direct3D's definition the end marker is not included, so room for the longest declaration
// means 65 elements.
inline constexpr UINT MAXD3DDECLLENGTH = 64;

// Queries
enum D3DQUERYTYPE : DWORD { D3DQUERYTYPE_EVENT = 8, D3DQUERYTYPE_OCCLUSION = 9 };
// The numbers do not follow the order of use: BEGIN is issued first, though it is 2.
inline constexpr DWORD D3DISSUE_END = 0x1;
inline constexpr DWORD D3DISSUE_BEGIN = 0x2;
inline constexpr DWORD D3DGETDATA_FLUSH = 0x1;

// Capability bits
inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
inline constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x100000;
inline constexpr DWORD D3DPMISCCAPS_MASKZ = 0x2;
// The three cull bits follow `D3DCULL`: the bit is 1 << (mode + 3), so `D3DCULL_CW` (2) gives
// 0x20.
inline constexpr DWORD D3DPMISCCAPS_CULLNONE = 0x10;
inline constexpr DWORD D3DPMISCCAPS_CULLCW = 0x20;
inline constexpr DWORD D3DPMISCCAPS_CULLCCW = 0x40;
inline constexpr DWORD D3DPMISCCAPS_COLORWRITEENABLE = 0x80;
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
// Read together with `D3DPTEXTURECAPS_POW2`: both set means other sizes work under conditions,
// such as clamped addressing and no mipmaps, while POW2 alone rules them out.
inline constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;
inline constexpr DWORD D3DPTEXTURECAPS_PROJECTED = 0x400;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP = 0x800;
inline constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP = 0x2000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x4000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPVOLUMEMAP = 0x8000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPCUBEMAP = 0x10000;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP_POW2 = 0x20000;
inline constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP_POW2 = 0x40000;
// The operation bits follow `D3DSTENCILOP`: the bit is 1 << (op - 1), so `D3DSTENCILOP_INVERT` (6)
// gives 0x20. `D3DSTENCILCAPS_TWOSIDED` stands outside that pattern.
inline constexpr DWORD D3DSTENCILCAPS_KEEP = 0x1;
inline constexpr DWORD D3DSTENCILCAPS_ZERO = 0x2;
inline constexpr DWORD D3DSTENCILCAPS_REPLACE = 0x4;
inline constexpr DWORD D3DSTENCILCAPS_INCRSAT = 0x8;
inline constexpr DWORD D3DSTENCILCAPS_DECRSAT = 0x10;
inline constexpr DWORD D3DSTENCILCAPS_INVERT = 0x20;
inline constexpr DWORD D3DSTENCILCAPS_INCR = 0x40;
inline constexpr DWORD D3DSTENCILCAPS_DECR = 0x80;
inline constexpr DWORD D3DSTENCILCAPS_TWOSIDED = 0x100;
inline constexpr DWORD D3DDTCAPS_UBYTE4 = 0x1;
inline constexpr DWORD D3DPRASTERCAPS_FOGTABLE = 0x100;

/// Shader versions as the capability record gives them: major in bits 8..15, minor in bits 0..7.
inline constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) {
    // Version 3.0 gives 0xFFFE0300. Versions of the same kind compare as plain numbers, since
    // major lies above minor. The arguments are not masked, so a minor above 255 would run into
    // the major bits.
    return 0xFFFE0000u | (major << 8) | minor;
}
inline constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) {
    // The upper half differs from the vertex form, so any pixel version is greater than any vertex
    // version; compare only within one kind.
    return 0xFFFF0000u | (major << 8) | minor;
}

// Records
struct RECT {
    // Right and bottom lie just outside the area: (10, 20, 110, 70) covers 100 by 50 pixels.
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct D3DRECT {
    LONG x1 = 0;
    LONG y1 = 0;
    LONG x2 = 0;
    LONG y2 = 0;
};

// Front and back come last, so a brace list for one whole 64 by 64 slice reads {0, 0, 64, 64, 0,
// 1}. The members are unsigned: a reversed pair yields a huge extent instead of a negative one.
struct D3DBOX {
    UINT Left = 0;
    UINT Top = 0;
    UINT Right = 0;
    UINT Bottom = 0;
    UINT Front = 0;
    UINT Back = 0;
};

/// Row-vector form: a point p becomes p * m, so the translation is in row 3.
struct D3DMATRIX {
    // Starts as all zeros, not as the identity, so an unfilled matrix sends every point to 0.
    // Indexed row first: with ones on the diagonal and m[3][0] = 10, the point (1, 2, 3) becomes
    // (11, 2, 3). Products therefore read left to right: world * view * projection.
    float m[4][4] = {};
};

struct D3DVECTOR {
    float x = 0;
    float y = 0;
    float z = 0;
};

struct D3DCOLORVALUE {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

/// Lights are in world space; the view matrix current at each draw takes them to camera space.
struct D3DLIGHT9 {
    // Turning a default record into a point or spot light takes more than this member: range and
    // all three attenuation factors start at 0, which gives no reach and a weight of 1 / 0.
    D3DLIGHTTYPE Type = D3DLIGHT_DIRECTIONAL;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    /// Beyond it a point or spot light adds nothing.
    float Range = 0;
    float Falloff = 0;
    /// A point or spot light at distance d is weighted 1 / (a0 + a1 d + a2 d^2).
    float Attenuation0 = 0;
    // With factors 1, 0 and 0.25, a distance of 2 gives 1 / (1 + 0 + 0.25 * 4) = 0.5.
    float Attenuation1 = 0;
    float Attenuation2 = 0;
    /// Inner and outer full cone angles of a spot light, radians.
    float Theta = 0;
    // Being a full angle, it reaches half its size to each side of the direction: pi / 2 lights up
    // to 45 degrees off the axis. It should not be smaller than `Theta`.
    float Phi = 0;
};

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power = 0;
};

/// Pixels of the current target, row 0 at the top; depth in 0..1.
struct D3DVIEWPORT9 {
    DWORD X = 0;
    DWORD Y = 0;
    DWORD Width = 0;
    DWORD Height = 0;
    // Depth is mapped to MinZ + z * (MaxZ - MinZ): with a range of 0 to 0.5, z = 0.5 is stored as
    // 0.25.
    float MinZ = 0;
    float MaxZ = 1;
};

struct D3DDISPLAYMODE {
    UINT Width = 0;
    UINT Height = 0;
    UINT RefreshRate = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
};

struct D3DPRESENT_PARAMETERS {
    /// 0 in a window: the window's drawable size.
    UINT BackBufferWidth = 0;
    // Because a size of 0 is replaced by the real one in the caller's record, passing the same
    // record to `Reset` after the window changed asks for the old size. Set both members to 0
    // again to follow the window.
    UINT BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_A8R8G8B8;
    UINT BackBufferCount = 1;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    // Has a meaning together with `D3DMULTISAMPLE_NONMASKABLE`, where it selects the sample count.
    DWORD MultiSampleQuality = 0;
    D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
    HWND hDeviceWindow = nullptr;
    BOOL Windowed = 1;
    BOOL EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_D24S8;
    DWORD Flags = 0;
    UINT FullScreen_RefreshRateInHz = 0;
    UINT PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

// Holds `std::string` members, so it must not be cleared with memset or copied as raw bytes.
struct D3DADAPTER_IDENTIFIER9 {
    std::string Driver;
    std::string Description;
    std::string DeviceName;
    DWORD VendorId = 0;
    DWORD DeviceId = 0;
    DWORD SubSysId = 0;
    DWORD Revision = 0;
};

struct D3DVSHADERCAPS2_0 {
    DWORD Caps = 0;
    INT DynamicFlowControlDepth = 0;
    INT NumTemps = 0;
    INT StaticFlowControlDepth = 0;
};

struct D3DPSHADERCAPS2_0 {
    DWORD Caps = 0;
    INT DynamicFlowControlDepth = 0;
    INT NumTemps = 0;
    INT StaticFlowControlDepth = 0;
    INT NumInstructionSlots = 0;
};

struct D3DCAPS9 {
    D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
    UINT AdapterOrdinal = 0;
    DWORD DevCaps = 0;
    DWORD PrimitiveMiscCaps = 0;
    DWORD RasterCaps = 0;
    DWORD TextureCaps = 0;
    DWORD MaxTextureWidth = 0;
    DWORD MaxTextureHeight = 0;
    DWORD MaxVolumeExtent = 0;
    DWORD MaxAnisotropy = 0;
    DWORD StencilCaps = 0;
    DWORD MaxTextureBlendStages = 0;
    DWORD MaxSimultaneousTextures = 0;
    DWORD MaxActiveLights = 0;
    DWORD MaxUserClipPlanes = 0;
    DWORD MaxVertexBlendMatrices = 0;
    DWORD MaxPrimitiveCount = 0;
    DWORD MaxVertexIndex = 0;
    DWORD MaxStreams = 0;
    DWORD MaxStreamStride = 0;
    // Made to be compared with `D3DVS_VERSION`. The initial 0 is below every such version, so an
    // unfilled record reads as having no vertex programs.
    DWORD VertexShaderVersion = 0;
    DWORD MaxVertexShaderConst = 0;
    DWORD PixelShaderVersion = 0;
    DWORD DeclTypes = 0;
    DWORD NumSimultaneousRTs = 0;
    D3DVSHADERCAPS2_0 VS20Caps;
    D3DPSHADERCAPS2_0 PS20Caps;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    DWORD MultiSampleQuality = 0;
    UINT Width = 0;
    UINT Height = 0;
};

struct D3DVOLUME_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = D3DRTYPE_VOLUME;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    UINT Width = 0;
    UINT Height = 0;
    UINT Depth = 0;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = D3DRTYPE_VERTEXBUFFER;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    UINT Size = 0;
    DWORD FVF = 0;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format = D3DFMT_INDEX16;
    D3DRESOURCETYPE Type = D3DRTYPE_INDEXBUFFER;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    // In bytes: divide by 2 for `D3DFMT_INDEX16` or by 4 for `D3DFMT_INDEX32` to get the number of
    // indices.
    UINT Size = 0;
};

/// Rows from the top; blocks of four rows for compressed formats, whose pitch is one row of blocks.
struct D3DLOCKED_RECT {
    // Bytes from one row to the next, which may be more than the pixels of a row need. Step rows
    // by this value on a byte pointer, not by width times pixel size.
    INT Pitch = 0;
    void* pBits = nullptr;
};

struct D3DLOCKED_BOX {
    INT RowPitch = 0;
    // Bytes from one slice to the next: row y of slice z starts at pBits + z * SlicePitch + y *
    // RowPitch.
    INT SlicePitch = 0;
    void* pBits = nullptr;
};

}  // namespace platform::gpu
