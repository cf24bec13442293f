/*
 * Forwards to the address sanitizer's run time when the build has it and otherwise compiles to
 * functions that do nothing or answer false or 0. One macro, set for either way in which compilers
 * announce the sanitizer, decides this for the whole file.
 */
#include "platform/asan.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORAK_ASAN 1
#endif
#endif

#if defined(VORAK_ASAN)
#include <sanitizer/asan_interface.h>

#include <cstdint>

// Part of the sanitizer run time; not every compiler ships its declaration.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

long long g_heapAllocations = 0;

// Runs inside the allocator, so it must not allocate itself: that would call it again.
void CountMalloc(const volatile void*, std::size_t) {
    ++g_heapAllocations;
}
void IgnoreFree(const volatile void*) {}

}  // namespace
#endif

namespace platform {

void PoisonMemory([[maybe_unused]] const void* begin, [[maybe_unused]] std::size_t size) {
#if defined(VORAK_ASAN)
    __asan_poison_memory_region(begin, size);
#endif
}

void UnpoisonMemory([[maybe_unused]] const void* begin, [[maybe_unused]] std::size_t size) {
#if defined(VORAK_ASAN)
    __asan_unpoison_memory_region(begin, size);
#endif
}

bool CanCountHeapAllocations() {
#if defined(VORAK_ASAN)
    return true;
#else
    return false;
#endif
}

long long HeapAllocationCount() {
#if defined(VORAK_ASAN)
    // The static installs the hooks once, on the first call; blocks taken before that are not in
    // the count.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) != 0;
    return installed ? g_heapAllocations : 0;
#else
    return 0;
#endif
}

}  // namespace platform
