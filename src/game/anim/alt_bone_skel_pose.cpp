/*
 * Turns one frame of animated bone transforms and control values into skeleton-space bone
 * transforms. zt_AltBoneSkelPose compares the frame stamp and checks the control counts, then a
 * short-lived Poser works on the scratch lists of the skeleton record. IK results are collected as
 * overrides that replace a bone's animation, while physics results are world-space placements
 * written over the composed pose at the end. Limb goals and physics roots are both measured
 * against worldScratch, so it has to be filled first. The returned span points into the record and
 * changes with the next computation.
 */
#include "game/anim/alt_bone_skel_pose.h"

#include <algorithm>
#include <cmath>

#include "game/anim/skel_controls.h"
#include "util/math/quat.h"

namespace {

using Transform = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Override = zt_CAlteredBoneSkelData::Override;

/// Room for the hip and three bones of each of four chains, with some to spare.
constexpr std::size_t kOverrideRoom = 16;

using namespace anim::SkelControl;

// How one limb reads its controls: limbWeight blends the first two bones and endWeight the third,
// and absoluteGoal counts only when offsetGoal holds no usable rotation.
struct ChainLayout {
    zt_IKChain type;
    Mode limbWeight;
    Mode endWeight;
    Parent offsetGoal;
    Parent absoluteGoal;
    float reachFactor;
    bool isLeg;
};

// Arms name their reach weight twice, so the hand turns with the limb, while a foot has a plant
// weight of its own.
constexpr ChainLayout kChains[] = {
    {zt_IKChain::RightLeg, RightFootReach, RightFootPlant, RightFootOffset, RightFootGoal, 0.99f, true},
    {zt_IKChain::LeftLeg, LeftFootReach, LeftFootPlant, LeftFootOffset, LeftFootGoal, 0.99f, true},
    {zt_IKChain::RightArm, RightHandReach, RightHandReach, RightHandOffset, RightHandGoal, 0.98f, false},
    {zt_IKChain::LeftArm, LeftHandReach, LeftHandReach, LeftHandOffset, LeftHandGoal, 0.98f, false},
};

// Seven zeros include a zero quaternion, which is no rotation and would spoil every product it
// enters.
Transform OrIdentity(const Transform& t) {
    return t.IsAllZero() ? Transform::Identity() : t;
}

class Poser {
public:
    Poser(zt_CAlteredBoneSkelData& skel, std::span<const float> modes, std::span<const Transform> inputs)
        : m_skel(skel), m_modes(modes), m_inputs(inputs), m_n(skel.GetBoneCount()) {}

    // The order matters: the animated world feeds the chains and the physics, FindOverride needs
    // the sorted list, and physics placements must come after ComposeBones or they would be
    // overwritten.
    void Run(const Vec3& wind) {
        m_skel.ikOverrides.clear();
        m_skel.physicsResults.clear();
        ComputeAnimatedWorld();
        ApplyHipOffset();
        for (const ChainLayout& layout : kChains) {
            if (m_modes[layout.limbWeight] > 0) SolveChain(layout);
        }
        if (m_modes[PhysicsReset] > 0) {
            // Raises the counter to at least 2 and by one on later frames while the control stays
            // on: 0 becomes 2, then 3.
            for (auto& mesh : m_skel.meshes) mesh->resetCounter = std::max(mesh->resetCounter + 1, 2);
        }
        StepPhysics(wind);
        SortOverrides();
        ComposeBones();
        PlacePhysicsBones();
    }

private:
    // Controls follow the n bone inputs and are numbered from 1: with 20 bones, control 1 is input
    // 20. The size check in zt_AltBoneSkelPose keeps the last one in range.
    const Transform& Control(Parent p) const { return m_inputs[static_cast<std::size_t>(m_n + p - 1)]; }
    Transform Animated(int bone) const {
        return bone >= 0 && static_cast<std::size_t>(bone) < m_inputs.size()
                   ? OrIdentity(m_inputs[static_cast<std::size_t>(bone)])
                   : Transform::Identity();
    }
    /// A parent counts only when it comes before the bone, so every walk up ends.
    int ParentOf(int bone) const {
        const int p = m_skel.parents[static_cast<std::size_t>(bone)];
        return p >= 0 && p < bone ? p : -1;
    }
    /// The bone's world transform from the animation alone, the identity for -1.
    const Transform& World(int bone) const {
        static const Transform kIdentity = Transform::Identity();
        return bone >= 0 ? m_skel.worldScratch[static_cast<std::size_t>(bone)] : kIdentity;
    }

    // One forward pass is enough, because ParentOf accepts only parents with a lower index, whose
    // world transform is already written.
    void ComputeAnimatedWorld() {
        for (int b = 0; b < m_n; ++b) {
            const Transform local = m_skel.restTransforms[static_cast<std::size_t>(b)].Concat(Animated(b));
            m_skel.worldScratch[static_cast<std::size_t>(b)] = World(ParentOf(b)).Concat(local);
        }
    }

    void ApplyHipOffset() {
        const Transform& hip = Control(HipOffset);
        // Bone 0 is taken as the hip. The offset acts only while a foot is reaching, and the
        // animation is multiplied in because an override replaces it. worldScratch stays as
        // animated, so the chains do not see this shift.
        if ((m_modes[RightFootReach] > 0 || m_modes[LeftFootReach] > 0) && !hip.t.IsZero() && m_n > 0) {
            m_skel.ikOverrides.push_back({0, hip.Concat(Animated(0))});
        }
    }

    void SolveChain(const ChainLayout& layout) {
        zt_CIKChainData* chain = m_skel.GetChain(layout.type);
        if (chain == nullptr) return;
        const int bones[3] = {chain->GetBone(0).index, chain->GetBone(1).index, chain->GetBone(2).index};
        const Transform a[3] = {Animated(bones[0]), Animated(bones[1]), Animated(bones[2])};
        const float limbWeight = m_modes[layout.limbWeight];
        const float endWeight = m_modes[layout.endWeight];

        // The third bone as animated, in the frame of the first bone's rest pose; the goal below
        // is expressed in that same frame.
        const Transform end =
            a[0].Concat(chain->GetBone(1).rest).Concat(a[1]).Concat(chain->GetBone(2).rest).Concat(a[2]);
        const Transform base = World(ParentOf(bones[0])).Concat(chain->GetBone(0).rest);
        Transform goal;
        const Transform& offset = Control(layout.offsetGoal);
        if (!offset.q.IsZero() && offset.q.IsFinite()) {
            // The offset is turned from skeleton space into the limb's frame and scaled by the
            // weight, so 10 units at weight 0.5 move the goal by 5. The animated end rotation is
            // kept.
            goal = {end.t + base.q.GetInverse().RotateVector(offset.t) * limbWeight, end.q};
        } else {
            goal = base.InvConcat(OrIdentity(Control(layout.absoluteGoal)));
        }
        ClampGoal(goal, *chain, layout);

        zt_IkanRotations rot;
        Transform inverse = goal.GetInverse();
        // The solver takes the inverse of the goal. If it finds no solution, one more try is made
        // with the translation doubled, and after a second failure the limb keeps its animation.
        if (!chain->Solve(inverse, Swivel(a[0].q, *chain, layout.type), rot)) {
            inverse.t = inverse.t * 2.0f;
            if (!chain->Solve(inverse, Swivel(a[0].q, *chain, layout.type), rot)) return;
        }
        Override found[3];
        for (int k = 0; k < 3; ++k) {
            // At weight 0 the animated rotation remains and at 1 the solved one is used. A leg
            // with reach 1 and plant 0 thus bends to the goal but keeps its animated foot
            // rotation.
            Quat q = v3d_UtilQuatSlerpShortest(a[k].q, rot.r[k].GetInverse(), k < 2 ? limbWeight : endWeight);
            if (q.w > 1.01f) q = q.GetNormalized();
            // Results wait in found until all three are finite, so a limb is overridden as a whole
            // or not at all.
            if (!q.IsFinite()) return;
            found[k] = {bones[k], {{0, 0, 0}, q}};
        }
        for (const Override& o : found) m_skel.ikOverrides.push_back(o);
    }

    static void ClampGoal(Transform& goal, const zt_CIKChainData& chain, const ChainLayout& layout) {
        // With a reach of 1 and a factor of 0.99, a goal 2 away is scaled by 0.495 to a distance
        // of 0.99. This keeps the limb just short of straight.
        const float longest = layout.reachFactor * chain.GetReach();
        const float length = goal.t.GetLength();
        if (length > longest) goal.t = goal.t * (longest / length);
        if (layout.isLeg) {
            // Keeps a leg's goal below its root and, in the other branch, an arm's goal on the
            // positive y side: a leg goal with z 0.3 is moved to -0.1.
            goal.t.z = std::min(goal.t.z, -0.1f);
        } else {
            goal.t.y = std::max(goal.t.y, 0.1f);
        }
    }

    /// Where the elbow or knee goes around the limb: from the root's animated twist about z.
    static float Swivel(const Quat& root, const zt_CIKChainData& chain, zt_IKChain type) {
        // For a twist t about z, w is cos(t/2) and z is sin(t/2), so the quotient is cos t. Equal
        // w and z give 90 degrees, and the result below is then about 0.
        float twist = std::acos((root.w * root.w - root.z * root.z) / (root.w * root.w + root.z * root.z));
        if (type == zt_IKChain::RightLeg && chain.GetRestBendAngle() > 0.01f) twist -= 3 * chain.GetRestBendAngle();
        return twist - 1.5707964f;
    }

    void StepPhysics(const Vec3& wind) {
        // The simulation runs in world space with the hip offset included. PlacePhysicsBones later
        // takes off only the skeleton's world transform.
        const Transform frame = OrIdentity(Control(WorldPos)).Concat(OrIdentity(Control(HipOffset)));
        auto placed = [&](const zt_CBoneData& bone) {
            return frame.Concat(World(ParentOf(bone.index))).Concat(bone.rest);
        };
        // Shapes move before any mesh steps, so the chains collide with this frame's body.
        for (auto& shape : m_skel.collisions) {
            for (std::size_t j = 0; j < shape->bones.size(); ++j) shape->transforms[j] = placed(shape->bones[j]);
        }
        // A switch, not a factor: above the threshold the bones take the simulated placement in
        // full. Below it the meshes still step, so the chains stay in motion with the body.
        const bool blend = m_modes[PhysicsBlend] > 0.000001f;
        for (auto& mesh : m_skel.meshes) {
            for (std::size_t c = 0; c < mesh->chains.size(); ++c) {
                // The old root has to be saved before it is overwritten, so that the step has both
                // ends of the root's movement.
                mesh->lastRootTransforms[c] = mesh->rootTransforms[c];
                mesh->rootTransforms[c] = placed(mesh->chains[c]->bones[0]);
            }
            mesh->Step(m_skel.collisions, m_modes[PhysicsStep], wind);
            if (!blend) continue;
            for (std::size_t c = 0; c < mesh->chains.size(); ++c) {
                const anim::PhysChain& chain = *mesh->chains[c];
                for (int k = 0; k < chain.GetBoneCount(); ++k) {
                    const Vec3& at = mesh->particles[static_cast<std::size_t>(mesh->rootParticles[c] + k)].position;
                    m_skel.physicsResults.push_back({chain.bones[static_cast<std::size_t>(k)].index,
                                                     {at, chain.rotations[static_cast<std::size_t>(k)]}});
                }
            }
        }
    }

    /// Insertion sort: stable, so of two overrides for one bone the first made wins.
    void SortOverrides() {
        auto& list = m_skel.ikOverrides;
        for (std::size_t i = 1; i < list.size(); ++i) {
            for (std::size_t j = i; j > 0 && list[j - 1].bone > list[j].bone; --j) std::swap(list[j - 1], list[j]);
        }
    }

    const Transform* FindOverride(int bone) const {
        const auto& list = m_skel.ikOverrides;
        // Needs the list sorted by bone. The first of equal entries is found, so the hip override
        // beats a chain that also contains bone 0.
        const auto it =
            std::lower_bound(list.begin(), list.end(), bone, [](const Override& o, int b) { return o.bone < b; });
        return it != list.end() && it->bone == bone ? &it->transform : nullptr;
    }

    void ComposeBones() {
        auto& result = m_skel.result;
        for (int i = 0; i < m_n; ++i) {
            Transform local = m_skel.restTransforms[static_cast<std::size_t>(i)];
            if (static_cast<std::size_t>(i) < m_inputs.size()) {
                if (const Transform* o = FindOverride(i)) {
                    // The override already contains the animation, so it goes on the rest
                    // transform instead of the input, not on top of it.
                    local = local.Concat(*o);
                } else if (!m_inputs[static_cast<std::size_t>(i)].IsAllZero()) {
                    local = local.Concat(m_inputs[static_cast<std::size_t>(i)]);
                }
            }
            const int p = ParentOf(i);
            result.push_back(p >= 0 ? result[static_cast<std::size_t>(p)].Concat(local) : local);
        }
    }

    void PlacePhysicsBones() {
        const Transform world = OrIdentity(Control(WorldPos));
        // Only the listed bones are moved; their children stay where ComposeBones put them unless
        // they are simulated too.
        for (const Override& o : m_skel.physicsResults) {
            if (o.bone >= 0 && o.bone < m_n)
                m_skel.result[static_cast<std::size_t>(o.bone)] = world.InvConcat(o.transform);
        }
    }

    zt_CAlteredBoneSkelData& m_skel;
    std::span<const float> m_modes;
    std::span<const Transform> m_inputs;
    int m_n;
};

}  // namespace

void zt_AltBoneSkelPrepare(zt_CAlteredBoneSkelData& skel) {
    const std::size_t n = skel.boneNames.size();
    // Reserved but not resized, because ComposeBones appends, whereas worldScratch is written by
    // index and needs its full size.
    skel.result.reserve(n);
    skel.worldScratch.resize(n);
    skel.ikOverrides.reserve(kOverrideRoom);
    std::size_t physicsBones = 0;
    for (const auto& mesh : skel.meshes) {
        for (const auto& chain : mesh->chains) physicsBones += chain->bones.size();
    }
    skel.physicsResults.reserve(physicsBones);
}

std::span<const Transform> zt_AltBoneSkelPose(zt_CAlteredBoneSkelData& skel, std::span<const float> modes,
                                              std::span<const Transform> inputs, std::optional<std::uint32_t> frame,
                                              const Vec3& wind) {
    // A repeat within the frame gets the stored pose even if its modes or inputs differ, which
    // also keeps the physics from stepping twice.
    if (frame && skel.hasFrame && skel.frame == *frame) return skel.result;
    skel.result.clear();
    const std::size_t n = skel.boneNames.size();
    // This return leaves the stamp unset, so a later call in the same frame with enough controls
    // still computes.
    if (inputs.size() < n + ParentCount - 1 || modes.size() < ModeCount) return {};
    if (skel.worldScratch.size() != n) zt_AltBoneSkelPrepare(skel);
    Poser(skel, modes, inputs).Run(wind);
    if (frame) {
        skel.hasFrame = true;
        skel.frame = *frame;
    }
    return skel.result;
}
