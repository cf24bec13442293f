/// Readable class names from the run-time type information, for messages that name a class.
///
/// The names are read from the compiler's encoded form as a C++ programmer writes them
/// ("v3d_CFrmActor", "ns::Outer<int>::Inner", "(anonymous namespace)::Local"). Class, enum,
/// template and pointer types are understood; a form outside that (function types, arrays, member
/// pointers) gives the encoded text unchanged, so a message always names something. Never throws but
/// for exhaustion.
#pragma once

#include <typeinfo>

#include "util/base/str.h"

v3d_CUtilStr v3d_UtilTypeName(const std::type_info& type);

/// The name that the encoded form stands for, or the encoded text itself where it is not understood.
v3d_CUtilStr v3d_UtilDemangleTypeName(const char* encoded);

/// The dynamic type of an object.
template <class T>
v3d_CUtilStr v3d_UtilTypeNameOf(const T& object) {
    return v3d_UtilTypeName(typeid(object));
}
