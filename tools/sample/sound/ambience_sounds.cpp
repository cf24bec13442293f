#include "ambience_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/encoder.h"
#include "platform/audio/wav.h"
#include "sample_sounds.h"
#include "sound_synth.h"

namespace {

namespace audio = platform::audio;

constexpr double kPi = std::numbers::pi;
constexpr double kRate = kSynthRate;
constexpr const char* kCommon = "common";
constexpr const char* kLevel = "init";

constexpr SampleAmbienceSound kWind{kCommon, "sound/ambience/courtyard_wind.wav", 12.0, true};
constexpr SampleAmbienceSound kEvening{kCommon, "sound/ambience/courtyard_evening.wav", 16.0, true};
constexpr SampleAmbienceSound kFountain{kLevel, "sound/ambience/fountain.wav", 8.0, true};
constexpr SampleAmbienceSound kFire{kLevel, "sound/ambience/brazier_fire.wav", 8.0, true};
constexpr SampleAmbienceSound kDoorOpen{kLevel, "sound/moving/door_open.wav", 1.4, false};
constexpr SampleAmbienceSound kDoorClose{kLevel, "sound/moving/door_close.wav", 1.4, false};
/// One round of the platform: 4 s up, 2 s at the top, 4 s down, 2 s at the bottom.
constexpr SampleAmbienceSound kPlatform{kLevel, "sound/moving/platform.wav", 12.0, true};
constexpr SampleAmbienceSound kDrips{kLevel, "sound/ambience/gatehouse_drips.wav", 10.0, true};
constexpr SampleAmbienceSound kChimes{kLevel, "sound/ambience/shrine_chimes.wav", 10.0, true};
constexpr SampleAmbienceSound kCourtyardMusic{kCommon, "sound/music/courtyard.mp3", 32.0, true};
constexpr SampleAmbienceSound kEndMusic{kCommon, "sound/music/end.mp3", 24.0, false};

constexpr SampleAmbienceSound kSounds[] = {kWind,     kEvening, kFountain, kFire,           kDoorOpen, kDoorClose,
                                           kPlatform, kDrips,   kChimes,   kCourtyardMusic, kEndMusic};

/// Samples as doubles, mixed by adding.
using Mix = std::vector<double>;

std::size_t At(double seconds) {
    return std::size_t(std::max(0.0, seconds) * kRate);
}

/// The seeded generator of the sample's noise: white values in [-1, 1).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    double White() {
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 23) - 1.0;
    }
    /// A value in [0, 1).
    double Unit() { return 0.5 * (White() + 1.0); }

private:
    std::uint32_t m_state;
};

/// A one-pole low-pass with the corner frequency given.
class LowPass {
public:
    explicit LowPass(double cornerHz) : m_alpha(1.0 - std::exp(-2 * kPi * cornerHz / kRate)) {}
    double operator()(double x) { return m_value += m_alpha * (x - m_value); }

private:
    double m_alpha;
    double m_value = 0;
};

/// Noise between two corner frequencies, shaped by the level function of time, added from `at`.
void AddBandNoise(Mix& mix, double at, double length, double lowHz, double highHz, std::uint32_t seed,
                  const std::function<double(double)>& level) {
    Noise noise(seed);
    LowPass high(highHz);
    LowPass low(lowHz);
    const std::size_t begin = At(at);
    const std::size_t end = std::min(mix.size(), At(at + length));
    for (std::size_t i = begin; i < end; ++i) {
        const double h = high(noise.White());
        const double band = h - low(h);
        mix[i] += level(double(i - begin) / kRate) * band;
    }
}

/// A sine from hz to endHz (exponential sweep) at `at`, with a 3 ms attack and a decay per second.
void AddChirp(Mix& mix, double at, double length, double hz, double endHz, double level, double decay) {
    const std::size_t begin = At(at);
    const std::size_t end = std::min(mix.size(), At(at + length));
    double phase = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double t = double(i - begin) / kRate;
        const double f = hz * std::pow(endHz / hz, t / length);
        phase += 2 * kPi * f / kRate;
        const double edge = std::min({1.0, t / 0.003, (length - t) / 0.003});
        mix[i] += level * edge * std::exp(-decay * t) * std::sin(phase);
    }
}

/// A bell: inharmonic partials over the fundamental, each dying away at its own rate.
void AddBell(Mix& mix, double at, double hz, double level) {
    constexpr double kPartials[][3] = {{0.5, 0.5, 0.6},   {1.0, 1.0, 0.9},  {1.19, 0.6, 1.2},
                                       {1.56, 0.45, 1.6}, {2.0, 0.35, 2.0}, {2.74, 0.25, 2.8}};
    for (const auto& p : kPartials) AddChirp(mix, at, 5.0, hz * p[0], hz * p[0], level * p[1], p[2]);
}

/// A held note with a soft attack and release (a pad) and a few overtones.
void AddPadNote(Mix& mix, double at, double length, double hz, double level) {
    const std::size_t begin = At(at);
    const std::size_t end = std::min(mix.size(), At(at + length));
    for (std::size_t i = begin; i < end; ++i) {
        const double t = double(i - begin) / kRate;
        const double edge = std::min({1.0, t / 0.6, (length - t) / 0.8});
        const double p = 2 * kPi * hz * t;
        const double vibrato = 0.002 * std::sin(2 * kPi * 5.0 * t);
        const double wave = std::sin(p * (1 + vibrato)) + 0.3 * std::sin(2 * p) + 0.12 * std::sin(3 * p);
        mix[i] += level * std::max(0.0, edge) * wave;
    }
}

/// A plucked note: a bright attack that mellows as it dies.
void AddPluck(Mix& mix, double at, double hz, double level) {
    const double length = 1.6;
    const std::size_t begin = At(at);
    const std::size_t end = std::min(mix.size(), At(at + length));
    for (std::size_t i = begin; i < end; ++i) {
        const double t = double(i - begin) / kRate;
        const double edge = std::min({1.0, t / 0.004, (length - t) / 0.05});
        const double p = 2 * kPi * hz * t;
        const double wave =
            std::sin(p) + 0.5 * std::exp(-6 * t) * std::sin(2 * p) + 0.25 * std::exp(-10 * t) * std::sin(3 * p);
        mix[i] += level * std::max(0.0, edge) * std::exp(-2.2 * t) * wave;
    }
}

/// Makes a loop of `seconds` from a mix made longer by `overlap`: its tail fades into its head, so the
/// last sample runs on into the first.
Mix Loop(Mix mix, double seconds, double overlap) {
    const std::size_t length = At(seconds);
    const std::size_t fade = At(overlap);
    mix.resize(std::max(mix.size(), length + fade), 0.0);
    for (std::size_t i = 0; i < fade; ++i) {
        const double w = double(i) / double(fade);
        mix[i] = mix[i] * w + mix[length + i] * (1 - w);
    }
    mix.resize(length);
    return mix;
}

/// Scales the mix so that its loudest sample is `peak`.
void Normalise(Mix& mix, double peak) {
    double top = 0;
    for (const double s : mix) top = std::max(top, std::abs(s));
    if (top > 0) {
        for (double& s : mix) s *= peak / top;
    }
}

std::vector<std::int16_t> Samples(const Mix& mix) {
    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = std::int16_t(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767.0));
    return samples;
}

/// Wind: a low roar and a thin whistle above it, rising and falling in gusts that repeat with the loop.
Mix Wind() {
    const double overlap = 1.0;
    Mix mix(At(kWind.seconds + overlap), 0.0);
    const double round = kWind.seconds;
    AddBandNoise(mix, 0, round + overlap, 60, 700, 101, [&](double t) {
        return 0.55 + 0.3 * std::sin(2 * kPi * t / round) + 0.15 * std::sin(2 * kPi * 3 * t / round + 1.0);
    });
    AddBandNoise(mix, 0, round + overlap, 900, 1400, 102, [&](double t) {
        const double gust = std::max(0.0, std::sin(2 * kPi * 2 * t / round - 0.5));
        return 0.6 * gust * gust;
    });
    Normalise(mix, 0.7);
    return Loop(std::move(mix), kWind.seconds, overlap);
}

/// Dusk: birds calling far off, now and then, and a bell tolling in the distance once a round.
Mix Evening() {
    const double overlap = 1.0;
    Mix mix(At(kEvening.seconds + overlap), 0.0);
    Noise random(201);
    // Calls of two to four chirps, each call somewhere in the round, well inside it.
    for (double at = 0.8; at < kEvening.seconds - 2.0; at += 1.6 + 1.8 * random.Unit()) {
        const double pitch = 2600 + 1600 * random.Unit();
        const int chirps = 2 + int(random.Unit() * 3);
        for (int c = 0; c < chirps; ++c) {
            const double start = at + c * (0.11 + 0.05 * random.Unit());
            AddChirp(mix, start, 0.07, pitch, pitch * (1.25 + 0.2 * random.Unit()), 0.12, 12);
        }
    }
    AddBell(mix, 3.0, 392.0, 0.18);
    AddBell(mix, 9.5, 392.0, 0.14);
    // A breath of air under everything, so that the evening is never quite silent.
    AddBandNoise(mix, 0, kEvening.seconds + overlap, 100, 400, 202, [](double) { return 0.05; });
    Normalise(mix, 0.55);
    return Loop(std::move(mix), kEvening.seconds, overlap);
}

/// The pool's water: a steady rush and many small bubbles and splashes over it.
Mix Fountain() {
    const double overlap = 0.5;
    Mix mix(At(kFountain.seconds + overlap), 0.0);
    AddBandNoise(mix, 0, kFountain.seconds + overlap, 600, 5000, 301, [](double t) {
        return 0.35 + 0.08 * std::sin(2 * kPi * 1.7 * t) + 0.05 * std::sin(2 * kPi * 4.3 * t);
    });
    Noise random(302);
    for (double at = 0; at < kFountain.seconds + overlap - 0.05; at += 0.012 + 0.05 * random.Unit()) {
        const double hz = 500 + 1300 * random.Unit();
        AddChirp(mix, at, 0.025 + 0.02 * random.Unit(), hz, hz * 1.6, 0.1 + 0.15 * random.Unit(), 60);
    }
    Normalise(mix, 0.7);
    return Loop(std::move(mix), kFountain.seconds, overlap);
}

/// The brazier's fire: a soft roar, and crackles, dense and sparse in turn.
Mix Fire() {
    const double overlap = 0.5;
    Mix mix(At(kFire.seconds + overlap), 0.0);
    AddBandNoise(mix, 0, kFire.seconds + overlap, 40, 350, 401,
                 [](double t) { return 0.5 + 0.15 * std::sin(2 * kPi * 0.6 * t); });
    Noise random(402);
    std::uint32_t seed = 403;
    for (double at = 0; at < kFire.seconds + overlap - 0.05; at += 0.03 + 0.25 * random.Unit()) {
        const double length = 0.003 + 0.01 * random.Unit();
        const double level = 0.4 + 0.6 * random.Unit();
        AddBandNoise(mix, at, length, 1500, 9000, seed++, [&](double t) { return level * std::exp(-t * 300); });
    }
    Normalise(mix, 0.75);
    return Loop(std::move(mix), kFire.seconds, overlap);
}

/// A heavy wooden door sliding in its groove: a rumble that rises as it moves, the thin squeal of its
/// rollers (one steady pitch, `kDoorSquealHz`, which the tests listen for), and a knock where it stops.
Mix Door(bool opening) {
    Mix mix(At(kDoorOpen.seconds), 0.0);
    const double slide = 1.2;
    AddChirp(mix, 0.1, slide - 0.15, kDoorSquealHz, kDoorSquealHz, 0.12, 0.3);
    AddBandNoise(mix, 0, slide, 50, 500, opening ? 501 : 502,
                 [&](double t) { return 0.6 * std::sin(kPi * std::min(1.0, t / slide)); });
    AddChirp(mix, 0, slide, opening ? 70 : 80, opening ? 85 : 65, 0.25, 0.5);
    AddChirp(mix, slide - 0.02, 0.25, opening ? 140 : 110, opening ? 90 : 70, 0.7, 18);
    AddBandNoise(mix, slide - 0.02, 0.1, 200, 3000, 503, [](double t) { return 0.5 * std::exp(-t * 50); });
    Normalise(mix, 0.85);
    return mix;
}

/// The platform's round: a winch's hum while it rides, rising on the way up, falling on the way down,
/// a clank where it starts and stops, and quiet while it rests.
Mix Platform() {
    Mix mix(At(kPlatform.seconds), 0.0);
    const auto ride = [&](double at, double from, double to, std::uint32_t seed) {
        for (const double overtone : {1.0, 2.0, 3.0}) {
            AddChirp(mix, at, 4.0, from * overtone, to * overtone, 0.22 / overtone, 0);
        }
        AddBandNoise(mix, at, 4.0, 200, 1200, seed, [](double t) {
            const double edge = std::min({1.0, t / 0.2, (4.0 - t) / 0.2});
            return 0.25 * edge * (0.7 + 0.3 * std::sin(2 * kPi * 6 * t));
        });
    };
    const auto clank = [&](double at, std::uint32_t seed) {
        AddChirp(mix, at, 0.3, 240, 180, 0.5, 14);
        AddBandNoise(mix, at, 0.08, 800, 6000, seed, [](double t) { return 0.6 * std::exp(-t * 60); });
    };
    ride(0.0, 90, 110, 601);
    ride(6.0, 110, 90, 602);
    clank(0.0, 603);
    clank(3.9, 604);
    clank(6.0, 605);
    clank(9.9, 606);
    Normalise(mix, 0.8);
    return mix;
}

/// The gatehouse's basin: water dripping from the vault into it, each drop a rising plink with a
/// small splash, and the hollow murmur of the room.
Mix Drips() {
    const double overlap = 0.5;
    Mix mix(At(kDrips.seconds + overlap), 0.0);
    Noise random(701);
    for (double at = 0.2; at < kDrips.seconds + overlap - 0.3; at += 0.35 + 0.9 * random.Unit()) {
        const double hz = 900 + 900 * random.Unit();
        AddChirp(mix, at, 0.06, hz, hz * 2.2, 0.5, 40);
        AddChirp(mix, at + 0.06, 0.12, hz * 0.8, hz * 1.1, 0.12, 25);
    }
    AddBandNoise(mix, 0, kDrips.seconds + overlap, 80, 300, 702, [](double) { return 0.12; });
    Normalise(mix, 0.7);
    return Loop(std::move(mix), kDrips.seconds, overlap);
}

/// The shrine's chimes: small bells stirred by the draught, in a pentatonic scale.
Mix Chimes() {
    const double overlap = 1.0;
    Mix mix(At(kChimes.seconds + overlap + 5.0), 0.0);
    constexpr double kScale[] = {1046.5, 1174.7, 1318.5, 1568.0, 1760.0, 2093.0};
    Noise random(801);
    for (double at = 0.1; at < kChimes.seconds + overlap; at += 0.25 + 0.7 * random.Unit()) {
        const double hz = kScale[std::min(5, int(random.Unit() * 6))];
        AddBell(mix, at, hz, 0.06 + 0.06 * random.Unit());
    }
    // The bells that still ring past the round's end sound again at its start.
    const std::size_t round = At(kChimes.seconds);
    for (std::size_t i = At(kChimes.seconds + overlap); i < mix.size(); ++i) mix[i - round] += mix[i];
    mix.resize(At(kChimes.seconds + overlap));
    Normalise(mix, 0.6);
    return Loop(std::move(mix), kChimes.seconds, overlap);
}

/// The courtyard's music: a quiet dusk in D minor, pads under a slow plucked melody, 32 s a round.
Mix CourtyardMusic() {
    Mix mix(At(kCourtyardMusic.seconds + 2.0), 0.0);
    // Dm, Bb, F, C, twice: one chord every 4 s.
    constexpr double kChords[4][3] = {
        {146.83, 174.61, 220.0}, {116.54, 146.83, 174.61}, {174.61, 220.0, 261.63}, {130.81, 164.81, 196.0}};
    constexpr double kMelody[2][8] = {{587.33, 698.46, 880.0, 783.99, 698.46, 587.33, 523.25, 587.33},
                                      {698.46, 880.0, 1046.5, 880.0, 783.99, 659.26, 587.33, 523.25}};
    for (int bar = 0; bar < 8; ++bar) {
        const double at = 4.0 * bar;
        for (const double hz : kChords[bar % 4]) AddPadNote(mix, at, 4.4, hz, 0.08);
        // Two melody notes a bar, the second half of the tune in the second round of chords.
        AddPluck(mix, at + 0.5, kMelody[bar / 4][(bar % 4) * 2], 0.16);
        AddPluck(mix, at + 2.5, kMelody[bar / 4][(bar % 4) * 2 + 1], 0.13);
    }
    Normalise(mix, 0.6);
    return Loop(std::move(mix), kCourtyardMusic.seconds, 0.5);
}

/// The end: the courtyard's tune resolved into D major, rising to a held chord that fades away.
Mix EndMusic() {
    Mix mix(At(kEndMusic.seconds), 0.0);
    constexpr double kChords[5][3] = {{146.83, 185.0, 220.0},
                                      {196.0, 246.94, 293.66},
                                      {123.47, 146.83, 185.0},
                                      {220.0, 277.18, 329.63},
                                      {146.83, 185.0, 220.0}};
    constexpr double kMelody[] = {587.33, 659.26, 739.99, 880.0, 783.99, 739.99, 659.26, 739.99, 880.0, 987.77};
    for (int bar = 0; bar < 4; ++bar) {
        for (const double hz : kChords[bar]) AddPadNote(mix, 4.0 * bar, 4.4, hz, 0.08);
        AddPluck(mix, 4.0 * bar + 0.3, kMelody[2 * bar], 0.16);
        AddPluck(mix, 4.0 * bar + 2.3, kMelody[2 * bar + 1], 0.14);
    }
    for (const double hz : kChords[4]) AddPadNote(mix, 16.0, 7.8, hz, 0.09);
    AddPluck(mix, 16.2, 1174.66, 0.16);
    AddBell(mix, 16.0, 587.33, 0.1);
    Normalise(mix, 0.6);
    return mix;
}

SampleFile Wave(const SampleAmbienceSound& sound, const Mix& mix) {
    return {sound.pack, sound.path, audio::WritePcmWav(Samples(mix), 1, kSynthRate)};
}

SampleFile Mp3(const SampleAmbienceSound& sound, const Mix& mix) {
    std::vector<std::uint8_t> mp3 = audio::EncodeSound(Samples(mix), 1, kSynthRate, audio::Encoding::Mp3);
    if (mp3.empty()) throw std::runtime_error(std::string("the MP3 encoder gave nothing for ") + sound.path);
    return {sound.pack, sound.path, std::move(mp3)};
}

}  // namespace

std::span<const SampleAmbienceSound> SampleAmbience_Sounds() {
    return kSounds;
}

SampleFiles SampleAmbience_Files() {
    return {Wave(kWind, Wind()),         Wave(kEvening, Evening()),
            Wave(kFountain, Fountain()), Wave(kFire, Fire()),
            Wave(kDoorOpen, Door(true)), Wave(kDoorClose, Door(false)),
            Wave(kPlatform, Platform()), Wave(kDrips, Drips()),
            Wave(kChimes, Chimes()),     Mp3(kCourtyardMusic, CourtyardMusic()),
            Mp3(kEndMusic, EndMusic())};
}
