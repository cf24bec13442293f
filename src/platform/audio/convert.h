// Sample-format conversions that the layer needs between decoding and OpenAL, done by libswresample.
// Private to the layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/record.h"

namespace platform::audio::detail {

/// Keeps FFmpeg's libraries from logging; called before their first use.
void QuietLibraries();

/// 16-bit mono of a stereo PCM image (either sample size); empty when the conversion fails.
std::vector<std::uint8_t> DownmixToMono(const Pcm& pcm);

}  // namespace platform::audio::detail
