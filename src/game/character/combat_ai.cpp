// The combat AI of a non-player combat control: its decisions when the decision timer runs out, the
// moves it queues and how it walks, retreats and circles round its target.
#include "game/character/combat_control.h"
#include "game/character/motion_manager.h"
#include "platform/random.h"

namespace character {

namespace {

// The test relies on the order of the CombatState values: a state inserted between Idle and
// Injured would count as fighting.
bool InCombat(CombatState state) {
    return state >= CombatState::Idle && state <= CombatState::Injured;
}

}  // namespace

// Repeats beyond one and hits taken beyond two raise v, hits dealt beyond two lower it. With
// effectiveness 0.6, repeats 3, four hits taken and none dealt, v is 2 + 2 = 4 and the chance is 1
// - 0.4 / 4 = 0.9.
float CombatAI::AlertChance(const CombatAIState& s, const CombatAISettings& t) {
    const int v = (s.repeats > 1 ? s.repeats - 1 : 0) - (s.hitsDealt > 2 ? s.hitsDealt - 2 : 0) +
                  (s.hitsTaken > 2 ? s.hitsTaken - 2 : 0);
    // This also keeps zero and negative values of v out of the division below.
    if (v < 1) return t.effectiveness;
    return 1.0f - (1.0f - t.effectiveness) / static_cast<float>(v);
}

// Chooses from the current flags alone, without regard to the previous strategy. An area attack is
// flagged heavy as well, so area has to be tested before heavy.
CombatStrategy CombatAI::DoDecideInIdle(const CombatAIState& s, const CombatAISettings& t) {
    if (!s.alert) {
        const bool draw = CombatRandomUnit() < 0.5f;
        return draw && s.heavy ? CombatStrategy::Defend : CombatStrategy::Idle;
    }
    if (s.attacked && s.inRange) {
        if (!t.canMove) return CombatStrategy::Defend;
        if (s.area) return CombatRandomUnit() < t.aggressiveness ? CombatStrategy::Attack : CombatStrategy::Dodge;
        // Each draw divides what the one before it left over. With aggressiveness 0.4 that makes
        // Attack 40 percent, Dodge 45 and each circling direction 7.5.
        if (s.heavy) {
            if (CombatRandomUnit() < t.aggressiveness) return CombatStrategy::Attack;
            if (CombatRandomUnit() >= 0.25f) return CombatStrategy::Dodge;
            return CombatRandomUnit() < 0.5f ? CombatStrategy::CircleLeft : CombatStrategy::CircleRight;
        }
        return CombatRandomUnit() < 0.25f ? CombatStrategy::Dodge : CombatStrategy::Defend;
    }
    // A fighter that cannot move is treated as if in range, because Advance would get it nowhere.
    if (s.inRange || !t.canMove) {
        if (CombatRandomUnit() < t.aggressiveness) return CombatStrategy::Attack;
        return CombatRandomUnit() < 0.1f && t.canMove ? CombatStrategy::Retreat : CombatStrategy::Idle;
    }
    return CombatRandomUnit() < t.aggressiveness ? CombatStrategy::Advance : CombatStrategy::Idle;
}

void CombatControl::DecisionStep(float dt) {
    // Outside Idle the timer moves by a fixed 0.01 per call, whatever dt is, and nothing is
    // decided. An expiry is kept, so the decision falls in the first Idle step.
    if (m_state != CombatState::Idle) {
        if (m_timerActive && !m_timerExpired) {
            m_timer += m_timerUp ? 0.01f : -0.01f;
            if (!m_timerUp && m_timer <= 0.0f) m_timerExpired = true;
        }
        return;
    }
    if (m_timerActive && !m_timerExpired) {
        m_timer += m_timerUp ? dt : -dt;
        if (!m_timerUp && m_timer <= 0.0f) m_timerExpired = true;
    }
    if (!m_timerExpired) return;
    m_timer = 1.0f;
    m_timerActive = true, m_timerExpired = false, m_timerUp = false;
    Decide();
}

// The previous strategy steers the next one: Advance goes on until an attack is in range, Defend
// holds while the fighter is not alert, and a dodge or circling turns into an attack once in
// range. Distance comes first and overrides them all.
CombatStrategy CombatControl::ChooseByPrevious() const {
    const CombatAIState& s = m_ai;
    if (m_aiSettings.canMove && !s.inRange && s.far) return CombatStrategy::Advance;
    switch (s.strategy) {
        case CombatStrategy::Advance:
            return !s.inRange && m_aiSettings.canMove ? CombatStrategy::Advance
                                                      : CombatAI::DoDecideInIdle(s, m_aiSettings);
        case CombatStrategy::Defend:
            if (!s.alert) return CombatStrategy::Defend;
            if (!s.attacked) return CombatAI::DoDecideInIdle(s, m_aiSettings);
            return CombatRandomUnit() < 0.25f ? CombatStrategy::Dodge : CombatStrategy::Defend;
        case CombatStrategy::Random: return CombatStrategy::Idle;
        case CombatStrategy::CircleLeft:
        case CombatStrategy::CircleRight:
        case CombatStrategy::Dodge:
            return s.inRange ? CombatStrategy::Attack : CombatAI::DoDecideInIdle(s, m_aiSettings);
        case CombatStrategy::Retreat:
        case CombatStrategy::Idle:
        case CombatStrategy::Attack: break;
    }
    return CombatAI::DoDecideInIdle(s, m_aiSettings);
}

// The alert flag must be drawn before ChooseByPrevious, which reads it. Strategies that walk queue
// nothing here; MovementStep carries them out frame by frame.
void CombatControl::Decide() {
    const float chance = CombatAI::AlertChance(m_ai, m_aiSettings);
    m_ai.alert = CombatRandomUnit() < chance;
    m_ai.strategy = ChooseByPrevious();
    switch (m_ai.strategy) {
        case CombatStrategy::Idle:
            if (m_stance != CombatStanceIdle)
                QueueChoice(ChooseMove({CombatStanceIdle, false, false, 0.0f, 0.0f, m_stance}));
            break;
        case CombatStrategy::Defend:
            if (m_stance != CombatStanceDefensive)
                QueueChoice(ChooseMove({CombatStanceDefensive, false, false, 0.0f, 0.0f, m_stance}));
            break;
        case CombatStrategy::Attack:
            // A successful draw passes the real distance and the incoming hit time, so the move
            // must reach and a quicker one is preferred. The zeros in the other request switch
            // both checks off.
            if (CombatRandomUnit() < chance)
                QueueChoice(ChooseMove({0, true, false, TargetDistance(), m_ai.incomingHitTime, m_stance}));
            else
                QueueChoice(ChooseMove({0, true, false, 0.0f, 0.0f, m_stance}));
            break;
        case CombatStrategy::Random:
            if (CombatControl* target = m_target.Get(); target != nullptr && InCombat(target->m_state) && m_inputs)
                if (const AttackInput* entry = m_inputs->RandomEntry()) m_queue.push_back(entry);
            break;
        case CombatStrategy::Dodge:
            QueueChoice(ChooseMove({CombatStanceDefensive, false, true, 0.0f, 0.0f, m_stance}));
            break;
        case CombatStrategy::Advance:
        case CombatStrategy::Retreat:
        case CombatStrategy::CircleLeft:
        case CombatStrategy::CircleRight: break;
    }
}

// Returns 0 for no match, 1 for a match and 2 for a match that lands too late. Against an incoming
// hit time of 0.4, a move hitting at 0.3 gives 1 and one hitting at 0.6 gives 2. A zero time on
// either side counts as in time.
int CombatControl::CountsAs(const AttackInput& e, const MoveRequest& r, const v3d_CUtilTranslQuat<float>& own,
                            const nav::NavVec3f& targetPoint) const {
    if (e.stance != CombatStanceNone && e.stance != r.inputStance) return 0;
    const CombatMove* move = m_weapon->GetMove(e.normalMove);
    if (move == nullptr) return 0;
    if (r.stance != 0 && move->nextStance != r.stance) return 0;
    if (move->IsAttack() != r.attack) return 0;
    if (r.dodge ? !move->IsSideOrBackStep() : (move->moveType == CombatMoveType::Movement && !move->IsForwardStep()))
        return 0;
    if (r.attack && r.distance > 0.0f && !move->ReachTest(own, targetPoint, true)) return 0;
    return r.hitTime == 0.0f || move->attackHitTime == 0.0f || move->attackHitTime <= r.hitTime ? 1 : 2;
}

// Only the current level of the input tree is searched. Without a draw the first match is enough;
// with one, late moves are considered only if no timely move exists.
const AttackInput* CombatControl::ChooseMove(const MoveRequest& r, bool draw) const {
    if (m_inputs == nullptr || !m_weapon) return nullptr;
    v3d_CUtilTranslQuat<float> own{{0, 0, 0}, {0, 0, 0, 0}};
    nav::NavVec3f targetPoint{0, 0, 0};
    if (const CombatControl* target = m_target.Get()) {
        own = GetTransf();
        targetPoint = target->GetTransf().t;
    }
    std::size_t counts[3] = {0, 0, 0};
    const AttackInput* any = nullptr;
    for (const AttackInput& e : m_inputs->entries) {
        const int list = CountsAs(e, r, own, targetPoint);
        ++counts[list];
        if (list != 0 && any == nullptr) any = &e;
    }
    if (!draw || any == nullptr) return any;
    const int list = counts[1] > 0 ? 1 : 2;
    // The divisor cannot be zero, since a match was found. The index counts down on entries of the
    // chosen list alone: a random 7 with three candidates gives 1, the second of them.
    std::size_t index = static_cast<std::size_t>(platform::NextRandom()) % counts[list];
    for (const AttackInput& e : m_inputs->entries)
        if (CountsAs(e, r, own, targetPoint) == list && index-- == 0) return &e;
    return nullptr;
}

bool CombatControl::HasAttackInRange(float distance) const {
    return ChooseMove({0, true, false, distance, 0.0f, CombatStanceIdle}, false) != nullptr;
}

// Descending into the follow-ups makes the next choice continue the chain until TopLevelInputs
// returns to the root.
void CombatControl::QueueChoice(const AttackInput* entry) {
    if (entry == nullptr) return;
    m_queue.push_back(entry);
    m_inputs = &entry->followUps;
}

// Without a target the result is 0, which CountsAs takes as no reach test.
float CombatControl::TargetDistance() const {
    const CombatControl* target = m_target.Get();
    if (target == nullptr) return 0.0f;
    return (target->GetTransf().t - GetTransf().t).GetLength();
}

// Has to run before DecisionStep, so that Decide sees this frame's inRange and far.
void CombatControl::MovementStep(float dt) {
    if (m_state != CombatState::Idle) return;
    CombatControl* target = m_target.Get();
    float distance = 0.0f;
    if (target != nullptr && m_weapon) {
        distance = TargetDistance();
        m_ai.inRange = HasAttackInRange(distance);
        m_ai.far = distance > 5.0f;
    }
    NewMotionManager* motion = m_motion.Get();
    if (motion == nullptr) return;
    // A walk begun by Advance would otherwise carry on under the new strategy.
    if (m_ai.strategy != CombatStrategy::Advance && !motion->GetMoveTo().IsArrived()) motion->GetMoveTo().Stop();
    if (!m_aiSettings.canMove) return;
    const v3d_CUtilQuat<float> still{0.0f, 0.0f, 0.0f, 1.0f};
    switch (m_ai.strategy) {
        case CombatStrategy::Advance: {
            if (target == nullptr || !(distance > 1.0f) || !motion->GetMoveTo().IsArrived()) break;
            if (!m_posObject || !target->m_posObject) break;
            MoveTo& walk = motion->GetMoveTo();
            walk.StartToObject(m_posObject.Get(), target->m_posObject.Get(), 2, FindPathMode::Static);
            // The stopping band depends on the body size: a radius of 0.4 gives 0.6 to 0.8.
            const float radius = motion->GetRadius();
            walk.SetFollow(true);
            walk.SetMinDistance(radius + 0.2f);
            walk.SetMaxDistance(2.0f * radius);
            break;
        }
        // The offset is dt along a local axis, so the speed is one unit per second and the facing
        // stays unchanged.
        case CombatStrategy::Retreat:
            motion->SetDirectMotion({GetTransf().RotateVector({0.0f, -dt, 0.0f}), still});
            break;
        case CombatStrategy::CircleLeft:
            motion->SetDirectMotion({GetTransf().RotateVector({-dt, 0.0f, 0.0f}), still});
            break;
        case CombatStrategy::CircleRight:
            motion->SetDirectMotion({GetTransf().RotateVector({dt, 0.0f, 0.0f}), still});
            break;
        default: break;
    }
}

}  // namespace character
