/*
 * Encodes a numbered test clip and reads the number back from a decoded picture. WriteClip checks
 * the layout, then drives one Writer: Open sets up the encoders and the file header, WriteSound
 * and WritePicture feed frames, and Finish empties the encoders and closes the container. Packets
 * from both encoders pass through Drain to the muxer. ReadClipFrameNumber relies on the bar
 * geometry that WritePicture draws, so the two must change together.
 */
#include "platform/video/clip_writer.h"

#include <cmath>
#include <numbers>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform::video {
namespace {

// Eight bars hold the low eight bits of the number, so picture 256 looks like picture 0.
constexpr int kBars = 8;
constexpr int kSoundFrame = 1024;

// Owns the FFmpeg objects of one clip. The members start as null and the destructor copes with a
// partly filled Writer, so Open can return at any failure without cleaning up. The frame and the
// packet are shared by picture and sound.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* picture = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* pictureStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~Writer() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&picture);
        avcodec_free_context(&sound);
        if (format != nullptr) {
            // The output file hangs on the format context, so it is closed before that context is
            // freed.
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves the finished packets of one encoder to the muxer. It follows every frame sent, so that
    // the encoder has room for the next one.
    bool Drain(AVCodecContext* codec, AVStream* stream) {
        while (true) {
            const int got = avcodec_receive_packet(codec, packet);
            // Neither code is a failure: the first means that the encoder wants another frame, the
            // second that a flushed encoder is empty.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The encoder counts in its own time base, while writing the header may have given the
            // stream another one, so the times are converted for each packet.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    bool Open(const std::string& path, const ClipLayout& clip) {
        if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0) return false;
        const AVCodec* pictureCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (pictureCodec == nullptr) return false;
        pictureStream = avformat_new_stream(format, nullptr);
        picture = avcodec_alloc_context3(pictureCodec);
        if (pictureStream == nullptr || picture == nullptr) return false;
        picture->width = clip.width;
        picture->height = clip.height;
        picture->pix_fmt = AV_PIX_FMT_YUV420P;
        picture->time_base = AVRational{1, clip.framesPerSecond};
        picture->framerate = AVRational{clip.framesPerSecond, 1};
        picture->gop_size = 12;
        picture->max_b_frames = 0;
        // A fixed quantiser of 3 in place of a target bit rate; the encoder takes it in lambda
        // units, hence the factor.
        picture->flags |= AV_CODEC_FLAG_QSCALE;
        picture->global_quality = FF_QP2LAMBDA * 3;
        picture->thread_count = 1;
        if (avcodec_open2(picture, pictureCodec, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(pictureStream->codecpar, picture) < 0) return false;
        pictureStream->time_base = picture->time_base;
        pictureStream->avg_frame_rate = picture->framerate;
        if (clip.toneHertz > 0) {
            const AVCodec* soundCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
            soundStream = avformat_new_stream(format, nullptr);
            sound = avcodec_alloc_context3(soundCodec);
            if (soundCodec == nullptr || soundStream == nullptr || sound == nullptr) return false;
            sound->sample_rate = clip.soundRate;
            sound->sample_fmt = AV_SAMPLE_FMT_S16;
            av_channel_layout_default(&sound->ch_layout, 1);
            sound->time_base = AVRational{1, clip.soundRate};
            if (avcodec_open2(sound, soundCodec, nullptr) < 0) return false;
            if (avcodec_parameters_from_context(soundStream->codecpar, sound) < 0) return false;
            soundStream->time_base = sound->time_base;
        }
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        // The header describes the streams, so both must exist with their codec parameters filled
        // in before this call.
        if (avformat_write_header(format, nullptr) < 0) return false;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        return frame != nullptr && packet != nullptr;
    }

    bool WritePicture(int number, const ClipLayout& clip) {
        // The encoder may still hold a reference to the last buffer. Dropping ours and asking for
        // a new one avoids drawing over a picture that is still in use. It also clears the fields,
        // so size and format are set again before the buffer is requested.
        av_frame_unref(frame);
        frame->width = clip.width;
        frame->height = clip.height;
        frame->format = AV_PIX_FMT_YUV420P;
        if (av_frame_get_buffer(frame, 0) < 0) return false;
        for (int y = 0; y < clip.height; ++y)
            for (int x = 0; x < clip.width; ++x) {
                const int bar = x * kBars / clip.width;
                // At 160 by 120 a bar is 20 pixels wide: its first 5 stay grey, the other 15 are
                // lit, and the bars fill rows 30 to 89.
                const bool inBar = y >= clip.height / 4 && y < clip.height * 3 / 4 &&
                                   (x * kBars) % clip.width >= clip.width / 4;  // gaps between bars
                std::uint8_t luma = 128;
                if (inBar) luma = (number >> bar) & 1 ? 235 : 16;
                frame->data[0][y * frame->linesize[0] + x] = luma;
            }
        // The two colour planes have half the width and height; 128 in both means no colour.
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < clip.height / 2; ++y)
                for (int x = 0; x < clip.width / 2; ++x) frame->data[plane][y * frame->linesize[plane] + x] = 128;
        // The time base is one picture long, so the picture number is also its time stamp.
        frame->pts = number;
        return avcodec_send_frame(picture, frame) >= 0 && Drain(picture, pictureStream);
    }

    bool WriteSound(const ClipLayout& clip) {
        // The tone lasts as long as the pictures: 48 pictures at 24 per second and 44100 Hz give
        // 88200 samples, sent as 86 full blocks and a last one of 136.
        const auto total = std::int64_t(double(clip.frames) / clip.framesPerSecond * clip.soundRate);
        for (std::int64_t at = 0; at < total; at += kSoundFrame) {
            av_frame_unref(frame);
            frame->nb_samples = int(std::min<std::int64_t>(kSoundFrame, total - at));
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = clip.soundRate;
            av_channel_layout_default(&frame->ch_layout, 1);
            if (av_frame_get_buffer(frame, 0) < 0) return false;
            auto* samples = reinterpret_cast<std::int16_t*>(frame->data[0]);
            for (int i = 0; i < frame->nb_samples; ++i)
                samples[i] = std::int16_t(
                    16000 * std::sin(2 * std::numbers::pi * clip.toneHertz * double(at + i) / clip.soundRate));
            // Sound time stamps count samples. The sine also runs on from this position, so its
            // phase does not jump between blocks.
            frame->pts = at;
            if (avcodec_send_frame(sound, frame) < 0 || !Drain(sound, soundStream)) return false;
        }
        return true;
    }

    bool Finish() {
        // A null frame tells an encoder that no more will come, and it then gives up what it still
        // holds. This must precede the trailer, which ends the file.
        if (avcodec_send_frame(picture, nullptr) < 0 || !Drain(picture, pictureStream)) return false;
        if (sound != nullptr && (avcodec_send_frame(sound, nullptr) < 0 || !Drain(sound, soundStream))) return false;
        return av_write_trailer(format) >= 0;
    }
};

}  // namespace

bool WriteClip(const std::string& path, const ClipLayout& clip) {
    // The colour planes are halved in both directions, so odd sizes are refused.
    if (clip.width < 16 || clip.height < 16 || clip.frames < 1 || clip.framesPerSecond < 1 || clip.width % 2 != 0 ||
        clip.height % 2 != 0)
        return false;
    av_log_set_level(AV_LOG_QUIET);
    Writer writer;
    if (!writer.Open(path, clip)) return false;
    // The sound goes in whole before the first picture; the interleaving writer queues its packets
    // until it can order them by time against the pictures.
    if (writer.sound != nullptr && !writer.WriteSound(clip)) return false;
    for (int i = 0; i < clip.frames; ++i)
        if (!writer.WritePicture(i, clip)) return false;
    return writer.Finish();
}

int ReadClipFrameNumber(const std::uint8_t* pixels, int width, int height, int pitch) {
    int number = 0;
    const int y = height / 2;
    for (int bar = 0; bar < kBars; ++bar) {
        // At width 160, bar 0 is read at pixel 12, inside its lit pixels 5 to 19, and bar 1 at 32.
        const int x = bar * width / kBars + width * 5 / (kBars * 8);  // the middle of the bar's lit part
        const std::uint8_t green = pixels[y * pitch + x * 4 + 1];
        // White decodes to about 255, black to about 0 and the grey ground to about 130; the wide
        // margins leave room for compression errors.
        if (green > 190) {
            number |= 1 << bar;
        } else if (green > 60) {
            return -1;  // neither white nor black: not a bar
        }
    }
    return number;
}

}  // namespace platform::video
