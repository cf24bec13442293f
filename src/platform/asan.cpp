#include "platform/asan.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORAK_ASAN 1
#endif
#endif

#if defined(VORAK_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

void PoisonMemory([[maybe_unused]] const void* begin, [[maybe_unused]] std::size_t size) {
#if defined(VORAK_ASAN)
    __asan_poison_memory_region(begin, size);
#endif
}

void UnpoisonMemory([[maybe_unused]] const void* begin, [[maybe_unused]] std::size_t size) {
#if defined(VORAK_ASAN)
    __asan_unpoison_memory_region(begin, size);
#endif
}

}  // namespace platform
