/// The walk goal's steering helper: bends a walking character's target point each update so that it
/// keeps clear of the other characters and of the borders of the walkable area. Other characters push
/// it away harder the closer they are, a character straight ahead makes it step to one side, and
/// nearby walls push it back towards the middle of the free space. All of it works in the x-y plane.
///
/// The other characters are the objects of the object manager's kind "Character" whose position is
/// enabled and is not the walker's; one without a position is ignored. Without a navigation graph the
/// side is chosen by the turn of the push and there is no wall push; a walker whose transformation is
/// not finite gets no steering. Pause and side timers (0.1 s) keep the steering from flipping every
/// frame. Owned (counted) by one walk goal, which makes it at the first walk after set-up; it watches
/// the graph actor, so a graph that has gone counts as none. Main thread only; allocates nothing.
#pragma once

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_pos.h"
#include "game/nav/navigation_graph_actor.h"
#include "game/nav/segment_geometry.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace character {

/// The push of one other character, and the distance it reports for the side step (-1 when none).
struct Repulsion {
    nav::NavVec3f push{0, 0, 0};
    float distance = -1.0f;
};

/// The push away from a character at `other` for a walker at `walker` heading along `offset` (x-y).
Repulsion RepulsionFrom(const nav::NavVec3f& walker, const nav::NavVec3f& other, const nav::NavVec3f& offset);

class ObstacleAvoider final : public v3d_CUtilPtrBase {
public:
    /// Which way a side step passes the nearest character.
    enum class Side { None = 0, Left = 1, Right = 2 };

    ObstacleAvoider(v3d_CEngPos* walker, v3d_CEngBox* box, nav::NavigationGraphActor* graph);

    /// The steering vector for this update towards the target point (zero when none).
    nav::NavVec3f Steer(float dt, const nav::NavVec3f& target);

    Side GetSide() const noexcept { return m_side; }
    const nav::NavVec3f& GetLastSteering() const noexcept { return m_lastSteering; }
    float GetPauseTimer() const noexcept { return m_pauseTimer; }
    float GetSideTimer() const noexcept { return m_sideTimer; }

private:
    nav::NavVec3f SideStep(const nav::NavVec3f& steering, float dt, const nav::NavVec3f* nearest);
    nav::NavVec3f WallPush();
    /// The graph's line of sight, or a negative value without a graph.
    float LineOfSight(const nav::NavVec3f& a, const nav::NavVec3f& b);

    v3d_CUtilPtr<v3d_CEngPos> m_walker;
    v3d_CUtilPtr<v3d_CEngBox> m_box;
    v3d_CUtilEye<nav::NavigationGraphActor> m_graph;
    v3d_EngTranslQuatf m_walkerTransf{};
    nav::NavVec3f m_walkerPos{0, 0, 0};
    nav::NavVec3f m_offset{0, 0, 0};
    float m_pauseTimer = 0.0f;
    float m_sideTimer = 0.0f;
    Side m_side = Side::None;
    Side m_lastNonZeroSide = Side::None;
    nav::NavVec3f m_lastSteering{0, 0, 0};
    nav::NavVec3f m_lastSideStep{0, 0, 0};
    v3d_CUtilStr m_kind;
};

}  // namespace character
