// What a recording of the program's sound holds, measured the same way for the loop-back output of a
// run in this process and for the file that OpenAL Soft's wave writer records for a separate program:
// its level over a stretch, and how far a steady tone stands out of everything else at its pitch.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace sound_check {

/// The sound as one channel (the mean of the channels), from the frame `firstFrame` of the whole; the
/// times are of the whole, so a part read from later in a file measures as the whole would.
struct Recording {
    int rate = 44100;
    std::size_t firstFrame = 0;
    std::vector<float> mono;

    /// Where the sound held ends.
    double Seconds() const { return rate > 0 ? double(firstFrame + mono.size()) / rate : 0; }
    /// The index in `mono` of the time, kept to what is held.
    std::size_t At(double seconds) const {
        const auto frame = std::size_t(std::max(0.0, seconds) * rate);
        return std::min(mono.size(), frame > firstFrame ? frame - firstFrame : 0);
    }
    /// Interleaved frames of the channels given, appended.
    void AddInterleaved(const float* frames, std::size_t count, int channels) {
        for (std::size_t i = 0; i < count; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += frames[i * std::size_t(channels) + std::size_t(c)];
            mono.push_back(sum / float(channels));
        }
    }
};

/// The RMS level between the two times, in seconds; 0 for an empty stretch.
inline double Rms(const Recording& r, double from, double to) {
    const std::size_t begin = r.At(from), end = r.At(to);
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += double(r.mono[i]) * r.mono[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}

/// The power at the pitch over the stretch (Goertzel, under a Hann window).
inline double TonePower(const Recording& r, std::size_t begin, std::size_t end, double hz) {
    const std::size_t n = end > begin ? end - begin : 0;
    if (n < 2) return 0;
    const double w = 2 * std::numbers::pi * hz / r.rate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
        const double s = hann * r.mono[begin + i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double(n) * double(n));
}

/// How far a tone at the pitch stands out between the two times: its power over the mean power of the
/// pitches 40 to 100 Hz to either side of it. Broad noise gives about 1; a steady tone far more.
inline double ToneProminence(const Recording& r, double from, double to, double hz) {
    const std::size_t begin = r.At(from), end = r.At(to);
    double around = 0;
    int count = 0;
    for (double offset = 40; offset <= 100; offset += 20) {
        around += TonePower(r, begin, end, hz - offset) + TonePower(r, begin, end, hz + offset);
        count += 2;
    }
    around /= count;
    const double tone = TonePower(r, begin, end, hz);
    return around > 0 ? tone / around : (tone > 0 ? 1e9 : 0);
}

/// The highest prominence of the tone in windows of `window` seconds, a quarter window apart, between
/// the two times; with `at`, where the best window begins.
inline double PeakProminence(const Recording& r, double from, double to, double hz, double window = 0.25,
                             double* at = nullptr) {
    double best = 0;
    for (double t = from; t + window <= to; t += window / 4) {
        const double p = ToneProminence(r, t, t + window, hz);
        if (p > best) {
            best = p;
            if (at != nullptr) *at = t;
        }
    }
    return best;
}

inline std::uint32_t Le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

/// Where the sample data of a WAVE file begins, with its format; nothing for another kind of file. The
/// wave writer writes the sizes of the file and of its data only when the device closes, so the data
/// is taken to run to the end of the file.
struct WaveLayout {
    std::size_t dataAt = 0;
    int format = 0;  // 1 integer PCM, 3 float
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int FrameBytes() const { return channels * bits / 8; }
};

inline std::optional<WaveLayout> ParseWaveLayout(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    WaveLayout layout;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = Le32(b, at + 4);
        if (id == "fmt " && at + 24 <= b.size()) {
            layout.format = int(std::uint8_t(b[at + 8]) | std::uint8_t(b[at + 9]) << 8);
            layout.channels = int(std::uint8_t(b[at + 10]) | std::uint8_t(b[at + 11]) << 8);
            layout.rate = int(Le32(b, at + 12));
            layout.bits = int(std::uint8_t(b[at + 22]) | std::uint8_t(b[at + 23]) << 8);
            // The extensible form names its sample format in its first two bytes of sub-format.
            if (layout.format == 0xFFFE && at + 34 <= b.size())
                layout.format = int(std::uint8_t(b[at + 32]) | std::uint8_t(b[at + 33]) << 8);
        } else if (id == "data") {
            layout.dataAt = at + 8;
            const bool known = (layout.format == 1 && layout.bits == 16) || (layout.format == 3 && layout.bits == 32);
            if (!known || layout.channels <= 0 || layout.rate <= 0) return std::nullopt;
            return layout;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

/// The WAVE file as recorded so far, from the seconds given on (the file is read from there only);
/// nothing while it has no header or holds another format.
inline std::optional<Recording> ReadWave(const std::string& path, double fromSeconds = 0) {
    std::ifstream in(path, std::ios::binary);
    std::string b(4096, '\0');
    in.read(b.data(), std::streamsize(b.size()));
    b.resize(std::size_t(in.gcount()));
    const std::optional<WaveLayout> layout = ParseWaveLayout(b);
    if (!layout) return std::nullopt;
    in.clear();
    in.seekg(0, std::ios::end);
    const auto size = std::size_t(std::max<std::streamoff>(0, in.tellg()));
    const auto frameBytes = std::size_t(layout->FrameBytes());
    const std::size_t all = size > layout->dataAt ? (size - layout->dataAt) / frameBytes : 0;
    Recording r;
    r.rate = layout->rate;
    r.firstFrame = std::min(all, std::size_t(std::max(0.0, fromSeconds) * layout->rate));
    const std::size_t frames = all - r.firstFrame;
    b.assign(frames * frameBytes, '\0');
    in.seekg(std::streamoff(layout->dataAt + r.firstFrame * frameBytes));
    in.read(b.data(), std::streamsize(b.size()));
    if (std::size_t(in.gcount()) != b.size()) return std::nullopt;
    std::vector<float> frame(std::size_t(layout->channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t at = i * frameBytes;
        for (int c = 0; c < layout->channels; ++c) {
            if (layout->format == 3) {
                const std::uint32_t bits = Le32(b, at + std::size_t(c) * 4);
                std::memcpy(&frame[std::size_t(c)], &bits, 4);
            } else {
                const std::size_t s = at + std::size_t(c) * 2;
                frame[std::size_t(c)] =
                    float(std::int16_t(std::uint16_t(std::uint8_t(b[s]) | std::uint8_t(b[s + 1]) << 8))) / 32768.0f;
            }
        }
        r.AddInterleaved(frame.data(), 1, layout->channels);
    }
    return r;
}

}  // namespace sound_check
