#include "support/alloc_count.h"

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/asan.h"

#if defined(__SANITIZE_ADDRESS__)

long long bench::AllocationCount() {
    return platform::HeapAllocationCount();
}

bool bench::SetAllocationHook(AllocationHook) {
    return false;
}

#else

// The C library's own entry points, which do the work behind the counting stand-ins.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<bench::AllocationHook> g_hook{nullptr};

// A plain load and store, not a locked increment: the load benchmarks make millions of allocations,
// and counting must not slow them. Counts from several threads at once may be lost.
void Count(void* caller) {
    g_allocations.store(g_allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (const bench::AllocationHook hook = g_hook.load(std::memory_order_relaxed)) hook(caller);
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_realloc(block, size);
}

long long bench::AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

bool bench::SetAllocationHook(AllocationHook hook) {
    g_hook.store(hook);
    return true;
}

#endif

bench::AllocationCounter::~AllocationCounter() {
    const long long made = AllocationCount() - m_start;
    const auto iterations = static_cast<double>(m_state.iterations() > 0 ? m_state.iterations() : 1);
    m_state.counters["allocs_per_iter"] = benchmark::Counter(static_cast<double>(made) / iterations);
    if (m_rule == Allocations::Forbidden && made > 0 && !m_state.error_occurred()) {
        const std::string text = std::to_string(made) + " heap blocks taken in " +
                                 std::to_string(m_state.iterations()) + " iterations that must allocate nothing";
        m_state.SkipWithError(text.c_str());
    }
}
