/// Streams: sound files played while they are read, through four functions of the caller's (open,
/// read, seek, close) that the layer's streaming thread calls. The thread keeps every stream's queue
/// about `kStreamAheadSeconds` ahead of what is heard, so a stream goes on playing while the thread
/// that opened it is blocked (a level load, for instance).
///
/// Lock order: the streaming thread calls the file functions with no lock of the layer held. They may
/// take the caller's sound lock and then its recursive pack lock, always in that order; the layer's
/// own lock is a leaf, taken after those and never held across a call out. So a caller may hold its
/// sound lock or pack lock while calling any function of the layer, except `OpenStream`, which calls
/// the file functions on the calling thread (to read the file's header) and so needs those locks to
/// be free or recursive; no file function may call back into the layer.
///
/// A stream plays from its file's start; positions are bytes of its decoded 16-bit data (what saved
/// games store: `StartStream` with a position continues there). Loop counts work as for samples.
/// The stream's sample (`StreamSample`) takes the sample calls for volume, pan and reverb levels.
/// Status values are those of samples: playing until paused (stopped), done at its end. While the
/// device is gone a stream holds its place and goes on where it stood once the device is back.
/// Every function accepts a null stream. The thread starts with the output and ends with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::audio {

struct Driver;
struct Sample;
struct Stream;

inline constexpr double kStreamAheadSeconds = 0.75;

struct FileFunctions {
    /// A handle for the named file, 0 when there is none.
    std::function<std::intptr_t(const std::string& name)> open;
    /// Bytes read; 0 at the end.
    std::function<std::size_t(std::intptr_t file, void* buffer, std::size_t count)> read;
    /// Whence 0 from the start, 1 from the current place, 2 from the end; answers the new position.
    std::function<std::int64_t(std::intptr_t file, std::int64_t offset, int whence)> seek;
    std::function<void(std::intptr_t file)> close;
};

/// Replaces the functions for streams opened afterwards.
void SetFileFunctions(FileFunctions functions);

/// Null for a null driver, a file that does not open, or one that holds no sound. The name is handed
/// to the open function as it stands.
Stream* OpenStream(Driver* driver, const std::string& name);
/// Silences the stream at once; its file is closed on the streaming thread.
void CloseStream(Stream* stream);
Sample* StreamSample(Stream* stream);

/// Starts at a position (bytes of decoded data; 0 for the start).
void StartStream(Stream* stream, std::uint32_t position = 0);
void PauseStream(Stream* stream, bool pause);
void SetStreamLoopCount(Stream* stream, int count);
int StreamLoopCount(Stream* stream);
int StreamStatus(Stream* stream);
std::uint32_t StreamPosition(Stream* stream);
/// Times a playing stream's queue ran dry and it had to restart (a gap was heard).
int StreamUnderruns(Stream* stream);
/// Closes every stream and waits until their files are closed, so that what the file functions read
/// may go away (the packs, at shutdown). Handles of closed streams must not be used again.
void CloseAllStreams();

}  // namespace platform::audio
