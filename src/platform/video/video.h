/// Video playback through FFmpeg's libraries: a video file opened by its content (any format the
/// libraries read, whatever its name, with a decoder of their own: one that hands the picture to an
/// outside library is not used), decoded frame by frame on demand into a 32-bit buffer, on a
/// real-time clock, with its sound played through the sound layer.
///
/// Frames are counted from 1. `FrameCount` is exact: the file's packets are counted when it opens.
/// `Wait` says whether the current frame is not yet due; frame k is due (k - 1) / rate seconds after
/// the clock's start, and the clock starts again (with the current frame due at once) when the video
/// is resumed or moved, and when it is asked for after a pause of its caller longer than two frames,
/// so a player that stopped asking does not rush through the frames it missed. `DecodeFrame` decodes
/// the current frame; `NextFrame` moves on, from the last frame to the first; `Goto` moves to any
/// frame, exactly. A video opens paused at frame 1.
///
/// A damaged file opens as far as it reads or not at all; a frame that does not decode answers false
/// and the video still moves on, so nothing that plays it waits for ever. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {
struct Driver;
}

namespace platform::video {

inline constexpr int kFullVolume = 32768;

/// The clock every video waits on: nanoseconds that never go back. Tests that step the program on a
/// clock of their own replace it; null restores the steady clock of the platform.
using ClockSource = std::int64_t (*)();
void SetClockSource(ClockSource source);

class Video {
public:
    /// Null when the file does not open or holds no video stream with at least one frame. The sound
    /// plays on the driver when one is given (null: silent).
    static std::unique_ptr<Video> Open(const std::string& path, audio::Driver* soundDriver = nullptr);
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    int Width() const;
    int Height() const;
    int FrameCount() const;
    int CurrentFrame() const;
    bool Paused() const;
    double FramesPerSecond() const;
    bool HasSound() const;

    void Pause(bool pause);
    /// While held, a playing video's sound stands as its pictures do when no frame is asked for (the
    /// game paused); released, the sound goes on from the current frame and the clock starts again.
    /// Unlike `Pause` it leaves the paused flag alone.
    void Hold(bool hold);
    /// True while the current frame is not yet due (or the video is paused).
    bool Wait();
    /// False when the frame does not decode; the last decoded picture then stays.
    bool DecodeFrame();
    /// Copies the last decoded picture as 32-bit pixels, blue first in memory, alpha opaque, rows
    /// `pitch` bytes apart, at most `rows` rows. False without a picture or for a pitch below
    /// 4 x width.
    bool CopyToBuffer(void* bits, int pitch, int rows) const;
    void NextFrame();
    /// Clamped to 1..FrameCount.
    void Goto(int frame);
    /// 0 to `kFullVolume`.
    void SetVolume(int volume);
    /// The volume last set (clamped), `kFullVolume` at first.
    int Volume() const;
    /// Lets go of the sound before its driver closes; the video plays on silently.
    void ReleaseSound();

    struct State;

private:
    explicit Video(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace platform::video
