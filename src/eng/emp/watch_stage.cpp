/*
 * Turns each scene command into calls on registered targets and on the one-shot watchers of the
 * object concerned. The command methods are generated by a macro and funnel into Handle, which
 * picks the reaction at compile time from the command's code and role. The per-kind tables decide
 * which objects can be watched: a create installs an entry, a destroy clears it, a reset empties
 * them all.
 */
#include "eng/emp/watch_stage.h"

namespace {

using Target = v3d_CEngEmpWatchTarget;
using TargetCall = void (Target::*)(int);

// Indexed by the numeric value of the kind, so the order must follow the enum; an entry missing at
// the end would compile as a null member pointer.
constexpr std::array<TargetCall, v3d_EngEmpKindCount> kTellKind = {
    &Target::OnShader, &Target::OnModel, &Target::OnWave, &Target::OnPosGen, &Target::OnTex,
    &Target::OnMode,   &Target::OnPos,   &Target::OnInst, &Target::OnBox,    &Target::OnSound};

}  // namespace

void v3d_CEngEmpWatch::AddTarget(v3d_CEngEmpWatchTarget& target) noexcept {
    m_targets.Append(&target.m_watchNode);
}

void v3d_CEngEmpWatch::AttachResetNotify(v3d_CUtilNotify& observer) {
    m_resetWatchers.Attach(&observer);
}

void v3d_CEngEmpWatch::Watch(v3d_EngEmpKind kind, int id, v3d_CUtilNotify& observer) {
    const Table& table = TableOf(kind);
    if (!table.IsValidIdx(id)) return;
    // An id in range can still have an empty slot, as after a destroy.
    if (v3d_CEngEmpWatchTargetEntry* entry = table.GetAt(id)) entry->watchers.Attach(&observer);
}

template <class F>
void v3d_CEngEmpWatch::TellTargets(F&& tell) {
    // A target may leave the list during its own call, so its successor is taken first.
    for (v3d_CUtilDListNode* node = m_targets.GetFirst(); node != nullptr;) {
        v3d_CUtilDListNode* next = node->GetNext();
        tell(*node->GetOwner<Target>());
        node = next;
    }
}

void v3d_CEngEmpWatch::TellTargets(v3d_EngEmpKind kind, int id) {
    const TargetCall call = kTellKind[static_cast<std::size_t>(kind)];
    TellTargets([&](Target& target) { (target.*call)(id); });
}

void v3d_CEngEmpWatch::NotifyWatchers(v3d_EngEmpKind kind, int id) {
    const Table& table = TableOf(kind);
    if (!table.IsValidIdx(id)) return;
    // Held for the pass: a watcher may destroy or recreate the object from inside its call.
    const v3d_CUtilPtr<v3d_CEngEmpWatchTargetEntry> entry(table.GetAt(id));
    if (entry) entry->watchers.NotifyAll();
}

void v3d_CEngEmpWatch::Created(v3d_EngEmpKind kind, int id) {
    TellTargets(kind, id);
    // The local reference releases the new entry if SetAtGrow throws on a negative id.
    const v3d_CUtilPtr<v3d_CEngEmpWatchTargetEntry> entry(new v3d_CEngEmpWatchTargetEntry);
    TableOf(kind).SetAtGrow(id, entry.Get());
}

void v3d_CEngEmpWatch::Destroyed(v3d_EngEmpKind kind, int id) {
    NotifyWatchers(kind, id);
    TellTargets(kind, id);
    // Cleared last, so the watchers can still be found above; a watch that a target places during
    // its call goes with the entry and is not told.
    TableOf(kind).SetAtGrow(id, nullptr);
}

void v3d_CEngEmpWatch::Changed(v3d_EngEmpKind kind, int id) {
    NotifyWatchers(kind, id);
    TellTargets(kind, id);
}

void v3d_CEngEmpWatch::ResetAll() {
    // Emptied before any callback runs, so a Watch call made from one finds no object of the old
    // scene.
    for (Table& table : m_tables) table.Reset();
    m_resetWatchers.NotifyAll();
    TellTargets([](Target& target) { target.OnReset(); });
}

template <v3d_EngEmpCode C, class... A>
void v3d_CEngEmpWatch::Handle(const A&... args) {
    // Only the chosen branch is instantiated, so commands without an object id never need
    // v3d_EngEmpCommandId to accept their arguments.
    constexpr v3d_CEngEmpCmdObject object = v3d_EngEmpCommandObject(C);
    if constexpr (C == v3d_EngEmpCode::Reset) {
        ResetAll();
    } else if constexpr (C == v3d_EngEmpCode::AdvanceSimTime) {
        TellTargets([](Target& target) { target.OnSimTime(); });
    } else if constexpr (object.role == v3d_EngEmpRole::Create) {
        Created(object.kind, v3d_EngEmpCommandId(args...));
    } else if constexpr (object.role == v3d_EngEmpRole::Destroy) {
        Destroyed(object.kind, v3d_EngEmpCommandId(args...));
    } else if constexpr (object.role == v3d_EngEmpRole::Change) {
        Changed(object.kind, v3d_EngEmpCommandId(args...));
    } else {
        ((void)args, ...);  // the resource base and reference blocks concern no object
    }
}

// The args parameter carries its own parentheses: (id) completes the line to Handle<code>(id).
#define V3D_ENG_EMP_WATCH_DEFINE(name, code, R, params, args, kinds) \
    R v3d_CEngEmpWatch::name params {                                \
        Handle<v3d_EngEmpCode::name> args;                           \
    }
V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_WATCH_DEFINE, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_WATCH_DEFINE

void v3d_CEngEmpWatch::AdvanceLocalTime(float) {
    // The time step is not passed on; targets learn only that the clock moved.
    TellTargets([](Target& target) { target.OnLocalTime(); });
}
