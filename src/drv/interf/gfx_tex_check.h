/// The check every driver makes of a texture's properties before it creates the texture, so that all
/// drivers refuse the same requests with the same report.
///
/// Failure: an invalid combination is reported as an error to the handler given (without a handler the
/// report is thrown, as every error without a handler is) and the caller makes no texture.
#pragma once

#include "drv/interf/gfx_types.h"
#include "util/base/msg.h"
#include "util/base/str.h"

class v3d_CUtilMsgHandler;

/// Argument 0 is the driver's information text, 1 the texture's name.
inline constexpr v3d_UtilMsgDef v3d_DrvGfxMsgRectAndMipmap{
    "drv/imp/directx/drv_d3d_eng.rect_and_mipmap", "[0:]Texture \"[1]\" has both mipmapping and rectangle enabled. "};

/// Whether a texture with these properties may be made; reports why not. A rectangle texture has a
/// single level, so it cannot carry a mipmap chain.
bool v3d_DrvGfxCheckTexProps(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                             v3d_DrvGfxTexProp props);
