// Videos as the video textures open them: by content, from a file (the reader takes a path, so the
// input is written to a file of this process first). An opened video is decoded a few frames on,
// moved to its middle and its last frame, and copied out, as a player would.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "video_fuzz_" + std::to_string(getpid()) + ".vid";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size != 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::unique_ptr<platform::video::Video> video = platform::video::Video::Open(path);
    if (!video) return 0;
    const int width = video->Width();
    const int height = video->Height();
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return 0;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    const auto decode = [&] {
        video->DecodeFrame();
        video->CopyToBuffer(pixels.data(), width * 4, height);
    };
    for (int i = 0; i < 4; ++i) {
        decode();
        video->NextFrame();
    }
    video->Goto(video->FrameCount() / 2);
    decode();
    video->Goto(video->FrameCount());
    decode();
    video->NextFrame();
    decode();
    return 0;
}
