/// The particles of a render job as camera-facing quads, drawn with one `Paint` through the drivers'
/// quad batch.
///
/// Particle i is carried into camera space by the transform and becomes a quad of its size at its depth,
/// turned by the hash of i: with h = hash(i) x 2^-31, s = Wave(h) size and c = WaveShifted(h) size, the
/// corners are (x + s, y + c), (x + c, y - s), (x - s, y - c) and (x - c, y + s), with texture coordinates
/// (0, 0), (1, 0), (1, 1) and (0, 1). Colours default to white. The caller sets the world-view transform
/// to the identity first. The quads live in the job context's temporary allocator for the call. Nothing
/// is drawn without positions, sizes, a count above 0 or a job context with a driver.
#pragma once

#include <span>

#include "eng/interf/render_job.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

void EngUtil_PaintParticleQuads(std::span<const v3d_CUtilVec4<float>> colours, v3d_CEngRenderJob* job,
                                const v3d_CUtilTranslQuat<float>& transform, int count,
                                const v3d_CUtilVec3<float>* positions, const float* sizes);
