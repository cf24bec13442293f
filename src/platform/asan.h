/// Marks memory that our own allocators hold but have not handed out, so that the address sanitizer
/// reports a use of it. Without the sanitizer both calls do nothing.
#pragma once

#include <cstddef>

namespace platform {

/// Makes [begin, begin + size) unusable until it is unpoisoned.
void PoisonMemory(const void* begin, std::size_t size);
/// Makes [begin, begin + size) usable again.
void UnpoisonMemory(const void* begin, std::size_t size);

}  // namespace platform
