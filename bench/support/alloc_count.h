/// Counts the heap blocks that the whole benchmark program takes, so that a benchmark can show what
/// an operation allocates per iteration.
///
/// Under the address sanitizer the count comes from its allocation hook; otherwise the program's own
/// malloc, calloc and realloc stand in for the C library's and count (alloc_count.cpp, linked into a
/// program once), which also sees every `new`, since the standard library's `operator new` takes its
/// memory from malloc. Counting is process-wide and not meant for threaded benchmarks.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

/// Heap blocks taken since the program started.
long long AllocationCount();

/// Called for every block counted, on the thread that takes it, with the return address of the
/// malloc, calloc or realloc that took it. It runs inside the allocator: it must take no memory.
using AllocationHook = void (*)(void* caller);

/// Installs the hook (nullptr removes it); answers false under the address sanitizer, whose counting
/// calls no hook.
bool SetAllocationHook(AllocationHook hook);

/// Whether a benchmark may allocate in its loop: some only report what they take; for the others a
/// single block is a failure.
enum class Allocations { Reported, Forbidden };

/// Reports the blocks taken between its construction and its destruction, per iteration, as the
/// counter "allocs_per_iter"; construct it right before the benchmark loop, after the warm-up. When
/// allocations are forbidden, any block taken marks the benchmark as failed (`SkipWithError`), with
/// the count in the error text.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state, Allocations rule = Allocations::Reported)
        : m_state(state), m_rule(rule), m_start(AllocationCount()) {}
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

private:
    benchmark::State& m_state;
    Allocations m_rule;
    long long m_start;
};

}  // namespace bench
