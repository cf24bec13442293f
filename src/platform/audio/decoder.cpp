/*
 * Pulls packets from a source through the caller's functions, decodes them and converts each block
 * to interleaved 16-bit samples, which queue up until they are read. `Open` sets up the whole
 * chain, `ReadFrames` steps it until the queue holds enough, and `SeekToFrame` rewinds it and has
 * the frames before the target dropped. `DecodeToWav` runs the same decoder over an image in
 * memory, while `DownmixToMono` needs only the resampler.
 */
#include "platform/audio/decoder.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/audio/convert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform::audio {

namespace {
constexpr int kIoBufferBytes = 16384;
}  // namespace

namespace detail {

void QuietLibraries() {
    // Damaged files are expected input: the libraries' own complaints would only flood the log.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

}  // namespace detail

using detail::QuietLibraries;

// The decoding chain and the queue of samples not yet read. The I/O context holds a pointer to
// this object, so it must not move once `Open` has run; the decoder keeps it on the heap.
struct PcmDecoder::State {
    Read read;
    Seek seek;
    Size size;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    int channels = 0;
    int rate = 0;
    bool inputEnded = false;  // no more packets: the decoder is being drained
    bool ended = false;       // nothing more comes out
    std::uint64_t framesOut = 0;
    std::uint64_t skipTo = 0;  // frames before this one are decoded and dropped (after a seek)
    std::deque<std::int16_t> pending;

    // Also cleans up after an `Open` that stopped half way, as the free functions accept null
    // members. The I/O context goes last, since the format context reads through it, and its
    // buffer is freed through `io->buffer` because the library may have replaced the one allocated
    // in `Open`.
    ~State() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    // FFmpeg takes the end of the data as an error code, not as a count of 0.
    static int ReadPacket(void* opaque, std::uint8_t* buffer, int count) {
        auto* self = static_cast<State*>(opaque);
        const std::size_t got = self->read(buffer, std::size_t(std::max(count, 0)));
        return got == 0 ? AVERROR_EOF : int(std::min<std::size_t>(got, std::size_t(count)));
    }

    // Besides seeking, FFmpeg asks here for the source's size with a special whence; -1 tells it
    // that the size is unknown. The force flag is masked off so that the caller's function gets
    // the plain whence.
    static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<State*>(opaque);
        if (whence == AVSEEK_SIZE) return self->size ? self->size() : -1;
        return self->seek(offset, whence & ~AVSEEK_FORCE);
    }

    bool Open() {
        auto* ioBuffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
        if (ioBuffer == nullptr) return false;
        io = avio_alloc_context(ioBuffer, kIoBufferBytes, 0, this, &ReadPacket, nullptr, &SeekPacket);
        if (io == nullptr) {
            av_free(ioBuffer);
            return false;
        }
        format = avformat_alloc_context();
        if (format == nullptr) return false;
        // With its own I/O context set, the library opens no file, which is why the name passed
        // below is null; the flag keeps it from closing that context.
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return false;  // frees format
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (streamIndex < 0 || decoder == nullptr) return false;
        codec = avcodec_alloc_context3(decoder);
        if (codec == nullptr || avcodec_parameters_to_context(codec, format->streams[streamIndex]->codecpar) < 0)
            return false;
        if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
        if (codec->sample_rate < 1000 || codec->sample_rate > 384000 || codec->ch_layout.nb_channels < 1) return false;
        rate = codec->sample_rate;
        channels = std::min(codec->ch_layout.nb_channels, 2);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, channels);
        // Input and output rate are the same, so only the sample format and the channel layout
        // change and frames are counted alike on both sides.
        const int made = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout,
                                             codec->sample_fmt, rate, 0, nullptr);
        if (made < 0 || swr_init(resampler) < 0) return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet != nullptr && frame != nullptr;
    }

    void Convert() {
        const int outCount = swr_get_out_samples(resampler, frame->nb_samples);
        if (outCount <= 0) return;
        std::vector<std::int16_t> out(std::size_t(outCount) * std::size_t(channels));
        auto* outPlane = reinterpret_cast<std::uint8_t*>(out.data());
        const int converted = swr_convert(resampler, &outPlane, outCount,
                                          const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (converted <= 0) return;
        std::uint64_t first = 0;
        const auto got = std::uint64_t(converted);
        // Drops what lies before the seek target. With a target of 1500 and blocks of 1152, the
        // first block is dropped whole; for the second, `framesOut` is 1152, so 348 frames are
        // dropped and 804 kept.
        if (framesOut < skipTo) first = std::min(got, skipTo - framesOut);
        framesOut += got;
        // The block that crosses the limit is not queued, not even in part.
        if (framesOut > kMaxDecodedFrames) {
            ended = true;
            return;
        }
        pending.insert(pending.end(), out.begin() + std::ptrdiff_t(first * std::uint64_t(channels)),
                       out.begin() + std::ptrdiff_t(got * std::uint64_t(channels)));
    }

    /// Decodes one more step into `pending`.
    void Step() {
        // Output is fetched before more input is sent, so one packet may give several frames over
        // several steps.
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            Convert();
            av_frame_unref(frame);
            return;
        }
        // While draining, any error other than a request for input ends the decoding, as no
        // further packet could follow the damage.
        if (received == AVERROR_EOF || (received != AVERROR(EAGAIN) && inputEnded)) {
            ended = true;
            return;
        }
        if (received != AVERROR(EAGAIN)) {
            // A damaged frame: drop it and go on with the next packet.
        }
        if (inputEnded) {
            avcodec_send_packet(codec, nullptr);
            return;
        }
        const int readResult = av_read_frame(format, packet);
        // A read error counts as the end too; the null packet makes the decoder give out the
        // frames it still holds.
        if (readResult < 0) {
            inputEnded = true;
            avcodec_send_packet(codec, nullptr);
            return;
        }
        if (packet->stream_index == streamIndex) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
    }
};

PcmDecoder::PcmDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}
PcmDecoder::~PcmDecoder() = default;

std::unique_ptr<PcmDecoder> PcmDecoder::Open(Read read, Seek seek, Size size) {
    QuietLibraries();
    auto state = std::make_unique<State>();
    state->read = std::move(read);
    state->seek = std::move(seek);
    state->size = std::move(size);
    if (!state->Open()) return nullptr;
    return std::unique_ptr<PcmDecoder>(new PcmDecoder(std::move(state)));
}

int PcmDecoder::Channels() const {
    return m_state->channels;
}
int PcmDecoder::Rate() const {
    return m_state->rate;
}

std::size_t PcmDecoder::ReadFrames(std::span<std::int16_t> out) {
    State& s = *m_state;
    // Whole frames only: room for 7 samples in stereo gives 7 / 2 * 2 = 6.
    const std::size_t wanted = out.size() / std::size_t(s.channels) * std::size_t(s.channels);
    // Each step either yields output, reads a packet or ends; a bound on idle steps keeps a source
    // that feeds endless empty packets from spinning.
    int idle = 0;
    while (s.pending.size() < wanted && !s.ended && idle < 1 << 20) {
        const std::size_t before = s.pending.size();
        s.Step();
        idle = s.pending.size() == before ? idle + 1 : 0;
    }
    const std::size_t taken = std::min(wanted, s.pending.size() / std::size_t(s.channels) * std::size_t(s.channels));
    std::copy_n(s.pending.begin(), taken, out.begin());
    s.pending.erase(s.pending.begin(), s.pending.begin() + std::ptrdiff_t(taken));
    return taken / std::size_t(s.channels);
}

// Goes back to the start and decodes forward, dropping frames until the target, so the cost grows
// with the frame number. The dropping happens in later reads; a target past the end therefore
// succeeds here and gives 0 frames there.
bool PcmDecoder::SeekToFrame(std::uint64_t frame) {
    State& s = *m_state;
    s.pending.clear();
    s.inputEnded = false;
    s.ended = false;
    // Tries a seek by time first, then one to byte 0 for formats that cannot do that.
    if (avformat_seek_file(s.format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(s.format, s.streamIndex, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD) < 0) {
        s.ended = true;
        return false;
    }
    // Without the flush a decoder that has been drained would accept no more packets.
    avcodec_flush_buffers(s.codec);
    // Initialising again discards samples left from the old place.
    swr_init(s.resampler);
    s.framesOut = 0;
    s.skipTo = frame;
    return true;
}

std::vector<std::uint8_t> DecodeToWav(std::span<const std::uint8_t> image) {
    std::size_t position = 0;
    auto read = [&](void* buffer, std::size_t count) {
        const std::size_t n = std::min(count, image.size() - position);
        if (n > 0) std::memcpy(buffer, image.data() + position, n);
        position += n;
        return n;
    };
    // A target outside the image leaves the position alone, which keeps the subtraction in `read`
    // from wrapping.
    auto seek = [&](std::int64_t offset, int whence) -> std::int64_t {
        const std::int64_t base = whence == 1 ? std::int64_t(position) : whence == 2 ? std::int64_t(image.size()) : 0;
        const std::int64_t target = base + offset;
        if (target < 0 || target > std::int64_t(image.size())) return -1;
        position = std::size_t(target);
        return target;
    };
    auto size = [&] { return std::int64_t(image.size()); };
    auto decoder = PcmDecoder::Open(read, seek, size);
    if (!decoder) return {};
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> chunk(8192 * std::size_t(decoder->Channels()));
    while (const std::size_t frames = decoder->ReadFrames(chunk))
        all.insert(all.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(frames * std::size_t(decoder->Channels())));
    if (all.empty()) return {};
    return WritePcmWav(all, decoder->Channels(), decoder->Rate());
}

namespace detail {

std::vector<std::uint8_t> DownmixToMono(const Pcm& pcm) {
    if (pcm.channels != 2 || pcm.Frames() == 0) return {};
    SwrContext* resampler = nullptr;
    AVChannelLayout in, out;
    av_channel_layout_default(&in, 2);
    av_channel_layout_default(&out, 1);
    const AVSampleFormat inFormat = pcm.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    if (swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, pcm.rate, &in, inFormat, pcm.rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        swr_free(&resampler);
        return {};
    }
    // The frame count must fit the `int` that the resampler takes; anything past the cap is left
    // out.
    const int frames = int(std::min<std::size_t>(pcm.Frames(), std::size_t(INT32_MAX / 4)));
    std::vector<std::uint8_t> mono(std::size_t(frames) * 2);
    std::uint8_t* outPlane = mono.data();
    const std::uint8_t* inPlane = pcm.data;
    const int converted = swr_convert(resampler, &outPlane, frames, &inPlane, frames);
    swr_free(&resampler);
    if (converted <= 0) return {};
    mono.resize(std::size_t(converted) * 2);
    return mono;
}

}  // namespace detail
}  // namespace platform::audio
