// The sound layer's speed: decoding MP3 many times faster than it plays, and frames whose parameters
// did not change sending nothing to OpenAL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/audio/encoder.h"
#include "platform/audio/output.h"
#include "platform/audio/sample.h"
#include "platform/audio/wav.h"

namespace {

using namespace platform::audio;

// Two benchmarks share a synthetic stereo signal: one encodes it to MP3 once and times the
// decoding by its own clock, the other wraps it as WAV for 48 looped samples and counts the OpenAL
// calls their setters cause. Both publish a counter and fail the run when it misses a fixed limit,
// so they act as tests as well as measurements.
constexpr int kRate = 44100;

// The noise comes from a fixed seed with wrapping unsigned arithmetic, so each run encodes the
// same input. Amplitudes add up to at most 0.3 + 0.2 + 0.05 = 0.55, about 18021 after scaling,
// which stays inside 16 bits.
std::vector<std::int16_t> Music(double seconds) {
    std::vector<std::int16_t> pcm(std::size_t(seconds * kRate) * 2);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = double(i) / kRate;
        const double v = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                         0.2 * std::sin(2 * std::numbers::pi * 331 * t) + 0.05 * (double(noise >> 16) / 32768.0 - 1.0);
        pcm[2 * i] = pcm[2 * i + 1] = std::int16_t(v * 32767);
    }
    return pcm;
}

void BM_DecodeThreeMinutesOfMp3(benchmark::State& state) {
    // Static, so the slow encoding happens once, even when the library calls this function again.
    static const std::vector<std::uint8_t> file = EncodeSound(Music(180), 2, kRate, Encoding::Mp3);
    if (file.empty()) return state.SkipWithError("no MP3 encoder");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto wav = DecodeToWav(file);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(wav.data());
        // Four bytes make one stereo frame. One second of the 180 may be missing, but a decoder
        // that stops early cannot pass as a fast one.
        if (wav.size() < std::size_t(179) * kRate * 4) return state.SkipWithError("decoded too little");
    }
    const double timesRealTime = 180.0 * double(state.iterations()) / seconds;
    state.counters["times_real_time"] = timesRealTime;
    // The limit allows 1.8 seconds on average for each decode.
    if (timesRealTime < 100) state.SkipWithError("decoding runs less than 100 times faster than real time");
}
BENCHMARK(BM_DecodeThreeMinutesOfMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameOfUnchangedParameters(benchmark::State& state) {
    // Must precede opening the output; the final 0 keeps a value already set in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);  // the loop-back device needs no backend
    if (!OpenOutput(OutputKind::Loopback)) return state.SkipWithError("no loop-back device");
    Driver* driver = OpenDriver(44100, 16, kSpeakersSystem);
    const auto wav = WritePcmWav(Music(1), 2, kRate);
    std::vector<Sample*> samples;
    for (int i = 0; i < 48; ++i) {
        Sample* s = AllocateSample(driver);
        SetSampleFile(s, wav.data(), wav.size());
        SetSampleLoopCount(s, 0);
        StartSample(s);
        samples.push_back(s);
    }
    auto frame = [&](float shift) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            Sample* s = samples[i];
            SetSample3DPosition(s, float(i) + shift, 0, 5);
            SetSampleVolumePan(s, 0.8f, 0.5f);
            SetSampleOcclusion(s, 0.2f);
            SetSampleObstruction(s, 0.1f);
            SetSampleExclusion(s, 0.0f);
            SetSampleReverbLevels(s, 1.0f, 0.3f);
        }
    };
    // Sends the starting values before the count is read, so the loop only repeats them.
    frame(0);
    const std::uint64_t before = CallCount();
    for (auto _ : state) frame(0);
    // Taken before the shifted frame and the closing, whose calls must not count. A single stray
    // call makes this nonzero.
    const double perFrame = double(CallCount() - before) / double(state.iterations());
    state.counters["al_calls_per_frame"] = perFrame;
    frame(1);  // for comparison: every position changed
    CloseOutput();
    if (perFrame != 0) state.SkipWithError("unchanged parameters reached OpenAL");
}
BENCHMARK(BM_FrameOfUnchangedParameters);

}  // namespace
