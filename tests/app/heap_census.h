// A census of the heap blocks that survive a stretch of a run, and whose they are. Between `Begin` and
// `End` every block taken is recorded, by any thread, and forgotten when it is given back; `End`
// answers the blocks still alive with the stack that took each, sorted into those our own code keeps
// (a frame of ours in that stack and none of a foreign library) and the rest: those a foreign
// library keeps (the GL driver, LLVM, SDL, the X and D-Bus libraries...) and those whose stack was
// cut short inside the C library before it reached either. They are grouped by the innermost frame
// of our own code, and a foreign library's also by its own innermost frame. `Mark` starts a new stretch, so that a
// survivor tells when it was taken: a cache fills and levels off, a leak keeps a share of every stretch.
//
// Only under the address sanitizer, whose allocator calls hooks on every block and keeps the stack
// that took it; elsewhere `Available` is false and the census records nothing. The hooks run inside
// the allocator on every thread and must not take memory themselves: the record is a table of fixed
// size, mapped once outside the allocator, behind a spin lock. One census runs at a time in the
// process; when its table is full it stops recording and says so.
#pragma once

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "in_process.h"

#if defined(VORAK_IN_PROCESS_ASAN)
extern "C" std::size_t __asan_get_alloc_stack(void* addr, void** trace, std::size_t size, int* thread_id);
extern "C" int __sanitizer_get_module_and_offset_for_pc(void* pc, char* module_path, std::size_t module_path_len,
                                                        void** pc_offset);
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* fmt, char* out_buf, std::size_t out_buf_size);
#endif

namespace heap_census {

/// The blocks of one group of survivors: those taken through the same innermost frame of our own code
/// (and, for a foreign library's, the same innermost frame of that library).
struct Group {
    std::string where;  ///< "function file:line" of our frame; a foreign one's library and frame after "<-"
    bool ours = false;
    long long blocks = 0;
    long long bytes = 0;
    std::vector<long long> byStretch;
};

/// The survivors at `End`.
struct Survivors {
    long long oursBlocks = 0;
    long long oursBytes = 0;
    long long foreignBlocks = 0;
    long long foreignBytes = 0;
    /// Survivors by the stretch they were taken in (0 from `Begin`, then one more from each `Mark`).
    std::vector<long long> oursByStretch;
    std::vector<long long> foreignByStretch;
    std::vector<long long> foreignBytesByStretch;
    std::vector<Group> groups;  ///< the most blocks first
    /// Blocks taken before `Begin` and given back while recording: survivors less these are what the
    /// heap grew by, in blocks.
    long long givenBackFromBefore = 0;
    bool overflowed = false;  ///< the table filled up: the figures are a lower bound

    /// The groups of a side that kept blocks from every stretch before the last: a steady leak does,
    /// a cache that fills and levels off does not. The last stretch holds what the frames still in
    /// flight use, and is left out.
    std::vector<Group> Steady(bool ours) const {
        std::vector<Group> steady;
        for (const Group& g : groups) {
            if (g.ours != ours || g.byStretch.size() < 3) continue;
            if (std::all_of(g.byStretch.begin(), g.byStretch.end() - 1, [](long long n) { return n > 0; })) {
                steady.push_back(g);
            }
        }
        return steady;
    }

    /// The figures and the first groups of each side, one a line.
    std::string Text(std::size_t topGroups = 8) const {
        std::string text;
        char line[512];
        auto stretches = [](const std::vector<long long>& counts) {
            std::string s;
            for (long long n : counts) s += (s.empty() ? "" : " ") + std::to_string(n);
            return s;
        };
        std::snprintf(line, sizeof line, "ours: %lld blocks, %lld bytes (by stretch: %s)\n", oursBlocks, oursBytes,
                      stretches(oursByStretch).c_str());
        text += line;
        std::snprintf(line, sizeof line, "foreign: %lld blocks, %lld bytes (by stretch: %s; bytes: %s)\n",
                      foreignBlocks, foreignBytes, stretches(foreignByStretch).c_str(),
                      stretches(foreignBytesByStretch).c_str());
        text += line;
        std::snprintf(line, sizeof line, "given back of those taken before: %lld blocks\n", givenBackFromBefore);
        text += line;
        if (overflowed) text += "(the census's table filled up: more survive than is counted)\n";
        for (bool ours : {true, false}) {
            std::size_t shown = 0;
            for (const Group& g : groups) {
                if (g.ours != ours || shown++ == topGroups) continue;
                std::snprintf(line, sizeof line, "  %s %6lld blocks %9lld bytes (%s)  %s\n",
                              ours ? "ours   " : "foreign", g.blocks, g.bytes, stretches(g.byStretch).c_str(),
                              g.where.c_str());
                text += line;
            }
        }
        return text;
    }
};

#if defined(VORAK_IN_PROCESS_ASAN)
namespace detail {

struct Slot {
    std::uintptr_t addr;  // 0: empty
    std::uint32_t size;
    std::uint32_t stretch;
};

constexpr std::size_t kSlots = std::size_t{1} << 21;  // 32 MiB of table; at most three quarters used
constexpr std::size_t kMaxLive = kSlots / 4 * 3;

struct Table {
    Slot* slots = nullptr;
    std::size_t live = 0;
    std::size_t givenBackFromBefore = 0;
    bool overflowed = false;
};
inline Table g_table;
inline std::atomic<bool> g_recording{false};
inline std::atomic<std::uint32_t> g_stretch{0};
inline std::atomic_flag g_lock = ATOMIC_FLAG_INIT;

class Locked {
public:
    Locked() {
        for (int spins = 0; g_lock.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins > 64) sched_yield();
        }
    }
    ~Locked() { g_lock.clear(std::memory_order_release); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

inline std::size_t Home(std::uintptr_t addr) {
    return static_cast<std::size_t>(((addr >> 4) * 0x9E3779B97F4A7C15ull) >> 43);  // the top 21 bits
}

// A block given back is always in the table or never was: the allocator cannot hand out an address
// that is still alive, so an insert takes the first empty slot without looking for the address.
inline void Taken(const volatile void* p, std::size_t size) {
    if (!g_recording.load(std::memory_order_relaxed) || p == nullptr) return;
    const Locked lock;
    Table& t = g_table;
    if (t.slots == nullptr || !g_recording.load(std::memory_order_relaxed)) return;
    if (t.live >= kMaxLive) {
        t.overflowed = true;
        return;
    }
    const auto addr = reinterpret_cast<std::uintptr_t>(p);
    std::size_t i = Home(addr);
    while (t.slots[i].addr != 0) i = (i + 1) & (kSlots - 1);
    t.slots[i] = {addr, static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX)),
                  g_stretch.load(std::memory_order_relaxed)};
    ++t.live;
}

// Linear probing's deletion: the entries after the hole that may live in it move back.
inline void Given(const volatile void* p) {
    if (!g_recording.load(std::memory_order_relaxed) || p == nullptr) return;
    const Locked lock;
    Table& t = g_table;
    if (t.slots == nullptr) return;
    const auto addr = reinterpret_cast<std::uintptr_t>(p);
    std::size_t i = Home(addr);
    while (t.slots[i].addr != addr) {
        if (t.slots[i].addr == 0) {  // taken before the census began
            ++t.givenBackFromBefore;
            return;
        }
        i = (i + 1) & (kSlots - 1);
    }
    for (std::size_t j = (i + 1) & (kSlots - 1); t.slots[j].addr != 0; j = (j + 1) & (kSlots - 1)) {
        const std::size_t home = Home(t.slots[j].addr);
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        t.slots[i] = t.slots[j];
        i = j;
    }
    t.slots[i].addr = 0;
    --t.live;
}

inline std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// What a return address is: in this program's own code, in the run time every program has (the C
/// and C++ libraries, the sanitizer's, the standard library's templates and the allocator in this
/// program), in a foreign library, or in no module (an unwinding that went astray).
enum class Kind { Own, RunTime, Foreign, Unknown };
struct Frame {
    Kind kind = Kind::Unknown;
    std::string where;  ///< "function file:line"
};

inline const std::string& OwnModule() {
    static const std::string own = [] {
        char path[4096] = {};
        void* offset = nullptr;
        __sanitizer_get_module_and_offset_for_pc(reinterpret_cast<void*>(&BaseName), path, sizeof path, &offset);
        return std::string(path);
    }();
    return own;
}

/// "v3d_CFoo::Bar" of "v3d_CFoo::Bar(int) const" and "std::vector" of "T& std::vector<T>::emplace_back<T>(T&&)".
inline std::string QualifiedName(std::string_view function) {
    std::string name;
    int depth = 0;
    for (char c : function.substr(0, function.find('('))) {
        if (c == '<') ++depth;
        if (depth == 0 && c == ' ') name.clear();
        if (depth == 0 && c != ' ') name.push_back(c);
        if (c == '>') --depth;
    }
    return name;
}

inline Frame Describe(void* pc) {
    Frame frame;
    char path[4096] = {};
    void* offset = nullptr;
    if (__sanitizer_get_module_and_offset_for_pc(pc, path, sizeof path, &offset) == 0) return frame;
    const std::string_view module = path;
    const std::string_view base = BaseName(module);
    static constexpr std::string_view kSystem[] = {"libc.so",    "libstdc++.so", "libgcc_s.so", "libm.so",
                                                   "libasan.so", "libubsan.so",  "ld-linux"};
    const bool system = std::any_of(std::begin(kSystem), std::end(kSystem),
                                    [&](std::string_view s) { return base.substr(0, s.size()) == s; });
    const bool foreign = module != OwnModule() && !system;
    // The call's own line, not the one after it; without symbols, the module and the offset.
    char function[512] = {};
    char file[512] = {};
    __sanitizer_symbolize_pc(static_cast<char*>(pc) - 1, "%f", function, sizeof function);
    __sanitizer_symbolize_pc(static_cast<char*>(pc) - 1, "%s:%l", file, sizeof file);
    const auto known = [](std::string_view s) {
        return !s.empty() && s.find("??") == std::string_view::npos && s.find("<null>") == std::string_view::npos;
    };
    char at[64];
    std::snprintf(at, sizeof at, "+0x%zx", reinterpret_cast<std::size_t>(offset));
    std::string where = known(function) ? std::string(function) : std::string(base) + at;
    if (known(file)) {
        where += " " + std::string(BaseName(file));
    } else if (known(function) && foreign) {
        where += " (" + std::string(base) + at + ")";
    }
    // The standard library's templates and our own allocator's entry say nothing of who wanted the
    // block: the function's qualified name, its return type and template arguments left out, decides.
    static constexpr std::string_view kRunTime[] = {
        "std::",          "__gnu_cxx::", "operator new", "operator delete", "malloc",      "calloc",      "realloc",
        "__interceptor_", "__libc_",     "__sanitizer",  "__asan",          "v3d_UtilMem", "v3d_CUtilMem"};
    const std::string name = QualifiedName(function);
    const bool runTime = std::any_of(std::begin(kRunTime), std::end(kRunTime), [&](std::string_view s) {
        return name.compare(0, s.size(), s) == 0 || std::string_view(function).substr(0, s.size()) == s;
    });
    frame.kind = foreign ? Kind::Foreign : system || runTime ? Kind::RunTime : Kind::Own;
    frame.where = where;
    return frame;
}

}  // namespace detail
#endif

/// Whether the census can record: under the address sanitizer only.
inline bool Available() {
    return in_process::CanCountLiveBlocks();
}

/// Forgets what was recorded and records every block taken from now on, as stretch 0.
inline void Begin() {
#if defined(VORAK_IN_PROCESS_ASAN)
    static const int installed = __sanitizer_install_malloc_and_free_hooks(detail::Taken, detail::Given);
    (void)installed;
    detail::g_recording.store(false);
    const detail::Locked lock;
    detail::Table& t = detail::g_table;
    if (t.slots == nullptr) {
        void* map = mmap(nullptr, detail::kSlots * sizeof(detail::Slot), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (map == MAP_FAILED) return;
        t.slots = static_cast<detail::Slot*>(map);
    } else {
        std::fill_n(t.slots, detail::kSlots, detail::Slot{});
    }
    t.live = 0;
    t.givenBackFromBefore = 0;
    t.overflowed = false;
    detail::g_stretch.store(0);
    detail::g_recording.store(true);
#endif
}

/// Starts the next stretch; answers the recorded blocks alive now.
inline long long Mark() {
#if defined(VORAK_IN_PROCESS_ASAN)
    const detail::Locked lock;
    detail::g_stretch.fetch_add(1);
    return static_cast<long long>(detail::g_table.live);
#else
    return 0;
#endif
}

/// Stops recording and answers the recorded blocks still alive, whose they are and where they were taken.
inline Survivors End() {
    Survivors out;
#if defined(VORAK_IN_PROCESS_ASAN)
    // Stopped first, so that the report's own memory is not recorded; the lock waits for a hook that
    // is half way through.
    detail::g_recording.store(false);
    std::vector<detail::Slot> alive;
    {
        const detail::Locked lock;
        alive.reserve(detail::g_table.live);  // no hook records while stopped, so this may take memory
    }
    const std::uint32_t stretches = detail::g_stretch.load() + 1;
    {
        const detail::Locked lock;
        const detail::Table& t = detail::g_table;
        out.overflowed = t.overflowed;
        out.givenBackFromBefore = static_cast<long long>(t.givenBackFromBefore);
        for (std::size_t i = 0; t.slots != nullptr && i < detail::kSlots && alive.size() < alive.capacity(); ++i) {
            if (t.slots[i].addr != 0) alive.push_back(t.slots[i]);
        }
    }
    out.oursByStretch.assign(stretches, 0);
    out.foreignByStretch.assign(stretches, 0);
    out.foreignBytesByStretch.assign(stretches, 0);
    std::map<void*, detail::Frame> frames;
    std::map<std::string, Group> groups;
    for (const detail::Slot& block : alive) {
        void* trace[64];
        int thread = 0;
        const std::size_t depth =
            __asan_get_alloc_stack(reinterpret_cast<void*>(block.addr), trace, std::size(trace), &thread);
        const detail::Frame* firstOurs = nullptr;
        const detail::Frame* firstForeign = nullptr;
        for (std::size_t i = 0; i < depth; ++i) {
            auto [at, added] = frames.try_emplace(trace[i]);
            if (added) at->second = detail::Describe(trace[i]);
            const detail::Frame& f = at->second;
            if (f.kind == detail::Kind::Foreign && firstForeign == nullptr) firstForeign = &f;
            if (f.kind == detail::Kind::Own && firstOurs == nullptr) firstOurs = &f;
        }
        // A stack with no frame in a foreign library nor in our own code was cut short inside the
        // run time (the C library, unwound without frame pointers) or lost: it is not ours to answer for.
        const bool ours = firstForeign == nullptr && firstOurs != nullptr;
        std::string where = firstOurs != nullptr ? firstOurs->where : "(no frame of ours in the stack kept)";
        if (firstForeign != nullptr) where += "  <- " + firstForeign->where;
        Group& g = groups[(ours ? "1" : "2") + where];
        g.where = where;
        g.ours = ours;
        ++g.blocks;
        g.bytes += block.size;
        const std::uint32_t stretch = std::min(block.stretch, stretches - 1);
        g.byStretch.resize(stretches);
        ++g.byStretch[stretch];
        if (ours) {
            ++out.oursBlocks;
            out.oursBytes += block.size;
            ++out.oursByStretch[stretch];
        } else {
            ++out.foreignBlocks;
            out.foreignBytes += block.size;
            ++out.foreignByStretch[stretch];
            out.foreignBytesByStretch[stretch] += block.size;
        }
    }
    for (auto& [key, g] : groups) out.groups.push_back(std::move(g));
    std::stable_sort(out.groups.begin(), out.groups.end(),
                     [](const Group& a, const Group& b) { return a.blocks > b.blocks; });
#endif
    return out;
}

}  // namespace heap_census
