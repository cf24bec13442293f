/// The part of the screen an object covers and the narrowing of a view to such a part, for shaders
/// that render a sub-view for one object (a mirror or refraction texture).
///
/// Projected bounds keep each bound as a fraction (numerator, denominator) and compare by multiplying
/// out, so that corners behind the camera (w at or below 0) never widen a bound past the given one.
/// A relative screen rectangle runs 0 to 1 on each axis as the engine's normalised device coordinates
/// do: x to the right, y downwards from the top (the engine's projections keep the camera's y, which
/// runs down, and so does the viewport), z over the depth range. Plain functions without state.
#pragma once

#include "eng/interf/render_job.h"
#include "eng/interf/render_view.h"
#include "util/math/mat4x4.h"
#include "util/math/vec.h"

namespace shader {

/// The normalised-device bounds of the cube (-1, -1, -1) to (1, 1, 1) under m, clamped to the given
/// bounds; an axis whose bounds cross keeps the given ones.
void ShaderUtil_ProjectedBounds(v3d_CUtilVec3<float>& lower, v3d_CUtilVec3<float>& upper,
                                const v3d_CUtilVec3<float>& givenLower, const v3d_CUtilVec3<float>& givenUpper,
                                const v3d_CUtilMat4x4<float>& m);

/// The relative screen rectangle of the job's object (its model geometry's bound at the job's
/// view-space transform, under the view's projection); false without geometry or view, or when the
/// rectangle is empty.
bool ShaderUtil_BoxScreenRect(const v3d_CEngRenderJob& job, v3d_CUtilVec3<float>& lower, v3d_CUtilVec3<float>& upper);

/// Narrows the view to the rectangle, which then fills the view's target: viewport, depth range,
/// projection and size in pixels; n gets the same narrowing of normalised device space. The rectangle
/// must not be empty.
void ShaderUtil_NarrowView(const v3d_CUtilVec3<float>& upper, const v3d_CUtilVec3<float>& lower,
                           v3d_CUtilMat4x4<float>& n, v3d_CEngViewRec& view);

}  // namespace shader
