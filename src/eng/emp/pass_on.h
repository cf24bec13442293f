/// Which commands the stages that pass commands on (fan-out, delegate and the filters built on it)
/// hand to their targets: all but the two position-alias operations, which a simulation stage answers
/// itself and which therefore keep the base behaviour everywhere else.
#pragma once

#include <string_view>

/// name is a command's name as in eng/interf/emp_commands.h.
constexpr bool v3d_EngEmpIsPassedOn(std::string_view name) noexcept {
    return name != "SetPosAlias" && name != "GetPosAlias";
}
