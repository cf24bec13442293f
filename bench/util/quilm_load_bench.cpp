// How long loading a scene-like tree takes: Quilm text and Quilm binary against two JSON parsers
// reading the same content, at 1, 5 and 20 MB of Quilm text, so that the growth with size shows.
// Each load reads bytes already in memory and builds the whole tree; freeing the tree is not timed.
// Before timing, each form is checked to hold the scene (same tree, or the same number of values).
// QuilmTreeCopy builds the same tree from the tree itself, without reading anything: the floor of
// every Quilm load. Each benchmark reports its heap allocations per load.
// The JSON parsers are optional: without their packages only the Quilm loads are built.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "quilm_scene.h"
#include "support/alloc_count.h"
#include "support/compare.h"
#include "util/base/ptr.h"
#include "util/quilm/load_store.h"
#include "util/quilm/tree.h"
#include "util/stream/mem_stream.h"

#if defined(VORAK_BENCH_NLOHMANN)
#include <nlohmann/json.hpp>
#endif
#if defined(VORAK_BENCH_RAPIDJSON)
#include <rapidjson/document.h>
#endif

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Generating the 20 MB scene takes a few seconds; every benchmark of one size shares it.
const bench::QlmScene& SceneOf(benchmark::State& state) {
    static std::map<std::int64_t, bench::QlmScene> scenes;
    const std::int64_t megabytes = state.range(0);
    auto found = scenes.find(megabytes);
    if (found == scenes.end()) {
        found = scenes.emplace(megabytes, bench::MakeQlmScene(static_cast<std::size_t>(megabytes) * kMegabyte)).first;
    }
    return found->second;
}

void ReportSize(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["input_MB"] = static_cast<double>(bytes) / static_cast<double>(kMegabyte);
}

v3d_CUtilPtr<v3d_CUtilMemStream> StreamOf(const std::string& bytes, const char* name) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream(new v3d_CUtilMemStream(nullptr, {}, name));
    stream->Write(static_cast<int>(bytes.size()), bytes.data());
    return stream;
}

// Through the load entry point, as the engine loads every file. Without a handler the first report
// throws, so a load that returns read the bytes without a fault; the format found is checked too.
v3d_CUtilQlmChunkPtr Load(v3d_CUtilMemStream& stream, bool keepPositions, int expectedFormat) {
    stream.SetPos(0);
    int format = 0;
    v3d_CUtilQlmChunkPtr root;
    v3d_UtilQlmLoadChunk(nullptr, {}, &stream, keepPositions, format, root);
    return format == expectedFormat ? root : v3d_CUtilQlmChunkPtr();
}

bool ReadsBackAsScene(const v3d_CUtilQlmChunkPtr& root, const bench::QlmScene& scene) {
    return root && bench::SameQlmTree(*root, *scene.tree);
}

constexpr int kAscii = 1;

void QuilmTextLoad(benchmark::State& state, bool keepPositions) {
    const bench::QlmScene& scene = SceneOf(state);
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = StreamOf(scene.quilmText, "scene.qlm");
    if (!ReadsBackAsScene(Load(*stream, keepPositions, kAscii), scene)) {
        state.SkipWithError("the Quilm text does not read back as the scene");
        return;
    }
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        v3d_CUtilQlmChunkPtr root = Load(*stream, keepPositions, kAscii);
        benchmark::DoNotOptimize(root.Get());
        state.PauseTiming();
        root.Reset();
        state.ResumeTiming();
    }
    ReportSize(state, scene.quilmText.size());
}

void QuilmText(benchmark::State& state) {
    QuilmTextLoad(state, false);
}
void QuilmTextWithPositions(benchmark::State& state) {
    QuilmTextLoad(state, true);
}

void QuilmBinary(benchmark::State& state) {
    const bench::QlmScene& scene = SceneOf(state);
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = StreamOf(scene.quilmBinary, "scene.qlb");
    if (!ReadsBackAsScene(Load(*stream, false, v3d_UtilQlmFormatBinary), scene)) {
        state.SkipWithError("the Quilm binary does not read back as the scene");
        return;
    }
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        v3d_CUtilQlmChunkPtr root = Load(*stream, false, v3d_UtilQlmFormatBinary);
        benchmark::DoNotOptimize(root.Get());
        state.PauseTiming();
        root.Reset();
        state.ResumeTiming();
    }
    ReportSize(state, scene.quilmBinary.size());
}

void QuilmTreeCopy(benchmark::State& state) {
    const bench::QlmScene& scene = SceneOf(state);
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        v3d_CUtilQlmChunkPtr root = bench::CopyQlmTree(*scene.tree);
        benchmark::DoNotOptimize(root.Get());
        state.PauseTiming();
        root.Reset();
        state.ResumeTiming();
    }
    ReportSize(state, scene.quilmBinary.size());
}

#if defined(VORAK_BENCH_NLOHMANN)
std::int64_t CountItems(const nlohmann::json& value) {
    if (value.is_object()) {
        std::int64_t count = 1;
        for (const auto& member : value.items()) count += CountItems(member.value());
        return count;
    }
    if (value.is_array()) {
        std::int64_t count = 0;
        for (const auto& item : value) count += CountItems(item);
        return count;
    }
    return 1;
}

void NlohmannJson(benchmark::State& state) {
    const bench::QlmScene& scene = SceneOf(state);
    if (CountItems(nlohmann::json::parse(scene.json)) != bench::CountQlmItems(*scene.tree)) {
        state.SkipWithError("the JSON does not hold the scene");
        return;
    }
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(scene.json);
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document = nullptr;
        state.ResumeTiming();
    }
    ReportSize(state, scene.json.size());
}
#endif

#if defined(VORAK_BENCH_RAPIDJSON)
std::int64_t CountItems(const rapidjson::Value& value) {
    if (value.IsObject()) {
        std::int64_t count = 1;
        for (const auto& member : value.GetObject()) count += CountItems(member.value);
        return count;
    }
    if (value.IsArray()) {
        std::int64_t count = 0;
        for (const auto& item : value.GetArray()) count += CountItems(item);
        return count;
    }
    return 1;
}

void RapidJson(benchmark::State& state) {
    const bench::QlmScene& scene = SceneOf(state);
    {
        rapidjson::Document document;
        document.Parse(scene.json.data(), scene.json.size());
        if (document.HasParseError() || CountItems(document) != bench::CountQlmItems(*scene.tree)) {
            state.SkipWithError("the JSON does not hold the scene");
            return;
        }
    }
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        auto document = std::make_unique<rapidjson::Document>();
        document->Parse(scene.json.data(), scene.json.size());
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    ReportSize(state, scene.json.size());
}

/// Parsing in place, over a copy of the text that the parser may change: RapidJSON's fastest load.
/// Copying the text is not timed.
void RapidJsonInSitu(benchmark::State& state) {
    const bench::QlmScene& scene = SceneOf(state);
    std::string text;
    bench::AllocationCounter count(state);
    for (auto _ : state) {
        state.PauseTiming();
        text = scene.json;
        state.ResumeTiming();
        auto document = std::make_unique<rapidjson::Document>();
        document->ParseInsitu(text.data());
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    ReportSize(state, scene.json.size());
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK(QuilmText)->Apply(Sizes);
BENCHMARK(QuilmTextWithPositions)->Apply(Sizes);
BENCHMARK(QuilmBinary)->Apply(Sizes);
BENCHMARK(QuilmTreeCopy)->Apply(Sizes);
#if defined(VORAK_BENCH_NLOHMANN)
BENCHMARK(NlohmannJson)->Apply(Sizes);
#endif
#if defined(VORAK_BENCH_RAPIDJSON)
BENCHMARK(RapidJson)->Apply(Sizes);
BENCHMARK(RapidJsonInSitu)->Apply(Sizes);

// The figures of the README: the 20 MB scene as Quilm text against RapidJSON in place, and as Quilm
// binary against RapidJSON's plain load. Freeing a result and copying the text for the in-place
// parse are preparation, not timed.
const bench::QlmScene& TwentyMegabytes() {
    static const bench::QlmScene scene = bench::MakeQlmScene(20 * kMegabyte);
    return scene;
}

struct QuilmSide {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream;
    v3d_CUtilQlmChunkPtr root;
};

bench::CompareSide QuilmLoadSide(const char* name, const std::string& bytes, int format) {
    auto side = std::make_shared<QuilmSide>();
    side->stream = StreamOf(bytes, format == kAscii ? "scene.qlm" : "scene.qlb");
    return {name, [side, format] { side->root = Load(*side->stream, false, format); }, [side] { side->root.Reset(); }};
}

struct RapidJsonSide {
    std::string text;
    std::unique_ptr<rapidjson::Document> document;
};

bench::CompareSide RapidJsonSideOf(bool inSitu) {
    auto side = std::make_shared<RapidJsonSide>();
    const std::string& json = TwentyMegabytes().json;
    return {inSitu ? "RapidJSON in situ" : "RapidJSON",
            [side, inSitu, &json] {
                side->document = std::make_unique<rapidjson::Document>();
                if (inSitu) {
                    side->document->ParseInsitu(side->text.data());
                } else {
                    side->document->Parse(json.data(), json.size());
                }
            },
            [side, inSitu, &json] {
                side->document.reset();
                if (inSitu) side->text = json;
            }};
}

BENCH_COMPARE([] {
    return bench::Comparison{"quilm_text_20MB/rapidjson_insitu",
                             QuilmLoadSide("Quilm text", TwentyMegabytes().quilmText, kAscii), RapidJsonSideOf(true)};
});
BENCH_COMPARE([] {
    return bench::Comparison{"quilm_binary_20MB/rapidjson",
                             QuilmLoadSide("Quilm binary", TwentyMegabytes().quilmBinary, v3d_UtilQlmFormatBinary),
                             RapidJsonSideOf(false)};
});
#endif

}  // namespace
