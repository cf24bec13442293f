// What the game world costs per frame and per load. The object manager steps 10,000 data objects in
// id order without allocating or copying anything: the walk follows the map's nodes, and a copy of
// the map would take a heap block per node. A variable look-up bisects its table, so its time grows
// with the logarithm of the table's size; a load appends the saved lists and sorts each table once.
// Each benchmark fails when the measured code allocates where it must not, misses an object or
// leaves a table unsorted.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/base/reset.h"
#include "game/world/data_object.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "game/world/variable_set.h"
#include "support/alloc_count.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

constexpr int kObjects = 10000;

class Counted final : public world::DataObjectBase {
public:
    explicit Counted(int id) { RegisterDataObject(nullptr, id, "bench"); }
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    bool Update(float) override {
        ++updates;
        return true;
    }
    static inline long long updates = 0;
};

void ObjectManagerFrameOf10000Objects(benchmark::State& state) {
    base::ResetGameBase();
    std::vector<v3d_CUtilPtr<Counted>> objects;
    // Registered out of order, as a level's data lists them.
    for (int i = 0; i < kObjects; ++i) objects.push_back(new Counted(100000 + (i * 7919) % kObjects));
    world::ObjectManager* manager = world::ObjectManager::Get();
    manager->Start();
    Counted::updates = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) manager->Action(0.016f);
    }
    if (Counted::updates != static_cast<long long>(state.iterations()) * kObjects)
        state.SkipWithError("an object was not stepped once a frame");
    state.counters["objects"] = kObjects;
    objects.clear();
    base::ResetGameBase();
}
BENCHMARK(ObjectManagerFrameOf10000Objects)->Unit(benchmark::kMicrosecond);

/// A saved set of n int variables and as many bools, ids shuffled.
v3d_CUtilPtr<world::SaveGame> SavedVariables(int n) {
    std::vector<int> ids(n);
    for (int i = 0; i < n; ++i) ids[i] = 100000 + 3 * i;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(12);
    v3d_CUtilQlmField* pairs = save->GetOrAddField("idint");
    v3d_CUtilQlmField* bools = save->GetOrAddField("true");
    for (int id : ids) {
        pairs->m_Ints.PushBack(id);
        pairs->m_Ints.PushBack(id / 3);
        bools->m_Ints.PushBack(id + 1);
    }
    return save;
}

void VariableLookup(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    world::VariableSet vars;
    vars.Load(*SavedVariables(n));
    if (!vars.ints.IsSorted() || !vars.bools.IsSorted()) return state.SkipWithError("a load left a table unsorted");
    std::vector<int> probes(1024);
    std::mt19937 rng(11);
    for (int& id : probes) id = 100000 + static_cast<int>(rng() % static_cast<unsigned>(3 * n));
    long long found = 0;
    std::size_t next = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            const int id = probes[next++ & 1023];
            const int* value = vars.ints.FindValue(id);
            found += value != nullptr;
            benchmark::DoNotOptimize(value);
        }
    }
    state.counters["hit_rate"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetComplexityN(n);
}
BENCHMARK(VariableLookup)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oLogN);

void VariableLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const v3d_CUtilPtr<world::SaveGame> save = SavedVariables(n);
    world::VariableSet vars;
    for (auto _ : state) {
        vars.Load(*save);
        benchmark::DoNotOptimize(vars.ints.GetCount());
    }
    if (vars.ints.GetCount() != n || vars.bools.GetCount() != n) state.SkipWithError("a variable was lost");
    state.SetComplexityN(n);
}
BENCHMARK(VariableLoad)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
