/// A recording driver published as the interface's graphics environment, and a clean slate of the
/// game's process-wide render state around every case.
#pragma once

#include <gtest/gtest.h>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/shader.h"
#include "frm/eng/render/extra_passes.h"
#include "game/base/reset.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"

namespace {

class RenderFixture : public ::testing::Test {
protected:
    RenderFixture() {
        env->gfxEng = gfx;
        render::GuiGfx_Set(env.Get());
    }
    ~RenderFixture() override {
        render::PaintQuadBatch_ResetAll();
        EngUtil_ExtraPasses().Clear();
        base::ResetGameBase();
    }

    /// Draws what is listed as the next view-port render does: in key order, then the list is empty.
    void RenderExtras() {
        v3d_CUtilArray<v3d_CEngRenderPass> list = EngUtil_ExtraPasses();
        EngUtil_ExtraPasses().Clear();
        std::stable_sort(list.begin(), list.end(),
                         [](const v3d_CEngRenderPass& a, const v3d_CEngRenderPass& b) { return a.key < b.key; });
        for (const v3d_CEngRenderPass& pass : list) pass.shaderJob->Perform(pass, nullptr);
    }

    int PaintCount() const { return static_cast<int>(gfx->CallsStartingWith("Paint(").size()); }

    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> env{new v3d_CEngGfxEnv};
};

/// A quad of the rectangle in screen fractions, one colour.
inline void AddRectQuad(float x0, float y0, float x1, float y1, int texId, int priority,
                        render::PaintQuadBlend blend = render::PaintQuadBlend::Alpha,
                        std::uint32_t argb = 0xFFFFFFFFu) {
    const render::PaintQuadCorner corners[4] = {
        {{x0, y0, 0}, argb, 0, 0}, {{x0, y1, 0}, argb, 0, 1}, {{x1, y1, 0}, argb, 1, 1}, {{x1, y0, 0}, argb, 1, 0}};
    render::PaintQuadBatch_AddQuad(corners, texId, priority, blend);
}

}  // namespace
