// What a command through a delegate costs: the delegate holds its target for the call and passes its
// own name as info, which only shares a string, so neither a plain nor a typed command allocates.
// Each benchmark reports its heap allocations per command and fails when one command allocates.
#include <benchmark/benchmark.h>

#include "frm/actor/actor.h"
#include "frm/actor/deleg.h"
#include "frm/actor/env.h"
#include "support/alloc_count.h"
#include "support/report_count.h"
#include "support/worker_actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;
using Worker = bench::WorkerActor;

constexpr int kWarmUpCalls = 4;

// A counted delegate in front of a counted worker, reporting to a counted handler, and a sender.
struct Wiring {
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<Worker> worker = new Worker;
    v3d_CUtilPtr<v3d_CFrmDeleg> deleg = new v3d_CFrmDeleg;
    v3d_CUtilPtr<Worker> sender = new Worker;
    const v3d_CUtilStr info = "level.qlm|12,5";

    Wiring() {
        env->SetMsgHandler(reports.Handler());
        for (v3d_CFrmActor* actor :
             {static_cast<v3d_CFrmActor*>(worker.Get()), static_cast<v3d_CFrmActor*>(deleg.Get()),
              static_cast<v3d_CFrmActor*>(sender.Get())}) {
            actor->SetEnv(env.Get());
        }
        worker->SetName("worker");
        deleg->SetName("door delegate");
        sender->SetName("sender");
        deleg->SetTarget(worker.Get());
    }

    /// Fails the benchmark unless the worker received every command and nothing was reported.
    void Check(benchmark::State& state, long long calls) const {
        if (reports.FailOnErrors(state)) return;
        if (worker->received != calls) state.SkipWithError("the worker did not receive every command");
    }
};

template <class Send>
void Run(benchmark::State& state, Send send) {
    Wiring w;
    for (int i = 0; i < kWarmUpCalls; ++i) send(w, i);
    {
        AllocationCounter count(state, Allocations::Forbidden);
        int i = 0;
        for (auto _ : state) send(w, ++i);
    }
    w.Check(state, kWarmUpCalls + static_cast<long long>(state.iterations()));
}

void DelegCall(benchmark::State& state) {
    Run(state, [](Wiring& w, int) { w.deleg->call(w.info, w.sender.Get(), "go"); });
}
BENCHMARK(DelegCall);

void DelegCallInt(benchmark::State& state) {
    Run(state, [](Wiring& w, int i) { w.deleg->callInt(w.info, w.sender.Get(), "add", i); });
}
BENCHMARK(DelegCallInt);

void DelegCallStr(benchmark::State& state) {
    const v3d_CUtilStr text = "an existing label";
    Run(state, [&text](Wiring& w, int) { w.deleg->callStr(w.info, w.sender.Get(), "label", text); });
}
BENCHMARK(DelegCallStr);

}  // namespace
