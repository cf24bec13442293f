// The per-frame step of the motion manager: what was gathered since the last update becomes one
// collision-checked, floor-following move, a capped turn, the look modes' targets and the movement
// meta states.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "eng/interf/eng_inst.h"
#include "frm/actor/env.h"
#include "frm/eng/coll/frm_coll.h"
#include "game/base/globals.h"
#include "game/character/heading.h"
#include "game/character/motion_manager.h"
#include "game/focus/focus_field_manager.h"
#include "game/nav/world_collision.h"
#include "game/world/mode_manager.h"
#include "mod/engbase/view_port.h"
#include "mod/entity/motion_math.h"
#include "util/mem/mem_stack.h"

using nav::NormalisedOrZero;

namespace character {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kMoveKindMask = 0x40008055;
// Differs from kMoveKindMask in lacking 0x8000, so a combat move tests against fewer kinds than a
// normal one.
constexpr int kCombatMoveKindMask = 0x40000055;
constexpr int kFloorKindMask = 0x40008066;
constexpr int kStairsBit = 0x10;
constexpr float kPrecision = 0.02f;
constexpr float kTouchScale = 1.005f;
constexpr float kMaxPush = 0.5f;
// A sixteenth of pi, 11.25 degrees. Added to the half sector of 22.5 degrees, it lets the current
// strafing sector hold up to 33.75 degrees from its centre, so input near a border does not flip
// between two sectors.
constexpr float kSectorHysteresis = 0.1963495f;
constexpr float kHalfSector = kPi / 8.0f;
constexpr float kDirectTurnSpeed = 0.03f;
// Both slope limits are compared with the vertical part of the move divided by its length, a sine:
// 0.25 is a climb of about 14.5 degrees.
constexpr float kAscend = 0.25f;
constexpr float kDescend = -0.23f;
constexpr float kTurnRestartPhase = 0.7f;
// Keeps float rounding from making MoveLimit treat a move of the right length as too long.
constexpr float kMoveLimitSlack = 0.000001f;
constexpr int kStopRunningAfter = 15;

using Vec3 = NewMotionManager::Vec3;
using Transf = NewMotionManager::Transf;

/// The centre of each strafing sector: the turn from the target direction to the displacement.
constexpr float kSectorCentre[8] = {0.0f, -kPi / 4, -kPi / 2, -3 * kPi / 4, kPi, 3 * kPi / 4, kPi / 2, kPi / 4};

// Half the height of the short second probe with which FloorProbe settles a tie.
constexpr float kFloorTie = 0.01f;

/// The first hit whose normal has the largest z; whether others share it.
const nav::CollisionHitRecord* BestFloor(const nav::CollisionHits& hits, bool& tie) {
    // Stays null when there are no hits, so callers must make sure there is at least one.
    const nav::CollisionHitRecord* best = nullptr;
    tie = false;
    for (int i = 0; i < hits.GetCount(); ++i) {
        if (best == nullptr || hits[i].normal.z > best->normal.z) {
            best = &hits[i];
            // A better normal ends any earlier tie. With z values 0.7, 1, 1 the second hit wins
            // and the third sets the tie; with 0.7, 0.7, 1 the third wins and the tie is cleared.
            tie = false;
        } else if (hits[i].normal.z == best->normal.z) {
            tie = true;
        }
    }
    return best;
}

bool IsZero(const Vec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Callers pass a zero translation, which makes this a test of the rotation alone.
bool IsIdentity(const Transf& t) {
    return t.EqualsScalar(1.0f);
}

/// The angle wrapped into (-pi, pi].
float Wrapped(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

// Sector i is centred on i * pi/4, and wrapping the difference makes both ways of writing an angle
// agree: for sector 7 and a = -pi/4 the difference is -2 pi, which wraps to 0. The comparison is
// strict, so an angle exactly on a border belongs to neither neighbour.
bool SectorHolds(int sector, float a, float halfWidth) {
    return std::abs(Wrapped(a - float(sector) * (kPi / 4))) < halfWidth;
}

/// The heading of the view the engine's view ports last published: the turn from (0, -1, 0) to the
/// view's backward direction, its negated +z row.
float ViewHeading() {
    // Just the x and y of the row are used, so the pitch of the view does not tilt the movement.
    const v3d_FrmMat4x4f& m = v3d_ModEngBaseGetCameraMatrix();
    return SignedHeading({0.0f, -1.0f, 0.0f}, {-m.At(2, 0), -m.At(2, 1), 0.0f});
}

}  // namespace

// Picks one mode for the time gathered in m_time. With no enabled position or no time it returns
// early: the time is dropped, but the gathered motion stays for a later update. Past that check dt
// is not zero, which the modes need because they divide by it.
void NewMotionManager::Update() {
    m_motionVector = {0, 0, 0};
    if (!m_pos || !m_pos->GetEnable() || m_time == 0.0f) {
        m_time = 0.0f;
        return;
    }
    // Held for the update: a receiver of a command may drop the actor's references meanwhile.
    const v3d_CFrmActorHold self(this);
    const v3d_CUtilPtr<v3d_CEngPos> pos = m_pos;
    // m_current is where the step starts and m_output is the result being built. The modes change
    // m_output and write it to the node at the end; a stage that finishes a part of the move
    // copies it back to m_current.
    m_current = pos->GetTransf();
    m_output = m_current;
    if (!m_isNpc)
        base::Globals().playerInput.assistMode = m_movementType == static_cast<int>(MovementType::Path) ? 1 : 0;
    const float dt = m_time;
    switch (static_cast<MovementType>(m_movementType)) {
        case MovementType::Path: UpdatePath(dt); break;
        case MovementType::Combat:
            // Strafe reads the target's transform without a check, so combat without a target runs
            // as normal movement.
            if (m_combatTarget)
                UpdateCombat(dt);
            else
                UpdateNormal(dt);
            break;
        case MovementType::ExtraAction: UpdateExtraAction(); break;
        case MovementType::Dead: UpdateDead(dt); break;
        default: UpdateNormal(dt); break;
    }
}

// --- the modes -------------------------------------------------------------------------------------

void NewMotionManager::UpdateNormal(float dt) {
    // The order matters: the pre-step may shift m_current with the floor and the raw motion, and
    // the displacement is then worked out from that new start.
    CommonPreStep(dt);
    DesiredDisplacement(dt);
    if (!IsZero(m_displacement)) {
        Walls walls;
        // WallSlide may replace m_displacement with a move along the wall or set it to zero, which
        // is why it is tested again below.
        if (CollisionMove(m_displacement, false, &walls)) WallSlide(dt, walls);
        if (!IsZero(m_displacement) && IsZero(m_facing) && !(m_output.t == m_current.t)) {
            // The way bends no faster than the character may turn.
            const Vec3 facing = NormalisedOrZero(FacingOf(m_current.q));
            // Keeps the length of the step and limits its direction. With turnCap * dt = 0.1 and a
            // displacement 0.5 rad off the facing, the step ends up 0.1 rad off. A zero m_facing
            // means no walk to a goal is steering, so walks are not bent.
            const float cap = GetMotionTuning().turnCap * dt;
            const float turn = std::clamp(SignedHeading(facing, m_displacement), -cap, cap);
            const Vec3 bent = TurnedBy(facing, turn) * m_displacement.GetLength();
            if (bent.IsFinite() && !IsZero(facing)) m_displacement = bent;
        }
        // The floor sets the height first, so that MoveLimit measures the climb as part of the
        // step.
        FloorProbe();
        MoveLimit();
        // A wall that stopped the move has turned the character already.
        if (!IsZero(m_displacement)) TurnTowardsDirection(m_displacement, dt);
        // In this mode the character turns to face its way, so the direction is plain forward with
        // no sideways part.
        m_dirFrontBack = m_states.forward;
        m_dirSide = m_states.noX;
        // Moving cancels a turn on the spot. m_turnTotal is left set, and AdvanceTurn uses that to
        // clear the remaining turn fields once the character stands.
        m_turnPending = 0.0f;
    } else {
        const Vec3 direct = m_directMotion.t;
        // A direct motion that gives no displacement can still turn the character, if it is fast
        // enough: 0.001 in 0.02 s is 0.05 per second and turns it, 0.0004 is 0.02 and does not.
        if (!m_directMotion.IsAllZero() && direct.GetLength() / dt > kDirectTurnSpeed) {
            TurnTowardsDirection(direct, dt);
        } else {
            m_output = m_current;
        }
        // Probed while standing too, so the character keeps its height on the floor and the floor
        // reference used for carrying stays current.
        FloorProbe();
        AdvanceTurn();
    }
    // MetaStates still needs the displacement, and Commit needs m_facing. ResetPerUpdate clears
    // both, so it must come last.
    MetaStates();
    Commit();
    ResetPerUpdate();
}

void NewMotionManager::UpdateCombat(float dt) {
    m_turnPending = 0.0f;
    CommonPreStep(dt);
    DesiredDisplacement(dt);
    // Remembered here because the facing rule below asks whether a move was wanted, not what
    // became of it.
    const bool moving = !IsZero(m_displacement);
    if (moving) {
        Strafe();
        // The flag selects the combat box and mask. No walls are collected, so a blocked strafe
        // does not slide.
        CollisionMove(m_displacement, true, nullptr);
        FloorProbe();
        MoveLimit();
    } else {
        m_output = m_current;
        FloorProbe();
    }
    // Target type 1 faces the target while moving; types 2 and 3 do so while standing as well. The
    // direction is taken from m_output, the place after the move.
    if (m_combatTarget && ((m_combatTargetType == 1 && moving) || m_combatTargetType == 2 || m_combatTargetType == 3))
        TurnTowardsDirection(m_combatTarget->GetTotalTransf().t - m_output.t, dt);
    MetaStates();
    Commit();
    ResetPerUpdate();
}

void NewMotionManager::UpdatePath(float dt) {
    m_retargeting.SetMode("ladder");
    // Both motions are made equal. DesiredDisplacement prefers m_directMotion and takes it as it
    // is, so input copied there is not turned by the view heading; m_directRequest remembers which
    // one was given.
    m_directRequest = !m_directMotion.IsAllZero();
    if (m_directRequest)
        m_motion = m_directMotion;
    else
        m_directMotion = m_motion;
    if (m_pathStart.rotation.IsFinite()) m_output.q = m_pathStart.rotation;
    DesiredDisplacement(dt);
    if (!IsZero(m_displacement)) {
        const float length = m_displacement.GetLength();
        Vec3 request = m_motion.t;
        if (request.y != 0.0f) {
            // Forward input climbs.
            request.z = request.y;
            request.y = 0.0f;
        }
        const Vec3 along = NormalisedOrZero(m_pathEnd.point - m_pathStart.point);
        // The sign chooses the end to head for: positive goes to m_pathEnd, zero or negative to
        // m_pathStart. On a path straight up, a heading value of -0.5 gives -0.5 and leads back to
        // the start record.
        float sign = 0.0f;
        if (m_directRequest) {
            const float w = base::Globals().playerInput.mouseHeading[1];
            m_motion.t.z = w;
            sign = w * along.z;
        } else {
            sign = along.Dot(request);
            // LookModes reads this z later in the same update and negates the speed when it is
            // below zero.
            m_motion.t.z = request.z < 0.0f ? -1.0f : 1.0f;
        }
        PathRecord& goal = sign > 0.0f ? m_pathEnd : m_pathStart;
        const Vec3 toGoal = goal.point - m_current.t;
        // The test is strict. With 0.2 left, a step of 0.3 prepares the exit action and is cut to
        // 0.2; a step of exactly 0.2 just lands on the end, and the next step towards it starts
        // the action.
        if (length > toGoal.GetLength()) {
            // The end of the path: its record's exit action plays next.
            m_extra.start = goal.point;
            m_extra.end = goal.entryPoint;
            m_extra.returnType = static_cast<int>(MovementType::Normal);
            m_extra.startStates = goal.startStates;
            m_extra.endStates = goal.endStates;
            m_extra.endRotation = goal.exitRotation;
            // The mode is rewound and stopped here; UpdateExtraAction enables and runs it on the
            // next update, when it sees m_extraStarting.
            if (v3d_CEngMode* mode = m_extraMode.Get()) {
                mode->JumpPhase(0.0f);
                mode->MarkJump();
                mode->Stop();
            }
            m_extraStarting = true;
            m_movementType = static_cast<int>(MovementType::ExtraAction);
            m_retargeting.SetMode("normal");
        }
        m_displacement = NormalisedOrZero(toGoal) * std::min(length, toGoal.GetLength());
        m_output.t = m_current.t + m_displacement;
        // Written to the node directly: a path step follows the line to its goal with no collision
        // move, floor probe or Commit.
        m_pos->SetTransf(m_output);
        m_current = m_output;
    } else {
        m_retargeting.Reset();
        m_displacement = {0, 0, 0};
        m_output.t = m_pos->GetTotalTransf().t;
    }
    MetaStates();
    ResetPerUpdate();
}

void NewMotionManager::UpdateExtraAction() {
    v3d_CEngMode* mode = m_extraMode.Get();
    // Runs once per action: drops looking, drives the mode from phase 0 to 1 and activates the
    // start states. Clearing the flag keeps later updates from rewinding the mode.
    if (m_extraStarting) {
        m_extraStarting = false;
        Activate(m_states.notLookH);
        Activate(m_states.notLookV);
        if (mode != nullptr) {
            mode->SetEnable(true);
            mode->JumpPhase(0.0f);
            mode->MarkJump();
            mode->SetTarget(1.0f);
            mode->SetVel(1.0f);
        }
        for (const int state : m_extra.startStates) Activate(state);
    }
    // Without the mode there is nothing to pace the action: it is over at once.
    const float phase = mode != nullptr ? mode->GetPhase() : 1.0f;
    const float target = mode != nullptr ? mode->GetTarget() : 1.0f;
    // The phase is the share of the way covered: going from height 2 to 3, phase 0.25 gives 2.25.
    // The rotation is not blended; the end rotation applies from the first update.
    Vec3 point = m_extra.start + (m_extra.end - m_extra.start) * phase;
    if (phase == target) {
        m_movementType = m_extra.returnType;
        for (const int state : m_extra.endStates) Activate(state);
        // Set to the stored end so that the action finishes on it without rounding from the blend.
        point = m_extra.end;
    }
    m_output = {point, m_extra.endRotation};
    if (m_output.IsFinite()) {
        m_pos->SetTransf(m_output);
        m_current = m_output;
    }
    // Also throws away motion gathered during the action, so it does not pile up and burst out
    // afterwards.
    ResetPerUpdate();
}

void NewMotionManager::UpdateDead(float dt) {
    // Floor carry and raw motion still apply to a dead character; other gathered motion is
    // discarded by the reset.
    CommonPreStep(dt);
    Commit();
    ResetPerUpdate();
}

// --- the shared steps ------------------------------------------------------------------------------

void NewMotionManager::CommonPreStep(float) {
    // m_floorTransf is where the floor stood when it was last recorded. The character is carried
    // by the change since then, so it rides a moving platform without input.
    if (v3d_CEngPos* floor = m_floorPos.Get()) {
        const Transf now = floor->GetTotalTransf();
        m_current = v3d_ModEntityCarryAlong(m_current, {0.0f, 0.0f, 1.0f}, m_floorTransf, now);
        m_output = m_current;
        // Recorded at once, so the same floor movement is not applied again if no probe follows in
        // this update.
        m_floorTransf = now;
    }
    if (!m_rawMotion.IsAllZero()) {
        const Transf raw = m_rawMotion;
        // Cleared before the move because it is used up here; the copy serves the rest of the
        // block.
        m_rawMotion = {};
        CollisionMove(raw.t, m_movementType == static_cast<int>(MovementType::Combat), nullptr);
        const HeadingQuat turned = m_output.q * raw.q;
        if (turned.IsFinite()) m_output.q = turned;
        FloorProbe();
        // The raw move is done: what follows moves on from where it ended.
        m_rawDisplacement = raw.t;
        // With the start moved on, MoveLimit measures just the mode's own step, and the raw move
        // is not cut by it.
        m_current = m_output;
    }
}

void NewMotionManager::DesiredDisplacement(float dt) {
    // A walk in progress takes precedence over gathered motion, and direct motion over input.
    // Direct motion is used as it is, while input is turned by the view heading.
    Vec3 d{0, 0, 0};
    m_facing = {0, 0, 0};
    if (m_moveTo->IsArrived()) {
        if (!m_directMotion.IsAllZero()) {
            d = m_directMotion.t;
        } else if (!m_motion.IsAllZero()) {
            d = TurnedBy(m_motion.t, ViewHeading());
            // Input that carries a rotation is what permits AdvanceTurn to start a turn on the
            // spot.
            if (!IsIdentity({{0, 0, 0}, m_motion.q})) m_turningEnabled = true;
        }
    } else {
        m_moveTo->Step(dt, d, m_facing);
        // A zero step without being stuck moves the walk on; a stuck walk is left to its tracker.
        if (IsZero(d) && m_moveTo->GetStuck().state == Stucktracker::Normal) m_moveTo->Next(m_movementType);
    }
    m_desired = d;
    // Retargeting works on velocities, so the step is divided by dt and multiplied back: 0.02 in
    // 0.02 s goes in as 1. m_desired keeps the value from before this, which WallSlide uses to
    // judge the intended direction.
    const Vec3 velocity = m_retargeting.Update(d * (1.0f / dt));
    m_displacement = velocity * dt;
    if (!m_displacement.IsFinite()) m_displacement = {0, 0, 0};
    // Comes last because AnglesTowards limits the look by whether there is a displacement and by
    // the retargeting's current state.
    LookAngles(dt);
}

void NewMotionManager::BoxQueryShape(Vec3& centre, v3d_CUtilMat3x3<float>& axes, bool combat) const {
    // A missing combat box falls back to the ordinary one.
    const v3d_CEngBox* box = combat && m_combatBox ? m_combatBox.Get() : m_box.Get();
    v3d_CEngState* state = m_state.Get();
    if (box != nullptr && state != nullptr) {
        FrmColl_TransformQuery(centre, axes, *state, box->GetId());
        return;
    }
    centre = {0.0f, 0.9f, 0.0f};
    axes = {{0.3f, 0, 0, 0, 0.3f, 0, 0, 0, 0.3f}};
}

// Prefers the environment's stack to the state's. Null means no query can run: CollisionMove then
// moves without collision, and FloorProbe does nothing.
v3d_CUtilMemStack* NewMotionManager::TempStack() const {
    if (GetEnv() != nullptr && GetEnv()->GetMemStack() != nullptr) return GetEnv()->GetMemStack();
    v3d_CEngState* state = m_state.Get();
    return state != nullptr ? state->GetMemStack() : nullptr;
}

// Moves m_output.t by the displacement as far as the query allows and returns whether a counted
// touch occurred. When walls is given, it also keeps the most opposing normal and the strongest
// one on either side, for WallSlide.
bool NewMotionManager::CollisionMove(const Vec3& displacement, bool combat, Walls* walls) {
    v3d_CEngState* state = m_state.Get();
    v3d_CUtilMemStack* stack = TempStack();
    if (!m_collisionEnabled || state == nullptr || stack == nullptr) {
        const Vec3 moved = m_output.t + displacement;
        if (moved.IsFinite()) m_output.t = moved;
        return false;
    }
    Vec3 centre;
    v3d_CUtilMat3x3<float> axes;
    BoxQueryShape(centre, axes, combat);
    const v3d_CEngBox* box = combat && m_combatBox ? m_combatBox.Get() : m_box.Get();
    const int ownPos = m_pos->GetId();
    const int boxPos = box != nullptr ? state->GetBoxPos(box->GetId()) : ownPos;
    // Declared before the touches, so it is destroyed after them.
    const v3d_CUtilMemStackFrame frame(*stack);
    v3d_CEngFrmCollTouches touches;
    v3d_EngVec3f done;
    v3d_EngVec3f position = m_output.t;
    FrmColl_QueryB(touches, done, *stack, position, *state, 0, kPrecision, centre, axes, boxPos, ownPos,
                   combat ? kCombatMoveKindMask : kMoveKindMask, 0, displacement, kTouchScale, kMaxPush);
    if (position.IsFinite()) m_output.t = position;

    const bool walking = !m_moveTo->IsArrived();
    // The displacement turned a quarter to the left, seen from above: moving along +x gives +y.
    const Vec3 across = NormalisedOrZero({-displacement.y, displacement.x, 0.0f});
    bool any = false;
    for (int i = 0; i < touches.GetCount(); ++i) {
        const v3d_CEngFrmCollQuTouch& touch = touches[i];
        // On a walk to a goal, touches with an instance do not count as walls, so they neither
        // stop the walk nor make it slide. The query has still set the position.
        if (walking && touch.instId != 0) continue;
        any = true;
        if (walls == nullptr) continue;
        const Vec3 n = NormalisedOrZero(touch.normal);
        if (IsZero(n)) continue;
        // How squarely the wall opposes the move: normal (-1, 0, 0) against a step of 0.1 along +x
        // scores 0.1. Scores are just compared with one another, so the step need not be
        // normalised.
        const float direct = -n.Dot(displacement);
        if (!walls->direct.set || direct > walls->direct.score) walls->direct = {n, direct, true};
        const float side = n.Dot(across);
        // sideA holds normals pointing left, from walls on the right, and sideB the reverse.
        // Moving along +x, normal (-0.6, 0.8, 0) scores 0.8 for sideA. A wall met exactly head-on
        // goes to neither.
        Wall& record = side > 0.0f ? walls->sideA : walls->sideB;
        if (side != 0.0f && (!record.set || std::abs(side) > record.score)) record = {n, std::abs(side), true};
    }
    return any;
}

void NewMotionManager::WallSlide(float dt, const Walls& walls) {
    const Vec3 d = m_desired;
    Vec3& D = m_displacement;
    const float length = D.GetLength();
    if (walls.direct.set) {
        // Within this angle of head-on the character stops instead of sliding: 30 degrees if it
        // was moving, 45 if not. Starting to slide thus takes a more slanting approach than
        // continuing, which avoids switching back and forth at one limit.
        const float limit = m_wasMoving ? kPi / 6 : kPi / 4;
        if (std::abs(SignedHeading(d, walls.direct.normal * -1.0f)) < limit) {
            TurnTowardsDirection(D, dt);
            D = {0, 0, 0};
            // Takes back what the first collision move did, so the character stays where the step
            // began.
            m_output.t = m_current.t;
            return;
        }
    }
    const Vec3 before = D;
    bool turned = false;
    // Slides just when the intended direction also leads into this wall. The slide runs along the
    // wall at the full step length: for normal (-0.6, 0.8, 0) the direction is (0.8, 0.6, 0).
    if (walls.sideA.set && SignedHeading(d, walls.sideA.normal * -1.0f) < 0.0f) {
        const Vec3& n = walls.sideA.normal;
        D = NormalisedOrZero({n.y, -n.x, 0.0f}) * length;
        turned = true;
    }
    if (walls.sideB.set && SignedHeading(d, walls.sideB.normal * -1.0f) > 0.0f) {
        if (turned) {
            // A corner: face on and stand.
            TurnTowardsDirection(before, dt);
            D = {0, 0, 0};
            m_output.t = m_current.t;
            return;
        }
        const Vec3& n = walls.sideB.normal;
        D = NormalisedOrZero({-n.y, n.x, 0.0f}) * length;
    }
    // Starts where the first collision move ended, so the two together can exceed one step;
    // MoveLimit pulls the result back.
    if (!IsZero(D)) CollisionMove(D, false, nullptr);
}

void NewMotionManager::FloorProbe() {
    v3d_CEngState* state = m_state.Get();
    v3d_CUtilMemStack* stack = TempStack();
    if (state == nullptr || stack == nullptr) return;
    Vec3 centre;
    v3d_CUtilMat3x3<float> axes;
    BoxQueryShape(centre, axes, false);
    // The length of the box's z column is how far the probe reaches above and below the feet, and
    // so the largest height change it can follow.
    const float h = Vec3{axes.At(0, 2), axes.At(1, 2), axes.At(2, 2)}.GetLength();
    Vec3 start = m_output.t + Vec3{0.0f, 0.0f, h};
    const Vec3 end = m_output.t - Vec3{0.0f, 0.0f, h};
    const v3d_CUtilMemStackFrame frame(*stack);
    nav::CollisionHits hits;
    const nav::CollisionScene scene{*state, *stack};
    const int count = nav::SegmentCollectHits(hits, scene, kFloorKindMask, 0, m_pos->GetId(), start, end);
    if (count == 0) {
        // No floor under the move: it does not happen.
        m_current = m_pos->GetTransf();
        m_output = m_current;
        return;
    }
    // The query leaves the hit point in start, which puts the feet on the floor, whether higher or
    // lower.
    if (start.IsFinite()) m_output.t = start;
    bool tie = false;
    const nav::CollisionHitRecord* best = BestFloor(hits, tie);
    // With ground at 0 and a platform at 0.1, both facing straight up, the normals cannot decide.
    // A probe of 0.01 up and down around the found height meets just the surface there.
    if (tie && start.IsFinite()) {
        // Floors that face up alike (a platform over the ground): the one under the feet.
        nav::CollisionHits under;
        Vec3 top = start + Vec3{0.0f, 0.0f, kFloorTie};
        if (nav::SegmentCollectHits(under, scene, kFloorKindMask, 0, m_pos->GetId(), top,
                                    start - Vec3{0, 0, kFloorTie}) > 0)
            best = BestFloor(under, tie);
    }
    m_floorHit = true;
    m_floorNormal = best->normal;
    const v3d_CEngInst* inst = state->FindInst(best->instId);
    m_floorKind = inst != nullptr ? inst->GetIlkInt() : 0;
    v3d_CEngPos* floor = state->FindPos(best->posId);
    m_floorPos = floor;
    // The baseline from which CommonPreStep measures the floor's movement at the next update.
    m_floorTransf = floor != nullptr ? floor->GetTotalTransf() : Transf{};
}

void NewMotionManager::MoveLimit() {
    const Vec3 m = m_output.t - m_current.t;
    m_motionVector = m;
    const float lm = m.GetLength();
    const float ld = m_displacement.GetLength();
    // The cosine between the wanted and the actual move, 1 when they agree. With no actual move
    // the division gives NaN, which LookModes replaces by 1.
    m_rate = m_displacement.Dot(m) / (ld * lm);
    // A step of 0.1 that also rose by 0.1 measures 0.141 and is scaled back to 0.1, so climbing
    // does not make the character faster. The shorter move ends over another spot, hence the new
    // probe.
    if (lm > ld + kMoveLimitSlack) {
        const Vec3 pulled = m_current.t + m * (ld / lm);
        if (pulled.IsFinite()) m_output.t = pulled;
        FloorProbe();
    }
}

void NewMotionManager::TurnTowardsDirection(const Vec3& direction, float dt) {
    const float cap = GetMotionTuning().turnCap * dt;
    // Measured from m_current, not m_output, so a second call in the same update replaces the
    // first turn instead of adding to it.
    const float turn = std::clamp(SignedHeading(FacingOf(m_current.q), direction), -cap, cap);
    const HeadingQuat turned = m_current.q * HeadingTurn(turn);
    if (turned.IsFinite()) m_output.q = turned;
}

void NewMotionManager::StartTurn(float angle) {
    const bool wasPending = m_turnPending != 0.0f;
    m_turnPending = m_turnTotal = angle;
    // MetaStates plays no turn state for a small turn and just sets the mode's speed.
    m_smallTurn = std::abs(angle) < GetMotionTuning().turnThreshold;
    v3d_CEngMode* mode = m_extraMode.Get();
    // A turn replaced before phase 0.7 keeps the running phase, so the animation does not jump
    // back; a later one starts again from 0.
    if (mode == nullptr || (wasPending && mode->GetPhase() < kTurnRestartPhase)) return;
    mode->JumpPhase(0.0f);
    mode->MarkJump();
    mode->SetTarget(1.0f);
    // -1 means that no speed was requested, and the tuning's value applies.
    mode->SetVel(m_turnVel == -1.0f ? GetMotionTuning().turnVel : m_turnVel);
}

void NewMotionManager::AdvanceTurn() {
    // Looking more than a quarter turn aside starts a turn by itself, provided turning was
    // enabled.
    if (m_turnPending == 0.0f && m_turningEnabled && std::abs(m_lookH) > kPi / 2) StartTurn(m_lookH);
    if (m_turnPending != 0.0f) {
        // Without the mode there is nothing to pace the turn: it is done at once.
        const float p = m_extraMode ? m_extraMode->GetPhase() : 1.0f;
        if (p > 0.0f) {
            // The share due at this phase. For a total of 1, phase 0.25 turns 0.25 and leaves
            // 0.75; phase 0.5 turns another 0.25. At phase 1 it equals what is pending, which
            // becomes exactly zero.
            const float e = std::copysign(std::abs(m_turnPending) - std::abs(m_turnTotal) * (1.0f - p), m_turnTotal);
            // The sign is reversed because look angles run from the wanted direction to the
            // facing.
            const HeadingQuat turned = m_output.q * HeadingTurn(-e);
            if (turned.IsFinite() && std::isfinite(e)) {
                m_output.q = turned;
                m_turnPending -= e;
                m_lookH -= e;
            }
        }
    }
    // Also reached when movement or combat cancelled the turn by zeroing m_turnPending.
    if (m_turnPending == 0.0f && m_turnTotal != 0.0f) {
        // The turn is over.
        m_turningEnabled = false;
        m_turnTotal = 0.0f;
        m_turnVel = -1.0f;
        m_smallTurn = false;
    }
}

void NewMotionManager::Strafe() {
    const Vec3 t = m_combatTarget->GetTotalTransf().t - m_current.t;
    const float a = SignedHeading(m_displacement, t);
    // With sector 0 held, an angle of 30 degrees stays in it, being under 33.75; a fresh choice
    // would take sector 1, whose centre is 15 degrees away.
    const bool keep = SignedHeading(m_velocity, t) != 0.0f && SectorHolds(m_sector, a, kHalfSector + kSectorHysteresis);
    if (!keep) {
        int chosen = -1;
        for (int i = 0; i < 8 && chosen < 0; ++i)
            if (SectorHolds(i, a, kHalfSector)) chosen = i;
        // An angle exactly on a border fits no sector; displacement and direction states then stay
        // as they are.
        if (chosen < 0) return;
        m_sector = chosen;
    }
    // Rows are in sector order and must match kSectorCentre: sector 1 moves 45 degrees to the
    // right of the target direction, so it pairs forward with right.
    static constexpr int MotionStateIndices::*kPairs[8][2] = {
        {&MotionStateIndices::forward, &MotionStateIndices::noX},
        {&MotionStateIndices::forward, &MotionStateIndices::right},
        {&MotionStateIndices::noY, &MotionStateIndices::right},
        {&MotionStateIndices::backwards, &MotionStateIndices::right},
        {&MotionStateIndices::backwards, &MotionStateIndices::noX},
        {&MotionStateIndices::backwards, &MotionStateIndices::left},
        {&MotionStateIndices::noY, &MotionStateIndices::left},
        {&MotionStateIndices::forward, &MotionStateIndices::left},
    };
    const Vec3 along = NormalisedOrZero({t.x, t.y, 0.0f});
    // The step snaps to the sector's centre and keeps its length, so the movement matches the
    // direction states chosen below.
    m_displacement = TurnedBy(along, kSectorCentre[m_sector]) * m_displacement.GetLength();
    m_dirFrontBack = m_states.*kPairs[m_sector][0];
    m_dirSide = m_states.*kPairs[m_sector][1];
}

// --- looking ---------------------------------------------------------------------------------------

namespace {

/// The point the focus offers the player's character to glance at; asking is left out while the
/// focus's look-at is switched off, since asking moves it on to its next object.
bool FocusLookAtPoint(v3d_CUtilVec3<float>& point) {
    focus::FocusFieldManager* focus = focus::FocusFieldManager::GetInstance();
    return focus != nullptr && focus->IsLookAtOn() && focus->GetLookAtPoint(point);
}

}  // namespace

void NewMotionManager::LookAngles(float dt) {
    const MotionTuning& tuning = GetMotionTuning();
    // A rotating input comes first, then a look target, then the focus's point for the player, and
    // otherwise the angles return to zero.
    if (!m_motion.IsAllZero() && !IsIdentity({{0, 0, 0}, m_motion.q})) {
        m_lookH = SignedHeading(FacingOf(m_current.q * m_motion.q), FacingOf(m_current.q));
        m_lookV = 0.0f;
        m_lookStateH = m_states.lookRight;
        m_lookStateV = m_states.notLookV;
        return;
    }
    if (v3d_CEngPos* target = m_lookTarget.Get()) {
        const Vec3 point = target->GetAliasTotalTransf().t;
        // A new look starts at the target itself, so the followed point does not sweep in from an
        // old or zero position.
        if (!m_lookStarted) {
            m_lookFollowed = m_lookPrevious = point;
            m_lookStarted = true;
        }
        nav::PullPointAlong(point, m_lookFollowed, m_lookPrevious, dt, tuning.lookSpring, tuning.lookDamp);
        m_lookPrevious = point;
        AnglesTowards(m_lookFollowed);
        m_lookStateH = m_states.lookLeft;
        m_lookStateV = m_states.lookDown;
        return;
    }
    m_lookStarted = false;
    Vec3 glance;
    if (!m_isNpc && m_lookAtNear && FocusLookAtPoint(glance)) {
        AnglesTowards(glance);
        m_lookStateH = m_states.lookLeft;
        m_lookStateV = m_states.lookDown;
        return;
    }
    m_lookH = m_lookV = 0.0f;
    m_lookStarted = false;
    m_lookFollowed = m_lookPrevious = {0, 0, 0};
    m_lookStateH = m_states.notLookH;
    m_lookStateV = m_states.notLookV;
}

void NewMotionManager::AnglesTowards(const Vec3& point) {
    const Transf origin = m_pos->GetAliasLastTotalTransf();
    const Vec3 dir = point - origin.t;
    m_lookH = SignedHeading(dir, FacingOf(m_current.q));
    const float length = dir.GetLength();
    const float flat = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // The elevation with the sign of dir.z: for (3, 0, 4) it is acos(3 / 5), about 0.93 rad
    // upwards. The clamp keeps rounding from pushing the ratio outside acos's range.
    m_lookV = length > 0.0f ? std::copysign(std::acos(std::clamp(flat / length, -1.0f, 1.0f)), dir.z) : 0.0f;
    if (!std::isfinite(m_lookV)) m_lookV = 0.0f;
    if (!IsZero(m_displacement)) {
        const MotionTuning& tuning = GetMotionTuning();
        const int state = m_retargeting.GetCurrentState();
        // The check for a negative state matters because both indices can be negative, and two
        // absent states would otherwise compare as equal.
        const float cap = state >= 0 && state == m_states.run ? tuning.lookCap : tuning.lookCapSlow;
        m_lookH = std::clamp(m_lookH, -cap, cap);
        m_lookV = std::clamp(m_lookV, -cap, cap);
    }
}

void NewMotionManager::LookModes() {
    const MotionTuning& tuning = GetMotionTuning();
    if (world::ModeManagerDef* modes = m_modeManager.Get()) {
        const float speed = m_retargeting.GetOutputSpeed();
        modes->SetSpeed(m_motion.t.z < 0.0f ? -speed : speed, m_rate > 0.0f ? m_rate : 1.0f);
    }
    const float h = std::clamp(m_lookH, -tuning.lookHorCap, tuning.lookHorCap);
    if (v3d_CEngMode* mode = m_lookHMode.Get()) {
        // Maps the angle to a phase with 0.5 as straight ahead: +lookHorCap gives 0 and
        // -lookHorCap gives 1. The vertical mode below runs the other way, with +lookVerCap at 1.
        mode->SetTarget(0.5f - h / (2.0f * tuning.lookHorCap));
        mode->SetVel(tuning.lookAtVel);
    }
    const float v = std::clamp(m_lookV, -tuning.lookVerCap, tuning.lookVerCap);
    if (v3d_CEngMode* mode = m_lookVMode.Get()) {
        mode->SetTarget(0.5f + v / (2.0f * tuning.lookVerCap));
        mode->SetVel(tuning.lookAtVel);
    }
}

// --- states, commit and reset ----------------------------------------------------------------------

bool NewMotionManager::IsActive(int state) const {
    const zt_CModMetaStateEngine* engine = m_metaStates.Get();
    return state >= 0 && engine != nullptr && engine->IsStateActiveIndex(state);
}

void NewMotionManager::Activate(int state) {
    zt_CModMetaStateEngine* engine = m_metaStates.Get();
    // A negative index stands for an absent state, so callers may pass one unchecked.
    if (state < 0 || engine == nullptr || engine->IsStateActiveIndex(state)) return;
    engine->SetStateActive(state);
}

void NewMotionManager::MetaStates() {
    if (!IsZero(m_displacement)) {
        Activate(m_dirFrontBack);
        Activate(m_dirSide);
    } else {
        // Done before the current state is read below, so a standing character gets the state that
        // follows the reset.
        m_retargeting.Reset();
        m_runCounter = 0;
    }
    const int segment = m_retargeting.GetCurrentState();
    if (m_turnPending == 0.0f) {
        // Counts updates with the run state active; a stop from running needs at least 16 of them,
        // so a brief run ends without it.
        if (IsActive(m_states.run)) ++m_runCounter;
        if (m_retargeting.IsChanged() || segment == -1 || !IsActive(segment)) {
            if (m_states.stopRunning >= 0 && m_runCounter > kStopRunningAfter && segment == m_states.stopped &&
                IsActive(m_states.run)) {
                Activate(m_states.stopRunning);
                // With the counter cleared, the next update can activate the segment itself
                // instead of repeating the stop.
                m_runCounter = 0;
            } else {
                Activate(segment);
            }
        }
    } else if (m_states.turnLeft >= 0 && !m_smallTurn) {
        Activate(m_turnPending < 0.0f ? m_states.turnLeft : m_states.turnRight);
    } else if (v3d_CEngMode* mode = m_extraMode.Get()) {
        mode->SetVel(m_turnVel == -1.0f ? GetMotionTuning().turnVel : m_turnVel);
    }
    LookModes();
    Activate(m_lookStateH);
    Activate(m_lookStateV);
    Activate((m_floorKind & kStairsBit) != 0 ? m_states.slopeStairs : m_states.slopeNormal);
    if (m_states.slopeAscend >= 0) {
        // Without any motion this is NaN; both comparisons then fail and the flat state is chosen.
        const float g = m_motionVector.z / m_motionVector.GetLength();
        Activate(g > kAscend ? m_states.slopeAscend : g < kDescend ? m_states.slopeDescend : m_states.slopeFlat);
    }
}

void NewMotionManager::Commit() {
    // On a walk m_facing is the offset still left to the goal. With 0.2 left, a step of 0.3 is
    // placed on the goal and the walk moves on.
    if (!IsZero(m_facing) && m_displacement.GetLength() > m_facing.GetLength()) {
        // The step would pass the goal: the character stands on it.
        m_output.t = m_current.t + m_facing;
        m_moveTo->Next(m_movementType);
        m_retargeting.Reset();
        Activate(m_retargeting.GetCurrentState());
    }
    // A result that is not finite never reaches the node; the character stays at m_current
    // instead.
    if (!m_output.IsFinite()) m_output = m_current;
    m_pos->SetTransf(m_output);
    m_current = m_output;
}

void NewMotionManager::ResetPerUpdate() {
    m_motion = m_directMotion = {};
    // The velocity comes from the wanted step plus the raw move, so it must be computed before the
    // time and both displacements are cleared. Strafe reads it in the next update.
    const Vec3 moved = m_displacement + m_rawDisplacement;
    const Vec3 velocity = m_time > 0.0f ? moved * (1.0f / m_time) : Vec3{0, 0, 0};
    m_velocity = velocity.IsFinite() ? velocity : Vec3{0, 0, 0};
    m_velocityDir = NormalisedOrZero(m_velocity);
    m_time = 0.0f;
    m_desired = m_displacement = m_rawDisplacement = {0, 0, 0};
    m_facing = {0, 0, 0};
    m_floorHit = false;
    // Read after the states were set, for WallSlide's choice of angle in the next update.
    m_wasMoving = IsActive(m_states.moving);
}

}  // namespace character
