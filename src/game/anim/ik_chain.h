/// The analytic solver of a three-bone limb (upper arm, forearm, hand or thigh, shin, foot): given
/// where the limb's end should be and how it should be turned, relative to the limb's base frame, and
/// a swivel angle that places the elbow or knee on its circle around the line from root to goal, it
/// answers the three joint rotations in closed form, or failure.
///
/// A chain is set up once from the bones' rest transforms; a solve is a fixed sequence of products and
/// a few trigonometric calls and allocates nothing. The solver works in its own axes, in which the
/// middle joint bends about y; an adapter per limb kind maps the engine's axes onto them.
///
/// How the answer is used: with R0, R1, R2 the rotations answered and Rk' their inverses, the limb end
/// relative to the base frame is (0, R0') ∘ C1 ∘ (0, R1') ∘ C2 ∘ (0, R2'), C1 and C2 the rest transforms
/// of the middle and end bones, and that equals the goal. The base frame is the root bone's parent
/// frame after the root's rest transform.
#pragma once

#include "game/anim/bone_data.h"
#include "util/base/ptr.h"
#include "util/math/transl_quat.h"

/// Maps engine axes onto solver axes and back for one limb kind: engine = B solver, B orthogonal.
/// Legs exchange x and y; arms turn a quarter about z.
class zt_CIkanVorakAdapter {
public:
    static zt_CIkanVorakAdapter Arm();
    static zt_CIkanVorakAdapter Leg();

    /// The solver frame of the inverse of `t`: the solver is fed inverse transforms and works on the
    /// frames they undo.
    v3d_CUtilTranslQuat<float> ToSolverFrame(const v3d_CUtilTranslQuat<float>& t) const;
    /// The engine quaternion that undoes a solver rotation.
    v3d_CUtilQuat<float> ToEngineInverse(const v3d_CUtilQuat<float>& solver) const;

    v3d_CUtilQuat<float> QuatToEngine(const v3d_CUtilQuat<float>& solver) const;
    v3d_CUtilQuat<float> QuatToSolver(const v3d_CUtilQuat<float>& engine) const;

private:
    explicit zt_CIkanVorakAdapter(const v3d_CUtilMat3x3<float>& basis) : m_basis(basis) {}

    v3d_CUtilMat3x3<float> m_basis;
};

/// The solutions in -π to π of a·cos θ + b·sin θ = c, computed in double: none, one or two.
struct zt_IkanAngles {
    int count = 0;
    float theta[2] = {};
};
zt_IkanAngles zt_IkanSolveTrig(double a, double b, double c);

/// Three joint rotations, engine axes, in the order root, middle, end.
struct zt_IkanRotations {
    v3d_CUtilQuat<float> r[3];
};

class zt_CIKChainData final : public v3d_CUtilPtrBase {
public:
    /// `bones` from the limb root to its end, with their rest transforms relative to their parents.
    zt_CIKChainData(zt_IKChain type, const zt_CBoneData (&bones)[3], float offset, bool isArm);

    /// `inverseGoal` is the inverse of the goal transform in the chain's base frame. False when no
    /// elbow angle fits or the answer is not finite; `out` is then left as it was.
    bool Solve(const v3d_CUtilTranslQuat<float>& inverseGoal, float swivel, zt_IkanRotations& out);

    zt_IKChain GetType() const { return m_type; }
    const zt_CBoneData& GetBone(int k) const { return m_bones[k]; }
    float GetOffset() const { return m_offset; }
    bool IsArm() const { return m_isArm; }
    /// Sum of the two segment lengths.
    float GetReach() const { return m_reach; }
    /// Angle between the middle and end bones' offsets in the rest pose, radians.
    float GetRestBendAngle() const { return m_restBend; }

private:
    /// The swivel circle of the goal: kept from the last solve whose triangle closed.
    struct Circle {
        v3d_CUtilVec3<float> u{1, 0, 0};
        v3d_CUtilVec3<float> v{0, 1, 0};
        v3d_CUtilVec3<float> n{0, 0, 1};
        v3d_CUtilVec3<float> centre;
        float radius = 0;
    };

    void UpdateCircle(const v3d_CUtilVec3<float>& goal);
    bool SolveElbow(const v3d_CUtilVec3<float>& goal, float& theta) const;

    zt_IKChain m_type;
    zt_CBoneData m_bones[3];
    float m_offset;
    bool m_isArm;
    zt_CIkanVorakAdapter m_adapter;

    /// Lower and upper segment frames in solver axes: each sits at its joint (wrist, elbow) with z
    /// pointing back up the segment, relative to the bone above.
    v3d_CUtilTranslQuat<float> m_lower;
    v3d_CUtilTranslQuat<float> m_upper;
    /// Turn the direction back to the parent, in the end and middle bone frames, onto +z.
    v3d_CUtilQuat<float> m_q2;
    v3d_CUtilQuat<float> m_q1;
    float m_reach = 0;
    float m_restBend = 0;

    v3d_CUtilVec3<float> m_swivelRef;
    v3d_CUtilVec3<float> m_orientRef;
    float m_upperLength = 0;
    float m_lowerLength = 0;
    Circle m_circle;
};
