/*
 * Turns the IK records of the playing animations into control positions and modes for the feet,
 * the hip and the hands. `Step` finds both foot goals for each active body channel, then the hip
 * offset and hand goals where both feet are valid, and stores them in entries keyed by animation
 * id. It blends those entries by weight share, drops the stale ones and last shifts the limb
 * positions against the hip's move. Entries outlive the step because easing and reaching go on
 * from the last frame's values, and `ResetAll` forgets them.
 */
#include "game/anim/skel_ik_trackers.h"

#include <algorithm>
#include <cmath>

#include "util/math/quat_convert.h"

namespace {

using Transform = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;

/// The channels of this group carry the body's motion; the trackers look at its first four.
constexpr int kBodyGroup = 3;
constexpr int kBodyChannels = 4;
/// The steepest ground (40 degrees about x or y) whose tilt a planted foot takes.
constexpr float kMaxTilt = 0.6981317f;
// Both the length of the facing probe and the gap a foot keeps from an obstacle, so a change moves
// both.
constexpr float kContactReach = 0.2f;
// Bounds the hip's shift along y and along z, each in both directions.
constexpr float kHipLimit = 0.25f;

// A null position or mode is skipped here and in `Jump`, so callers pass control pointers
// unchecked.
void Place(v3d_CEngPos* pos, const Transform& t) {
    if (pos != nullptr) pos->SetTransf(t);
}
void Jump(v3d_CEngMode* mode, float phase) {
    if (mode == nullptr) return;
    mode->JumpPhase(phase);
    mode->MarkJump();
}

/// A surface whose unit normal points up by more than sqrt(0.1).
bool FloorLike(const Vec3& n) {
    // Multiplying z by its magnitude keeps the sign, so a downward normal never counts as floor,
    // and neither a square root nor unit length is needed. A unit normal with z = 0.3 gives 0.09
    // and is a wall; z = 0.4 gives 0.16 and is floor.
    return n.z * std::fabs(n.z) > 0.1f * n.GetSquaredLength();
}

// A weight strictly between 0 and 1 is neither full nor swinging, so a pair containing such a
// record is no landing or lift-off for the searches below.
bool Full(const zt_CAnimIKPhase& r) {
    return r.weight >= 1.0f;
}
bool Swinging(const zt_CAnimIKPhase& r) {
    return r.weight <= 0.0f;
}

/// A phase difference wrapped into the cycle.
float Wrapped(float d) {
    // Adds one cycle at most, so d must not be below -1: going from phase 0.9 to 0.1, d = -0.8
    // becomes 0.2.
    return d < 0 ? d + 1.0f : d;
}

// The records form a closed cycle, so the last one precedes record 0. The chain must have at least
// one record, or the index would be -1.
int Prev(const zt_CAnimIKChain& chain, int i) {
    return i > 0 ? i - 1 : static_cast<int>(chain.GetRecords().size()) - 1;
}

/// The second record of the first qualifying pair from the record at p on, within n + 2 pairs; the
/// record three after the record at p when none qualifies.
template <class Pred>
int SearchPair(const zt_CAnimIKChain& chain, float p, Pred qualifies) {
    const auto records = chain.GetRecords();
    const int n = static_cast<int>(records.size());
    if (n == 1) return 0;
    const int at = chain.RecordAt(p);
    int k = at;
    for (int pairs = 0; pairs < n + 2; ++pairs) {
        const int next = chain.Next(k);
        if (qualifies(records[static_cast<std::size_t>(k)], records[static_cast<std::size_t>(next)])) return next;
        k = next;
    }
    // The modulo keeps the fallback in range: with 4 records and p in record 2 it gives record 1.
    // Callers index with the result unchecked.
    return (at + 3) % n;
}

/// (x - a) / (A_e - a) with a = A_s, less 1.0 when s comes after e, and x = p, less 1.0 when p > A_e.
float Fraction(const zt_CAnimIKChain& chain, int s, int e, float p) {
    const auto records = chain.GetRecords();
    const float end = records[static_cast<std::size_t>(e)].phase;
    float a = records[static_cast<std::size_t>(s)].phase;
    // With s at 0.8, e at 0.2 and p = 0.9, the start becomes -0.2 and x becomes -0.1, giving 0.1 /
    // 0.4 = 0.25. Past the wrap, p = 0.1 gives 0.3 / 0.4 = 0.75.
    if (s > e) a -= 1.0f;
    const float x = p > end ? p - 1.0f : p;
    return a == end ? 0.0f : (x - a) / (end - a);
}

Transform Translated(const Vec3& by, const Transform& t) {
    return {t.t + by, t.q};
}

}  // namespace

bool zt_CIKSceneProbe::Cast(const Vec3& start, const Vec3& end, int kindMask, int excludedPos, float& distance,
                            Vec3& normal) {
    // Declared before the hits so that the frame outlives them; the normal is copied out before it
    // closes.
    v3d_CUtilMemStackFrame frame(m_scene.stack);
    nav::CollisionHits hits;
    // Goes in as the segment's start, and its distance from `start` afterwards is the hit
    // distance. On a miss, `distance` and `normal` keep the caller's values.
    Vec3 reached = start;
    if (nav::SegmentCollectHits(hits, m_scene, kindMask, 0, excludedPos, reached, end) == 0) return false;
    distance = (reached - start).GetLength();
    normal = hits[0].normal;
    return true;
}

namespace zt_IKChainQuery {

int Landing(const zt_CAnimIKChain& chain, float p) {
    return SearchPair(chain, p,
                      [](const zt_CAnimIKPhase& a, const zt_CAnimIKPhase& b) { return Swinging(a) && Full(b); });
}

int LiftOff(const zt_CAnimIKChain& chain, float p) {
    return SearchPair(chain, p,
                      [](const zt_CAnimIKPhase& a, const zt_CAnimIKPhase& b) { return Full(a) && Swinging(b); });
}

float Height(const zt_CAnimIKPhase& record) {
    return record.limb.t.z - record.ground.t.z;
}

float TimeToNextPlant(const zt_CAnimIKChain& chain, float p) {
    const auto records = chain.GetRecords();
    const int n = static_cast<int>(records.size());
    const int i = chain.RecordAt(p);
    // p counts as planted only when both ends of its span are full; in a span that lifts off, the
    // search goes on to the following plant.
    if (Full(records[static_cast<std::size_t>(i)]) && Full(records[static_cast<std::size_t>(chain.Next(i))]))
        return 0.0f;
    // Once round the cycle at most: a chain that never plants has no next plant.
    int k = chain.Next(i);
    for (int step = 0; step < n; ++step, k = chain.Next(k)) {
        if (Full(records[static_cast<std::size_t>(k)])) return Wrapped(records[static_cast<std::size_t>(k)].phase - p);
    }
    return 0.0f;
}

float ElapsedTime(const zt_CAnimIKChain& chain, float p) {
    const auto records = chain.GetRecords();
    const int i = chain.RecordAt(p);
    if (!Full(records[static_cast<std::size_t>(i)]) || !Swinging(records[static_cast<std::size_t>(chain.Next(i))]))
        return 0.0f;
    return Wrapped(p - records[static_cast<std::size_t>(i)].phase);
}

float Progress(const zt_CAnimIKChain& chain, float p) {
    const auto records = chain.GetRecords();
    const int n = static_cast<int>(records.size());
    const int i = chain.RecordAt(p);
    auto full = [&](int k) { return Full(records[static_cast<std::size_t>(k)]); };
    int s = i;
    int e = chain.Next(i);
    // Inside a planted run, s and e move outwards to its first and last full records. With full
    // records at 0 and 0.2 and swinging ones at 0.5 and 0.7, p = 0.1 gives 0.1 / 0.2 = 0.5.
    if (chain.WeightAt(p) >= 1.0f) {
        while (full(Prev(chain, s))) {
            s = Prev(chain, s);
            // Back at the start, every record is full and the run has no ends to measure between.
            if (s == i) return 1.0f;
        }
        for (int step = 0; step < n && full(chain.Next(e)); ++step) e = chain.Next(e);
    } else {
        // Otherwise s goes back to the last full record and e on to the next one. In the chain
        // above, p = 0.6 finds 0.2 and 0, which wrap to -0.8 and 0; x is -0.4, so the result is
        // 0.5.
        while (!full(s)) {
            s = Prev(chain, s);
            if (s == i) return 1.0f;
        }
        for (int step = 0; step < n && !full(e); ++step) e = chain.Next(e);
    }
    if (s == e) return 1.0f;
    return Fraction(chain, s, e, p);
}

float SpanFraction(const zt_CAnimIKChain& chain, float p) {
    const int i = chain.RecordAt(p);
    return Fraction(chain, i, chain.Next(i), p);
}

// Each chain gives 1 when its record at p swings, 4 when only the next one does, and 2 otherwise,
// partial weights included. The foot chain decides; the leg chain can only turn a 4 into a 3, by
// being 2 itself.
int FootState(const zt_CAnimIKChain& leg, const zt_CAnimIKChain& foot, float p) {
    auto state = [p](const zt_CAnimIKChain& chain) {
        const auto records = chain.GetRecords();
        const int i = chain.RecordAt(p);
        if (Swinging(records[static_cast<std::size_t>(i)])) return 1;
        return Swinging(records[static_cast<std::size_t>(chain.Next(i))]) ? 4 : 2;
    };
    const int footState = state(foot);
    return state(leg) == 2 && footState == 4 ? 3 : footState;
}

}  // namespace zt_IKChainQuery

void zt_CHipIKTracker::Reset() {
    Place(m_pos.Get(), Transform::Identity());
    ClearEntries();
}

// Dropping the entries also ends the easing: the next goal finds no valid entry and takes its
// corrections at once.
void zt_CFootIKTracker::Reset() {
    Place(m_controls.ikPos.Get(), Transform::Identity());
    Place(m_controls.offsetPos.Get(), Transform::Identity());
    Jump(m_controls.reachMode.Get(), 0);
    Jump(m_controls.secondMode.Get(), 0);
    m_ground = 0;
    m_contact = 0;
    ClearEntries();
}

// Dropping the entries also forgets the last target, so a hand needs a live target before it
// reaches again.
void zt_CHandIKTracker::Reset() {
    Place(m_controls.ikPos.Get(), Transform::Identity());
    Place(m_controls.offsetPos.Get(), Transform::Identity());
    Jump(m_controls.reachMode.Get(), 0);
    Jump(m_controls.secondMode.Get(), 0);
    ClearEntries();
}

// The five trackers are dereferenced unchecked in `Step` and `ResetAll`, so they must not be null;
// the world position may be.
zt_CSkelIKTrackers::zt_CSkelIKTrackers(v3d_CUtilPtr<zt_CFootIKTracker> rightFoot,
                                       v3d_CUtilPtr<zt_CFootIKTracker> leftFoot, v3d_CUtilPtr<zt_CHipIKTracker> hip,
                                       v3d_CUtilPtr<zt_CHandIKTracker> rightHand,
                                       v3d_CUtilPtr<zt_CHandIKTracker> leftHand, v3d_CUtilPtr<v3d_CEngPos> worldPos)
    : m_rightFoot(std::move(rightFoot)),
      m_leftFoot(std::move(leftFoot)),
      m_hip(std::move(hip)),
      m_rightHand(std::move(rightHand)),
      m_leftHand(std::move(leftHand)),
      m_worldPos(std::move(worldPos)) {
    m_bothFeet.reserve(kBodyChannels);
}

void zt_CSkelIKTrackers::ResetAll() {
    m_leftFoot->Reset();
    m_rightFoot->Reset();
    m_hip->Reset();
    m_rightHand->Reset();
    m_leftHand->Reset();
}

namespace {

/// Where in the character's frame the foot goes: ahead of the landing point while it swings, along
/// the step while planted, behind the lift-off point while it lifts.
Vec3 StepPoint(const zt_SIKStepInput& in, const zt_CAnimIKChain& leg, const zt_SAnimChannelState& channel, int state,
               const Vec3& start, const Vec3& end) {
    using namespace zt_IKChainQuery;
    const float p = channel.phase;
    // Turns a phase span into time: at a phase velocity of 1.25, a span of 0.25 takes 0.2. A
    // channel that stands still or runs backwards gives 0, which leaves the landing or lift-off
    // point itself.
    auto perPhase = [&](float span) { return channel.velocity < 0.000001f ? 0.0f : span / channel.velocity; };
    Vec3 point;
    if (state == 1) {
        point = start + in.velocity * perPhase(TimeToNextPlant(leg, p));
    } else if (state == 4) {
        point = end - in.velocity * perPhase(ElapsedTime(leg, p));
    } else {
        point = start + (end - start) * Progress(leg, p);
    }
    if (!point.IsFinite()) point = {0, 0, 0};
    return point;
}

/// The step in the world, cut short by a wall in its way.
Vec3 WallLimitedMove(const zt_SIKStepInput& in, const Vec3& goalVector) {
    float distance = 0;
    Vec3 normal{0, 0, 0};
    const Vec3 above = in.world.t + Vec3{0, 0, 1.0f};
    if (in.probe != nullptr &&
        in.probe->Cast(above, above + goalVector, anim::kIKWallProbeMask, in.boxPosId, distance, normal) &&
        !FloorLike(normal)) {
        // The move keeps its direction: a step of 0.5 with a wall at 0.3 is scaled by 0.6.
        const float length = goalVector.GetLength();
        return length > 0 ? goalVector * (distance / length) : Vec3{0, 0, 0};
    }
    return goalVector;
}

/// The goal set on the ground below it, turned to the stance, held off a wall ahead and tilted to the
/// ground's slope.
void FitToSurroundings(const zt_SIKStepInput& in, const zt_CAnimIKPhase& legLanding, const zt_CAnimIKPhase& footLanding,
                       zt_CAnimIKFootGoal& goal) {
    using namespace zt_IKChainQuery;
    float distance = 0;
    Vec3 normal{0, 0, 0};
    bool groundHit = false;
    Vec3 groundNormal{0, 0, 1};
    const Vec3 top = goal.world.t + Vec3{0, 0, 1.0f};
    const Vec3 bottom = goal.world.t - Vec3{0, 0, 1.0f};
    if (in.probe != nullptr &&
        in.probe->Cast(top, bottom, anim::kIKGroundProbeMask, in.boxPosId, distance, groundNormal)) {
        groundHit = true;
        // The probe starts 1.0 above the goal, so a hit at distance 1.0 means ground at goal
        // height, and one at 0.7 means ground 0.3 higher.
        const float relative = std::clamp(1.0f - distance, -1.0f, 1.0f);
        goal.world.t.z += relative + Height(footLanding) + in.ikOffset;
    }
    const Quat& stance = legLanding.limb.q;
    // A zero or non-finite stance cannot be normalised; the goal then keeps the character's
    // rotation.
    if (stance.IsFinite() && !stance.IsZero()) goal.world.q = in.world.q * stance.GetNormalized();
    // Runs after the height correction, so the probe starts from the corrected foot. An obstacle
    // at 0.05 pushes the foot back by 0.15 and sets the contact to -0.15.
    if (in.probe != nullptr &&
        in.probe->Cast(goal.world.t, goal.world.t + in.yAxis * kContactReach, anim::kIKWallProbeMask, in.boxPosId,
                       distance, normal) &&
        !FloorLike(normal) && distance < kContactReach) {
        const float push = kContactReach - distance;
        goal.world.t = goal.world.t - in.yAxis * push;
        goal.contact = -push;
    }
    if (groundHit) {
        const Vec3 tilt = v3d_UtilQuatToEuler(v3d_UtilQuatRotationBetween({0, 0, 1}, groundNormal));
        if (std::fabs(tilt.x) < kMaxTilt && std::fabs(tilt.y) < kMaxTilt) {
            // The ground gives the x and y angles, and the heading about z stays that of the
            // stance. On steeper ground the stance rotation is kept whole.
            goal.world.q = v3d_UtilQuatFromEuler(tilt.x, tilt.y, v3d_UtilQuatToEuler(goal.world.q).z);
        }
        // Positive when the goal lies below the animated landing height: a character at z = 10, a
        // landing record at 0.1 and a goal at 9.9 give 0.2. `HipOffset` relies on this sign.
        goal.ground = std::clamp(in.world.t.z + legLanding.limb.t.z - goal.world.t.z, -1.0f, 1.0f);
    }
}

/// The ground and contact offsets faded by speed and eased from the last frame's; whether the foot is
/// planted throughout the cycle (it never lifts, so it takes the ground at once).
bool EaseOffsets(const zt_SIKStepInput& in, std::span<const zt_CAnimIKPhase> legRecords,
                 const zt_CFootAnimIKTracker& entry, zt_CAnimIKFootGoal& goal) {
    bool locked = true;
    for (const zt_CAnimIKPhase& r : legRecords) locked = locked && r.weight >= 0.99f;
    if (!locked) {
        float speed = in.velocity.GetLength();
        if (!std::isfinite(speed)) speed = 0;
        // Only the ground correction fades: at speed 1.5 half of it is left, from 3 on nothing.
        goal.ground *= speed < 3.0f ? (3.0f - speed) / 3.0f : 0.0f;
    }
    if (entry.valid) {
        // A frame time of 0.05 gives f = 0.2, so a correction going from 0 to 0.1 reaches 0.02.
        // The cap at 1 stops long frames from overshooting.
        const float f = locked ? 1.0f : std::min(in.frameTime * 4.0f, 1.0f);
        goal.ground = entry.goal.ground + (goal.ground - entry.goal.ground) * f;
        goal.contact = entry.goal.contact + (goal.contact - entry.goal.contact) * f;
    }
    return locked;
}

}  // namespace

void zt_CSkelIKTrackers::FootGoal(const zt_SIKStepInput& in, const zt_CAnimIK* anim, zt_IKChain legType,
                                  zt_IKChain footType, const zt_SAnimChannelState& channel,
                                  zt_CFootAnimIKTracker& entry) {
    using namespace zt_IKChainQuery;
    const zt_CAnimIKChain* leg = anim != nullptr ? anim->GetChain(legType) : nullptr;
    const zt_CAnimIKChain* foot = anim != nullptr ? anim->GetChain(footType) : nullptr;
    // Clearing the entry keeps the animation out of the blend and lets a later goal start without
    // easing from old values.
    if (leg == nullptr || foot == nullptr) {
        entry.goal = {};
        entry.valid = false;
        return;
    }
    const float p = channel.phase;
    const auto legRecords = leg->GetRecords();
    const auto footRecords = foot->GetRecords();
    const zt_CAnimIKPhase& legLanding = legRecords[static_cast<std::size_t>(Landing(*leg, p))];
    const zt_CAnimIKPhase& legLift = legRecords[static_cast<std::size_t>(LiftOff(*leg, p))];
    const zt_CAnimIKPhase& footLanding = footRecords[static_cast<std::size_t>(Landing(*foot, p))];
    const zt_CAnimIKPhase& footLift = footRecords[static_cast<std::size_t>(LiftOff(*foot, p))];
    const int state = FootState(*leg, *foot, p);

    const Vec3 goalVector = in.rotation.Mul(StepPoint(in, *leg, channel, state, legLanding.limb.t, footLift.limb.t));
    zt_CAnimIKFootGoal goal{in.world, 0, 0};
    goal.world.t = goal.world.t + WallLimitedMove(in, goalVector);
    FitToSurroundings(in, legLanding, footLanding, goal);
    if (state == 3 || state == 4) {
        // Added after the ground correction is measured, so the lift is not mistaken for a
        // difference in ground height. In state 3 it grows with the foot's span: a raise of 0.1
        // counts 0.05 halfway. State 4 takes it whole.
        float raise = Height(legLift) - Height(footLift);
        if (state == 3) raise *= SpanFraction(*foot, p);
        goal.world.t.z += raise;
    }
    // Must come before the record is overwritten, since it eases from last frame's values still
    // held in `entry`.
    const bool locked = EaseOffsets(in, legRecords, entry, goal);

    zt_SFootGoalRecord& record = entry.goal;
    record.prevWeight = record.weight;
    record.weight = channel.weight;
    record.reach = leg->WeightAt(p);
    record.plant = foot->WeightAt(p);
    record.ground = goal.ground;
    record.contact = goal.contact;
    record.world = goal.world;
    record.ikGoal = in.inverseWorld.Concat(goal.world);
    record.character = in.world;
    record.offsetGoal = {{0, goal.contact, record.ikGoal.t.z - goalVector.z}, Quat::Identity()};
    record.locked = locked;
    entry.valid = true;
}

void zt_CSkelIKTrackers::HandGoal(const zt_SIKStepInput& in, const zt_CAnimIK* anim, zt_IKChain armType,
                                  const zt_SAnimChannelState& channel, zt_CHandAnimIKTracker& entry) {
    const zt_CAnimIKChain* arm = anim != nullptr ? anim->GetChain(armType) : nullptr;
    if (arm == nullptr) {
        // The id survives the clearing because it is the key by which the tracker finds and
        // removes the entry.
        const int id = entry.animId;
        entry = {};
        entry.animId = id;
        return;
    }
    const float p = channel.phase;
    const float h = arm->WeightAt(p);
    const zt_CAnimIKPhase& full = arm->GetRecords()[static_cast<std::size_t>(zt_IKChainQuery::Landing(*arm, p))];
    const Vec3 offset = full.target.t.IsZero() ? Vec3{0, 0, 0} : full.target.t - full.limb.t;

    const bool targetLive = in.reachTarget != nullptr && in.reachTarget->GetEnable();
    if (entry.reaching) {
        // Starting needs a live target, continuing does not. The first reaching step therefore
        // stores `lastTarget` below before using it, and later steps can fall back on it.
        entry.reaching = !(h < 0.000001f);
    } else {
        entry.reaching = targetLive && h > 0;
    }
    if (!entry.reaching) {
        // Only the reach is cleared; weight and target stay from the last reaching step, and
        // `BlendHand` still reads them.
        entry.reach = 0;
        return;
    }
    if (targetLive) entry.lastTarget = in.reachTarget->GetTotalTransf();
    // Takes off the record's limb-to-target offset, turned into the world, so that the limb's
    // target point meets the target rather than the limb itself.
    const Transform adjusted = Translated(-in.rotation.Mul(offset), entry.lastTarget);
    const Transform local = in.inverseWorld.Concat(adjusted);

    entry.weight = channel.weight;
    entry.reach = h;
    entry.target = local;
    entry.offset = {local.t - full.limb.t, full.limb.q};
    entry.worldTarget = entry.lastTarget;
    entry.adjustedTarget = adjusted;
    entry.valid = true;
}

v3d_CUtilVec3<float> zt_CSkelIKTrackers::HipOffset(const zt_CFootAnimIKTracker& left,
                                                   const zt_CFootAnimIKTracker& right) {
    if (!left.valid || !right.valid) return {0, 0, 0};
    const float dL = left.goal.ground;
    const float dR = right.goal.ground;
    // Each case gives minus the larger correction, so the foot whose goal lies lowest relative to
    // its animation decides. Corrections of 0.1 and -0.05 lower the hip by 0.1; -0.1 and -0.3
    // raise it by 0.1.
    float drop;
    if (dL < 0 && dR < 0) {
        drop = -std::max(dL, dR);
    } else if (dL > 0 && dR < 0) {
        drop = -dL;
    } else if (dL < 0 && dR > 0) {
        drop = -dR;
    } else {
        drop = -std::max(dL, dR);
    }
    const float forward = (left.goal.contact + right.goal.contact) * 0.5f;
    return {0, std::clamp(forward, -kHipLimit, kHipLimit), std::clamp(drop, -kHipLimit, kHipLimit)};
}

bool zt_CSkelIKTrackers::Step(const zt_SIKStepInput& in, float& physicsFactor) {
    const Transform& w = in.world;
    if (!w.q.IsFinite() || w.q.IsZero() || !w.t.IsFinite()) return false;
    m_rightFoot->BeginStep();
    m_leftFoot->BeginStep();
    m_hip->BeginStep();
    m_rightHand->BeginStep();
    m_leftHand->BeginStep();
    m_bothFeet.clear();
    if (in.anims == nullptr || in.anims->GetAnimGroupCount() < kBodyGroup + 1) return false;

    const int channels = std::min(kBodyChannels, in.anims->GetAnimChannelCount(kBodyGroup));
    float total = 0;
    float physics = 0;
    for (int c = 0; c < channels; ++c) {
        const zt_SAnimChannelState channel = in.anims->GetAnimChannel(kBodyGroup, c);
        // The negated comparison also rejects a NaN weight, which would spoil the total.
        if (!channel.active || !(channel.weight > 0)) continue;
        const zt_CAnimIK* anim = in.ik != nullptr ? in.ik->Find(channel.animId) : nullptr;
        const int id = channel.animId;
        // The reference points into the tracker's vector, and a later `GetOrCreate` on the same
        // tracker may reallocate it, so it must not be kept beyond this pass.
        zt_CFootAnimIKTracker& right = m_rightFoot->GetOrCreate(id);
        FootGoal(in, anim, zt_IKChain::RightLeg, zt_IKChain::RightFoot, channel, right);
        zt_CFootAnimIKTracker& left = m_leftFoot->GetOrCreate(id);
        FootGoal(in, anim, zt_IKChain::LeftLeg, zt_IKChain::LeftFoot, channel, left);
        // Counted before the feet are checked: of two animations weighing 0.5 each, one without
        // foot chains, the other still gets a share of 0.5.
        total += channel.weight;
        if (channel.usesPhysics) physics += channel.weight;
        // An animation left out here is not marked active either, so `RemoveStale` drops its
        // entries.
        if (!right.valid || !left.valid) continue;
        // Two channels may play the same animation; they share one entry, which the blend must
        // visit once.
        if (std::find(m_bothFeet.begin(), m_bothFeet.end(), id) == m_bothFeet.end()) m_bothFeet.push_back(id);
        zt_CHipAnimIKTracker& hip = m_hip->GetOrCreate(id);
        hip.offset = HipOffset(left, right);
        hip.weight = channel.weight;
        HandGoal(in, anim, zt_IKChain::RightArm, channel, m_rightHand->GetOrCreate(id));
        HandGoal(in, anim, zt_IKChain::LeftArm, channel, m_leftHand->GetOrCreate(id));
        m_rightFoot->MarkActive(id);
        m_leftFoot->MarkActive(id);
        m_hip->MarkActive(id);
        m_rightHand->MarkActive(id);
        m_leftHand->MarkActive(id);
    }
    if (total == 0) return false;

    BlendFoot(*m_rightFoot, total);
    BlendFoot(*m_leftFoot, total);
    BlendHip(total);
    BlendHand(*m_rightHand, total);
    BlendHand(*m_leftHand, total);
    m_rightFoot->RemoveStale();
    m_leftFoot->RemoveStale();
    m_hip->RemoveStale();
    m_rightHand->RemoveStale();
    m_leftHand->RemoveStale();

    // The limbs' goals were found for the undisplaced hip: move them by as much as it drops.
    v3d_CEngPos* hipPos = m_hip->GetPos();
    // Read only after `BlendHip` has placed this step's hip. The limb positions were also set anew
    // above, so their shifts do not add up from step to step.
    const Vec3 back = hipPos != nullptr ? -hipPos->GetTransf().t : Vec3{0, 0, 0};
    for (const zt_SLimbControls* limb : {&m_rightFoot->GetControls(), &m_leftFoot->GetControls(),
                                         &m_rightHand->GetControls(), &m_leftHand->GetControls()}) {
        for (v3d_CEngPos* pos : {limb->ikPos.Get(), limb->offsetPos.Get()}) {
            if (pos != nullptr) pos->SetTransf(Translated(back, pos->GetTransf()));
        }
    }
    // This position is shifted but not set here, so it needs a fresh value before each step, or
    // the shifts accumulate.
    if (m_worldPos) m_worldPos->SetTransf(Translated(back, m_worldPos->GetTransf()));

    physicsFactor = physics / total;
    return true;
}

void zt_CSkelIKTrackers::BlendFoot(zt_CFootIKTracker& tracker, float total) {
    float reach = 0, plant = 0, ground = 0, contact = 0;
    Transform ik = Transform::Identity();
    Transform offset = Transform::Identity();
    Vec3 ikAt{0, 0, 0}, offsetAt{0, 0, 0};
    bool any = false;
    for (int id : m_bothFeet) {
        const zt_CFootAnimIKTracker* entry = tracker.Find(id);
        if (entry == nullptr || !entry->valid) continue;
        const zt_SFootGoalRecord& g = entry->goal;
        const float s = g.weight / total;
        reach += g.reach * s;
        plant += g.plant * s;
        ground += g.ground * s;
        contact += g.contact * s;
        ikAt = ikAt + g.ikGoal.t * s;
        offsetAt = offsetAt + g.offsetGoal.t * s;
        // Moves from the identity towards each goal in turn, so order matters: with two shares of
        // 0.5 the identity keeps 0.25, the first goal 0.25 and the second 0.5. A single share of 1
        // gives the goal itself.
        ik.q = ik.q + (g.ikGoal.q - ik.q) * s;
        offset.q = offset.q + (g.offsetGoal.q - offset.q) * s;
        any = true;
    }
    const zt_SLimbControls& c = tracker.GetControls();
    // Without a valid foot the controls go neutral instead of holding the last frame's goal.
    if (!any) {
        Jump(c.reachMode.Get(), 0);
        Jump(c.secondMode.Get(), 0);
        Place(c.ikPos.Get(), Transform::Identity());
        Place(c.offsetPos.Get(), Transform::Identity());
        tracker.SetCorrections(0, 0);
        return;
    }
    ik.t = ikAt;
    offset.t = offsetAt;
    Jump(c.reachMode.Get(), reach);
    Jump(c.secondMode.Get(), plant);
    Place(c.ikPos.Get(), ik);
    Place(c.offsetPos.Get(), offset);
    tracker.SetCorrections(ground, contact);
}

void zt_CSkelIKTrackers::BlendHip(float total) {
    Vec3 offset{0, 0, 0};
    for (int id : m_bothFeet) {
        if (const zt_CHipAnimIKTracker* entry = m_hip->Find(id))
            offset = offset + entry->offset * (entry->weight / total);
    }
    Place(m_hip->GetPos(), {offset, Quat::Identity()});
}

void zt_CSkelIKTrackers::BlendHand(zt_CHandIKTracker& tracker, float total) {
    float reach = 0;
    Transform ik = Transform::Identity();
    Transform offset = Transform::Identity();
    Vec3 ikAt{0, 0, 0}, offsetAt{0, 0, 0};
    bool any = false;
    for (int id : m_bothFeet) {
        const zt_CHandAnimIKTracker* entry = tracker.Find(id);
        if (entry == nullptr) continue;
        // A hand that stopped reaching keeps its old weight, which can exceed the present total:
        // 0.8 over 0.4 would give 2 and carry the slerp past its target.
        const float s = std::clamp(entry->weight / total, 0.0f, 1.0f);
        reach += entry->reach * s;
        ikAt = ikAt + entry->target.t * s;
        offsetAt = offsetAt + entry->offset.t * s;
        ik.q = v3d_UtilQuatSlerpShortest(ik.q, entry->target.q, s);
        offset.q = v3d_UtilQuatSlerpShortest(offset.q, entry->offset.q, s);
        any = any || entry->valid;
    }
    ik.t = ikAt;
    offset.t = offsetAt;
    const zt_SLimbControls& c = tracker.GetControls();
    Jump(c.reachMode.Get(), reach);
    // A switch rather than a blend: one valid entry turns it fully on, whatever its share.
    Jump(c.secondMode.Get(), any ? 1.0f : 0.0f);
    Place(c.ikPos.Get(), ik);
    Place(c.offsetPos.Get(), offset);
}
