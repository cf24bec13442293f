#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace platform {

namespace {

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

void* MapHugePages(std::size_t bytes) {
    // Beyond this the rounding below would wrap to a small size.
    if (bytes == 0 || bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePageBytes) return nullptr;
    const std::size_t size = Rounded(bytes);
    // Map a huge page more than needed and cut off what lies outside an aligned stretch.
    void* raw = mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + size + kHugePageBytes;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* at = reinterpret_cast<void*>(aligned);
    // Only a hint: without huge pages the mapping stays one of ordinary pages.
    madvise(at, size, MADV_HUGEPAGE);
    return at;
}

void UnmapHugePages(void* at, std::size_t bytes) noexcept {
    if (at != nullptr) munmap(at, Rounded(bytes));
}

}  // namespace platform
