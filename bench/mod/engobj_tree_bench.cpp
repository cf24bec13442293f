// What loading a scene tree costs: a "mod_engobj.loadtree" actor builds one position per node and one
// instance per node with a model, sorts both tables by name and finds nodes by binary search. Loading
// from a reset grows as n log n in the number of nodes (the benchmark reports the fitted complexity, and
// per node the heap blocks a load takes and the bytes it keeps); reloading keeps the handles of the names that come
// back, so fifty reloads that alternate between two trees, half of whose names differ, leave the number of live handles
// and the heap where the first reload left them. The comparison loads a tree of 10,000 nodes against a hundred loads of
// a tree of 100 in alternating rounds: the same number of nodes, so that the ratio is what a node costs more in the
// large tree. The test scene's definitions stand in for real models.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "eng/emp/fake_defs.h"
#include "eng/state/state_imp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/tree/tree_mgr.h"
#include "mod/engobj/load_tree.h"
#include "mod/engobj/module.h"
#include "support/alloc_count.h"
#include "support/compare.h"
#include "support/report_count.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

/// Serves tree files held in memory.
class MemFiles final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        final = true;
        stream = nullptr;
        const auto found = files.find(std::string(name.View()));
        if (found == files.end()) return;
        const v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        mem->Write(static_cast<int>(found->second.size()), found->second.data());
        mem->SetPos(0);
        stream = mem;
    }
    std::map<std::string, std::string> files;
};

/// Hands out the state and the tree manager, as a state actor does.
class World final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state;
        if (cmd == "get_treemgrobj") return treeMgr;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmObjPtr state;
    v3d_FrmObjPtr treeMgr;
    v3d_CFrmAdminEntry entry;
};

/// A tree of n nodes, four children each, breadth first; every other node has a model. Names are
/// "<tag><index>", so two tags share no name, and the same tag gives the same names.
std::string TreeText(int n, const std::string& tag) {
    std::string text = "format \"vorak3d_std_inst_3x0\"\ndata { root ";
    // Node i has children 4i+1 .. 4i+4.
    auto node = [&](auto& self, int i) -> void {
        text += "{ name \"" + tag + std::to_string(i) + "\" transl 1.0 0.0 0.0";
        if (i % 2 == 0) text += " model \"mbox\"";
        if (4 * i + 1 < n) {
            text += " child_array";
            for (int c = 4 * i + 1; c <= 4 * i + 4 && c < n; ++c) self(self, c);
        }
        text += " }";
    };
    node(node, 0);
    return text + " }\n";
}

struct Level {
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<FakeObjFactory> objs = new FakeObjFactory;
    v3d_CUtilPtr<FakeShaderFactory> shaders = new FakeShaderFactory;
    v3d_CUtilPtr<FakeTexFactory> texs = new FakeTexFactory;
    v3d_CUtilPtr<MemFiles> files = new MemFiles;
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<World> world = new World;
    v3d_CUtilPtr<v3d_CModEngObjLoadTree> loader;

    explicit Level(int n) {
        env->SetMsgHandler(reports.Handler());
        const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(reports.Handler(), "bench", "mod_engobj", v3d_ModEngObjEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texs.Get();
        state = new v3d_CEngImpState(reports.Handler(), stack.Get(), nullptr, f);
        world->SetEnv(env.Get());
        world->state = state.Get();
        world->treeMgr = new v3d_CEngFrmTreeMgr(reports.Handler(), "bench", files.Get());
        scope->Register("bench", world->entry, "world", world.Get());
        files->files["a.tre"] = TreeText(n, "a");
        files->files["b.tre"] = TreeText(n, "b");
        const std::string cfg = "name \"scene\" state \"world\" tree \"a.tre\"";
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "scene.qlm");
        stream->Write(static_cast<int>(cfg.size()), cfg.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        v3d_FrmActorPtr made = v3d_FrmCreateActor(env.Get(), "scene", "mod_engobj.loadtree", scope.Get(), chunk.Get());
        loader = dynamic_cast<v3d_CModEngObjLoadTree*>(made.Get());
    }
};

void LoadTree(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Level level(n);
    if (!level.loader || level.reports.FailOnErrors(bs)) return;
    // What a load takes from the heap and keeps, measured once outside the timed loop.
    level.loader->Reset();
    const std::size_t heapBefore = mallinfo2().uordblks;
    level.loader->Load();
    const std::size_t heapAfter = mallinfo2().uordblks;
    {
        const bench::AllocationCounter allocs(bs);
        for (auto _ : bs) {
            level.loader->Reset();
            level.loader->Load();
        }
    }
    if (static_cast<int>(level.loader->GetPositions().size()) != n) bs.SkipWithError("not every node was built");
    bs.counters["allocs_per_node"] = bs.counters["allocs_per_iter"] / n;
    bs.counters["heap_bytes_per_node"] = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / n;
    bs.SetComplexityN(n);
    level.reports.FailOnErrors(bs);
}
BENCHMARK(LoadTree)->RangeMultiplier(4)->Range(100, 10000)->Complexity(benchmark::oNLogN);

/// Loading the same tree again: every node finds its old handles.
void ReloadSameTree(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Level level(n);
    if (!level.loader || level.reports.FailOnErrors(bs)) return;
    for (auto _ : bs) level.loader->Load();
    if (level.state->FindPos(n + 1) != nullptr) bs.SkipWithError("a reload made new positions");
    bs.SetComplexityN(n);
    level.reports.FailOnErrors(bs);
}
BENCHMARK(ReloadSameTree)->RangeMultiplier(4)->Range(100, 10000)->Complexity(benchmark::oNLogN);

void FiftyReloads(benchmark::State& bs) {
    const int n = static_cast<int>(bs.range(0));
    Level level(n);
    if (!level.loader || level.reports.FailOnErrors(bs)) return;
    const char* trees[] = {"b.tre", "a.tre"};
    auto reload = [&](int i) {
        level.loader->callStr("bench", nullptr, "set_tree", trees[i % 2]);
        level.loader->Load();
    };
    double handleGrowth = 0, heapGrowth = 0;
    for (auto _ : bs) {
        reload(0);
        reload(1);
        const std::size_t handles = level.loader->GetPositions().size() + level.loader->GetInsts().size();
        const std::size_t heap = mallinfo2().uordblks;
        for (int i = 0; i < 50; ++i) reload(i);
        const std::size_t handlesAfter = level.loader->GetPositions().size() + level.loader->GetInsts().size();
        handleGrowth = static_cast<double>(handlesAfter) - static_cast<double>(handles);
        heapGrowth = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heap);
    }
    // Ids are dense and reused: a leak of handles shows as an id beyond the nodes of one tree.
    if (level.state->FindPos(n + 1) != nullptr) bs.SkipWithError("positions of earlier loads are still alive");
    if (handleGrowth != 0) bs.SkipWithError("the tables grew over the reloads");
    // Less than a byte per node and reload: what the allocator keeps in hand, not what the scene holds.
    if (heapGrowth > 50.0 * n) bs.SkipWithError("the heap grew over the reloads");
    bs.counters["handle_growth"] = handleGrowth;
    bs.counters["heap_growth_bytes"] = heapGrowth;
    level.reports.FailOnErrors(bs);
}
BENCHMARK(FiftyReloads)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A side's run: loads from a reset, `loads` times, of a tree of n nodes built once and kept.
bench::CompareSide LoadsOf(const char* name, int n, int loads) {
    return {name, [n, loads] {
                static std::map<int, std::unique_ptr<Level>> levels;
                std::unique_ptr<Level>& level = levels[n];
                if (!level) level = std::make_unique<Level>(n);
                if (!level->loader || level->reports.GetErrorCount() != 0)
                    throw std::runtime_error("the tree did not load");
                for (int i = 0; i < loads; ++i) {
                    level->loader->Reset();
                    level->loader->Load();
                }
                if (static_cast<int>(level->loader->GetPositions().size()) != n)
                    throw std::runtime_error("not every node was built");
            }};
}
BENCH_COMPARE([] {
    return bench::Comparison{"tree load per node", LoadsOf("10,000 nodes", 10000, 1),
                             LoadsOf("100 x 100 nodes", 100, 100), 15};
});

}  // namespace
