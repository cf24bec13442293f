/// Ties our own allocators to the address sanitizer: memory they hold but have not handed out is
/// marked, so that the sanitizer reports a use of it, and the heap blocks the process takes can be
/// counted, so that tests can show that a piece of code allocates nothing. Without the sanitizer
/// marking does nothing and counting is unavailable.
#pragma once

#include <cstddef>

namespace platform {

/// Makes [begin, begin + size) unusable until it is unpoisoned.
void PoisonMemory(const void* begin, std::size_t size);
/// Makes [begin, begin + size) usable again.
void UnpoisonMemory(const void* begin, std::size_t size);

/// Whether `HeapAllocationCount` counts.
bool CanCountHeapAllocations();
/// The number of heap blocks taken by any means (malloc, new, ...) since counting began at the first
/// call; always 0 when counting is unavailable.
long long HeapAllocationCount();

}  // namespace platform
