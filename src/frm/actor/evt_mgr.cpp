/*
 * Delivers calls to actors later, either by stepped time or when a signal's owner fires it. Events
 * sit in one array with the next to fire at the back, and each delay counts from the event that
 * fires before it, so a time step changes a single entry. `InsertEvent` splits these differences,
 * `Advance` uses them up, and `Dump` adds them together again. Signals are linked into the
 * manager's list, and that link alone tells whether a signal is armed and its manager pointer may
 * be used.
 */
#include "frm/actor/evt_mgr.h"

#include <algorithm>
#include <utility>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/env.h"
#include "util/base/number_text.h"
#include "util/base/str_buf.h"

namespace {

// A signal's unregistering is traced under the insertion's key; the texts tell them apart.
constexpr v3d_UtilMsgDef kInsertEvent{"frm/actor/frm_evtmgr.insert_event",
                                      "[0:]Inserting event \"[3]\" for \"[2]\" delayed by [1] seconds."};
constexpr v3d_UtilMsgDef kUnregisterSig{"frm/actor/frm_evtmgr.insert_event",
                                        "[0:]Unregistering signal \"[3]\" for \"[2]\"."};
constexpr v3d_UtilMsgDef kFireEvent{"frm/actor/frm_evtmgr.fire_event", "[0:]Fireing event \"[2]\" to \"[1]\"."};
constexpr v3d_UtilMsgDef kFireSig{"frm/actor/frm_evtmgr.fire_sig", "[0:]Fireing signal \"[2]\" to \"[1]\"."};
constexpr v3d_UtilMsgDef kReset{"frm/actor/frm_evtmgr.reset", "[0:]Reseting all events and signals."};

// The smallest stored event: a float, two actor references (marker, id, tag, end marker) and two
// string elements (marker, id).
constexpr int kMinEventBytes = 4 + 2 * 7 + 2 * 5;

/// Whether a dump lists the entry of this target.
bool Listed(const v3d_CFrmActor* target, const v3d_CFrmActor* only) {
    // A dead target reads as null, so its entries show up only in an unfiltered dump.
    return only == nullptr || target == only;
}

}  // namespace

template <class... A>
void v3d_CFrmEvtMgr::Trace(const v3d_UtilMsgDef& def, const A&... args) const {
    // The manager's name takes place [0], so the arguments of the callers start at [1].
    if (m_trace) v3d_UtilMsgInfo(GetMsgHandler(), def, m_name, args...);
}

v3d_CFrmEvtSig::v3d_CFrmEvtSig() noexcept : m_link(this) {}

v3d_CFrmEvtSig::~v3d_CFrmEvtSig() = default;

void v3d_CFrmEvtSig::Set(v3d_CFrmActor* target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                         const v3d_CUtilStr& cmd) {
    // The new values may be this signal's own.
    const v3d_CUtilStr newInfo = info;
    const v3d_CUtilStr newCmd = cmd;
    if (IsArmed()) {
        // The blank argument fills place [1], which this text does not use, so that target and
        // command land on [2] and [3] as in the insertion text. Tracing comes before the
        // unlinking, while `m_mgr` is sure to be valid.
        m_mgr->Trace(kUnregisterSig, v3d_CUtilStr(), v3d_FrmGetActorName(m_target.Get()), m_cmd);
        m_link.Unlink();
    }
    m_target = target;
    m_info = newInfo;
    m_sender = sender;
    m_cmd = newCmd;
}

void v3d_CFrmEvtSig::Fire() {
    if (!IsArmed()) return;
    // Disarming before the call makes the delivery single: a receiver that fires the signal again
    // finds it unarmed, and one that re-arms it keeps the new link.
    m_link.Unlink();
    m_mgr->Trace(kFireSig, v3d_FrmGetActorName(m_target.Get()), m_cmd);
    // The receiver may re-arm, change or destroy this signal while it handles the call.
    const v3d_CUtilStr info = m_info;
    const v3d_CUtilStr cmd = m_cmd;
    const v3d_CFrmActorHold target(m_target.Get());
    const v3d_CFrmActorHold sender(m_sender.Get());
    if (target) target->call(info, sender.Get(), cmd);
}

void v3d_CFrmEvtSig::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    if (ctx.IsWriting()) {
        v3d_FrmSerWriteEvtMgr(ctx, info, GetMgr(), true);
        v3d_CompSer(ctx, info, m_target, m_info, m_sender, m_cmd);
        return;
    }
    // The values are read into locals even when no manager was stored, so the stream moves past
    // them and the signal stays untouched.
    const v3d_CUtilPtr<v3d_CFrmEvtMgr> mgr = v3d_FrmSerReadEvtMgr(ctx, info);
    v3d_CUtilEye<v3d_CFrmActor> target;
    v3d_CUtilStr callInfo;
    v3d_CUtilEye<v3d_CFrmActor> sender;
    v3d_CUtilStr cmd;
    v3d_CompSer(ctx, info, target, callInfo, sender, cmd);
    if (mgr) mgr->RegisterSig(*this, target.Get(), callInfo, sender.Get(), cmd);
}

v3d_CFrmEvtMgr::v3d_CFrmEvtMgr() noexcept = default;

v3d_CFrmEvtMgr::~v3d_CFrmEvtMgr() = default;

void v3d_CFrmEvtMgr::SetEnv(v3d_CFrmEnv* env) {
    m_env = env;
}

v3d_CUtilMsgHandler* v3d_CFrmEvtMgr::GetMsgHandler() const noexcept {
    return m_env ? m_env->GetMsgHandler() : nullptr;
}

void v3d_CFrmEvtMgr::InsertEvent(float delay, v3d_CFrmActor* target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                 const v3d_CUtilStr& cmd) {
    // The trace precedes the null check, so a request without target is still traced though
    // nothing is queued.
    Trace(kInsertEvent, v3d_UtilFloatToStr(delay, 0, 0, -1), v3d_FrmGetActorName(target), cmd);
    if (target == nullptr) return;
    // Not a number counts as no delay too: it would compare false everywhere and stall the queue.
    float rest = delay >= 0 ? delay : 0;
    int at = m_events.GetCount();
    // Walks from the next event to later ones, using up their differences. With events due at 1, 3
    // and 6 the array holds 3, 2, 1; inserting 4 leaves a rest of 3, then 1, and cuts the front
    // entry to 2. The result 2, 1, 2, 1 fires at 1, 3, 4 and 6. If the loop runs out, the new
    // event fires last and goes to the front.
    for (; at > 0; --at) {
        float& before = m_events[at - 1].delay;
        // Equality stops the walk here, which puts the new event ahead of older ones due at the
        // same moment. An overdue entry is negative, so subtracting it below lengthens the rest
        // correctly.
        if (before >= rest) {
            before -= rest;
            break;
        }
        rest -= before;
    }
    m_events.PushBack(v3d_CFrmEvtMsg{rest, target, info, sender, cmd});
    // Moves the new event from the back to its place and shifts the sooner ones up by one, keeping
    // their order.
    std::rotate(m_events.begin() + at, m_events.end() - 1, m_events.end());
}

void v3d_CFrmEvtMgr::Advance(float frameTime) {
    if (m_events.IsEmpty()) return;
    const float rest = m_events.GetLast().delay - frameTime;
    // An event fires only once its time is exceeded: a delay of 0.5 stepped by 0.5 leaves 0 and
    // waits for the next step.
    if (!(rest < 0)) {
        m_events.GetLast().delay = rest;
        return;
    }
    // Out of the queue before the call, which may insert events, reset the manager or release it.
    const v3d_CFrmEvtMsg due = std::move(m_events.GetLast());
    m_events.RemoveAt(m_events.GetCount() - 1);
    // Hands the overshoot to the next event: delay 0.1 stepped by 0.25 leaves -0.15, and a
    // following 0.02 becomes -0.13, due at the next positive step. With an empty queue the
    // overshoot is dropped, so an event inserted by the receiver counts from now.
    if (!m_events.IsEmpty()) m_events.GetLast().delay += rest;
    Trace(kFireEvent, v3d_FrmGetActorName(due.target.Get()), due.cmd);
    const v3d_CFrmActorHold target(due.target.Get());
    const v3d_CFrmActorHold sender(due.sender.Get());
    // No member is used after this call, since the manager may be gone. An event whose target died
    // still uses up this step's one firing.
    if (target) target->call(due.info, sender.Get(), due.cmd);
}

void v3d_CFrmEvtMgr::Reset() {
    Trace(kReset);
    // The old events are destroyed on return, when queue and signal list are already empty.
    v3d_CUtilArray<v3d_CFrmEvtMsg> dropped;
    dropped.Swap(m_events);
    m_signals.Clear();
}

void v3d_CFrmEvtMgr::RegisterSig(v3d_CFrmEvtSig& sig, v3d_CFrmActor* target, const v3d_CUtilStr& info,
                                 v3d_CFrmActor* sender, const v3d_CUtilStr& cmd) {
    // `Set` must run before `m_mgr` changes, because it traces the disarming through the manager
    // the signal was armed with until now.
    sig.Set(target, info, sender, cmd);
    sig.m_mgr = this;
    m_signals.Append(&sig.m_link);
}

void v3d_CFrmEvtMgr::Dump(v3d_FrmLines& lines, const v3d_CFrmActor* actor) const {
    int events = 0;
    for (const v3d_CFrmEvtMsg& e : m_events) events += Listed(e.target.Get(), actor) ? 1 : 0;
    v3d_CUtilStrBuf line("Number of active messages: ");
    line.AppendInt(events);
    lines.PushBack(line);

    float due = 0;
    for (int k = m_events.GetCount() - 1; k >= 0; --k) {
        const v3d_CFrmEvtMsg& e = m_events[k];
        // Added before the filter, as skipped events still count towards the due time of later
        // ones.
        due += e.delay;
        if (!Listed(e.target.Get(), actor)) continue;
        line.Reset();
        line.AppendFloat(due, 0, 0, -1);
        line.AppendChar(' ');
        line.Append(e.cmd);
        line.Append(" -> ");
        line.Append(v3d_FrmGetActorName(e.target.Get()));
        lines.PushBack(line);
    }

    int signals = 0;
    for (const v3d_CUtilDListNode& node : m_signals)
        signals += Listed(node.GetOwner<v3d_CFrmEvtSig>()->GetTarget(), actor) ? 1 : 0;
    line.Assign("Number of active signals: ");
    line.AppendInt(signals);
    lines.PushBack(line);

    for (const v3d_CUtilDListNode& node : m_signals) {
        const v3d_CFrmEvtSig& sig = *node.GetOwner<v3d_CFrmEvtSig>();
        if (!Listed(sig.GetTarget(), actor)) continue;
        line.Reset();
        line.Append(sig.m_cmd);
        line.Append(" -> ");
        line.Append(v3d_CompGetTypeName(sig.GetTarget()));
        line.Append(" \"");
        line.Append(v3d_FrmGetActorName(sig.GetTarget()));
        line.AppendChar('"');
        lines.PushBack(line);
    }
}

void v3d_CFrmEvtMgr::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSerObjRef(ctx, info, m_env);
    v3d_CompSer(ctx, info, m_name, m_trace);
    int count = m_events.GetCount();
    // When reading, the count comes from the stream and is checked against the least size of that
    // many events, before the loop relies on it.
    v3d_CompSerCount(ctx, info, count, kMinEventBytes);
    if (ctx.IsWriting()) {
        for (v3d_CFrmEvtMsg& e : m_events) v3d_CompSer(ctx, info, e.delay, e.target, e.info, e.sender, e.cmd);
        return;
    }
    for (int i = 0; i < count; ++i) {
        v3d_CFrmEvtMsg e;
        v3d_CompSer(ctx, info, e.delay, e.target, e.info, e.sender, e.cmd);
        // Relative delays go in unchanged and in stored order; going through `InsertEvent` would
        // take them as delays from now.
        m_events.PushBack(std::move(e));
    }
}

void v3d_FrmSerWriteEvtMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmEvtMgr* mgr, bool strong) {
    v3d_CompSerWriteSubObj(ctx, info, mgr, strong);
}

v3d_CUtilPtr<v3d_CFrmEvtMgr> v3d_FrmSerReadEvtMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    return v3d_CompSerReadSubObj<v3d_CFrmEvtMgr>(ctx, info);
}

void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmEvtMgr>& mgr) {
    if (ctx.IsWriting()) {
        v3d_FrmSerWriteEvtMgr(ctx, info, mgr.Get(), true);
    } else {
        // The manager held before is let go, even when the one read is null.
        mgr = v3d_FrmSerReadEvtMgr(ctx, info);
    }
}

void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmEvtSig& sig) {
    sig.Serialize(ctx, info);
}
