// The interface renderer drawing into a recording graphics driver: the set-up of the tests that paint
// a menu's quads into a picture and check where they land.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/shader.h"
#include "frm/eng/render/extra_passes.h"
#include "game/base/singletons.h"
#include "game/focus/focus_fixture.h"
#include "game/gui/gui_render.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"

namespace {

/// Answers "get_gfxenvobj" with the recording driver's environment.
class GfxEnvActor final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_gfxenvobj") return env;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmObjPtr env;
    v3d_CFrmAdminEntry entry;
};

/// One quad's four corners as the driver was given them: display fractions, colours and texture
/// coordinates, two floats a corner.
struct DrawnCorners {
    const float* pos;
    const std::uint32_t* colour;
    const float* uv;
};

class GuiPictureTest : public FocusTest {
protected:
    GuiPictureTest() {
        gui::ResetGuiRender();
        gfxEnv->gfxEng = gfx;
        gfxActor = new GfxEnvActor;
        gfxActor->SetEnv(frm.Get());
        gfxActor->env = gfxEnv.Get();
        scope->Register("fixture", gfxActor->entry, "gfxenv", gfxActor.Get());
    }
    ~GuiPictureTest() override {
        base::ReleaseGameSingletons();
        gui::ResetGuiRender();
        render::PaintQuadBatch_ResetAll();
        EngUtil_ExtraPasses().Clear();
    }

    /// Performs every pass listed since the last look, in paint order, handing each quad drawn to
    /// onQuad; the list is empty afterwards.
    void ForEachDrawnQuad(const std::function<void(const DrawnCorners&)>& onQuad) {
        v3d_CUtilArray<v3d_CEngRenderPass> list = EngUtil_ExtraPasses();
        EngUtil_ExtraPasses().Clear();
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
            const auto* pos = static_cast<const float*>(rec->streams[0].data);
            const auto* col = static_cast<const std::uint32_t*>(rec->streams[1].data);
            const auto* uv = static_cast<const float*>(rec->streams[2].data);
            for (int q = 0; q < rec->vertexRange.count / 4; ++q)
                onQuad({pos + 12 * q, col + 4 * q, uv != nullptr ? uv + 8 * q : nullptr});
        };
        for (const v3d_CEngRenderPass& pass : list) pass.shaderJob->Perform(pass, nullptr);
        gfx->onPaint = nullptr;
    }

    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    v3d_CUtilPtr<GfxEnvActor> gfxActor;
};

}  // namespace
