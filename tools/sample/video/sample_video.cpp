/*
 * Turns the clip writer's file output into bytes in memory and returns them as one loose file.
 */
#include "sample_video.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

SampleFiles SampleVideo_Files() {
    // The writer writes files: the clip goes through a scratch folder of its own, removed afterwards.
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X's in place, so the string must be writable.
    std::string folder = (fs::temp_directory_path() / "vorak_sample_video_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("the sample's video: no scratch folder");
    const fs::path path = fs::path(folder) / "clip.bik";
    const bool written = platform::video::WriteClip(path.string(), kSampleVideoClip);
    std::vector<std::uint8_t> bytes;
    if (written) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Removal precedes the check below, so a failed write is cleaned up too; the error code keeps
    // remove_all from throwing.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    // Empty bytes mean a failed write or an unreadable file.
    if (bytes.empty()) throw std::runtime_error("the sample's video: not written");
    return {{"", kSampleVideoPath, std::move(bytes)}};
}
