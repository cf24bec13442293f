/*
 * Runs a reader over damaged copies of an image and sorts each outcome into returned, thrown or
 * failed. RunMutations draws its copies from one Mutator, whose random generator carries on from
 * case to case, while RunTruncations cuts prefixes and uses no random numbers. Both pass every
 * image to RunCase, which adds to the counts and failure texts of the report. Where the
 * sanitizer's allocation hook is compiled in, the hook and RunCase share g_largestBlock, which
 * RunCase resets before each read.
 */
#include "support/mutation.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <new>

#include "util/base/msg.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORAK_TEST_COUNT_BLOCKS 1
// Part of the sanitizer run time; not every compiler ships its declaration.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

/// A case that takes more processor time counts as hanging. Bounded work can take a second under the
/// sanitizers (a navigation graph cut by an obstacle until its dynamic indices run out); processor time,
/// not the clock on the wall, so that a loaded machine cannot make a case hang; an endless loop still shows.
constexpr double kMaxCaseSeconds = 10.0;

// clock() counts the processor time of the whole process, so work that a reader does on other
// threads is charged to its case too.
double ProcessorSeconds() noexcept {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

#if defined(VORAK_TEST_COUNT_BLOCKS)
// The largest single request since the last reset, not a sum: many small blocks do not add up to a
// failure.
std::size_t g_largestBlock = 0;

// Runs inside the allocator, so it must not allocate anything itself.
void NoteMalloc(const volatile void*, std::size_t size) {
    g_largestBlock = std::max(g_largestBlock, size);
}
void NoteFree(const volatile void*) {}

// The static installs the hooks once per process, at the first case. When installing fails,
// RunCase skips the block check instead of failing the case.
bool InstallBlockHook() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteMalloc, NoteFree) != 0;
    return installed;
}

/// What a reader may allocate at once: room for its own structures over the whole image, never a
/// count taken from damaged data.
std::size_t BlockLimit(std::size_t imageSize) {
    // A 16-byte image may take 64 MiB in one block; above 1 MiB the factor decides, so a 2 MiB
    // image may take 128 MiB.
    return std::max<std::size_t>(64u << 20, 64 * imageSize);
}
#endif

void RunCase(MutationReport& report, std::span<const std::uint8_t> bytes, const std::string& what,
             const MutationReader& read) {
    ++report.cases;
#if defined(VORAK_TEST_COUNT_BLOCKS)
    const bool counting = InstallBlockHook();
    // Reset just before the read, so that blocks of earlier cases and of building the mutant do
    // not count against this one.
    g_largestBlock = 0;
#endif
    const double start = ProcessorSeconds();
    std::string failure;
    try {
        read(bytes);
        ++report.returned;
    } catch (const v3d_CUtilMsg&) {
        ++report.thrown;
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so this handler must come before the general one
        // to keep its own text.
        failure = "ran out of memory";
    } catch (const std::exception& e) {
        failure = std::string("threw ") + e.what();
    } catch (...) {
        failure = "threw something that is no message";
    }
    // Compared once the reader has come back; it does not interrupt a running case. A case that
    // fails here or on block size has already been counted as returned or thrown.
    if (failure.empty() && ProcessorSeconds() - start > kMaxCaseSeconds) failure = "took too long";
#if defined(VORAK_TEST_COUNT_BLOCKS)
    if (failure.empty() && counting && g_largestBlock > BlockLimit(bytes.size()))
        failure = "allocated a block of " + std::to_string(g_largestBlock) + " bytes";
#endif
    if (!failure.empty()) report.failures.push_back(what + ": " + failure);
}

}  // namespace

Mutator::Mutator(std::span<const std::uint8_t> original, std::uint32_t seed)
    : m_original(original.begin(), original.end()), m_rng(seed) {}

// A value from 0 to n - 1, or 0 without a draw when n is 0. The generator's output is fixed by the
// standard, so the plain remainder gives the same cases with every library.
std::uint32_t Mutator::Below(std::uint32_t n) {
    return n == 0 ? 0 : static_cast<std::uint32_t>(m_rng() % n);
}

// Each mutant starts from the original again, so damage does not build up from one case to the
// next.
Mutant Mutator::Next() {
    Mutant m{m_original, {}};
    const std::uint32_t edits = 1 + Below(3);
    for (std::uint32_t i = 0; i < edits; ++i) Edit(m);
    return m;
}

void Mutator::Edit(Mutant& m) {
    auto& b = m.bytes;
    const auto size = static_cast<std::uint32_t>(b.size());
    if (!m.what.empty()) m.what += "; ";
    // An empty image can only be truncated again, so the other edits may rely on at least one
    // byte.
    switch (Below(size == 0 ? 1 : 5)) {
        case 0: {
            const std::uint32_t to = Below(size);
            b.resize(to);
            m.what += "truncate to " + std::to_string(to);
            break;
        }
        case 1: {
            const std::uint32_t at = Below(size);
            // One set bit, so a flip changes the byte for certain, while the set edit below may
            // happen to write the value already there.
            const auto mask = static_cast<std::uint8_t>(1u << Below(8));
            b[at] ^= mask;
            m.what += "flip " + std::to_string(mask) + " at " + std::to_string(at);
            break;
        }
        case 2: {
            const std::uint32_t at = Below(size);
            const auto value = static_cast<std::uint8_t>(Below(256));
            b[at] = value;
            m.what += "set " + std::to_string(value) + " at " + std::to_string(at);
            break;
        }
        case 3: {
            // A piece of the image itself, so that the damaged data still looks like the format.
            const std::uint32_t from = Below(size);
            // Keeps the piece inside the image: from 10 in 16 bytes leaves 6, so len is 1 to 6.
            const std::uint32_t len = 1 + Below(std::min<std::uint32_t>(size - from, 64));
            // Copied out first, because the insert below may move the buffer and the overwrite may
            // overlap its source.
            const std::vector<std::uint8_t> piece(b.begin() + from, b.begin() + from + len);
            const std::uint32_t at = Below(size);
            if (Below(2) == 0) {
                b.insert(b.begin() + at, piece.begin(), piece.end());
                m.what +=
                    "insert " + std::to_string(len) + " from " + std::to_string(from) + " at " + std::to_string(at);
            } else {
                // The overwrite keeps the image's size: 6 bytes copied to 14 of 16 are cut to 2.
                const std::uint32_t n = std::min<std::uint32_t>(len, size - at);
                std::copy_n(piece.begin(), n, b.begin() + at);
                m.what += "copy " + std::to_string(n) + " from " + std::to_string(from) + " to " + std::to_string(at);
            }
            break;
        }
        default: {
            static constexpr std::uint32_t kCounts[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x40000000,
                                                        0x00FFFFFF, 0x0000FFFF, 0xFFFFFFFE};
            const std::uint32_t count = kCounts[Below(std::size(kCounts))];
            const std::uint32_t at = Below(size);
            const bool bigEndian = Below(2) == 0;
            // Near the end only the bytes that fit are planted. 0x00FFFFFF goes in as 00 FF FF FF
            // big-endian and FF FF FF 00 little-endian.
            for (std::uint32_t i = 0; i < 4 && at + i < size; ++i)
                b[at + i] = static_cast<std::uint8_t>(count >> (bigEndian ? 24 - 8 * i : 8 * i));
            m.what += "count " + std::to_string(count) + (bigEndian ? " BE" : " LE") + " at " + std::to_string(at);
            break;
        }
    }
}

std::string MutationReport::Summary() const {
    std::string s = std::to_string(cases) + " cases, " + std::to_string(thrown) + " thrown, " +
                    std::to_string(returned) + " returned, " + std::to_string(failures.size()) + " failed";
    for (std::size_t i = 0; i < failures.size() && i < 10; ++i) s += "\n  " + failures[i];
    return s;
}

MutationReport RunMutations(std::span<const std::uint8_t> original, std::uint32_t seed, int cases,
                            const MutationReader& read) {
    MutationReport report;
    RunCase(report, original, "intact image", read);
    Mutator mutator(original, seed);
    // To replay case i alone, draw the i mutants before it as well, since they advance the
    // generator.
    for (int i = 0; i < cases; ++i) {
        const Mutant m = mutator.Next();
        RunCase(report, m.bytes, "seed " + std::to_string(seed) + " case " + std::to_string(i) + " (" + m.what + ")",
                read);
    }
    return report;
}

MutationReport RunTruncations(std::span<const std::uint8_t> original, const MutationReader& read) {
    MutationReport report;
    for (std::size_t n = 0; n < original.size(); ++n)
        RunCase(report, original.first(n), "truncated to " + std::to_string(n), read);
    return report;
}
