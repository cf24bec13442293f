#include "util/mem/mem_stack_array.h"

#include <charconv>
#include <string_view>

#include "util/cont/range_error.h"

namespace {

constexpr v3d_UtilMsgDef kOutOfRange{
    "util/mem/util_memstack_array.idx_out_of_range",
    "Array of element type \"[0]\". Function \"[1]\". Containing [2] elements. Index [3] is out of range."};
constexpr v3d_UtilMsgDef kParamIsSelf{
    "util/mem/util_memstack_array.param_is_self",
    "Array of element type \"[0]\". Function \"[1]\". Containing [2] elements. Parameter is the array itself."};

v3d_CUtilStr Decimal(int value) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return v3d_CUtilStr(std::string_view(text, static_cast<std::size_t>(end - text)));
}

}  // namespace

void v3d_CUtilMemStackArray_ReportOutOfRange(const std::type_info& type, const char* function, int count, int index) {
    v3d_UtilMsgThrow(v3d_CUtilMemStackArrayOutOfRange(kOutOfRange, v3d_UtilElementTypeName(type), function,
                                                      Decimal(count), Decimal(index)));
}

void v3d_CUtilMemStackArray_ReportParamIsSelf(const std::type_info& type, const char* function, int count) {
    v3d_UtilMsgThrow(
        v3d_CUtilMemStackArrayParamIsSelf(kParamIsSelf, v3d_UtilElementTypeName(type), function, Decimal(count)));
}
