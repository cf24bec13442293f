#include "app/pack/pack_index.h"

#include <algorithm>
#include <array>

namespace {

/// Nodes are read in pieces of this many, so that loading needs no second copy of the trie.
constexpr std::size_t kNodesPerRead = 4096;

std::uint8_t CodeAt(std::string_view name, std::size_t position) noexcept {
    return position < name.size() ? PackFile_ClassCode(name[position]) : 0;
}

}  // namespace

const char* PackFile_IndexFaultText(PackIndexFault fault) noexcept {
    switch (fault) {
        case PackIndexFault::None: return "";
        case PackIndexFault::ReadFailed: return "the file could not be read to its end";
        case PackIndexFault::TooShort: return "the file is too short to be a pack file";
        case PackIndexFault::WrongMagic: return "not a pack file";
        case PackIndexFault::TablesPastEnd: return "the pack file is damaged: its index runs past the end of the file";
    }
    return "";
}

void PackIndex::Clear() {
    m_nodes = {};
    m_blob = {};
    m_table = {};
    m_fileSize = 0;
    m_loaded = false;
}

PackIndexFault PackIndex::Load(const PackReadFn& read, std::uint64_t fileSize) {
    Clear();
    if (fileSize < kPackHeaderSize) return PackIndexFault::TooShort;
    std::array<std::uint8_t, kPackHeaderSize> header{};
    if (!read(0, header)) return PackIndexFault::ReadFailed;
    if (!std::equal(kPackMagic.begin(), kPackMagic.end(), header.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        return PackIndexFault::WrongMagic;
    }
    const std::span<const std::uint8_t> counts(header);
    const std::uint64_t nodeCount = PackFile_GetU32(counts.subspan(12).first<4>());
    const std::uint64_t tableCount = PackFile_GetU32(counts.subspan(16).first<4>());
    const std::uint64_t blobSize = PackFile_GetU32(counts.subspan(20).first<4>());
    const std::uint64_t blobAt = kPackHeaderSize + kPackNodeSize * nodeCount;
    const std::uint64_t tableAt = blobAt + blobSize;
    if (tableAt + 4 * tableCount > fileSize) return PackIndexFault::TablesPastEnd;

    std::vector<PackNode> nodes(nodeCount);
    std::vector<std::uint8_t> piece(kPackNodeSize * std::min<std::uint64_t>(nodeCount, kNodesPerRead));
    for (std::uint64_t first = 0; first < nodeCount; first += kNodesPerRead) {
        const std::uint64_t count = std::min<std::uint64_t>(nodeCount - first, kNodesPerRead);
        const std::span<std::uint8_t> bytes(piece.data(), kPackNodeSize * count);
        if (!read(kPackHeaderSize + kPackNodeSize * first, bytes)) return PackIndexFault::ReadFailed;
        for (std::uint64_t i = 0; i < count; ++i) {
            nodes[first + i] = PackFile_DecodeNode(bytes.subspan(kPackNodeSize * i).first<kPackNodeSize>());
        }
    }
    std::vector<std::uint8_t> blob(blobSize);
    if (!read(blobAt, blob)) return PackIndexFault::ReadFailed;
    std::vector<std::uint8_t> tableBytes(4 * tableCount);
    if (!read(tableAt, tableBytes)) return PackIndexFault::ReadFailed;
    std::vector<std::uint32_t> table(tableCount);
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = PackFile_GetU32(std::span<const std::uint8_t>(tableBytes).subspan(4 * i).first<4>());
    }

    m_nodes = std::move(nodes);
    m_blob = std::move(blob);
    m_table = std::move(table);
    m_fileSize = fileSize;
    m_loaded = true;
    return PackIndexFault::None;
}

bool PackIndex::LabelMatches(std::uint32_t offset, std::string_view name, std::size_t first, std::size_t count,
                             bool exact) const noexcept {
    // A label is only sound when it ends inside the blob, whatever part of it the key uses.
    if (offset >= m_blob.size() || m_blob.size() - offset < count + 1) return false;
    const std::uint8_t* label = m_blob.data() + offset;
    for (std::size_t k = 0; k < count; ++k) {
        if (label[k] == 0 || label[k] != CodeAt(name, first + k)) return false;
    }
    if (exact) return label[count] == 0;
    return std::find(label + count, m_blob.data() + m_blob.size(), std::uint8_t{0}) != m_blob.data() + m_blob.size();
}

std::optional<PackSpan> PackIndex::Find(std::string_view name) const noexcept {
    // The walk follows the trie by the name's own codes at the branching positions and checks every
    // label against the name on the way, which answers what comparing the whole key at the end would.
    // Stored names end at their first zero byte, so a name that holds one is none of them.
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    const std::size_t length = name.size();
    const auto nodeCount = static_cast<std::int64_t>(m_nodes.size());
    std::size_t lower = 0;
    std::uint8_t code = CodeAt(name, 0);
    std::int64_t index = code;
    for (;;) {
        if (index < 0 || index >= nodeCount) return std::nullopt;
        const PackNode& node = m_nodes[static_cast<std::size_t>(index)];
        if (node.lastPos < 0) return std::nullopt;
        const auto last = static_cast<std::size_t>(node.lastPos);
        if (last < lower || last > length) return std::nullopt;
        if (code != 0) {
            // A key that ends with the name holds its codes up to the end and one past the branching
            // code; a key that goes on must cover every position up to its last one.
            const bool ends = last == length;
            const std::size_t covered = ends ? last - lower - 1 : last - lower;
            if (ends && last == lower) return std::nullopt;
            if (!LabelMatches(node.labelOffset, name, lower + 1, covered, ends)) return std::nullopt;
            if (!ends) {
                lower = last + 1;
                code = CodeAt(name, lower);
                index = static_cast<std::int64_t>(node.childBase) + code;
                continue;
            }
        }
        if (node.dataOffset == 0 && node.dataSize == 0) return std::nullopt;
        if (std::uint64_t{node.dataOffset} + node.dataSize > m_fileSize) return std::nullopt;
        return PackSpan{node.dataOffset, node.dataSize};
    }
}

std::uint64_t PackFile_Lookup(const PackIndex& index, std::string_view name) noexcept {
    const auto found = index.Find(name);
    return found ? std::uint64_t{found->offset} | std::uint64_t{found->size} << 32 : 0;
}
