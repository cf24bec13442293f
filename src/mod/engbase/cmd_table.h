/// Command tables: how the actor bases of the engine modules list their vocabularies, one row per
/// command name, so that the rows are the only place a name and its meaning are written.
///
/// A row is any aggregate whose first member is `const char* name`; a slot body finds its row and
/// runs it, or hands the command on when there is none:
///
///     struct FloatRow { const char* name; void (*run)(Base& self, v3d_CFrmActor* sender, float v); };
///     constexpr FloatRow kFloatRows[] = {{"set_speed", [](Base& self, v3d_CFrmActor*, float v) { ... }}};
///     if (const FloatRow* row = v3d_ModEngFindCmd(kFloatRows, cmd)) return row->run(*this, sender, param);
///
/// Rows are compared in table order, byte for byte; the first row of a name wins.
///
/// Vocabularies that act on a handle the actor is bound to (a position, an instance) use the two row
/// shapes below: a query answers the zero of its type without the handle, a command does nothing
/// without it, and what the handle refuses by throwing (a parent that would close a cycle, a handle of
/// another engine state) is reported as an error of the actor, which then goes on.
#pragma once

#include <span>
#include <type_traits>

#include "frm/actor/actor.h"
#include "frm/actor/call_slots.h"
#include "frm/actor/cmd_table.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

template <class Row>
const Row* v3d_ModEngFindCmd(std::span<const Row> rows, v3d_CFrmCmd cmd) {
    return v3d_FrmFindCmd(rows, cmd);
}

template <class Row, std::size_t N>
const Row* v3d_ModEngFindCmd(const Row (&rows)[N], v3d_CFrmCmd cmd) {
    return v3d_FrmFindCmd(rows, cmd);
}

/// Runs a change of engine handles; a message thrown by a handle becomes an error of the actor.
template <class F>
void v3d_ModEngGuarded(v3d_CFrmActor& actor, F change) {
    try {
        change();
    } catch (const v3d_CUtilMsg& msg) {
        actor.ReportError(msg);
    }
}

/// A value call on the bound handle.
template <class Self, class Target, class R>
struct v3d_ModEngQueryRow {
    const char* name;
    R (*read)(Self& self, Target& target);
};

/// A command with a parameter P: `onTarget` runs on the bound handle and is skipped without one;
/// `always` (set instead) runs in any case.
template <class Self, class Target, class P>
struct v3d_ModEngCmdRow {
    const char* name;
    void (*onTarget)(Self& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, Target& target, P v);
    void (*always)(Self& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender, P v);
};

/// The row's answer on the handle that `(self.*get)(sender)` binds, or R{} without one.
template <class Self, class Target, class R>
R v3d_ModEngRunQuery(Self& self, v3d_CFrmActor* sender, const v3d_ModEngQueryRow<Self, Target, R>& row,
                     v3d_CUtilPtr<Target> (Self::*get)(v3d_CFrmActor*)) {
    const v3d_CUtilPtr<Target> target = (self.*get)(sender);
    return target ? row.read(self, *target) : R{};
}

/// Runs the row; the handle is asked for only when the row needs one.
template <class Self, class Target, class P>
void v3d_ModEngRunCmd(Self& self, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                      const v3d_ModEngCmdRow<Self, Target, P>& row, std::type_identity_t<P> v,
                      v3d_CUtilPtr<Target> (Self::*get)(v3d_CFrmActor*)) {
    if (row.always != nullptr) return row.always(self, info, sender, v);
    const v3d_CUtilPtr<Target> target = (self.*get)(sender);
    if (target) v3d_ModEngGuarded(self, [&] { row.onTarget(self, info, sender, *target, v); });
}
