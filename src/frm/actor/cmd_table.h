/// Command tables: how an actor lists its vocabulary, one row per command name, so that the rows are
/// the only place where a name and its meaning are written.
///
/// A row is any aggregate whose first member is `const char* name`. The two shapes below cover an
/// actor's own commands; a slot finds the row of its command and runs it, or hands the command on:
///
///     void ObjectManager::call(V3D_FRM_SLOT_PARAMS()) {
///         static constexpr v3d_FrmCmdRow<ObjectManager> kRows[] = {
///             {"start", [](ObjectManager& self, v3d_FrmCaller) { self.Start(); }},
///             {"stop", [](ObjectManager& self, v3d_FrmCaller) { self.Stop(); }},
///         };
///         if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
///     }
///
///     int Mode::intCall(V3D_FRM_SLOT_PARAMS()) {
///         static constexpr v3d_FrmValueRow<Mode, int> kRows[] = {
///             {"get_state", [](Mode& self, v3d_FrmCaller) { return self.m_state; }},
///         };
///         int answer = 0;
///         if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
///         return v3d_CFrmActor::intCall(info, sender, cmd);
///     }
///
/// Rows are compared in table order, byte for byte; the first row of a name wins. Rows that act on a
/// handle the actor is bound to (a position, an instance) are built on these in mod/engbase/cmd_table.h.
///
/// Names that arrive outside the call slots, as a `std::string_view` (the interface's inputs and its
/// widgets' commands), take the named rows: a handler that is given the receiver and the input's own
/// values and answers for it, found with v3d_FrmFindName:
///
///     bool Slider::OnInput(std::string_view command) {
///         static constexpr v3d_FrmNamedRow<Slider, bool> kRows[] = {
///             {"lmb_release", [](Slider& self) { self.m_dragging = false; return true; }},
///         };
///         bool handled = false;
///         if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
///         return Widget::OnInput(command);
///     }
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "frm/actor/call_slots.h"
#include "util/base/str.h"

/// Who made a call: the caller's info text and the sending actor (may be null), as every slot receives
/// them; both are borrowed for the call.
struct v3d_FrmCaller {
    const v3d_CUtilStr& info;
    v3d_CFrmActor* sender;
};

/// A command: the name and what it does with the slot's parameters P (none for `call`).
template <class Self, class... P>
struct v3d_FrmCmdRow {
    const char* name;
    void (*run)(Self& self, v3d_FrmCaller caller, P... params);
};

/// A value call: the name and how its answer is made from the slot's parameters P (none for the
/// plain value slots such as `intCall`).
template <class Self, class R, class... P>
struct v3d_FrmValueRow {
    const char* name;
    R (*read)(Self& self, v3d_FrmCaller caller, P... params);
};

/// A row that only names a command: for the lists that answer whether an actor knows one (`HasCmd`).
struct v3d_FrmNameRow {
    const char* name;
};

/// A named input outside the call slots: the name and its answer R, made from the receiver and the
/// input's values P.
template <class Self, class R, class... P>
struct v3d_FrmNamedRow {
    const char* name;
    R (*run)(Self& self, P... params);
};

/// The first row named cmd, or null. The first bytes are compared before the whole names, so that
/// most rows are passed over without a call.
template <class Row>
const Row* v3d_FrmFindCmd(std::span<const Row> rows, v3d_CFrmCmd cmd) {
    const char* text = cmd.GetChars();
    for (const Row& row : rows)
        if (row.name[0] == text[0] && cmd == row.name) return &row;
    return nullptr;
}

template <class Row, std::size_t N>
const Row* v3d_FrmFindCmd(const Row (&rows)[N], v3d_CFrmCmd cmd) {
    return v3d_FrmFindCmd(std::span<const Row>(rows), cmd);
}

/// The first row named `name`, or null: the rows of a name that is not a slot's command.
template <class Row>
const Row* v3d_FrmFindName(std::span<const Row> rows, std::string_view name) {
    const char first = name.empty() ? '\0' : name.front();
    for (const Row& row : rows)
        if (row.name[0] == first && name == row.name) return &row;
    return nullptr;
}

template <class Row, std::size_t N>
const Row* v3d_FrmFindName(const Row (&rows)[N], std::string_view name) {
    return v3d_FrmFindName(std::span<const Row>(rows), name);
}

/// Stores the answer of the named row of `name`, made from the parameters, in `answer`; false, and
/// `answer` untouched, without one.
template <class Self, class R, class... P>
bool v3d_FrmRunNamed(std::span<const v3d_FrmNamedRow<Self, R, P...>> rows, Self& self, std::string_view name, R& answer,
                     std::type_identity_t<P>... params) {
    const v3d_FrmNamedRow<Self, R, P...>* row = v3d_FrmFindName(rows, name);
    if (row == nullptr) return false;
    answer = row->run(self, params...);
    return true;
}

template <class Self, class R, class... P, std::size_t N>
bool v3d_FrmRunNamed(const v3d_FrmNamedRow<Self, R, P...> (&rows)[N], Self& self, std::string_view name, R& answer,
                     std::type_identity_t<P>... params) {
    return v3d_FrmRunNamed(std::span<const v3d_FrmNamedRow<Self, R, P...>>(rows), self, name, answer, params...);
}

/// Runs the row named cmd with the parameters; false when the table has no such row.
template <class Self, class... P>
bool v3d_FrmRunCmd(std::span<const v3d_FrmCmdRow<Self, P...>> rows, Self& self, v3d_FrmCaller caller, v3d_CFrmCmd cmd,
                   std::type_identity_t<P>... params) {
    const v3d_FrmCmdRow<Self, P...>* row = v3d_FrmFindCmd(rows, cmd);
    if (row == nullptr) return false;
    row->run(self, caller, params...);
    return true;
}

template <class Self, class... P, std::size_t N>
bool v3d_FrmRunCmd(const v3d_FrmCmdRow<Self, P...> (&rows)[N], Self& self, v3d_FrmCaller caller, v3d_CFrmCmd cmd,
                   std::type_identity_t<P>... params) {
    return v3d_FrmRunCmd(std::span<const v3d_FrmCmdRow<Self, P...>>(rows), self, caller, cmd, params...);
}

/// Stores the answer of the row named cmd, made from the parameters, in `answer`; false, and `answer`
/// untouched, without one.
template <class Self, class R, class... P>
bool v3d_FrmRunValue(std::span<const v3d_FrmValueRow<Self, R, P...>> rows, Self& self, v3d_FrmCaller caller,
                     v3d_CFrmCmd cmd, R& answer, std::type_identity_t<P>... params) {
    const v3d_FrmValueRow<Self, R, P...>* row = v3d_FrmFindCmd(rows, cmd);
    if (row == nullptr) return false;
    answer = row->read(self, caller, params...);
    return true;
}

template <class Self, class R, class... P, std::size_t N>
bool v3d_FrmRunValue(const v3d_FrmValueRow<Self, R, P...> (&rows)[N], Self& self, v3d_FrmCaller caller, v3d_CFrmCmd cmd,
                     R& answer, std::type_identity_t<P>... params) {
    return v3d_FrmRunValue(std::span<const v3d_FrmValueRow<Self, R, P...>>(rows), self, caller, cmd, answer, params...);
}
