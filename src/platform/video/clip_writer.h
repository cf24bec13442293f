/// Writes short video clips through libavcodec, for the generators of the game's data and for tests:
/// MPEG-4 Part 2 pictures (one key frame every twelve, no reordered frames) with an optional sine tone
/// as 16-bit PCM, in an AVI file. Each picture shows its own frame number (counted from 0) as eight
/// bars, bit 0 at the left: white for a set bit, black for a clear one, on a grey ground.
#pragma once

#include <cstdint>
#include <string>

namespace platform::video {

struct ClipLayout {
    int width = 160;
    int height = 120;
    int frames = 48;
    int framesPerSecond = 24;
    double toneHertz = 0;  // 0: no sound
    int soundRate = 44100;
};

bool WriteClip(const std::string& path, const ClipLayout& clip);

/// The frame number that a picture of `WriteClip` shows, read from 32-bit pixels, blue first, rows
/// `pitch` bytes apart; -1 when the bars cannot be read.
int ReadClipFrameNumber(const std::uint8_t* pixels, int width, int height, int pitch);

}  // namespace platform::video
