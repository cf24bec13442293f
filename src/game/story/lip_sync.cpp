/*
 * Averages the visemes of the frames around time t into one weight per viseme. LipSyncFrames picks
 * the frames; LipSyncWeights unpacks them, sums their weights and divides by the number of frames.
 * Once t is well past the last frame, first exceeds last and all weights stay 0.
 */
#include "game/story/lip_sync.h"

#include <algorithm>

namespace story {

namespace {

constexpr float kFramesPerSecond = 29.999998f;  // just below 30, so that a whole frame time stays in its frame
constexpr float kFrameTime = 1.0f / 30.0f;
constexpr int kVisemeCount = 12;

/// The integer part of a non-negative value, saturated to the int range.
int WholePart(float value) noexcept {
    if (!(value > 0.0f)) return 0;
    if (!(value < 2147483520.0f)) return 2147483647;
    return static_cast<int>(value);
}

}  // namespace

LipFrameRange LipSyncFrames(int frameCount, float t, float averageFrameTime) noexcept {
    if (frameCount <= 0) return {};
    // With t 1.0 and an average of 0.02, w is 0.01, and frames 29 to 30 are picked out of 60.
    const float w = std::min(averageFrameTime * 0.5f, kFrameTime);
    LipFrameRange range;
    range.first = t > w ? WholePart((t - w) * kFramesPerSecond) : 0;
    const float length = static_cast<float>(frameCount) * kFrameTime;
    range.last = length > t + w ? WholePart((t + w) * kFramesPerSecond) : WholePart(length * kFramesPerSecond);
    range.last = std::clamp(range.last, 0, frameCount - 1);
    return range;
}

LipWeights LipSyncWeights(std::span<const std::uint32_t> frames, float t, float averageFrameTime) noexcept {
    LipWeights weights{};
    const LipFrameRange range = LipSyncFrames(static_cast<int>(frames.size()), t, averageFrameTime);
    if (range.first > range.last) return weights;
    std::array<int, kVisemeCount + 1> sums{};
    for (int f = range.first; f <= range.last; ++f) {
        const std::uint32_t frame = frames[static_cast<std::size_t>(f)];
        int pairs = 0;
        for (int shift = 0; shift < 30; shift += 10)
            if (((frame >> shift) & 0xFu) != 0) ++pairs;
        // Only the first pairs are read, so used ones must fill the low bits without a gap. The
        // low four bits hold the viseme, the upper six its weight, where 32 gives 100.
        for (int p = 0; p < pairs; ++p) {
            const std::uint32_t pair = (frame >> (10 * p)) & 0x3FFu;
            const std::uint32_t viseme = pair & 0xFu;
            const int weight = static_cast<int>(pair >> 4);
            if (viseme <= kVisemeCount) sums[viseme] += weight * 100 / 32;
        }
    }
    const int count = range.last - range.first + 1;
    for (int v = 1; v <= kVisemeCount; ++v) {
        // Weights 16 and 8 over two frames give (50 + 25) / 2 = 37; a frame without the viseme
        // counts as 0.
        const int mean = sums[static_cast<std::size_t>(v)] / count;
        weights[static_cast<std::size_t>(v)] = mean < 2 ? 0 : mean;
    }
    return weights;
}

}  // namespace story
