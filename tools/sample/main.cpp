// vorak-sample <stage> <loose>: writes the files the sample's generators make into the staged pack
// folders, <stage>/<pack>/<path>, beside the files copied there from sample/, and the files of no pack
// (the videos, which lie loose in the pack directory) into <loose>/<path>. Exit code 1 on any failure.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

#include "interface_font.h"
#include "interface_textures.h"
#include "loading_pictures.h"
#include "moving.h"
#include "overlay_font.h"
#include "sample_files.h"
#include "sample_sounds.h"
#include "sample_texts.h"
#include "sample_video.h"
#include "sample_world.h"
#include "story_items.h"

namespace {

namespace fs = std::filesystem;

using Generator = SampleFiles (*)();

/// Every generator of the sample; a later file replaces an earlier one of the same pack and path.
std::vector<Generator> Generators() {
    return {SampleWorld_Meshes,           SampleWorld_Textures, SampleWorld_Cells,       SampleWorld_NavGraph,
            SampleWorld_ScreenVolume,     OverlayFont_Files,    SampleMoving_Figure,     SampleMoving_FigureClips,
            SampleMoving_DoorAndPlatform, InterfaceFont_Files,  InterfaceTextures_Files, SampleTexts_Files,
            SampleSounds_Files,           SampleVideo_Files,    LoadingPictures_Files,   StoryItems_Files};
}

bool WriteFile(const fs::path& stage, const fs::path& loose, const SampleFile& file) {
    if (file.path.empty() || fs::path(file.path).is_absolute() || file.path.find("..") != std::string::npos) {
        std::fprintf(stderr, "vorak-sample: the file \"%s\" of pack \"%s\" is not a path inside a pack\n",
                     file.path.c_str(), file.pack.c_str());
        return false;
    }
    const fs::path target = file.pack.empty() ? loose / file.path : stage / file.pack / file.path;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    if (!out) {
        std::fprintf(stderr, "vorak-sample: cannot write %s\n", target.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorak-sample <stage folder> <loose files folder>\n");
        return 1;
    }
    try {
        for (const Generator generator : Generators()) {
            for (const SampleFile& file : generator()) {
                if (!WriteFile(argv[1], argv[2], file)) return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorak-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
