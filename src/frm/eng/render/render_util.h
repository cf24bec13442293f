/// Small helpers of the render framework that shader jobs, the render context and the enumeration jobs
/// share: the integer hash and the waves built on it, culling for mirrored views, the box probe painted
/// for outlines and visibility tests, the quad geometry of screen-aligned effects, and the pixel scale
/// of a view's thresholds.
///
/// Pure functions, apart from the two painters, which draw through the job context's graphics driver
/// and take their vertex data from static arrays or the job context's temporary allocator (inside the
/// frame the caller has open). Nothing reports or fails; missing objects make the call do nothing.
#pragma once

#include <cstdint>

#include "drv/interf/gfx_types.h"
#include "eng/interf/model_mesh.h"
#include "util/math/mat3x3.h"
#include "util/math/mat4x4.h"
#include "util/math/vec.h"

struct v3d_CEngRenderJobCtx;

/// x ^= x << 13; then x (x x 15731 + 789221) - 771171059, low 31 bits; all in wrapping 32-bit arithmetic.
std::uint32_t EngUtil_Hash(std::uint32_t x) noexcept;
/// `EngUtil_Hash` scaled to [0, 1): hash x 2^-31, computed exactly in double.
double EngUtil_HashUnit(std::uint32_t x) noexcept;

/// A triangle wave through 0 with period 1 and peaks ±1 at the quarters: t = fract(x) - 0.5, then
/// -16 t (0.5 - |t|).
float EngUtil_Wave(float x) noexcept;
/// `EngUtil_Wave` a quarter period later, so that (Wave, WaveShifted) runs round a square.
float EngUtil_WaveShifted(float x) noexcept;

/// Three values in [-1, 1) from the hashes of seed, seed + 1 and seed + 2; the seed advances by 3.
v3d_CUtilVec3<float> EngUtil_RandomVec3(std::int32_t& seed) noexcept;

/// A mirrored view swaps the two culling sides so that mirrored geometry keeps its front faces.
v3d_DrvGfxCull EngUtil_SwapCullMode(v3d_DrvGfxCull mode, bool mirrored) noexcept;

/// The matrix of the absolute values of the elements.
v3d_CUtilMat3x3<float> EngUtil_AbsMatrix3(const v3d_CUtilMat3x3<float>& m) noexcept;

bool EngUtil_Vec4Differs(const v3d_CUtilVec4<float>& a, const v3d_CUtilVec4<float>& b) noexcept;

/// True when the box (camera-space centre and axis matrix) lies wholly on the positive side of both
/// planes of the projection's slab that bound what may be probed: w = 0 (in front of the eye) and
/// z = -w (beyond the near plane). A box touching either plane is not outside.
bool EngUtil_BoxOutsidePlane(const v3d_CUtilMat4x4<float>& proj, const v3d_CUtilVec3<float>& centre,
                             const v3d_CUtilMat3x3<float>& axes) noexcept;

/// A pixel threshold as a fraction of a viewport extent: pixels / size, and 0 for a size that is not
/// above 0 (the first frame, before the size is known).
float EngUtil_PixelScale(float pixels, float size) noexcept;

/// Sets the world-view transform and paints the cube with corners at ±1 that it carries, as 12
/// triangles with 32-bit indices (corner k has x = +1 for bit 0 of k, y for bit 1, z for bit 2).
void EngUtil_PaintBoxOutline(v3d_CEngRenderJobCtx& jobCtx, const v3d_CUtilMat4x4<float>& transform);

/// The geometry of a screen quad on the job context's temporary allocator: the corners (±1, ±1, 0) in
/// the order of `EngUtil_PaintBoxOutline`'s first four, one set of texture coordinates running 0 to 1
/// from the top left, one draw group and the triangles 0, 1, 2 and 2, 1, 3. Null without an allocator.
const v3d_CEngModelMesh* EngUtil_MakeQuadGeometry(v3d_CEngRenderJobCtx& jobCtx);
