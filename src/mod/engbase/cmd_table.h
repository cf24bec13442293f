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
#pragma once

#include <span>

#include "frm/actor/call_slots.h"

template <class Row>
const Row* v3d_ModEngFindCmd(std::span<const Row> rows, v3d_CFrmCmd cmd) {
    for (const Row& row : rows)
        if (cmd == row.name) return &row;
    return nullptr;
}

template <class Row, std::size_t N>
const Row* v3d_ModEngFindCmd(const Row (&rows)[N], v3d_CFrmCmd cmd) {
    return v3d_ModEngFindCmd(std::span<const Row>(rows), cmd);
}
