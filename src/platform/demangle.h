/// The readable name of a C++ type as the compiler's run-time type information gives it
/// ("v3d_CUtilStr", "int*"), for messages that name a type.
#pragma once

#include <string>
#include <typeinfo>

namespace platform {

/// The demangled name; the raw name when it cannot be demangled.
std::string DemangledName(const std::type_info& type);

}  // namespace platform
