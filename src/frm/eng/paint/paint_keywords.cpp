/*
 * Turns words from a definition into driver enum values. One template does the work for six enums:
 * it walks the name table that belongs to the enum and answers the entry whose name matches, or
 * the caller's fallback. The named functions at the end only fix the enum type, so a change to
 * matching or reporting belongs in the template.
 */
#include "frm/eng/paint/paint_keywords.h"

#include <string>

#include "util/quilm/extract.h"

template <class E>
E EngUtil_ParseKeyword(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value, E fallback) {
    v3d_CUtilQlmEnumExtract match;
    match.Init(handler, info, value);
    // This way out gives the fallback without a report, unlike the one at the end for an unknown
    // word.
    if (match.Match("")) return fallback;
    // The argument is a dummy value whose type alone selects the table. The first matching entry
    // wins, so order matters if a name occurs twice.
    for (const v3d_DrvGfxName<E>& entry : v3d_DrvGfxNames(E{})) {
        // The table's names are views into literals; the matcher wants terminated text.
        const std::string name(entry.name);
        if (match.Match(name.c_str())) return entry.value;
    }
    match.ReportUnknown();
    return fallback;
}

// The template's body is in this source file, so other sources can link only against the types
// instantiated here. A further enum needs its own line below as well as a name table.
template v3d_DrvGfxCompare EngUtil_ParseKeyword(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                                v3d_DrvGfxCompare);
template v3d_DrvGfxBlend EngUtil_ParseKeyword(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                              v3d_DrvGfxBlend);
template v3d_DrvGfxFilter EngUtil_ParseKeyword(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                               v3d_DrvGfxFilter);
template v3d_DrvGfxAddress EngUtil_ParseKeyword(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                                v3d_DrvGfxAddress);
template v3d_DrvGfxCull EngUtil_ParseKeyword(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                             v3d_DrvGfxCull);
template v3d_DrvGfxFill EngUtil_ParseKeyword(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                             v3d_DrvGfxFill);

// The type of the fallback selects the instantiation, here and in the functions that follow.
v3d_DrvGfxCompare EngUtil_ParseCompareMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                           const v3d_CUtilStr& value, v3d_DrvGfxCompare fallback) {
    return EngUtil_ParseKeyword(handler, info, value, fallback);
}

v3d_DrvGfxBlend EngUtil_ParseBlendMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                       const v3d_CUtilStr& value, v3d_DrvGfxBlend fallback) {
    return EngUtil_ParseKeyword(handler, info, value, fallback);
}

v3d_DrvGfxFilter EngUtil_ParseFilterMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& value, v3d_DrvGfxFilter fallback) {
    return EngUtil_ParseKeyword(handler, info, value, fallback);
}

v3d_DrvGfxAddress EngUtil_ParseWrapMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                        const v3d_CUtilStr& value, v3d_DrvGfxAddress fallback) {
    return EngUtil_ParseKeyword(handler, info, value, fallback);
}

v3d_DrvGfxCull EngUtil_ParseCullMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value,
                                     v3d_DrvGfxCull fallback) {
    return EngUtil_ParseKeyword(handler, info, value, fallback);
}

v3d_DrvGfxFill EngUtil_ParseFillMode(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value,
                                     v3d_DrvGfxFill fallback) {
    return EngUtil_ParseKeyword(handler, info, value, fallback);
}
