/// The skeleton's IK trackers: from the IK data of the animations that play on the body-motion group
/// (group 3, its first four channels), where each foot is planted on the ground, how far the hip drops
/// so that both feet reach it, and where each hand reaches; blended by the animations' weights into the
/// control positions and modes that the skeleton's pose reads (alt_bone_skel_pose.h).
///
/// Per animation, a foot goal starts from the animation's step points (the leg chain's landing record
/// and the foot chain's lift-off record), moves with the character's velocity while the foot swings,
/// and is turned into the world. Three probes correct it: along the move from 1.0 above the character
/// (walls shorten it), down from 1.0 above to 1.0 below the goal (the ground height and its tilt, up to
/// 40 degrees), and 0.2 along the character's facing (an obstacle pushes the foot back). Surfaces whose
/// unit normal points upwards by more than about 0.316 in z count as floor and are ignored by the first
/// and the last probe. The ground and contact corrections ease towards their new values by four times
/// the frame time (at once for a foot planted throughout the cycle), and fade out with speed up to 3.
///
/// Each tracker keeps one entry per animation id while that animation plays; only animations with both
/// feet valid blend (their shares of the total weight), so the others lower the blended values. A hand
/// starts reaching while a reach target is set and enabled and the animation's reach weight is above 0,
/// and stops only once that weight is below 0.000001, aiming at the last target seen.
///
/// A reset makes the controls neutral: identity transforms and zero weights. Entries live in storage
/// reserved at creation; a step allocates nothing while at most eight animations are tracked.
#pragma once

#include <span>
#include <vector>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "game/anim/anim_channel_view.h"
#include "game/anim/anim_ik.h"
#include "game/nav/world_collision.h"
#include "util/base/ptr.h"
#include "util/math/mat3x3.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

/// The world's answer to a probe: the distance from the segment's start to the nearest surface it
/// crosses (either way) and that surface's unit normal in world space.
class zt_CIKWorldProbe {
public:
    virtual ~zt_CIKWorldProbe() = default;
    /// False when the segment crosses nothing that passes (mask AND kind word) = 0 outside the
    /// excluded position.
    virtual bool Cast(const v3d_CUtilVec3<float>& start, const v3d_CUtilVec3<float>& end, int kindMask, int excludedPos,
                      float& distance, v3d_CUtilVec3<float>& normal) = 0;
};

/// The probe of a scene: the collision trees of its instances, through `SegmentCollectHits` (kind value
/// 0); the first record's normal. Each cast opens and closes a frame on the scene's allocator.
class zt_CIKSceneProbe final : public zt_CIKWorldProbe {
public:
    explicit zt_CIKSceneProbe(const nav::CollisionScene& scene) : m_scene(scene) {}
    bool Cast(const v3d_CUtilVec3<float>& start, const v3d_CUtilVec3<float>& end, int kindMask, int excludedPos,
              float& distance, v3d_CUtilVec3<float>& normal) override;

private:
    nav::CollisionScene m_scene;
};

namespace anim {

/// The kind masks of the probes: walls and obstacles (seen along the move and the facing), and ground.
inline constexpr int kIKWallProbeMask = 0x40008062;
inline constexpr int kIKGroundProbeMask = 0x8022;

}  // namespace anim

/// Record searches and timing queries on a chain at phase p.
namespace zt_IKChainQuery {
/// The landing record (swing to full weight) after the record at p; see the header.
int Landing(const zt_CAnimIKChain& chain, float p);
/// The lift-off record (full weight to swing) after the record at p.
int LiftOff(const zt_CAnimIKChain& chain, float p);
/// The z of transform 1 less the z of transform 2.
float Height(const zt_CAnimIKPhase& record);
/// Phase left until the next record of full weight; 0 when planted now or when no record is.
float TimeToNextPlant(const zt_CAnimIKChain& chain, float p);
/// Phase since the record at p began, when that record lifts off; else 0.
float ElapsedTime(const zt_CAnimIKChain& chain, float p);
/// How far p lies through the planted run around it (or the swing towards the next one), 0 to 1.
float Progress(const zt_CAnimIKChain& chain, float p);
/// How far p lies through the span of the record at p.
float SpanFraction(const zt_CAnimIKChain& chain, float p);
/// The foot state of the leg and foot chains: 1 swinging, 2 planted, 3 planted about to lift while
/// the leg stays planted, 4 about to lift.
int FootState(const zt_CAnimIKChain& leg, const zt_CAnimIKChain& foot, float p);
}  // namespace zt_IKChainQuery

/// Per-animation entries by id and the ids active in this step.
template <class T>
class zt_CIKTracker : public v3d_CUtilPtrBase {
public:
    zt_CIKTracker() {
        m_entries.reserve(kRoom);
        m_active.reserve(kRoom);
    }
    virtual void Reset() = 0;

    T& GetOrCreate(int animId) {
        if (T* found = Find(animId)) return *found;
        T& made = m_entries.emplace_back();
        made.animId = animId;
        return made;
    }
    T* Find(int animId) {
        for (T& entry : m_entries)
            if (entry.animId == animId) return &entry;
        return nullptr;
    }
    void BeginStep() { m_active.clear(); }
    void MarkActive(int animId) { m_active.push_back(animId); }
    /// Drops the entries of animations that were not active in this step.
    void RemoveStale() {
        std::erase_if(m_entries, [&](const T& entry) { return !IsActive(entry.animId); });
    }
    std::span<const T> GetEntries() const { return m_entries; }
    std::span<const int> GetActive() const { return m_active; }

protected:
    void ClearEntries() { m_entries.clear(); }

private:
    static constexpr std::size_t kRoom = 8;
    bool IsActive(int animId) const {
        for (int id : m_active)
            if (id == animId) return true;
        return false;
    }
    std::vector<T> m_entries;
    std::vector<int> m_active;
};

struct zt_CHipAnimIKTracker {
    int animId = 0;
    v3d_CUtilVec3<float> offset{0, 0, 0};
    float weight = 0;
};

/// One foot goal of one animation.
struct zt_SFootGoalRecord {
    float weight = 0;
    float prevWeight = 0;
    float reach = 0;
    float plant = 0;
    float ground = 0;
    float contact = 0;
    v3d_CUtilTranslQuat<float> world = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilTranslQuat<float> ikGoal = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilTranslQuat<float> character = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilTranslQuat<float> offsetGoal = v3d_CUtilTranslQuat<float>::Identity();
    bool locked = false;
};

struct zt_CFootAnimIKTracker {
    int animId = 0;
    zt_SFootGoalRecord goal;
    bool valid = false;
};

struct zt_CHandAnimIKTracker {
    int animId = 0;
    float weight = 0;
    float reach = 0;
    v3d_CUtilTranslQuat<float> target = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilTranslQuat<float> offset = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilTranslQuat<float> worldTarget = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilTranslQuat<float> adjustedTarget = v3d_CUtilTranslQuat<float>::Identity();
    bool reaching = false;
    v3d_CUtilTranslQuat<float> lastTarget = v3d_CUtilTranslQuat<float>::Identity();
    bool valid = false;
};

/// The foot goal before its corrections are eased.
struct zt_CAnimIKFootGoal {
    v3d_CUtilTranslQuat<float> world = v3d_CUtilTranslQuat<float>::Identity();
    float ground = 0;
    float contact = 0;
};

class zt_CHipIKTracker final : public zt_CIKTracker<zt_CHipAnimIKTracker> {
public:
    explicit zt_CHipIKTracker(v3d_CEngPos* pos) : m_pos(pos) {}
    void Reset() override;
    v3d_CEngPos* GetPos() const { return m_pos.Get(); }

private:
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
};

/// The controls of a foot or a hand: its IK and offset positions at their parent indices, the reach
/// mode and the second mode (plant for a foot, use-offset for a hand).
struct zt_SLimbControls {
    int ikParent = 0;
    int offsetParent = 0;
    v3d_CUtilPtr<v3d_CEngPos> ikPos;
    v3d_CUtilPtr<v3d_CEngPos> offsetPos;
    v3d_CUtilPtr<v3d_CEngMode> reachMode;
    v3d_CUtilPtr<v3d_CEngMode> secondMode;
};

class zt_CFootIKTracker final : public zt_CIKTracker<zt_CFootAnimIKTracker> {
public:
    explicit zt_CFootIKTracker(zt_SLimbControls controls) : m_controls(std::move(controls)) {}
    void Reset() override;
    const zt_SLimbControls& GetControls() const { return m_controls; }
    float GetGround() const { return m_ground; }
    float GetContact() const { return m_contact; }
    void SetCorrections(float ground, float contact) {
        m_ground = ground;
        m_contact = contact;
    }

private:
    zt_SLimbControls m_controls;
    float m_ground = 0;
    float m_contact = 0;
};

class zt_CHandIKTracker final : public zt_CIKTracker<zt_CHandAnimIKTracker> {
public:
    explicit zt_CHandIKTracker(zt_SLimbControls controls) : m_controls(std::move(controls)) {}
    void Reset() override;
    const zt_SLimbControls& GetControls() const { return m_controls; }

private:
    zt_SLimbControls m_controls;
};

/// The character's frame and everything else one IK step reads; the extension fills it.
struct zt_SIKStepInput {
    v3d_CUtilTranslQuat<float> world = v3d_CUtilTranslQuat<float>::Identity();
    v3d_CUtilMat3x3<float> rotation = v3d_CUtilMat3x3<float>::Identity();
    v3d_CUtilTranslQuat<float> inverseWorld = v3d_CUtilTranslQuat<float>::Identity();
    /// The world direction of the character's y axis, of length 1.
    v3d_CUtilVec3<float> yAxis{0, 1, 0};
    /// The character's smoothed velocity, in its own frame.
    v3d_CUtilVec3<float> velocity{0, 0, 0};
    float frameTime = 0;
    float ikOffset = 0;
    int boxPosId = -1;
    const zt_CCharacterIK* ik = nullptr;
    zt_CAnimChannelView* anims = nullptr;
    /// The reach target's position, null when none is set.
    v3d_CEngPos* reachTarget = nullptr;
    /// Null: no probe hits anything.
    zt_CIKWorldProbe* probe = nullptr;
};

/// The five trackers of one character and the IK step over them.
class zt_CSkelIKTrackers {
public:
    zt_CSkelIKTrackers(v3d_CUtilPtr<zt_CFootIKTracker> rightFoot, v3d_CUtilPtr<zt_CFootIKTracker> leftFoot,
                       v3d_CUtilPtr<zt_CHipIKTracker> hip, v3d_CUtilPtr<zt_CHandIKTracker> rightHand,
                       v3d_CUtilPtr<zt_CHandIKTracker> leftHand, v3d_CUtilPtr<v3d_CEngPos> worldPos);

    /// The IK step; false when it fails (the caller resets the trackers). On success the physics
    /// factor is the share of the weight whose packages drive physics.
    bool Step(const zt_SIKStepInput& in, float& physicsFactor);
    /// Left foot, right foot, hip, right hand, left hand.
    void ResetAll();

    zt_CFootIKTracker& RightFoot() { return *m_rightFoot; }
    zt_CFootIKTracker& LeftFoot() { return *m_leftFoot; }
    zt_CHipIKTracker& Hip() { return *m_hip; }
    zt_CHandIKTracker& RightHand() { return *m_rightHand; }
    zt_CHandIKTracker& LeftHand() { return *m_leftHand; }
    /// The animations that had both feet valid in the last step, in the order found.
    std::span<const int> GetBothFeet() const { return m_bothFeet; }

    /// One animation's foot goal into its entry (cleared without both chains; anim may be null).
    static void FootGoal(const zt_SIKStepInput& in, const zt_CAnimIK* anim, zt_IKChain legType, zt_IKChain footType,
                         const zt_SAnimChannelState& channel, zt_CFootAnimIKTracker& entry);
    /// One animation's hand goal into its entry.
    static void HandGoal(const zt_SIKStepInput& in, const zt_CAnimIK* anim, zt_IKChain armType,
                         const zt_SAnimChannelState& channel, zt_CHandAnimIKTracker& entry);
    /// The hip offset from both feet's entries of one animation.
    static v3d_CUtilVec3<float> HipOffset(const zt_CFootAnimIKTracker& left, const zt_CFootAnimIKTracker& right);

private:
    void BlendFoot(zt_CFootIKTracker& tracker, float total);
    void BlendHip(float total);
    void BlendHand(zt_CHandIKTracker& tracker, float total);

    v3d_CUtilPtr<zt_CFootIKTracker> m_rightFoot;
    v3d_CUtilPtr<zt_CFootIKTracker> m_leftFoot;
    v3d_CUtilPtr<zt_CHipIKTracker> m_hip;
    v3d_CUtilPtr<zt_CHandIKTracker> m_rightHand;
    v3d_CUtilPtr<zt_CHandIKTracker> m_leftHand;
    v3d_CUtilPtr<v3d_CEngPos> m_worldPos;
    std::vector<int> m_bothFeet;
};
