// What a frame of the whole engine state costs as the scene grows at equal density (one instance per
// 64 cubic units): n instances at positions of their own, 100 of which are moved by modes through a
// position generator. A step advances the clocks and asks the instance registry for the bounds of the
// moving instances, as the renderer's queries do; its cost should not grow with n. A client image joined
// to the state in the same process reads the state's own stages: a frame copies nothing into it and
// sends nothing over the link. A burst of commands on one instance costs one placement. The first
// benchmark also reports the heap the scene takes per instance. The comparison steps the scene of
// 100,000 instances against the scene of 1,000 in alternating rounds.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/serv_image.h"
#include "eng/interf/serv_link_eval.h"
#include "eng/link/client_image_imp.h"
#include "eng/link/link_make.h"
#include "eng/space/space_scene.h"
#include "eng/state/state_imp.h"
#include "support/alloc_count.h"
#include "support/compare.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;

constexpr int kMoving = 100;
constexpr float kStep = 1.0f / 60.0f;

// An engine state with n instances of one box model; the first 100 positions slide along x.
struct Scene {
    explicit Scene(int total) {
        v3d_CEngDefFactories factories;
        factories.model = objs.Get();
        factories.posGen = objs.Get();  // "g..." is the generator that adds its mode's phase to x
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, factories);
        model = state->NewModelFromDef("bench", def.Get());
        const v3d_CUtilPtr<v3d_CEngPosGen> gen = state->GetPosGen("bench", "gslide");
        const float side = 4 * std::cbrt(static_cast<float>(total));
        std::mt19937 rng(static_cast<unsigned>(total));
        auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < total; ++i) {
            v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("bench", "p");
            pos->SetEnable(true);
            pos->SetTransf({{uniform(0, side), uniform(0, side), uniform(0, side)}, {0, 0, 0, 1}});
            if (i < kMoving) {
                v3d_CUtilPtr<v3d_CEngMode> mode = state->NewMode("bench", "slide");
                mode->SetEnable(true);
                mode->SetVel(1);
                mode->SetTarget(FLT_MAX);
                pos->SetPosGen(gen.Get());
                pos->SetModeAt(0, mode.Get());
                modes.push_back(mode);
            }
            v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("bench", "i");
            inst->SetKindBase(1);
            inst->SetModel(model.Get());
            inst->SetPos(pos.Get());
            positions.push_back(pos);
            insts.push_back(inst);
        }
        ReadMoving();
    }

    // What a renderer asks of the moving instances each frame; every answer flushes the registry.
    float ReadMoving() {
        float sum = 0;
        v3d_EngVec3f centre;
        v3d_EngVec3f half;
        for (int i = 0; i < kMoving; ++i) {
            if (state->GetInstBound(insts[static_cast<std::size_t>(i)]->GetId(), centre, half)) sum += half.x;
            sum += positions[static_cast<std::size_t>(i)]->GetTotalTransf().t.x;
        }
        return sum;
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<TestModelDef> def{new TestModelDef(TestMesh::Box({-1, -0.5f, -0.7f}, {1, 0.5f, 0.7f}))};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<v3d_CEngModel> model;
    std::vector<v3d_CUtilPtr<v3d_CEngMode>> modes;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    std::vector<v3d_CUtilPtr<v3d_CEngInst>> insts;
};

void BM_StateStepWith100MovingInstances(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const std::size_t before = mallinfo2().uordblks;
    Scene scene(total);
    // Everything a position, its instance and their handles take in the state's stages and the tree.
    state.counters["heap_bytes_per_inst"] = static_cast<double>(mallinfo2().uordblks - before) / total;
    float sum = 0;
    const auto step = [&] {
        scene.state->AdvanceTime(kStep);
        sum += scene.ReadMoving();
    };
    for (int i = 0; i < 4; ++i) step();
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) step();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StateStepWith100MovingInstances)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Gives every server image the state, as the engine base module's evaluator does.
class Eval final : public v3d_CEngServLinkEval {
public:
    explicit Eval(v3d_CEngState* s) : state(s) {}
    void OnBinaryCreated(v3d_CEngServBinary&) override {}
    void OnImageCreated(v3d_CEngServImage& image) override {
        images.push_back(&image);
        image.SetState(state.Get());
    }
    v3d_CUtilPtr<v3d_CEngState> state;
    std::vector<v3d_CUtilPtr<v3d_CEngServImage>> images;
};

void BM_DirectImageFrameWith100MovingInstances(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    v3d_CUtilPtr<v3d_CEngServLink> serv;
    v3d_CUtilPtr<v3d_CEngClientLink> client;
    v3d_EngLinkMakeJoined(nullptr, "local", scene.stack.Get(), nullptr, "", serv, client);
    v3d_CUtilPtr<Eval> eval(new Eval(scene.state.Get()));
    serv->SetEval(eval.Get());
    const v3d_CUtilPtr<v3d_CEngClientImage> image =
        client->CreateImage("image", nullptr, v3d_EngImageFlag::None, v3d_CEngDefFactories{});
    const auto& imp = static_cast<const v3d_CEngImpClientImage&>(*image);
    if (imp.m_store.Get() != scene.state->m_store.Get() || imp.m_sim.Get() != scene.state->m_sim.Get()) {
        state.SkipWithError("the direct image does not read the state's own stages");
        return;
    }
    v3d_CUtilPtr<v3d_CUtilMemStream> packet(new v3d_CUtilMemStream(nullptr, "bench", "packet"));
    long long sentBytes = 0;
    float sum = 0;
    const auto frame = [&] {
        scene.state->AdvanceTime(kStep);
        for (const v3d_CUtilPtr<v3d_CEngServImage>& served : eval->images) served->Send();
        for (int i = 0; i < kMoving; ++i)
            sum += image->GetPosTotalTransf(scene.positions[static_cast<std::size_t>(i)]->GetId()).t.x;
        packet->SetPos(0);
        packet->Truncate();
        serv->Flush(packet.Get());
        client->Flush(packet.Get());
        sentBytes += packet->GetSize() - 8;  // the two empty packets are their checksums alone
    };
    for (int i = 0; i < 4; ++i) frame();
    sentBytes = 0;
    long long frames = 0;
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) {
            frame();
            ++frames;
        }
    }
    state.counters["sent_bytes_per_frame"] = static_cast<double>(sentBytes) / static_cast<double>(frames);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DirectImageFrameWith100MovingInstances)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Ten commands on one instance and its position between two queries: the registry places it once.
void BM_BurstOfCommandsOnOneInstance(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    v3d_CEngInst& inst = *scene.insts.back();
    v3d_CEngPos& pos = *scene.positions.back();
    v3d_EngVec3f centre;
    v3d_EngVec3f half;
    int frame = 0;
    const auto burst = [&] {
        ++frame;
        for (int k = 0; k < 5; ++k)
            pos.SetTransf({{static_cast<float>(frame), static_cast<float>(k), 0}, {0, 0, 0, 1}});
        inst.SetKindBase(1 | ((frame & 1) << 3));
        inst.SetProperty(frame & 3);
        inst.SetGroup(frame & 7);
        inst.SetIlkInt(frame);
        pos.SetTransf({{static_cast<float>(frame), 0, 0}, {0, 0, 0, 1}});
        benchmark::DoNotOptimize(scene.state->GetInstBound(inst.GetId(), centre, half));
    };
    for (int i = 0; i < 4; ++i) burst();
    const int boundsBefore = scene.def->boundCount;
    long long bursts = 0;
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) {
            burst();
            ++bursts;
        }
    }
    state.counters["placements_per_burst"] =
        static_cast<double>(scene.def->boundCount - boundsBefore) / static_cast<double>(bursts);
}
BENCHMARK(BM_BurstOfCommandsOnOneInstance)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A side's run: 100 frames of one scene, each built once and kept.
bench::Comparison StepLargeAgainstSmall() {
    auto run = [](int total) {
        return [total] {
            static std::map<int, std::unique_ptr<Scene>> scenes;
            std::unique_ptr<Scene>& scene = scenes[total];
            if (!scene) scene = std::make_unique<Scene>(total);
            float sum = 0;
            for (int i = 0; i < 100; ++i) {
                scene->state->AdvanceTime(kStep);
                sum += scene->ReadMoving();
            }
            benchmark::DoNotOptimize(sum);
        };
    };
    return {"state step", {"100,000 instances", run(100000)}, {"1,000 instances", run(1000)}, 15};
}
BENCH_COMPARE(StepLargeAgainstSmall);

}  // namespace
