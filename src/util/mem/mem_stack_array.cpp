/*
 * Builds and throws the messages for misuse of the array template, which passes its element type
 * as type_info so that these functions need no template.
 */
#include "util/mem/mem_stack_array.h"

#include <string_view>

#include "util/base/number_text.h"
#include "util/cont/range_error.h"

namespace {

constexpr v3d_UtilMsgDef kOutOfRange{
    "util/mem/util_memstack_array.idx_out_of_range",
    "Array of element type \"[0]\". Function \"[1]\". Containing [2] elements. Index [3] is out of range."};
constexpr v3d_UtilMsgDef kParamIsSelf{
    "util/mem/util_memstack_array.param_is_self",
    "Array of element type \"[0]\". Function \"[1]\". Containing [2] elements. Parameter is the array itself."};

}  // namespace

// GetAt(5) on three elements reports count 3 and index 5; a negative index is shown as it came.
void v3d_CUtilMemStackArray_ReportOutOfRange(const std::type_info& type, const char* function, int count, int index) {
    v3d_UtilMsgThrow(v3d_CUtilMemStackArrayOutOfRange(kOutOfRange, v3d_UtilElementTypeName(type), function,
                                                      v3d_UtilIntToStr(count), v3d_UtilIntToStr(index)));
}

// AppendArray calls this before reserving or copying, so the array is unchanged; even an empty
// array triggers it.
void v3d_CUtilMemStackArray_ReportParamIsSelf(const std::type_info& type, const char* function, int count) {
    v3d_UtilMsgThrow(v3d_CUtilMemStackArrayParamIsSelf(kParamIsSelf, v3d_UtilElementTypeName(type), function,
                                                       v3d_UtilIntToStr(count)));
}
