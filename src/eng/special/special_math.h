/// The arithmetic of the special shaders, kept apart from their drawing so that each rule can be
/// checked on its own: the atmosphere's fog blend and its depth inside a convex mesh, the billboard's
/// turn and widened bound, a particle's phase, motion, fade and size, the glow's test countdown and
/// fade, and the optics texture's extent.
///
/// Pure functions on values; nothing allocates, reports or fails. Inputs that would divide by zero or
/// give non-finite values take the neutral result each function names.
#pragma once

#include <cstdint>
#include <span>

#include "util/math/quat.h"
#include "util/math/vec.h"

/// The fog a render has gathered so far: the largest density, the sum of the densities blended, and
/// the blended colour.
struct v3d_CEngSpecialFog {
    float densityMax = 0;
    float weightSum = 0;
    v3d_CUtilVec3<float> colour;
};

/// Blends one volume of the density and colour into the fog. With a weight sum of 0 afterwards (a
/// volume of density 0 under no fog) the colour stays as it was.
void EngSpecial_BlendFog(v3d_CEngSpecialFog& fog, float density, const v3d_CUtilVec3<float>& colour) noexcept;

/// The depth of the point inside the convex volume the triangles bound (outward faces): 0 when the
/// point lies outside the box (centre, half extents) or on or outside any face plane; the float
/// maximum for fewer than 3 indices. Triangles with an index outside the points, and faces without a
/// finite unit normal, are passed over.
float EngSpecial_ConvexDepth(const v3d_CUtilVec3<float>& point, const v3d_CUtilVec3<float>& boxCentre,
                             const v3d_CUtilVec3<float>& boxHalf, std::span<const v3d_CUtilVec3<float>> points,
                             std::span<const std::uint16_t> indices) noexcept;

/// Flag bits of a billboard.
enum class v3d_EngBillboardFlag : std::uint32_t { Axial = 0x1, ViewpointOriented = 0x2 };

/// The rotation of a billboard whose instance sits at t relative to the camera with rotation q: turned
/// about its own z axis towards the view (axial), towards the camera (viewpoint oriented), or aligned
/// with the camera. Where no direction can be found (the billboard at the camera or on its own axis)
/// the turn is the identity and q stays.
v3d_CUtilQuat<float> EngSpecial_BillboardTurn(std::uint32_t flags, const v3d_CUtilVec3<float>& t,
                                              const v3d_CUtilQuat<float>& q) noexcept;

/// The child's bound widened to cover every turn a billboard of the flags may take.
void EngSpecial_BillboardBound(std::uint32_t flags, v3d_CUtilVec3<float>& centre,
                               v3d_CUtilVec3<float>& halfExtents) noexcept;

/// fract(x) in [0, 1).
float EngSpecial_Frac(float x) noexcept;

/// The fade of a particle at phase m: rising to 1 until fadeInEnd, falling from fadeOutStart to 0 at
/// 1, else 1; 0 where its divisor is 0.
float EngSpecial_ParticleFade(float m, float fadeInEnd, float fadeOutStart) noexcept;

/// The pseudo-random numbers of one particle pass: a counter from 0 that each draw advances.
class v3d_CEngSpecialRandom {
public:
    /// hash(n) x 2^-31, then n + 1.
    float Next01() noexcept;
    /// Three values in [-1, 1) from n, n + 1, n + 2; then n + 3.
    v3d_CUtilVec3<float> NextVec3() noexcept;

private:
    std::int32_t m_n = 0;
};

/// The glow's visibility countdown with a test frequency above 0: decreases the counter and answers
/// whether to test now, when it reaches 0 or less, then restarting it at hash(instId) mod freq.
bool EngSpecial_GlowCountdown(std::int32_t& counter, int freq, int instId) noexcept;

/// The glow's fade after dt seconds: towards 1 when visible, towards 0 otherwise, by fadeVel x dt, or
/// all the way for a speed of 0 or less.
float EngSpecial_GlowFade(float fade, bool visible, float fadeVel, double dt) noexcept;

/// The side of the optics texture for a second view of the extent: the smallest power of two not
/// below ceil(max(width, height) + 2).
int EngSpecial_OpticsTexSide(float width, float height) noexcept;
