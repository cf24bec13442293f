/*
 * Moves a walking character towards its goal by planning a path and turning each update into a
 * small displacement. Start stores the walker and the aim and has Replan fill the path tracker.
 * Step then checks the leash and the stuck tracker, takes its target from the tracker or the aim,
 * lets the avoider bend it, and passes it to ReachPoint, which advances the path or ends the walk.
 * m_result carries one step's position and target into the next, where TrackStuck measures
 * progress by them. Start resets the follow and patrol settings, so SetParams and SetPatrol have
 * to come after it.
 */
#include "game/character/move_to.h"

#include <cmath>

#include "game/world/object_manager.h"
#include "game/world/position_register.h"
#include "game/world/save_game.h"
#include "util/quilm/tree.h"

using nav::NavigationGraphActor;
using nav::NavVec3f;

namespace character {

namespace {

constexpr float kReachedNear = 0.31f;
// Seconds. A followed goal causes a new plan only when this interval and kGoalMoved are both
// exceeded: a goal 0.4 away from the planned aim never does, and one 0.8 away has to wait until
// 0.5 s have passed since the last plan.
constexpr float kReplanInterval = 0.5f;
constexpr float kGoalMoved = 0.5f;
constexpr float kSmoothInterval = 0.1f;
// Smoothing is left out while the current path point is farther than this from the walker;
// kSmoothFar ends a run at the first candidate point beyond it.
constexpr float kSmoothNear = 4.0f;
constexpr float kSmoothFar = 8.0f;
constexpr int kSmoothSweeps = 10;
constexpr float kLeashReach = 10.0f;
constexpr float kBlockRadius = 0.3f;
constexpr float kDefaultHalfSize = 0.3f;

float Distance(const NavVec3f& a, const NavVec3f& b) {
    return (a - b).GetLength();
}

// A real rotation is a quaternion of length 1, so all zeros marks a transformation that was never
// filled in.
bool HasRotation(const v3d_EngTranslQuatf& t) {
    return !t.q.IsZero();
}

void WriteTransf(world::SaveGame& save, std::string_view name, const v3d_EngTranslQuatf& t) {
    v3d_CUtilQlmField* field = save.GetOrAddField(name);
    // The field may already exist. Without the clear, the new values would land behind the old
    // seven, and ReadTransf, which takes the first seven, would bring back the old transformation.
    QlmField_Clear(field);
    for (const float v : {t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w}) field->m_Floats.PushBack(v);
}

/// Seven floats, else false and out unchanged.
bool ReadTransf(const world::SaveGame& save, std::string_view name, v3d_EngTranslQuatf& out) {
    const v3d_CUtilQlmField* field = save.FindField(name);
    if (field == nullptr || field->m_Floats.GetCount() < 7) return false;
    const float* v = field->m_Floats.GetData();
    out = {{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}};
    return true;
}

void ReadBool(const world::SaveGame& save, std::string_view name, bool& out) {
    int value = 0;
    if (save.ReadInt(name, value)) out = value != 0;
}

v3d_CEngPos* ReadPosition(const world::SaveGame& save, std::string_view name) {
    int handle = 0;
    if (!save.ReadInt(name, handle)) return nullptr;
    world::PositionRegister* reg = world::PositionRegister::Find();
    return reg != nullptr ? reg->GetPosition(handle) : nullptr;
}

void WritePosition(world::SaveGame& save, std::string_view name, const v3d_CEngPos* pos) {
    world::PositionRegister* reg = world::PositionRegister::Find();
    if (pos != nullptr && reg != nullptr && reg->IsRegistered(pos))
        save.SetInt(name, world::PositionRegister::HandleOf(pos));
}

}  // namespace

FindPathMode FindPathModeFromText(const v3d_CUtilStr& text, FindPathMode fallback) {
    // The match is exact and case-sensitive: "static" is known, "Static" gives the fallback.
    const std::string_view t = text;
    if (t == "none" || t == "false") return FindPathMode::None;
    if (t == "dynamic" || t == "true") return FindPathMode::Dynamic;
    if (t == "static") return FindPathMode::Static;
    return fallback;
}

// Makes at most one state change a call, and each change restarts the timer. The thresholds must
// be exceeded, not just met: with updates of 0.25 s the third one (0.75) suspects, the ninth after
// that (2.25) declares stuck, and the next returns to normal whatever its length.
void Stucktracker::Update(float dt) {
    timer += dt;
    if (timer > firstThreshold && state == Normal) {
        state = Suspected;
        timer = 0.0f;
    } else if (timer > secondThreshold && state == Suspected) {
        state = Stuck;
        timer = 0.0f;
    } else if (state == Stuck) {
        state = Normal;
        timer = 0.0f;
    }
}

MoveTo::MoveTo() : m_characterKind("Character") {}

void MoveTo::DropTracker() {
    // The test keeps an earlier spare from being overwritten with null when there is no tracker to
    // drop.
    if (m_tracker) m_spareTracker = std::move(m_tracker);
    m_tracker = nullptr;
}

void MoveTo::SetTracker(const NavVec3f& start, const NavVec3f& end, const nav::Path* path) {
    // A plan a frame is common while blocked: the last tracker's storage serves the next.
    v3d_CUtilPtr<PathTracker> tracker = m_spareTracker ? std::move(m_spareTracker) : std::move(m_tracker);
    m_spareTracker = nullptr;
    // A count of 1 means that only this local pointer holds the tracker. If someone else shares
    // it, a new one is made, so that the path they hold does not change under them.
    if (tracker && tracker->GetRefCount() == 1) {
        if (path != nullptr)
            tracker->Assign(start, end, *path);
        else
            tracker->Assign(start, end);
    } else {
        tracker = path != nullptr ? new PathTracker(start, end, *path) : new PathTracker(start, end);
    }
    m_tracker = std::move(tracker);
}

void MoveTo::SetLinks(NavigationGraphActor* graph, v3d_CEngBox* box) {
    m_graph = graph;
    m_box = box;
    m_avoider = nullptr;
}

NavigationGraphActor* MoveTo::Graph() const {
    return m_graph.Get();
}

NavVec3f MoveTo::WalkerPoint() const {
    return m_walker ? m_walker->GetTotalTransf().t : NavVec3f{0, 0, 0};
}

void MoveTo::MakeAvoider() {
    // An existing avoider stays in use with the walker, box and graph it was built with, until
    // SetLinks drops it.
    if (!m_avoider) m_avoider = new ObstacleAvoider(m_walker.Get(), m_box.Get(), Graph());
}

void MoveTo::Start(v3d_CEngPos* walker, const v3d_EngTranslQuatf& aim, int typeOnArrival, FindPathMode mode) {
    m_walker = walker;
    m_typeOnArrival = typeOnArrival;
    m_enableRotation = m_enableWalk = m_follow = true;
    m_patrol = m_loop = false;
    m_arrived = false;
    DropTracker();
    m_waiting = false;
    m_result.Clear();
    m_replanTimer = m_smoothTimer = 0.0f;
    // Aim and mode have to be stored before the plan: Replan reads m_aim, and the Smooth call at
    // its end reads m_findPath. With mode None no tracker is made here, and Step heads straight
    // for m_aim.
    m_aim = aim;
    m_findPath = mode;
    MakeAvoider();
    if (mode != FindPathMode::None) Replan();
}

void MoveTo::StartToObject(v3d_CEngPos* walker, v3d_CEngPos* aimObject, int typeOnArrival, FindPathMode mode) {
    // Stored before the checks, so a refused start still matters to a walk under way: Step takes
    // its goal from the aim object whenever one is set.
    m_aimObject = aimObject;
    if (aimObject == nullptr || walker == nullptr) return;
    const v3d_EngTranslQuatf aim = aimObject->GetTotalTransf();
    if (!HasRotation(aim) || !HasRotation(walker->GetTotalTransf())) return;
    Start(walker, aim, typeOnArrival, mode);
}

void MoveTo::Stop() {
    m_result.Clear();
    m_arrived = true;
    m_aimObject = nullptr;
}

void MoveTo::SetParams(const WalkParams& params) {
    m_speed = params.speed;
    m_minDistance = params.minDistance;
    m_maxDistance = params.maxDistance;
    // This replaces the true that Start has set; a caller that wants a moving goal followed must
    // ask for it here.
    m_follow = params.follow;
    m_avoid = params.avoid;
    m_turnAtEnd = params.turnAtEnd;
    m_wait = params.wait;
}

void MoveTo::EndPatrol() {
    m_patrol = m_loop = false;
    m_leash = nullptr;
}

void MoveTo::SetPatrol(std::vector<v3d_CUtilPtr<v3d_CEngPos>> waypoints, world::PositionBase* leash, bool loop,
                       int index) {
    m_waypoints = std::move(waypoints);
    // Next increments before it looks, so this is the entry already being walked to: with 0 the
    // first call of Next goes on to entry 1.
    m_waypointIndex = index;
    m_leash = leash;
    m_loop = loop;
    m_patrol = true;
}

bool MoveTo::SweepFree(const NavVec3f& from, const NavVec3f& to) const {
    NavigationGraphActor* graph = Graph();
    // Without a graph nothing counts as free, so callers never take a short cut that was not
    // tested.
    if (graph == nullptr) return false;
    float w = kDefaultHalfSize, d = kDefaultHalfSize;
    if (m_box) {
        v3d_EngVec3f centre, half;
        m_box->GetBounds(centre, half);
        w = half.x;
        d = half.y;
    }
    const int walkerPos = m_walker ? m_walker->GetId() : 0;
    const int aimPos = m_aimObject ? m_aimObject->GetId() : 0;
    return graph->SweepTest(from, to, w, d, walkerPos, aimPos);
}

void MoveTo::BlockOtherCharacters() {
    NavigationGraphActor* graph = Graph();
    world::ObjectManager* objects = world::ObjectManager::Find();
    if (graph == nullptr || objects == nullptr) return;
    objects->ForEachOfKind(m_characterKind, [&](world::DataObjectBase& object) {
        auto* positioned = dynamic_cast<world::PositionBase*>(&object);
        if (positioned == nullptr) return;
        const v3d_CUtilPtr<v3d_CEngPos> pos = positioned->GetEngPos();
        // The walker and the goal object stand at the two ends of the path; blocking their places
        // could leave it without a beginning or an end.
        if (!pos || !pos->GetEnable() || pos.Get() == m_walker.Get() || pos.Get() == m_aimObject.Get()) return;
        graph->GetGraph().BlockObstacle(pos->GetTotalTransf().t, kBlockRadius);
    });
}

void MoveTo::Replan() {
    NavigationGraphActor* graph = Graph();
    if (graph == nullptr || !m_walker) return;
    const NavVec3f start = WalkerPoint();
    const NavVec3f aim = m_aim.t;
    nav::DynamicNavGraph& nav = graph->GetGraph();
    // The blocks set for one plan stay in the graph after it, so each plan begins by clearing
    // them. These first two nodes belong to the unblocked graph and are kept for the second
    // attempt below.
    nav.Reset();
    const v3d_CUtilPtr<nav::NavGraphNode> startNode = nav.FindNodeNear(start);
    const v3d_CUtilPtr<nav::NavGraphNode> aimNode = nav.FindNodeNear(aim);
    if (!startNode || !aimNode || SweepFree(start, aim)) {
        SetTracker(start, aim, nullptr);
    } else {
        nav.Reset();
        BlockOtherCharacters();
        // Looked up again because blocking can change which node is the nearest usable one.
        const v3d_CUtilPtr<nav::NavGraphNode> blockedStart = nav.FindNodeNear(start);
        const v3d_CUtilPtr<nav::NavGraphNode> blockedAim = nav.FindNodeNear(aim);
        v3d_CUtilPtr<nav::Path> path;
        if (blockedStart && blockedAim) path = graph->FindPath(*blockedStart, *blockedAim);
        if (!path) {
            // Around the others there is no way: try through them before going straight.
            nav.Reset();
            path = graph->FindPath(*startNode, *aimNode);
        }
        // The path may still be null here, when both searches failed; the tracker then holds just
        // the straight line from start to aim.
        SetTracker(start, aim, path.Get());
    }
    Smooth();
}

void MoveTo::Smooth() {
    m_lastSweeps = 0;
    if (m_findPath == FindPathMode::None || !m_tracker || !m_box) return;
    if (!m_aimObject && m_aim.IsAllZero()) return;
    const NavVec3f walker = WalkerPoint();
    if (Distance(m_tracker->Current(), walker) > kSmoothNear) return;
    int k = 0;
    // Tests points ever farther along the path, and a blocked one does not end the search. If
    // point 1 is blocked and point 2 is free, Skip(2) drops the detour and counting starts again
    // from the new current point. The limit covers blocked and free sweeps together, which bounds
    // the cost of a run.
    for (int probe = 0; probe < kSmoothSweeps; ++probe) {
        ++k;
        const NavVec3f point = m_tracker->Ahead(k);
        if (Distance(point, walker) > kSmoothFar) break;
        ++m_lastSweeps;
        if (SweepFree(walker, point) && !m_tracker->IsAtLast()) {
            m_tracker->Skip(k);
            k = 0;
        }
    }
}

bool MoveTo::TrackStuck(float dt, const NavVec3f& walker, bool& reached) {
    if (m_findPath == FindPathMode::None || !m_box || !m_enableWalk) return false;
    // Both distances are to the target of the previous step: d1 from where the walker is now, d2
    // from where it was then. After a cleared result walking is false, so the zeroed positions are
    // not taken for a lack of progress.
    const float d1 = Distance(walker, m_result.lastGoal.t);
    const float d2 = Distance(m_result.lastTransf.t, m_result.lastGoal.t);
    const bool noProgress = d1 >= d2 && !m_arrived && !m_waiting && m_result.walking;
    // Progress takes time off at half speed, so one good frame does not wipe out a long hold-up:
    // 0.4 s of standing needs 0.8 s of progress. Once suspected, the character waits out the
    // second threshold even if something moves it closer.
    if (!noProgress && m_stuck.state != Stucktracker::Suspected) {
        m_stuck.timer -= dt * 0.5f;
        if (m_stuck.timer < 0.0f) {
            m_stuck.timer = 0.0f;
            m_stuck.state = Stucktracker::Normal;
        }
        return false;
    }
    m_stuck.Update(dt);
    switch (m_stuck.state) {
        case Stucktracker::Normal:
            // A walker that passes an intermediate point stops getting closer to it. Within 0.31
            // this counts as having reached the point, not as being held up.
            if (m_tracker && !m_tracker->IsAtLast() && d1 < kReachedNear) reached = true;
            return false;
        case Stucktracker::Stuck:
            // The step still ends with no displacement; the next call takes the tracker out of
            // Stuck, and the walk goes on along the new path.
            Replan();
            m_replanTimer = m_smoothTimer = 0.0f;
            return true;
        default: return true;
    }
}

void MoveTo::ReachPoint(bool reached, NavVec3f& target) {
    // Nothing changes while the state stays the same, so the walk is ended once and not again on
    // each step.
    if (reached == m_arrived) return;
    if (!reached) {
        m_arrived = false;
        return;
    }
    if (m_findPath != FindPathMode::None && m_tracker && m_box && !m_tracker->IsAtLast()) {
        m_tracker->Advance();
        Smooth();
        // The new point replaces a target that the avoider may already have bent, so this step
        // goes to it unsteered.
        target = m_tracker->Current();
        m_arrived = false;
        return;
    }
    m_enableRotation = m_enableWalk = false;
    m_arrived = true;
}

void MoveTo::Step(float dt, NavVec3f& displacement, NavVec3f& facing) {
    displacement = {0, 0, 0};
    facing = {0, 0, 0};
    if (!m_walker) return;
    const v3d_EngTranslQuatf walkerTransf = m_walker->GetTotalTransf();
    const NavVec3f walker = walkerTransf.t;

    if (m_patrol) {
        world::PositionBase* leash = m_leash.Get();
        const v3d_CUtilPtr<v3d_CEngPos> leashPos = leash != nullptr ? leash->GetEngPos() : nullptr;
        if (leashPos && Distance(leashPos->GetTotalTransf().t, walker) > kLeashReach) {
            // Entering Suspected with a fresh timer means that, when path finding is on and there
            // is a box, the walker stands for over 2 s more after the leash is back within reach,
            // then plans anew.
            m_stuck.timer = 0.0f;
            m_stuck.state = Stucktracker::Suspected;
            return;
        }
    }

    bool reached = false;
    if (TrackStuck(dt, walker, reached)) return;

    m_replanTimer += dt;
    const v3d_EngTranslQuatf goal = m_aimObject ? m_aimObject->GetTotalTransf() : m_aim;
    NavVec3f target;
    if (m_tracker) {
        if (m_replanTimer > kReplanInterval && Distance(goal.t, m_aim.t) > kGoalMoved && m_follow) {
            // The aim has to move first, as Replan plans towards m_aim.
            m_aim = goal;
            Replan();
            m_replanTimer = m_smoothTimer = 0.0f;
        } else {
            m_smoothTimer += dt;
            if (m_smoothTimer > kSmoothInterval) {
                m_smoothTimer = 0.0f;
                Smooth();
            }
        }
        target = m_tracker ? m_tracker->Current() : m_aim.t;
    } else {
        if (m_follow && m_aimObject && Distance(goal.t, m_aim.t) > kGoalMoved) m_aim = goal;
        target = m_aim.t;
    }
    if (target.IsZero() && m_aim.q.IsZero()) {
        m_result.Clear();
        return;
    }

    if (m_avoid && m_avoider && m_enableWalk) {
        const NavVec3f steering = m_avoider->Steer(dt, target);
        // Scaling by the distance makes the bend the same angle near and far: a sideways steering
        // of 0.25 shifts a target 4 away by 1 and one 8 away by 2. The displacement is normalised
        // later, so steering changes the direction and not the speed.
        if (steering.IsFinite() && !steering.IsZero()) target += steering * Distance(walker, target);
    }

    if (m_enableWalk) {
        const float d = Distance(walker, m_aim.t);
        if (d < m_maxDistance && m_follow && m_wait) reached = true;
        if (m_follow) {
            // Between the two distances the flag keeps its value, which prevents flicker at the
            // border. With 1 and 3, waiting begins below 1 and lasts until the goal is more than 3
            // away. TrackStuck does not count waiting as a lack of progress.
            if (d < m_minDistance) m_waiting = true;
            if (d > m_maxDistance) m_waiting = false;
        }
    }

    ReachPoint(reached, target);
    // A value that is not finite would spread into the character's position, so the step ends with
    // zero displacement and forgets its result.
    if (!target.IsFinite() || !walker.IsFinite()) {
        m_result.Clear();
        return;
    }

    m_result.lastTransf = walkerTransf;
    m_result.lastGoal = {target, m_aim.q};
    m_result.walking = m_enableWalk;
    m_result.rotating = m_enableRotation;
    const NavVec3f offset{target.x - walker.x, target.y - walker.y, 0.0f};
    if (m_arrived) return;
    displacement = nav::NormalisedOrZero(offset) * (m_speed * dt);
    // Speed is distance per second, so this holds when less than a second of walking is left: at
    // 0.6 with 0.5 to go. A target bent by steering differs from the aim and gives no facing.
    if (target == m_aim.t && m_speed > offset.GetLength()) facing = offset;
}

float MoveTo::Next(int& movementType) {
    const int count = static_cast<int>(m_waypoints.size());
    if (m_patrol && (!m_arrived || m_loop || m_waypointIndex < count)) {
        // Empty entries are passed over; a loop of nothing but empty entries ends the walk.
        for (int tries = 0; tries < count; ++tries) {
            // With three entries and index 2, a loop goes on to 0, while a plain patrol stops at 3
            // and falls through to the end of the walk.
            ++m_waypointIndex;
            if (m_waypointIndex >= count && m_loop) m_waypointIndex = 0;
            if (m_waypointIndex < 0 || m_waypointIndex >= count) break;
            if (v3d_CEngPos* point = m_waypoints[std::size_t(m_waypointIndex)].Get()) {
                // Only the place is taken from the waypoint; the aim keeps its rotation.
                m_aim.t = point->GetTotalTransf().t;
                Replan();
                return 0.0f;
            }
        }
    }
    m_result.Clear();
    m_arrived = true;
    m_aimObject = nullptr;
    movementType = m_typeOnArrival;
    return 0.0f;
}

void MoveTo::Save(world::SaveGame& save) const {
    WritePosition(save, "aimid", m_aimObject.Get());
    WritePosition(save, "fromid", m_walker.Get());
    WriteTransf(save, "lasttransf", m_result.lastTransf);
    WriteTransf(save, "aimtransf", m_aim);
    save.SetInt("follow", m_follow ? 1 : 0);
    save.SetInt("enablerot", m_enableRotation ? 1 : 0);
    save.SetInt("enablewalk", m_enableWalk ? 1 : 0);
    save.SetInt("findpath", static_cast<int>(m_findPath));
    save.SetInt("avoid", m_avoid ? 1 : 0);
    save.SetInt("waitoutside", m_waiting ? 1 : 0);
    save.SetInt("arrived", m_arrived ? 1 : 0);
    save.SetFloat("maxdist", m_maxDistance);
    save.SetFloat("mindist", m_minDistance);
}

void MoveTo::Load(const world::SaveGame& save) {
    // Unlike the flags below, these two do not keep their old value: without a usable handle the
    // aim object becomes null and the walker falls back to m_ownPos.
    m_aimObject = ReadPosition(save, "aimid");
    m_walker = ReadPosition(save, "fromid");
    if (!m_walker) m_walker = m_ownPos;
    m_result.Clear();
    // A path of the time before the load is no way to follow.
    DropTracker();
    ReadTransf(save, "lasttransf", m_result.lastTransf);
    ReadBool(save, "follow", m_follow);
    ReadBool(save, "enablerot", m_enableRotation);
    ReadBool(save, "enablewalk", m_enableWalk);
    int findPath = 0;
    // The range check keeps a number outside the enum from being cast into a mode.
    if (save.ReadInt("findpath", findPath) && findPath >= 0 && findPath <= 2)
        m_findPath = static_cast<FindPathMode>(findPath);
    ReadBool(save, "avoid", m_avoid);
    ReadBool(save, "waitoutside", m_waiting);
    ReadBool(save, "arrived", m_arrived);
    save.ReadFloat("maxdist", m_maxDistance);
    save.ReadFloat("mindist", m_minDistance);
    if (!ReadTransf(save, "aimtransf", m_aim) && m_aimObject) m_aim = m_aimObject->GetTotalTransf();
    m_replanTimer = m_smoothTimer = 0.0f;
    // Comes last because planning needs the walker, aim and mode that were just read.
    if (!m_arrived && m_findPath != FindPathMode::None) {
        MakeAvoider();
        Replan();
    }
}

}  // namespace character
