/// The pack writer: builds a pack file from named byte strings, and from every file of a folder.
///
/// The same files always give the same bytes: resources are stored in the byte order of their names,
/// one after another behind the index, except that a lip track "X.lip" follows its voice line "X.mp3"
/// (or "X.wav") directly, where the game reads it with the line; nothing about the time or the machine
/// is written. Each inner
/// node of the name trie gets child slots of its own, unused slots are marked, and a name that no other
/// continues is stored in its parent's slot, so the index stays small. Two names that the pack cannot
/// tell apart (they differ only in letter case, slash or bytes of one class), an empty name and a pack
/// beyond 4 GiB are refused with a message; nothing is written then.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PackImage {
    std::vector<std::uint8_t> bytes;
    /// Empty on success, else why nothing was built.
    std::string error;
};

class PackWriter {
public:
    /// Keeps the bytes until `Build`; names are checked there.
    void Add(std::string name, std::vector<std::uint8_t> bytes);
    PackImage Build() const;

private:
    static constexpr std::size_t kNoFile = ~std::size_t(0);
    /// The files in the order they are stored.
    std::vector<std::size_t> StorageOrder() const;

    struct File {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<File> m_files;
};

/// Packs every regular file below the folder under its relative path with "/" separators and writes
/// the pack to out (a file of that path inside the folder is left out). Empty on success, else the
/// reason.
std::string PackWriter_WriteFolder(const std::filesystem::path& folder, const std::filesystem::path& out);
