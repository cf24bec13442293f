/// What the game's shader types share: their two render methods, the plane of a job's object, the
/// clip-to-texture matrix, rounding, sign, wrapping and the shaders' pseudo-random numbers.
///
/// Plain functions without state; the random numbers advance a state the caller keeps. Arithmetic is
/// 32-bit float, the random hash 32-bit unsigned with wrap-around.
#pragma once

#include <cstdint>

#include "eng/interf/render_job.h"
#include "util/math/mat4x4.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

namespace shader {

/// Painting: the normal drawing of the scene.
inline constexpr std::uint32_t kShaderMethodPaint = static_cast<std::uint32_t>(v3d_EngKind::PaintMain);
/// Texture preparation: the work done before painting (a mirror's texture).
inline constexpr std::uint32_t kShaderMethodTexPrep = static_cast<std::uint32_t>(v3d_EngKind::PaintEarly);

/// The plane of the object at the view-space transform: its local z axis turned into view space as
/// the unit normal, d = -(n · translation). True when d > 0: the viewer (the view-space origin) is on
/// the side the normal faces.
bool ShaderUtil_JobPlane(const v3d_CUtilTranslQuat<float>& transf, v3d_CUtilVec3<float>& normal, float& d);

/// Rows 0 to 2 are 0.5 × (row i + row 3) of the projection and row 3 is its row 3, so that projected
/// coordinates map from -1…1 to 0…1 after the division by w (the vertical axis is not flipped).
v3d_CUtilMat4x4<float> ShaderUtil_ClipToTexMatrix(const v3d_CUtilMat4x4<float>& proj);

/// floor(x + 0.5).
float ShaderUtil_Round(float x);
/// -1 below 0, 1 above 0, else 0 (also for NaN).
float ShaderUtil_Sign(float x);
/// fmod(x, |m|), plus |m| when that is below 0.
float ShaderUtil_WrapPositive(float x, float m);
/// A value in [0, 1) from the state, which advances by one: the integer hash of the state times 2^-31,
/// kept below 1 where the float rounding would reach it.
float ShaderUtil_NextRandom(std::uint32_t& state);

/// The two texture-projection matrices that the mirror and refraction surfaces' cheap modes publish
/// for shader programs to read (model point to projective texture coordinates): the reflection's
/// and the refraction's, identity until something publishes them. Process-wide, main thread only.
struct ShaderUtilOpticsMatrices {
    v3d_CUtilMat4x4<float> reflection = v3d_CUtilMat4x4<float>::Identity();
    v3d_CUtilMat4x4<float> refraction = v3d_CUtilMat4x4<float>::Identity();
};
ShaderUtilOpticsMatrices& ShaderUtil_OpticsMatrices();
/// Both matrices back to the identity (tests, a new run).
void ShaderUtil_ResetOpticsMatrices();

}  // namespace shader
