/// The in-memory index of one pack file: its name trie, name blob and trailing table, and the look-up
/// of a resource by name.
///
/// `Load` reads the index through a read function, so that the same code serves pack files on disk and
/// images in memory. Everything a pack states about itself is checked against its magic and its file
/// size before it is used: a pack that fails is refused whole (the index stays empty and the fault says
/// why). A single node that leads outside the trie, past the blob or past the file only makes the names
/// through it "not found". A look-up never reports: a miss is an ordinary answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/pack/pack_format.h"

/// Where one resource lies in its pack file.
struct PackSpan {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;

    bool operator==(const PackSpan&) const = default;
};

enum class PackIndexFault {
    None,
    ReadFailed,     // the file did not deliver the bytes its size promised
    TooShort,       // shorter than the header
    WrongMagic,     // not a pack file
    TablesPastEnd,  // the counts describe tables longer than the file
};

/// A short English reason, as "not a pack file"; "" for `None`.
const char* PackFile_IndexFaultText(PackIndexFault fault) noexcept;

/// Fills the bytes at an offset of the pack; false when they could not all be read.
using PackReadFn = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

class PackIndex {
public:
    /// Empties the index, then reads the one of a pack of that file size.
    PackIndexFault Load(const PackReadFn& read, std::uint64_t fileSize);
    void Clear();
    bool IsLoaded() const noexcept { return m_loaded; }

    /// The resource stored under the name, compared by class codes. A stored offset and size that are
    /// both 0 mean that there is no resource; a name that holds a zero byte is never found.
    std::optional<PackSpan> Find(std::string_view name) const noexcept;

    std::span<const PackNode> GetNodes() const noexcept { return m_nodes; }
    std::span<const std::uint8_t> GetBlob() const noexcept { return m_blob; }
    /// The M values after the blob; they have no meaning for the engine and are only kept.
    std::span<const std::uint32_t> GetTrailingTable() const noexcept { return m_table; }

private:
    /// Whether the label at the offset has at least count codes and they equal the name's codes from
    /// position first on; with exact, the label must also end right there.
    bool LabelMatches(std::uint32_t offset, std::string_view name, std::size_t first, std::size_t count,
                      bool exact) const noexcept;

    std::vector<PackNode> m_nodes;
    std::vector<std::uint8_t> m_blob;
    std::vector<std::uint32_t> m_table;
    std::uint64_t m_fileSize = 0;
    bool m_loaded = false;
};

/// The look-up as one value: the offset in the low and the size in the high 32 bits; 0 when the name
/// is not in the index.
std::uint64_t PackFile_Lookup(const PackIndex& index, std::string_view name) noexcept;
