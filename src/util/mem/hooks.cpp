/*
 * Supplies the default heap functions, fills the table with them and routes releases back through
 * it. A failed malloc calls the table's exhaustion hook, which throws instead of returning, so the
 * code after such a call relies on having a valid block or size.
 */
#include "util/mem/hooks.h"

#include <cstdlib>
#include <limits>

namespace {

[[noreturn]] void ForwardOutOfMem() {
    v3d_UtilMemThrowBadAlloc();
}

}  // namespace

// Designators must keep the struct's declaration order, and an entry left out would be null.
const v3d_UtilMemHooks v3d_UtilMemHookTable = {
    .AllocRaw = v3d_UtilMemDefaultAlloc,
    .AllocRawAux = v3d_UtilMemDefaultAlloc,
    .FreeRaw = v3d_UtilMemDefaultFree,
    .FreeRawAux = v3d_UtilMemDefaultFree,
    .AllocObj = v3d_UtilMemDefaultAlloc,
    .AllocObjAux = v3d_UtilMemDefaultAlloc,
    .FreeObj = v3d_UtilMemDefaultFree,
    .FreeObjAux = v3d_UtilMemDefaultFree,
    .AllocArray = v3d_UtilMemDefaultAlloc,
    .AllocArrayAux = v3d_UtilMemDefaultAlloc,
    .FreeArray = v3d_UtilMemDefaultFree,
    .FreeArrayAux = v3d_UtilMemDefaultFree,
    .OutOfMem = v3d_UtilMemThrowBadAlloc,
    .OutOfMemAux = ForwardOutOfMem,
    .GetAlignForSize = v3d_UtilMemDefaultAlign,
    .GetHeapExtent = v3d_UtilMemDefaultHeapExtent,
};

void* v3d_UtilMemDefaultAlloc(std::size_t size) {
    // malloc(0) may answer null; a zero-byte request still gets a distinct block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) v3d_UtilMemHookTable.OutOfMem();
    return block;
}

void v3d_UtilMemDefaultFree(void* block) {
    std::free(block);
}

namespace {

// Deriving from std::bad_alloc keeps ordinary handlers working while fixing the text, which the
// standard library leaves to the implementation.
class BadAllocation final : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

}  // namespace

void v3d_UtilMemThrowBadAlloc() {
    throw BadAllocation();
}

int v3d_UtilMemDefaultAlign(std::uint32_t size) {
    if (size >= 4) return 4;
    if (size >= 2) return 2;
    return 1;
}

int v3d_UtilMemDefaultHeapExtent(v3d_UtilMemHeapExtent& out) {
    out = {};
    return 0;
}

void v3d_UtilMemFree(void* block) {
    v3d_UtilMemHookTable.FreeRaw(block);
}
void v3d_UtilMemDelete(void* block) {
    v3d_UtilMemHookTable.FreeObj(block);
}
void v3d_UtilMemDeleteArray(void* block) {
    v3d_UtilMemHookTable.FreeArray(block);
}

std::size_t v3d_UtilMemCheckedSize(std::int64_t count, std::size_t itemSize, std::size_t extra) {
    constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    // Must come first: a negative count would turn huge in the unsigned cast, and a zero itemSize
    // would divide by zero below.
    if (count <= 0 || itemSize == 0) v3d_UtilMemHookTable.OutOfMem();
    const auto items = static_cast<std::uint64_t>(count);
    // Dividing the limit avoids overflow in the product: with itemSize 12 and extra 16, 178956969
    // items pass (2147483644 bytes) and one more fails.
    if (items > (kLimit - extra) / itemSize) v3d_UtilMemHookTable.OutOfMem();
    return static_cast<std::size_t>(items * itemSize + extra);
}
