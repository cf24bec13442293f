/*
 * Turns a failed index check on an array or deque into a thrown message that tells which operation
 * was called, how many elements there were and which index was asked for. Each throwing function
 * pairs one text definition with its own message class, so a handler can catch by kind of
 * container even where two kinds share a key. The arguments go in the order of the placeholders:
 * element type, operation, count, index.
 */
#include "util/cont/range_error.h"

#include <string_view>

#include "util/base/number_text.h"
#include "util/base/type_name.h"

namespace {

// Value and pointer containers of a kind share one key; the texts tell them apart.
constexpr v3d_UtilMsgDef kArrayOutOfRange{
    "util/cont/util_array.idx_out_of_range",
    "Array of element type \"[0]\". Function \"[1]\". Containing [2] elements. Index [3] is out of range."};
// The text leaves out [0] because its throwing function is given no element type; the other
// numbers keep their meaning.
constexpr v3d_UtilMsgDef kPtrArrayOutOfRange{
    "util/cont/util_array.idx_out_of_range",
    "Array of pointers. Function \"[1]\". Containing [2] elements. Index [3] is out of range."};
constexpr v3d_UtilMsgDef kDequeOutOfRange{
    "util/cont/util_deque.idx_out_of_range",
    "Deque of element type \"[0]\". Function \"[1]\". Containing [2] elements. Index [3] is out of range."};
constexpr v3d_UtilMsgDef kPtrDequeOutOfRange{
    "util/cont/util_deque.idx_out_of_range",
    "Deque of pointers. Function \"[1]\". Containing [2] elements. Index [3] is out of range."};

}  // namespace

v3d_CUtilStr v3d_UtilElementTypeName(const std::type_info& type) {
    const v3d_CUtilStr name = v3d_UtilTypeName(type);
    return name.IsEmpty() ? v3d_CUtilStr("<empty-type-name>") : name;
}

void v3d_UtilArrayThrowOutOfRange(const std::type_info& element, const char* function, int count, int index) {
    // For 3 elements and index 3 the text ends with "Containing 3 elements. Index 3 is out of
    // range."
    v3d_UtilMsgThrow(v3d_CUtilArrayOutOfRange(kArrayOutOfRange, v3d_UtilElementTypeName(element), function,
                                              v3d_UtilIntToStr(count), v3d_UtilIntToStr(index)));
}

void v3d_UtilPtrArrayThrowOutOfRange(const char* function, int count, int index) {
    // The first argument only holds the place of [0], so that function, count and index still land
    // on [1], [2] and [3].
    v3d_UtilMsgThrow(v3d_CUtilPtrArrayOutOfRange(kPtrArrayOutOfRange, "", function, v3d_UtilIntToStr(count),
                                                 v3d_UtilIntToStr(index)));
}

void v3d_UtilDequeThrowOutOfRange(const std::type_info& element, const char* function, int count, int index) {
    v3d_UtilMsgThrow(v3d_CUtilDequeOutOfRange(kDequeOutOfRange, v3d_UtilElementTypeName(element), function,
                                              v3d_UtilIntToStr(count), v3d_UtilIntToStr(index)));
}

void v3d_UtilPtrDequeThrowOutOfRange(const char* function, int count, int index) {
    v3d_UtilMsgThrow(v3d_CUtilPtrDequeOutOfRange(kPtrDequeOutOfRange, "", function, v3d_UtilIntToStr(count),
                                                 v3d_UtilIntToStr(index)));
}
