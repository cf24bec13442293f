/// The light record that a light shader inserts into a lit job's light array, and the points lit from
/// those records without a driver (particles and other shaders that colour vertices themselves).
///
/// Records are plain values in the camera frame (drv/interf/gfx_light.h). Weight: the light's
/// brightest channel times (1 - distance / range) at the centre of the lit job's bound, 0 beyond the range, so that a
/// driver with fewer lights than offered keeps the nearest bright ones. Attenuation of a lit point is
/// the driver's: full inside the range, nothing beyond it, no limit for a range of 0 or less.
///
/// Arrays come from the caller's temporary allocator and live until its frame closes. Nothing reports.
#pragma once

#include <span>

#include "drv/interf/gfx_light.h"
#include "eng/interf/render_job.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack.h"

class v3d_CEngUtilMaterial;

/// The record's weight for a lit point at the given camera-frame position.
float EngUtil_LightWeight(const v3d_CDrvGfxLight& light, const v3d_CUtilVec3<float>& litPoint) noexcept;

/// Inserts the record into the job's light array ordered by weight, greatest first, after those of
/// equal weight. Nothing without the job context's allocator.
void EngUtil_JobInsertLight(v3d_CEngRenderJob& litJob, const v3d_CDrvGfxLight& light);

/// Whether the light reaches the point: always for a range of 0 or less, else inside the range.
bool EngUtil_LightReaches(const v3d_CDrvGfxLight& light, const v3d_CUtilVec3<float>& point) noexcept;

/// One colour per point, all in the lights' frame: the material's emission plus, for each light that
/// reaches the point, the light's colour times the material's diffuse colour; alpha as given. Empty
/// without an enabled material (the caller paints unlit then).
std::span<v3d_CUtilVec4<float>> EngUtil_LightPoints(v3d_CUtilMemStack& stack, std::span<const v3d_CDrvGfxLight> lights,
                                                    std::span<const v3d_CUtilVec3<float>> points,
                                                    const v3d_CEngUtilMaterial* material, float alpha);
