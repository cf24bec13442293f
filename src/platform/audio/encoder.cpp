/*
 * Encodes interleaved 16-bit samples into a complete MP3 or ADPCM WAVE image in memory. An
 * `Encoder` is used once, in a fixed order: `Open` builds the chain and writes the header, `Feed`
 * converts the samples and encodes them block by block, and `Finish` flushes the encoder,
 * completes the file and hands out the bytes. When one of these steps fails, the result is empty,
 * not a partial file.
 */
#include "platform/audio/encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/convert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace platform::audio {
namespace {

/// A seekable output in memory, so that the muxer can go back and fill in its header at the end (the
/// MP3 muxer's header carries the encoder's delay and padding, which lets a decoder cut them).
struct MemoryOutput {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;

    static int Write(void* opaque, std::uint8_t* data, int size) {  // FFmpeg 5 declares it non-const
        auto* self = static_cast<MemoryOutput*>(opaque);
        // Writes over what is there and grows the image only past its end, so a rewritten header
        // leaves the sound after it intact.
        const std::size_t end = self->position + std::size_t(size);
        if (end > self->bytes.size()) self->bytes.resize(end);
        std::memcpy(self->bytes.data() + self->position, data, std::size_t(size));
        self->position = end;
        return size;
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        if (whence == AVSEEK_SIZE) return std::int64_t(self->bytes.size());
        whence &= ~AVSEEK_FORCE;
        const std::int64_t base = whence == SEEK_CUR   ? std::int64_t(self->position)
                                  : whence == SEEK_END ? std::int64_t(self->bytes.size())
                                                       : 0;
        // A place past the end is accepted; the next write fills the gap with zeros.
        if (base + offset < 0) return -1;
        self->position = std::size_t(base + offset);
        return base + offset;
    }
};

// The encoding chain. The I/O context points at `output`, so the object must stay where it is
// after `Open`.
struct Encoder {
    MemoryOutput output;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::int64_t pts = 0;

    // Copes with an `Open` that stopped half way. The format context does not own the custom I/O
    // context, so that is freed on its own, buffer first.
    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_free_context(format);
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    // Moves finished packets from the encoder to the muxer until the encoder wants more input or,
    // after the flush, has ended; both count as success.
    bool Drain() {
        while (true) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The encoder counts time in units of 1 / rate, while the muxer may have chosen
            // another unit when the header was written.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    bool Open(int channels, int rate, Encoding encoding) {
        const char* muxer = encoding == Encoding::Mp3 ? "mp3" : "wav";
        const AVCodecID codecId = encoding == Encoding::Mp3 ? AV_CODEC_ID_MP3 : AV_CODEC_ID_ADPCM_MS;
        if (avformat_alloc_output_context2(&format, nullptr, muxer, nullptr) < 0) return false;
        const AVCodec* encoder = avcodec_find_encoder(codecId);
        if (encoder == nullptr) return false;
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(encoder);
        if (stream == nullptr || codec == nullptr) return false;
        codec->sample_rate = rate;
        av_channel_layout_default(&codec->ch_layout, channels);
        codec->sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        if (encoding == Encoding::Mp3) {
            // Of the 16-bit formats the encoder offers, the last one listed wins; without one the
            // first format of the list stays.
            for (const AVSampleFormat* f = encoder->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
                if (*f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16) codec->sample_fmt = *f;
            codec->bit_rate = 128000;
        }
        codec->time_base = AVRational{1, rate};
        // Has to be set before the codec is opened, which is when its header data is made.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, encoder, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(stream->codecpar, codec) < 0) return false;
        stream->time_base = codec->time_base;
        constexpr int kBufferBytes = 16384;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
        if (buffer == nullptr) return false;
        io = avio_alloc_context(buffer, kBufferBytes, 1, &output, nullptr, &MemoryOutput::Write, &MemoryOutput::Seek);
        if (io == nullptr) {
            av_free(buffer);
            return false;
        }
        io->seekable = AVIO_SEEKABLE_NORMAL;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_write_header(format, nullptr) < 0) return false;
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        if (swr_alloc_set_opts2(&resampler, &codec->ch_layout, codec->sample_fmt, rate, &layout, AV_SAMPLE_FMT_S16,
                                rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0)
            return false;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        return frame != nullptr && packet != nullptr;
    }

    bool Feed(const std::int16_t* pcm, int frames, int channels) {
        // Some encoders take blocks of one fixed size. With a size of 1152, 3000 frames go out as
        // three blocks: two full ones and one of 696 frames filled up with silence, with times 0,
        // 1152 and 2304. An encoder without a fixed size gets up to 1024 at a time.
        const int size = codec->frame_size > 0 ? codec->frame_size : 1024;
        for (int at = 0; at < frames; at += size) {
            const int n = std::min(size, frames - at);
            // Each block gets a new buffer, since the encoder may still hold a reference to the
            // last one.
            av_frame_unref(frame);
            frame->nb_samples = codec->frame_size > 0 ? size : n;
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0) return false;
            if (av_frame_get_buffer(frame, 0) < 0) return false;
            if (codec->frame_size > 0 && n < size)
                av_samples_set_silence(frame->extended_data, 0, size, codec->ch_layout.nb_channels, codec->sample_fmt);
            const auto* in = reinterpret_cast<const std::uint8_t*>(pcm + std::ptrdiff_t(at) * channels);
            if (swr_convert(resampler, frame->extended_data, n, &in, n) < 0) return false;
            frame->pts = pts;
            pts += frame->nb_samples;
            if (avcodec_send_frame(codec, frame) < 0 || !Drain()) return false;
        }
        return true;
    }

    // The null frame makes the encoder give up its delayed packets; these must be written before
    // the trailer, and the flush must come last so that bytes still in the I/O buffer reach
    // `output`, which is then moved out.
    std::vector<std::uint8_t> Finish() {
        if (avcodec_send_frame(codec, nullptr) < 0 || !Drain()) return {};
        if (av_write_trailer(format) < 0) return {};
        avio_flush(io);
        return std::move(output.bytes);
    }
};

}  // namespace

std::vector<std::uint8_t> EncodeSound(std::span<const std::int16_t> interleaved, int channels, int rate,
                                      Encoding encoding) {
    if (channels < 1 || channels > 2 || rate < 8000) return {};
    detail::QuietLibraries();
    Encoder encoder;
    if (!encoder.Open(channels, rate, encoding)) return {};
    // Samples that do not make up a whole frame are dropped: 7 in stereo give 3 frames.
    if (!encoder.Feed(interleaved.data(), int(interleaved.size() / std::size_t(channels)), channels)) return {};
    return encoder.Finish();
}

}  // namespace platform::audio
