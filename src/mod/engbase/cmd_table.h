/// Handle vocabularies: the command rows of actor bases that act on an engine handle they are bound to
/// (a position, an instance, a sound), built on the framework's rows (frm/actor/cmd_table.h).
///
/// A vocabulary names the getter of the handle and, for each call slot, its rows; a class defines all
/// its slots from it at once, each slot running the row of its command or handing the command on to
/// the parent class:
///
///     // In the class: V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)
///     using Base = v3d_CModEngUtilPosBase;
///     using Parent = v3d_CModEngUtilTransfBase;
///     constexpr v3d_ModEngQueryRow<Base, v3d_CEngPos, int> kIntCalls[] = {
///         {"get_posid", [](Base&, v3d_CEngPos& p) { return p.GetId(); }},
///     };
///     constexpr v3d_ModEngVocabulary<Base, v3d_CEngPos> kVocabulary{.handle = &Base::GetPos, .intCall = kIntCalls};
///     V3D_FRM_CALLS(V3D_MOD_ENG_HANDLE_SLOT)
///
/// A query answers the zero of its type without the handle, a command does nothing without it; a row
/// whose `always` is set runs in any case instead. What the handle refuses by throwing (a parent that
/// would close a cycle, a handle of another engine state) is reported as an error of the actor, which
/// then goes on. An actor handed to a command is kept alive while its row runs. Rows are compared in
/// table order, byte for byte; the first row of a name wins.
#pragma once

#include <span>
#include <type_traits>

#include "frm/actor/actor.h"
#include "frm/actor/call_slots.h"
#include "frm/actor/cmd_table.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// Runs a change of engine handles; a message thrown by a handle becomes an error of the actor.
template <class F>
void v3d_ModEngGuarded(v3d_CFrmActor& actor, F change) {
    try {
        change();
    } catch (const v3d_CUtilMsg& msg) {
        actor.ReportError(msg);
    }
}

/// A value call with the slot's parameters P: `read` answers on the bound handle; `always` (set
/// instead) answers in any case.
template <class Self, class Target, class R, class... P>
struct v3d_ModEngQueryRow {
    const char* name;
    R (*read)(Self& self, Target& target, P... params);
    R (*always)(Self& self, P... params) = nullptr;
};

/// A command with the slot's parameters P: `onTarget` runs on the bound handle and is skipped without
/// one; `always` (set instead) runs in any case.
template <class Self, class Target, class... P>
struct v3d_ModEngCmdRow {
    const char* name;
    void (*onTarget)(Self& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, Target& target, P... params);
    void (*always)(Self& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, P... params) = nullptr;
};

/// The row shape of a slot, from its member type: query rows for a value call, command rows else.
template <class Self, class Target, class Slot>
struct v3d_ModEngSlotRows;

template <class Self, class Target, class R, class... P>
struct v3d_ModEngSlotRows<Self, Target, R (v3d_CFrmActor::*)(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, P...)> {
    using Row = std::conditional_t<std::is_void_v<R>, v3d_ModEngCmdRow<Self, Target, P...>,
                                   v3d_ModEngQueryRow<Self, Target, R, P...>>;
};

/// The handle getter and the rows of every slot, each member named as its slot; a slot without rows
/// hands every command on.
template <class Self, class Target>
struct v3d_ModEngVocabulary {
    v3d_CUtilPtr<Target> (Self::*handle)(v3d_CFrmActor* requester) = nullptr;
#define V3D_MOD_ENG_SLOT_ROWS(name, R, params, args, sig) \
    std::span<const typename v3d_ModEngSlotRows<Self, Target, decltype(&v3d_CFrmActor::name)>::Row> name = {};
    V3D_FRM_CALLS(V3D_MOD_ENG_SLOT_ROWS)
#undef V3D_MOD_ENG_SLOT_ROWS
};

/// The actor among a command's parameters, or null.
inline v3d_CFrmActor* v3d_ModEngActorParam() noexcept {
    return nullptr;
}
template <class P, class... Rest>
v3d_CFrmActor* v3d_ModEngActorParam(const P& first, const Rest&... rest) noexcept {
    if constexpr (std::is_convertible_v<P, v3d_CFrmActor*>) {
        return first;
    } else {
        return v3d_ModEngActorParam(rest...);
    }
}

/// The row's answer: from `always`, else on the handle that `(self.*get)(sender)` binds, else R{}.
template <class Self, class Target, class R, class... P>
R v3d_ModEngRunRow(Self& self, const v3d_CUtilStr&, v3d_CFrmActor* sender,
                   const v3d_ModEngQueryRow<Self, Target, R, P...>& row,
                   v3d_CUtilPtr<Target> (Self::*get)(v3d_CFrmActor*), std::type_identity_t<P>... params) {
    if (row.always != nullptr) return row.always(self, params...);
    const v3d_CUtilPtr<Target> target = (self.*get)(sender);
    return target ? row.read(self, *target, params...) : R{};
}

/// Runs the row; the handle is asked for only when the row needs one.
template <class Self, class Target, class... P>
void v3d_ModEngRunRow(Self& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                      const v3d_ModEngCmdRow<Self, Target, P...>& row,
                      v3d_CUtilPtr<Target> (Self::*get)(v3d_CFrmActor*), std::type_identity_t<P>... params) {
    const v3d_CFrmActorHold hold(v3d_ModEngActorParam(params...));
    if (row.always != nullptr) return row.always(self, info, sender, params...);
    const v3d_CUtilPtr<Target> target = (self.*get)(sender);
    if (target) v3d_ModEngGuarded(self, [&] { row.onTarget(self, info, sender, *target, params...); });
}

/// One slot of a vocabulary: runs the row named cmd, or answers `next()`, the parent's slot.
template <class Self, class Target, class Row, class Next, class... P>
decltype(auto) v3d_ModEngRunSlot(Self& self, const v3d_ModEngVocabulary<Self, Target>& vocabulary,
                                 std::span<const Row> rows, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                 v3d_CFrmCmd cmd, Next next, P&&... params) {
    const Row* row = v3d_FrmFindCmd(rows, cmd);
    if (row == nullptr) return next();
    return v3d_ModEngRunRow(self, info, sender, *row, vocabulary.handle, params...);
}

/// Defines one slot of `Base` from `kVocabulary`, handing unknown commands to `Parent`: expanded by
/// `V3D_FRM_CALLS` in the source of the class, where those three names are in scope.
#define V3D_MOD_ENG_HANDLE_SLOT(name, R, params, args, sig)                                            \
    R Base::name(V3D_FRM_SLOT_PARAMS params) {                                                         \
        return v3d_ModEngRunSlot(*this, kVocabulary, kVocabulary.name, info, sender, cmd, [&]() -> R { \
            return Parent::name(info, sender, cmd V3D_FRM_EXPAND args);                                \
        } V3D_FRM_EXPAND args);                                                                        \
    }
