// Ten characters as their skeleton extensions drive them each frame: the five IK trackers over engine
// positions and modes, two walk animations playing on the body-motion group, probes of an uneven
// ground with a wall, and each character's pose with a right leg and two hair chains. Shared by the
// skeleton benchmarks and the courtyard's frame, which runs it beside the program's own frame.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "eng/state/state_imp.h"
#include "game/anim/alt_bone_skel_pose.h"
#include "game/anim/skel_ik_trackers.h"
#include "util/mem/mem_stack.h"
#include "util/stream/byte_order.h"

namespace bench {

namespace ten_characters {

using Transform = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;

inline zt_CBoneData Bone(int index, Vec3 t, Quat q = Quat::Identity()) {
    zt_CBoneData bone;
    bone.index = index;
    bone.rest = {t, q};
    bone.maxRotation = 0.6f;
    return bone;
}

/// A body of 30 bones with a right leg chain and a mesh of two hair chains of six bones about a
/// capsule.
inline v3d_CUtilPtr<zt_CAlteredBoneSkelData> Body() {
    v3d_CUtilPtr<zt_CAlteredBoneSkelData> skel = new zt_CAlteredBoneSkelData;
    // Each bone hangs from the one before it, so the 30 bones form a single line and the root's
    // parent is -1. The root sits 1 up and each later bone 0.05 below its parent.
    for (int i = 0; i < 30; ++i) {
        skel->boneNames.push_back("b");
        skel->parents.push_back(i - 1);
        skel->restTransforms.push_back({{0, 0, i == 0 ? 1.0f : -0.05f}, Quat::Identity()});
    }
    // Bones 3 to 5 replace what the loop gave them and become the leg; the quaternion, with w
    // last, is a half turn about z. The offsets of bones 4 and 5 are written again in `leg` below,
    // so change both places together.
    skel->restTransforms[3] = {{0.1f, 0, 0}, {0, 0, 1, 0}};
    skel->restTransforms[4] = {{0, 0, -0.45f}, Quat::Identity()};
    skel->restTransforms[5] = {{0, 0, -0.42f}, Quat::Identity()};
    const zt_CBoneData leg[3] = {Bone(3, skel->restTransforms[3].t, skel->restTransforms[3].q), Bone(4, {0, 0, -0.45f}),
                                 Bone(5, {0, 0, -0.42f})};
    skel->ikChains[0] = new zt_CIKChainData(zt_IKChain::RightLeg, leg, 0, false);
    v3d_CUtilPtr<anim::PhysMesh> mesh = new anim::PhysMesh;
    for (int c = 0; c < 2; ++c) {
        std::vector<zt_CBoneData> bones;
        // The indices run from 10 to 15 for the first chain and from 20 to 25 for the second:
        // apart from each other, clear of the leg and the capsule, and below the 30 bones of the
        // body.
        for (int k = 0; k < 6; ++k)
            bones.push_back(Bone(10 * c + k + 10, {0, 0, 0.08f}, Quat::FromAxisAngle({0, 1, 0}, 0.1f)));
        mesh->AddChain(new anim::PhysChain(bones, 0.08f));
    }
    mesh->drag = 0.5f;
    skel->meshes.push_back(mesh);
    skel->collisions.push_back(
        new zt_CPhysicsCollData(zt_PhysShape::Capsule, 0.1f, {Bone(1, {0, -0.2f, 0}), Bone(2, {0, 0.2f, 0})}));
    // Comes last because it works on the filled skeleton; a chain, mesh or capsule added
    // afterwards would miss this step.
    zt_AltBoneSkelPrepare(*skel);
    return skel;
}

/// A walk cycle's IK data: each foot planted for half the cycle, the feet out of phase, and the
/// hands at full reach throughout.
inline std::vector<std::uint8_t> WalkRecords() {
    std::vector<std::uint8_t> bytes;
    // Appends one record of 96 bytes. Whatever is not put stays zero; the three ones at 36, 64 and
    // 92 lie 28 bytes apart, the last of them closing the record.
    auto record = [&](int chain, float phase, float weight, const Vec3& at) {
        std::uint8_t rec[96] = {};
        auto put = [&](int offset, float v) {
            // The float's bits are copied out and then encoded, so the bytes are little-endian
            // whatever the host's order is.
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            v3d_UtilEncodeU32LE(rec + offset, bits);
        };
        v3d_UtilEncodeU32LE(rec, static_cast<std::uint32_t>(chain));
        put(4, phase);
        put(8, weight);
        put(12, at.x);
        put(16, at.y);
        put(20, at.z);
        put(36, 1.0f);
        put(64, 1.0f);
        put(92, 1.0f);
        bytes.insert(bytes.end(), rec, rec + 96);
    };
    for (int chain = 0; chain < 4; ++chain) {
        const float side = chain < 2 ? 0.1f : -0.1f;
        const int shift = chain < 2 ? 0 : 2;
        for (int k = 0; k < 4; ++k) {
            // The shift of 2 moves chains 2 and 3 by half a cycle. At phase 0, chain 0 has slot 0
            // (weight 1, y 0.3) while chain 2 has slot 2 (weight 0, y -0.1); chain 2 gets to slot
            // 0 at k = 2, phase 0.5.
            const int slot = (k + shift) % 4;
            record(chain, 0.25f * static_cast<float>(k), slot < 2 ? 1.0f : 0.0f, {side, 0.3f - 0.2f * slot, 0});
        }
    }
    for (int chain : {4, 5}) {
        for (float phase : {0.0f, 0.5f}) record(chain, phase, 1, {chain == 4 ? 0.3f : -0.3f, 0.2f, 1.2f});
    }
    return bytes;
}

class TwoChannels final : public zt_CAnimChannelView {
public:
    int GetAnimGroupCount() override { return 4; }
    int GetAnimChannelCount(int group) override { return group == 3 ? 2 : 0; }
    // The weights 0.7 and 0.3 add up to 1, and both channels share one phase. The numbers 1 +
    // channel, 1 and 2, are those under which `TenCharacters` stores the walk records, so they
    // must match. A group or channel out of range gives a default state.
    zt_SAnimChannelState GetAnimChannel(int group, int channel) override {
        if (group != 3 || channel < 0 || channel > 1) return {};
        return {true, channel == 0 ? 0.7f : 0.3f, phase, 1.2f, 1 + channel, channel == 1};
    }
    float phase = 0;
};

/// Uneven ground under every probe; a wall ahead of the probes that reach y = 0.15.
class Ground final : public zt_CIKWorldProbe {
public:
    // A ground probe is taken as pointing straight down: the height comes from the start's x and
    // y, and the end only limits the length. From (0, 0, 0.5) the height is 0 and the distance
    // 0.5, a hit if the probe is at least that long. A start below the ground misses, though
    // distance and normal are written even then.
    bool Cast(const Vec3& start, const Vec3& end, int kindMask, int, float& distance, Vec3& normal) override {
        if (kindMask == anim::kIKGroundProbeMask) {
            const float height = 0.05f * std::sin(3 * start.x) * std::cos(2 * start.y);
            distance = start.z - height;
            normal = Vec3{-0.15f * std::cos(3 * start.x), 0.1f * std::sin(2 * start.y), 1}.GetNormalized();
            return distance >= 0 && distance <= (start - end).GetLength();
        }
        // For other masks only the end's y counts; a miss leaves distance and normal untouched.
        if (end.y < 0.15f) return false;
        distance = 0.1f;
        normal = {0, -1, 0};
        return true;
    }
};

struct Character {
    v3d_CUtilPtr<v3d_CEngPos> world;
    v3d_CUtilPtr<v3d_CEngPos> hip;
    std::vector<zt_SLimbControls> limbs;
    std::unique_ptr<zt_CSkelIKTrackers> trackers;
    v3d_CUtilPtr<zt_CAlteredBoneSkelData> body = Body();
    // Two modes per limb in 0 to 7, the frame time in 8 and the physics value in 10; 9 stays zero.
    std::vector<float> modes = std::vector<float>(11, 0.0f);
    // Slots 30 to 37 hold two transforms per limb, 38 the hip and 39 the world; `Frame` never
    // writes the first 30.
    std::vector<Transform> inputs = std::vector<Transform>(40, Transform{});

    explicit Character(v3d_CEngState& state) {
        auto pos = [&] {
            v3d_CUtilPtr<v3d_CEngPos> p = state.NewPos("bench", "control");
            p->SetEnable(true);
            return p;
        };
        auto mode = [&] {
            v3d_CUtilPtr<v3d_CEngMode> m = state.NewMode("bench", "control");
            m->SetEnable(true);
            return m;
        };
        // Limbs 0 and 1 go to the foot trackers and 2 and 3 to the hand trackers, so the list must
        // be full before the trackers are made.
        for (int i = 0; i < 4; ++i) limbs.push_back({1 + 2 * i, 2 + 2 * i, pos(), pos(), mode(), mode()});
        hip = pos();
        world = pos();
        trackers = std::make_unique<zt_CSkelIKTrackers>(
            new zt_CFootIKTracker(limbs[0]), new zt_CFootIKTracker(limbs[1]), new zt_CHipIKTracker(hip.Get()),
            new zt_CHandIKTracker(limbs[2]), new zt_CHandIKTracker(limbs[3]), world);
    }
    /// The IK step, then the pose over the controls it set.
    void Frame(const zt_SIKStepInput& in, std::uint32_t frame) {
        float physics = 0;
        trackers->Step(in, physics);
        // Must follow the step, or the pose would use the controls of the frame before. Limb 2,
        // for example, fills modes 4 and 5 and inputs 34 and 35.
        for (std::size_t i = 0; i < 4; ++i) {
            modes[2 * i] = limbs[i].reachMode->GetPhase();
            modes[2 * i + 1] = limbs[i].secondMode->GetPhase();
            inputs[30 + 2 * i] = limbs[i].ikPos->GetTransf();
            inputs[31 + 2 * i] = limbs[i].offsetPos->GetTransf();
        }
        // The same 1/60 that `TenCharacters` sets as the step's frame time; keep the two equal.
        modes[8] = 1.0f / 60;
        modes[10] = physics;
        inputs[38] = hip->GetTransf();
        inputs[39] = in.world;
        zt_AltBoneSkelPose(*body, modes, inputs, frame, {});
    }
};

}  // namespace ten_characters

/// Ten characters walking side by side while turning slowly, the first one's hands reaching for a
/// target. `Frame` allocates nothing once the animations play.
class TenCharacters {
public:
    TenCharacters()
        : m_stack(new v3d_CUtilMemStackStd),
          m_engine(new v3d_CEngImpState(nullptr, m_stack.Get(), nullptr, v3d_CEngDefFactories{})),
          m_ik(new zt_CCharacterIK) {
        const std::vector<std::uint8_t> walk = ten_characters::WalkRecords();
        m_ik->GetOrAdd(1).ReadRecords(walk);
        m_ik->GetOrAdd(2).ReadRecords(walk);
        for (int i = 0; i < 10; ++i) m_people.push_back(std::make_unique<ten_characters::Character>(*m_engine));
        m_target = m_engine->NewPos("bench", "target");
        m_target->SetEnable(true);
        m_target->SetTransf({{0.5f, 0.6f, 1.3f}, ten_characters::Quat::Identity()});
        // The input keeps plain pointers to members of this object, so it must not be moved once
        // built.
        m_in.ik = m_ik.Get();
        m_in.anims = &m_anims;
        m_in.probe = &m_ground;
        m_in.frameTime = 1.0f / 60;
        m_in.velocity = {0, 1.2f, 0};
        m_in.reachTarget = m_target.Get();
    }

    void Frame() {
        ++m_frame;
        // Advances once per frame, before any character steps, so all ten see the same phase. It
        // wraps below 1: 0.99 goes on to 0.003, a cycle of about 77 frames.
        m_anims.phase = std::fmod(m_anims.phase + 0.013f, 1.0f);
        for (std::size_t i = 0; i < m_people.size(); ++i) {
            // Character 3 in frame 100 faces 0.9 + 0.1 = 1 radian. Its y grows by 0.01 a frame and
            // falls back to 0 every hundredth frame.
            const float heading = 0.3f * static_cast<float>(i) + 0.001f * static_cast<float>(m_frame);
            m_in.world = {{static_cast<float>(i), 0.01f * static_cast<float>(m_frame % 100), 0},
                          ten_characters::Quat::FromAxisAngle({0, 0, 1}, heading)};
            // One input serves all ten in turn, so everything derived from `world` has to be
            // renewed here, or a character would step with its neighbour's values.
            m_in.rotation = m_in.world.q.ToMatrix3();
            m_in.inverseWorld = m_in.world.GetInverse();
            m_in.yAxis = m_in.rotation.Mul({0, 1, 0});
            m_people[i]->Frame(m_in, m_frame);
        }
    }
    // Looks at the pose results alone, not at the limb controls; an empty result counts as finite.
    bool IsFinite() const {
        for (const auto& p : m_people) {
            for (const auto& t : p->body->result)
                if (!t.IsFinite()) return false;
        }
        return true;
    }

private:
    // The order matters: the engine state is built with a plain pointer to the stack, and the
    // characters, declared later, are destroyed before both.
    v3d_CUtilPtr<v3d_CUtilMemStack> m_stack;
    v3d_CUtilPtr<v3d_CEngImpState> m_engine;
    v3d_CUtilPtr<zt_CCharacterIK> m_ik;
    v3d_CUtilPtr<v3d_CEngPos> m_target;
    std::vector<std::unique_ptr<ten_characters::Character>> m_people;
    ten_characters::TwoChannels m_anims;
    ten_characters::Ground m_ground;
    zt_SIKStepInput m_in;
    std::uint32_t m_frame = 0;
};

}  // namespace bench
