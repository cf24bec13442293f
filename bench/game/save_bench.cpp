// What saving and loading costs against the plainest way to store the same data. The game saves
// 10,000 int variables through the game state and 1,000 moved positions through the position
// register, with the save-game manager's whole road: the request, the chunk of every configured actor,
// the file written beside the old one and put in its place, the load read whole and handed out. Beside
// it, in the same run and through the same durable file replacement, the same numbers go from plain
// std::maps into a chunk, through the engine's binary Quilm writer and reader, and back into maps.
// The benchmark fails when the game's round trip takes more than 3 times the plain one, or when a
// value does not come back. A second run names the variables and positions by words, which the save
// keeps beside the numbers it writes ("idnames") and the load maps back: the cost of keeping identities
// across runs, beside the numbers' run. A third compares the two in one run, round trips of each in
// turn, and fails when the least processor time with words is more than 10 % over that with numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include <time.h>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_pos.h"
#include "eng/state/state_imp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/world/game_state.h"
#include "game/world/position_register.h"
#include "game/world/save_game_manager.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/load_store.h"
#include "util/quilm/text_reader.h"
#include "util/stream/cached_file.h"
#include "util/stream/mem_stream.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVariables = 10000;
constexpr int kPositions = 1000;
constexpr int kFirstId = 100000;

using Transform = std::array<float, 7>;

/// The identity of variable or position i: a number above 100,000, or a word of its own.
world::Identity IdOf(bool words, int i) {
    return words ? world::Identity::FromName("bench_word_" + std::to_string(i)) : world::Identity(kFirstId + i);
}

Transform TransformOf(int i) {
    return {static_cast<float>(i), 0.5f * static_cast<float>(i), 2.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// The game's side: the game state, the position register and the save-game manager in one scope,
/// over an engine state with the registered positions.
class GameWorld {
public:
    GameWorld(const fs::path& folder, bool words) : m_words(words) {
        base::ResetGameBase();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(handler.Get());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(handler.Get(), "bench", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("client");
        Make("gamestate", "name \"gamestate\"");
        Make("positionregister", "name \"positionregister\"");
        const std::string config =
            "name \"savegame_manager\" version 3 allowed_versions 3 actors_paths "
            "\"gamestate\" \"positionregister\" saves_folder \"" +
            folder.string() + "\"";
        manager = dynamic_cast<world::SaveGameManager*>(Make("savegamemanager", config).Get());

        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texs.Get();
        f.wave = waves.Get();
        state = new v3d_CEngImpState(handler.Get(), stack.Get(), nullptr, f);
        for (int i = 0; i < kPositions; ++i) {
            positions.push_back(state->NewPos("bench", "p"));
            positions.back()->SetEnable(true);
            world::PositionRegister::Get()->RegisterInitial(positions.back().Get(), IdOf(words, kVariables + i));
        }
        for (int i = 0; i < kVariables; ++i) world::GameState::Get()->vars.SetInt(IdOf(words, i), i);
    }
    ~GameWorld() {
        held.clear();
        positions.clear();
        base::ResetGameBase();
    }

    /// The state a save records: every variable and every position moved from its start.
    void Change() {
        for (int i = 0; i < kPositions; ++i) {
            const Transform t = TransformOf(i);
            positions[i]->SetTransf({{t[0], t[1], t[2]}, {t[3], t[4], t[5], t[6]}});
        }
    }
    /// Everything back to its start, so that a load has to bring it all back.
    void Forget() {
        world::GameState::Get()->vars.Clear();
        for (auto& p : positions) p->SetTransf({{0, 0, 0}, {0, 0, 0, 1}});
    }
    /// The save-game manager's request, run out as the frames do.
    void Request(const char* cmd) {
        manager->callInt("bench", nullptr, cmd, 1);
        for (int step = 0; step < 6; ++step) manager->Action(0.016f);
    }
    bool AllBack() const {
        for (int i = 0; i < kVariables; i += 97) {
            const int* value = world::GameState::Get()->vars.ints.FindValue(IdOf(m_words, i));
            if (value == nullptr || *value != i) return false;
        }
        for (int i = 0; i < kPositions; i += 37) {
            if (positions[i]->GetTransf().t.x != TransformOf(i)[0]) return false;
        }
        return true;
    }

private:
    v3d_FrmActorPtr Make(const char* type, const std::string& config) {
        const std::string name = std::string("mod_engobj_zantor.") + type;
        held.push_back(v3d_FrmCreateActor(env.Get(), "bench", name.c_str(), scope.Get(), Chunk(config).Get()));
        return held.back();
    }

    bool m_words;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> handler{new v3d_CUtilMsgHandler};
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    std::vector<v3d_FrmActorPtr> held;
    world::SaveGameManager* manager = nullptr;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
};

/// The plain side: the same numbers in maps, stored as one chunk of two fields and read back.
struct PlainMaps {
    std::map<int, int> variables;
    std::map<int, Transform> positions;

    PlainMaps() {
        for (int i = 0; i < kVariables; ++i) variables[kFirstId + i] = i;
        for (int i = 0; i < kPositions; ++i) positions[kFirstId + kVariables + i] = TransformOf(i);
    }

    void Store(const std::string& path) const {
        const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        v3d_CUtilQlmField* vars = QlmChunk_GetOrAddField(chunk.Get(), "idint");
        for (const auto& [id, value] : variables) {
            vars->m_Ints.PushBack(id);
            vars->m_Ints.PushBack(value);
        }
        v3d_CUtilQlmField* ids = QlmChunk_GetOrAddField(chunk.Get(), "list");
        v3d_CUtilQlmField* transforms = QlmChunk_GetOrAddField(chunk.Get(), "pos");
        for (const auto& [id, t] : positions) {
            ids->m_Ints.PushBack(id);
            for (float f : t) transforms->m_Floats.PushBack(f);
        }
        const v3d_CUtilPtr<v3d_CUtilCachedVolatileFile> file =
            new v3d_CUtilCachedVolatileFile(nullptr, "bench", {}, v3d_CUtilStr(path), v3d_UtilFileFlag::Output, 8192);
        v3d_UtilQlmStoreChunkBinary(nullptr, "bench", file.Get(), false, chunk.Get());
        file->Close();
    }
    void Load(const std::string& path) {
        variables.clear();
        positions.clear();
        const v3d_CUtilPtr<v3d_CUtilCachedFile> file =
            new v3d_CUtilCachedFile(nullptr, "bench", {}, v3d_CUtilStr(path), v3d_UtilFileFlag::Read, 4096);
        const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(nullptr, "bench", file.Get(), false);
        file->Close();
        const v3d_CUtilQlmField* vars = chunk->FindField("idint");
        for (int i = 0; i + 1 < vars->m_Ints.GetCount(); i += 2)
            variables[vars->m_Ints.GetData()[i]] = vars->m_Ints.GetData()[i + 1];
        const v3d_CUtilQlmField* ids = chunk->FindField("list");
        const v3d_CUtilQlmField* transforms = chunk->FindField("pos");
        for (int i = 0; i < ids->m_Ints.GetCount(); ++i) {
            Transform t{};
            for (int k = 0; k < 7; ++k) t[k] = transforms->m_Floats.GetData()[7 * i + k];
            positions[ids->m_Ints.GetData()[i]] = t;
        }
    }
};

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The processor time of the work: on a machine that others load, what the work itself costs.
double CpuSecondsOf(const std::function<void()>& work) {
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const double start = now();
    work();
    return now() - start;
}

/// The least processor time of the save and of the load seen so far, and of the round trip.
struct Least {
    double save = 1e9;
    double load = 1e9;
    double both = 1e9;

    void Take(double saved, double loaded) {
        save = std::min(save, saved);
        load = std::min(load, loaded);
        both = std::min(both, saved + loaded);
    }
};

/// One round trip: a save of the changed state, then a load of it into a world that forgot it.
void RoundTrip(GameWorld& world, Least& least) {
    world.Change();
    const double saved = CpuSecondsOf([&] { world.Request("save"); });
    world.Forget();
    const double loaded = CpuSecondsOf([&] { world.Request("load"); });
    least.Take(saved, loaded);
}

void SaveAndLoad(benchmark::State& state, bool words) {
    const fs::path folder = fs::temp_directory_path() / ("vorak_save_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    double game = 0;
    double gameCpu = 0;
    double plain = 0;
    Least least;
    bool back = true;
    {
        GameWorld world(folder, words);
        PlainMaps maps;
        const std::string plainPath = (folder / "plain.qlm").string();
        for (auto _ : state) {
            world.Change();
            double saved = 0;
            double loaded = 0;
            game += SecondsOf([&] {
                saved = CpuSecondsOf([&] { world.Request("save"); });
                world.Forget();
                loaded = CpuSecondsOf([&] { world.Request("load"); });
            });
            gameCpu += saved + loaded;
            least.Take(saved, loaded);
            back = back && world.AllBack();
            plain += SecondsOf([&] {
                maps.Store(plainPath);
                maps.Load(plainPath);
            });
            back = back && maps.variables.size() == kVariables && maps.positions.size() == kPositions;
        }
    }
    fs::remove_all(folder);
    const double n = static_cast<double>(state.iterations());
    state.counters["game_ms"] = 1000.0 * game / n;
    state.counters["game_cpu_ms"] = 1000.0 * gameCpu / n;
    state.counters["game_cpu_min_ms"] = 1000.0 * least.both;
    state.counters["plain_ms"] = 1000.0 * plain / n;
    state.counters["ratio"] = game / plain;
    if (!back)
        state.SkipWithError("a value did not come back");
    else if (game > 3.0 * plain)
        state.SkipWithError("the game's save and load take more than 3 times the plain one");
}
void SaveAndLoad10000VariablesAnd1000PositionsAgainstPlainMaps(benchmark::State& state) {
    SaveAndLoad(state, false);
}
BENCHMARK(SaveAndLoad10000VariablesAnd1000PositionsAgainstPlainMaps)->Unit(benchmark::kMillisecond)->Iterations(20);

void SaveAndLoadTheSameNamedByWordsAgainstPlainMaps(benchmark::State& state) {
    SaveAndLoad(state, true);
}
BENCHMARK(SaveAndLoadTheSameNamedByWordsAgainstPlainMaps)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The message of a failed comparison, with its figures (the counters are not shown then).
std::string FiguresOf(const char* what, const Least& numbers, const Least& words) {
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  ": words %.3f ms (save %.3f, load %.3f), numbers %.3f ms (save %.3f, load %.3f)", 1000.0 * words.both,
                  1000.0 * words.save, 1000.0 * words.load, 1000.0 * numbers.both, 1000.0 * numbers.save,
                  1000.0 * numbers.load);
    return what + std::string(figures);
}

/// The words' cost beside the numbers', in one run: rounds of round trips with numbers and with words
/// in turn, so that both meet the same load of the machine, and the least processor time of each.
/// Fails when the words' round trip takes more than 10 % over the numbers'.
void WordsCostAtMostATenthOverNumbers(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("vorak_save_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    constexpr int kTrips = 8;
    Least numbers;
    Least words;
    bool back = true;
    for (auto _ : state) {
        for (const bool named : {false, true}) {
            GameWorld world(folder, named);
            for (int i = 0; i < kTrips; ++i) RoundTrip(world, named ? words : numbers);
            back = back && world.AllBack();
        }
    }
    fs::remove_all(folder);
    state.counters["numbers_save_ms"] = 1000.0 * numbers.save;
    state.counters["numbers_load_ms"] = 1000.0 * numbers.load;
    state.counters["numbers_ms"] = 1000.0 * numbers.both;
    state.counters["words_save_ms"] = 1000.0 * words.save;
    state.counters["words_load_ms"] = 1000.0 * words.load;
    state.counters["words_ms"] = 1000.0 * words.both;
    state.counters["ratio"] = words.both / numbers.both;
    const std::string failure =
        FiguresOf("a save named by words takes more than 10 % over the same named by numbers", numbers, words);
    if (!back)
        state.SkipWithError("a value did not come back");
    else if (words.both > 1.10 * numbers.both)
        state.SkipWithError(failure.c_str());
}
BENCHMARK(WordsCostAtMostATenthOverNumbers)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
