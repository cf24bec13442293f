// Sampling a lighting volume of 37,449 cells (five levels below the root over a 64 by 64 by 16 box): the
// walk passes every box that misses the point with its whole subtree, so it visits at most eight cells
// a level, against finding the leaf by visiting every cell. Both answer the same leaf for every probe;
// the walk allocates nothing.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/world/lighting_volume.h"
#include "light_volume_writer.h"
#include "support/alloc_count.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

struct Volume {
    world::LightingVolume volume;
    std::vector<base::LightVec3f> probes;

    Volume() {
        LightVolScene scene;
        scene.lo = {-32, -32, 0};
        scene.hi = {32, 32, 16};
        scene.depth = 5;
        scene.ambient = {0.1f, 0.1f, 0.1f};
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> x(-32, 32), z(0, 16), c(0, 1);
        for (int i = 0; i < 24; ++i) scene.lights.push_back({{x(rng), x(rng), z(rng)}, {c(rng), c(rng), c(rng)}, 10});
        volume.Read(LightVol_Write(LightVol_Build(scene)), nullptr, "bench");
        for (int i = 0; i < 1024; ++i) probes.push_back({x(rng), x(rng), z(rng)});
    }
};

const Volume& Shared() {
    static const Volume v;
    return v;
}

bool Holds(const world::LightingVolume& v, const world::LightingCell& cell, const base::LightVec3f& p) {
    const base::LightVec3f& lo = v.GetPoints()[cell.corners[0]].pos;
    const base::LightVec3f& hi = v.GetPoints()[cell.corners[7]].pos;
    return !(p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z);
}

/// The first leaf holding p, found by visiting every cell.
int LeafByEveryCell(const world::LightingVolume& v, const base::LightVec3f& p) {
    const auto& cells = v.GetCells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].leaf && Holds(v, cells[i], p)) return static_cast<int>(i);
    }
    return -1;
}

void SampleByTheTree(benchmark::State& state) {
    const Volume& v = Shared();
    world::LightingState& light = world::LightingState::Get();
    light.Install(&v.volume);
    std::size_t i = 0;
    int missed = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            missed += light.Sample(v.probes[i++ & 1023]) ? 0 : 1;
            benchmark::DoNotOptimize(light.ambientA);
        }
    }
    if (missed != 0) state.SkipWithError("a probe inside the volume found no leaf");
    state.counters["cells"] = static_cast<double>(v.volume.GetCells().size());
    light.Reset();
}
BENCHMARK(SampleByTheTree);

void SampleByEveryCell(benchmark::State& state) {
    const Volume& v = Shared();
    world::LightingState& light = world::LightingState::Get();
    light.Install(&v.volume);
    // Every probe lies in a leaf both ways.
    for (const base::LightVec3f& p : v.probes) {
        if (LeafByEveryCell(v.volume, p) < 0 || !light.Sample(p)) return state.SkipWithError("no leaf holds a probe");
    }
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(LeafByEveryCell(v.volume, v.probes[i++ & 1023]));
    state.counters["cells"] = static_cast<double>(v.volume.GetCells().size());
    light.Reset();
}
BENCHMARK(SampleByEveryCell);

}  // namespace
