/*
 * Plays sound files through queues of OpenAL buffers that one background thread keeps filled. In
 * each round `Run` holds the layer's lock while it takes back played buffers, restarts sources
 * that ran dry and notes in a `Work` what a stream needs; it decodes with the lock released, then
 * takes the lock again to queue the result. Callers change a stream under the same lock and leave
 * their wishes in `seekTo`, `closing` and the pass counts for the thread to pick up. `OpenStream`
 * gives null until `StartStreaming` has run.
 */
#include <algorithm>
#include <condition_variable>
#include <deque>

#include "platform/audio/decoder.h"
#include "platform/audio/sample.h"
#include "platform/audio/stream.h"
#include "platform/audio/streaming.h"
#include "platform/thread.h"

namespace platform::audio {

namespace {

using detail::Al;
using detail::AlQuery;

// The most one round decodes for a stream, so streams that start together fill in turn. At 44100
// Hz it is about 93 ms of sound, many times `kServicePeriod`.
constexpr std::size_t kChunkFrames = 4096;
constexpr auto kServicePeriod = std::chrono::milliseconds(5);

// One queued buffer. Passes meet at chunk borders, never inside a chunk, so `lastOfPass` is enough
// for `Retire` to count a pass as heard.
struct Chunk {
    ALuint buffer = 0;
    std::uint64_t start = 0;
    std::size_t frames = 0;
    bool lastOfPass = false;
};

}  // namespace

// Owned by the list in `Streaming`; the handle given to callers is its bare address. The `Sample`
// it points to is owned by the layer's list of samples and points back here.
struct Stream {
    Sample* sample = nullptr;
    Driver* driver = nullptr;
    FileFunctions files;
    std::intptr_t file = 0;
    // Used only by the thread that holds `busy` (the opener until the stream is listed).
    std::unique_ptr<PcmDecoder> decoder;
    // Set in `OpenStream` before the stream is listed and not changed afterwards, so both the
    // decoding step and callers holding the lock may read them.
    int channels = 0;
    int rate = 0;

    // Guarded by the layer's lock.
    bool busy = false;
    // Once set, `Listed` no longer finds the stream, and the thread takes it off the list in a
    // later round.
    bool closing = false;
    bool started = false;
    bool paused = false;
    // Set by `Retire` when the decoder is at its end and the queue is empty; decoding the last
    // chunk alone does not finish a stream.
    bool finished = false;
    bool heard = false;  // it has played since the last start, so a dry queue is a gap
    int loopCount = 1;
    int passesLeft = 1;      // passes not yet heard to their end
    int passesToDecode = 1;  // passes the decoder has not finished
    bool decoderAtEnd = false;
    // Frame the decoder must go to before it reads again, -1 for none. A value of 0 or more found
    // after a decode means that a new request came in meanwhile.
    std::int64_t seekTo = -1;
    std::uint64_t headFrame = 0;  // where the stream stands when nothing is queued
    std::deque<Chunk> queued;
    // Buffers out of the queue, kept for `Enqueue` to fill again.
    std::vector<ALuint> spare;
    // Counts over the whole life of the handle; `StartStream` does not reset it.
    int underruns = 0;

    std::size_t FrameBytes() const { return std::size_t(channels) * 2; }
    bool Endless() const { return loopCount == 0; }
};

namespace {

struct Streaming {
    std::vector<std::unique_ptr<Stream>> streams;
    FileFunctions files;
    Thread thread;
    bool running = false;
    bool stopping = false;
    std::condition_variable_any wake;
};

Streaming& TheStreaming() {
    static Streaming streaming;
    return streaming;
}

std::size_t QueuedFrames(const Stream& s) {
    std::size_t frames = 0;
    for (const Chunk& c : s.queued) frames += c.frames;
    return frames;
}

// Silences the source and keeps its buffers as spares. The pass counts and `headFrame` stay as
// they were, so a caller that wants to play on must set them.
void DropQueue(Stream& s) {
    if (s.sample->source != 0) {
        // Rewound, not only stopped: buffers queued on a stopped source would count as played.
        Al(alSourceRewind, s.sample->source);
        // Setting buffer 0 detaches the whole queue at once, which OpenAL allows only when the
        // source is neither playing nor paused.
        Al(alSourcei, s.sample->source, AL_BUFFER, 0);
    }
    for (const Chunk& c : s.queued) s.spare.push_back(c.buffer);
    s.queued.clear();
}

// The queue goes first because OpenAL refuses to delete a buffer still attached to a source.
void DeleteBuffers(Stream& s) {
    DropQueue(s);
    for (ALuint buffer : s.spare)
        if (buffer != 0) Al(alDeleteBuffers, 1, &buffer);
    s.spare.clear();
}

// Finds the frame being heard by walking the queue, since OpenAL counts the offset from the first
// buffer still queued. With chunks starting at 4096 and 8192 and an offset of 5000, the first
// takes 4096 and the answer is 8192 + 904 = 9096.
std::uint64_t CurrentFrame(const Stream& s) {
    if (s.queued.empty() || s.sample->source == 0) return s.headFrame;
    ALint offset = 0;
    AlQuery(alGetSourcei, s.sample->source, AL_SAMPLE_OFFSET, &offset);
    auto left = std::size_t(std::max(offset, 0));
    for (const Chunk& c : s.queued) {
        if (left < c.frames) return c.start + left;
        left -= c.frames;
    }
    return s.queued.back().start + s.queued.back().frames;
}

// Takes played buffers off the source and moves the stream's place and pass count past them. Both
// the thread and `StreamStatus` call it, under the lock.
void Retire(Stream& s) {
    if (s.sample->source == 0) return;
    ALint processed = 0;
    AlQuery(alGetSourcei, s.sample->source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !s.queued.empty(); ++i) {
        ALuint buffer = 0;
        Al(alSourceUnqueueBuffers, s.sample->source, 1, &buffer);
        // OpenAL unqueues in the order of queueing, so the front chunk is the one that matches the
        // buffer just returned.
        const Chunk c = s.queued.front();
        s.queued.pop_front();
        s.spare.push_back(c.buffer);
        s.headFrame = c.start + c.frames;
        if (c.lastOfPass) {
            --s.passesLeft;
            s.headFrame = 0;
        }
    }
    // An empty queue alone may be a gap; it is the end only when the decoder has nothing more to
    // give.
    if (s.started && s.queued.empty() && s.decoderAtEnd) s.finished = true;
}

// Starts a source that has data but is not playing: the first start after `StartStream`, or a
// restart after the queue ran dry. Only the second counts as an underrun, which `heard` tells
// apart.
void KeepPlaying(Stream& s) {
    if (!s.started || s.paused || s.finished || s.queued.empty() || s.sample->source == 0) return;
    ALint state = AL_PLAYING;
    AlQuery(alGetSourcei, s.sample->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    if (s.heard) ++s.underruns;
    s.heard = true;
    Al(alSourcePlay, s.sample->source);
}

/// What the thread decodes for one stream in one round, outside the lock.
struct Work {
    Stream* stream = nullptr;
    std::int64_t seekTo = -1;
    std::uint64_t startFrame = 0;
    int passesToDecode = 0;
    bool endless = false;
    std::vector<std::int16_t> pcm;
    bool passEnded = false;  // the decoder reached the end of a pass in this round
    bool atEnd = false;      // ... and of the last one
};

// A pending seek asks for a round whatever is queued. Pausing does not matter here, so a paused
// stream still fills up.
bool NeedsData(const Stream& s, double rate) {
    if (s.closing || !s.started || s.finished || s.sample->source == 0) return false;
    if (s.seekTo >= 0) return true;
    // At 44100 Hz the goal is 33075 frames: eight full chunks hold 32768, so a ninth is decoded,
    // and 36864 is enough.
    return !s.decoderAtEnd && double(QueuedFrames(s)) < kStreamAheadSeconds * rate;
}

// Runs without the lock, so it reads its orders from the `Work` copy and touches only the stream's
// decoder and its fixed format.
void Decode(Work& w) {
    Stream& s = *w.stream;
    // A failed seek ends the decoding with no data; once the queue is empty, `Retire` then marks
    // the stream finished.
    if (w.seekTo >= 0 && !s.decoder->SeekToFrame(std::uint64_t(w.seekTo))) {
        w.atEnd = true;
        return;
    }
    w.pcm.resize(kChunkFrames * std::size_t(s.channels));
    std::size_t frames = s.decoder->ReadFrames(w.pcm);
    w.pcm.resize(frames * std::size_t(s.channels));
    // A short read is the end of a pass. 10000 frames give chunks of 4096, 4096 and 1808; 8192
    // frames give two full chunks and then an empty read that ends the pass.
    if (frames == kChunkFrames) return;
    w.passEnded = true;
    if (w.endless || w.passesToDecode > 1) {
        // Rewinds for the next round instead of topping up this chunk, which keeps the border
        // between passes on a chunk border.
        s.decoder->SeekToFrame(0);
    } else {
        w.atEnd = true;
    }
}

void Enqueue(Stream& s, const Work& w) {
    if (w.seekTo >= 0) s.headFrame = std::uint64_t(w.seekTo);
    const std::size_t frames = w.pcm.size() / std::size_t(s.channels);
    if (frames > 0 && s.sample->source != 0) {
        ALuint buffer = 0;
        if (!s.spare.empty()) {
            buffer = s.spare.back();
            s.spare.pop_back();
        } else {
            Al(alGenBuffers, 1, &buffer);
        }
        const ALenum format = s.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        // A spare is attached to no source, which OpenAL requires before its data may be replaced.
        // The size is in bytes, two for each 16-bit value.
        Al(alBufferData, buffer, format, static_cast<const ALvoid*>(w.pcm.data()), ALsizei(w.pcm.size() * 2),
           ALsizei(s.rate));
        Al(alSourceQueueBuffers, s.sample->source, 1, &buffer);
        const std::uint64_t start = s.queued.empty() ? s.headFrame : s.queued.back().start + s.queued.back().frames;
        s.queued.push_back({buffer, w.seekTo >= 0 ? std::uint64_t(w.seekTo) : start, frames, false});
    }
    if (w.passEnded) {
        // The pass may have ended on an empty read, and then the mark goes to the chunk queued
        // before. If that one has been played and retired already, the pass is counted as heard
        // here, because no chunk is left to carry the mark.
        if (!s.queued.empty()) {
            s.queued.back().lastOfPass = true;
        } else {
            --s.passesLeft;
            s.headFrame = 0;
        }
        if (!s.Endless()) --s.passesToDecode;
    }
    if (w.atEnd) s.decoderAtEnd = true;
}

// Calls the caller's close function, so it must run without the layer's lock. The decoder goes
// first because it reads through the same file handle.
void CloseFile(Stream& s) {
    s.decoder.reset();
    if (s.file != 0 && s.files.close) s.files.close(s.file);
    s.file = 0;
}

int Run() {
    Streaming& st = TheStreaming();
    std::unique_lock lock(detail::LayerMutex());
    while (!st.stopping) {
        std::vector<std::unique_ptr<Stream>> reaped;
        for (auto& stream : st.streams)
            if (stream->closing && !stream->busy) reaped.push_back(std::move(stream));
        std::erase(st.streams, nullptr);
        // OpenAL objects and the sample are released under the lock, while the files wait until it
        // is dropped below.
        for (auto& stream : reaped) {
            DeleteBuffers(*stream);
            detail::ReleaseSampleLocked(stream->sample);
        }
        // Samples with passes to queue are kept filled here too, so a looped sample plays on while
        // the game's thread is blocked.
        for (auto& sample : detail::Samples()) detail::ServiceSample(*sample);
        std::vector<Work> work;
        for (auto& stream : st.streams) {
            Stream& s = *stream;
            // Played buffers must leave before a restart, since playing a stopped source begins
            // again at the head of its queue.
            Retire(s);
            KeepPlaying(s);
            if (!NeedsData(s, s.rate)) continue;
            s.busy = true;
            work.push_back({&s, s.seekTo, 0, s.passesToDecode, s.Endless(), {}, false, false});
            // The request now belongs to this round. Clearing it lets a newer one be noticed after
            // the decode.
            s.seekTo = -1;
        }
        lock.unlock();
        for (auto& stream : reaped) CloseFile(*stream);
        reaped.clear();
        for (Work& w : work) Decode(w);
        lock.lock();
        for (Work& w : work) {
            Stream& s = *w.stream;
            s.busy = false;
            // Nothing is lost by dropping the data: the new seek puts the decoder where it must
            // be.
            if (s.closing || s.seekTo >= 0) continue;  // stopped or restarted meanwhile: this round is stale
            Enqueue(s, w);
            KeepPlaying(s);
        }
        // With work done the next round follows at once, so a low queue fills without pauses. A
        // wake sent while the thread is decoding is missed, but costs at most one period.
        if (work.empty()) st.wake.wait_for(lock, kServicePeriod);
    }
    return 0;
}

/// The stream when it is open; a handle of a stream already closed (and perhaps freed) is not
/// dereferenced.
Stream* Listed(Stream* stream) {
    if (stream == nullptr) return nullptr;
    for (const auto& open : TheStreaming().streams)
        if (open.get() == stream) return stream->closing ? nullptr : stream;
    return nullptr;
}

}  // namespace

namespace detail {

void StartStreaming() {
    Streaming& st = TheStreaming();
    {
        std::lock_guard lock(LayerMutex());
        if (st.running) return;
        st.stopping = false;
        st.running = true;
    }
    if (st.thread.Start(&Run)) st.thread.Resume();
}

// Returns once the thread has ended and all files are closed. The caller must not hold the layer's
// lock, which the thread needs to finish its round.
void StopStreaming() {
    Streaming& st = TheStreaming();
    {
        std::lock_guard lock(LayerMutex());
        if (!st.running) return;
        st.stopping = true;
    }
    st.wake.notify_all();
    st.thread.Wait();
    std::vector<std::unique_ptr<Stream>> streams;
    {
        std::lock_guard lock(LayerMutex());
        // Moved to a local list so that the files can be closed after the lock is released.
        streams = std::move(st.streams);
        st.streams.clear();
        for (auto& stream : streams) {
            DeleteBuffers(*stream);
            ReleaseSampleLocked(stream->sample);
        }
        st.running = false;
    }
    for (auto& stream : streams) CloseFile(*stream);
}

void CloseStreamsOf(Driver* driver) {
    std::lock_guard lock(LayerMutex());
    for (auto& stream : TheStreaming().streams)
        if (stream->driver == driver && !stream->closing) {
            DropQueue(*stream);
            stream->closing = true;
        }
    TheStreaming().wake.notify_all();
}

int StreamSampleStatus(Sample& sample) {
    return StreamStatus(sample.stream);
}
void SetStreamSampleLoopCount(Sample& sample, int count) {
    SetStreamLoopCount(sample.stream, count);
}
int StreamSampleLoopCount(Sample& sample) {
    return StreamLoopCount(sample.stream);
}
// `StartStream` clears the pause and renews the passes, so a stream that was not playing is paused
// again at its new place. This holds for a finished or never started stream too: it ends up
// stopped there, not done.
void SetStreamSamplePosition(Sample& sample, std::uint32_t bytes) {
    const bool paused = StreamStatus(sample.stream) != kStatusPlaying;
    StartStream(sample.stream, bytes);
    if (paused) PauseStream(sample.stream, true);
}
std::uint32_t StreamSamplePosition(Sample& sample) {
    return StreamPosition(sample.stream);
}

// Gives up the OpenAL buffers but keeps the place, so that the thread can refill the queue from
// there once the sample has a source again.
void LeaveStreamContext(Sample& sample) {
    Stream& s = *sample.stream;
    // Must be read before the buffers go, since it depends on the queue and the source's offset.
    const std::uint64_t frame = CurrentFrame(s);
    DeleteBuffers(s);
    if (!s.started || s.finished) return;
    s.headFrame = frame;
    s.seekTo = std::int64_t(frame);
    // Passes decoded ahead were thrown away with the queue and have to be decoded again. With 3
    // left to hear and 2 left to decode, the decoder owes 3 once more.
    s.passesToDecode = s.passesLeft;
    s.decoderAtEnd = false;
    s.heard = false;
}

void EnterStreamContext(Sample& sample) {
    // A looping source does not report its queued buffers as processed, so `Retire` would get none
    // back.
    if (sample.source != 0) Al(alSourcei, sample.source, AL_LOOPING, AL_FALSE);
    TheStreaming().wake.notify_all();
}

}  // namespace detail

void SetFileFunctions(FileFunctions functions) {
    std::lock_guard lock(detail::LayerMutex());
    TheStreaming().files = std::move(functions);
}

Stream* OpenStream(Driver* driver, const std::string& name) {
    if (driver == nullptr) return nullptr;
    auto stream = std::make_unique<Stream>();
    {
        std::lock_guard lock(detail::LayerMutex());
        if (!TheStreaming().running) return nullptr;
        stream->files = TheStreaming().files;
    }
    Stream& s = *stream;
    if (!s.files.open || !s.files.read || !s.files.seek) return nullptr;
    s.file = s.files.open(name);
    if (s.file == 0) return nullptr;
    // The decoder's callbacks hold their own copies of the functions and the handle, so a later
    // `SetFileFunctions` does not affect an open stream.
    const FileFunctions files = s.files;
    const std::intptr_t file = s.file;
    s.decoder =
        PcmDecoder::Open([files, file](void* buffer, std::size_t count) { return files.read(file, buffer, count); },
                         [files, file](std::int64_t offset, int whence) { return files.seek(file, offset, whence); },
                         [files, file]() -> std::int64_t {
                             // The size is found by seeking to the end, and the place is restored
                             // because the decoder goes on reading from there.
                             const std::int64_t here = files.seek(file, 0, 1);
                             const std::int64_t end = files.seek(file, 0, 2);
                             files.seek(file, here, 0);
                             return end;
                         });
    if (!s.decoder) {
        CloseFile(s);
        return nullptr;
    }
    s.channels = s.decoder->Channels();
    s.rate = s.decoder->Rate();
    s.driver = driver;
    // Taken only now, after the file functions have run. Sample and stream are listed under one
    // lock, so the thread does not meet one without the other.
    std::lock_guard lock(detail::LayerMutex());
    auto sample = std::make_unique<Sample>();
    sample->driver = driver;
    sample->stream = &s;
    sample->hasFile = true;
    detail::CreateAlObjects(*sample);
    if (sample->source != 0) Al(alSourcei, sample->source, AL_LOOPING, AL_FALSE);
    s.sample = sample.get();
    detail::Samples().push_back(std::move(sample));
    TheStreaming().streams.push_back(std::move(stream));
    return &s;
}

void CloseStream(Stream* stream) {
    std::lock_guard lock(detail::LayerMutex());
    if (Listed(stream) == nullptr) return;
    DropQueue(*stream);
    stream->closing = true;
    TheStreaming().wake.notify_all();
}

Sample* StreamSample(Stream* stream) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    return s == nullptr ? nullptr : s->sample;
}

// Queues nothing itself: it leaves a seek for the thread, which also makes a decode already under
// way stale.
void StartStream(Stream* stream, std::uint32_t position) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    if (s == nullptr) return;
    DropQueue(*s);
    // Rounds down to a whole frame: 10001 bytes of stereo, at 4 bytes a frame, become frame 2500.
    s->seekTo = std::int64_t(position / s->FrameBytes());
    // Lets `StreamPosition` answer the new place before any data is queued.
    s->headFrame = std::uint64_t(s->seekTo);
    s->passesLeft = s->loopCount;
    s->passesToDecode = s->loopCount;
    s->decoderAtEnd = false;
    s->finished = false;
    s->started = true;
    s->paused = false;
    s->heard = false;
    TheStreaming().wake.notify_all();
}

void PauseStream(Stream* stream, bool pause) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    if (s == nullptr || s->paused == pause) return;
    s->paused = pause;
    if (s->sample->source == 0) return;
    if (pause) {
        // Without a source only the flag changes, and `KeepPlaying` obeys it later. Likewise,
        // resuming with an empty queue leaves the start to the thread.
        Al(alSourcePause, s->sample->source);
    } else if (s->started && !s->queued.empty()) {
        Al(alSourcePlay, s->sample->source);
    }
}

void SetStreamLoopCount(Stream* stream, int count) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    if (s == nullptr) return;
    count = std::max(count, 0);
    s->loopCount = count;
    if (!s->started) {
        s->passesLeft = s->passesToDecode = count;
        return;
    }
    // Passes still to come change with the count; the pass being decoded stays.
    const int decodedAhead = s->passesLeft - s->passesToDecode;
    // For a finite count, 3 passes left with 2 to decode means 1 is decoded ahead. A new count of
    // 5 gives 4 to decode and 5 left; a count of 1 still lets the pass being decoded finish,
    // giving 1 and 2.
    s->passesToDecode = count == 0 ? 0 : std::max(count - decodedAhead, 1);
    s->passesLeft = count == 0 ? 0 : s->passesToDecode + decodedAhead;
}

int StreamLoopCount(Stream* stream) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    if (s == nullptr || s->Endless()) return 0;
    return s->started ? std::max(s->passesLeft, 0) : s->loopCount;
}

int StreamStatus(Stream* stream) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    if (s == nullptr) return 0;
    // Lets the end show at once, without waiting for the thread's next round.
    Retire(*s);
    if (s->finished) return kStatusDone;
    return s->started && !s->paused ? kStatusPlaying : kStatusStopped;
}

std::uint32_t StreamPosition(Stream* stream) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    if (s == nullptr) return 0;
    // Computed in 64 bits and held at the largest 32-bit value instead of wrapping; 44100 Hz
    // stereo gets there after a little under seven hours.
    return std::uint32_t(std::min<std::uint64_t>(CurrentFrame(*s) * s->FrameBytes(), UINT32_MAX));
}

void CloseAllStreams() {
    // The thread closes what it reads when it ends; a new one serves the samples that go on.
    detail::StopStreaming();
    detail::StartStreaming();
}

int StreamUnderruns(Stream* stream) {
    std::lock_guard lock(detail::LayerMutex());
    Stream* s = Listed(stream);
    return s == nullptr ? 0 : s->underruns;
}

}  // namespace platform::audio
