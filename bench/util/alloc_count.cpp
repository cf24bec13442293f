#include "alloc_count.h"

#include <atomic>
#include <cstddef>

#include "platform/asan.h"

#if defined(__SANITIZE_ADDRESS__)

long long bench::AllocationCount() {
    return platform::HeapAllocationCount();
}

#else

// The C library's own entry points, which do the work behind the counting stand-ins.
extern "C" void* __libc_malloc(std::size_t size);                     // NOLINT(bugprone-reserved-identifier)
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);  // NOLINT(bugprone-reserved-identifier)
extern "C" void* __libc_realloc(void* block, std::size_t size);       // NOLINT(bugprone-reserved-identifier)

namespace {
std::atomic<long long> g_allocations{0};

// A plain load and store, not a locked increment: the load benchmarks make millions of allocations,
// and counting must not slow them. Counts from several threads at once may be lost.
void Count() {
    g_allocations.store(g_allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
    Count();
    return __libc_realloc(block, size);
}

long long bench::AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

#endif
