// A sound file as the game's sound-file loader (game/sound/sound_files.h) takes it, on the loop-back
// device with the sound engine started: as a resource decoded into the image cache, as the bytes the
// load port hands over for a sound played from memory, and as a resource streamed through a virtual
// file. The three ways agree: the cache decodes a name once and keeps what it decoded, the image from
// memory holds the same data as the one from the resource, an image's data is a PCM WAVE image or
// nothing, a missing file caches nothing, and the virtual file is named ".wav" exactly when the file
// starts with "RIFF".
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frm/eng/res/res_files.h"
#include "fuzz/fuzz_input.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_files.h"
#include "platform/audio/encoder.h"
#include "platform/audio/output.h"
#include "platform/audio/stream.h"
#include "platform/audio/wav.h"

namespace {

namespace audio = platform::audio;

/// Serves the input as the one file the game asks for.
class InputLoads final : public sound::SoundFileLoadPort {
public:
    Result Request(std::string_view name, std::vector<std::byte>& bytes) override {
        if (name != "sound/loaded.wav") return Result::Missing;
        bytes.resize(input.size());
        if (!input.empty()) std::memcpy(bytes.data(), input.data(), input.size());
        return Result::Loaded;
    }
    std::span<const std::uint8_t> input;
};

/// The image's bytes, empty without data.
std::vector<std::uint8_t> Bytes(const sound::SoundImage* image) {
    if (image == nullptr || image->GetData() == nullptr) return {};
    const auto* data = static_cast<const std::uint8_t*>(image->GetData());
    return {data, data + image->GetSize()};
}

/// A tone of a tenth of a second, 16-bit PCM.
std::vector<std::uint8_t> ToneWav() {
    std::vector<std::int16_t> samples(2205);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 50) * 600 - 15000);
    return audio::WritePcmWav(samples, 1, 22050);
}

bool StartSound() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return audio::OpenOutput(audio::OutputKind::Loopback) && sound::SoundEng_StartUp(sound::kSpeakersStereo);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A PCM file and the same tone as MP3; the sample's sounds start the corpus too.
    FuzzWriteSeeds([](const auto& put) {
        const std::vector<std::uint8_t> wav = ToneWav();
        put("tone.wav", wav);
        std::vector<std::int16_t> samples(4410);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 40) * 700 - 14000);
        put("tone.mp3", audio::EncodeSound(samples, 1, 22050, audio::Encoding::Mp3));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        if (!StartSound()) std::abort();
        // The streaming thread stops before the process's statics go: the table of virtual files is
        // made first, so that it goes after.
        (void)sound::SoundFile_OpenCount();
        std::atexit([] {
            sound::SoundEng_Reset();
            audio::CloseOutput();
        });
        return true;
    }();
    (void)started;
    const std::span<const std::uint8_t> input = FuzzBytes(data, size);
    const v3d_CUtilPtr<ResFiles> resources = new ResFiles;
    resources->files["sound/in.wav"] = {input.begin(), input.end()};
    const v3d_CUtilStr name("sound/in.wav");
    {
        const v3d_CUtilPtr<sound::SoundImage> image = sound::SoundImage_Get(resources.Get(), name);
        if (!image) std::abort();  // the resource is there and a driver is open
        const std::vector<std::uint8_t> decoded = Bytes(image.Get());
        if (!decoded.empty() && audio::DetectFileType(decoded) != audio::FileType::Pcm) std::abort();
        if (sound::SoundImage_FindCached(name) != image.Get()) std::abort();
        const int loads = resources->loads;
        if (sound::SoundImage_Get(resources.Get(), name).Get() != image.Get() || resources->loads != loads)
            std::abort();

        // The same bytes through the load port, as a sound played from memory gets them.
        InputLoads port;
        port.input = input;
        base::GamePort<sound::SoundFileLoadPort>::Set(&port);
        v3d_CUtilPtr<sound::SoundImage> loaded;
        const v3d_CUtilStr loadedName("sound/loaded.wav");
        if (sound::SoundFile_LoadImage(loadedName, loaded) != sound::SoundFileLoadPort::Result::Loaded) std::abort();
        base::GamePort<sound::SoundFileLoadPort>::Clear(&port);
        // An empty file makes no image at all (its sounds fail as for one without sound).
        if (!loaded && !input.empty()) std::abort();
        if (Bytes(loaded.Get()) != decoded) std::abort();
        if (sound::SoundImage_FindCached(loadedName) != loaded.Get()) std::abort();
    }
    if (sound::SoundImage_FindCached(name) != nullptr) std::abort();  // the cache keeps no image alive
    if (sound::SoundImage_Get(resources.Get(), v3d_CUtilStr("sound/none.wav")) ||
        sound::SoundImage_FindCached(v3d_CUtilStr("sound/none.wav")) != nullptr)
        std::abort();

    // Streamed: the virtual file's name tells its kind by the first bytes, and the stream reads it.
    v3d_CUtilStr virtualName;
    if (!sound::SoundFile_RegisterStream(resources.Get(), name, virtualName)) std::abort();
    const bool riff = size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
    const std::string_view text = virtualName.View();
    if (text.size() < 5 || text.substr(text.size() - 4) != (riff ? ".wav" : ".mp3")) std::abort();
    if (audio::Stream* stream = audio::OpenStream(sound::GetSoundEngState().primary, std::string(text))) {
        audio::CloseStream(stream);
    }
    // The table is not emptied: the streaming thread closes its file later, by number.
    return 0;
}
