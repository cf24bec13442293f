// Camera paths: sampling the spline once when the keys are set, against evaluating a rail camera's
// place every frame. A camera that moves a little each frame walks a few polyline points from where it
// was, so a frame costs the same on a path of 8 keys as on one of 512, far below a walk from the
// path's start (the "restart" figures: the same distances, each from a fresh cursor). Evaluation
// allocates nothing; "steps" is the number of points walked per evaluation (the restart figures count
// the blocks of setting the keys again, outside the timing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/camera/camera_path.h"
#include "support/alloc_count.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

/// n keys along a winding rail through the hall, turning as they go.
std::vector<float> Keys(int n) {
    std::vector<float> values;
    for (int i = 0; i < n; ++i) {
        const float a = 0.4f * static_cast<float>(i);
        const float h = 0.5f * a;
        for (const float f : {6.0f * static_cast<float>(i), 8.0f * std::sin(a), 3.0f + std::cos(a), 0.0f, 0.0f,
                              std::sin(h * 0.5f), std::cos(h * 0.5f)})
            values.push_back(f);
    }
    return values;
}

void CameraPathSample(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> keys = Keys(n);
    camera::CameraPath path;
    for (auto _ : state) {
        path.SetPoints(keys, n);
        benchmark::DoNotOptimize(path.GetPoints().data());
    }
    state.counters["points"] = static_cast<double>(path.GetPoints().size());
}
BENCHMARK(CameraPathSample)->Arg(8)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

/// A camera moving 0.05 units a frame (3 units a second at 60 frames) back and forth along its rail.
void CameraPathEvaluateFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool restart = state.range(1) != 0;
    const std::vector<float> keys = Keys(n);
    camera::CameraPath path;
    path.SetPoints(keys, n);
    const float length = path.GetLength();
    float x = 0.0f;
    float step = 0.05f;
    long long walked = 0;
    long long evaluations = 0;
    {
        // A restart sets the keys again outside the timing, which allocates; the walks never do.
        AllocationCounter count(state, restart ? Allocations::Reported : Allocations::Forbidden);
        for (auto _ : state) {
            if (restart) {
                state.PauseTiming();
                path.SetPoints(keys, n);
                state.ResumeTiming();
            }
            const int before = restart ? 0 : path.GetCursorIndex();
            benchmark::DoNotOptimize(path.Evaluate(x));
            walked += std::abs(path.GetCursorIndex() - before);
            ++evaluations;
            x += step;
            if (x > length || x < 0.0f) step = -step;
        }
    }
    state.counters["points"] = static_cast<double>(path.GetPoints().size());
    state.counters["steps"] = static_cast<double>(walked) / static_cast<double>(evaluations);
}
BENCHMARK(CameraPathEvaluateFrame)
    ->Args({8, 0})
    ->Args({64, 0})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Unit(benchmark::kNanosecond);

}  // namespace
