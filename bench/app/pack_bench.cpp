// What the pack reads cost: system reads per 128 KiB block for small sequential reads (the kernel's own
// count of the process's reads), a look-up among 20,000 names against one among 200, and opening and
// reading 20,000 small resources from a pack against PhysicsFS reading the same files from a zip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/pack/pack_file.h"
#include "app/pack/pack_file_mgr.h"
#include "app/pack/pack_index.h"
#include "pack_writer.h"

#include "support/compare.h"

#if VORAK_BENCH_PHYSFS
#include <fcntl.h>
#include <physfs.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kManyResources = 20000;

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

/// Names shaped like the game's: a few folders deep, shared prefixes, numbered files.
std::vector<std::string> ResourceNames(int count) {
    static const char* const kinds[] = {"textures", "models", "sounds", "scripts", "config"};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("data/level_" + std::to_string(i % 17) + "/" + kinds[i % 5] + "/item_" + std::to_string(i) +
                        (i % 3 == 0 ? ".dds" : ".cdr"));
    }
    return names;
}

std::vector<std::uint8_t> Content(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

/// A folder of files, its pack in "res/init.pak", and (with PhysicsFS) the same files in zips.
struct Corpus {
    fs::path root;
    std::vector<std::string> names;
    std::vector<std::string> shuffled;
    std::uint64_t totalBytes = 0;

    Corpus() {
        root = fs::temp_directory_path() / "vorak_pack_bench";
        fs::remove_all(root);
        fs::create_directories(root / "res");
        names = ResourceNames(kManyResources);
        PackWriter writer;
        std::mt19937 rng(3);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto bytes = Content(100 + rng() % 1900, static_cast<unsigned>(i));
            totalBytes += bytes.size();
            const fs::path file = root / "files" / names[i];
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            writer.Add(names[i], bytes);
        }
        writer.Add("big", Content(8 << 20, 99));
        const PackImage image = writer.Build();
        std::ofstream(root / "res" / "init.pak", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
#if VORAK_BENCH_PHYSFS
        const std::string files = (root / "files").string();
        std::system(("cd '" + files + "' && " VORAK_ZIP_COMMAND " -q -0 -r ../stored.zip data").c_str());
        std::system(("cd '" + files + "' && " VORAK_ZIP_COMMAND " -q -r ../deflated.zip data").c_str());
#endif
        shuffled = names;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        // The pack stores resources in name order, so this order reads them front to back.
        std::sort(names.begin(), names.end());
    }
    ~Corpus() {
        fs::remove_all(root);
    }

    /// The pack state scanned and a manager over it, once for the whole run.
    PackFileMgr& Manager() {
        if (!m_mgr) {
            PackFile_ScanPacksIn((root / "res").string());
            m_mgr = PackFileMgr_Create();
            m_mgr->Init(nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        return *m_mgr;
    }

private:
    v3d_CUtilPtr<PackFileMgr> m_mgr;
};

Corpus& TheCorpus() {
    static Corpus corpus;
    return corpus;
}

const std::vector<std::string>& Order(benchmark::State& state) {
    return state.range(0) == 0 ? TheCorpus().names : TheCorpus().shuffled;
}

void SmallSequentialPackReads(benchmark::State& state) {
    PackFileMgr& mgr = TheCorpus().Manager();
    const int piece = static_cast<int>(state.range(0));
    std::vector<char> buffer(static_cast<std::size_t>(piece));
    std::int64_t calls = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        bool final = false;
        mgr.GetResource(stream, final, nullptr, "", "big", false, v3d_DrvResGenerosity::WantFinal);
        const std::int64_t before = ReadSystemCalls();
        while (!stream->IsAtEnd()) bytes += stream->ReadPartial(piece, buffer.data());
        // Reading the count itself is one read of the process.
        calls += ReadSystemCalls() - before - 1;
    }
    state.counters["reads_per_128KiB"] = static_cast<double>(calls) / (static_cast<double>(bytes) / kPackBlockSize);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(SmallSequentialPackReads)->Arg(16)->Arg(100)->Arg(4096);

void PackLookUp(benchmark::State& state) {
    const std::vector<std::string> names = ResourceNames(static_cast<int>(state.range(0)));
    PackWriter writer;
    for (const std::string& name : names) writer.Add(name, {1, 2, 3});
    const PackImage image = writer.Build();
    PackIndex index;
    index.Load(
        [&](std::uint64_t offset, std::span<std::uint8_t> into) {
            std::copy_n(image.bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
            return true;
        },
        image.bytes.size());
    // The names to find lie one after another in one buffer, so that fetching them costs the same for
    // both sizes and only the index's own misses differ.
    std::vector<std::string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const std::string& name : shuffled) {
        spans.emplace_back(text.size(), name.size());
        text += name;
    }
    std::vector<std::string_view> order;
    for (const auto& [at, size] : spans) order.emplace_back(text.data() + at, size);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.Find(order[next]));
        if (++next == order.size()) next = 0;
    }
    state.counters["index_KiB"] = static_cast<double>(image.bytes.size()) / 1024;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PackLookUp)->Arg(200)->Arg(20000);

/// Opens and reads all 20,000 resources; 0 in the pack's order, 1 shuffled.
void OpenAndReadPackResources(benchmark::State& state) {
    PackFileMgr& mgr = TheCorpus().Manager();
    const auto& names = Order(state);
    std::vector<v3d_CUtilStr> keys(names.begin(), names.end());
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        for (const v3d_CUtilStr& key : keys) {
            v3d_CUtilPtr<v3d_CUtilStream> stream;
            bool final = false;
            mgr.GetResource(stream, final, nullptr, "", key, false, v3d_DrvResGenerosity::WantFinal);
            stream->Read(static_cast<int>(stream->GetSize()), buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(TheCorpus().totalBytes));
}
BENCHMARK(OpenAndReadPackResources)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#if VORAK_BENCH_PHYSFS
/// The same through PhysicsFS over a zip; range 1 is the order, range 2 stored (0) or deflated (1).
void OpenAndReadZipResources(benchmark::State& state) {
    const auto& names = Order(state);
    const fs::path zip = TheCorpus().root / (state.range(1) == 0 ? "stored.zip" : "deflated.zip");
    PHYSFS_init(nullptr);
    if (PHYSFS_mount(zip.string().c_str(), nullptr, 1) == 0) {
        state.SkipWithError("PhysicsFS cannot mount the zip");
        PHYSFS_deinit();
        return;
    }
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        for (const std::string& name : names) {
            PHYSFS_File* file = PHYSFS_openRead(name.c_str());
            const PHYSFS_sint64 length = PHYSFS_fileLength(file);
            PHYSFS_readBytes(file, buffer.data(), static_cast<PHYSFS_uint64>(length));
            PHYSFS_close(file);
        }
    }
    PHYSFS_deinit();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(TheCorpus().totalBytes));
}
BENCHMARK(OpenAndReadZipResources)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
#endif

#if VORAK_BENCH_PHYSFS
// The figures of the README: opening and reading every small resource once, in shuffled order, from
// the pack against PhysicsFS from the stored zip, per resource. Warm, both files stay in the page
// cache; cold, their pages are dropped before each timed run.
void DropPages(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void ReadAllFromPack() {
    PackFileMgr& mgr = TheCorpus().Manager();
    static std::vector<char> buffer(4096);
    static const std::vector<v3d_CUtilStr> keys(TheCorpus().shuffled.begin(), TheCorpus().shuffled.end());
    for (const v3d_CUtilStr& key : keys) {
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        bool final = false;
        mgr.GetResource(stream, final, nullptr, "", key, false, v3d_DrvResGenerosity::WantFinal);
        stream->Read(static_cast<int>(stream->GetSize()), buffer.data());
    }
}

void ReadAllFromZip() {
    static const bool mounted = [] {
        PHYSFS_init(nullptr);
        return PHYSFS_mount((TheCorpus().root / "stored.zip").string().c_str(), nullptr, 1) != 0;
    }();
    if (!mounted) throw std::runtime_error("PhysicsFS cannot mount the zip");
    static std::vector<char> buffer(4096);
    for (const std::string& name : TheCorpus().shuffled) {
        PHYSFS_File* file = PHYSFS_openRead(name.c_str());
        const PHYSFS_sint64 length = PHYSFS_fileLength(file);
        PHYSFS_readBytes(file, buffer.data(), static_cast<PHYSFS_uint64>(length));
        PHYSFS_close(file);
    }
}

bench::Comparison PackAgainstZip(bool cold) {
    const auto drop = [cold](const char* file) {
        return [cold, file] {
            if (cold) DropPages(TheCorpus().root / file);
        };
    };
    return {cold ? "pack_small_files_cold/physfs_zip" : "pack_small_files_warm/physfs_zip",
            {"pack", &ReadAllFromPack, drop("res/init.pak")},
            {"PhysicsFS stored zip", &ReadAllFromZip, drop("stored.zip")}};
}

BENCH_COMPARE([] { return PackAgainstZip(false); });
BENCH_COMPARE([] { return PackAgainstZip(true); });
#endif

}  // namespace
