/// The watch stage: the last stage of a pipeline, which tells interested parties that the scene state
/// changed, once every other stage has taken the command in. It forwards nothing.
///
/// Two kinds of listener. Watch targets (`v3d_CEngEmpWatchTarget`) register once and hear of every
/// command, by object kind and id only: they read the new state from the store of the same pipeline.
/// Watchers are one-shot observers (`v3d_CUtilNotify`) of one object or of the reset: told once, then
/// detached; a watcher that wants the next change registers again.
///
/// Order per command: a destroy or change first tells the object's watchers, then the targets; a create
/// tells the targets, then installs the object's (empty) watcher list, so a target cannot watch the
/// object it is being told of; a reset drops every object's watchers without a call, tells the reset
/// watchers, then the targets. A change is reported even when the value stayed as it was.
///
/// Ownership: the stage holds the watcher lists of the objects (released, silently, with the object);
/// watchers and targets live in their owners, and destroying either side unlinks it. Watch requests
/// for an object the stage does not hold are ignored. A create or destroy with a negative id throws
/// the pointer array's range error ("SetAt") after the targets were told. Single-threaded; callbacks
/// may register and unregister watchers, but a target must not unlink another target.
#pragma once

#include <array>

#include "eng/emp/obj_kind.h"
#include "eng/interf/emp_base.h"
#include "util/cont/dlist.h"
#include "util/cont/notify.h"
#include "util/cont/ptr_array.h"

/// Hears of every command of a watch stage it is registered with.
class v3d_CEngEmpWatchTarget {
public:
    v3d_CEngEmpWatchTarget() noexcept : m_watchNode(this) {}
    v3d_CEngEmpWatchTarget(const v3d_CEngEmpWatchTarget&) = delete;
    v3d_CEngEmpWatchTarget& operator=(const v3d_CEngEmpWatchTarget&) = delete;
    virtual ~v3d_CEngEmpWatchTarget() = default;

    virtual void OnReset() = 0;
    virtual void OnSimTime() = 0;
    virtual void OnLocalTime() = 0;
    /// Create or destroy.
    virtual void OnShader(int id) = 0;
    virtual void OnModel(int id) = 0;
    virtual void OnWave(int id) = 0;
    virtual void OnPosGen(int id) = 0;
    /// Create, destroy or change.
    virtual void OnTex(int id) = 0;
    virtual void OnMode(int id) = 0;
    virtual void OnPos(int id) = 0;
    virtual void OnInst(int id) = 0;
    virtual void OnBox(int id) = 0;
    virtual void OnSound(int id) = 0;

    /// Leaves the stage's target list, if in one.
    void LeaveWatch() noexcept { m_watchNode.Unlink(); }
    bool IsWatching() const noexcept { return m_watchNode.IsLinked(); }

private:
    friend class v3d_CEngEmpWatch;

    v3d_CUtilDListNode m_watchNode;
};

/// The watchers of one object; the stage's table holds the only reference.
class v3d_CEngEmpWatchTargetEntry : public v3d_CUtilPtrBase {
public:
    v3d_CUtilNotifyMgr watchers;
};

class v3d_CEngEmpWatch : public v3d_CEngEmpBase {
public:
    v3d_CEngEmpWatch() noexcept = default;
    ~v3d_CEngEmpWatch() override = default;

    /// Appends the target to the list; a target in this or another stage's list moves to the end.
    void AddTarget(v3d_CEngEmpWatchTarget& target) noexcept;
    void AttachResetNotify(v3d_CUtilNotify& observer);

    /// Attaches a one-shot observer to the object's watchers; nothing when the stage holds no such
    /// object (the observer then stays as it was).
    void Watch(v3d_EngEmpKind kind, int id, v3d_CUtilNotify& observer);
    void WatchShader(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Shader, id, observer); }
    void WatchModel(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Model, id, observer); }
    void WatchWave(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Wave, id, observer); }
    void WatchPosGen(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::PosGen, id, observer); }
    void WatchTex(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Tex, id, observer); }
    void WatchMode(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Mode, id, observer); }
    void WatchPos(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Pos, id, observer); }
    void WatchInst(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Inst, id, observer); }
    void WatchBox(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Box, id, observer); }
    void WatchSound(int id, v3d_CUtilNotify& observer) { Watch(v3d_EngEmpKind::Sound, id, observer); }

#define V3D_ENG_EMP_WATCH_DECLARE(name, code, R, params, args, kinds) R name params override;
    V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_WATCH_DECLARE, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_WATCH_DECLARE
    void AdvanceLocalTime(float dt) override;

private:
    using Table = v3d_CUtilPtrArrayBase<v3d_CEngEmpWatchTargetEntry>;

    template <v3d_EngEmpCode C, class... A>
    void Handle(const A&... args);

    void Created(v3d_EngEmpKind kind, int id);
    void Destroyed(v3d_EngEmpKind kind, int id);
    void Changed(v3d_EngEmpKind kind, int id);
    void ResetAll();
    void NotifyWatchers(v3d_EngEmpKind kind, int id);
    template <class F>
    void TellTargets(F&& tell);
    void TellTargets(v3d_EngEmpKind kind, int id);

    Table& TableOf(v3d_EngEmpKind kind) noexcept {
        return m_tables[static_cast<std::size_t>(kind)];
    }

    v3d_CUtilDList m_targets;
    v3d_CUtilNotifyMgr m_resetWatchers;
    std::array<Table, v3d_EngEmpKindCount> m_tables;
};
