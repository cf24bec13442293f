/*
 * Finds the joint rotations from one triangle, whose sides are the two limb segments and the line
 * from root to goal. The constructor brings the rest offsets into solver axes. Each solve places
 * the elbow's circle, finds the bend that gives the triangle its third side, aims the root and
 * leaves the remaining turn to the end joint. The circle outlives the solve as a fallback, so an
 * answer can depend on the goal before it.
 */
#include "game/anim/ik_chain.h"

#include <cmath>

#include "util/math/quat_convert.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Mat3 = v3d_CUtilMat3x3<float>;
using Transform = v3d_CUtilTranslQuat<float>;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

Vec3 Unit(const Vec3& v) {
    const float len = v.GetLength();
    return len > 0 ? v * (1.0f / len) : v;
}

/// The unit rotation turning the direction of `from` onto +z; the identity for a zero vector.
Quat TurnOntoZ(const Vec3& from) {
    const float len = from.GetLength();
    if (!(len > 0)) return Quat::Identity();
    const Quat q = v3d_UtilQuatRotationBetween(from * (1.0f / len), {0, 0, 1});
    return q.IsFinite() ? q : Quat::Identity();
}

Quat AboutY(float angle) {
    return {0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f)};
}

// Takes sums of two arctangents, which stay within -2π to 2π, so one step is enough: 4.0 becomes
// -2.283.
double Wrap(double x) {
    while (x > kPi) x -= kTwoPi;
    while (x < -kPi) x += kTwoPi;
    return x;
}

}  // namespace

zt_CIkanVorakAdapter zt_CIkanVorakAdapter::Arm() {
    return zt_CIkanVorakAdapter(Mat3{{0, 1, 0, -1, 0, 0, 0, 0, 1}});
}

zt_CIkanVorakAdapter zt_CIkanVorakAdapter::Leg() {
    return zt_CIkanVorakAdapter(Mat3{{0, 1, 0, 1, 0, 0, 0, 0, 1}});
}

// Goes through matrices because the leg's exchange of x and y is a mirror, which no quaternion can
// hold. With the basis on both sides the mirror cancels and a proper rotation remains.
Quat zt_CIkanVorakAdapter::QuatToSolver(const Quat& engine) const {
    const Mat3 r = v3d_UtilMat3x3Mul(m_basis.GetTransposed(), v3d_UtilMat3x3Mul(engine.ToMatrix3(), m_basis));
    return v3d_UtilQuatFromMat3x3(r);
}

Quat zt_CIkanVorakAdapter::QuatToEngine(const Quat& solver) const {
    const Mat3 r = v3d_UtilMat3x3Mul(m_basis, v3d_UtilMat3x3Mul(solver.ToMatrix3(), m_basis.GetTransposed()));
    return v3d_UtilQuatFromMat3x3(r);
}

Transform zt_CIkanVorakAdapter::ToSolverFrame(const Transform& t) const {
    const Transform inv = t.GetInverse();
    return {m_basis.GetTransposed().Mul(inv.t), QuatToSolver(inv.q)};
}

Quat zt_CIkanVorakAdapter::ToEngineInverse(const Quat& solver) const {
    return QuatToEngine(solver).GetInverse();
}

zt_IkanAngles zt_IkanSolveTrig(double a, double b, double c) {
    zt_IkanAngles out;
    const float f = static_cast<float>(a * a + b * b - c * c);
    if (f < 0) {
        // Rounding can push a double root just below zero. A shortfall under a millionth of the
        // squares' sum still counts as one root, from tan(θ/2) = b / (a + c); a larger one means
        // no solution.
        if (std::fabs(f) / (std::fabs(a * a) + std::fabs(b * b) + std::fabs(c * c)) < 0.000001) {
            out.count = 1;
            out.theta[0] = static_cast<float>(2.0 * std::atan(b / (a + c)));
        }
        return out;
    }
    // The roots lie gamma to either side of atan2(b, a): for a = 1, b = 0, c = 0 they are π/2 and
    // -π/2.
    const double gamma = std::atan2(std::sqrt(static_cast<double>(f)), c);
    const double theta0 = std::atan2(b, a);
    if (gamma * gamma < 0.000001) {
        out.count = 1;
        out.theta[0] = static_cast<float>(theta0);
        return out;
    }
    out.count = 2;
    out.theta[0] = static_cast<float>(Wrap(theta0 + gamma));
    out.theta[1] = static_cast<float>(Wrap(theta0 - gamma));
    return out;
}

zt_CIKChainData::zt_CIKChainData(zt_IKChain type, const zt_CBoneData (&bones)[3], float offset, bool isArm)
    : m_type(type),
      m_bones{bones[0], bones[1], bones[2]},
      m_offset(offset),
      m_isArm(isArm),
      m_adapter(isArm ? zt_CIkanVorakAdapter::Arm() : zt_CIkanVorakAdapter::Leg()) {
    const Transform& c1 = m_bones[1].rest;
    const Transform& c2 = m_bones[2].rest;
    const Transform inv2 = c2.GetInverse();
    const Transform inv1 = c1.GetInverse();
    m_q2 = TurnOntoZ(inv2.t);
    m_q1 = TurnOntoZ(inv1.t);
    // ToSolverFrame inverts once more, so the translation is the rest offset c2.t again, now in
    // solver axes, and its length is the segment's.
    m_lower = m_adapter.ToSolverFrame(Transform{{}, m_q2}.Concat(inv2));
    m_upper = m_adapter.ToSolverFrame(Transform{{}, m_q1}.Concat(inv1));
    m_reach = c2.t.GetLength() + c1.t.GetLength();
    if (isArm) {
        m_swivelRef = {0, -1, 0};
        m_orientRef = {1, 0, 0};
    } else {
        m_swivelRef = {0, 1, 0};
        m_orientRef = {0, 0, -1};
    }
    m_upperLength = m_upper.t.GetLength();
    m_lowerLength = m_lower.t.GetLength();
    const float bend = v3d_UtilQuatAngle(v3d_UtilQuatRotationBetween(Unit(c1.t), Unit(c2.t)));
    m_restBend = v3d_UtilIsFinite(bend) ? bend : 0.0f;
}

void zt_CIKChainData::UpdateCircle(const Vec3& goal) {
    const float dist = goal.GetLength();
    if (dist > 0) m_circle.n = goal * (1.0f / dist);
    const float l1 = m_upperLength;
    const float l2 = m_lowerLength;
    // Law of cosines at the root: with both segments 1 and the goal at distance 1 it gives 0.5, so
    // the centre lies 0.5 along n and the radius is 0.866. A zero distance ends in the branch
    // below.
    const float cosAlpha = (dist * dist + l1 * l1 - l2 * l2) / (2 * dist * l1);
    if (!(std::fabs(cosAlpha) <= 1.0f)) {
        // No triangle: keep the last circle, shrunk onto its centre.
        m_circle.radius = 0;
        return;
    }
    const float alpha = std::acos(cosAlpha);
    m_circle.centre = m_circle.n * (cosAlpha * l1);
    m_circle.radius = l1 * std::sin(alpha);
    // Must come after the centre, which needs n to point at the goal. The flip keeps n on the
    // reference's side, and v with it.
    if (m_orientRef.Dot(m_circle.n) < 0) m_circle.n = -m_circle.n;
    const Vec3 u = m_swivelRef - m_circle.n * m_circle.n.Dot(m_swivelRef);
    if (u.GetLength() > 0) m_circle.u = Unit(u);
    m_circle.v = m_circle.n.Cross(m_circle.u);
}

bool zt_CIKChainData::SolveElbow(const Vec3& goal, float& theta) const {
    const Vec3 a = m_upper.t;
    const Vec3 b = m_lower.t;
    const Mat3 r = m_upper.q.ToMatrix3();
    const float a0 = a.x * r.At(0, 0) + a.y * r.At(1, 0) + a.z * r.At(2, 0);
    const float a1 = a.x * r.At(0, 1) + a.y * r.At(1, 1) + a.z * r.At(2, 1);
    const float a2 = a.x * r.At(0, 2) + a.y * r.At(1, 2) + a.z * r.At(2, 2);
    // The squared distance to the limb's end is |a|² + |b|² + 2a·(R Ry(θ) b). Equating it with the
    // goal's leaves an equation in cos θ and sin θ; a0, a1, a2 are a turned by R's inverse.
    const float k = goal.GetSquaredLength() - b.GetSquaredLength() - a.GetSquaredLength();
    const zt_IkanAngles angles = zt_IkanSolveTrig(2.0 * (b.x * a0 + b.z * a2), 2.0 * (a0 * b.z - b.x * a2),
                                                  static_cast<double>(k - 2 * b.y * a1));
    if (angles.count == 2) {
        if (angles.theta[0] > 0) {
            theta = angles.theta[0];
            return true;
        }
        if (angles.theta[1] > 0) {
            theta = angles.theta[1];
            return true;
        }
        return false;
    }
    if (angles.count == 1 && angles.theta[0] >= 0) {
        theta = angles.theta[0];
        return true;
    }
    return false;
}

bool zt_CIKChainData::Solve(const Transform& inverseGoal, float swivel, zt_IkanRotations& out) {
    Transform goal = m_adapter.ToSolverFrame(inverseGoal);
    const float full = m_upperLength + m_lowerLength;
    const float dist = goal.t.GetLength();
    // Pulls an unreachable goal in to about 99% of full length, so a slight bend remains: full
    // length 2 and distance 3 give 1.98.
    if (dist > full) goal.t = goal.t * (full / (dist * 1.01f));
    UpdateCircle(goal.t);

    float theta = 0;
    if (!SolveElbow(goal.t, theta)) return false;
    const Quat middle = AboutY(theta);
    const Transform end = m_upper.Concat(Transform{{}, middle}).Concat(m_lower);

    const Vec3 elbow = m_circle.centre + m_circle.u * (m_circle.radius * std::cos(swivel)) +
                       m_circle.v * (m_circle.radius * std::sin(swivel));
    const Vec3 restDir = Unit(m_upper.t);
    const Vec3 aimDir = Unit(elbow);
    const Vec3 restUp = Unit(end.t - restDir * restDir.Dot(end.t));
    const Vec3 aimUp = Unit(goal.t - aimDir * aimDir.Dot(goal.t));
    // The elbow direction alone would leave the spin about it open; the parts of end and goal at
    // right angles to it settle that.
    const Quat root = v3d_UtilQuatFromLookAt(restDir, aimDir, restUp, aimUp);
    const Quat tip = (root * end.q).GetInverse() * goal.q;

    zt_IkanRotations result;
    result.r[0] = m_adapter.ToEngineInverse(root);
    // m_q1 and m_q2 undo the turns onto +z that the segment frames contain.
    result.r[1] = m_adapter.ToEngineInverse(middle) * m_q1;
    result.r[2] = m_adapter.ToEngineInverse(tip) * m_q2;
    for (const Quat& q : result.r) {
        if (!q.IsFinite()) return false;
    }
    out = result;
    return true;
}
