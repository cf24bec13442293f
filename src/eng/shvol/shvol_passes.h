/// The stencil passes of shadow volumes: marking a volume into the stencil by depth failure, undoing the
/// marks with a volume that covers them, painting a colour where a volume marked, and the same three
/// passes for seal geometry that a vertex program extrudes on the device.
///
/// Every pass counts relative to the job context's stencil base (`ShVol_GetStencilBase`): marks raise
/// values above it, and unmark and colour passes bring them back to it, so that several users of the
/// stencil can share it and painting can test for equality with the base. A pass sets every render
/// state it relies on and draws through the job context's driver; it draws nothing (and answers false)
/// without a driver, a view or a record, or when the job context's stencil state forbids marking.
#pragma once

#include "drv/interf/gfx_draw_rec.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"
#include "util/math/vec.h"

class v3d_CDrvGfxEng;

/// The base value that the job context's painting compares with: its stencil reference when marking
/// is allowed (the comparison is always with reference 0, or less-or-equal with the read mask -1, and
/// the reference plus 2 fits the driver's stencil bits); -1 otherwise.
int ShVol_GetStencilBase(const v3d_CEngRenderJobCtx& jobCtx);

/// What the extrusion program is given besides the geometry: the light in the camera frame, the length
/// in model space, the gap, whether the seal geometry is open, and whether the volume is built from the
/// light-facing side.
struct v3d_CEngShVolProgArgs {
    v3d_CUtilVec3<float> light;
    float length = 0;
    float gap = 0;
    bool open = false;
    bool backface = false;
};

/// Back faces count up where they lie behind the scene, then front faces count down again.
bool ShVol_DrawMarkDepthFail(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId);
/// Back faces behind the scene put the base back wherever the value is above it.
bool ShVol_DrawUnmark(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId);
/// Paints with the blending the caller set wherever the value is above the base, putting the base back.
bool ShVol_DrawColourRegion(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId);
bool ShVol_DrawMarkProg(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId,
                        const v3d_CEngShVolProgArgs& args);
bool ShVol_DrawUnmarkProg(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId,
                          const v3d_CEngShVolProgArgs& args);
bool ShVol_DrawColourProg(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CDrvGfxDrawRec* rec, int batchId,
                          const v3d_CEngShVolProgArgs& args);

/// Hands each bone transform of the mesh to the driver as skinning matrix k.
void ShVol_SetBoneTransfs(v3d_CDrvGfxEng& gfx, const v3d_CEngModelMesh& mesh);
