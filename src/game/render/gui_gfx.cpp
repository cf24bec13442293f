/*
 * Keeps one shared record with the graphics environment and the world's view port, and builds the
 * unit quad batch. The getters only look the record up, so they answer null before anything has
 * been set and do not create it.
 */
#include "game/render/gui_gfx.h"

#include <cstdint>
#include <span>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/gfx_env.h"
#include "frm/actor/actor.h"
#include "game/base/singletons.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace render {

namespace {

// The environment is owned through a counted pointer, while the view port is only watched and does
// not stay alive because of this record.
struct Held {
    v3d_CUtilPtr<v3d_CEngGfxEnv> env;
    v3d_CUtilEye<v3d_CFrmActor> viewport;
};

v3d_CEngGfxEnv* HeldEnv() noexcept {
    const Held* held = base::FindGameValue<Held>();
    return held != nullptr ? held->env.Get() : nullptr;
}

}  // namespace

void GuiGfx_Set(v3d_CEngGfxEnv* env) {
    // Clearing when no record exists does nothing, so a late null does not bring one into being.
    if (env != nullptr || base::FindGameValue<Held>() != nullptr) base::GameValue<Held>().env = env;
}

v3d_CEngGfxEnv* GuiGfx_GetEnv() noexcept {
    return HeldEnv();
}

v3d_CDrvGfxEng* GuiGfx_GetDriver() noexcept {
    v3d_CEngGfxEnv* env = HeldEnv();
    return env != nullptr ? env->gfxEng.Get() : nullptr;
}

void GuiGfx_SetWorldViewport(v3d_CFrmActor* viewport) {
    base::GameValue<Held>().viewport = viewport;
}

v3d_CFrmActor* GuiGfx_GetWorldViewport() noexcept {
    const Held* held = base::FindGameValue<Held>();
    return held != nullptr ? held->viewport.Get() : nullptr;
}

// The four corners are shared by two triangles, 0-1-2 and 2-1-3, that meet along the edge from 1
// to 2. Strides are in bytes: three floats make 12 and two make 8. Both texture tables follow the
// corner order, so corner (-1, -1) gets (0, 0) for TopDown and (0, 1) for BottomUp; reordering the
// positions means reordering both.
int GuiGfx_CreateUnitQuad(v3d_CDrvGfxEng& gfx, const char* name, GuiQuadTexture texture) {
    static const float kPositions[] = {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0};
    static const float kTopDown[] = {0, 0, 0, 1, 1, 0, 1, 1};
    static const float kBottomUp[] = {0, 1, 0, 0, 1, 1, 1, 0};
    static const std::uint16_t kIndices[] = {0, 1, 2, 2, 1, 3};
    v3d_CDrvGfxStream streams[2];
    streams[0].type = v3d_DrvGfxElem::Float3;
    streams[0].stride = 12;
    streams[0].data = kPositions;
    streams[0].semantic = v3d_DrvGfxSemantic::Position;
    streams[1].type = v3d_DrvGfxElem::Float2;
    streams[1].stride = 8;
    streams[1].data = texture == GuiQuadTexture::TopDown ? kTopDown : kBottomUp;
    streams[1].semantic = v3d_DrvGfxSemantic::TexCoord;
    v3d_CDrvGfxDrawRec rec;
    rec.name = name;
    rec.vertexArrayLength = 4;
    rec.prim = v3d_DrvGfxPrim::Triangles;
    rec.indices.Set(std::span<const std::uint16_t>(kIndices));
    rec.allowBatch = true;
    rec.streams = streams;
    rec.vertexRange = {0, 4};
    rec.indexRange = {0, 6};
    return gfx.CreateBatch(rec);
}

}  // namespace render
