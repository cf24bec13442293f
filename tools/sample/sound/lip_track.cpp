/*
 * Turns voice samples into lip frames and lip frames into bytes. Measure cuts the samples into
 * frames of loudness and zero crossings, LipTrack_FromVoice scales these against the loudest frame
 * and picks the visemes, and LipTrack_Write stores each frame through LipTrack_Encode.
 */
#include "lip_track.h"

#include <algorithm>
#include <cmath>

namespace {

/// Below this share of the loudest frame's level the mouth is closed.
constexpr double kSilentShare = 0.08;
/// Zero crossings per sample that span the visemes, from open vowels (few) to hissing (many).
constexpr double kCrossingsForLastViseme = 0.5;

struct FrameMeasure {
    double level = 0;
    double crossings = 0;
};

std::vector<FrameMeasure> Measure(std::span<const std::int16_t> samples, int rate) {
    std::vector<FrameMeasure> frames;
    if (rate <= 0) return frames;
    // Rounded up, so that a last part frame still counts: 1000 samples at 22050 Hz give 2 frames,
    // the second with 265 samples.
    const std::size_t count = (samples.size() * kLipFramesPerSecond + std::size_t(rate) - 1) / std::size_t(rate);
    for (std::size_t k = 0; k < count; ++k) {
        // Both bounds are worked out from k, not from a running sum, so rounding does not add up:
        // at 16000 Hz the frames begin at 0, 533, 1066 and 1600.
        const std::size_t begin = k * std::size_t(rate) / kLipFramesPerSecond;
        const std::size_t end = std::min(samples.size(), (k + 1) * std::size_t(rate) / kLipFramesPerSecond);
        FrameMeasure m;
        double energy = 0;
        int crossings = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const double s = samples[i] / 32768.0;
            energy += s * s;
            if (i > begin && (samples[i] < 0) != (samples[i - 1] < 0)) ++crossings;
        }
        // At rates below 30 Hz a frame can hold no samples; it then stays at zero instead of
        // dividing by zero.
        if (end > begin) {
            m.level = std::sqrt(energy / double(end - begin));
            m.crossings = double(crossings) / double(end - begin);
        }
        frames.push_back(m);
    }
    return frames;
}

}  // namespace

std::uint32_t LipTrack_Encode(const LipFrame& frame) {
    std::uint32_t word = 0;
    int shift = 0;
    for (const LipPair& pair : frame) {
        if (pair.viseme < 1 || pair.viseme > kLipVisemeCount) break;
        const auto weight = std::uint32_t(std::clamp(pair.weight, 0, kLipWeightMax));
        // Viseme 3 at weight 20 packs to 3 + 20 * 16 = 323, moved up 10 bits for each pair before
        // it.
        word |= (std::uint32_t(pair.viseme) | weight << 4) << shift;
        shift += 10;
    }
    return word;
}

std::vector<std::uint8_t> LipTrack_Write(std::span<const LipFrame> frames) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(frames.size() * 4);
    for (const LipFrame& frame : frames) {
        const std::uint32_t word = LipTrack_Encode(frame);
        for (int b = 0; b < 4; ++b) bytes.push_back(std::uint8_t(word >> (8 * b)));
    }
    return bytes;
}

std::vector<LipFrame> LipTrack_FromVoice(std::span<const std::int16_t> samples, int rate) {
    const std::vector<FrameMeasure> measures = Measure(samples, rate);
    double loudest = 0;
    for (const FrameMeasure& m : measures) loudest = std::max(loudest, m.level);
    std::vector<LipFrame> frames(measures.size());
    // A silent line keeps its number of frames, all closed, and the division below never meets
    // zero.
    if (!(loudest > 0)) return frames;
    for (std::size_t k = 0; k < measures.size(); ++k) {
        const double share = measures[k].level / loudest;
        if (share < kSilentShare) continue;
        const int weight = std::clamp(int(std::lround(share * kLipWeightMax)), 1, kLipWeightMax);
        const double band = std::min(1.0, measures[k].crossings / kCrossingsForLastViseme);
        // 0.1 crossings per sample give band 0.2 and viseme 1 + int(2.4) = 3; the min keeps band
        // 1.0 at viseme 12 instead of 13.
        const int viseme = 1 + std::min(kLipVisemeCount - 1, int(band * kLipVisemeCount));
        frames[k][0] = {viseme, weight};
        // Every shape but the open jaw also opens the jaw a little, so loud sounds never look shut.
        if (viseme != 1) frames[k][1] = {1, weight / 2};
    }
    return frames;
}
