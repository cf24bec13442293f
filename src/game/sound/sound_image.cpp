/*
 * Turns a loaded sound file into a shared image, the detected type deciding whether the given
 * block itself becomes the data or is replaced by a decoded copy. The caller gives the block up
 * either way.
 */
#include "game/sound/sound_image.h"

#include <cstring>
#include <span>

#include "game/sound/sound_files.h"
#include "platform/audio/decoder.h"
#include "platform/audio/memory.h"
#include "platform/audio/wav.h"

namespace sound {

namespace {

/// A decoded image in a block of the sound layer's own; null when nothing decoded.
void* DecodedBlock(std::span<const std::uint8_t> file, std::size_t& size) {
    // The decoder's bytes live in a local vector, so they are copied to an audio block that the
    // image can hold and later give to `FreeBlock`.
    const std::vector<std::uint8_t> wav = platform::audio::DecodeToWav(file);
    size = 0;
    if (wav.empty()) return nullptr;
    void* block = platform::audio::AllocateBlock(wav.size());
    if (block == nullptr) return nullptr;
    std::memcpy(block, wav.data(), wav.size());
    size = wav.size();
    return block;
}

}  // namespace

v3d_CUtilPtr<SoundImage> SoundImage::Decode(void* block, std::size_t size, const v3d_CUtilStr& name) {
    v3d_CUtilPtr<SoundImage> image(new SoundImage);
    image->m_name = name;
    if (block == nullptr) return image;
    const std::span file(static_cast<const std::uint8_t*>(block), size);
    switch (platform::audio::DetectFileType(file)) {
        case platform::audio::FileType::Pcm:
            // The image owns the block from here; the early return keeps it from the `FreeBlock`
            // below.
            image->m_data = block;
            image->m_size = size;
            return image;
        case platform::audio::FileType::Adpcm:
        case platform::audio::FileType::Mp3: image->m_data = DecodedBlock(file, image->m_size); break;
        default: break;
    }
    // Only now, as the decoder reads from this block.
    platform::audio::FreeBlock(block);
    return image;
}

SoundImage::~SoundImage() {
    SoundImage_Forget(this);
    platform::audio::FreeBlock(m_data);
}

}  // namespace sound
