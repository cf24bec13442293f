// Sound files as the game meets them: decoded by content (WAV PCM or ADPCM, MP3) into a WAV image,
// which must parse again.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/audio/decoder.h"
#include "platform/audio/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)platform::audio::ParseWav(FuzzBytes(data, size));
    const std::vector<std::uint8_t> wav = platform::audio::DecodeToWav(FuzzBytes(data, size));
    if (!wav.empty() && !platform::audio::ParseWav(wav).has_value()) std::abort();
    return 0;
}
