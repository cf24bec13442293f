/// The codes and bits that cross the graphics-driver interface: texture properties, primitive types,
/// driver and capability flags, and the state vocabularies of the render-state operations.
///
/// Every value is fixed: paint definitions name them by keyword, configuration sets the driver flags, and
/// drivers translate them to their device's own codes. A driver that receives a value outside an
/// enumeration treats it as stated beside that enumeration, and never fails on it.
///
/// A vocabulary with words has one table of them beside its enumeration, in the order readers try them;
/// `v3d_DrvGfxFromName` and `v3d_DrvGfxNameOf` look up either way and answer nothing rather than throw.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

/// One keyword of a state vocabulary and the value it stands for.
template <class E>
struct v3d_DrvGfxName {
    std::string_view name;
    E value;
};

/// Properties of a texture, one bit each; `v3d_DrvUtilTexPropNames` prints the words given here.
/// Rect together with Mipmap is invalid, and `CreateTex` reports it.
enum class v3d_DrvGfxTexProp : std::uint32_t {
    None = 0,
    RenderTarget = 0x1,      // "RenderTarget ": can be rendered into (`BeginTarget`)
    Rect = 0x2,              // "Rect ": any extent, no power-of-two rounding where the device allows
    Volume = 0x4,            // "Volume ": three-dimensional (width, height, depth)
    Cube = 0x8,              // "Cube ": six square faces
    Mipmap = 0x10,           // "Mipmap ": full mipmap chain
    Compress = 0x20,         // "Compress ": compressed storage allowed
    Dynamic = 0x40,          // "Dynamic ": contents change often
    Signed = 0x80,           // "Signed "
    Float = 0x100,           // "Float "
    Depth = 0x200,           // "Depth ": depth texture
    Bits8PerComp = 0x400,    // "8BitsPerComp "
    Bits16PerComp = 0x800,   // "16BitsPerComp "
    Bits32PerComp = 0x1000,  // "32BitsPerComp "
    Comp1 = 0x2000,          // "Comp1 "
    Comp2 = 0x4000,          // "Comp2 "
    Comp3 = 0x8000,          // "Comp3 "
    Comp4 = 0x10000,         // "Comp4 "
    AlphaIsMask = 0x20000,   // "AlphaIsMask ": alpha is 0 or full
};

/// Flags of one driver, given to `CreateGfxEng` and `SetMode`; the graphics actor sets each bit from the
/// configuration key named beside it.
enum class v3d_DrvGfxFlag : std::uint32_t {
    None = 0,
    ReportInfo = 0x1,     // "reportinfo": an information message for every object created or destroyed
    Fullscreen = 0x2,     // "fullscreen": otherwise windowed
    Quality = 0x4,        // "quality"
    SingleBuffer = 0x8,   // "singlebuffer"
    Software = 0x10,      // "software": software vertex processing
    Synch = 0x20,         // "synch": present on vertical sync, otherwise at once
    NoExtensions = 0x40,  // "noextensions"
    NoStencil = 0x80,     // "nostencil": depth buffer without stencil
    NoBatchObj = 0x100,   // "nobatchobj": no prepared batches
};

/// The configuration keys of the driver flags, one bit each, in bit order.
inline constexpr v3d_DrvGfxName<v3d_DrvGfxFlag> v3d_DrvGfxFlagNames[] = {
    {"reportinfo", v3d_DrvGfxFlag::ReportInfo},     {"fullscreen", v3d_DrvGfxFlag::Fullscreen},
    {"quality", v3d_DrvGfxFlag::Quality},           {"singlebuffer", v3d_DrvGfxFlag::SingleBuffer},
    {"software", v3d_DrvGfxFlag::Software},         {"synch", v3d_DrvGfxFlag::Synch},
    {"noextensions", v3d_DrvGfxFlag::NoExtensions}, {"nostencil", v3d_DrvGfxFlag::NoStencil},
    {"nobatchobj", v3d_DrvGfxFlag::NoBatchObj},
};
constexpr std::span<const v3d_DrvGfxName<v3d_DrvGfxFlag>> v3d_DrvGfxNames(v3d_DrvGfxFlag) {
    return v3d_DrvGfxFlagNames;
}

/// Capability bits answered by `GetCapFlags`. The capability "depthtex" needs both depth bits.
enum class v3d_DrvGfxCap : std::uint32_t {
    None = 0,
    VisibTest = 0x1,
    Always = 0x2,
    DepthTexA = 0x4,
    DepthTexB = 0x8,
    TwoSidedStencil = 0x10,
};

template <class E>
concept v3d_DrvGfxBits =
    std::is_same_v<E, v3d_DrvGfxTexProp> || std::is_same_v<E, v3d_DrvGfxFlag> || std::is_same_v<E, v3d_DrvGfxCap>;

template <v3d_DrvGfxBits E>
constexpr E operator|(E a, E b) {
    return E(std::uint32_t(a) | std::uint32_t(b));
}
template <v3d_DrvGfxBits E>
constexpr E operator&(E a, E b) {
    return E(std::uint32_t(a) & std::uint32_t(b));
}
template <v3d_DrvGfxBits E>
constexpr E& operator|=(E& a, E b) {
    return a = a | b;
}
/// Whether any of the bits of b is set in a.
template <v3d_DrvGfxBits E>
constexpr bool v3d_DrvGfxHas(E a, E b) {
    return (std::uint32_t(a) & std::uint32_t(b)) != 0;
}

/// Primitive types of a draw. Any other value draws nothing (its primitive count is 0).
enum class v3d_DrvGfxPrim : int {
    Points = 0,
    Lines = 1,
    LineStrip = 2,
    Triangles = 3,
    TriangleStrip = 4,
    TriangleFan = 5
};

/// Element types of index arrays, per-draw tables and vertex streams. Index arrays and tables take only
/// UInt16 and UInt32; in a vertex stream UInt32 is one 32-bit value (packed colour, four bytes).
enum class v3d_DrvGfxElem : int { None = 0, Int4 = 4, Float2 = 6, Float3 = 7, Float4 = 8, UInt16 = 10, UInt32 = 11 };

/// What a vertex stream carries. TexCoord names its set, and the two attribute kinds their slot, by the
/// stream's set index.
enum class v3d_DrvGfxSemantic : int {
    TexCoord = 0,
    Position = 1,
    Color = 2,
    Normal = 3,
    BlendWeights = 4,
    BlendIndices = 5,
    AttribFloat4 = 6,
    AttribByte4 = 7,
};

/// Depth, stencil and alpha comparisons; the words are the paint definitions' keywords.
enum class v3d_DrvGfxCompare : int {
    Never = 0,         // "never"
    Equal = 1,         // "equal"
    Less = 2,          // "less"
    LessEqual = 3,     // "less_equal"
    Greater = 4,       // "greater"
    GreaterEqual = 5,  // "greater_equal"
    NotEqual = 6,      // "not_equal"
    Always = 7,        // "always"
};

/// The keywords in the order a paint definition tries them, which is also the order of its error text.
inline constexpr v3d_DrvGfxName<v3d_DrvGfxCompare> v3d_DrvGfxCompareNames[] = {
    {"never", v3d_DrvGfxCompare::Never},        {"equal", v3d_DrvGfxCompare::Equal},
    {"less", v3d_DrvGfxCompare::Less},          {"less_equal", v3d_DrvGfxCompare::LessEqual},
    {"greater", v3d_DrvGfxCompare::Greater},    {"greater_equal", v3d_DrvGfxCompare::GreaterEqual},
    {"not_equal", v3d_DrvGfxCompare::NotEqual}, {"always", v3d_DrvGfxCompare::Always},
};
constexpr std::span<const v3d_DrvGfxName<v3d_DrvGfxCompare>> v3d_DrvGfxNames(v3d_DrvGfxCompare) {
    return v3d_DrvGfxCompareNames;
}

/// Blend factors; (One, Zero) switches blending off.
enum class v3d_DrvGfxBlend : int {
    Zero = 0,          // "zero"
    One = 1,           // "one"
    SrcAlpha = 2,      // "src_alpha"
    InvSrcAlpha = 3,   // "inv_src_alpha"
    SrcCol = 4,        // "src_col"
    InvSrcCol = 5,     // "inv_src_col"
    DestAlpha = 6,     // "dest_alpha"
    InvDestAlpha = 7,  // "inv_dest_alpha"
    DestCol = 8,       // "dest_col"
    InvDestCol = 9,    // "inv_dest_col"
};

inline constexpr v3d_DrvGfxName<v3d_DrvGfxBlend> v3d_DrvGfxBlendNames[] = {
    {"zero", v3d_DrvGfxBlend::Zero},
    {"one", v3d_DrvGfxBlend::One},
    {"src_alpha", v3d_DrvGfxBlend::SrcAlpha},
    {"inv_src_alpha", v3d_DrvGfxBlend::InvSrcAlpha},
    {"src_col", v3d_DrvGfxBlend::SrcCol},
    {"inv_src_col", v3d_DrvGfxBlend::InvSrcCol},
    {"dest_alpha", v3d_DrvGfxBlend::DestAlpha},
    {"inv_dest_alpha", v3d_DrvGfxBlend::InvDestAlpha},
    {"dest_col", v3d_DrvGfxBlend::DestCol},
    {"inv_dest_col", v3d_DrvGfxBlend::InvDestCol},
};
constexpr std::span<const v3d_DrvGfxName<v3d_DrvGfxBlend>> v3d_DrvGfxNames(v3d_DrvGfxBlend) {
    return v3d_DrvGfxBlendNames;
}

enum class v3d_DrvGfxStencilOp : int {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    Invert = 3,
    IncrSat = 4,
    DecrSat = 5,
    IncrWrap = 6,
    DecrWrap = 7,
};

/// Minifying filters also choose the filter between mip levels (the part after "mip"); Pick and Linear
/// use no mip levels. "pick" is nearest sampling.
enum class v3d_DrvGfxFilter : int {
    Pick = 0,                 // "pick"
    Linear = 1,               // linear
    PickMipPick = 2,          // "pick_mip_pick"
    LinearMipPick = 3,        // "linear_mip_pick"
    PickMipLinear = 4,        // "pick_mip_linear"
    LinearMipLinear = 5,      // "linear_mip_linear"
    AnisotropicMipLinear = 6  // "anisotropic_mip_linear"
};

inline constexpr v3d_DrvGfxName<v3d_DrvGfxFilter> v3d_DrvGfxFilterNames[] = {
    {"pick", v3d_DrvGfxFilter::Pick},
    {"linear", v3d_DrvGfxFilter::Linear},
    {"pick_mip_pick", v3d_DrvGfxFilter::PickMipPick},
    {"linear_mip_pick", v3d_DrvGfxFilter::LinearMipPick},
    {"pick_mip_linear", v3d_DrvGfxFilter::PickMipLinear},
    {"linear_mip_linear", v3d_DrvGfxFilter::LinearMipLinear},
    {"anisotropic_mip_linear", v3d_DrvGfxFilter::AnisotropicMipLinear},
};
constexpr std::span<const v3d_DrvGfxName<v3d_DrvGfxFilter>> v3d_DrvGfxNames(v3d_DrvGfxFilter) {
    return v3d_DrvGfxFilterNames;
}

/// Texture addressing; any other value repeats.
enum class v3d_DrvGfxAddress : int { Repeat = 0, Clamp = 1 };
inline constexpr v3d_DrvGfxName<v3d_DrvGfxAddress> v3d_DrvGfxAddressNames[] = {
    {"repeat", v3d_DrvGfxAddress::Repeat},
    {"clamp", v3d_DrvGfxAddress::Clamp},
};
constexpr std::span<const v3d_DrvGfxName<v3d_DrvGfxAddress>> v3d_DrvGfxNames(v3d_DrvGfxAddress) {
    return v3d_DrvGfxAddressNames;
}

/// Which triangles are dropped, by their winding on the screen.
enum class v3d_DrvGfxCull : int { None = 0, Clockwise = 1, CounterClockwise = 2 };
/// Paint definitions name the faces dropped; what keeps its meaning is the value each word stands for.
inline constexpr v3d_DrvGfxName<v3d_DrvGfxCull> v3d_DrvGfxCullNames[] = {
    {"none", v3d_DrvGfxCull::None},
    {"back", v3d_DrvGfxCull::Clockwise},
    {"front", v3d_DrvGfxCull::CounterClockwise},
};
constexpr std::span<const v3d_DrvGfxName<v3d_DrvGfxCull>> v3d_DrvGfxNames(v3d_DrvGfxCull) {
    return v3d_DrvGfxCullNames;
}

enum class v3d_DrvGfxFill : int { Fill = 0, Line = 1, Point = 2 };
inline constexpr v3d_DrvGfxName<v3d_DrvGfxFill> v3d_DrvGfxFillNames[] = {
    {"fill", v3d_DrvGfxFill::Fill},
    {"line", v3d_DrvGfxFill::Line},
    {"point", v3d_DrvGfxFill::Point},
};
constexpr std::span<const v3d_DrvGfxName<v3d_DrvGfxFill>> v3d_DrvGfxNames(v3d_DrvGfxFill) {
    return v3d_DrvGfxFillNames;
}

/// Transform slots of `SetTransf`. TexCoord takes the texture stage as index (0 to the sampler count
/// minus 1), World the palette entry (0 to 254); other indices are ignored.
enum class v3d_DrvGfxTransf : int { Projection = 0, View = 1, TexCoord = 2, World = 3 };

/// The value a keyword stands for; case-sensitive and whole. Nothing for a word outside the vocabulary.
template <class E>
requires requires(E e) {
    v3d_DrvGfxNames(e);
}
constexpr std::optional<E> v3d_DrvGfxFromName(std::string_view name) {
    for (const auto& entry : v3d_DrvGfxNames(E{}))
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

/// The keyword of a value; empty for a value that has none.
template <class E>
requires requires(E e) {
    v3d_DrvGfxNames(e);
}
constexpr std::string_view v3d_DrvGfxNameOf(E value) {
    for (const auto& entry : v3d_DrvGfxNames(E{}))
        if (entry.value == value) return entry.name;
    return {};
}

/// A palette index at or above this stands for the identity matrix.
inline constexpr int v3d_DrvGfxPaletteIdentity = 255;
/// `Clear` leaves the colour (by its first component), the depth or the stencil alone at or below this.
inline constexpr float v3d_DrvGfxClearKeep = -1024.0f;
