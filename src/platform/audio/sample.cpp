/*
 * Plays each sample through an OpenAL source or, while there is none, by computing its place from
 * the clock, and carries a playing sample from one to the other. Callers change the record, which
 * keeps the parameters, and the send functions pass them on, so `CreateAlObjects` can rebuild a
 * source at any time. A finite loop count becomes a queue of the same buffer that `ServiceSample`
 * refills and counts down; an endless one uses OpenAL's looping flag. Samples of a stream are
 * handed to the streaming functions or turned away by the calls that control playback.
 */
#include "platform/audio/sample.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/convert.h"
#include "platform/audio/memory.h"
#include "platform/audio/record.h"
#include "platform/audio/streaming.h"
#include "platform/audio/wav.h"
#include "platform/clock.h"

namespace platform::audio {
namespace {

using detail::Al;
using detail::AlQuery;

/// Passes kept in OpenAL's queue ahead of the one playing, refilled by the service.
constexpr int kQueuedPasses = 3;

// A loop count of 0 means endless, and `passesLeft` then says nothing about the end.
bool Endless(const Sample& s) {
    return s.loopCount == 0;
}

ALenum BufferFormat(int channels, int bits) {
    if (channels == 1) return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// OpenAL places only mono buffers in space; a stereo one would play without direction or distance.
bool WantsMono(const Sample& s) {
    return s.positional && s.pcm.channels == 2;
}

// Loads the bound data into the buffer, downmixed when the sample is positional. The buffer must
// not be queued on a source, or OpenAL refuses new data; callers detach it first.
void FillBuffer(Sample& s) {
    if (s.buffer == 0 || !s.hasFile) return;
    const bool mono = WantsMono(s);
    // Made once and kept until another file is bound, since reopening the device fills the buffer
    // again.
    if (mono && s.mono.empty()) s.mono = detail::DownmixToMono(s.pcm);
    if (mono && !s.mono.empty()) {
        Al(alBufferData, s.buffer, AL_FORMAT_MONO16, static_cast<const ALvoid*>(s.mono.data()), ALsizei(s.mono.size()),
           ALsizei(s.pcm.rate));
    } else {
        // Only whole frames are passed, as OpenAL refuses a broken one: 1003 bytes of 16-bit
        // stereo, at 4 bytes a frame, become 250 frames or 1000 bytes.
        Al(alBufferData, s.buffer, BufferFormat(s.pcm.channels, s.pcm.bits), static_cast<const ALvoid*>(s.pcm.data),
           ALsizei(s.pcm.Frames() * s.pcm.FrameBytes()), ALsizei(s.pcm.rate));
    }
    s.bufferMono = mono;
}

// Compares squares and so needs no root. Position (30, 40, 0) gives 2500: with a maximum of 50 it
// is still heard, with 49 (2401) it is beyond. Positions are relative to the listener, so the
// vector's length is the distance.
bool BeyondMaximum(const Sample& s) {
    if (!s.positional) return false;
    const float d2 = s.position[0] * s.position[0] + s.position[1] * s.position[1] + s.position[2] * s.position[2];
    return d2 > s.maxDistance * s.maxDistance;
}

void SendGain(Sample& s) {
    if (s.source == 0) return;
    // The distance model stops fading at the maximum distance but does not silence the sound, so
    // that is done here.
    const float gain = BeyondMaximum(s) ? 0.0f : s.volume * s.dry * s.driver->masterDry;
    Al(alSourcef, s.source, AL_GAIN, gain);
}

// Pitch is the wanted rate over the file's own: 22050 on a file of 44100 gives 0.5. Without a file
// there is no ratio to send.
void SendPitch(Sample& s) {
    if (s.source == 0 || s.pcm.rate <= 0) return;
    Al(alSourcef, s.source, AL_PITCH, std::clamp(float(s.rate) / float(s.pcm.rate), 0.01f, 64.0f));
}

void SendPlacement(Sample& s) {
    if (s.source == 0) return;
    if (s.positional) {
        Al(alSourcef, s.source, AL_ROLLOFF_FACTOR, 1.0f);
        Al(alSourcef, s.source, AL_REFERENCE_DISTANCE, s.minDistance);
        Al(alSourcef, s.source, AL_MAX_DISTANCE, s.maxDistance);
        // OpenAL's listener by default looks along negative z, while here positive z lies ahead,
        // hence the changed sign.
        Al(alSource3f, s.source, AL_POSITION, s.position[0], s.position[1], -s.position[2]);
        Al(alSource3f, s.source, AL_VELOCITY, s.velocity[0], s.velocity[1], -s.velocity[2]);
    } else {
        // Pan becomes a point on the half circle before the listener: 0.5 gives (0, 0, -1),
        // straight ahead, 1 gives (1, 0, 0), and 0.75 gives x = 0.5 and z = -0.866. The clamp
        // keeps the root's argument from going negative.
        const float x = std::clamp(s.pan * 2.0f - 1.0f, -1.0f, 1.0f);
        // Without rolloff, distance has no part in the gain of a panned sample.
        Al(alSourcef, s.source, AL_ROLLOFF_FACTOR, 0.0f);
        Al(alSource3f, s.source, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
    }
}

// Occlusion dulls both the direct sound and the reverb send, obstruction only the direct sound,
// and exclusion lowers the send as a whole.
void SendFilters(Sample& s) {
    if (s.source == 0 || s.directFilter == 0) return;
    const float occlusionHf = 1.0f - s.occlusion;
    // The two dampings multiply: obstruction 0.5 and occlusion 0.5 leave 0.25 of the high
    // frequencies.
    const float directHf = std::max(0.0f, (1.0f - s.obstruction) * occlusionHf);
    Al(alFilterf, s.directFilter, AL_LOWPASS_GAIN, 1.0f);
    Al(alFilterf, s.directFilter, AL_LOWPASS_GAINHF, directHf);
    // A source takes over a filter's values when it is attached, so a changed filter has to be
    // attached again.
    Al(alSourcei, s.source, AL_DIRECT_FILTER, ALint(s.directFilter));
    const ALuint slot = detail::ReverbSlot();
    if (slot == 0 || s.sendFilter == 0) return;
    // Wet 0.8, master wet 0.5 and exclusion 0.25 give 0.8 * 0.5 * 0.75 = 0.3.
    const float send = std::clamp(s.wet * s.driver->masterWet * (1.0f - s.exclusion), 0.0f, 1.0f);
    Al(alFilterf, s.sendFilter, AL_LOWPASS_GAIN, send);
    Al(alFilterf, s.sendFilter, AL_LOWPASS_GAINHF, std::max(0.0f, occlusionHf));
    Al(alSource3i, s.source, AL_AUXILIARY_SEND_FILTER, ALint(slot), 0, ALint(s.sendFilter));
}

std::size_t FramesOfFile(const Sample& s) {
    return s.pcm.Frames();
}

double ClockFramesElapsed(const Sample& s) {
    // Taken as 32 bits, the difference survives a wrap of the tick count: start 4294967000 and now
    // 704 give 1000 ms.
    const double seconds = double(std::uint32_t(TickCount() - s.clockStartMs)) / 1000.0;
    return seconds * double(std::max(s.rate, 1));
}

/// Where a playing sample stands: its frame within the pass and the passes left; done when none is.
struct Cursor {
    std::size_t frame = 0;
    int passesLeft = 0;
    bool done = false;
};

// Derives the place from the time since `StartClock`. With 1000 frames, a start at frame 200 and
// 2500 frames elapsed, the total is 2700: two passes are done and the sample stands at frame 700.
// Of 3 passes 1 is left; of 2 none is, and the sample is done.
Cursor ClockCursor(const Sample& s) {
    const std::size_t frames = FramesOfFile(s);
    // An empty file has no length to divide by and counts as ended.
    if (frames == 0) return {0, 0, true};
    const double total = double(s.clockStartFrame) + ClockFramesElapsed(s);
    const auto passesDone = std::int64_t(total / double(frames));
    const auto frame = std::size_t(total - double(passesDone) * double(frames));
    if (Endless(s)) return {frame, 0, false};
    const std::int64_t left = s.clockStartPasses - passesDone;
    if (left <= 0) return {0, 0, true};
    return {frame, int(left), false};
}

// The offset counts from the start of the whole queue, so the remainder gives the place in the
// pass: offset 2300 with 1000 frames is frame 300. The passes left are as `ServiceSample` last
// counted them.
Cursor AlCursor(const Sample& s) {
    const std::size_t frames = FramesOfFile(s);
    ALint offset = 0;
    AlQuery(alGetSourcei, s.source, AL_SAMPLE_OFFSET, &offset);
    return {frames == 0 ? 0 : std::size_t(std::max(offset, 0)) % frames, s.passesLeft, false};
}

// The stored frame is valid only while the sample is not playing; otherwise the source or the
// clock is asked.
Cursor Now(const Sample& s) {
    if (s.state != PlayState::Playing) return {s.frame, s.passesLeft, s.state == PlayState::Done};
    return s.source != 0 ? AlCursor(s) : ClockCursor(s);
}

void StartClock(Sample& s, std::size_t frame) {
    s.clockStartMs = TickCount();
    s.clockStartFrame = frame;
    // Copies `passesLeft`, which callers must therefore have set already.
    s.clockStartPasses = s.passesLeft;
}

// Queues the one buffer several times over, up to three passes ahead. With 5 passes left, 3 are
// queued; once one is played, 4 are left, 2 are queued and one more is added.
void QueuePasses(Sample& s) {
    const int wanted = std::min(s.passesLeft, kQueuedPasses);
    while (s.passesQueued < wanted) {
        Al(alSourceQueueBuffers, s.source, 1, &s.buffer);
        ++s.passesQueued;
    }
}

/// Plays from a frame with the passes left as they stand.
void PlayFrom(Sample& s, std::size_t frame) {
    s.state = PlayState::Playing;
    s.frame = frame;
    // Without a source the sample still counts as playing, and the clock carries it.
    if (s.source == 0) {
        StartClock(s, frame);
        return;
    }
    // The buffer can be taken off only from a stopped source. Setting buffer 0 then empties the
    // queue, which lets the buffer be filled anew below.
    Al(alSourceStop, s.source);
    Al(alSourcei, s.source, AL_BUFFER, 0);
    s.passesQueued = 0;
    // The sample may have become positional since the last filling.
    if (s.bufferMono != WantsMono(s)) FillBuffer(s);
    if (Endless(s)) {
        // The flag repeats the entire queue, so an endless sample queues one pass, and a finite
        // one must have the flag off.
        Al(alSourcei, s.source, AL_LOOPING, AL_TRUE);
        Al(alSourceQueueBuffers, s.source, 1, &s.buffer);
    } else {
        Al(alSourcei, s.source, AL_LOOPING, AL_FALSE);
        QueuePasses(s);
    }
    // Set before playing starts, so that the first pass begins at the frame; the later passes run
    // from their start.
    Al(alSourcei, s.source, AL_SAMPLE_OFFSET, ALint(frame));
    Al(alSourcePlay, s.source);
}

// Ends playback from any state and rewinds to frame 0. It also detaches the buffer, which
// `SetSampleFile` relies on before it fills the buffer again.
void Finish(Sample& s) {
    if (s.source != 0) {
        Al(alSourceStop, s.source);
        Al(alSourcei, s.source, AL_BUFFER, 0);
    }
    s.passesQueued = 0;
    s.passesLeft = 0;
    s.state = PlayState::Done;
    s.frame = 0;
}

// Sets the record back to its defaults, which also unbinds the file, but carries over the owner
// and the OpenAL names. Losing the names would leave the objects behind with nothing to delete
// them.
void ResetParameters(Sample& s) {
    Driver* driver = s.driver;
    Stream* stream = s.stream;
    const ALuint source = s.source, buffer = s.buffer, direct = s.directFilter, send = s.sendFilter;
    s = Sample{};
    s.driver = driver;
    s.stream = stream;
    s.source = source;
    s.buffer = buffer;
    s.directFilter = direct;
    s.sendFilter = send;
}

void SendEverything(Sample& s) {
    if (s.source == 0) return;
    // Places are measured from the listener, so distances need no listener position.
    Al(alSourcei, s.source, AL_SOURCE_RELATIVE, AL_TRUE);
    SendGain(s);
    SendPitch(s);
    SendPlacement(s);
    SendFilters(s);
}

}  // namespace

namespace detail {

void CreateAlObjects(Sample& s) {
    // An existing source is kept; creating a second would lose the names of the first objects.
    if (!ContextLive() || s.source != 0) return;
    Al(alGenSources, 1, &s.source);
    // A stream's sample feeds its own queue and gets no buffer here.
    if (s.stream == nullptr) Al(alGenBuffers, 1, &s.buffer);
    Al(alGenFilters, 1, &s.directFilter);
    Al(alFilteri, s.directFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    Al(alGenFilters, 1, &s.sendFilter);
    Al(alFilteri, s.sendFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    // Without a source the sample goes on by the clock, as it does without a context.
    if (AlQuery(alGetError) != AL_NO_ERROR && s.source == 0) return;
    FillBuffer(s);
    SendEverything(s);
}

// The source goes first, since a buffer still queued on one cannot be deleted. The names return to
// 0, which tells the rest of the code to use the clock.
void DestroyAlObjects(Sample& s) {
    if (s.source != 0) {
        Al(alSourceStop, s.source);
        Al(alSourcei, s.source, AL_BUFFER, 0);
        Al(alDeleteSources, 1, &s.source);
    }
    if (s.buffer != 0) Al(alDeleteBuffers, 1, &s.buffer);
    if (s.directFilter != 0) Al(alDeleteFilters, 1, &s.directFilter);
    if (s.sendFilter != 0) Al(alDeleteFilters, 1, &s.sendFilter);
    s.source = s.buffer = s.directFilter = s.sendFilter = 0;
    s.passesQueued = 0;
    s.bufferMono = false;
}

// Must run while the source still exists, because the place is read from it. The state stays
// `Playing`.
void LeaveContext(Sample& s) {
    if (s.stream != nullptr) return LeaveStreamContext(s);
    if (s.state != PlayState::Playing) return;
    const Cursor now = Now(s);
    s.frame = now.frame;
    // Stored before `StartClock`, which takes the passes from the record.
    s.passesLeft = now.passesLeft;
    StartClock(s, now.frame);
}

void EnterContext(Sample& s) {
    if (s.stream != nullptr) return EnterStreamContext(s);
    if (s.state != PlayState::Playing) return;
    // Asks the clock directly: the source has just been created, and `Now` would read its offset
    // instead of the place reached in silence.
    const Cursor now = ClockCursor(s);
    // The sample came to its end while there was no device.
    if (now.done) return Finish(s);
    s.passesLeft = now.passesLeft;
    PlayFrom(s, now.frame);
}

void ServiceSample(Sample& s) {
    if (s.stream != nullptr || s.state != PlayState::Playing) return;
    if (s.source == 0) {
        if (ClockCursor(s).done) Finish(s);
        return;
    }
    if (!Endless(s)) {
        // Processed entries are passes played to their end. They are taken off the queue and
        // subtracted from both counts before the refill, which works from those counts.
        ALint processed = 0;
        AlQuery(alGetSourcei, s.source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint unqueued = 0;
            Al(alSourceUnqueueBuffers, s.source, 1, &unqueued);
        }
        s.passesQueued -= processed;
        s.passesLeft -= processed;
        QueuePasses(s);
    }
    ALint state = AL_PLAYING;
    AlQuery(alGetSourcei, s.source, AL_SOURCE_STATE, &state);
    // A source stops by itself when its queue has run dry. Passes queued just above do not start
    // it again, so with passes left it is started anew.
    if (state != AL_STOPPED) return;
    if (Endless(s) || s.passesLeft <= 0) return Finish(s);
    PlayFrom(s, 0);  // the service fell behind the queue: go on with the passes left
}

void SendLevels(Sample& s) {
    SendGain(s);
    SendFilters(s);
}

// The caller holds the lock. The OpenAL objects are deleted before the record, because the record
// itself does not free them.
void ReleaseSampleLocked(Sample* sample) {
    auto& samples = Samples();
    const auto found =
        std::find_if(samples.begin(), samples.end(), [sample](const auto& s) { return s.get() == sample; });
    if (found == samples.end()) return;
    DestroyAlObjects(**found);
    samples.erase(found);
}

}  // namespace detail

Sample* AllocateSample(Driver* driver) {
    if (driver == nullptr) return nullptr;
    std::lock_guard lock(detail::LayerMutex());
    auto sample = std::make_unique<Sample>();
    sample->driver = driver;
    // Does nothing without a context; the sample then gets its objects when the device is
    // reopened.
    detail::CreateAlObjects(*sample);
    detail::Samples().push_back(std::move(sample));
    return detail::Samples().back().get();
}

void ReleaseSample(Sample* sample) {
    if (sample == nullptr || sample->stream != nullptr) return;
    std::lock_guard lock(detail::LayerMutex());
    detail::ReleaseSampleLocked(sample);
}

void InitSample(Sample* sample) {
    if (sample == nullptr || sample->stream != nullptr) return;
    std::lock_guard lock(detail::LayerMutex());
    // The order matters: playback ends while the record still describes it, then the defaults go
    // in, then they are sent, since the source still has the old values.
    Finish(*sample);
    ResetParameters(*sample);
    SendEverything(*sample);
}

bool SetSampleFile(Sample* sample, const void* image, std::size_t size) {
    if (sample == nullptr || sample->stream != nullptr) return false;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    Finish(s);
    s.state = PlayState::Fresh;
    // Cleared before the checks, so that a refused image leaves the sample without a file and not
    // with the old one.
    s.hasFile = false;
    s.mono.clear();
    if (image == nullptr) return false;
    // Works only for memory from `AllocateBlock`; for other memory the size stays 0.
    if (size == 0) size = BytesInBlock(image);
    const auto wav = ParseWav({static_cast<const std::uint8_t*>(image), size});
    // Format tag 1 is plain PCM, and only what OpenAL's basic buffer formats can hold is accepted.
    if (!wav || wav->formatTag != 1 || wav->channels < 1 || wav->channels > 2 ||
        (wav->bitsPerSample != 8 && wav->bitsPerSample != 16) || wav->rate < 1000 || wav->rate > 384000)
        return false;
    // The record keeps a pointer and no copy. `FillBuffer` reads through it again after a
    // reopening or on a change to mono, so the data must stay in place while the file is bound.
    s.pcm = Pcm{wav->data.data(), wav->data.size(), wav->channels, wav->bitsPerSample, wav->rate};
    s.hasFile = true;
    // Binding a file resets the playback rate to the file's own; another rate has to be set
    // afterwards.
    s.rate = wav->rate;
    FillBuffer(s);
    SendPitch(s);
    return true;
}

std::uint32_t SampleLength(const Sample* sample) {
    if (sample == nullptr || !sample->hasFile) return 0;
    return std::uint32_t(sample->pcm.Frames() * sample->pcm.FrameBytes());
}

int SampleStatus(Sample* sample) {
    if (sample == nullptr) return 0;
    if (sample->stream != nullptr) return detail::StreamSampleStatus(*sample);
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    if (!s.hasFile) return s.state == PlayState::Done ? kStatusDone : kStatusFree;
    // Brings the state up to date first, so that an end reached since the last service is reported
    // at once.
    detail::ServiceSample(s);
    switch (s.state) {
        case PlayState::Playing: return kStatusPlaying;
        case PlayState::Done: return kStatusDone;
        default: return kStatusStopped;
    }
}

void StartSample(Sample* sample) {
    if (sample == nullptr || sample->stream != nullptr) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    // With nothing to play the sample is done at once, so a caller waiting for its end does not
    // wait for ever.
    if (!s.hasFile || FramesOfFile(s) == 0) return Finish(s);
    s.passesLeft = s.loopCount;
    PlayFrom(s, 0);
}

void StopSample(Sample* sample) {
    if (sample == nullptr || sample->stream != nullptr) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    if (s.state != PlayState::Playing) return;
    // Counts the passes played and notices an end that already came; such a sample stays `Done`
    // and does not become `Stopped`.
    detail::ServiceSample(s);
    if (s.state != PlayState::Playing) return;
    const Cursor now = Now(s);
    // Pausing keeps the queue and offset in the source, from which `ResumeSample` can simply go
    // on.
    if (s.source != 0) Al(alSourcePause, s.source);
    s.frame = now.frame;
    s.passesLeft = now.passesLeft;
    s.state = PlayState::Stopped;
}

void ResumeSample(Sample* sample) {
    if (sample == nullptr || sample->stream != nullptr) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    if (!s.hasFile || FramesOfFile(s) == 0) return Finish(s);
    switch (s.state) {
        case PlayState::Playing: return;
        case PlayState::Stopped: {
            // This initial value also serves a sample without a source, which then takes the path
            // through `PlayFrom`.
            ALint state = AL_INITIAL;
            if (s.source != 0) AlQuery(alGetSourcei, s.source, AL_SOURCE_STATE, &state);
            if (state == AL_PAUSED) {
                s.state = PlayState::Playing;
                Al(alSourcePlay, s.source);
                return;
            }
            // The source is no longer paused, for instance after a new position or a lost device,
            // so the queue is rebuilt from the stored frame and passes.
            return PlayFrom(s, s.frame);
        }
        // A fresh or finished sample starts with the full loop count, but at the stored frame,
        // which `SetSamplePosition` may have moved.
        default: s.passesLeft = s.loopCount; return PlayFrom(s, s.frame);
    }
}

void EndSample(Sample* sample) {
    if (sample == nullptr || sample->stream != nullptr) return;
    std::lock_guard lock(detail::LayerMutex());
    Finish(*sample);
}

void SetSampleLoopCount(Sample* sample, int count) {
    if (sample == nullptr) return;
    if (sample->stream != nullptr) return detail::SetStreamSampleLoopCount(*sample, count);
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    count = std::max(count, 0);
    if (s.state != PlayState::Playing) {
        s.loopCount = count;
        s.passesLeft = count;
        return;
    }
    // Read before the counts change. The queue and looping flag were built for the old count, so
    // playback is set up again at the same frame. The new count includes the current pass: 2 means
    // the rest of this one and one more.
    const Cursor now = Now(s);
    s.loopCount = count;
    s.passesLeft = count;
    PlayFrom(s, now.frame);
}

int SampleLoopCount(Sample* sample) {
    if (sample == nullptr) return 0;
    if (sample->stream != nullptr) return detail::StreamSampleLoopCount(*sample);
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    detail::ServiceSample(s);
    if (Endless(s)) return 0;
    // Playing and stopped samples answer with the passes left, the current one included; others
    // with the count that was set.
    if (s.state == PlayState::Playing) return Now(s).passesLeft;
    return s.state == PlayState::Stopped ? s.passesLeft : s.loopCount;
}

void SetSamplePosition(Sample* sample, std::uint32_t bytes) {
    if (sample == nullptr) return;
    if (sample->stream != nullptr) return detail::SetStreamSamplePosition(*sample, bytes);
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    const std::size_t frameBytes = s.pcm.FrameBytes();
    if (!s.hasFile || frameBytes == 0) return;
    const std::size_t frames = FramesOfFile(s);
    // Rounds down to a whole frame: at 4 bytes a frame, byte 1003 is frame 250. A position at or
    // past the end goes back to the start.
    std::size_t frame = std::min<std::size_t>(bytes / frameBytes, frames);
    if (frame == frames) frame = 0;
    if (s.state == PlayState::Playing) return PlayFrom(s, frame);
    s.frame = frame;
    // Takes the source out of its paused state; otherwise `ResumeSample` would go on from the old
    // place and ignore the new frame.
    if (s.state == PlayState::Stopped && s.source != 0) Al(alSourceStop, s.source);
}

std::uint32_t SamplePosition(Sample* sample) {
    if (sample == nullptr) return 0;
    if (sample->stream != nullptr) return detail::StreamSamplePosition(*sample);
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    detail::ServiceSample(s);
    // Counted in bytes of the bound file, even while its mono downmix plays: frame 250 of 16-bit
    // stereo is byte 1000.
    return std::uint32_t(Now(s).frame * s.pcm.FrameBytes());
}

void SetSamplePlaybackRate(Sample* sample, int hertz) {
    if (sample == nullptr || hertz < 1) return;
    std::lock_guard lock(detail::LayerMutex());
    if (sample->rate == hertz) return;
    sample->rate = hertz;
    SendPitch(*sample);
}

int SamplePlaybackRate(const Sample* sample) {
    return sample == nullptr ? 0 : sample->rate;
}

void SetSampleVolumePan(Sample* sample, float volume, float pan) {
    // A NaN would pass through the clamp and differ from every stored value, so it is refused
    // here.
    if (sample == nullptr || !std::isfinite(volume) || !std::isfinite(pan)) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    volume = std::clamp(volume, 0.0f, 1.0f);
    pan = std::clamp(pan, 0.0f, 1.0f);
    if (volume != s.volume) {
        s.volume = volume;
        SendGain(s);
    }
    if (pan != s.pan) {
        s.pan = pan;
        // For a positional sample the pan is only stored, since its position decides the
        // direction.
        if (!s.positional) SendPlacement(s);
    }
}

float SampleVolume(const Sample* sample) {
    return sample == nullptr ? 0 : sample->volume;
}

void SetSample3DPosition(Sample* sample, float x, float y, float z) {
    if (sample == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    const std::array<float, 3> position{x, y, z};
    if (s.positional && position == s.position) return;
    // Both taken before the record changes, to tell below what has to be sent.
    const bool wasBeyond = BeyondMaximum(s);
    const bool wasPositional = s.positional;
    s.position = position;
    // Stays set until `InitSample` resets the record.
    s.positional = true;
    if (s.source == 0) return;
    if (!wasPositional) {
        SendPlacement(s);
        // A stereo file needs its mono downmix from here on. The buffer can be exchanged only off
        // the source, so playback restarts at the frame it had reached.
        if (s.state == PlayState::Playing && s.bufferMono != WantsMono(s)) PlayFrom(s, Now(s).frame);
    } else {
        Al(alSource3f, s.source, AL_POSITION, x, y, -z);
    }
    // Within the maximum distance OpenAL does the fading itself; the gain changes only when that
    // limit is crossed or the sample first becomes positional.
    if (wasBeyond != BeyondMaximum(s) || !wasPositional) SendGain(s);
}

void SetSample3DVelocity(Sample* sample, float x, float y, float z) {
    if (sample == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    const std::array<float, 3> velocity{x, y, z};
    if (velocity == s.velocity) return;
    s.velocity = velocity;
    // Before the sample is positional the velocity is only stored; `SendPlacement` sends it at the
    // switch.
    if (s.source != 0 && s.positional) Al(alSource3f, s.source, AL_VELOCITY, x, y, -z);
}

void SetSample3DDistances(Sample* sample, float minimum, float maximum) {
    // Written as negated comparisons so that NaN, for which every comparison is false, is refused
    // too.
    if (sample == nullptr || !(minimum > 0) || !(maximum >= minimum) || !std::isfinite(maximum)) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    if (s.positional && minimum == s.minDistance && maximum == s.maxDistance) return;
    s.minDistance = minimum;
    s.maxDistance = maximum;
    if (!s.positional) {
        // Setting distances alone already makes a sample positional, at whatever position the
        // record holds.
        s.positional = true;
        if (s.state == PlayState::Playing && s.source != 0 && s.bufferMono != WantsMono(s)) PlayFrom(s, Now(s).frame);
    }
    SendPlacement(s);
    // A new maximum can silence the sample or bring it back.
    SendGain(s);
}

namespace {

// Shared body of the three setters below; the member pointer chooses the field, and an unchanged
// amount sends nothing.
void SetDamping(Sample* sample, float Sample::*field, float amount) {
    if (sample == nullptr || !std::isfinite(amount)) return;
    std::lock_guard lock(detail::LayerMutex());
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (sample->*field == amount) return;
    sample->*field = amount;
    SendFilters(*sample);
}

}  // namespace

void SetSampleOcclusion(Sample* sample, float amount) {
    SetDamping(sample, &Sample::occlusion, amount);
}
void SetSampleObstruction(Sample* sample, float amount) {
    SetDamping(sample, &Sample::obstruction, amount);
}
void SetSampleExclusion(Sample* sample, float amount) {
    SetDamping(sample, &Sample::exclusion, amount);
}

void SetSampleReverbLevels(Sample* sample, float dry, float wet) {
    if (sample == nullptr || !std::isfinite(dry) || !std::isfinite(wet)) return;
    std::lock_guard lock(detail::LayerMutex());
    Sample& s = *sample;
    dry = std::clamp(dry, 0.0f, 1.0f);
    wet = std::clamp(wet, 0.0f, 1.0f);
    // The two levels take different ways: dry is a factor of the source's gain, wet of the filter
    // on the reverb send.
    if (dry != s.dry) {
        s.dry = dry;
        SendGain(s);
    }
    if (wet != s.wet) {
        s.wet = wet;
        SendFilters(s);
    }
}

void SetSampleUserData(Sample* sample, int index, std::intptr_t value) {
    if (sample == nullptr || index < 0 || index >= kUserDataSlots) return;
    std::lock_guard lock(detail::LayerMutex());
    sample->user[std::size_t(index)] = value;
}

std::intptr_t SampleUserData(const Sample* sample, int index) {
    if (sample == nullptr || index < 0 || index >= kUserDataSlots) return 0;
    std::lock_guard lock(detail::LayerMutex());
    return sample->user[std::size_t(index)];
}

}  // namespace platform::audio
