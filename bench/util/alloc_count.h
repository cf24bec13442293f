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

/// Reports the blocks taken between its construction and its destruction, per iteration, as the
/// counter "allocs_per_iter"; construct it right before the benchmark loop.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : m_state(state), m_start(AllocationCount()) {}
    ~AllocationCounter() {
        const auto made = static_cast<double>(AllocationCount() - m_start);
        const auto iterations = static_cast<double>(m_state.iterations() > 0 ? m_state.iterations() : 1);
        m_state.counters["allocs_per_iter"] = benchmark::Counter(made / iterations);
    }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

private:
    benchmark::State& m_state;
    long long m_start;
};

}  // namespace bench
