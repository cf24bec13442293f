/// The event manager: commands delivered to actors later, after a delay of stepped frame time
/// (events), or once when their owner fires them (signals).
///
/// An event is a `call` (info, sender, command) for a target actor, due after a delay in seconds. The
/// manager keeps its events in firing order and fires at most one per `Advance`, carrying the overshoot
/// on, so that several events due in one frame fire in successive frames. Of events due at the same
/// moment, the one inserted last fires first. Targets and senders are watched, not held: an event
/// whose target has died is dropped silently when it falls due, and a dead sender arrives as null.
///
/// A signal (`v3d_CFrmEvtSig`) is a record embedded in the component that owns it, armed with one
/// manager and delivered once by its owner's `Fire`. It is armed exactly while it is linked into that
/// manager's list; the manager does not own it, and either side may die first.
///
/// Nothing here is an error. With trace set, insertions, firings, re-armings and resets are reported
/// as information to the handler of the manager's environment (to nobody without one). Main thread
/// only. The state of a manager with its pending events, and each signal with the manager it is armed
/// with, can be stored in component state; counts read back are checked against the stream.
#pragma once

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/dlist.h"

class v3d_CCompSerCtx;
class v3d_CFrmEnv;
class v3d_CFrmEvtMgr;

/// One pending event.
struct v3d_CFrmEvtMsg {
    /// Seconds after the event that fires just before it; the next to fire counts from now and may be
    /// negative, overdue by that much.
    float delay = 0;
    v3d_CUtilEye<v3d_CFrmActor> target;
    v3d_CUtilStr info;
    v3d_CUtilEye<v3d_CFrmActor> sender;
    v3d_CUtilStr cmd;
};

/// A command armed with a manager and delivered once, when its owner fires it.
class v3d_CFrmEvtSig {
public:
    v3d_CFrmEvtSig() noexcept;
    v3d_CFrmEvtSig(const v3d_CFrmEvtSig&) = delete;
    v3d_CFrmEvtSig& operator=(const v3d_CFrmEvtSig&) = delete;
    ~v3d_CFrmEvtSig();

    /// Disarms the signal and stores new values without arming it.
    void Set(v3d_CFrmActor* target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, const v3d_CUtilStr& cmd);
    /// Delivers an armed signal and disarms it; nothing when it is not armed.
    void Fire();

    bool IsArmed() const noexcept { return m_link.IsLinked(); }
    /// The manager it is armed with, or null.
    v3d_CFrmEvtMgr* GetMgr() const noexcept { return IsArmed() ? m_mgr : nullptr; }
    v3d_CFrmActor* GetTarget() const noexcept { return m_target.Get(); }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }
    v3d_CFrmActor* GetSender() const noexcept { return m_sender.Get(); }
    const v3d_CUtilStr& GetCmd() const noexcept { return m_cmd; }

    /// Both ways: the manager it is armed with (null when disarmed) as a strong sub-object, then the
    /// target, info, sender and command. Reading arms the signal with the manager read; when none was
    /// stored, the values read are dropped and the signal stays as it was.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    friend class v3d_CFrmEvtMgr;

    v3d_CUtilDListNode m_link;
    v3d_CFrmEvtMgr* m_mgr = nullptr;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_info;
    v3d_CUtilEye<v3d_CFrmActor> m_sender;
    v3d_CUtilStr m_cmd;
};

class v3d_CFrmEvtMgr : public v3d_CCompObj {
public:
    v3d_CFrmEvtMgr() noexcept;
    v3d_CFrmEvtMgr(const v3d_CFrmEvtMgr&) = delete;
    v3d_CFrmEvtMgr& operator=(const v3d_CFrmEvtMgr&) = delete;
    /// Disarms every signal.
    ~v3d_CFrmEvtMgr() override;

    v3d_CFrmEnv* GetEnv() const noexcept { return m_env.Get(); }
    void SetEnv(v3d_CFrmEnv* env);
    /// Argument 0 of the trace reports.
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    void SetName(const v3d_CUtilStr& name) { m_name = name; }
    bool GetTrace() const noexcept { return m_trace; }
    void SetTrace(bool trace) noexcept { m_trace = trace; }

    /// Schedules the target's `call` with (info, sender, command) after delay seconds of stepped time
    /// (a negative delay counts as 0). A null target inserts nothing.
    void InsertEvent(float delay, v3d_CFrmActor* target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                     const v3d_CUtilStr& cmd);
    /// Steps the queue by the frame time and fires the next event when it is due, at most one.
    void Advance(float frameTime);
    /// Drops every event and disarms every signal.
    void Reset();
    /// Arms the signal with this manager, with new values, after those armed before it.
    void RegisterSig(v3d_CFrmEvtSig& sig, v3d_CFrmActor* target, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                     const v3d_CUtilStr& cmd);

    /// The count of events, a line per event in firing order with its due time ("<due> <command> ->
    /// <target>"), the count of armed signals and a line per signal ("<command> -> <class> "<target>"").
    /// Only entries whose target is the actor are counted and listed, unless the actor is null.
    void Dump(v3d_FrmLines& lines, const v3d_CFrmActor* actor) const;

    /// The pending events, the last to fire first.
    const v3d_CUtilArray<v3d_CFrmEvtMsg>& GetEvents() const noexcept { return m_events; }
    int GetSigCount() const noexcept { return m_signals.GetCount(); }

    /// The environment (a known object), the name, the trace flag and the events in array order; the
    /// signals store themselves. Reading appends the events read.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    friend class v3d_CFrmEvtSig;

    v3d_CUtilMsgHandler* GetMsgHandler() const noexcept;
    template <class... A>
    void Trace(const v3d_UtilMsgDef& def, const A&... args) const;

    v3d_CUtilPtr<v3d_CFrmEnv> m_env;
    v3d_CUtilStr m_name;
    bool m_trace = false;
    v3d_CUtilArray<v3d_CFrmEvtMsg> m_events;
    v3d_CUtilDList m_signals;
};

/// Stores a manager as a sub-object (no type strings); its content goes with a strong reference.
void v3d_FrmSerWriteEvtMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmEvtMgr* mgr, bool strong);
/// Reads a sub-object: a known id gives its manager (another class throws the wrong-type message), a
/// new id a new manager, filled when its content follows.
v3d_CUtilPtr<v3d_CFrmEvtMgr> v3d_FrmSerReadEvtMgr(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

/// The same for `v3d_CompSer`: a manager held counted is owned and written strong; a signal writes
/// itself.
void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CFrmEvtMgr>& mgr);
void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CFrmEvtSig& sig);
