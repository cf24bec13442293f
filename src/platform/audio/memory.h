/// Blocks for sound data whose size the layer remembers, so that a sound file given without its size
/// (a whole file image in one block) is still read only within its block.
#pragma once

#include <cstddef>

namespace platform::audio {

/// Null when the size is 0 or the memory is refused. The block is zeroed.
void* AllocateBlock(std::size_t size);
/// Null is allowed; a pointer that is no block of ours is a broken contract.
void FreeBlock(void* block);
/// Bytes from the given pointer to the end of the block that holds it; 0 when no block holds it.
std::size_t BytesInBlock(const void* pointer);

}  // namespace platform::audio
