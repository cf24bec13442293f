/// The information overlay's painter ("mod_io.infopaint"): on "paint" draws every complete line of the
/// collector's text with the font texture, right-aligned in a corner of the render target (the layout
/// in mod/io/info_layout.h), and empties the collector.
///
///     own chunk: name "info_paint" infocollect "info" gfxenv "gfxenv" texfactory "texfactory"
///                tex "gui/font.dds" extconfig_actor "config" extconfig_entry_chunk "info.paint"
///     settings:  offs_x_pix 4 offs_y_pix 4 char_size_x_pix 8 char_size_y_pix 12
///
/// Set-up fetches the collector ("get_infocollectobj"), the graphics environment ("get_gfxenvobj") and
/// the texture factory ("get_texfactoryobj") from the named actors; an actor of the wrong kind is
/// reported by the call helper and leaves that link empty. The font is the graphics object of the
/// factory's definition of "tex" for that environment, made once; a 16 by 16 grid of character cells.
///
/// "paint" draws in one `Paint` through a quad batch in a frame of the environment's temporary
/// allocator, after setting the overlay's render state (viewport, no depth test or writes, alpha
/// blending, no lights, fog or program, identity projection and view, the font on stage 0). Without a
/// font texture the state is left as it is and the text is still drawn. Without collector, graphics
/// environment or driver nothing is drawn and the text stays; a target without width or height draws
/// nothing but the text is still emptied. The painter never changes its actor state.
#pragma once

#include <vector>

#include "eng/interf/gfx_env.h"
#include "eng/interf/tex.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/info_collect.h"
#include "mod/io/info_layout.h"
#include "util/base/ptr.h"

class v3d_CModIoInfoPaint final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    const v3d_CModIoInfoLayout& GetLayout() const noexcept { return m_layout; }
    v3d_CEngTexGfx* GetFont() const noexcept { return m_font.Get(); }

private:
    void Paint();
    void SetRenderState(v3d_CDrvGfxEng& gfx, int fontTex);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CModIoInfoLayout m_layout;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngTexGfx> m_font;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_collector;
    /// Kept between paints so that a steady overlay allocates nothing per frame.
    std::vector<v3d_CModIoInfoQuad> m_quads;
};
