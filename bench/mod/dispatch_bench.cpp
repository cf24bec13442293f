// What a dispatched command costs: a "mod_core.dispatch" actor, configured from Quilm text, finds
// the routes of the command by binary search and sends it to each target, held for the call, under
// the info of the route. Once the targets are found, neither a plain command nor a typed one
// allocates. Each benchmark reports its heap allocations per command and fails when one command
// allocates, when anything is reported, or when a target misses a command.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string_view>

#include "comp/util/factory_disp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/core/module.h"
#include "support/alloc_count.h"
#include "support/report_count.h"
#include "support/worker_actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;
using bench::WorkerActor;

constexpr int kWarmUpCalls = 4;

// "go" reaches three targets, "add" two and "label" one; the other commands make the table that the
// routes are looked up in.
constexpr std::string_view kHub =
    "name \"hub\" kinds \"go\" \"add\" \"label\"\n"
    "entries { cmds \"open\" \"close\" targets \"door\" }\n"
    "        { cmds \"go\" targets \"door\" \"lamp\" \"timer\" }\n"
    "        { cmds \"add\" targets \"door\" \"lamp\" }\n"
    "        { cmds \"label\" targets \"timer\" }\n"
    "        { cmds \"start\" \"stop\" \"reset\" targets \"timer\" newcmd \"go\" }\n";

// An environment with the core module, a scope holding three workers, and the hub made in it.
struct Level {
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    v3d_CUtilPtr<WorkerActor> door = new WorkerActor;
    v3d_CUtilPtr<WorkerActor> lamp = new WorkerActor;
    v3d_CUtilPtr<WorkerActor> timer = new WorkerActor;
    v3d_CUtilPtr<WorkerActor> sender = new WorkerActor;
    v3d_FrmActorPtr hub;
    const v3d_CUtilStr info = "level.qlm|40,3";

    Level() {
        env->SetMsgHandler(reports.Handler());
        const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(reports.Handler(), "bench", "mod_core", v3d_ModCoreEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        for (const char* name : {"door", "lamp", "timer"}) {
            WorkerActor* worker = Worker(name);
            worker->SetEnv(env.Get());
            worker->SetName(name);
            scope->Register("bench", worker->entry, name, worker);
        }
        sender->SetEnv(env.Get());
        sender->SetName("sender");
        hub = v3d_FrmCreateActor(env.Get(), "hub", "mod_core.dispatch", scope.Get(), Config(kHub).Get());
    }

    WorkerActor* Worker(std::string_view name) const {
        return name == "door" ? door.Get() : name == "lamp" ? lamp.Get() : timer.Get();
    }

    /// The text read as a Quilm chunk, with positions "hub.qlm|line,column".
    v3d_CUtilQlmChunkPtr Config(std::string_view text) const {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(reports.Handler(), "hub", "hub.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(reports.Handler(), "hub", stream.Get(), true, encoding, chunk);
        return chunk;
    }

    /// Fails the benchmark when anything was reported or a worker's count is not the one expected.
    void Check(benchmark::State& state, long long doorCalls, long long lampCalls, long long timerCalls) const {
        if (reports.FailOnErrors(state)) return;
        if (door->received != doorCalls || lamp->received != lampCalls || timer->received != timerCalls)
            state.SkipWithError("a target did not receive every command routed to it");
    }
};

/// Sets up a level, warms the hub up (the first call finds the targets), counts the loop and answers
/// the number of commands sent in all.
template <class Send>
long long Run(benchmark::State& state, Level& level, Send send) {
    if (!level.hub) {
        level.reports.FailOnErrors(state);
        if (!state.error_occurred()) state.SkipWithError("the hub was not made");
        return 0;
    }
    for (int i = 0; i < kWarmUpCalls; ++i) send(*level.hub, i);
    {
        AllocationCounter count(state, Allocations::Forbidden);
        int i = 0;
        for (auto _ : state) send(*level.hub, ++i);
    }
    return kWarmUpCalls + static_cast<long long>(state.iterations());
}

void DispatchCall(benchmark::State& state) {
    Level level;
    const long long calls =
        Run(state, level, [&level](v3d_CFrmActor& hub, int) { hub.call(level.info, level.sender.Get(), "go"); });
    level.Check(state, calls, calls, calls);
}
BENCHMARK(DispatchCall);

void DispatchCallInt(benchmark::State& state) {
    Level level;
    const long long calls = Run(
        state, level, [&level](v3d_CFrmActor& hub, int i) { hub.callInt(level.info, level.sender.Get(), "add", i); });
    level.Check(state, calls, calls, 0);
}
BENCHMARK(DispatchCallInt);

void DispatchCallStr(benchmark::State& state) {
    Level level;
    const v3d_CUtilStr text = "an existing label";
    const long long calls = Run(state, level, [&level, &text](v3d_CFrmActor& hub, int) {
        hub.callStr(level.info, level.sender.Get(), "label", text);
    });
    level.Check(state, 0, 0, calls);
}
BENCHMARK(DispatchCallStr);

// An actor's own vocabulary: a "mod_core.switch" bound to the door is sent each of its six commands in
// turn, the last ones found after the others; "go" reaches the door on every change and refresh.
constexpr std::string_view kSwitch = "name \"switch\" target \"door\" cmd_off \"go\" cmd_on \"go\"\n";
constexpr const char* kSwitchCmds[] = {"refresh",      "set_value_on",         "set_value_off",
                                       "toggle_value", "set_value_on_refresh", "set_value_off_refresh"};
// Starting off, every command of the round changes the value or refreshes it, and so sends "go".
constexpr long long kSwitchSends = 6;

void SwitchOwnCommands(benchmark::State& state) {
    Level level;
    level.hub = v3d_FrmCreateActor(level.env.Get(), "switch", "mod_core.switch", level.scope.Get(),
                                   level.Config(kSwitch).Get());
    const long long rounds = Run(state, level, [&level](v3d_CFrmActor& hub, int) {
        for (const char* cmd : kSwitchCmds) hub.call(level.info, level.sender.Get(), cmd);
    });
    level.Check(state, rounds * kSwitchSends, 0, 0);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(std::size(kSwitchCmds)));
}
BENCHMARK(SwitchOwnCommands);

}  // namespace
