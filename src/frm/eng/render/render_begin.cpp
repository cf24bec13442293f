/*
 * Both starts select their target before clearing, since the clear call names no target and must
 * follow the selection.
 */
#include "frm/eng/render/render_begin.h"

void v3d_CEngUtilStdRenderBeginMain::Begin() {
    if (m_gfx == nullptr) return;
    m_gfx->UpdateClientSize(m_target);
    m_gfx->Clear(m_colour, m_depth, m_stencil);
}

void v3d_CEngUtilStdRenderBeginSingleTex::Begin() {
    if (m_gfx == nullptr) return;
    m_gfx->BeginTarget(m_width, m_height, {&m_tex, 1});
    m_gfx->Clear(m_colour, m_depth, m_stencil);
}
