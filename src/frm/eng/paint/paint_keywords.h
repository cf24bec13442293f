/// The keyword parsers of paint definitions: each turns the text of one keyword field ("depth_test",
/// "blend_mode_src", "filter_mode_min", "wrap_mode_x", "cull_mode", "paint_mode") into the driver value
/// it names, by the driver's own name tables (drv/interf/gfx_types.h).
///
/// An empty text gives the default silently. Matching is case-sensitive and whole, in table order. A
/// text that matches no keyword is reported as "util/quilm/util_qlm_extract.enum_unknown" with the
/// keywords tried (the empty one first; listed only when the info is not empty) and gives the default;
/// the report is an error to the handler, thrown without one.
#pragma once

#include <string_view>

#include "drv/interf/gfx_types.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"

/// The value of the keyword in E's name table; fallback for an empty or unknown text.
template <class E>
E EngUtil_ParseKeyword(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value, E fallback);

v3d_DrvGfxCompare EngUtil_ParseCompareMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                           const v3d_CUtilStr& value, v3d_DrvGfxCompare fallback);
v3d_DrvGfxBlend EngUtil_ParseBlendMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                       const v3d_CUtilStr& value, v3d_DrvGfxBlend fallback);
v3d_DrvGfxFilter EngUtil_ParseFilterMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& value, v3d_DrvGfxFilter fallback);
v3d_DrvGfxAddress EngUtil_ParseWrapMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                        const v3d_CUtilStr& value, v3d_DrvGfxAddress fallback);
v3d_DrvGfxCull EngUtil_ParseCullMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value,
                                     v3d_DrvGfxCull fallback);
v3d_DrvGfxFill EngUtil_ParseFillMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value,
                                     v3d_DrvGfxFill fallback);
