/// The mouth weights of a voice line's lip track at a point in time: what a speech sets on its
/// speaker's twelve mouth channels while the line plays (docs/lip_format.md has the track's layout).
///
/// The frames around t (30 a second) within half the smoothed frame time, at most one frame to each
/// side, are averaged per viseme. A frame holds up to three pairs of a viseme (low 4 bits) and a weight
/// (high 6 bits) at bits 0, 10 and 20; as many pairs are read from bit 0 upwards as the frame has
/// non-zero viseme fields, and each adds the integer part of weight x 100 / 32 to its viseme (numbers
/// above 12 are ignored). A mean below 2 counts as 0. A time past the track's end, or an empty track,
/// selects no frames and gives all twelve weights 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace story {

/// Mouth channel values in hundredths (index 1 to 12; index 0 is unused and stays 0).
using LipWeights = std::array<int, 13>;

/// The first and last frame that a step at time t reads; first > last when none.
struct LipFrameRange {
    int first = 0;
    int last = -1;
};

LipFrameRange LipSyncFrames(int frameCount, float t, float averageFrameTime) noexcept;
LipWeights LipSyncWeights(std::span<const std::uint32_t> frames, float t, float averageFrameTime) noexcept;

}  // namespace story
