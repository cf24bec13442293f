/*
 * Expands the command table twice: first into the do-nothing body of each command, then into
 * compile-time checks that its argument kinds match the declared parameters. A new row gets both
 * without an edit here, unless it brings a new argument kind.
 */
#include "eng/interf/emp_base.h"

#include <type_traits>

// The node is given its owner here; `FromFanOutNode` reads it back to reach the stage.
v3d_CEngEmpBase::v3d_CEngEmpBase() noexcept : m_fanOutNode(this) {}

v3d_CEngEmpBase::~v3d_CEngEmpBase() = default;

namespace {

// Counts as a use of the unnamed-purpose parameters; a row's args bring their own parentheses, so
// `Reset` calls `Ignore()`.
template <class... P>
constexpr void Ignore(const P&...) noexcept {}

// What an operation that is not overridden answers: 0 for `GetPosAlias`, nothing for a command.
template <class R>
R Nothing() {
    // For void the return is discarded at compile time, so one macro body serves both result
    // types.
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

#define V3D_ENG_EMP_DO_NOTHING(name, code, R, params, args, kinds) \
    R v3d_CEngEmpBase::name params {                               \
        Ignore args;                                               \
        return Nothing<R>();                                       \
    }
V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_DO_NOTHING)
#undef V3D_ENG_EMP_DO_NOTHING

// The argument kinds of each row must describe the parameters that the row declares: the stream
// writer and reader trust the kinds, the compiler checks the parameters.
namespace {

template <v3d_EngEmpArg K, class P>
constexpr bool KindFits() {
    using T = std::remove_cvref_t<P>;
    switch (K) {
        case v3d_EngEmpArg::Int: return std::is_same_v<P, int>;
        case v3d_EngEmpArg::Float: return std::is_same_v<P, float>;
        case v3d_EngEmpArg::Bool: return std::is_same_v<P, bool>;
        case v3d_EngEmpArg::Text:
        case v3d_EngEmpArg::Context: return std::is_same_v<P, const v3d_CUtilStr&>;
        case v3d_EngEmpArg::Transf: return std::is_same_v<P, const v3d_EngTranslQuatf&>;
        case v3d_EngEmpArg::Vec3: return std::is_same_v<P, const v3d_EngVec3f&>;
        case v3d_EngEmpArg::Bytes: return std::is_same_v<P, std::span<const std::byte>>;
        // Accepts a pointer to any class; which class is not checked.
        case v3d_EngEmpArg::Object: return std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>;
    }
    return false;
}

template <class List, class F>
struct KindsFit;
template <v3d_EngEmpArg... K, class R, class... P>
struct KindsFit<v3d_CEngEmpArgList<K...>, R (v3d_CEngEmpBase::*)(P...)> {
    // `SetModeVel` pairs Int with int and Float with float, giving true; swapped kinds would give
    // false and stop the build.
    static constexpr bool value = sizeof...(K) == sizeof...(P) && (KindFits<K, P>() && ...);
};

#define V3D_ENG_EMP_CHECK_KINDS(name, code, R, params, args, kinds)                         \
    static_assert(KindsFit<v3d_CEngEmpArgs::name, decltype(&v3d_CEngEmpBase::name)>::value, \
                  "argument kinds of " #name " do not match its parameters");
V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_CHECK_KINDS)
#undef V3D_ENG_EMP_CHECK_KINDS

}  // namespace
