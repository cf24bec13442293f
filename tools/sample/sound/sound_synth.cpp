/*
 * Mixes tones and noise bursts into one buffer of doubles and converts it to 16-bit samples at the
 * end. The constructor fixes the buffer's length. Each Add turns its recipe's seconds into a
 * sample range, shapes the wave with the shared envelope and adds it to what is already there, so
 * sounds may overlap and the chained calls may come in any order. Samples only reads the mix, so
 * more can be added after it has been called.
 */
#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Seconds of the linear ramp at both ends of a sound, about 110 samples at 22050 Hz. Starting or
// stopping at full level would click.
constexpr double kAttack = 0.005;

// The smaller of the rising and the falling ramp, times the decay. A sound shorter than two ramps
// never reaches full level: with a length of 0.006 s the ramps meet at 0.003 s, at 0.6. With a
// decay of 20, the level at 0.05 s has fallen to exp(-1), about 0.37.
double Envelope(double t, double length, double decay) {
    const double attack = std::min(1.0, t / kAttack);
    const double release = std::min(1.0, (length - t) / kAttack);
    // The max keeps the gain from turning negative, which would flip the wave, should `t` lie past
    // `length`.
    return std::max(0.0, std::min(attack, release)) * std::exp(-decay * t);
}

// Rounds down, so 0.1 s is sample 2205. Negative times become 0 before the cast, since converting
// a negative double to an unsigned type is undefined.
std::size_t SampleAt(double seconds) {
    return std::size_t(std::max(0.0, seconds) * kSynthRate);
}

}  // namespace

// The parentheses matter: they ask for that many zeros, where braces would make a list of two
// values. The buffer never grows afterwards.
SoundSynth::SoundSynth(double seconds) : m_mix(SampleAt(seconds), 0.0) {}

SoundSynth& SoundSynth::Add(const SynthTone& tone) {
    const std::size_t begin = SampleAt(tone.at);
    // A tone that runs past the buffer is cut there, without its closing ramp. One that starts
    // past the end gives `begin` > `end`, and the loop does nothing. A length of 0 gives an empty
    // range too, so the division by `tone.length` is never reached.
    const std::size_t end = std::min(m_mix.size(), SampleAt(tone.at + tone.length));
    double phase = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double t = double(i - begin) / kSynthRate;
        const double hz = tone.hz + (tone.endHz - tone.hz) * (t / tone.length);
        // The phase is summed sample by sample because the pitch moves: sin(2 * pi * hz * t) with
        // a changing `hz` would sweep too far. From 400 to 800 Hz over 0.1 s, the pitch at 0.05 s
        // is 600 Hz.
        phase += 2 * std::numbers::pi * hz / kSynthRate;
        double wave = std::sin(phase);
        // With `harmonics` 2 this adds the 3rd overtone at 1/3 and the 5th at 1/5. They use the
        // same phase, so they follow the sweep.
        for (int h = 1; h <= tone.harmonics; ++h) wave += std::sin(phase * (2 * h + 1)) / (2 * h + 1);
        m_mix[i] += tone.level * Envelope(t, tone.length, tone.decay) * wave;
    }
    return *this;
}

SoundSynth& SoundSynth::Add(const SynthNoise& noise) {
    const std::size_t begin = SampleAt(noise.at);
    const std::size_t end = std::min(m_mix.size(), SampleAt(noise.at + noise.length));
    // The share of the gap to the new input that the filter closes per sample. A corner of 4000 Hz
    // gives about 0.68; a corner of 0 gives 0, and so silence.
    const double alpha = 1.0 - std::exp(-2 * std::numbers::pi * noise.cornerHz / kSynthRate);
    // Multiplying spreads neighbouring seeds far apart, and the 1 keeps seed 0 from starting at
    // state 0. The arithmetic wraps at 32 bits by design.
    std::uint32_t state = noise.seed * 2654435761u + 1;
    double filtered = 0;
    for (std::size_t i = begin; i < end; ++i) {
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat soonest in this kind of generator. The
        // remaining 24 bits, divided by 2^23, give 0 up to just below 2, and so -1 up to just
        // below 1.
        const double white = double(state >> 8) / double(1u << 23) - 1.0;
        filtered += alpha * (white - filtered);
        const double t = double(i - begin) / kSynthRate;
        m_mix[i] += noise.level * Envelope(t, noise.length, noise.decay) * filtered;
    }
    return *this;
}

// The clamp comes before the conversion because overlapping sounds can add up to more than 1: a
// sum of 1.6 becomes 32767 instead of wrapping to a negative sample. The scale is the same both
// ways, so the lowest sample is -32767.
std::vector<std::int16_t> SoundSynth::Samples() const {
    std::vector<std::int16_t> samples(m_mix.size());
    for (std::size_t i = 0; i < m_mix.size(); ++i)
        samples[i] = std::int16_t(std::lround(std::clamp(m_mix[i], -1.0, 1.0) * 32767.0));
    return samples;
}
