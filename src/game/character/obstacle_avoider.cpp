/*
 * Works out how a walking character should bend its course round others and away from walls. Steer
 * adds up a RepulsionFrom push for each character of its kind, passes the sum to SideStep, which
 * may add a step to the left or right, and calls WallPush when no side was chosen. The helpers
 * read m_offset and m_walkerPos, which Steer sets first. The last steering and two timers live on
 * between calls and keep the direction from flipping back and forth.
 */
#include "game/character/obstacle_avoider.h"

#include <algorithm>
#include <cmath>

#include "game/nav/navigation_graph_actor.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"

using nav::NavVec3f;

namespace character {

namespace {

// The push formula 1/d - 0.2 reaches zero at exactly this distance, so a push fades in without a
// jump. Change the two together.
constexpr float kFarthest = 5.0f;
constexpr float kNearest = 0.01f;
constexpr float kSideStepReach = 2.0f;
constexpr float kRepulsionCap = 0.38f;
constexpr float kFlipPause = 0.1f;
constexpr float kSideWait = 0.1f;
constexpr float kFreeFraction = 0.9f;
constexpr float kWallPush = 0.05f;
constexpr float kShortestOffset = 0.5f;
// Squared cosines for the angle test: within 45 degrees, and within about 26.6 degrees.
constexpr float kWithin45 = 0.5f;
constexpr float kWithin27 = 0.8f;

NavVec3f Flat(const NavVec3f& v) {
    return {v.x, v.y, 0.0f};
}

bool IsZero(const NavVec3f& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool IsFinite(const v3d_EngTranslQuatf& t) {
    return t.IsFinite();
}

/// The offset's unit perpendicular to its right, (y, -x, 0) / length.
NavVec3f RightOf(const NavVec3f& offset) {
    return nav::NormalisedOrZero(NavVec3f{offset.y, -offset.x, 0.0f});
}

}  // namespace

// The push points from the other character to the walker and grows as the counted distance
// shrinks. At 1 to the side it is 0.22 * 0.8 = 0.176; straight ahead the same 1 counts as 0.5,
// which gives 0.396 and is capped at 0.38.
Repulsion RepulsionFrom(const NavVec3f& walker, const NavVec3f& other, const NavVec3f& offset) {
    Repulsion result;
    const NavVec3f r = Flat(walker - other);
    const NavVec3f q = Flat(offset);
    float d = r.GetLength();
    // Someone behind the walker counts at twice the distance.
    if (nav::AngleTest(r, q, kWithin45)) d *= 2.0f;
    // Tested after the doubling, so someone behind is ignored beyond a real distance of 2.5.
    if (d < kNearest || d > kFarthest) return result;
    const NavVec3f n = nav::NormalisedOrZero(r);
    const NavVec3f ahead = n * -1.0f;
    if (nav::AngleTest(ahead, q, kWithin27)) d *= 0.5f;
    // Only someone within 45 degrees of the walking direction gets a distance here, which makes
    // them a candidate for the side step in Steer.
    if (nav::AngleTest(ahead, q, kWithin45)) result.distance = d;
    result.push = n * std::min(0.22f * (1.0f / d - 0.2f), kRepulsionCap);
    return result;
}

ObstacleAvoider::ObstacleAvoider(v3d_CEngPos* walker, v3d_CEngBox* box, nav::NavigationGraphActor* graph)
    : m_walker(walker), m_box(box), m_graph(graph), m_kind("Character") {}

float ObstacleAvoider::LineOfSight(const NavVec3f& a, const NavVec3f& b) {
    nav::NavigationGraphActor* graph = m_graph.Get();
    return graph != nullptr ? graph->LineOfSight(a, b) : -1.0f;
}

NavVec3f ObstacleAvoider::Steer(float dt, const NavVec3f& target) {
    m_pauseTimer -= dt;
    // The pause also clears the last steering, so the first result after it is not compared with
    // the one that caused it.
    if (m_pauseTimer > 0.0f || !m_walker) {
        m_lastSteering = {0, 0, 0};
        return {0, 0, 0};
    }
    v3d_EngTranslQuatf transf = m_walker->GetTotalTransf();
    if (!IsFinite(transf)) transf = m_walker->GetTotalTransf();
    if (!IsFinite(transf)) return {0, 0, 0};
    m_walkerTransf = transf;
    m_walkerPos = transf.t;
    m_offset = Flat(target - m_walkerPos);
    // Close to the target no steering is given, since a push could keep the walker from ever
    // getting there.
    if (IsZero(m_offset) || m_offset.GetLength() < kShortestOffset) {
        m_lastSteering = {0, 0, 0};
        return {0, 0, 0};
    }

    NavVec3f steering{0, 0, 0};
    float nearest = 1000.0f;
    NavVec3f nearestPos{0, 0, 0};
    bool hasNearest = false;
    if (world::ObjectManager* objects = world::ObjectManager::Find()) {
        objects->ForEachOfKind(m_kind, [&](world::DataObjectBase& object) {
            auto* positioned = dynamic_cast<world::PositionBase*>(&object);
            if (positioned == nullptr) return;
            const v3d_CUtilPtr<v3d_CEngPos> pos = positioned->GetEngPos();
            if (!pos || pos.Get() == m_walker.Get() || !pos->GetEnable()) return;
            const NavVec3f other = pos->GetTotalTransf().t;
            const Repulsion push = RepulsionFrom(m_walkerPos, other, m_offset);
            steering += push.push;
            // The distance is the counted one: somebody straight ahead at 3.6 counts as 1.8 and
            // already calls for a side step.
            if (push.distance > 0.0f && push.distance < nearest && push.distance < kSideStepReach) {
                nearest = push.distance;
                nearestPos = other;
                hasNearest = true;
            }
        });
    }
    m_lastSideStep = SideStep(steering, dt, hasNearest ? &nearestPos : nullptr);
    steering += m_lastSideStep;
    // Has to follow SideStep, which sets m_side for this call.
    if (m_side == Side::None) steering += WallPush();
    // A result at a right angle or more to the last one would make the walker jitter, so it stands
    // down for 0.1 s instead.
    if (!IsZero(m_lastSteering) && !IsZero(steering) && !(m_lastSteering.Dot(steering) > 0.0f)) {
        steering = {0, 0, 0};
        m_pauseTimer = kFlipPause;
    }
    m_lastSteering = steering;
    return steering;
}

NavVec3f ObstacleAvoider::SideStep(const NavVec3f& steering, float dt, const NavVec3f* nearest) {
    m_sideTimer -= dt;
    if (IsZero(steering)) {
        m_side = Side::None;
        return {0, 0, 0};
    }
    // A push almost straight back would only hold the walker in place; the side step gives it a
    // way round.
    const bool againstGoal = nav::AngleTest(steering * -1.0f, m_offset, kWithin27);
    if (!(againstGoal || nearest != nullptr) || m_sideTimer > 0.0f) {
        m_side = Side::None;
        return {0, 0, 0};
    }
    // The sign tells on which side of the walking direction the push lies. For offset (1, 0) and
    // push (-0.2, 0.1) it is 0.1, so left; exactly 0 goes right.
    const float turn = m_offset.x * steering.y - m_offset.y * steering.x;
    Side side = turn > 0.0f ? Side::Left : Side::Right;
    bool doubled = false;
    if (nearest != nullptr && m_graph.Get() != nullptr) {
        const NavVec3f m = RightOf(m_offset);
        const float right = LineOfSight(*nearest, *nearest + m);
        const float left = LineOfSight(*nearest, *nearest - m);
        // When only one side of the nearest character is open, that side wins over the sign above,
        // and the step is doubled.
        if (right <= kFreeFraction && left > kFreeFraction) {
            side = Side::Left;
            doubled = true;
        } else if (left <= kFreeFraction && right > kFreeFraction) {
            side = Side::Right;
            doubled = true;
        }
    }
    if (m_lastNonZeroSide != Side::None && side != m_lastNonZeroSide) {
        // Changing sides waits a moment, so that the step does not swing every frame.
        m_lastNonZeroSide = side;
        // The new side is remembered at once, so after the wait it is accepted without a second
        // delay.
        m_sideTimer = kSideWait;
        m_side = Side::None;
        return {0, 0, 0};
    }
    m_lastNonZeroSide = side;
    m_side = side;
    const NavVec3f right = RightOf(m_offset);
    const NavVec3f towards = side == Side::Left ? right * -1.0f : right;
    return towards * (steering.GetLength() * 0.5f * (doubled ? 2.0f : 1.0f));
}

NavVec3f ObstacleAvoider::WallPush() {
    if (m_graph.Get() == nullptr || !m_box) return {0, 0, 0};
    const NavVec3f m = RightOf(m_offset);
    NavVec3f push{0, 0, 0};
    const float f = LineOfSight(m_walkerPos, m_walkerPos + m);
    // The result is the free share of a line of length 1. A wall at 0.4 on the right pushes left
    // by 0.6 * 0.05 = 0.03, and equal walls on both sides cancel out. Zero or the -1 of a missing
    // graph gives no push.
    if (f > 0.0f) push -= m * (1.0f - f);
    const float g = LineOfSight(m_walkerPos, m_walkerPos - m);
    if (g > 0.0f) push += m * (1.0f - g);
    return push * kWallPush;
}

}  // namespace character
