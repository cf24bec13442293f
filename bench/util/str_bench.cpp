// What strings cost: copies and whole-text results share one block and allocate nothing; only a new
// text allocates. Each benchmark reports its heap allocations per iteration; those that must allocate
// nothing fail when one iteration does.
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"
#include "util/base/msg.h"
#include "util/base/str.h"
#include "util/base/str_buf.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

void StrCopy(benchmark::State& state) {
    const v3d_CUtilStr original("util/base/util_msgutil.abort: an info text that travels with every call");
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) {
        v3d_CUtilStr copy = original;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(StrCopy);

void StrAssignAndWholeResults(benchmark::State& state) {
    const v3d_CUtilStr original("config/actors/root.qlm|12,5");
    v3d_CUtilStr target;
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) {
        target = original;
        target = original.GetSub(0, original.GetLength());
        target = original + v3d_CUtilStr();
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(StrAssignAndWholeResults);

void MsgCopy(benchmark::State& state) {
    // A message copies its argument list, so it allocates once; its strings are shared.
    v3d_CUtilMsg msg(v3d_UtilMsgDef{"util/bench.copy", "[0:]Copied [1]."}, "here", "there");
    AllocationCounter count(state);
    for (auto _ : state) {
        v3d_CUtilMsg copy = msg;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(MsgCopy);

void StrNewText(benchmark::State& state) {
    AllocationCounter count(state);
    for (auto _ : state) {
        v3d_CUtilStr made("a new text needs its own block");
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(StrNewText);

void StrBufReusedAppend(benchmark::State& state) {
    v3d_CUtilStrBuf buf;
    AllocationCounter count(state);
    for (auto _ : state) {
        buf.Reset();
        for (int i = 0; i < 16; ++i) buf.AppendInt(i);
        benchmark::DoNotOptimize(buf.GetChars());
    }
}
BENCHMARK(StrBufReusedAppend);

}  // namespace
