// What the file cache saves: reading a file byte by byte through it costs one read system call per
// window, as the kernel's own count of the process's reads shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/stream/cached_file.h"

namespace {

constexpr int kBlock = 4096;

/// The kernel's count of this process's read system calls.
std::int64_t ReadSystemCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") return value;
    }
    return 0;
}

std::string TestFile(int blocks) {
    const auto path = std::filesystem::temp_directory_path() / ("vorak_file_cache_bench_" + std::to_string(blocks));
    std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(blocks) * kBlock, 'v');
    return path.string();
}

void ByteWiseCachedRead(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const std::string path = TestFile(blocks);
    const std::int64_t measuring = [] {
        const std::int64_t first = ReadSystemCalls();
        return ReadSystemCalls() - first;
    }();
    std::int64_t calls = 0;
    for (auto _ : state) {
        v3d_CUtilCachedFile file(nullptr, "", "", v3d_CUtilStr(std::string_view(path)), v3d_UtilFileFlag::Read, kBlock);
        const std::int64_t before = ReadSystemCalls();
        char c = 0;
        for (int i = 0; i < blocks * kBlock; ++i) {
            file.Read(1, &c);
            benchmark::DoNotOptimize(c);
        }
        calls += ReadSystemCalls() - before - measuring;
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * blocks * kBlock);
    state.counters["read_calls_per_block"] =
        benchmark::Counter(static_cast<double>(calls) / static_cast<double>(state.iterations() * blocks));
}
BENCHMARK(ByteWiseCachedRead)->Arg(16)->Arg(256);

}  // namespace
