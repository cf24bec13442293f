/*
 * Takes a backtrace when the allocation hook reports a block, looks the return addresses up in a
 * table of executable segments and adds one to one of three counters. BeginOwnAllocations fills
 * that table and clears the results before it installs the hook; EndOwnAllocations removes the
 * hook before it copies the results out. The hook reads the segment table without a lock, so that
 * table must not change while recording, whereas the table of places is shared between threads
 * under a spin lock.
 */
#include "support/own_allocations.h"

#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <string_view>

#include "support/alloc_count.h"

namespace {

enum class Kind : std::uint8_t { Own, RunTime, Foreign };

/// An executable segment of a module loaded when the recording began.
struct Segment {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    Kind kind = Kind::Foreign;
};

// Fixed tables let the hook record without taking heap blocks of its own. Code in segments past
// this limit has no entry and counts as of no module.
constexpr std::size_t kMaxSegments = 512;
std::array<Segment, kMaxSegments> g_segments;
std::size_t g_segmentCount = 0;
std::uintptr_t g_ownBias = 0;

using Frames = std::array<std::uintptr_t, bench::OwnAllocations::kPlaceDepth>;
struct PlaceSlot {
    Frames frames{};
    long long blocks = 0;
};
constexpr std::size_t kMaxPlaces = 128;
std::array<PlaceSlot, kMaxPlaces> g_places;
std::size_t g_placeCount = 0;
std::atomic_flag g_placesLock = ATOMIC_FLAG_INIT;
std::atomic<bool> g_placesOverflowed{false};
std::atomic<long long> g_ours{0};
std::atomic<long long> g_foreign{0};
std::atomic<long long> g_neither{0};

// The unwinder's own first blocks, and any block taken while a stack is read, are not recorded.
thread_local bool t_inside = false;

Kind ModuleKind(std::string_view path) {
    if (path.empty()) return Kind::Own;  // the program itself
    const std::size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    static constexpr std::string_view kRunTime[] = {"libc.so", "libstdc++.so", "libgcc_s.so",
                                                    "libm.so", "ld-linux",     "linux-vdso"};
    // Prefixes leave the version open: "/usr/lib/libc.so.6" is cut to "libc.so.6", which begins
    // with "libc.so".
    for (const std::string_view r : kRunTime)
        if (base.substr(0, r.size()) == r) return Kind::RunTime;
    return Kind::Foreign;
}

int AddModule(dl_phdr_info* info, std::size_t, void*) {
    const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    const Kind kind = ModuleKind(name);
    if (kind == Kind::Own && g_ownBias == 0) g_ownBias = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum && g_segmentCount < kMaxSegments; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0) continue;
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        g_segments[g_segmentCount++] = {begin, begin + header.p_memsz, kind};
    }
    return 0;
}

const Segment* SegmentOf(std::uintptr_t pc) {
    for (std::size_t i = 0; i < g_segmentCount; ++i)
        if (g_segments[i].begin <= pc && pc < g_segments[i].end) return &g_segments[i];
    return nullptr;
}

void CountPlace(const Frames& frames) {
    while (g_placesLock.test_and_set(std::memory_order_acquire)) {
    }
    std::size_t i = 0;
    while (i < g_placeCount && g_places[i].frames != frames) ++i;
    // A new place enters with 0 blocks, and the increment below counts its first one.
    if (i == g_placeCount && g_placeCount < kMaxPlaces) g_places[g_placeCount++] = {frames, 0};
    if (i < g_placeCount) {
        ++g_places[i].blocks;
    } else {
        g_placesOverflowed.store(true);
    }
    g_placesLock.clear(std::memory_order_release);
}

/// The innermost frames of ours from the trace's entry `first` on, which is ours, as offsets in the
/// program: the allocating line, and the callers that say what asked for the block when it is one of
/// the engine's own allocation functions.
Frames OwnFrames(void* const* trace, int first, int depth) {
    Frames frames{};
    std::size_t kept = 0;
    for (int i = first; i < depth && kept < frames.size(); ++i) {
        const auto pc = reinterpret_cast<std::uintptr_t>(trace[i]);
        const Segment* segment = SegmentOf(pc);
        // Run-time frames are passed over, but a foreign or unknown frame ends the chain: callers
        // of ours beyond a library's callback are not kept.
        if (segment == nullptr || segment->kind == Kind::Foreign) break;
        // A return address points past the call, so one less falls inside it. With a bias of
        // 0x5000, the address 0x6235 gives the offset 0x1234.
        if (segment->kind == Kind::Own) frames[kept++] = pc - 1 - g_ownBias;  // the call's own line
    }
    return frames;
}

/// Walks outwards from the frame that called the allocator, past the run time, to the first frame
/// that says whose the block is.
void OnBlock(void* caller) {
    if (t_inside) return;
    t_inside = true;
    void* trace[64];
    const int depth = backtrace(trace, static_cast<int>(std::size(trace)));
    // The trace begins with this function, which belongs to the program and would make a foreign
    // block ours. If caller is not in the trace, i reaches depth and the block counts as neither.
    int i = 0;
    while (i < depth && trace[i] != caller) ++i;
    std::atomic<long long>* side = &g_neither;
    for (; i < depth; ++i) {
        const auto pc = reinterpret_cast<std::uintptr_t>(trace[i]);
        const Segment* segment = SegmentOf(pc);
        if (segment == nullptr) break;
        if (segment->kind == Kind::RunTime) continue;
        if (segment->kind == Kind::Own) {
            side = &g_ours;
            CountPlace(OwnFrames(trace, i, depth));
        } else {
            side = &g_foreign;
        }
        break;
    }
    side->fetch_add(1);
    t_inside = false;
}

}  // namespace

// A result may read "ours 3, foreign 1, neither 0; ours at 0x1234<0x2340 (2), 0x3450 (1)", where
// "<" leads from a frame to its caller.
std::string bench::OwnAllocations::Text(std::size_t shown) const {
    char line[160];
    std::snprintf(line, sizeof line, "ours %lld, foreign %lld, neither %lld", ours, foreign, neither);
    std::string text = line;
    for (std::size_t i = 0; i < places.size() && i < shown; ++i) {
        text += i == 0 ? "; ours at " : ", ";
        for (std::size_t f = 0; f < kPlaceDepth && places[i].frames[f] != 0; ++f) {
            std::snprintf(line, sizeof line, "%s0x%zx", f == 0 ? "" : "<",
                          static_cast<std::size_t>(places[i].frames[f]));
            text += line;
        }
        std::snprintf(line, sizeof line, " (%lld)", places[i].blocks);
        text += line;
    }
    if (placesOverflowed) text += " and more places";
    return text;
}

bool bench::CanRecordOwnAllocations() {
    // The answer comes from clearing the hook, which also ends a recording in progress.
    return SetAllocationHook(nullptr);
}

void bench::BeginOwnAllocations() {
    void* warm[4];
    backtrace(warm, static_cast<int>(std::size(warm)));  // loads the unwinder, which takes memory
    g_segmentCount = 0;
    g_ownBias = 0;
    dl_iterate_phdr(AddModule, nullptr);
    g_placeCount = 0;
    g_placesOverflowed.store(false);
    g_ours.store(0);
    g_foreign.store(0);
    g_neither.store(0);
    // Installed last, so the hook meets a complete segment table and cleared counters.
    SetAllocationHook(OnBlock);
}

bench::OwnAllocations bench::EndOwnAllocations() {
    // Removed first, because push_back and the sort below take heap blocks that would otherwise be
    // counted while the results are read.
    SetAllocationHook(nullptr);
    OwnAllocations out;
    out.ours = g_ours.load();
    out.foreign = g_foreign.load();
    out.neither = g_neither.load();
    out.placesOverflowed = g_placesOverflowed.load();
    for (std::size_t i = 0; i < g_placeCount; ++i) out.places.push_back({g_places[i].frames, g_places[i].blocks});
    // Stable, so places with equal counts stay in the order they were first seen.
    std::stable_sort(
        out.places.begin(), out.places.end(),
        [](const OwnAllocations::Place& a, const OwnAllocations::Place& b) { return a.blocks > b.blocks; });
    return out;
}
