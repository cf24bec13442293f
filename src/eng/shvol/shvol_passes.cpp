/*
 * Draws shadow volume geometry through the driver to raise, reset or paint by stencil values
 * counted from a base. The ShVol_Draw functions first ask PassTarget for the driver, the base and
 * the mirroring, then set states, culling and stencil operations, and paint the record or the
 * batch. Mark and unmark passes leave colour and depth alone and change the stencil where the
 * depth test fails, while colour passes ignore depth. Marks have to be drawn before an unmark or
 * colour pass, because those two touch only values above the base.
 */
#include "eng/shvol/shvol_passes.h"

#include <cstdint>

#include "drv/interf/gfx_eng.h"
#include "frm/eng/render/render_util.h"
#include "util/math/mat4x4.h"

namespace {

using Cmp = v3d_DrvGfxCompare;
using Op = v3d_DrvGfxStencilOp;
using Cull = v3d_DrvGfxCull;

// A null gfx is the sign that the pass must not draw; base and mirrored mean something only when
// gfx is set.
struct Target {
    v3d_CDrvGfxEng* gfx = nullptr;
    int base = -1;
    bool mirrored = false;
};

// The driver and base of a pass, or none when it must not draw.
Target PassTarget(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId) {
    // A nonzero batch id can stand in for a record, so a null rec is refused only together with
    // batch 0. The view is required because the state helpers read its depth bias without a check.
    if (jobCtx.gfx == nullptr || jobCtx.view == nullptr || (rec == nullptr && batchId == 0)) return {};
    const int base = ShVol_GetStencilBase(jobCtx);
    if (base < 0) return {};
    return {jobCtx.gfx, base, jobCtx.view->mirrored};
}

// Culling sides: A drops clockwise faces, B counter-clockwise ones, both swapped for a mirrored view.
Cull CullA(bool swapped) {
    return EngUtil_SwapCullMode(Cull::Clockwise, swapped);
}
Cull CullB(bool swapped) {
    return EngUtil_SwapCullMode(Cull::CounterClockwise, swapped);
}

// What every mark and unmark draws under: nothing written but the stencil, the depth test "less".
void MarkStates(const v3d_CEngRenderJobCtx& jobCtx, v3d_CDrvGfxEng& gfx) {
    gfx.ClearFog();
    gfx.SetAlphaWrite(false);
    // These factors keep the target's colour: 0 * source + 1 * destination.
    gfx.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.ResetTex(0);
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(jobCtx.view->depthBias);
    gfx.ClearLights();
    gfx.SetAlphaTest(Cmp::Always, 0);
    gfx.SetDepthTest(true);
    gfx.SetDepthFunc(Cmp::Less);
}

// What the colour passes draw under: every pixel of the volume's faces, the caller's blending.
void ColourStates(const v3d_CEngRenderJobCtx& jobCtx, v3d_CDrvGfxEng& gfx) {
    // The blend factors are left alone here, so the caller has to set them before the draw and
    // after any mark pass, which overwrites them.
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.ResetTex(0);
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(jobCtx.view->depthBias);
    gfx.ClearLights();
    gfx.SetAlphaTest(Cmp::Always, 0);
    gfx.SetDepthTest(true);
    gfx.SetDepthFunc(Cmp::Always);
}

void Stencil(v3d_CDrvGfxEng& gfx, int readMask, int ref, Cmp cmp, Op depthFailCw, Op passCw, Op depthFailCcw,
             Op passCcw) {
    // A pixel that fails the stencil comparison keeps its value; the four given operations apply
    // only once it passes.
    gfx.SetStencil(readMask, ref, cmp, cmp, -1, Op::Keep, depthFailCw, passCw, Op::Keep, depthFailCcw, passCcw);
}

void Draw(v3d_CDrvGfxEng& gfx, const v3d_CDrvGfxDrawRec* rec, int batchId) {
    gfx.Paint(rec, batchId);
}

// The extrusion program's two vectors with the given sign, then the draw.
void DrawSigned(v3d_CDrvGfxEng& gfx, const v3d_CDrvGfxDrawRec* rec, int batchId, const v3d_CEngShVolProgArgs& args,
                float sign) {
    // The sign travels in the third component of the second vector; callers pass 0 for the
    // unextruded side of an open seal.
    const v3d_CUtilVec4<float> params[2] = {{args.light.x, args.light.y, args.light.z, 1},
                                            {args.length, args.gap, sign, 0}};
    gfx.SetProgParam(params);
    gfx.Paint(rec, batchId);
}

float Sign(const v3d_CEngShVolProgArgs& args) {
    return args.backface ? -1.0f : 1.0f;
}

}  // namespace

int ShVol_GetStencilBase(const v3d_CEngRenderJobCtx& jobCtx) {
    if (jobCtx.gfx == nullptr) return -1;
    // Always with reference 5 is refused, while LessEqual with reference 5 and read mask -1 is
    // allowed.
    const bool allowed = (jobCtx.stencilFunc == int(Cmp::Always) && jobCtx.stencilRef == 0) ||
                         (jobCtx.stencilFunc == int(Cmp::LessEqual) && jobCtx.stencilMask == -1);
    if (!allowed) return -1;
    const int bits = jobCtx.gfx->GetStencilBits();
    if (bits <= 0 || bits > 31) return -1;
    const std::int64_t range = std::int64_t(1) << bits;
    // With 8 bits the range is 256, so reference 254 is accepted and 255 refused, which leaves
    // room above the base for a mark. The 64-bit sum keeps a reference near the int maximum from
    // overflowing.
    return std::int64_t(jobCtx.stencilRef) + 2 <= range && jobCtx.stencilRef >= 0 ? jobCtx.stencilRef : -1;
}

bool ShVol_DrawMarkDepthFail(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId) {
    const Target t = PassTarget(jobCtx, rec, batchId);
    if (t.gfx == nullptr) return false;
    v3d_CDrvGfxEng& gfx = *t.gfx;
    MarkStates(jobCtx, gfx);
    gfx.SetCullMode(CullB(t.mirrored));
    // The increments must come first, since the second draw lowers only values above the base.
    // With base 3, a pixel whose back and front faces both lie behind the scene goes 3, 4, 3; one
    // with only the back face there stays at 4 and is marked.
    Stencil(gfx, -1, t.base, Cmp::LessEqual, Op::IncrSat, Op::Keep, Op::IncrSat, Op::Keep);
    gfx.SetProgParam({});
    Draw(gfx, rec, batchId);
    gfx.SetCullMode(CullA(t.mirrored));
    // Less, in place of LessEqual, stops the decrement at the base.
    Stencil(gfx, -1, t.base, Cmp::Less, Op::DecrSat, Op::Keep, Op::DecrSat, Op::Keep);
    Draw(gfx, rec, batchId);
    return true;
}

bool ShVol_DrawUnmark(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId) {
    const Target t = PassTarget(jobCtx, rec, batchId);
    if (t.gfx == nullptr) return false;
    v3d_CDrvGfxEng& gfx = *t.gfx;
    MarkStates(jobCtx, gfx);
    gfx.SetCullMode(CullB(t.mirrored));
    // Replace drops the whole count in one step: value 5 over base 3 becomes 3.
    Stencil(gfx, -1, t.base, Cmp::Less, Op::Replace, Op::Keep, Op::Replace, Op::Keep);
    gfx.SetProgParam({});
    Draw(gfx, rec, batchId);
    return true;
}

bool ShVol_DrawColourRegion(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId) {
    const Target t = PassTarget(jobCtx, rec, batchId);
    if (t.gfx == nullptr) return false;
    v3d_CDrvGfxEng& gfx = *t.gfx;
    ColourStates(jobCtx, gfx);
    gfx.SetCullMode(CullB(t.mirrored));
    // Replacing on both depth outcomes resets a pixel as it is painted, so a second layer of the
    // volume cannot blend there again. With base 0 and value 2, 0 < 2 passes and stores 0, then 0
    // < 0 fails.
    Stencil(gfx, -1, t.base, Cmp::Less, Op::Replace, Op::Replace, Op::Replace, Op::Replace);
    Draw(gfx, rec, batchId);
    return true;
}

bool ShVol_DrawMarkProg(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId,
                        const v3d_CEngShVolProgArgs& args) {
    const Target t = PassTarget(jobCtx, rec, batchId);
    if (t.gfx == nullptr) return false;
    v3d_CDrvGfxEng& gfx = *t.gfx;
    MarkStates(jobCtx, gfx);
    const float sign = Sign(args);
    const bool twoSided = (jobCtx.capFlags & std::uint32_t(v3d_DrvGfxCap::TwoSidedStencil)) != 0;
    if (t.base == 0 && twoSided) {
        gfx.SetCullMode(Cull::None);
        // Wrapping makes the result independent of the order in which faces arrive within the
        // single draw. In 8 bits a decrement ahead of its increment goes 0, 255, 0, whereas
        // saturation would go 0, 0, 1 and leave a mark.
        Op op1 = Op::IncrWrap;
        Op op2 = Op::DecrWrap;
        // Mirroring and a volume built from the other side each exchange the windings, so both
        // together cancel out.
        if (args.backface != t.mirrored) std::swap(op1, op2);
        gfx.SetStencil(0, 0, Cmp::Always, Cmp::Always, -1, Op::Keep, op1, Op::Keep, Op::Keep, op2, Op::Keep);
        if (args.open) {
            DrawSigned(gfx, rec, batchId, args, 0);
            // The extruded side of an open seal counts with the two windings' operations
            // exchanged.
            gfx.SetStencil(0, 0, Cmp::Always, Cmp::Always, -1, Op::Keep, op2, Op::Keep, Op::Keep, op1, Op::Keep);
            DrawSigned(gfx, rec, batchId, args, -sign);
        } else {
            DrawSigned(gfx, rec, batchId, args, sign);
        }
        return true;
    }
    const bool swapped = t.mirrored != args.backface;
    Stencil(gfx, -1, t.base, Cmp::Always, Op::IncrWrap, Op::Keep, Op::IncrWrap, Op::Keep);
    gfx.SetCullMode(CullB(swapped));
    DrawSigned(gfx, rec, batchId, args, sign);
    Stencil(gfx, -1, t.base, Cmp::Always, Op::DecrWrap, Op::Keep, Op::DecrWrap, Op::Keep);
    gfx.SetCullMode(CullA(swapped));
    DrawSigned(gfx, rec, batchId, args, sign);
    return true;
}

bool ShVol_DrawUnmarkProg(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId,
                          const v3d_CEngShVolProgArgs& args) {
    const Target t = PassTarget(jobCtx, rec, batchId);
    if (t.gfx == nullptr) return false;
    v3d_CDrvGfxEng& gfx = *t.gfx;
    MarkStates(jobCtx, gfx);
    const float sign = Sign(args);
    const bool swapped = t.mirrored != args.backface;
    // An open seal draws its unextruded side under one culling and its extruded side under the other.
    auto drawUnder = [&](Cull first, Cull second) {
        if (args.open) {
            gfx.SetCullMode(first);
            DrawSigned(gfx, rec, batchId, args, 0);
            gfx.SetCullMode(second);
            DrawSigned(gfx, rec, batchId, args, -sign);
        } else {
            gfx.SetCullMode(first);
            DrawSigned(gfx, rec, batchId, args, sign);
        }
    };
    Stencil(gfx, -1, t.base, Cmp::Less, Op::Replace, Op::Keep, Op::Replace, Op::Keep);
    drawUnder(CullB(swapped), CullA(swapped));
    // Pixels that the first stage put back to the base fail Less here, so this stage lowers only
    // values still above it.
    Stencil(gfx, -1, t.base, Cmp::Less, Op::DecrSat, Op::Keep, Op::DecrSat, Op::Keep);
    drawUnder(CullA(swapped), CullB(swapped));
    return true;
}

bool ShVol_DrawColourProg(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId,
                          const v3d_CEngShVolProgArgs& args) {
    const Target t = PassTarget(jobCtx, rec, batchId);
    if (t.gfx == nullptr) return false;
    v3d_CDrvGfxEng& gfx = *t.gfx;
    gfx.ClearFog();
    ColourStates(jobCtx, gfx);
    Stencil(gfx, -1, t.base, Cmp::Less, Op::Replace, Op::Replace, Op::Replace, Op::Replace);
    gfx.SetCullMode(CullB(t.mirrored != args.backface));
    DrawSigned(gfx, rec, batchId, args, Sign(args));
    return true;
}

void ShVol_SetBoneTransfs(v3d_CDrvGfxEng& gfx, const v3d_CEngModelMesh& mesh) {
    // Without transforms the driver keeps the matrices it already has.
    if (mesh.boneTransforms == nullptr) return;
    for (int k = 0; k < mesh.boneCount; ++k)
        gfx.SetTransf(v3d_DrvGfxTransf::World, k, v3d_UtilMat4x4FromTranslQuat(mesh.boneTransforms[k]));
}
