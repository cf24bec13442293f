/// A character's walk goal: owned by its motion manager, given a goal by script commands and combat
/// (walk to an object, patrol a list of points, walk to the start of a scripted path), and asked once
/// per update of a walking character for this update's displacement.
///
/// It plans a path over the location's navigation graph, follows it point by point through a
/// `PathTracker`, shortens it where a straight line is free (at most 10 sweeps a run), steers round
/// other characters through its `ObstacleAvoider`, re-plans when the goal object moves or the
/// character gets stuck (0.5 s without progress, then 2.0 s standing), follows a moving goal with a
/// keep-distance band, and ends the walk by placing the character exactly on the final point. Speeds
/// are input speeds from 0 to 1, which the retargeting turns into the animation's speed. Heights do
/// not count for the walking offset (z is up) but do for the band.
///
/// `arrived` true means that there is no goal. Waypoints are used only while patrolling; empty ones are
/// passed over. Without a navigation graph or a walker nothing is planned and the walk goes straight.
/// A save holds the goal's state ("aimid" and "fromid" as position handles, written only for
/// registered positions); speed, waypoints, patrol, loop, leash, wait and turn-at-end are not saved.
/// A loaded unfinished walk whose walker cannot be resolved walks the manager's own position. Loading
/// skips absent, empty or wrong-typed fields, which keep their values. Main thread only.
#pragma once

#include <vector>

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_pos.h"
#include "game/character/obstacle_avoider.h"
#include "game/character/path_tracker.h"
#include "game/nav/navigation_graph_actor.h"
#include "game/nav/segment_geometry.h"
#include "game/world/position_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace world {
class SaveGame;
}  // namespace world

namespace character {

/// The script texts of the find-path mode: "none" and "false" 0, "dynamic" and "true" 1, "static" 2.
enum class FindPathMode { None = 0, Dynamic = 1, Static = 2 };
/// The mode a script text names; `fallback` for any other text.
FindPathMode FindPathModeFromText(const v3d_CUtilStr& text, FindPathMode fallback = FindPathMode::Dynamic);

/// What the last step did.
struct WalkGotoResult {
    bool walking = false;
    bool rotating = false;
    v3d_EngTranslQuatf lastTransf{};
    v3d_EngTranslQuatf lastGoal{};

    void Clear() { *this = {}; }
};

/// Notices a character that makes no progress: 0.5 s without getting closer suspects it (it stands),
/// 2.0 s more declare it stuck (it re-plans), and then it walks on.
struct Stucktracker {
    enum State { Normal = 0, Stuck = 1, Suspected = 2 };

    float timer = 0.0f;
    float firstThreshold = 0.5f;
    float secondThreshold = 2.0f;
    int state = Normal;

    void Update(float dt);
};

class MoveTo final : public v3d_CUtilPtrBase {
public:
    MoveTo();

    /// The links of the owner's set-up; drops the avoider so that the next start makes it anew.
    void SetLinks(nav::NavigationGraphActor* graph, v3d_CEngBox* box);
    /// The position that stands in for a loaded walker that cannot be resolved.
    void SetOwnPosition(v3d_CEngPos* pos) { m_ownPos = pos; }

    /// Starts a goal at a fixed transformation.
    void Start(v3d_CEngPos* walker, const v3d_EngTranslQuatf& aim, int typeOnArrival, FindPathMode mode);
    /// Replaces the aim object, then starts towards its transformation when it and the walker have
    /// non-zero rotations; otherwise nothing else changes.
    void StartToObject(v3d_CEngPos* walker, v3d_CEngPos* aimObject, int typeOnArrival, FindPathMode mode);
    /// No goal: result cleared, arrived, aim object dropped.
    void Stop();
    /// One update: this update's displacement and, when the goal will be reached within a second, the
    /// offset to it as facing vector (else zero).
    void Step(float dt, nav::NavVec3f& displacement, nav::NavVec3f& facing);
    /// The next waypoint of a patrol, or the end of the walk, which sets the movement type to the one on
    /// arrival. Answers the turn angle, 0.
    float Next(int& movementType);
    /// Plans the path anew.
    void Replan();
    /// Shortens the path where a straight way is free.
    void Smooth();

    void Save(world::SaveGame& save) const;
    void Load(const world::SaveGame& save);

    /// The parameters of a walk-to or a patrol, set by the owner after a start.
    struct WalkParams {
        float speed = 0.6f;
        float minDistance = 0.0f;
        float maxDistance = 0.0f;
        bool follow = false;
        bool avoid = true;
        bool turnAtEnd = false;
        bool wait = false;
    };
    void SetParams(const WalkParams& params);
    /// A patrol's waypoints (positions taken counted; null entries are kept and passed over), escort,
    /// loop and the index walked to now; patrolling.
    void SetPatrol(std::vector<v3d_CUtilPtr<v3d_CEngPos>> waypoints, world::PositionBase* leash, bool loop,
                   int index = 0);
    /// No longer patrolling: patrol, loop and leash cleared (the waypoints stay, unused).
    void EndPatrol();

    bool IsArrived() const noexcept { return m_arrived; }
    bool IsPatrol() const noexcept { return m_patrol; }
    bool IsWaiting() const noexcept { return m_waiting; }
    bool IsFollow() const noexcept { return m_follow; }
    float GetSpeed() const noexcept { return m_speed; }
    FindPathMode GetFindPathMode() const noexcept { return m_findPath; }
    int GetTypeOnArrival() const noexcept { return m_typeOnArrival; }
    int GetWaypointIndex() const noexcept { return m_waypointIndex; }
    int GetWaypointCount() const noexcept { return static_cast<int>(m_waypoints.size()); }
    bool IsLoop() const noexcept { return m_loop; }
    const v3d_EngTranslQuatf& GetAim() const noexcept { return m_aim; }
    v3d_CEngPos* GetAimObject() const noexcept { return m_aimObject.Get(); }
    v3d_CEngPos* GetWalker() const noexcept { return m_walker.Get(); }
    const PathTracker* GetPathTracker() const noexcept { return m_tracker.Get(); }
    const ObstacleAvoider* GetAvoider() const noexcept { return m_avoider.Get(); }
    const Stucktracker& GetStuck() const noexcept { return m_stuck; }
    const WalkGotoResult& GetResult() const noexcept { return m_result; }
    /// How many sweeps the last smoothing run made (at most 10).
    int GetLastSmoothSweeps() const noexcept { return m_lastSweeps; }

    // Fields that combat and the motion manager set directly.
    void SetFollow(bool on) noexcept { m_follow = on; }
    void SetMinDistance(float d) noexcept { m_minDistance = d; }
    void SetMaxDistance(float d) noexcept { m_maxDistance = d; }
    void SetSpeed(float speed) noexcept { m_speed = speed; }
    void SetAvoid(bool on) noexcept { m_avoid = on; }

private:
    nav::NavigationGraphActor* Graph() const;
    nav::NavVec3f WalkerPoint() const;
    bool SweepFree(const nav::NavVec3f& from, const nav::NavVec3f& to) const;
    void BlockOtherCharacters();
    /// Whether the stuck tracking ends the step (displacement 0).
    bool TrackStuck(float dt, const nav::NavVec3f& walker, bool& reached);
    void ReachPoint(bool reached, nav::NavVec3f& target);
    void MakeAvoider();
    void DropTracker();
    void SetTracker(const nav::NavVec3f& start, const nav::NavVec3f& end, const nav::Path* path);

    v3d_CUtilEye<world::PositionBase> m_leash;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> m_waypoints;
    bool m_patrol = false;
    bool m_loop = false;
    int m_waypointIndex = 0;
    float m_speed = 0.6f;
    v3d_CUtilEye<nav::NavigationGraphActor> m_graph;
    v3d_CUtilPtr<v3d_CEngPos> m_aimObject;
    v3d_CUtilPtr<v3d_CEngPos> m_walker;
    v3d_CUtilPtr<v3d_CEngPos> m_ownPos;
    v3d_CUtilPtr<v3d_CEngBox> m_box;
    v3d_CUtilPtr<PathTracker> m_tracker;
    /// The last dropped tracker, whose storage the next plan takes.
    v3d_CUtilPtr<PathTracker> m_spareTracker;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    FindPathMode m_findPath = FindPathMode::Dynamic;
    bool m_enableRotation = false;
    bool m_enableWalk = false;
    bool m_follow = false;
    bool m_arrived = true;
    bool m_waiting = false;
    bool m_turnAtEnd = false;
    bool m_wait = false;
    v3d_EngTranslQuatf m_aim{};
    WalkGotoResult m_result;
    Stucktracker m_stuck;
    v3d_CUtilPtr<ObstacleAvoider> m_avoider;
    bool m_avoid = true;
    float m_replanTimer = 0.0f;
    float m_smoothTimer = 0.0f;
    int m_typeOnArrival = 0;
    int m_lastSweeps = 0;
    v3d_CUtilStr m_characterKind;
};

}  // namespace character
