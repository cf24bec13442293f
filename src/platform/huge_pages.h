/// Memory for a large pool that is read at random, such as the nodes of a big spatial tree: whole
/// pages mapped for it alone, which the kernel is asked to back with huge pages, so that a walk over
/// tens of megabytes does not miss the address translation cache at every step. Where huge pages are
/// not available the memory is ordinary pages and works the same.
///
/// Failure: `MapHugePages` answers null when the memory cannot be mapped; the caller falls back to
/// the heap. Thread-safe.
#pragma once

#include <cstddef>

namespace platform {

/// The size and alignment of a huge page.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

/// Zeroed memory of at least `bytes`, rounded up to whole huge pages and aligned to one; null on failure.
void* MapHugePages(std::size_t bytes);
/// Gives back what `MapHugePages` answered for the same `bytes`; nothing for null.
void UnmapHugePages(void* at, std::size_t bytes) noexcept;

}  // namespace platform
