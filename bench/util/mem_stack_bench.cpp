// What the temporary allocator costs once warm: a repeated frame, nested frames and frames that span
// several blocks reuse the blocks kept from earlier frames and take nothing from the heap. Each
// benchmark reports its heap allocations per iteration; the first frame, which takes the blocks, runs
// before counting starts, and any block taken after it fails the benchmark.
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

// One frame of per-frame scratch work: small records, a pointer array that grows, a nested query.
void ScratchFrame(v3d_CUtilMemStack& stack, int bytesPerRequest) {
    v3d_CUtilMemStackFrame frame(stack);
    for (int i = 0; i < 8; ++i) benchmark::DoNotOptimize(stack.Alloc(bytesPerRequest));
    v3d_CUtilMemStackArray<const void*> list;
    for (int i = 0; i < 100; ++i) list.PushBack(stack, &stack);
    {
        v3d_CUtilMemStackFrame query(stack);
        benchmark::DoNotOptimize(stack.AllocItems<float>(64));
    }
    benchmark::DoNotOptimize(list.GetData());
}

void MemStackFrame(benchmark::State& state) {
    v3d_CUtilMemStackStd stack;
    const int bytesPerRequest = static_cast<int>(state.range(0));
    ScratchFrame(stack, bytesPerRequest);
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) ScratchFrame(stack, bytesPerRequest);
}
// 32-byte requests fit one block; 2000-byte requests make each frame span several.
BENCHMARK(MemStackFrame)->Arg(32)->Arg(2000);

}  // namespace
