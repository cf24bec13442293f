/*
 * Draws the collected overlay text once per "paint" and then empties the collector for the next
 * round of sources. Set-up gathers what Paint needs: the collector, the graphics environment, the
 * font made for that environment and the layout settings. Paint then sets the render state, has
 * the layout turn text into rectangles for the current target size, and passes these through a
 * quad batch to the driver. The sources have to append their lines before "paint" is sent, or they
 * appear one paint later.
 */
#include "mod/io/info_paint.h"

#include <optional>

#include "drv/util/quad_batch.h"
#include "eng/interf/eng_obj.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/io/ext_config.h"
#include "util/mem/mem_stack.h"

namespace {

/// Looks up the named actor (reporting a missing one) and asks it for its object.
template <class T>
v3d_CUtilPtr<T> FetchObj(v3d_CFrmActor& self, v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                         const char* cmd) {
    v3d_CFrmActor* actor = v3d_FrmFindActorReq(scope, info, name.View());
    return FrmActorUtil_CallObj<T>(self.GetMsgHandler(), self.GetName(), actor, &self, cmd);
}

}  // namespace

void v3d_CModIoInfoPaint::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr collectName, collectInfo, envName, envInfo, factoryName, factoryInfo, texName, texInfo;
    v3d_CUtilStr configName, configInfo, layoutEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(collectName, collectInfo, "infocollect", true, {});
    cfg.ExtractStr(envName, envInfo, "gfxenv", true, {});
    cfg.ExtractStr(factoryName, factoryInfo, "texfactory", true, {});
    cfg.ExtractStr(texName, texInfo, "tex", true, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_chunk", layoutEntry).Finish();
    cfg.Register(m_entry);

    m_collector = FetchObj<v3d_CFrmInfoCollect>(*this, scope, collectInfo, collectName, "get_infocollectobj");
    m_gfxEnv = FetchObj<v3d_CEngGfxEnv>(*this, scope, envInfo, envName, "get_gfxenvobj");
    // The factory serves only to create the font definition below, so it is not kept as a member.
    const v3d_CUtilPtr<v3d_CEngTexFactory> factory =
        FetchObj<v3d_CEngTexFactory>(*this, scope, factoryInfo, factoryName, "get_texfactoryobj");
    if (m_gfxEnv) {
        const v3d_CUtilPtr<v3d_CEngTexDef> def = v3d_EngCreateTexDef(factory.Get(), texInfo, {}, texName);
        m_font = v3d_EngCreateTexGfx(def.Get(), m_gfxEnv.Get());
    }

    // A missing configuration actor or entry gives no chunk, and the layout reader then answers
    // with its defaults.
    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    const v3d_CUtilQlmChunkPtr layout = ext.Chunk(layoutEntry);
    m_layout = v3d_ModIoReadInfoLayout(GetMsgHandler(), layout.Get());
}

void v3d_CModIoInfoPaint::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoInfoPaint;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"paint", [](Self& self, v3d_FrmCaller) { self.Paint(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModIoInfoPaint::Paint() {
    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    // Declared before the batch and so destroyed after it, which keeps the batch's temporary
    // memory valid for its whole life. It is optional because a frame can only be opened on an
    // existing allocator.
    std::optional<v3d_CUtilMemStackFrame> frame;
    if (stack != nullptr) frame.emplace(*stack);
    const v3d_CUtilPtr<v3d_CFrmInfoCollect> collector = m_collector;
    const v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv = m_gfxEnv;
    if (!collector || !gfxEnv || !gfxEnv->gfxEng) return;
    const v3d_CUtilPtr<v3d_CDrvGfxEng> gfx = gfxEnv->gfxEng;

    // An id of 0 stands for no texture, both for a font that was not created and for one without
    // an id.
    const int fontTex = m_font ? m_font->GetTexId(0) : 0;
    if (fontTex != 0) SetRenderState(*gfx, fontTex);
    // Without an allocator the batch ignores every quad: the text is dropped as for an empty target.
    v3d_CDrvUtilQuadBatch batch(GetName().GetChars(), stack, gfx.Get(), 1, 0);
    int width = 0;
    int height = 0;
    // The size is asked at every paint because the rectangles depend on it. The target spans 2
    // units across, so a character 8 pixels wide is 8 * 2 / 800 = 0.02 units on a target of 800
    // pixels.
    gfx->GetTargetSize(width, height);
    v3d_ModIoLayoutInfoText(collector->m_Text.View(), m_layout, width, height, m_quads);
    batch.Reserve(static_cast<int>(m_quads.size()));
    for (const v3d_CModIoInfoQuad& q : m_quads) {
        batch.AddRect(q.x0, q.y0, q.u0, q.v0, q.x1, q.y1, q.u1, q.v1, 0, q.colour);
    }
    batch.Flush();
    // This has to come after the layout, which reads a view of this very text. Without it the next
    // paint would draw the old lines along with the new ones.
    collector->m_Text.Reset();
}

// Sets each state the overlay depends on, whatever was drawn before it. The previous values are
// not saved or put back.
void v3d_CModIoInfoPaint::SetRenderState(v3d_CDrvGfxEng& gfx, int fontTex) {
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    constexpr auto always = v3d_DrvGfxCompare::Always;
    gfx.SetViewport(0, 0, 1, 1);
    gfx.SetDepthRange(0, 1);
    gfx.ClearFog();
    gfx.SetCullMode(v3d_DrvGfxCull::Clockwise);
    gfx.SetStencil(0, 0, always, always, 0, keep, keep, keep, keep, keep, keep);
    // Comparing as always true puts the text over the picture at any depth, and with writes off
    // the depth buffer stays as the scene left it.
    gfx.SetDepthFunc(always);
    gfx.SetDepthWrite(false);
    gfx.SetClipPlane({0, 0, 0, 0});
    gfx.SetDepthBias(0);
    gfx.ClearLights();
    gfx.ClearFog();
    // Mixes by the source alpha: at 0.25 a pixel becomes a quarter text and three quarters
    // picture, and at 0 the picture is unchanged.
    gfx.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    gfx.SetAlphaTest(always, 0);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetProgParam({});
    gfx.SetEyeValues({0, 0, 0});
    // The rectangles are already in driver coordinates, so any projection or view left from the
    // scene would move them out of their corner.
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    gfx.SetTex(0, fontTex);
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::Pick, v3d_DrvGfxFilter::Pick);
    gfx.ResetTex(1);
}
