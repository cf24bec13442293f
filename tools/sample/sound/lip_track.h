/// Lip tracks: the mouth shapes that go with a voice line, 30 frames a second, as the speech reads
/// them from behind the line in its voice pack (docs/lip_format.md).
///
/// A frame is one little-endian 32-bit word holding up to three pairs of 10 bits at bits 0, 10 and
/// 20, packed from bit 0 without gaps; a pair is a viseme (its low 4 bits, 1 to 12; 0 ends the frame)
/// and a weight (its high 6 bits, 0 to 63). A frame without pairs is a closed mouth.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kLipFramesPerSecond = 30;
inline constexpr int kLipVisemeCount = 12;
inline constexpr int kLipWeightMax = 63;

struct LipPair {
    int viseme = 0;
    int weight = 0;
};

/// Up to three pairs; unused ones have viseme 0.
using LipFrame = std::array<LipPair, 3>;

/// The frame as its word; visemes outside 1 to 12 end the frame, weights are clamped to 0 to 63.
std::uint32_t LipTrack_Encode(const LipFrame& frame);
/// The track file: every frame's word, little-endian, one after another, nothing else.
std::vector<std::uint8_t> LipTrack_Write(std::span<const LipFrame> frames);

/// The track of a voice line from its mono 16-bit samples: per frame the loudness opens the mouth
/// (the weight, relative to the line's loudest frame) and the share of high frequencies, counted by
/// zero crossings, chooses the viseme; quiet frames are closed. The same samples give the same track.
std::vector<LipFrame> LipTrack_FromVoice(std::span<const std::int16_t> samples, int rate);
