// Calls any state command on a stage with plain arguments, so that a test can walk the whole command
// table: every int is `id`, floats and vectors are 0, bools false, texts empty, transforms all zero,
// byte spans empty and ready objects null.
#pragma once

#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "eng/interf/emp_base.h"

namespace {

template <class P>
std::remove_cvref_t<P> EmpPlainArg(int id) {
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<T, int>) {
        return id;
    } else {
        return T{};
    }
}

template <class R, class... P>
std::function<void(v3d_CEngEmpBase&, int)> EmpPlainCall(R (v3d_CEngEmpBase::*op)(P...)) {
    return [op](v3d_CEngEmpBase& stage, [[maybe_unused]] int id) { (stage.*op)(EmpPlainArg<P>(id)...); };
}

struct EmpNamedCall {
    std::string_view name;
    std::function<void(v3d_CEngEmpBase&, int)> call;
};

// Every command of the interface in slot order.
inline std::vector<EmpNamedCall> EmpAllCommands() {
    std::vector<EmpNamedCall> calls;
#define V3D_TEST_EMP_NAMED_CALL(name, code, R, params, args, kinds) \
    calls.push_back({#name, EmpPlainCall(&v3d_CEngEmpBase::name)});
    V3D_ENG_EMP_ALL_COMMANDS(V3D_TEST_EMP_NAMED_CALL)
#undef V3D_TEST_EMP_NAMED_CALL
    return calls;
}

}  // namespace
