// What the audio tests share: a loop-back output opened for each test, tones and noise synthesised
// here, and measures of rendered output (level per channel, energy of the high band).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/output.h"
#include "platform/audio/wav.h"

namespace audio_test {

inline constexpr int kRate = 44100;

/// Interleaved 16-bit samples of a sine tone.
inline std::vector<std::int16_t> Tone(double hertz, double seconds, int channels = 1, double amplitude = 0.5,
                                      int rate = kRate) {
    const auto frames = std::size_t(seconds * rate);
    std::vector<std::int16_t> pcm(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * hertz * double(i) / rate);
        for (int c = 0; c < channels; ++c) pcm[i * std::size_t(channels) + std::size_t(c)] = std::int16_t(v * 32767);
    }
    return pcm;
}

inline std::vector<std::int16_t> Noise(double seconds, double amplitude = 0.5) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-amplitude, amplitude);
    std::vector<std::int16_t> pcm(std::size_t(seconds * kRate));
    for (auto& s : pcm) s = std::int16_t(u(rng) * 32767);
    return pcm;
}

inline std::vector<std::uint8_t> ToneWav(double hertz, double seconds, int channels = 1) {
    return platform::audio::WritePcmWav(Tone(hertz, seconds, channels), channels, kRate);
}

/// Rendered stereo output and its measures.
struct Capture {
    std::vector<float> frames;  // interleaved left, right

    std::size_t Count() const { return frames.size() / 2; }
    double Rms(int channel, std::size_t from = 0, std::size_t to = SIZE_MAX) const {
        to = std::min(to, Count());
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(frames[2 * i + std::size_t(channel)]) * frames[2 * i + std::size_t(channel)];
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    }
    double Level(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
        return std::hypot(Rms(0, from, to), Rms(1, from, to)) / std::sqrt(2.0);
    }
    /// Level of the left channel's first difference: a crude high-pass, strong for noise, weak for
    /// what a low-pass has damped.
    double HighBand(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
        to = std::min(to, Count());
        double sum = 0;
        for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
            const double d = double(frames[2 * i]) - frames[2 * (i - 1)];
            sum += d * d;
        }
        return to > from + 1 ? std::sqrt(sum / double(to - from - 1)) : 0.0;
    }
    /// Upward zero crossings of the left channel per second.
    double Frequency(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
        to = std::min(to, Count());
        int crossings = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            if (frames[2 * (i - 1)] < 0 && frames[2 * i] >= 0) ++crossings;
        return to > from ? crossings * double(kRate) / double(to - from) : 0.0;
    }
};

inline Capture Render(double seconds) {
    Capture c;
    c.frames.resize(std::size_t(seconds * kRate) * 2);
    platform::audio::RenderOutput(c.frames);
    return c;
}

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop-back device needs no backend; probing the system's sound server would only start
        // its threads (and touch a real device on a developer's machine).
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(platform::audio::OpenOutput(platform::audio::OutputKind::Loopback));
    }
    void TearDown() override { platform::audio::CloseOutput(); }
};

}  // namespace audio_test
