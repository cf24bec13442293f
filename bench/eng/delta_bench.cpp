// What a frame of a server image costs: the engine state holds n positions, 100 of which move each
// frame (a new transform each), and the delta flushes the clock and the moved positions into the
// server image's store, tracker and stream writer. Not selective, the cost should not grow with n:
// only the changed records are compared. Selective with dropping of idle objects, every known record
// is aged once per flush, which the algorithm makes grow with n; the second benchmark shows it.
// Each benchmark reports its heap allocations per frame.
#include <benchmark/benchmark.h>

#include "eng/emp/cmd_stream.h"
#include "eng/emp/delta.h"
#include "eng/emp/fan_out.h"
#include "eng/emp/ref_state.h"
#include "eng/emp/store.h"
#include "eng/emp/tracker.h"
#include "eng/emp/watch_stage.h"
#include "support/alloc_count.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;

constexpr int kMoving = 100;
constexpr float kStep = 1.0f / 60.0f;

struct ServedState {
    explicit ServedState(int total) {
        state.AddTarget(&stateDep);
        state.AddTarget(&store);
        state.AddTarget(&watch);
        image.AddTarget(&writer);
        image.AddTarget(&check);
        behind.AddTarget(&sent);
        behind.AddTarget(&imageDep);
        writer.SetStream(stream.Get());
        for (int id = 1; id <= total; ++id) {
            state.CreatePos(id, id, "", "p");
            state.SetPosEnable(id, true);
            state.SetPosTransf(id, At(id, 0));
        }
    }

    void Connect(bool selective) {
        delta = new v3d_CEngEmpUpdate(&store, &stateDep, &watch);
        delta->SetOutput(&image, &sent, &imageDep);
        delta->SetSelective(selective);
        delta->SetDropIdle(selective);
        delta->SetDropTimeout(1e9f);
        delta->Connect("", "", 0);
        if (selective) delta->QueueAll();
        delta->Flush();
    }

    static v3d_EngTranslQuatf At(int id, int frame) {
        return {{static_cast<float>(id), static_cast<float>(frame), 0}, {0, 0, 0, 1}};
    }

    void Frame(int frame, bool selective) {
        for (int id = 1; id <= kMoving; ++id) {
            state.SetPosTransf(id, At(id, frame));
            if (selective) delta->QueuePos(id);
        }
        state.AdvanceSimTime(kStep);
        stream->SetPos(0);
        stream->Truncate();
        delta->Flush();
    }

    v3d_CEngEmpDistrib state;
    v3d_CEngEmpDep stateDep;
    v3d_CEngEmpStore store;
    v3d_CEngEmpWatch watch;
    v3d_CEngEmpDistrib image;
    v3d_CUtilPtr<v3d_CUtilMemStream> stream{new v3d_CUtilMemStream(nullptr, "", "bench")};
    v3d_CEngEmpSend writer;
    v3d_CEngEmpDistrib behind;
    v3d_CEngEmpExecBlock check{nullptr, &behind};  // takes the reference state block out
    v3d_CEngEmpStore sent;
    v3d_CEngEmpDep imageDep;
    v3d_CUtilPtr<v3d_CEngEmpUpdate> delta;
};

void RunFrames(benchmark::State& state, bool selective) {
    ServedState served(static_cast<int>(state.range(0)));
    served.Connect(selective);
    int frame = 0;
    for (int i = 0; i < 4; ++i) served.Frame(++frame, selective);
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) served.Frame(++frame, selective);
    }
    benchmark::DoNotOptimize(served.sent.GetSimTime());
}

void BM_FlushDeltaWith100MovingPositions(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_FlushDeltaWith100MovingPositions)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_FlushSelectiveDeltaDroppingIdle(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_FlushSelectiveDeltaDroppingIdle)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
