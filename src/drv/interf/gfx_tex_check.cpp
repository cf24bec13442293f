/*
 * Refuses a single pairing of texture properties and passes all others.
 */
#include "drv/interf/gfx_tex_check.h"

bool v3d_DrvGfxCheckTexProps(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                             v3d_DrvGfxTexProp props) {
    constexpr auto rectMipmap = v3d_DrvGfxTexProp::Rect | v3d_DrvGfxTexProp::Mipmap;
    // Comparing with the whole mask requires both bits: Mipmap alone gives 0x10, not 0x12, and
    // passes, whereas `v3d_DrvGfxHas` would match either.
    if ((props & rectMipmap) == rectMipmap) {
        v3d_UtilMsgError(handler, v3d_DrvGfxMsgRectAndMipmap, info, name);
        return false;
    }
    return true;
}
