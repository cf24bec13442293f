// A voice line's lip track (docs/lip_format.md) as a speech reads it while the line plays: the bytes
// become frames of four bytes, little-endian, a trailing partial word dropped, and each step asks the
// mouth weights at the line's time. Over the whole line and past its end, at the frame times a game
// runs at: every weight lies between 0 and what a frame
// can give (three pairs of weight 63, each 63 x 100 / 32), index 0 stays 0, a
// time past the line's end or a track of closed frames gives no weight at all, and a one-frame track
// at its start gives the documented sums of that frame's pairs.
#include <array>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "game/story/lip_sync.h"

namespace {

// Three pairs of one viseme in a frame, each of weight 63.
constexpr int kMaxWeight = 3 * (63 * 100 / 32);

/// The weights of one frame as the format's description gives them.
story::LipWeights OneFrame(std::uint32_t frame) {
    story::LipWeights sums{};
    int pairs = 0;
    for (int shift = 0; shift < 30; shift += 10) pairs += ((frame >> shift) & 0xFu) != 0 ? 1 : 0;
    for (int p = 0; p < pairs; ++p) {
        const std::uint32_t viseme = (frame >> (10 * p)) & 0xFu;
        const std::uint32_t weight = (frame >> (10 * p + 4)) & 0x3Fu;
        if (viseme >= 1 && viseme <= 12) sums[viseme] += static_cast<int>(weight * 100 / 32);
    }
    for (int& sum : sums)
        if (sum < 2) sum = 0;
    return sums;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A second of speech as the sample writes it: an open viseme with the jaw's pair, then closed
    // frames, then hissing.
    FuzzWriteSeeds([](const auto& put) {
        std::vector<std::uint8_t> bytes;
        for (int f = 0; f < 30; ++f) {
            const std::uint32_t viseme = f < 10 ? 2u : f < 20 ? 0u : 11u;
            const std::uint32_t weight = static_cast<std::uint32_t>(10 + f);
            const std::uint32_t frame = viseme == 0 ? 0u : (viseme | weight << 4) | (1u | (weight / 2) << 4) << 10;
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(frame >> (8 * b)));
        }
        put("line.lip", bytes);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> frames(size / 4);
    bool closed = true;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::uint8_t* b = data + 4 * i;
        frames[i] =
            std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        // A frame reads its pairs from bit 0 for as many non-zero visemes as it has.
        int pairs = 0;
        for (int shift = 0; shift < 30; shift += 10) pairs += ((frames[i] >> shift) & 0xFu) != 0 ? 1 : 0;
        for (int p = 0; p < pairs; ++p) {
            const std::uint32_t pair = frames[i] >> (10 * p);
            if ((pair & 0xFu) >= 1 && (pair & 0xFu) <= 12 && (pair >> 4 & 0x3Fu) * 100 / 32 > 0) closed = false;
        }
    }
    const float length = static_cast<float>(frames.size()) / 30.0f;
    for (const float frameTime : {0.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 1.0f}) {
        for (int step = 0; step <= 2 * static_cast<int>(frames.size()) + 4 && step < 2000; ++step) {
            const float t = static_cast<float>(step) / 60.0f;
            const story::LipWeights weights = story::LipSyncWeights(frames, t, frameTime);
            if (weights[0] != 0) std::abort();
            bool any = false;
            for (int v = 1; v <= 12; ++v) {
                if (weights[v] < 0 || weights[v] > kMaxWeight) std::abort();
                any = any || weights[v] != 0;
            }
            if (any && closed) std::abort();
            const story::LipFrameRange range = story::LipSyncFrames(static_cast<int>(frames.size()), t, frameTime);
            if (range.first <= range.last && (range.first < 0 || range.last >= static_cast<int>(frames.size())))
                std::abort();
        }
        // Past the end there is nothing to say.
        for (const float past : {length + 0.2f, length + 10.0f, 1e9f}) {
            const story::LipWeights weights = story::LipSyncWeights(frames, past, frameTime);
            for (const int w : weights)
                if (w != 0) std::abort();
        }
    }
    if (!frames.empty()) {
        const std::array<std::uint32_t, 1> first{frames[0]};
        if (story::LipSyncWeights(first, 0.0f, 0.0f) != OneFrame(frames[0])) std::abort();
    }
    return 0;
}
