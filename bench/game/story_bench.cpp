// What the story's scripts cost. A command is found in its program by bisection, so the look-up grows
// with the logarithm of the program's size, measured beside a linear scan of the same ids. A thousand
// script objects waiting in their timers add one walk of the object manager and one command step each
// per frame, and allocate nothing. Each benchmark fails when the look-up misses or the frame allocates.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "frm/actor/env.h"
#include "frm/eng/res/res_files.h"
#include "game/base/reset.h"
#include "game/story/command_registry.h"
#include "game/story/flow_commands.h"
#include "game/story/script_object.h"
#include "game/world/object_manager.h"
#include "support/alloc_count.h"
#include "util/quilm/tree.h"
#include "util/stream/msg_recorder.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

class Owner final : public v3d_CFrmActor {};

/// A script of one start and n - 1 commands that go on to the next, ids shuffled across 100,000 up.
v3d_CUtilQlmChunkPtr ChainScript(int n, std::vector<int>& ids) {
    ids.clear();
    for (int i = 0; i < n; ++i) ids.push_back(100000 + 7 * i);
    std::mt19937 rng(5);
    std::shuffle(ids.begin(), ids.end(), rng);
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmChunkPtr script = QlmChunk_New();
    v3d_CUtilQlmField* commands = QlmChunk_GetOrAddField(script.Get(), "commands");
    for (int i = 0; i < n; ++i) {
        v3d_CUtilQlmChunkPtr command = QlmChunk_New();
        v3d_UtilQlmAddIntField(command.Get(), "id", ids[static_cast<std::size_t>(i)]);
        v3d_UtilQlmAddStrField(command.Get(), "cmdtype", i == 0 ? "start" : "noop");
        v3d_UtilQlmAddStrField(command.Get(), "next",
                               std::to_string(ids[static_cast<std::size_t>((i + 1) % n)]).c_str());
        commands->m_Chunks.PushBack(command);
    }
    v3d_UtilQlmAddChunkField(root.Get(), "script", script);
    return root;
}

void CommandLookUp(benchmark::State& state) {
    base::ResetGameBase();
    story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
    std::vector<int> ids;
    const v3d_CUtilQlmChunkPtr root = ChainScript(static_cast<int>(state.range(0)), ids);
    Owner owner;
    story::Program program;
    program.LoadFromTree(root.Get(), "bench", owner, nullptr);
    std::size_t i = 0;
    long long found = 0;
    for (auto _ : state) {
        found += program.Find(ids[i++ % ids.size()]) != nullptr ? 1 : 0;
        benchmark::ClobberMemory();
    }
    if (found != static_cast<long long>(state.iterations())) state.SkipWithError("a command was not found");
    base::ResetGameBase();
}
BENCHMARK(CommandLookUp)->Arg(16)->Arg(256)->Arg(4096);

/// The same ids searched one after the other.
void CommandLookUpLinearScan(benchmark::State& state) {
    std::vector<int> ids;
    ChainScript(static_cast<int>(state.range(0)), ids);
    std::vector<int> table = ids;
    std::sort(table.begin(), table.end());
    std::size_t i = 0;
    long long found = 0;
    for (auto _ : state) {
        const int wanted = ids[i++ % ids.size()];
        for (int id : table)
            if (id == wanted) {
                ++found;
                break;
            }
        benchmark::ClobberMemory();
    }
    if (found != static_cast<long long>(state.iterations())) state.SkipWithError("a command was not found");
}
BENCHMARK(CommandLookUpLinearScan)->Arg(16)->Arg(256)->Arg(4096);

void ThousandWaitingScripts(benchmark::State& state) {
    constexpr int kScripts = 1000;
    base::ResetGameBase();
    story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    env->SetMsgHandler(rec.Handler());
    const v3d_CUtilPtr<ResFiles> resources = new ResFiles;
    resources->files["wait.qlm"] = ResText(
        "script { commands { id 100001 cmdtype \"start\" next \"100002\" }"
        " { id 100002 cmdtype \"delay\" delay 1000000.0 next \"\" } }");
    env->SetResMgr(resources.Get());
    std::vector<v3d_CUtilPtr<story::ScriptObject>> scripts;
    for (int i = 0; i < kScripts; ++i) {
        v3d_CUtilPtr<story::ScriptObject> script = new story::ScriptObject;
        script->SetEnv(env.Get());
        v3d_CUtilQlmChunkPtr param = QlmChunk_New();
        v3d_UtilQlmAddIntField(param.Get(), "id", 200000 + i);
        v3d_UtilQlmAddStrField(param.Get(), "res", "wait.qlm");
        v3d_UtilQlmAddStrField(param.Get(), "runflag", "firstframe");
        script->InitActor(nullptr, param.Get());
        scripts.push_back(script);
    }
    world::ObjectManager* manager = world::ObjectManager::Get();
    manager->Start();
    for (int frame = 0; frame < 3; ++frame) manager->Action(0.016f);
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) manager->Action(0.016f);
    }
    for (const v3d_CUtilPtr<story::ScriptObject>& script : scripts)
        if (script->GetRunner().GetMain() == nullptr || script->GetRunner().GetMain()->GetCurrent().Get() != 100002) {
            state.SkipWithError("a script does not wait in its delay");
            break;
        }
    if (rec.ErrorCount() != 0) state.SkipWithError("the scripts reported errors");
    state.counters["scripts"] = kScripts;
    scripts.clear();
    base::ResetGameBase();
}
BENCHMARK(ThousandWaitingScripts)->Unit(benchmark::kMicrosecond);

}  // namespace
