/// The files that the sample's build step makes, before they go into the packs.
///
/// Each generator of the sample answers its files as values: the pack they belong to, the path inside
/// it and the bytes. The command vorak-sample writes them into the staged pack folders beside the files
/// committed under sample/; the tests take them as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SampleFile {
    /// The pack's name without ".pak": "common" for what outlives a change of level, else the level's;
    /// empty for a file that lies loose in the pack directory beside the packs (a video).
    std::string pack;
    /// Relative to the pack's root, with "/" between folders.
    std::string path;
    std::vector<std::uint8_t> bytes;
};

using SampleFiles = std::vector<SampleFile>;

/// A file from text, as it is stored.
inline SampleFile SampleFile_Text(std::string pack, std::string path, std::string_view text) {
    return {std::move(pack), std::move(path), std::vector<std::uint8_t>(text.begin(), text.end())};
}
