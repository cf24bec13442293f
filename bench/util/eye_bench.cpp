// What watching costs: attaching, moving and dropping an eye only relinks list nodes, so none of it
// allocates, however many eyes a target already has. Each benchmark reports its heap allocations per
// iteration and fails when one iteration allocates.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/alloc_count.h"
#include "util/base/eye.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

class Target : public v3d_CUtilEyeBase {
public:
    int value = 7;
};

void EyeAttachDetach(benchmark::State& state) {
    Target target;
    // Eyes already watching, so the new one goes to the end of a real list.
    std::vector<v3d_CUtilEye<Target>> others(static_cast<std::size_t>(state.range(0)), v3d_CUtilEye<Target>(&target));
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) {
        v3d_CUtilEye<Target> eye(&target);
        benchmark::DoNotOptimize(eye->value);
    }
}
BENCHMARK(EyeAttachDetach)->Arg(0)->Arg(64);

void EyeRetargetAndCopy(benchmark::State& state) {
    Target first;
    Target second;
    v3d_CUtilEye<Target> eye(&first);
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) {
        eye = &second;
        v3d_CUtilEye<Target> copy(eye);
        eye = &first;
        benchmark::DoNotOptimize(copy.Get());
    }
}
BENCHMARK(EyeRetargetAndCopy);

void EyeMoveWithinReservedVector(benchmark::State& state) {
    Target target;
    std::vector<v3d_CUtilEye<Target>> eyes;
    eyes.reserve(2);
    eyes.emplace_back(&target);
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) {
        eyes.emplace_back(std::move(eyes.front()));
        eyes.erase(eyes.begin());
        benchmark::DoNotOptimize(eyes.front().Get());
    }
}
BENCHMARK(EyeMoveWithinReservedVector);

}  // namespace
