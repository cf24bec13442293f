/// The sample's sound synthesiser: mono 16-bit sounds made of tones (with a pitch sweep and a
/// decaying envelope) and of noise bursts (with a one-pole low-pass), mixed into one buffer. The
/// noise comes from a seeded generator, so the same recipe always gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kSynthRate = 22050;

/// A tone from `hz` to `endHz` (a linear sweep), starting at `at` seconds for `length` seconds, with
/// an attack of 5 ms and an exponential decay of `decay` per second (0: held); `harmonics` adds the
/// odd overtones of a square-like wave at falling levels.
struct SynthTone {
    double at = 0;
    double length = 0.1;
    double hz = 440;
    double endHz = 440;
    double level = 0.5;
    double decay = 0;
    int harmonics = 0;
};

/// White noise through a low-pass with the given corner frequency, same timing and envelope rules.
struct SynthNoise {
    double at = 0;
    double length = 0.1;
    double cornerHz = 4000;
    double level = 0.5;
    double decay = 20;
    std::uint32_t seed = 1;
};

class SoundSynth {
public:
    explicit SoundSynth(double seconds);
    SoundSynth& Add(const SynthTone& tone);
    SoundSynth& Add(const SynthNoise& noise);
    /// The mix, clipped to 16 bits.
    std::vector<std::int16_t> Samples() const;

private:
    std::vector<double> m_mix;
};
