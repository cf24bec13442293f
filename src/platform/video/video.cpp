/*
 * Plays a video file frame by frame with its sound. Video::Open reads the whole file once to list
 * the time stamps of its frames, rewinds, and decodes the sound into a WAV image in memory. From
 * then on the state holds a current frame number, counted from 1: Wait compares it with the clock,
 * DecodeFrame decodes it, CopyToBuffer converts the decoded picture, and NextFrame or Goto changes
 * the number without decoding. Jumps and the end of a pause or hold restart the clock at the
 * current frame and, while playing, move the sound to it.
 */
#include "platform/video/video.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/audio/sample.h"
#include "platform/audio/wav.h"
#include "platform/clock.h"
#include "platform/file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace platform::video {
namespace {

constexpr int kIoBufferBytes = 32768;
// Bounds the memory for the time stamps and keeps the frame count well inside an int.
constexpr std::size_t kMaxFrames = 10'000'000;

/// The libraries' own decoder of the codec, or null. Decoders that hand the data to an outside
/// library are left out: a damaged JPEG XL image made one of them read through a null pointer, and
/// a video file from outside must not be able to crash the game.
const AVCodec* NativeDecoder(AVCodecID id) {
    void* at = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&at)) {
        if (codec->id == id && av_codec_is_decoder(codec) != 0 && codec->wrapper_name == nullptr) return codec;
    }
    return nullptr;
}

/// The names of every decoder `NativeDecoder` may answer, as the libraries' comma-separated list. The
/// probing of a file's streams opens decoders of its own: given this list, it opens no outside library,
/// which would read damaged data unguarded and print its own complaints to the error output.
const std::string& NativeDecoderNames() {
    // Built on the first call and kept, so later videos reuse the same string.
    static const std::string names = [] {
        std::string list;
        void* at = nullptr;
        while (const AVCodec* codec = av_codec_iterate(&at)) {
            if (av_codec_is_decoder(codec) == 0 || codec->wrapper_name != nullptr) continue;
            if (!list.empty()) list += ',';
            list += codec->name;
        }
        return list;
    }();
    return names;
}

// Null means the steady clock. Times already stored in an open video stay those of the earlier
// source until its next Resync.
ClockSource g_clockSource = nullptr;

std::int64_t Now() {
    return g_clockSource != nullptr ? g_clockSource() : SteadyNanoseconds();
}

/// A reader over a file by offset, so that the picture and the sound read one file independently.
struct FileReader {
    const File* file = nullptr;
    std::int64_t size = 0;
    std::int64_t position = 0;

    std::size_t Read(void* buffer, std::size_t count) {
        const OsResult<std::size_t> got = file->ReadAt(position, std::span(static_cast<std::byte*>(buffer), count));
        // Advances by what was really read, so a short read leaves the position right for the next
        // one.
        position += std::int64_t(got.value);
        return got.value;
    }
    std::int64_t Seek(std::int64_t offset, int whence) {
        // Whence is 0 from the start, 1 from the position, 2 from the end. A target outside the
        // file gives -1 and leaves the position alone; the end itself is allowed. With size 100
        // and position 40, moving on by 60 works and by 61 does not.
        const std::int64_t base = whence == 1 ? position : whence == 2 ? size : 0;
        if (base + offset < 0 || base + offset > size) return -1;
        position = base + offset;
        return position;
    }
};

}  // namespace

// Everything one open video owns. The I/O context keeps the address of the reader, and the reader
// that of the file, so a State must stay where it was created; Open holds it by pointer for its
// whole life.
struct Video::State {
    File file;
    FileReader reader;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* received = nullptr;
    AVFrame* picture = nullptr;  // the last decoded frame, as the decoder gave it
    bool hasPicture = false;
    // Mutable because the const CopyToBuffer creates it on first use and replaces it when the
    // pixel format changes.
    mutable SwsContext* scaler = nullptr;
    int streamIndex = -1;
    int width = 0;
    int height = 0;
    double fps = 25.0;
    std::vector<std::int64_t> framePts;   // in presentation order: frame k is framePts[k - 1]
    std::vector<std::int64_t> keyPts;     // sorted
    std::int64_t decodedPts = INT64_MIN;  // the last frame that came out of the decoder
    bool decoderDrained = false;

    // Stays between 1 and the frame count: Goto clamps it and NextFrame wraps it.
    int current = 1;
    bool paused = true;
    // Kept apart from paused, so that ending a hold does not start a video that is paused.
    bool held = false;
    // Frame clockFrame was due at clockStartNs; the due times of later frames are counted from
    // this pair. Resync sets both together.
    std::int64_t clockStartNs = 0;
    int clockFrame = 1;
    std::int64_t lastAskNs = 0;

    audio::Sample* sound = nullptr;
    // The sound as a WAV file in memory. It stays for as long as the state, because PlaceSound
    // reads the format from it again.
    std::vector<std::uint8_t> soundImage;
    int volume = kFullVolume;

    ~State() {
        audio::ReleaseSample(sound);
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_frame_free(&received);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        // The container goes before the I/O context it reads through. With the custom I/O flag,
        // closing it leaves that context to us.
        avformat_close_input(&format);
        // The library may have replaced the buffer given to it at the start, so the one the
        // context holds now is freed, and before the context, which does not free it.
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    static int ReadPacket(void* opaque, std::uint8_t* buffer, int count) {
        const std::size_t got = static_cast<FileReader*>(opaque)->Read(buffer, std::size_t(std::max(count, 0)));
        // The library expects an end-of-file code rather than a count of 0.
        return got == 0 ? AVERROR_EOF : int(got);
    }
    static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
        auto* reader = static_cast<FileReader*>(opaque);
        // This request asks for the size and must not move the position.
        if (whence == AVSEEK_SIZE) return reader->size;
        // The force flag is only a hint added to whence; without it the plain values 0 to 2
        // remain, as Seek expects.
        return reader->Seek(offset, whence & ~AVSEEK_FORCE);
    }

    // Opens the container and the decoder of its best video stream. On failure it just returns,
    // and the destructor of State frees what exists so far.
    bool OpenContainer() {
        auto* ioBuffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
        if (ioBuffer == nullptr) return false;
        io = avio_alloc_context(ioBuffer, kIoBufferBytes, 0, &reader, &ReadPacket, nullptr, &SeekPacket);
        if (io == nullptr) {
            av_free(ioBuffer);
            return false;
        }
        format = avformat_alloc_context();
        if (format == nullptr) return false;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Must be set before the file is opened, since probing already opens decoders. The context
        // frees the string itself, so it has to come from the library's allocator.
        format->codec_whitelist = av_strdup(NativeDecoderNames().c_str());
        if (format->codec_whitelist == nullptr) return false;
        // On failure this call frees the context and sets format to null, so the destructor does
        // not free it again.
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (streamIndex < 0) return false;
        const AVStream* stream = format->streams[streamIndex];
        const AVCodec* decoder = NativeDecoder(stream->codecpar->codec_id);
        if (decoder == nullptr) return false;
        codec = avcodec_alloc_context3(decoder);
        if (codec == nullptr || avcodec_parameters_to_context(codec, stream->codecpar) < 0) return false;
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
        width = codec->width;
        height = codec->height;
        if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
        // Prefers the average rate and falls back to the stream's base rate; with neither, fps
        // stays 25. The clamp keeps the later divisions by fps within reason.
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) fps = std::clamp(av_q2d(rate), 1.0, 240.0);
        packet = av_packet_alloc();
        received = av_frame_alloc();
        picture = av_frame_alloc();
        return packet != nullptr && received != nullptr && picture != nullptr;
    }

    /// Reads every packet once: the frame count is what the file holds, not what its header claims.
    bool CountFrames() {
        std::int64_t ordinal = 0;
        while (framePts.size() < kMaxFrames && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == streamIndex) {
                std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                // Without any time stamp the packet's place in the file stands in for one.
                if (pts == AV_NOPTS_VALUE) pts = ordinal;
                framePts.push_back(pts);
                if (packet->flags & AV_PKT_FLAG_KEY) keyPts.push_back(pts);
                ++ordinal;
            }
            av_packet_unref(packet);
        }
        std::sort(framePts.begin(), framePts.end());
        // Equal time stamps count as one frame, which keeps the list strictly rising: 0, 2, 1, 2
        // becomes 0, 1, 2, three frames.
        framePts.erase(std::unique(framePts.begin(), framePts.end()), framePts.end());
        std::sort(keyPts.begin(), keyPts.end());
        // SeekTo needs a place to start from even if no packet is marked as a key frame.
        if (keyPts.empty() && !framePts.empty()) keyPts.push_back(framePts.front());
        return !framePts.empty();
    }

    // Moves to the last key frame at or before pts, since decoding can start cleanly there. With
    // keys at 0, 12 and 24, a pts of 30 goes to 24 and a pts of 12 to 12 itself.
    void SeekTo(std::int64_t pts) {
        const auto key = std::upper_bound(keyPts.begin(), keyPts.end(), pts);
        const std::int64_t target = key == keyPts.begin() ? framePts.front() : *std::prev(key);
        if (av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(format, streamIndex, INT64_MIN, target, target, 0);
        // Without the flush, frames from the old position would still come out of the decoder.
        avcodec_flush_buffers(codec);
        decodedPts = INT64_MIN;
        decoderDrained = false;
    }

    /// Whether decoding on from where the decoder stands reaches the frame sooner than a seek.
    bool DecodeOnReaches(std::int64_t pts) const {
        if (decodedPts == INT64_MIN || pts <= decodedPts || decoderDrained) return false;
        // With keys at 0, 12 and 24 and the decoder at 5, frame 9 is reached by decoding on, while
        // frame 13 is reached sooner by a seek to 12.
        const auto nextKey = std::upper_bound(keyPts.begin(), keyPts.end(), decodedPts);
        return nextKey == keyPts.end() || *nextKey > pts;
    }

    // Brings the frame with exactly this time stamp into picture. Frames before it are decoded and
    // dropped, because later ones build on them. False means that this frame did not come out; if
    // the decoder gave a later one instead, that one is kept as the picture.
    bool Decode(std::int64_t pts) {
        // Asking again for the frame just decoded costs nothing, as when a paused video is
        // redrawn.
        if (hasPicture && decodedPts == pts) return true;
        if (!DecodeOnReaches(pts)) SeekTo(pts);
        // Each step reads a packet or takes a frame; the file's own packet count bounds the walk.
        const std::size_t limit = framePts.size() * 4 + 64;
        for (std::size_t step = 0; step < limit; ++step) {
            const int got = avcodec_receive_frame(codec, received);
            if (got == 0) {
                const std::int64_t framePts = received->best_effort_timestamp != AV_NOPTS_VALUE
                                                  ? received->best_effort_timestamp
                                                  : decodedPts + 1;
                decodedPts = framePts;
                if (framePts >= pts) {
                    av_frame_unref(picture);
                    // Hands the buffers over without copying and leaves received empty for the
                    // next frame.
                    av_frame_move_ref(picture, received);
                    hasPicture = true;
                    return framePts == pts;
                }
                av_frame_unref(received);
                continue;
            }
            if (got == AVERROR_EOF) {
                decoderDrained = true;
                return false;
            }
            if (av_read_frame(format, packet) < 0) {
                // At the end of the file a null packet makes the decoder release the frames it
                // still holds back; the loop goes on to collect them until the decoder reports its
                // end.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        return false;
    }

    // Decodes the whole sound at once through a reader of its own, so the picture's place in the
    // file is not disturbed. A file without usable sound, or a null driver, leaves sound null, and
    // the video still opens.
    void OpenSound(audio::Driver* driver) {
        if (driver == nullptr) return;
        FileReader soundReader{&file, reader.size, 0};
        // The callbacks refer to the local soundReader, so the decoder must not outlive this
        // function.
        auto decoder = audio::PcmDecoder::Open(
            [&soundReader](void* buffer, std::size_t count) { return soundReader.Read(buffer, count); },
            [&soundReader](std::int64_t offset, int whence) { return soundReader.Seek(offset, whence); },
            [&soundReader] { return soundReader.size; });
        if (!decoder) return;
        std::vector<std::int16_t> pcm;
        std::vector<std::int16_t> chunk(8192 * std::size_t(decoder->Channels()));
        // ReadFrames counts one value per channel as a frame: 100 stereo frames fill 200 entries
        // of the chunk.
        while (const std::size_t frames = decoder->ReadFrames(chunk))
            pcm.insert(pcm.end(), chunk.begin(),
                       chunk.begin() + std::ptrdiff_t(frames * std::size_t(decoder->Channels())));
        if (pcm.empty()) return;
        soundImage = audio::WritePcmWav(pcm, decoder->Channels(), decoder->Rate());
        sound = audio::AllocateSample(driver);
        if (!audio::SetSampleFile(sound, soundImage.data(), soundImage.size())) {
            audio::ReleaseSample(sound);
            sound = nullptr;
        }
    }

    /// The sound's place for the current frame, in bytes of its data.
    void PlaceSound() {
        if (sound == nullptr) return;
        const auto info = audio::ParseWav(soundImage);
        if (!info) return;
        const double seconds = double(current - 1) / fps;
        const auto frameBytes = std::uint32_t(info->channels * 2);
        // Cut to whole sample frames before the multiplication, so the position never falls
        // between two channels. Frame 49 at 24 per second is 2 seconds in: at 44100 Hz in stereo,
        // 88200 times 4, or byte 352800.
        audio::SetSamplePosition(sound, std::uint32_t(seconds * info->rate) * frameBytes);
    }

    // Makes the current frame due at this moment, so that time spent paused, held or before a jump
    // is not made up for.
    void Resync(std::int64_t now = Now()) {
        clockStartNs = now;
        clockFrame = current;
        lastAskNs = clockStartNs;
    }
};

void SetClockSource(ClockSource source) {
    g_clockSource = source;
}

Video::Video(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defined here because State must be a complete type where it is destroyed.
Video::~Video() = default;

std::unique_ptr<Video> Video::Open(const std::string& path, audio::Driver* soundDriver) {
    av_log_set_level(AV_LOG_QUIET);
    auto state = std::make_unique<State>();
    if (state->file.Open(path, OpenMode::Read)) return nullptr;
    const OsResult<std::int64_t> size = state->file.GetSize();
    if (size.error || size.value <= 0) return nullptr;
    // Has to be filled in before OpenContainer, whose first reads go through it.
    state->reader = FileReader{&state->file, size.value, 0};
    if (!state->OpenContainer() || !state->CountFrames()) return nullptr;
    // Counting the frames left the container at its end. The list is not empty here, as
    // CountFrames fails without frames.
    state->SeekTo(state->framePts.front());
    state->OpenSound(soundDriver);
    state->Resync();
    return std::unique_ptr<Video>(new Video(std::move(state)));
}

int Video::Width() const {
    return m_state->width;
}
int Video::Height() const {
    return m_state->height;
}
int Video::FrameCount() const {
    return int(m_state->framePts.size());
}
int Video::CurrentFrame() const {
    return m_state->current;
}
bool Video::Paused() const {
    return m_state->paused;
}
double Video::FramesPerSecond() const {
    return m_state->fps;
}
bool Video::HasSound() const {
    return m_state->sound != nullptr;
}

void Video::Pause(bool pause) {
    State& s = *m_state;
    if (pause == s.paused) return;
    s.paused = pause;
    // Stopping needs no clock work: Wait holds a paused video back by itself, and the clock
    // restarts on resuming.
    if (pause) {
        audio::StopSample(s.sound);
        return;
    }
    s.Resync();
    s.PlaceSound();
    audio::SetSampleVolumePan(s.sound, float(s.volume) / kFullVolume, 0.5f);
    // A hold set during the pause still applies; the sound then starts when Hold is lifted.
    if (!s.held) audio::ResumeSample(s.sound);
}

void Video::Hold(bool hold) {
    State& s = *m_state;
    if (hold == s.held) return;
    s.held = hold;
    // While paused the flag is just recorded, since the sound is already stopped.
    if (s.paused) return;
    if (hold) {
        audio::StopSample(s.sound);
        return;
    }
    s.Resync();
    s.PlaceSound();
    audio::ResumeSample(s.sound);
}

// True while the current frame is not yet due, and for as long as the video is paused.
bool Video::Wait() {
    State& s = *m_state;
    if (s.paused) return true;
    const std::int64_t now = Now();
    const auto frameNs = std::int64_t(1.0e9 / s.fps);
    // After a gap of more than two frames between calls, playback goes on from the current frame
    // instead of racing to catch up. At 25 frames per second the limit is 80 ms.
    if (now - s.lastAskNs > 2 * frameNs) s.Resync(now);
    s.lastAskNs = now;
    // Counted from the clock's start rather than from the previous frame, so rounding does not add
    // up. At 25 per second, with the clock started at frame 1, frame 4 is due after 120 ms.
    const std::int64_t due = s.clockStartNs + std::int64_t(double(s.current - s.clockFrame) * 1.0e9 / s.fps);
    return now < due;
}

bool Video::DecodeFrame() {
    return m_state->Decode(m_state->framePts[std::size_t(m_state->current - 1)]);
}

bool Video::CopyToBuffer(void* bits, int pitch, int rows) const {
    const State& s = *m_state;
    // The caller's buffer needs 4 bytes per pixel in each row and room for every row; a larger
    // pitch is fine.
    if (!s.hasPicture || bits == nullptr || pitch < 4 * s.width || rows < s.height) return false;
    // A stream may change its picture size midway, but the caller's buffer was sized by Width and
    // Height, so such a picture is refused.
    if (s.picture->width != s.width || s.picture->height != s.height) return false;
    // Returns the same context while the formats match, and otherwise frees it and builds a new
    // one. Source and target sizes are equal, so only the pixel format is converted.
    s.scaler = sws_getCachedContext(s.scaler, s.width, s.height, AVPixelFormat(s.picture->format), s.width, s.height,
                                    AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (s.scaler == nullptr) return false;
    std::uint8_t* planes[4] = {static_cast<std::uint8_t*>(bits), nullptr, nullptr, nullptr};
    const int strides[4] = {pitch, 0, 0, 0};
    return sws_scale(s.scaler, s.picture->data, s.picture->linesize, 0, s.height, planes, strides) == s.height;
}

void Video::NextFrame() {
    State& s = *m_state;
    // An ordinary step leaves the clock alone, so the next frame keeps its place in the schedule.
    // After the last frame the video loops to frame 1 and restarts clock and sound.
    if (s.current < FrameCount()) {
        ++s.current;
        return;
    }
    s.current = 1;
    s.Resync();
    if (!s.paused) s.PlaceSound();
}

void Video::Goto(int frame) {
    State& s = *m_state;
    // Numbers out of range go to the nearest end: with 48 frames, 0 becomes 1 and 100 becomes 48.
    s.current = std::clamp(frame, 1, FrameCount());
    s.Resync();
    if (!s.paused) s.PlaceSound();
}

void Video::SetVolume(int volume) {
    State& s = *m_state;
    s.volume = std::clamp(volume, 0, kFullVolume);
    audio::SetSampleVolumePan(s.sound, float(s.volume) / kFullVolume, 0.5f);
}

int Video::Volume() const {
    return m_state->volume;
}

void Video::ReleaseSound() {
    audio::ReleaseSample(m_state->sound);
    // Cleared so that the destructor does not release the same sample twice; HasSound answers
    // false from here on.
    m_state->sound = nullptr;
}

}  // namespace platform::video
