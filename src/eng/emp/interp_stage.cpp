/*
 * Replays received values along a segment that runs from what is shown (from) to its end (to),
 * with the newest received value (latest, or a mode's clock) waiting behind it. SetPosTransf and
 * SetPosPhysState only store that newest value and link the record into an active list, while
 * AdvanceSimTime only lengthens the time spans. AdvanceLocalTime drives the output: Step moves the
 * segment with Shift, Capture and Blend, then Emit sends the from values of the linked records. A
 * record leaves its list once its values agree, and from then on costs nothing per frame.
 */
#include "eng/emp/interp_stage.h"

#include "eng/emp/transf_interp.h"

namespace {

using Transf = v3d_EngTranslQuatf;

// Equal in all seven floats; a value that is not a number differs from everything.
bool Same(const Transf& a, const Transf& b) {
    return a == b;
}

// Two tests are enough: when both hold, the first and the last are equal too.
bool SameAll(const Transf& a, const Transf& b, const Transf& c) {
    return Same(a, b) && Same(b, c);
}

template <class Record>
Record& RecordOf(v3d_CUtilDListNode& node) {
    return *node.GetOwner<Record>();
}

// Walks a list whose current node may leave it during the visit.
template <class Record, class F>
void ForEach(const v3d_CUtilDList& list, F&& visit) {
    for (v3d_CUtilDListNode* node = list.GetFirst(); node != nullptr;) {
        // The successor is read before the visit because unlinking the current node loses its
        // place in the list. A visitor may therefore unlink its own node, but not the next one.
        v3d_CUtilDListNode* next = node->GetNext();
        visit(RecordOf<Record>(*node));
        node = next;
    }
}

// Emptying the slot drops the table's reference; the record's embedded node leaves the active list
// with it. An id outside the table is ignored.
template <class Record>
void ReleaseRecord(v3d_CUtilPtrArrayBase<Record>& table, int id) {
    if (table.IsValidIdx(id)) table.SetAt(id, nullptr);
}

}  // namespace

// --- records --------------------------------------------------------------------------------------

v3d_CEngEmpInterpRaw* v3d_CEngEmpInterp::FindPos(int id) const {
    // The index check makes an id outside the table give null, just as an empty slot does.
    return m_poss.IsValidIdx(id) ? m_poss.GetAt(id) : nullptr;
}

v3d_CEngEmpInterpPhys* v3d_CEngEmpInterp::FindPhys(int id) const {
    return m_phys.IsValidIdx(id) ? m_phys.GetAt(id) : nullptr;
}

// Keeps the rule that an unlinked position has from, to and latest all equal, so that skipping it
// in Emit loses nothing. A linked one stays until EmitPoss finds the three equal.
void v3d_CEngEmpInterp::QueuePos(v3d_CEngEmpInterpRaw& pos) {
    if (pos.node.IsLinked()) return;
    if (!Same(pos.from, pos.latest) || !Same(pos.to, pos.latest)) m_activePoss.Append(&pos.node);
}

// One differing transform of the two is enough to link the record, since both are sent together.
void v3d_CEngEmpInterp::QueuePhys(v3d_CEngEmpInterpPhys& phys) {
    if (phys.node.IsLinked()) return;
    for (int i = 0; i < 2; ++i) {
        if (!Same(phys.from[i], phys.latest[i]) || !Same(phys.to[i], phys.latest[i])) {
            m_activePhys.Append(&phys.node);
            return;
        }
    }
}

// Must run before a command changes the clock, so that the time up to now is played with the old
// settings. The index operator does the range check that the header promises.
v3d_CEngEmpInterpMode* v3d_CEngEmpInterp::SyncMode(int id) {
    v3d_CEngEmpInterpMode* mode = m_modes[id];
    if (mode == nullptr) return nullptr;
    EngEmp_ModeState& clock = mode->clock;
    const bool active = mode->node.IsLinked();
    // A local mode follows m_localTime, which does not trail, so when it is not being blended both
    // ends are simply its current phase.
    if (EngEmp_ModeState_IsLocal(clock)) {
        EngEmp_ModeState_AdvanceTo(clock, m_localTime);
        if (!active) mode->fromPhase = mode->toPhase = clock.phase;
        return mode;
    }
    // The display has been moving an unlinked mode by itself, so its stored ends are out of date.
    // The clock is walked forward through the display time, the segment's end and the received
    // time, and its phase is noted at the first two; the order matters because the clock is left
    // at the last.
    if (!active) {
        EngEmp_ModeState_AdvanceTo(clock, m_fromTime);
        mode->fromPhase = clock.phase;
        EngEmp_ModeState_AdvanceTo(clock, m_toTime);
        mode->toPhase = clock.phase;
    }
    EngEmp_ModeState_AdvanceTo(clock, m_receivedTime);
    return mode;
}

// Compares phases only. A motion that has just begun still has three equal phases and would be
// unlinked here, which is why SetModeTarget links such a mode itself.
void v3d_CEngEmpInterp::ApplyActivityRule(v3d_CEngEmpInterpMode& mode) {
    if (mode.clock.phase == mode.fromPhase && mode.clock.phase == mode.toPhase) {
        mode.node.Unlink();
    } else if (!mode.node.IsLinked()) {
        m_activeModes.Append(&mode.node);
    }
}

// --- commands -------------------------------------------------------------------------------------

void v3d_CEngEmpInterp::Reset() {
    m_activeModes.Clear();
    m_activePoss.Clear();
    m_activePhys.Clear();
    m_modes.Reset();
    m_poss.Reset();
    m_phys.Reset();
    // m_passedTime restarts together with m_fromTime; otherwise the next Emit would send a large
    // negative time step.
    m_localTime = m_passedTime = m_fromTime = m_toTime = m_receivedTime = 0;
    m_remainingSpan = m_nextSpan = 0;
    v3d_CEngEmpDelegate::Reset();
}

void v3d_CEngEmpInterp::ExecBlock(const v3d_CUtilStr&, const v3d_CUtilStr&, int) {}

// Not passed on: Emit sends the display's own steps instead. Cutting both spans to dt keeps a
// backlog from growing: with spans of 0.3 remaining and 0.25 next, a step of 0.1 leaves 0.1 and
// 0.1 + 0.1 = 0.2. The times themselves are not cut, so the display covers the same simulation
// time in fewer seconds.
void v3d_CEngEmpInterp::AdvanceSimTime(float dt) {
    m_receivedTime += dt;
    if (m_nextSpan > dt) m_nextSpan = dt;
    if (m_remainingSpan > dt) m_remainingSpan = dt;
    m_nextSpan += dt;
}

void v3d_CEngEmpInterp::AdvanceLocalTime(float dt) {
    m_localTime += dt;
    v3d_CEngEmpDelegate::AdvanceLocalTime(dt);
    Step(dt);
}

void v3d_CEngEmpInterp::CreateMode(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    const v3d_CUtilPtr<v3d_CEngEmpInterpMode> mode(new v3d_CEngEmpInterpMode(id));
    m_modes.SetAtGrow(id, mode.Get());
    v3d_CEngEmpDelegate::CreateMode(id, context, name);
}

void v3d_CEngEmpInterp::DestroyMode(int id) {
    ReleaseRecord(m_modes, id);
    v3d_CEngEmpDelegate::DestroyMode(id);
}

// The three setters share one order: synchronise, change the clock, pass the command on, then
// decide whether the phases still need blending.
void v3d_CEngEmpInterp::SetModeEnable(int id, bool on) {
    v3d_CEngEmpInterpMode* mode = SyncMode(id);
    if (mode != nullptr) EngEmp_ModeState_SetEnable(mode->clock, on);
    v3d_CEngEmpDelegate::SetModeEnable(id, on);
    if (mode != nullptr) ApplyActivityRule(*mode);
}

void v3d_CEngEmpInterp::SetModeProperty(int id, int bits) {
    v3d_CEngEmpInterpMode* mode = SyncMode(id);
    if (mode != nullptr) EngEmp_ModeState_SetProperty(mode->clock, bits);
    v3d_CEngEmpDelegate::SetModeProperty(id, bits);
    if (mode != nullptr) ApplyActivityRule(*mode);
}

void v3d_CEngEmpInterp::SetModeVel(int id, float vel) {
    v3d_CEngEmpInterpMode* mode = SyncMode(id);
    if (mode != nullptr) EngEmp_ModeState_SetVel(mode->clock, vel);
    v3d_CEngEmpDelegate::SetModeVel(id, vel);
    if (mode != nullptr) ApplyActivityRule(*mode);
}

// With a record the jump is not passed on at once; the mode is linked if its phases now differ,
// and the display reaches the new phase by blending.
void v3d_CEngEmpInterp::JumpModePhase(int id, float phase) {
    v3d_CEngEmpInterpMode* mode = SyncMode(id);
    if (mode == nullptr) return v3d_CEngEmpDelegate::JumpModePhase(id, phase);
    EngEmp_ModeState_Jump(mode->clock, phase);
    ApplyActivityRule(*mode);
}

void v3d_CEngEmpInterp::MarkModeJump(int id) {
    v3d_CEngEmpInterpMode* mode = SyncMode(id);
    if (mode == nullptr) return v3d_CEngEmpDelegate::MarkModeJump(id);
    EngEmp_ModeState_MarkJump(mode->clock);
    // A mode still being blended is brought to its newest phase first, so that the display has
    // that phase before it hears of the jump. No blend is left, hence the unlink at the end.
    if (mode->node.IsLinked()) {
        mode->fromPhase = mode->toPhase = mode->clock.phase;
        v3d_CEngEmpDelegate::JumpModePhase(id, mode->clock.phase);
    }
    v3d_CEngEmpDelegate::MarkModeJump(id);
    mode->node.Unlink();
}

void v3d_CEngEmpInterp::SetModeTarget(int id, float target, float phase) {
    v3d_CEngEmpInterpMode* mode = SyncMode(id);
    if (mode == nullptr) return v3d_CEngEmpDelegate::SetModeTarget(id, target, phase);
    // The command is held back here; EmitModes sends the target once the display has reached the
    // time at which the motion starts.
    if (!EngEmp_ModeState_IsLocal(mode->clock)) {
        EngEmp_ModeState_SetTarget(mode->clock, target, phase);
        if (!mode->node.IsLinked()) m_activeModes.Append(&mode->node);
        return;
    }
    // A mode on the local clock runs on the display's own clock: the display simulation moves it.
    mode->clock.phase = mode->toPhase = mode->fromPhase;
    EngEmp_ModeState_SetTarget(mode->clock, target, phase);
    mode->node.Unlink();
    v3d_CEngEmpDelegate::SetModeTarget(id, target, phase);
}

void v3d_CEngEmpInterp::CreatePos(int id, int incarn, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    const v3d_CUtilPtr<v3d_CEngEmpInterpRaw> pos(new v3d_CEngEmpInterpRaw(id));
    m_poss.SetAtGrow(id, pos.Get());
    // Linked directly because QueuePos would see three equal zero transforms and skip it. The next
    // Emit sends the zero transform once and unlinks the record unless a value has arrived.
    m_activePoss.Append(&pos->node);
    v3d_CEngEmpDelegate::CreatePos(id, incarn, context, name);
}

void v3d_CEngEmpInterp::DestroyPos(int id) {
    ReleaseRecord(m_poss, id);
    // The physics record is keyed by the same id and must not outlive its position.
    ReleaseRecord(m_phys, id);
    v3d_CEngEmpDelegate::DestroyPos(id);
}

void v3d_CEngEmpInterp::SetPosTransf(int id, const Transf& transf) {
    v3d_CEngEmpInterpRaw* pos = FindPos(id);
    if (pos == nullptr) return;
    // The raw value is kept beside the combined one so that SetPosOffset can recompute latest
    // without waiting for another transform.
    pos->received = transf;
    pos->latest = transf.Concat(pos->offset);
    QueuePos(*pos);
}

// Only a linked position has a change to hide; an unlinked one already shows its newest value, and
// just the count goes out. The transform is sent before the count.
void v3d_CEngEmpInterp::IncPosJumpCount(int id) {
    if (v3d_CEngEmpInterpRaw* pos = FindPos(id); pos != nullptr && pos->node.IsLinked()) {
        pos->latest = pos->received.Concat(pos->offset);
        pos->from = pos->to = Transf{};
        v3d_CEngEmpDelegate::SetPosTransf(id, pos->from);
    }
    if (v3d_CEngEmpInterpPhys* phys = FindPhys(id); phys != nullptr && phys->node.IsLinked()) {
        // Physics states get no zero phase: both ends take the newest value, which is sent at
        // once.
        for (int i = 0; i < 2; ++i) phys->from[i] = phys->to[i] = phys->latest[i];
        v3d_CEngEmpDelegate::SetPosPhysState(id, phys->latest[0], phys->latest[1]);
    }
    v3d_CEngEmpDelegate::IncPosJumpCount(id);
}

void v3d_CEngEmpInterp::SetPosPhys(int id, const v3d_CUtilStr& phys) {
    // Physics belongs to a position: without one there is nothing to keep, and the store behind refuses.
    if (FindPos(id) != nullptr) {
        if (phys.IsEmpty()) {
            ReleaseRecord(m_phys, id);
        } else {
            // A non-empty name always starts a fresh record, even over an existing one, and links
            // it so that its zero states are sent at the next Emit.
            const v3d_CUtilPtr<v3d_CEngEmpInterpPhys> record(new v3d_CEngEmpInterpPhys(id));
            m_phys.SetAtGrow(id, record.Get());
            m_activePhys.Append(&record->node);
        }
    }
    v3d_CEngEmpDelegate::SetPosPhys(id, phys);
}

void v3d_CEngEmpInterp::SetPosPhysState(int id, const Transf& a, const Transf& b) {
    v3d_CEngEmpInterpPhys* phys = FindPhys(id);
    if (phys == nullptr) return;
    phys->latest[0] = a;
    phys->latest[1] = b;
    QueuePhys(*phys);
}

// With a delay of 0.1, an elapsed time of 0.05 becomes 0, while 0.3 and negative values pass
// unchanged. The remaining time is never adjusted.
void v3d_CEngEmpInterp::PlaySound(int id, float elapsed, float remaining) {
    // A sound started within the delay would otherwise skip what the display has not yet reached.
    if (elapsed >= 0 && elapsed <= GetDelay()) elapsed = 0;
    v3d_CEngEmpDelegate::PlaySound(id, elapsed, remaining);
}

// --- client operations ----------------------------------------------------------------------------

void v3d_CEngEmpInterp::Snap() {
    // Capture has to come first: it brings the newest values into to, and Shift then copies them
    // into from.
    Capture();
    Shift();
    Emit();
}

Transf v3d_CEngEmpInterp::GetPosOffset(int id) const {
    const v3d_CEngEmpInterpRaw* pos = FindPos(id);
    return pos != nullptr ? pos->offset : Transf{};
}

// Moves latest only, so the shown position drifts to the new offset through the normal blend.
void v3d_CEngEmpInterp::SetPosOffset(int id, const Transf& offset) {
    v3d_CEngEmpInterpRaw* pos = FindPos(id);
    if (pos == nullptr) return;
    pos->offset = offset;
    pos->latest = pos->received.Concat(offset);
    QueuePos(*pos);
}

// The counterpart of SetPosOffset: the shown ends move at once, and latest stays. Unless latest
// has been moved to match, the correction fades as later segments take their end from it.
void v3d_CEngEmpInterp::CorrectPos(int id, const Transf& correction) {
    v3d_CEngEmpInterpRaw* pos = FindPos(id);
    if (pos == nullptr) return;
    pos->from = pos->from.Concat(correction);
    pos->to = pos->to.Concat(correction);
    v3d_CEngEmpDelegate::SetPosTransf(id, pos->from);
    QueuePos(*pos);
}

// --- display time ---------------------------------------------------------------------------------

void v3d_CEngEmpInterp::Step(float dt) {
    // Written as a negated test so that a NaN step is dropped along with zero and negative ones.
    if (!(dt > 0)) return;
    // The step ends inside the current segment. The fraction is taken of what is left, because
    // from itself moves: with 0.1 left, two steps of 0.025 give 0.25 and then 1/3, which puts from
    // at 0.25 and 0.5 of the way.
    if (m_remainingSpan > dt) {
        Blend(dt / m_remainingSpan);
        m_remainingSpan -= dt;
    } else if (const float rest = dt - m_remainingSpan; m_nextSpan > rest) {
        // The step runs into the next segment. Shift must precede Capture so that the old end
        // becomes the new start. With 0.02 remaining, 0.1 next and a step of 0.03, the rest is
        // 0.01, the blend 0.1 and the new remaining span 0.09.
        Shift();
        Capture();
        Blend(rest / m_nextSpan);
        m_remainingSpan = m_nextSpan - rest;
        m_nextSpan = 0;
    } else {
        // The step uses up both spans, so both ends land on the newest values; the reversed order
        // is what skips the blend.
        Capture();
        Shift();
        m_remainingSpan = m_nextSpan = 0;
    }
    Emit();
}

void v3d_CEngEmpInterp::Capture() {
    m_toTime = m_receivedTime;
    ForEach<v3d_CEngEmpInterpMode>(m_activeModes, [&](v3d_CEngEmpInterpMode& mode) {
        EngEmp_ModeState& clock = mode.clock;
        // Received steps do not touch the clocks, so a motion the display has not yet reached is
        // brought up to date here. A clock at or behind m_fromTime is left alone: EmitModes can
        // hand that motion over.
        if (!EngEmp_ModeState_IsLocal(clock) && m_fromTime < clock.time && clock.time < m_receivedTime) {
            EngEmp_ModeState_AdvanceTo(clock, m_receivedTime);
        }
        mode.toPhase = clock.phase;
    });
    ForEach<v3d_CEngEmpInterpRaw>(m_activePoss, [](v3d_CEngEmpInterpRaw& pos) { pos.to = pos.latest; });
    ForEach<v3d_CEngEmpInterpPhys>(m_activePhys, [](v3d_CEngEmpInterpPhys& phys) {
        phys.to[0] = phys.latest[0];
        phys.to[1] = phys.latest[1];
    });
}

void v3d_CEngEmpInterp::Shift() {
    m_fromTime = m_toTime;
    ForEach<v3d_CEngEmpInterpMode>(m_activeModes, [](v3d_CEngEmpInterpMode& mode) { mode.fromPhase = mode.toPhase; });
    ForEach<v3d_CEngEmpInterpRaw>(m_activePoss, [](v3d_CEngEmpInterpRaw& pos) { pos.from = pos.to; });
    ForEach<v3d_CEngEmpInterpPhys>(m_activePhys, [](v3d_CEngEmpInterpPhys& phys) {
        phys.from[0] = phys.to[0];
        phys.from[1] = phys.to[1];
    });
}

// Only the from side moves; the end stays put for the following steps.
void v3d_CEngEmpInterp::Blend(float f) {
    m_fromTime += (m_toTime - m_fromTime) * f;
    ForEach<v3d_CEngEmpInterpMode>(m_activeModes, [f](v3d_CEngEmpInterpMode& mode) {
        mode.fromPhase = EngEmp_ModeState_Interpolate(mode.fromPhase, mode.toPhase, mode.clock.bits, f);
    });
    ForEach<v3d_CEngEmpInterpRaw>(
        m_activePoss, [f](v3d_CEngEmpInterpRaw& pos) { pos.from = EngEmp_InterpolateTransf(pos.from, pos.to, f); });
    ForEach<v3d_CEngEmpInterpPhys>(m_activePhys, [f](v3d_CEngEmpInterpPhys& phys) {
        for (int i = 0; i < 2; ++i) phys.from[i] = EngEmp_InterpolateTransf(phys.from[i], phys.to[i], f);
    });
}

void v3d_CEngEmpInterp::Emit() {
    const float dt = static_cast<float>(m_fromTime - m_passedTime);
    m_passedTime = m_fromTime;
    // Time goes out before the phases and targets, so that the display does not apply this step to
    // a motion it is only now being given.
    v3d_CEngEmpDelegate::AdvanceSimTime(dt);
    EmitModes();
    EmitPoss();
    EmitPhys();
}

void v3d_CEngEmpInterp::EmitModes() {
    ForEach<v3d_CEngEmpInterpMode>(m_activeModes, [&](v3d_CEngEmpInterpMode& mode) {
        EngEmp_ModeState& clock = mode.clock;
        const bool local = EngEmp_ModeState_IsLocal(clock);
        const bool changing = !(mode.fromPhase == mode.toPhase) || !(mode.toPhase == clock.phase);
        // Equal phases do not mean rest: a motion whose start still lies ahead of the display time
        // must stay linked until the display gets there.
        const bool moving = !local && clock.target != clock.phase && clock.time > m_fromTime;
        if (changing || moving) {
            v3d_CEngEmpDelegate::JumpModePhase(mode.id, mode.fromPhase);
            return;
        }
        // The display has caught up: its simulation continues any motion by itself.
        mode.node.Unlink();
        if (!local) {
            // Brings the clock to the display time, so that the phase and target handed over match
            // the moment shown. A local clock runs on local time and is left as it is.
            EngEmp_ModeState_AdvanceTo(clock, m_fromTime);
            mode.fromPhase = mode.toPhase = clock.phase;
        }
        v3d_CEngEmpDelegate::JumpModePhase(mode.id, mode.fromPhase);
        if (clock.target != clock.phase) v3d_CEngEmpDelegate::SetModeTarget(mode.id, clock.target, clock.phase);
    });
}

void v3d_CEngEmpInterp::EmitPoss() {
    ForEach<v3d_CEngEmpInterpRaw>(m_activePoss, [&](v3d_CEngEmpInterpRaw& pos) {
        // Sent before the test, so that the final value also goes out before the position leaves
        // the list.
        v3d_CEngEmpDelegate::SetPosTransf(pos.id, pos.from);
        if (SameAll(pos.from, pos.to, pos.latest)) pos.node.Unlink();
    });
}

void v3d_CEngEmpInterp::EmitPhys() {
    ForEach<v3d_CEngEmpInterpPhys>(m_activePhys, [&](v3d_CEngEmpInterpPhys& phys) {
        v3d_CEngEmpDelegate::SetPosPhysState(phys.id, phys.from[0], phys.from[1]);
        // Both transforms must have settled, since they share one node.
        if (SameAll(phys.from[0], phys.to[0], phys.latest[0]) && SameAll(phys.from[1], phys.to[1], phys.latest[1])) {
            phys.node.Unlink();
        }
    });
}
