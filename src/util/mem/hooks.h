/// The one table through which the engine takes and gives back heap memory.
///
/// Three groups of entries (raw bytes, single objects, item blocks) each have a primary allocate/free
/// pair, which the engine calls, and a second pair with the same defaults that nothing calls. A block
/// goes back through the free entry of the group it came from. The table is filled at build time and
/// never replaced, so no entry is ever null and no allocate entry returns null: exhaustion calls
/// `OutOfMem`, which by default throws `std::bad_alloc` ("bad allocation").
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

using v3d_UtilMemAllocFn = void* (*)(std::size_t size);
using v3d_UtilMemFreeFn = void (*)(void* block);

struct v3d_UtilMemHeapExtent {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct v3d_UtilMemHooks {
    v3d_UtilMemAllocFn AllocRaw;
    v3d_UtilMemAllocFn AllocRawAux;
    v3d_UtilMemFreeFn FreeRaw;
    v3d_UtilMemFreeFn FreeRawAux;
    v3d_UtilMemAllocFn AllocObj;
    v3d_UtilMemAllocFn AllocObjAux;
    v3d_UtilMemFreeFn FreeObj;
    v3d_UtilMemFreeFn FreeObjAux;
    v3d_UtilMemAllocFn AllocArray;
    v3d_UtilMemAllocFn AllocArrayAux;
    v3d_UtilMemFreeFn FreeArray;
    v3d_UtilMemFreeFn FreeArrayAux;
    // The exhaustion hooks never return (a function pointer cannot say so in its type).
    void (*OutOfMem)();
    void (*OutOfMemAux)();
    int (*GetAlignForSize)(std::uint32_t size);
    int (*GetHeapExtent)(v3d_UtilMemHeapExtent& out);
};

/// The process-wide table; constant after static initialisation.
extern const v3d_UtilMemHooks v3d_UtilMemHookTable;

/// malloc; on failure calls the table's `OutOfMem`, so it never answers null.
void* v3d_UtilMemDefaultAlloc(std::size_t size);
/// free; a null block is allowed.
void v3d_UtilMemDefaultFree(void* block);
[[noreturn]] void v3d_UtilMemThrowBadAlloc();
/// 1 for sizes 0 and 1, 2 for 2 and 3, 4 from 4 on.
int v3d_UtilMemDefaultAlign(std::uint32_t size);
/// Reports no heap: start and end 0, result 0.
int v3d_UtilMemDefaultHeapExtent(v3d_UtilMemHeapExtent& out);

// Short out-of-line releases for the most frequent call sites.
void v3d_UtilMemFree(void* block);
void v3d_UtilMemDelete(void* block);
void v3d_UtilMemDeleteArray(void* block);

/// Guards a block size computed from a count: calls `OutOfMem` unless 0 < count and
/// count * itemSize + extra fits a signed 32-bit int.
std::size_t v3d_UtilMemCheckedSize(std::int64_t count, std::size_t itemSize, std::size_t extra = 0);

/// Gives a class `new` and `delete` through the object group of the table. Counted objects and every
/// other engine class that is created one at a time derive from it.
class v3d_CUtilMemObj {
public:
    static void* operator new(std::size_t size) { return v3d_UtilMemHookTable.AllocObj(size); }
    static void operator delete(void* block) noexcept { v3d_UtilMemDelete(block); }
    static void* operator new[](std::size_t size) { return v3d_UtilMemHookTable.AllocArray(size); }
    static void operator delete[](void* block) noexcept { v3d_UtilMemDeleteArray(block); }
};

/// A standard allocator over the array group, for the containers and buffers of the engine.
template <class T>
class v3d_CUtilMemAllocator {
public:
    using value_type = T;

    v3d_CUtilMemAllocator() noexcept = default;
    template <class U>
    v3d_CUtilMemAllocator(const v3d_CUtilMemAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) v3d_UtilMemHookTable.OutOfMem();
        return static_cast<T*>(v3d_UtilMemHookTable.AllocArray(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t) noexcept { v3d_UtilMemHookTable.FreeArray(block); }

    template <class U>
    bool operator==(const v3d_CUtilMemAllocator<U>&) const noexcept {
        return true;
    }
};
