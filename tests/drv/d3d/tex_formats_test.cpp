/*
 * Checks how a set of texture properties becomes the pixel formats of a texture, with no real
 * device behind it. Device plays that part: its Check() gives v3d_DrvD3dChooseTexFormats a
 * callback that answers from a fixed offer and records what was asked. The tests then compare the
 * chosen colour, load and depth formats, or the recorded resource types and uses. Name() turns
 * formats into text so that a failed comparison can be read, and the last test covers that naming
 * itself.
 */
#include <gtest/gtest.h>

#include <set>

#include "drv/d3d/tex_formats.h"

namespace {

using namespace platform::gpu;
using Prop = v3d_DrvGfxTexProp;

/// A device that takes exactly the formats listed, for any use but depth; and D24S8 as a depth
/// texture only when told.
struct Device {
    explicit Device(std::set<D3DFORMAT> offered, bool depth = false)
        : formats(std::move(offered)), depthTextures(depth) {}

    std::set<D3DFORMAT> formats;
    bool depthTextures;
    // One entry per question, in the order asked; types and usages grow together, so the same
    // index in both belongs to the same question.
    std::vector<D3DRESOURCETYPE> types;
    std::vector<DWORD> usages;

    // The callable holds a pointer to this object, so the Device has to outlive it and stay where
    // it is while the chooser runs.
    v3d_DrvD3dFormatCheck Check() {
        return [this](DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
            types.push_back(type);
            usages.push_back(usage);
            // A depth question is answered from depthTextures alone, so a D24S8 listed in formats
            // has no effect here. Other uses, render targets included, look only at the format.
            if (usage == D3DUSAGE_DEPTHSTENCIL) return depthTextures && format == D3DFMT_D24S8;
            return formats.count(format) > 0;
        };
    }
};

std::string Name(D3DFORMAT format) {
    v3d_CUtilStr name;
    v3d_DrvD3dFormatName(name, format);
    return std::string(name.View());
}

TEST(TexFormatsTest, TakesTheFirstCandidateTheDeviceAcceptsAndElseTheBackBufferFormat) {
    const std::set<D3DFORMAT> everything = {
        D3DFMT_Q8W8V8U8, D3DFMT_A8R8G8B8,      D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A32B32G32R32F,
        D3DFMT_V8U8,     D3DFMT_A16B16G16R16F, D3DFMT_G16R16,   D3DFMT_G32R32F,  D3DFMT_G16R16F,
        D3DFMT_L8,       D3DFMT_R32F,          D3DFMT_R16F,     D3DFMT_X8L8V8U8, D3DFMT_L6V5U5,
        D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,        D3DFMT_X1R5G5B5, D3DFMT_DXT1,     D3DFMT_DXT3};
    // Each row gives the properties, what the device offers, and the expected formats. Signed with
    // four components takes Q8W8V8U8 if offered; where only V8U8 is on offer, the result is the
    // back buffer format, A8R8G8B8. Signed also wins over Float when both are set, and no
    // component count at all is handled like three components.
    const struct {
        Prop props;
        std::set<D3DFORMAT> offered;
        D3DFORMAT colour;
        D3DFORMAT load;
    } cases[] = {
        {Prop::Comp4 | Prop::Signed, everything, D3DFMT_Q8W8V8U8, D3DFMT_Q8W8V8U8},
        {Prop::Comp4 | Prop::Signed, {D3DFMT_V8U8}, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
        {Prop::Comp4 | Prop::Signed | Prop::Float, everything, D3DFMT_Q8W8V8U8, D3DFMT_Q8W8V8U8},
        {Prop::Comp4, {D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5},
        {Prop::Comp4 | Prop::Float, {D3DFMT_A16B16G16R16F}, D3DFMT_A16B16G16R16F, D3DFMT_A16B16G16R16F},
        {Prop::Comp2 | Prop::Signed, everything, D3DFMT_V8U8, D3DFMT_V8U8},
        {Prop::Comp2, everything, D3DFMT_G16R16, D3DFMT_G16R16},
        {Prop::Comp2 | Prop::Float, {D3DFMT_G16R16F}, D3DFMT_G16R16F, D3DFMT_G16R16F},
        {Prop::Comp1 | Prop::Signed, everything, D3DFMT_V8U8, D3DFMT_V8U8},
        {Prop::Comp1, everything, D3DFMT_L8, D3DFMT_L8},
        {Prop::Comp1 | Prop::Float, everything, D3DFMT_R32F, D3DFMT_R32F},
        {Prop::Comp3 | Prop::Signed, {D3DFMT_L6V5U5}, D3DFMT_L6V5U5, D3DFMT_L6V5U5},
        {Prop::None, {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}, D3DFMT_R5G6B5, D3DFMT_R5G6B5},
        {Prop::Comp3 | Prop::Float, everything, D3DFMT_A16B16G16R16F, D3DFMT_A16B16G16R16F},
        // Compression: one candidate, pixels prepared uncompressed; a target is never compressed.
        {Prop::Comp3 | Prop::Compress, everything, D3DFMT_DXT1, D3DFMT_X8R8G8B8},
        {Prop::Comp1 | Prop::Compress, everything, D3DFMT_DXT1, D3DFMT_X8R8G8B8},
        {Prop::Comp4 | Prop::Compress, everything, D3DFMT_DXT3, D3DFMT_A8R8G8B8},
        {Prop::Comp4 | Prop::Compress, {D3DFMT_A8R8G8B8}, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
        {Prop::Comp3 | Prop::Compress | Prop::RenderTarget, everything, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    };
    for (const auto& c : cases) {
        Device device(c.offered);
        const v3d_CDrvD3dTexFormats formats = v3d_DrvD3dChooseTexFormats(c.props, D3DFMT_A8R8G8B8, device.Check());
        EXPECT_EQ(Name(formats.colour), Name(c.colour)) << unsigned(c.props);
        EXPECT_EQ(Name(formats.load), Name(c.load)) << unsigned(c.props);
        EXPECT_EQ(formats.depth, D3DFMT_UNKNOWN) << unsigned(c.props);
    }
}

// The device offers A8R8G8B8, the first candidate for four plain components, so the search ends
// after one question and index 0 describes it. Volume wins over Cube when both are set.
TEST(TexFormatsTest, AsksForTheResourceTypeAndUseOfTheProperties) {
    const struct {
        Prop props;
        D3DRESOURCETYPE type;
        DWORD usage;
    } cases[] = {
        {Prop::Comp4, D3DRTYPE_TEXTURE, 0},
        {Prop::Comp4 | Prop::Cube, D3DRTYPE_CUBETEXTURE, 0},
        {Prop::Comp4 | Prop::Volume | Prop::Cube, D3DRTYPE_VOLUMETEXTURE, 0},
        {Prop::Comp4 | Prop::RenderTarget | Prop::Cube, D3DRTYPE_CUBETEXTURE, D3DUSAGE_RENDERTARGET},
    };
    for (const auto& c : cases) {
        Device device({D3DFMT_A8R8G8B8});
        v3d_DrvD3dChooseTexFormats(c.props, D3DFMT_A8R8G8B8, device.Check());
        ASSERT_EQ(device.types.size(), 1u);
        EXPECT_EQ(device.types[0], c.type) << unsigned(c.props);
        EXPECT_EQ(device.usages[0], c.usage) << unsigned(c.props);
    }
}

TEST(TexFormatsTest, ADepthTextureIsD24S8WhereTheDeviceHasItAndAColourTextureElsewhere) {
    // The offer of colour formats is empty, so only the depth question can succeed. The single
    // recorded type shows that no colour format was asked for afterwards.
    Device with({}, true);
    const v3d_CDrvD3dTexFormats depth =
        v3d_DrvD3dChooseTexFormats(Prop::Depth | Prop::Comp1 | Prop::Cube, D3DFMT_A8R8G8B8, with.Check());
    EXPECT_EQ(depth.depth, D3DFMT_D24S8);
    EXPECT_EQ(depth.colour, D3DFMT_UNKNOWN);
    EXPECT_EQ(with.types, std::vector<D3DRESOURCETYPE>{D3DRTYPE_CUBETEXTURE});

    // L8 is offered and would suit one plain component, yet a refused depth texture becomes
    // A8R8G8B8: the component count does not steer this fallback.
    Device without({D3DFMT_L8});
    const v3d_CDrvD3dTexFormats colour =
        v3d_DrvD3dChooseTexFormats(Prop::Depth | Prop::Comp1, D3DFMT_A8R8G8B8, without.Check());
    EXPECT_EQ(colour.depth, D3DFMT_UNKNOWN);
    EXPECT_EQ(colour.colour, D3DFMT_A8R8G8B8);
    EXPECT_EQ(colour.load, D3DFMT_A8R8G8B8);
}

TEST(TexFormatsTest, NamesFormatsAsTheirConstants) {
    EXPECT_EQ(Name(D3DFMT_A8R8G8B8), "D3DFMT_A8R8G8B8");
    EXPECT_EQ(Name(D3DFMT_DXT5), "D3DFMT_DXT5");
    EXPECT_EQ(Name(D3DFMT_UNKNOWN), "D3DFMT_UNKNOWN");
    // A value without a known constant is written as its decimal number.
    EXPECT_EQ(Name(static_cast<D3DFORMAT>(999)), "999");
}

}  // namespace
