/// The formats of a new texture of the Direct3D driver, chosen from its property bits
/// (drv/interf/gfx_types.h): the first candidate of the properties' kind that the device accepts for
/// that use, and the back-buffer format when it accepts none. Also the names of device formats, for
/// messages.
///
/// Candidates, by components (Comp1, Comp2, Comp4, otherwise three) and by Signed and Float:
/// four: Q8W8V8U8 (signed); A8R8G8B8, A1R5G5B5, A4R4G4B4; A32B32G32R32F, A16B16G16R16F (float).
/// two: V8U8 (signed); G16R16; G32R32F, G16R16F (float). one: V8U8 (signed); L8; R32F, R16F (float).
/// three: X8L8V8U8, L6V5U5 (signed); X8R8G8B8, R5G6B5, X1R5G5B5; A16B16G16R16F, A32B32G32R32F (float).
/// Compress without Depth and RenderTarget asks only for DXT1 (up to three components, pixels
/// prepared as X8R8G8B8) or DXT3 (four, prepared as A8R8G8B8). Depth asks for a D24S8 depth texture
/// of the resource type; refused, it is a colour texture of the back-buffer format.
#pragma once

#include <functional>

#include "drv/d3d/tex.h"
#include "drv/interf/gfx_types.h"
#include "platform/gpu/d3d9_types.h"
#include "util/base/str.h"

/// Whether the device can make a resource of the type and format for the usage (0,
/// D3DUSAGE_RENDERTARGET or D3DUSAGE_DEPTHSTENCIL).
using v3d_DrvD3dFormatCheck = std::function<bool(platform::gpu::DWORD usage, platform::gpu::D3DRESOURCETYPE type,
                                                 platform::gpu::D3DFORMAT format)>;

v3d_CDrvD3dTexFormats v3d_DrvD3dChooseTexFormats(v3d_DrvGfxTexProp props, platform::gpu::D3DFORMAT backBuffer,
                                                 const v3d_DrvD3dFormatCheck& check);

/// "D3DFMT_" and the format's name; the number in decimal for a format without one.
void v3d_DrvD3dFormatName(v3d_CUtilStr& out, platform::gpu::D3DFORMAT format);
