/*
 * Wraps calloc and free, and keeps an ordered map from the start of each live block to its size,
 * behind one mutex, so that a pointer into the middle of a block can be measured to that block's
 * end.
 */
#include "platform/audio/memory.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform::audio {
namespace {

struct Blocks {
    std::mutex mutex;
    std::map<std::uintptr_t, std::size_t> sizes;  // start to size
};

Blocks& TheBlocks() {
    static Blocks blocks;
    return blocks;
}

}  // namespace

void* AllocateBlock(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = std::calloc(1, size);
    if (block == nullptr) return nullptr;
    Blocks& blocks = TheBlocks();
    std::lock_guard lock(blocks.mutex);
    blocks.sizes[reinterpret_cast<std::uintptr_t>(block)] = size;
    return block;
}

void FreeBlock(void* block) {
    if (block == nullptr) return;
    Blocks& blocks = TheBlocks();
    {
        std::lock_guard lock(blocks.mutex);
        const auto found = blocks.sizes.find(reinterpret_cast<std::uintptr_t>(block));
        assert(found != blocks.sizes.end() && "not a sound block");
        if (found == blocks.sizes.end()) return;
        // The entry goes before the memory. Freed first, the address could be handed to another
        // thread, whose new entry this would erase.
        blocks.sizes.erase(found);
    }
    std::free(block);
}

std::size_t BytesInBlock(const void* pointer) {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    Blocks& blocks = TheBlocks();
    std::lock_guard lock(blocks.mutex);
    // The block before the first one that starts beyond the address is the only candidate. With
    // 100 bytes at 1000, address 1040 gives 60 and 1100 gives 0.
    auto after = blocks.sizes.upper_bound(address);
    if (after == blocks.sizes.begin()) return 0;
    const auto& [start, size] = *std::prev(after);
    return address < start + size ? start + size - address : 0;
}

}  // namespace platform::audio
