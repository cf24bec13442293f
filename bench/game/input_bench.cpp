// What one input event costs the converter: a key's press and release through a button row, and a
// stick's value through a motion row, each passed to the target. Inputs find their binding entries
// and events their live row through hashed tables, and an action counts its pressed entries, so the
// time of a key's event stays the same whether the converter holds 16 or 4,096 bindings and mapping
// rows in up to 128 input states; nothing is allocated per event. A stick's value also looks for the
// largest of its action's own entries, so it grows with those (here a 34th of the bindings), not with
// the rest. Each benchmark fails when the event allocates or does
// not reach the target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frm/actor/admin.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/input/cmd_converter.h"
#include "support/alloc_count.h"
#include "util/quilm/tree.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

/// Answers "get_root" with the configuration it holds.
class ConfigActor final : public v3d_CFrmActor {
public:
    v3d_CUtilQlmChunkPtr chunkCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender, cmd);
        return root;
    }
    v3d_CUtilQlmChunkPtr root;
};

/// Counts what reaches it.
class Target final : public v3d_CFrmActor {
public:
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        v3d_FrmUnused(info, sender, cmd, param);
        ++calls;
    }
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override {
        v3d_FrmUnused(info, sender, cmd, param);
        ++calls;
    }
    long long calls = 0;
};

v3d_CUtilQlmChunkPtr Entry(std::initializer_list<std::pair<const char*, std::string>> fields) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    for (const auto& [name, value] : fields) v3d_UtilQlmAddStrField(chunk.Get(), name, v3d_CUtilStr(value));
    return chunk;
}

/// n bindings spread over the actions and n rows of other inputs, which the measured events must not
/// walk, in up to 128 states (the converter takes fewer than 200); every other state is active, the
/// last one too, which holds the measured rows.
v3d_CUtilQlmChunkPtr Configuration(int n) {
    const int stateCount = std::min(n, 128);
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_CUtilQlmField* states = QlmChunk_GetOrAddField(root.Get(), "states");
    for (int i = 0; i < stateCount; ++i) {
        v3d_CUtilQlmChunkPtr state = Entry({{"name", "state" + std::to_string(i)}});
        v3d_UtilQlmAddIntField(state.Get(), "active", i % 2);
        states->m_Chunks.PushBack(state);
    }
    v3d_CUtilQlmChunkPtr bindings = QlmChunk_New();
    v3d_CUtilQlmField* forward = v3d_UtilQlmAddStrField(bindings.Get(), "row", "move_up");
    forward->m_Strs.PushBack("key_forward");
    forward->m_Strs.PushBack("w");
    v3d_CUtilQlmField* stick = v3d_UtilQlmAddStrField(bindings.Get(), "row", "move_axis_y");
    stick->m_Strs.PushBack("pad_y");
    stick->m_Strs.PushBack("ctrl_left_stick_y");
    for (int i = 0; i < n; ++i) {
        v3d_CUtilQlmField* row = v3d_UtilQlmAddStrField(
            bindings.Get(), "row", v3d_CUtilStr(input::CmdConverter::kActionNames[static_cast<std::size_t>(i % 34)]));
        row->m_Strs.PushBack(v3d_CUtilStr("key" + std::to_string(i)));
        row->m_Strs.PushBack(v3d_CUtilStr("input" + std::to_string(i)));
    }
    QlmField_SetChunk(QlmChunk_GetOrAddField(root.Get(), "command_mapping"), bindings);
    std::vector<v3d_CUtilQlmChunkPtr> mappings;
    for (int i = 0; i < stateCount; ++i) mappings.push_back(QlmChunk_New());
    for (int i = 0; i < n; ++i) {
        v3d_CUtilQlmField* row = v3d_UtilQlmAddStrField(mappings[static_cast<std::size_t>(i % stateCount)].Get(),
                                                        "button", v3d_CUtilStr("input" + std::to_string(i)));
        row->m_Strs.PushBack(v3d_CUtilStr("cmd" + std::to_string(i)));
    }
    v3d_CUtilQlmChunk* last = mappings.back().Get();
    v3d_UtilQlmAddStrField(last, "button", "move_up")->m_Strs.PushBack("walk");
    v3d_UtilQlmAddStrField(last, "motion", "move_axis_y")->m_Strs.PushBack("look");
    v3d_CUtilQlmField* blocks = QlmChunk_GetOrAddField(root.Get(), "config");
    for (int i = 0; i < stateCount; ++i) {
        v3d_CUtilQlmChunkPtr block = Entry({{"state", "state" + std::to_string(i)}});
        v3d_UtilQlmAddChunkField(block.Get(), "mapping", mappings[static_cast<std::size_t>(i)]);
        blocks->m_Chunks.PushBack(block);
    }
    return root;
}

/// A converter of n bindings, rows and states in a scope of its own.
struct Bench {
    explicit Bench(int n) {
        base::ResetGameBase();
        env = new v3d_CFrmEnv;
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("bench");
        config = new ConfigActor;
        config->root = Configuration(n);
        config->SetEnv(env.Get());
        target = new Target;
        target->SetEnv(env.Get());
        scope->Register("bench", configEntry, "config", config.Get());
        scope->Register("bench", targetEntry, "target", target.Get());
        converter = input::CmdConverter::GetInstance();
        converter->SetEnv(env.Get());
        converter->SetName("cmdconverter");
        v3d_CUtilQlmChunkPtr param = Entry({{"name", "cmdconverter"}, {"config", "config"}, {"target", "target"}});
        converter->InitActor(scope.Get(), param.Get());
    }
    ~Bench() {
        converter = nullptr;
        base::ResetGameBase();
    }

    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<ConfigActor> config;
    v3d_CUtilPtr<Target> target;
    v3d_CFrmAdminEntry configEntry;
    v3d_CFrmAdminEntry targetEntry;
    v3d_CUtilPtr<input::CmdConverter> converter;
};

void ConverterKeyEvent(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    const v3d_CUtilStr info("input");
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            b.converter->callInt(info, nullptr, "w", 1);
            b.converter->callInt(info, nullptr, "w", 0);
        }
    }
    if (b.target->calls != 2 * static_cast<long long>(state.iterations()))
        state.SkipWithError("a key change did not reach the target");
    state.counters["tables"] = static_cast<double>(state.range(0));
}
BENCHMARK(ConverterKeyEvent)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kNanosecond);

void ConverterAxisEvent(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    const v3d_CUtilStr info("input");
    float value = 0.5f;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            value = -value;
            b.converter->callFloat(info, nullptr, "ctrl_left_stick_y", value);
        }
    }
    if (b.target->calls != static_cast<long long>(state.iterations()))
        state.SkipWithError("a stick's value did not reach the target");
    state.counters["tables"] = static_cast<double>(state.range(0));
}
BENCHMARK(ConverterAxisEvent)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kNanosecond);

}  // namespace
