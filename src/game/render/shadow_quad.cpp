/*
 * Paints a full-screen quad that darkens stencilled pixels, and owns the driver batch that holds
 * this quad. ShadowQuad_Register lists the entry; when its pass runs, the job sets the driver
 * state, asks UnitQuad_GetBatch for the batch and paints it. One shared record keeps the batch
 * together with the driver that made it, so a change of driver leads to a new batch.
 */
#include "game/render/shadow_quad.h"

#include <cstdint>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/shader.h"
#include "game/base/singletons.h"
#include "game/render/extra_entry.h"
#include "game/render/gui_gfx.h"
#include "util/base/ptr.h"

namespace render {

namespace {

class ShadowQuadShaderJob final : public v3d_CEngShaderJob {
public:
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;
};

/// The unit quad's batch on the driver it was made for, and the shadow quad's entry; the batch is
/// destroyed and the entry leaves the list when the record goes.
struct UnitQuad {
    v3d_CUtilPtr<v3d_CDrvGfxEng> driver;
    int batch = 0;
    ShadowQuadShaderJob job;
    // Declared after the job it is built with, so the job exists before the entry and is destroyed
    // after it.
    ExtraEntry entry{PaintPriority::kShadowQuad, job};

    UnitQuad() = default;
    UnitQuad(const UnitQuad&) = delete;
    UnitQuad& operator=(const UnitQuad&) = delete;
    ~UnitQuad() { DestroyBatch(); }
    void DestroyBatch() {
        if (driver && batch != 0) driver->DestroyBatch(batch);
        driver.Reset();
        batch = 0;
    }
};

UnitQuad& Quad() {
    return base::GameValue<UnitQuad>();
}

void SetPassState(v3d_CDrvGfxEng& gfx) {
    constexpr auto replace = v3d_DrvGfxStencilOp::Replace;
    constexpr auto less = v3d_DrvGfxCompare::Less;
    gfx.SetViewport(0, 0, 1, 1);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    gfx.SetDepthTest(false);
    gfx.ClearLights();
    gfx.SetProgParam({});
    // Passes where 0 < stored value; every covered pixel's value becomes 0, passing or not.
    gfx.SetStencil(-1, 0, less, less, -1, replace, replace, replace, replace, replace, replace);
    gfx.ClearFog();
    // The source adds nothing and the target is scaled by one minus its own stored alpha: at alpha
    // 0.4 a pixel keeps 0.6 of its colour.
    gfx.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::InvDestAlpha);
    gfx.SetAlphaTest(v3d_DrvGfxCompare::Always, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    gfx.ResetTex(0);
    gfx.SetMaterialColor({0, 0, 0, 0.5f});
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
}

v3d_EngPerformValue ShadowQuadShaderJob::Perform(const v3d_CEngRenderPass&, v3d_EngPerformValue) {
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    if (gfx == nullptr) return nullptr;
    SetPassState(*gfx);
    gfx->Paint(nullptr, UnitQuad_GetBatch());
    gfx->SetDepthTest(true);
    return nullptr;
}

}  // namespace

void ShadowQuad_Register() {
    Quad().entry.List();
}

int UnitQuad_GetBatch() {
    UnitQuad& quad = Quad();
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    if (gfx == nullptr) return 0;
    // Also answers a stored 0, so a creation that failed is not tried again on the same driver
    // until a release.
    if (quad.driver.Get() == gfx) return quad.batch;
    quad.DestroyBatch();
    quad.driver = gfx;
    quad.batch = GuiGfx_CreateUnitQuad(*gfx, "unit_quad", GuiQuadTexture::BottomUp);
    return quad.batch;
}

void ShadowQuad_Release() {
    // This lookup can answer null, in which case there is nothing to give back. After a release
    // the stored driver is empty, so the next UnitQuad_GetBatch makes the batch anew.
    if (UnitQuad* quad = base::FindGameValue<UnitQuad>()) quad->DestroyBatch();
}

}  // namespace render
