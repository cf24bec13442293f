/*
 * Keeps the modes and positions that commands describe and works out world transforms on demand. A
 * change marks a position stale and notifies its observers, among them the links of dependent
 * positions, so staleness runs down the tree at once while evaluation later pulls values from the
 * parents. Observers are one-shot, and Register attaches them again. A moving mode hangs on its
 * clock's list and wakes the positions that use it when that clock advances. A physics step feeds
 * evaluated positions to the bodies, then publishes the transforms of those that moved.
 */
#include "eng/emp/sim_stage.h"

#include <typeinfo>
#include <vector>

#include "util/cont/range_error.h"

using Transf = v3d_EngTranslQuatf;

// Notices pass through in two stages: the clock's list calls the mode's own observer, and
// OnModeClock then calls whoever watches the mode. The mode is thus attached to a clock once,
// however many positions use it.
struct v3d_CEngEmpSim::Mode : v3d_CUtilPtrBase {
    Mode(v3d_CEngEmpSim* sim, int modeId) : id(modeId), clock(sim, &v3d_CEngEmpSim::OnModeClock, modeId) {}

    int id;
    EngEmp_ModeState state;
    /// Attached to the clock the mode runs on while it moves.
    v3d_CEngEmpNotifyObjInt<v3d_CEngEmpSim> clock;
    v3d_CUtilNotifyMgr observers;
};

// A parent or mode slot of a position: the linked id and the observer through which the linked
// object invalidates the position.
struct v3d_CEngEmpSim::Link : v3d_CUtilPtrBase {
    // The observer carries the id of the position that owns the slot, not the linked id, because
    // the owner is what goes stale. Replacing or removing a link destroys its observer, which
    // takes it off the linked object's list.
    Link(v3d_CEngEmpSim* sim, int posId, int linked)
        : linkedId(linked), observer(sim, &v3d_CEngEmpSim::InvalidatePos, posId) {}

    int linkedId;
    v3d_CEngEmpNotifyObjInt<v3d_CEngEmpSim> observer;
};

// Its mere presence, even without a body, makes WorldOf answer with the body's transforms instead
// of the computed ones and stops Invalidate from notifying further down.
struct v3d_CEngEmpSim::Phys : v3d_CUtilPtrBase {
    explicit Phys(int posId) { node.SetOwnerId(posId); }

    Transf a{};
    Transf b{};
    // Empty until a step first reports the body as moved; a position can therefore be valid and
    // still have nothing here.
    v3d_CUtilArray<Transf> transfs;
    // 0 stands for no shape, and likewise for no body below; DropBody puts both back to 0.
    int shapeId = 0;
    int bodyId = 0;
    /// In the stage's physics list; its owner value is the position id.
    v3d_CUtilDListNode node;
};

// Inputs, links and the cached result of one position. The record is found again by id in each
// callback, so no observer holds a pointer to it.
struct v3d_CEngEmpSim::Pos : v3d_CUtilPtrBase {
    Pos(v3d_CEngEmpSim* sim, int posId, const v3d_CUtilStr& from)
        : id(posId), context(from), defObserver(sim, &v3d_CEngEmpSim::InvalidatePos, posId) {}

    int id;
    int alias = 0;
    v3d_CUtilStr context;
    int posGenId = 0;
    v3d_CUtilPtr<v3d_CEngPosGenDef> posGen;
    v3d_CEngEmpNotifyObjInt<v3d_CEngEmpSim> defObserver;
    /// Owned by the generator, kept from one evaluation to the next.
    v3d_CUtilPtr<v3d_CCompObj> genState;
    bool enable = false;
    bool inputsComplete = false;
    // Says that the cached result is current, not that it is usable: a failed evaluation is
    // remembered as well and not repeated until something invalidates the position.
    bool evaluated = false;
    // Invalidate leaves this flag and the world transforms alone, so GetPosLastTotalTransf can
    // still give the previous result.
    bool valid = false;
    /// The observers of the parents and modes are attached.
    bool registered = false;
    v3d_CUtilArray<int> switches;
    // The inputs of the last evaluation.
    v3d_CUtilArray<float> phases;
    // The transforms of the parents laid end to end in slot order; a parent with three transforms
    // takes three entries.
    v3d_CUtilArray<Transf> parentTransfs;
    v3d_CUtilArray<int> parentStarts;
    v3d_CUtilArray<int> parentCounts;
    Transf local{};
    /// The result of the last evaluation.
    v3d_CUtilArray<Transf> world;
    v3d_CUtilPtrArrayBase<Link> parents;
    v3d_CUtilPtrArrayBase<Link> modes;
    v3d_CUtilNotifyMgr observers;
    int modelId = 0;
    v3d_CUtilPtr<Phys> phys;
};

namespace {

// The memory stack frame in which a generator's output lives until it is copied out.
class StackFrame {
public:
    // Ends the frame on every way out of the scope, an exception from a generator included. A copy
    // would end the same frame twice, hence the deleted copy operations.
    explicit StackFrame(v3d_CUtilMemStack& stack) : m_stack(stack) { m_stack.BeginFrame(); }
    StackFrame(const StackFrame&) = delete;
    StackFrame& operator=(const StackFrame&) = delete;
    ~StackFrame() { m_stack.EndFrame(); }

private:
    v3d_CUtilMemStack& m_stack;
};

// Rejects a negative count before the record is touched or the command passed on. The flag chooses
// the report of a pointer array or of a plain int array.
void RequireCount(int n, int count, bool pointers) {
    if (n >= 0) return;
    if (pointers) v3d_UtilPtrArrayThrowOutOfRange("SetCount", count, n);
    v3d_UtilArrayThrowOutOfRange(typeid(int), "SetCount", count, n);
}

}  // namespace

v3d_CEngEmpSim::v3d_CEngEmpSim(v3d_CUtilMsgHandler* handler, v3d_CUtilMemStack* memStack,
                               v3d_CEngEmpPosGenDefMgr* posGens, v3d_CEngEmpModelDefMgr* models,
                               v3d_CEngPhysFactory* physFactory, Config config)
    : m_handler(handler), m_memStack(memStack), m_posGens(posGens), m_models(models), m_config(config) {
    // Without a factory there is no physics world; the clocks still run and the blocks that need a
    // world are skipped.
    if (physFactory != nullptr) m_phys = physFactory->CreateWorld({});
}

v3d_CEngEmpSim::~v3d_CEngEmpSim() {
    // Records go before the clock lists, so that their observers leave lists that still exist.
    m_positions.Reset();
    m_modes.Reset();
}

// ---- lookups

v3d_CEngEmpSim::Mode* v3d_CEngEmpSim::FindMode(int id) const {
    // A bad id and an empty slot both give null, which suits callbacks and readers whose object
    // may be gone.
    return m_modes.IsValidIdx(id) ? m_modes.GetAt(id) : nullptr;
}

v3d_CEngEmpSim::Pos* v3d_CEngEmpSim::FindPos(int id) const {
    return m_positions.IsValidIdx(id) ? m_positions.GetAt(id) : nullptr;
}

v3d_CEngEmpSim::Mode* v3d_CEngEmpSim::CommandedMode(int id) const {
    // Indexes the array directly, without the IsValidIdx test that FindMode makes first. An empty
    // slot still gives null, so callers test the result.
    return m_modes[id];
}

v3d_CEngEmpSim::Pos* v3d_CEngEmpSim::CommandedPos(int id) const {
    return m_positions[id];
}

// ---- clocks and the whole state

void v3d_CEngEmpSim::Reset() {
    m_simTime = 0;
    m_localTime = 0;
    // Bodies and shapes live in the physics world and are known only through the ids in these
    // records, so they are released before the records go.
    for (const v3d_CUtilPtr<Pos>& pos : m_positions)
        if (pos) DropBody(*pos);
    m_positions.Reset();
    m_modes.Reset();
    // GetPosTotalTransf consults this cache before it looks for the position; an entry left behind
    // would answer for an object that no longer exists.
    m_firstWorld.Clear();
    v3d_CEngEmpDelegate::Reset();
}

void v3d_CEngEmpSim::AdvanceSimTime(float dt) {
    v3d_CEngEmpDelegate::AdvanceSimTime(dt);
    m_simTime += dt;
    // Comes after the clock has moved, so an observer that reads a mode from its callback gets the
    // phase at the new time.
    m_simClockObservers.NotifyAll();
    // The flag selects the one clock command that drives physics and local time. When it is set,
    // AdvanceLocalTime is only passed on and leaves m_localTime alone.
    if (m_config.localFollowsSim) PhysicsStep(dt);
}

void v3d_CEngEmpSim::AdvanceLocalTime(float dt) {
    v3d_CEngEmpDelegate::AdvanceLocalTime(dt);
    if (!m_config.localFollowsSim) PhysicsStep(dt);
}

// ---- modes

void v3d_CEngEmpSim::CreateMode(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    m_modes.SetAtGrow(id, new Mode(this, id));
    v3d_CEngEmpDelegate::CreateMode(id, context, name);
}

void v3d_CEngEmpSim::DestroyMode(int id) {
    m_modes.SetAt(id, nullptr);
    v3d_CEngEmpDelegate::DestroyMode(id);
}

void v3d_CEngEmpSim::UpdateMode(Mode& mode) {
    EngEmp_ModeState_Update(mode.state, m_simTime, m_localTime);
}

// Updating first lets the time so far run under the old settings: at velocity 1 for 2 s and then
// set to 3, the phase first advances by 2. Observers are called last, so they see the changed
// state. They are detached by the call, and a position that evaluates again comes back through
// AddModeNotify, which also attaches the mode to its clock if it now moves.
template <class Operation>
void v3d_CEngEmpSim::ChangeMode(int id, Operation operation) {
    if (Mode* mode = CommandedMode(id)) {
        UpdateMode(*mode);
        operation(mode->state);
        mode->observers.NotifyAll();
    }
}

void v3d_CEngEmpSim::SetModeEnable(int id, bool on) {
    ChangeMode(id, [&](EngEmp_ModeState& m) { EngEmp_ModeState_SetEnable(m, on); });
    v3d_CEngEmpDelegate::SetModeEnable(id, on);
}

void v3d_CEngEmpSim::SetModeProperty(int id, int bits) {
    ChangeMode(id, [&](EngEmp_ModeState& m) { EngEmp_ModeState_SetProperty(m, bits); });
    v3d_CEngEmpDelegate::SetModeProperty(id, bits);
}

void v3d_CEngEmpSim::JumpModePhase(int id, float phase) {
    ChangeMode(id, [&](EngEmp_ModeState& m) { EngEmp_ModeState_Jump(m, phase); });
    v3d_CEngEmpDelegate::JumpModePhase(id, phase);
}

void v3d_CEngEmpSim::MarkModeJump(int id) {
    ChangeMode(id, [&](EngEmp_ModeState& m) { EngEmp_ModeState_MarkJump(m); });
    v3d_CEngEmpDelegate::MarkModeJump(id);
}

void v3d_CEngEmpSim::SetModeVel(int id, float vel) {
    ChangeMode(id, [&](EngEmp_ModeState& m) { EngEmp_ModeState_SetVel(m, vel); });
    v3d_CEngEmpDelegate::SetModeVel(id, vel);
}

// Calls no observer: the positions hear of the motion through the clock.
void v3d_CEngEmpSim::SetModeTarget(int id, float target, float phase) {
    if (Mode* mode = CommandedMode(id)) {
        UpdateMode(*mode);
        EngEmp_ModeState_SetTarget(mode->state, target, phase);
        // The mode's observers have not been used up here, so nobody would register again; the
        // mode has to be put on its clock directly.
        AttachClock(*mode);
    }
    v3d_CEngEmpDelegate::SetModeTarget(id, target, phase);
}

void v3d_CEngEmpSim::AttachClock(Mode& mode) {
    UpdateMode(mode);
    // A resting mode stays off the list and costs nothing per tick. A mode that has reached its
    // target drops out the same way, since each tick detaches it and only a moving one is attached
    // again.
    if (!EngEmp_ModeState_IsMoving(mode.state)) return;
    v3d_CUtilNotifyMgr& clock = EngEmp_ModeState_IsLocal(mode.state) ? m_localClockObservers : m_simClockObservers;
    if (!clock.IsAttached(&mode.clock)) clock.Attach(&mode.clock);
}

// Does not attach the mode again. That happens when somebody asks for the next notice, so a mode
// that nobody reads falls silent after one tick.
void v3d_CEngEmpSim::OnModeClock(int modeId) {
    if (Mode* mode = FindMode(modeId)) mode->observers.NotifyAll();
}

// ---- positions

void v3d_CEngEmpSim::CreatePos(int id, int incarn, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    m_positions.SetAtGrow(id, new Pos(this, id, context));
    // The id may have belonged to an earlier position whose cached transform must not answer for
    // the new one.
    ForgetFirstWorld(id);
    v3d_CEngEmpDelegate::CreatePos(id, incarn, context, name);
}

void v3d_CEngEmpSim::DestroyPos(int id) {
    if (Pos* pos = FindPos(id)) DropBody(*pos);
    m_positions.SetAt(id, nullptr);
    ForgetFirstWorld(id);
    v3d_CEngEmpDelegate::DestroyPos(id);
}

void v3d_CEngEmpSim::SetPosEnable(int id, bool on) {
    Pos* pos = CommandedPos(id);
    // Setting the value it already has skips the invalidation, which would otherwise make
    // everything below the position evaluate again.
    if (pos != nullptr && pos->enable != on) {
        pos->enable = on;
        Invalidate(*pos);
    }
    v3d_CEngEmpDelegate::SetPosEnable(id, on);
}

void v3d_CEngEmpSim::SetPosPosGen(int id, int posGenId) {
    Pos* pos = CommandedPos(id);
    if (pos != nullptr && pos->posGenId != posGenId) {
        // The one observer serves whichever definition is current; it must leave the old one, or
        // changes there would go on invalidating this position.
        pos->defObserver.Detach();
        pos->posGen = nullptr;
        // The state was built by the old generator and means nothing to another, so the new one
        // starts without any.
        pos->genState = nullptr;
        pos->posGenId = posGenId;
        // An id of 0 or less means no generator; Evaluate then combines the local transform with
        // those of the parents.
        if (posGenId > 0 && m_posGens) pos->posGen = m_posGens->GetAt(posGenId);
        if (pos->posGen) pos->posGen->AddNotify(&pos->defObserver);
        Invalidate(*pos);
    }
    v3d_CEngEmpDelegate::SetPosPosGen(id, posGenId);
}

void v3d_CEngEmpSim::SetPosTransf(int id, const v3d_EngTranslQuatf& transf) {
    Pos* pos = CommandedPos(id);
    if (pos != nullptr && !(pos->local == transf)) {
        pos->local = transf;
        Invalidate(*pos);
    }
    v3d_CEngEmpDelegate::SetPosTransf(id, transf);
}

void v3d_CEngEmpSim::SetLinkCount(int id, int n, bool parents) {
    if (Pos* pos = CommandedPos(id)) {
        v3d_CUtilPtrArrayBase<Link>& links = parents ? pos->parents : pos->modes;
        RequireCount(n, links.GetCount(), true);
        if (links.GetCount() != n) {
            links.SetCount(n);
            Invalidate(*pos);
        }
    }
}

void v3d_CEngEmpSim::SetLinkAt(int id, int index, int linkedId, bool parents) {
    if (Pos* pos = CommandedPos(id)) {
        v3d_CUtilPtrArrayBase<Link>& links = parents ? pos->parents : pos->modes;
        // A linked id of 0 or less leaves the slot empty, which GatherInputs reads as phase 0 or a
        // default transform rather than as a failure. A new link is not yet attached to anything;
        // the Invalidate that follows clears the registered flag, so the next Register attaches
        // it.
        links.SetAtGrow(index, linkedId > 0 ? new Link(this, id, linkedId) : nullptr);
        Invalidate(*pos);
    }
}

void v3d_CEngEmpSim::SetPosParentCount(int id, int n) {
    SetLinkCount(id, n, true);
    v3d_CEngEmpDelegate::SetPosParentCount(id, n);
}

void v3d_CEngEmpSim::SetPosParentAt(int id, int index, int posId) {
    SetLinkAt(id, index, posId, true);
    v3d_CEngEmpDelegate::SetPosParentAt(id, index, posId);
}

void v3d_CEngEmpSim::SetPosModeCount(int id, int n) {
    SetLinkCount(id, n, false);
    v3d_CEngEmpDelegate::SetPosModeCount(id, n);
}

void v3d_CEngEmpSim::SetPosModeAt(int id, int index, int modeId) {
    SetLinkAt(id, index, modeId, false);
    v3d_CEngEmpDelegate::SetPosModeAt(id, index, modeId);
}

void v3d_CEngEmpSim::SetPosSwitchCount(int id, int n) {
    if (Pos* pos = CommandedPos(id)) {
        RequireCount(n, pos->switches.GetCount(), false);
        pos->switches.SetCount(n);
        Invalidate(*pos);
    }
    v3d_CEngEmpDelegate::SetPosSwitchCount(id, n);
}

void v3d_CEngEmpSim::SetPosSwitchAt(int id, int index, int value) {
    if (Pos* pos = CommandedPos(id)) {
        pos->switches.SetAtGrow(index, value);
        Invalidate(*pos);
    }
    v3d_CEngEmpDelegate::SetPosSwitchAt(id, index, value);
}

void v3d_CEngEmpSim::SetPosModel(int id, int modelId) {
    // Only stored: the model is read when SetPosPhys builds a body, so a later change does not
    // alter the shape of an existing one.
    if (Pos* pos = CommandedPos(id)) pos->modelId = modelId;
    v3d_CEngEmpDelegate::SetPosModel(id, modelId);
}

void v3d_CEngEmpSim::SetPosPhys(int id, const v3d_CUtilStr& phys) {
    Pos* pos = CommandedPos(id);
    if (pos != nullptr) {
        // The old body goes first, since the ids of its body and shape are lost when the physics
        // record is replaced.
        DropBody(*pos);
        // An empty name keeps the physics state, now without body: its transforms stay the world's.
        if (!phys.IsEmpty()) {
            pos->phys = new Phys(id);
            ForgetFirstWorld(id);
            // Works out the transform at which the body starts, from the same inputs as for a
            // position without physics.
            Evaluate(*pos);
            if (m_phys) {
                v3d_CEngModelDef* model = m_models ? m_models->GetAt(pos->modelId) : nullptr;
                bool large = false;
                if (model != nullptr) {
                    pos->phys->shapeId = model->AddCollisionShape(*m_phys);
                    v3d_EngVec3f centre, halfExtents;
                    model->GetBound(centre, halfExtents, {}, m_config.finalData);
                    // Measures the half diagonal, and strictly: half extents (6, 8, 0) give
                    // exactly 10 and do not count as large, (6, 8, 1) do.
                    large = halfExtents.GetLength() > 10.0f;
                }
                pos->phys->bodyId = m_phys->CreateBody(id, pos->phys->shapeId, large);
                // The body starts at the first computed transform, or at the default one when the
                // position is invalid or its generator made none.
                m_phys->SetBodyState(pos->phys->bodyId, pos->world.IsEmpty() ? Transf{} : pos->world[0], Transf{});
            }
            // Called directly because Invalidate no longer notifies once the position has physics,
            // yet its dependents must learn that their source has changed.
            pos->observers.NotifyAll();
        }
    }
    v3d_CEngEmpDelegate::SetPosPhys(id, phys);
}

void v3d_CEngEmpSim::SetPosPhysState(int id, const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) {
    Pos* pos = CommandedPos(id);
    if (pos != nullptr && pos->phys) {
        // Kept even when there is no physics world or body, so GetPosPhysState can return what the
        // command set.
        pos->phys->a = a;
        pos->phys->b = b;
        if (m_phys && pos->phys->bodyId != 0) m_phys->SetBodyState(pos->phys->bodyId, a, b);
    }
    v3d_CEngEmpDelegate::SetPosPhysState(id, a, b);
}

void v3d_CEngEmpSim::SetPosAlias(int posId, int aliasId) {
    if (Pos* pos = FindPos(posId)) pos->alias = aliasId;
}

int v3d_CEngEmpSim::GetPosAlias(int posId) {
    const Pos* pos = FindPos(posId);
    if (pos == nullptr) return 0;
    // A position without an alias stands for itself; 0 is returned for a missing position.
    return pos->alias != 0 ? pos->alias : posId;
}

void v3d_CEngEmpSim::DropBody(Pos& pos) {
    if (!pos.phys || !m_phys) return;
    // The body is destroyed before the shape it was created with. The ids are zeroed afterwards,
    // so a second call, such as SetPosPhys with an empty name followed by DestroyPos, destroys
    // nothing twice.
    if (pos.phys->bodyId != 0) m_phys->DestroyBody(pos.phys->bodyId);
    if (pos.phys->shapeId != 0) m_phys->DestroyShape(pos.phys->shapeId);
    pos.phys->bodyId = 0;
    pos.phys->shapeId = 0;
}

// ---- evaluation

void v3d_CEngEmpSim::InvalidatePos(int posId) {
    if (Pos* pos = FindPos(posId)) Invalidate(*pos);
}

// The observers include the links of the positions below, so this runs down the whole tree at once;
// it stops at positions moved by physics.
void v3d_CEngEmpSim::Invalidate(Pos& pos) {
    // The flags are cleared before the observers run, so one that reads this position from its
    // callback evaluates it anew instead of getting the old result.
    pos.evaluated = false;
    ForgetFirstWorld(pos.id);
    pos.registered = false;
    if (!pos.phys) pos.observers.NotifyAll();
}

void v3d_CEngEmpSim::Register(Pos& pos) {
    if (pos.registered) return;
    // Set before the loops because AddPosNotify registers the parent in turn, and so on up the
    // tree; the flag ends that climb even when the links form a ring.
    pos.registered = true;
    for (const v3d_CUtilPtr<Link>& link : pos.parents)
        if (link) AddPosNotify(link->linkedId, &link->observer);
    for (const v3d_CUtilPtr<Link>& link : pos.modes)
        if (link) AddModeNotify(link->linkedId, &link->observer);
    // A definition tells its observer once: it is attached again with the other dependencies.
    if (pos.posGen && !pos.defObserver.IsAttached()) pos.posGen->AddNotify(&pos.defObserver);
}

void v3d_CEngEmpSim::Evaluate(Pos& pos) {
    if (pos.evaluated) return;
    // Set before the parents are visited, which ends the recursion in a ring. If A and B are each
    // other's parent, evaluating A visits B, which finds A evaluated but not valid; B fails, and
    // then A.
    pos.evaluated = true;
    pos.valid = false;
    pos.world.Clear();
    if (!pos.enable) return;
    // Comes before the inputs are gathered, so a position that fails because a mode is disabled is
    // still told when that mode is enabled.
    Register(pos);
    pos.inputsComplete = GatherInputs(pos);
    if (!pos.inputsComplete) return;
    if (pos.posGen) {
        Generate(pos);
    } else {
        Transf t = pos.local;
        // Parents are applied in slot order, each around the result so far: with P0 and P1 this
        // yields P1.Concat(P0.Concat(local)).
        for (const Transf& parent : pos.parentTransfs) t = parent.Concat(t);
        pos.world.PushBack(t);
    }
    pos.valid = true;
}

// The phases of the modes and the world transforms of the parents; false when a mode is disabled or
// missing, or a parent missing or invalid.
bool v3d_CEngEmpSim::GatherInputs(Pos& pos) {
    pos.phases.Clear();
    for (const v3d_CUtilPtr<Link>& link : pos.modes) {
        if (!link) {
            pos.phases.PushBack(0);
            continue;
        }
        Mode* mode = FindMode(link->linkedId);
        if (mode == nullptr) return false;
        // Brings the phase to the current clock; the stored one may date from the last time
        // anybody touched the mode.
        UpdateMode(*mode);
        if (!mode->state.enable) return false;
        pos.phases.PushBack(mode->state.phase);
    }
    pos.parentTransfs.Clear();
    pos.parentStarts.Clear();
    pos.parentCounts.Clear();
    for (const v3d_CUtilPtr<Link>& link : pos.parents) {
        pos.parentStarts.PushBack(pos.parentTransfs.GetCount());
        if (!link) {
            pos.parentTransfs.PushBack(Transf{});
            pos.parentCounts.PushBack(1);
            continue;
        }
        Pos* parent = FindPos(link->linkedId);
        if (parent == nullptr) return false;
        Evaluate(*parent);
        if (!parent->valid) return false;
        // A parent moved by physics contributes its body's transforms here, though its validity
        // still comes from its own inputs.
        const v3d_CUtilArray<Transf>& transfs = WorldOf(*parent);
        pos.parentTransfs.AppendRange(std::span<const Transf>(transfs.begin(), transfs.end()));
        pos.parentCounts.PushBack(transfs.GetCount());
    }
    return true;
}

void v3d_CEngEmpSim::Generate(Pos& pos) {
    if (!m_memStack) return;
    StackFrame frame(*m_memStack);
    v3d_CUtilMemStackArray<Transf> out;
    const v3d_CEngPosGenInput input{
        pos.local,
        std::span<const float>(pos.phases.begin(), pos.phases.end()),
        std::span<const int>(pos.switches.begin(), pos.switches.end()),
        std::span<const Transf>(pos.parentTransfs.begin(), pos.parentTransfs.end()),
    };
    // The generator state goes in with each call and stays in the record afterwards, so a
    // generator can carry data from one evaluation to the next.
    pos.posGen->Generate(*m_memStack, out, m_config.finalData, input, pos.genState);
    // Copies the output into the record's own array while the frame is still open; the stack
    // memory behind it is given up when this function returns.
    pos.world.AppendRange(std::span<const Transf>(out.begin(), out.end()));
}

const v3d_CUtilArray<Transf>& v3d_CEngEmpSim::WorldOf(const Pos& pos) const {
    return pos.phys ? pos.phys->transfs : pos.world;
}

// ---- physics

void v3d_CEngEmpSim::PhysicsStep(float dt) {
    // Local time moves first, so the inputs evaluated below use the phases of local modes at the
    // end of the step.
    m_localTime += dt;
    if (m_phys) {
        // The list names the positions whose bodies moved in the previous step, and these get
        // fresh input. The ids are copied out first, and each record is looked up again before
        // use.
        std::vector<int> inputs;
        for (const v3d_CUtilDListNode& node : m_physList) inputs.push_back(static_cast<int>(node.GetOwnerId()));
        for (int id : inputs) {
            Pos* pos = FindPos(id);
            if (pos == nullptr) continue;
            Evaluate(*pos);
            if (pos->phys && pos->phys->bodyId != 0)
                m_phys->SetBodyInput(pos->phys->bodyId, pos->local,
                                     std::span<const float>(pos->phases.begin(), pos->phases.end()),
                                     std::span<const Transf>(pos->world.begin(), pos->world.end()));
        }
        // Emptied before the step, so afterwards it holds just the bodies that this step reports
        // as moved.
        m_physList.Clear();
        m_phys->Step(dt, m_moved);
        std::vector<int> moved;
        for (int id : m_moved) {
            Pos* pos = FindPos(id);
            if (pos == nullptr || !pos->phys) continue;
            Phys& phys = *pos->phys;
            m_physList.Append(&phys.node);
            m_phys->GetBodyState(phys.bodyId, phys.a, phys.b);
            m_phys->GetBodyTransfs(phys.bodyId, phys.transfs);
            moved.push_back(id);
            // Goes straight to the target: the stage's own SetPosPhysState would write the state
            // back into the body it was just read from.
            if (v3d_CEngEmpBase* target = GetTarget()) target->SetPosPhysState(id, phys.a, phys.b);
        }
        // Observers are called only after every moved body has been read, so a position that
        // depends on two bodies never mixes a new transform with an old one. Each position is
        // looked up again because a callback may have changed the records.
        for (int id : moved)
            if (Pos* pos = FindPos(id); pos != nullptr && pos->phys) pos->observers.NotifyAll();
    }
    // Also reached without a physics world. Coming last, it lets positions that follow local modes
    // see the moved bodies as well.
    m_localClockObservers.NotifyAll();
}

// ---- reading

float v3d_CEngEmpSim::GetModePhase(int id) {
    Mode* mode = FindMode(id);
    if (mode == nullptr) return 0;
    // Reading moves the mode up to its clock and so writes to the record, which is why this reader
    // is not const while GetModeProperty is.
    UpdateMode(*mode);
    return mode->state.phase;
}

float v3d_CEngEmpSim::GetModeTarget(int id) {
    Mode* mode = FindMode(id);
    if (mode == nullptr) return 0;
    UpdateMode(*mode);
    return mode->state.target;
}

int v3d_CEngEmpSim::GetModeProperty(int id) const {
    const Mode* mode = FindMode(id);
    return mode != nullptr ? mode->state.bits : 0;
}

bool v3d_CEngEmpSim::IsModeMoving(int id) {
    Mode* mode = FindMode(id);
    if (mode == nullptr) return false;
    UpdateMode(*mode);
    return EngEmp_ModeState_IsMoving(mode->state);
}

float v3d_CEngEmpSim::GetModeRemaining(int id) {
    Mode* mode = FindMode(id);
    if (mode == nullptr) return 0;
    UpdateMode(*mode);
    return EngEmp_ModeState_Remaining(mode->state);
}

float v3d_CEngEmpSim::GetModeTimeToTarget(int id) {
    Mode* mode = FindMode(id);
    if (mode == nullptr) return 0;
    UpdateMode(*mode);
    return EngEmp_ModeState_TimeToTarget(mode->state);
}

void v3d_CEngEmpSim::AddModeNotify(int id, v3d_CUtilNotify* observer) {
    Mode* mode = FindMode(id);
    if (mode == nullptr || observer == nullptr || mode->observers.IsAttached(observer)) return;
    mode->observers.Attach(observer);
    // The mode may have started to move while nobody watched it; without the clock the new
    // observer would miss the motion.
    AttachClock(*mode);
}

void v3d_CEngEmpSim::AddPosNotify(int id, v3d_CUtilNotify* observer) {
    Pos* pos = FindPos(id);
    if (pos == nullptr || observer == nullptr || pos->observers.IsAttached(observer)) return;
    pos->observers.Attach(observer);
    // Attaches the position to its own inputs even if it was never evaluated; otherwise a change
    // further up would not reach the observer.
    Register(*pos);
}

v3d_EngTranslQuatf v3d_CEngEmpSim::GetPosTransf(int id) const {
    const Pos* pos = FindPos(id);
    return pos != nullptr ? pos->local : Transf{};
}

bool v3d_CEngEmpSim::GetPosEnable(int id) const {
    const Pos* pos = FindPos(id);
    return pos != nullptr && pos->enable;
}

bool v3d_CEngEmpSim::IsPosValid(int id) {
    Pos* pos = FindPos(id);
    if (pos == nullptr) return false;
    Evaluate(*pos);
    return pos->valid;
}

v3d_EngTranslQuatf v3d_CEngEmpSim::GetPosTotalTransf(int id) {
    if (id >= 0 && id < m_firstWorld.GetCount()) {
        const FirstWorld& first = m_firstWorld.GetData()[id];
        // The quick way for repeated reads: a current entry needs neither the record nor an
        // evaluation.
        if (first.ready) return first.transf;
    }
    Pos* pos = FindPos(id);
    if (pos == nullptr) return {};
    Evaluate(*pos);
    const v3d_EngTranslQuatf transf = GetPosLastTotalTransf(id);
    // Transforms from physics are not cached, because a step replaces them without passing through
    // Invalidate, the place where cached entries are dropped.
    if (!pos->phys) {
        // Entries are indexed by position id: caching id 7 in a list of 3 grows it to 8.
        if (m_firstWorld.GetCount() <= id) m_firstWorld.SetCount(id + 1);
        m_firstWorld[id] = {transf, true};
    }
    return transf;
}

void v3d_CEngEmpSim::ForgetFirstWorld(int id) {
    // Only the flag is cleared and the list never grows here, so an id that was never cached costs
    // nothing.
    if (id >= 0 && id < m_firstWorld.GetCount()) m_firstWorld.GetData()[id].ready = false;
}

// Evaluates nothing: the answer is that of the last evaluation, even if the position has been
// invalidated since.
v3d_EngTranslQuatf v3d_CEngEmpSim::GetPosLastTotalTransf(int id) const {
    const Pos* pos = FindPos(id);
    if (pos == nullptr || !pos->valid) return {};
    // A valid position may have no transform: physics not stepped yet, or a generator that made none.
    const v3d_CUtilArray<Transf>& world = WorldOf(*pos);
    return world.IsEmpty() ? Transf{} : world.GetAt(0);
}

void v3d_CEngEmpSim::GetPosTotalTransfList(int id, v3d_CUtilArray<v3d_EngTranslQuatf>& out) {
    Pos* pos = FindPos(id);
    // A missing position still adds one default transform, while an existing but invalid one adds
    // none, so the caller can tell the two apart by the count.
    if (pos == nullptr) return out.PushBack(Transf{});
    Evaluate(*pos);
    if (pos->valid) out.AppendArray(WorldOf(*pos));
}

void v3d_CEngEmpSim::GetPosTotalTransfArray(int id, v3d_CUtilMemStack& stack,
                                            v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) {
    Pos* pos = FindPos(id);
    if (pos == nullptr) return out.PushBack(stack, Transf{});
    Evaluate(*pos);
    if (!pos->valid) return;
    for (const Transf& t : WorldOf(*pos)) out.PushBack(stack, t);
}

void v3d_CEngEmpSim::GetPosPhysState(int id, v3d_EngTranslQuatf& a, v3d_EngTranslQuatf& b) const {
    const Pos* pos = FindPos(id);
    // Independent of evaluation and validity; a position without physics gives default transforms
    // for both.
    a = pos != nullptr && pos->phys ? pos->phys->a : Transf{};
    b = pos != nullptr && pos->phys ? pos->phys->b : Transf{};
}
