// What the positional sounds cost a frame. 48 looped positional sounds (every slot of the pool) play
// on the loop-back device while 20 muffler volumes stand in the world; one iteration is one frame of
// 1/60 s through the engine's positional step with the listener standing still. The benchmark fails when a frame sends
// anything to OpenAL (nothing changed) or when a sound is muffled more than 10 times a second; a second case moves the
// listener each frame and counts what that sends.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/base/ports.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_files.h"
#include "platform/audio/output.h"
#include "platform/audio/wav.h"

namespace {

namespace audio = platform::audio;

constexpr int kSounds = 48;
constexpr int kMufflers = 20;
constexpr float kFrame = 1.0f / 60;

std::vector<std::uint8_t> Tone(double seconds) {
    std::vector<std::int16_t> pcm(std::size_t(seconds * 44100));
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(8000 * std::sin(0.0627 * double(i)));
    return audio::WritePcmWav(pcm, 1, 44100);
}

class MemoryLoads final : public sound::SoundFileLoadPort {
public:
    Result Request(std::string_view, std::vector<std::byte>& bytes) override {
        bytes.resize(file.size());
        std::memcpy(bytes.data(), file.data(), file.size());
        return Result::Loaded;
    }
    std::vector<std::uint8_t> file = Tone(2.0);
};

/// A wall across the world that every path crosses for one metre.
class Wall final : public sound::SoundMuffler {
public:
    int GetMufflingType() const override { return 0; }
    float GetMufflingPerMeter() const override { return 0.01f; }
    float GetMaxMuffling() const override { return 0.5f; }
    float PathLength(const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&) const override { return 1.0f; }
};

struct Scene {
    MemoryLoads loads;
    std::vector<Wall> walls = std::vector<Wall>(kMufflers);
    std::vector<v3d_CUtilPtr<sound::SoundBase>> sounds;
    bool ok = false;

    Scene() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (!audio::OpenOutput(audio::OutputKind::Loopback) || !sound::SoundEng_StartUp(sound::kSpeakersStereo)) return;
        sound::GetSoundEngState().masterFadeLevel = 1.0f;
        sound::GetSoundEngState().listener = {0, 0, -5, 0, 0, 0, 1};
        base::GamePort<sound::SoundFileLoadPort>::Set(&loads);
        for (Wall& w : walls) sound::SoundMuffle_Register(&w);
        for (int i = 0; i < kSounds; ++i) {
            v3d_CUtilPtr<sound::SoundBase> s =
                sound::EventSound_Create(v3d_CUtilStr("sound/hum.wav"), nullptr, 1.0f, 50.0f, 1.0f, 0, 0, -1);
            s->looped = true;
            s->Play(0);
            sounds.push_back(s);
        }
        ok = int(sounds.size()) == kSounds && sounds.back()->GetSlot() != nullptr;
    }
    ~Scene() {
        sound::SoundEng_StopPositional();
        sounds.clear();
        for (Wall& w : walls) sound::SoundMuffle_Unregister(&w);
        base::GamePort<sound::SoundFileLoadPort>::Clear(&loads);
        sound::SoundEng_Reset();
    }
};

void PositionalFrameStill(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) return state.SkipWithError("no loop-back device or no slots");
    for (int i = 0; i < 10; ++i) sound::SoundEng_UpdatePositional(kFrame);
    const std::uint64_t calls = audio::CallCount();
    const std::uint64_t muffled = sound::SoundMuffle_ComputeCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        sound::SoundEng_UpdatePositional(kFrame);
        ++frames;
    }
    const double seconds = double(frames) * kFrame;
    const double perSecond = double(sound::SoundMuffle_ComputeCount() - muffled) / seconds / kSounds;
    const double perFrame = double(audio::CallCount() - calls) / double(frames);
    state.counters["al_calls_per_frame"] = perFrame;
    state.counters["muffles_per_sound_second"] = perSecond;
    if (perFrame != 0) state.SkipWithError("unchanged parameters reached OpenAL");
    if (perSecond > 10.0 + 1e-9) state.SkipWithError("a sound was muffled more than 10 times a second");
}
BENCHMARK(PositionalFrameStill)->Unit(benchmark::kMicrosecond);

void PositionalFrameMoving(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) return state.SkipWithError("no loop-back device or no slots");
    const std::uint64_t calls = audio::CallCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        sound::GetSoundEngState().listener[0] = 0.001f * float(frames % 1000);
        sound::SoundEng_UpdatePositional(kFrame);
        ++frames;
    }
    // One position per sound; the volume and the damping stay as they were.
    const double perFrame = double(audio::CallCount() - calls) / double(frames);
    state.counters["al_calls_per_frame"] = perFrame;
    if (perFrame > 2.0 * kSounds) state.SkipWithError("a move sent more than the positions");
}
BENCHMARK(PositionalFrameMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
