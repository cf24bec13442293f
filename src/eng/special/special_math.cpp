/*
 * Holds the formulas behind the special shaders' fog, depth, billboard, particle, glow and texture
 * size. The functions share no state: what must last between calls, such as the fog so far, the
 * glow's counter or the random counter, belongs to the caller and is changed in place. Guards
 * against zero divisors and non-finite values sit beside the step that could produce them.
 */
#include "eng/special/special_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frm/eng/render/render_util.h"
#include "util/math/quat_convert.h"

// Keeps a running mean of the colours weighted by density. After a volume of density 1, one of
// density 3 makes the sum 4 and f 0.75, so the colour moves three quarters of the way to the new
// one. The first volume with a density has f = 1 and replaces the starting colour.
void EngSpecial_BlendFog(v3d_CEngSpecialFog& fog, float density, const v3d_CUtilVec3<float>& colour) noexcept {
    fog.densityMax = std::max(fog.densityMax, density);
    fog.weightSum += density;
    if (fog.weightSum == 0) return;
    const float f = density / fog.weightSum;
    if (!v3d_UtilIsFinite(f)) return;
    fog.colour = fog.colour + (colour - fog.colour) * f;
}

// Measures the distance from an inside point to the nearest face plane. For a cube of half extent
// 1 around the origin and the point (0.25, 0, 0), the planes lie 0.75, 1.25 and four times 1 away,
// so the depth is 0.75. This holds only for convex meshes, where being inside means being behind
// every face.
float EngSpecial_ConvexDepth(const v3d_CUtilVec3<float>& point, const v3d_CUtilVec3<float>& boxCentre,
                             const v3d_CUtilVec3<float>& boxHalf, std::span<const v3d_CUtilVec3<float>> points,
                             std::span<const std::uint16_t> indices) noexcept {
    const v3d_CUtilVec3<float> d = point - boxCentre;
    // A cheap test before the walk over the triangles. A point exactly on the box goes on to the
    // plane tests.
    if (std::fabs(d.x) > boxHalf.x || std::fabs(d.y) > boxHalf.y || std::fabs(d.z) > boxHalf.z) return 0;
    if (indices.size() < 3) return std::numeric_limits<float>::max();
    float depth = std::numeric_limits<float>::max();
    // One or two indices left over at the end form no triangle and are not read.
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const std::size_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= points.size() || b >= points.size() || c >= points.size()) continue;
        const v3d_CUtilVec3<float>& v0 = points[a];
        const v3d_CUtilVec3<float> n = (points[b] - v0).Cross(points[c] - v0).GetNormalized();
        if (!n.IsFinite()) continue;
        const float dist = n.Dot(v0 - point);
        // Written as a negated comparison so that a NaN distance also counts as outside.
        if (!(dist > 0)) return 0;
        depth = std::min(depth, dist);
    }
    return depth;
}

namespace {

bool IsFiniteQuat(const v3d_CUtilQuat<float>& q) noexcept {
    return v3d_UtilIsFinite(q.x) && v3d_UtilIsFinite(q.y) && v3d_UtilIsFinite(q.z) && v3d_UtilIsFinite(q.w);
}

bool HasFlag(std::uint32_t flags, v3d_EngBillboardFlag f) noexcept {
    return (flags & static_cast<std::uint32_t>(f)) != 0;
}

}  // namespace

// The length of q is carried into the result in every branch, so a scale held in the quaternion
// survives the turn. The axial branch keeps it through the product with q, and the others multiply
// it in.
v3d_CUtilQuat<float> EngSpecial_BillboardTurn(std::uint32_t flags, const v3d_CUtilVec3<float>& t,
                                              const v3d_CUtilQuat<float>& q) noexcept {
    const bool viewpoint = HasFlag(flags, v3d_EngBillboardFlag::ViewpointOriented);
    const float length = std::sqrt(q.GetSquaredLength());
    if (HasFlag(flags, v3d_EngBillboardFlag::Axial)) {
        const v3d_CUtilVec3<float> d = viewpoint ? t : v3d_CUtilVec3<float>{0, 0, 1};
        // The direction is brought into the billboard's own frame, because the turn r is applied
        // before q and has to be about the local z axis.
        const v3d_CUtilVec3<float> local = q.GetInverse().RotateVector(d).GetNormalized();
        v3d_CUtilQuat<float> r = v3d_UtilQuatFromLookAt({0, 0, 1}, {0, 0, 1}, {1, 0, 0}, local);
        if (!IsFiniteQuat(r)) r = v3d_CUtilQuat<float>::Identity();
        return q * r;
    }
    // Here q gives only its length: the orientation comes from the direction to the camera alone.
    if (viewpoint) {
        const v3d_CUtilVec3<float> dir = t.GetNormalized();
        // Straight behind the camera every axis perpendicular to the view is as good as another.
        const bool behind = t.x == 0 && t.y == 0 && t.z < 0;
        v3d_CUtilQuat<float> r =
            behind ? v3d_CUtilQuat<float>::Identity() : v3d_UtilQuatRotationBetween({0, 0, 1}, dir);
        // Catches a billboard at the camera itself, where t has no direction to normalise.
        if (!IsFiniteQuat(r)) r = v3d_CUtilQuat<float>::Identity();
        return r * length;
    }
    return {0, 0, 0, length};
}

// With centre (3, 0, 5) and half extents (0, 4, 1), x is 3 and y is 4. The axial bound gets radius
// 5 around the z axis and keeps its z range. The free one becomes a cube around the origin with
// half side sqrt(9 + 16 + 36), about 7.8.
void EngSpecial_BillboardBound(std::uint32_t flags, v3d_CUtilVec3<float>& centre,
                               v3d_CUtilVec3<float>& halfExtents) noexcept {
    const float x = std::fabs(centre.x) + halfExtents.x;
    const float y = std::fabs(centre.y) + halfExtents.y;
    if (HasFlag(flags, v3d_EngBillboardFlag::Axial)) {
        const float r = std::sqrt(x * x + y * y);
        centre = {0, 0, centre.z};
        halfExtents = {r, r, halfExtents.z};
        return;
    }
    const float z = std::fabs(centre.z) + halfExtents.z;
    const float r = std::sqrt(x * x + y * y + z * z);
    centre = {0, 0, 0};
    halfExtents = {r, r, r};
}

float EngSpecial_Frac(float x) noexcept {
    // Taking the floor keeps negative input in range: -0.25 gives -0.25 + 1 = 0.75.
    const float f = x - std::floor(x);
    // A tiny negative x rounds up to 1.
    return f >= 1 ? 0 : f;
}

// With fadeInEnd 0.2 a phase of 0.1 gives 0.5, and with fadeOutStart 0.75 a phase of 0.875 gives
// 0.5. The fade-in is tested first, so it wins where the two ranges overlap.
float EngSpecial_ParticleFade(float m, float fadeInEnd, float fadeOutStart) noexcept {
    if (m < fadeInEnd) return fadeInEnd != 0 ? m / fadeInEnd : 0;
    if (m > fadeOutStart) return fadeOutStart != 1 ? (1 - m) / (1 - fadeOutStart) : 0;
    return 1;
}

float v3d_CEngSpecialRandom::Next01() noexcept {
    // Counted as unsigned, because there the step past the largest value wraps, while signed
    // overflow would be undefined.
    const auto n = static_cast<std::uint32_t>(m_n);
    m_n = static_cast<std::int32_t>(n + 1u);
    return static_cast<float>(EngUtil_HashUnit(n));
}

v3d_CUtilVec3<float> v3d_CEngSpecialRandom::NextVec3() noexcept {
    return EngUtil_RandomVec3(m_n);
}

// A counter of 3 answers false, false, true. The restart value lies between 0 and freq - 1 and
// depends on the instance, which spreads the tests of many glows over different calls. The
// frequency is raised to at least 1 so that the remainder never divides by zero.
bool EngSpecial_GlowCountdown(std::int32_t& counter, int freq, int instId) noexcept {
    --counter;
    if (counter > 0) return false;
    counter = static_cast<std::int32_t>(EngUtil_Hash(static_cast<std::uint32_t>(instId)) %
                                        static_cast<std::uint32_t>(std::max(freq, 1)));
    return true;
}

float EngSpecial_GlowFade(float fade, bool visible, float fadeVel, double dt) noexcept {
    // At speed 2 and dt 0.1 the step is 0.2, so a visible glow at 0.9 stops at 1 instead of
    // reaching 1.1.
    const float step = fadeVel > 0 ? static_cast<float>(fadeVel * dt) : 1.0f;
    return visible ? std::min(fade + step, 1.0f) : std::max(fade - step, 0.0f);
}

// A view of 1920 by 1080 needs 1922 and gets 2048, while a width of 2047 needs 2049 and gets 4096.
// The loop stops at 2^30, since another doubling would overflow a 32-bit int.
int EngSpecial_OpticsTexSide(float width, float height) noexcept {
    const float need = std::ceil(std::max(width, height) + 2);
    int side = 1;
    while (side < need && side < (1 << 30)) side <<= 1;
    return side;
}
