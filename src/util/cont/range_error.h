/// The messages thrown for a bad index into an array, pointer array or deque, and the text that
/// names an element type in them.
///
/// Each message class derives from `v3d_CUtilMsg` and adds nothing; like every message it is thrown
/// and caught as the message itself. The throwing functions leave the container untouched: callers
/// check before they change anything.
#pragma once

#include <typeinfo>

#include "util/base/msg.h"

class v3d_CUtilArrayOutOfRange : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};
class v3d_CUtilPtrArrayOutOfRange : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};
class v3d_CUtilDequeOutOfRange : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};
class v3d_CUtilPtrDequeOutOfRange : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

/// The demangled name of a type, "<empty-type-name>" when it has none.
v3d_CUtilStr v3d_UtilElementTypeName(const std::type_info& type);

/// Each throws its message with the element type (where the text has one), the operation's name,
/// the count and the index, both in decimal.
[[noreturn]] void v3d_UtilArrayThrowOutOfRange(const std::type_info& element, const char* function, int count,
                                               int index);
[[noreturn]] void v3d_UtilPtrArrayThrowOutOfRange(const char* function, int count, int index);
[[noreturn]] void v3d_UtilDequeThrowOutOfRange(const std::type_info& element, const char* function, int count,
                                               int index);
[[noreturn]] void v3d_UtilPtrDequeThrowOutOfRange(const char* function, int count, int index);
