/// A sound file held in the sound layer's memory and decoded to PCM, shared by every sound that plays
/// it: a counted object; its last holder frees its data.
///
/// `Decode` takes a block from `platform::audio::AllocateBlock` holding a whole file: a PCM WAVE block
/// becomes the image's data as it is, ADPCM WAVE and MP3 are decoded into a new block and the given one
/// is freed. Any other type, or a file that yields no sound, makes an image without data, which the
/// sound layer refuses, so its sounds stay silent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/base/ptr.h"
#include "util/base/str.h"

namespace sound {

class SoundImage final : public v3d_CUtilPtrBase {
public:
    /// Takes the block over (null allowed: an image without data).
    static v3d_CUtilPtr<SoundImage> Decode(void* block, std::size_t size, const v3d_CUtilStr& name);
    ~SoundImage() override;
    SoundImage(const SoundImage&) = delete;
    SoundImage& operator=(const SoundImage&) = delete;

    /// A whole PCM WAVE image, or null.
    const void* GetData() const noexcept { return m_data; }
    std::size_t GetSize() const noexcept { return m_size; }
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }

private:
    SoundImage() = default;

    void* m_data = nullptr;
    std::size_t m_size = 0;
    v3d_CUtilStr m_name;
};

}  // namespace sound
