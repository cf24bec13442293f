/// The byte layout of a pack file, shared by the reader and the pack writer: the header, the 20-byte
/// node records of the name trie, and the character classes by which names are compared.
///
/// All numbers are little-endian. A pack begins with the twelve bytes of `kPackMagic` and three
/// unsigned 32-bit counts (nodes N, trailing values M, name blob bytes S); the N nodes, the blob and
/// the M values follow without gaps, and the resources lie wherever their nodes say, never at offset 0.
/// Names match after every byte has been replaced by its class code, so letter case, the two slashes
/// and the bytes that share code 32 do not tell names apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "util/stream/byte_order.h"

inline constexpr std::string_view kPackMagic{"kvt_pack0001", 12};
inline constexpr std::size_t kPackHeaderSize = 24;
inline constexpr std::size_t kPackNodeSize = 20;
/// Class codes run from 0 (the end of a name) to 43; a trie node has one child slot per code.
inline constexpr int kPackCodeCount = 44;

/// One node of the name trie. The root is implicit, with child base 0; a node's child for code c is
/// the node child base + c. `lastPos` is the position in the coded name of the last code the node's
/// key covers; -1 marks a slot that no name uses.
struct PackNode {
    std::uint32_t dataOffset = 0;
    std::uint32_t dataSize = 0;
    std::int32_t childBase = 0;
    std::int32_t lastPos = -1;
    std::uint32_t labelOffset = 0;
};

namespace pack_detail {

constexpr std::array<std::uint8_t, 256> MakeClassMap() {
    std::array<std::uint8_t, 256> map{};
    for (auto& code : map) code = 32;
    for (int c = 0; c < 26; ++c) {
        map[static_cast<std::size_t>('A' + c)] = static_cast<std::uint8_t>(1 + c);
        map[static_cast<std::size_t>('a' + c)] = static_cast<std::uint8_t>(1 + c);
    }
    map['\\'] = map['/'] = 27;
    map['\n'] = 28;
    map['\r'] = 29;
    map['-'] = 30;
    map['_'] = 31;
    map['.'] = 33;
    for (int d = 0; d < 10; ++d) map[static_cast<std::size_t>('0' + d)] = static_cast<std::uint8_t>(34 + d);
    return map;
}

}  // namespace pack_detail

/// The class code of every byte value; bytes the classes do not name (":", the blank, 128 to 255, ...)
/// all have code 32.
inline constexpr std::array<std::uint8_t, 256> kPackClassMap = pack_detail::MakeClassMap();

inline std::uint8_t PackFile_ClassCode(char byte) noexcept {
    return kPackClassMap[static_cast<unsigned char>(byte)];
}

inline std::uint32_t PackFile_GetU32(std::span<const std::uint8_t, 4> bytes) noexcept {
    return v3d_UtilDecodeU32LE(bytes.data());
}

inline void PackFile_PutU32(std::span<std::uint8_t, 4> bytes, std::uint32_t value) noexcept {
    v3d_UtilEncodeU32LE(bytes.data(), value);
}

inline PackNode PackFile_DecodeNode(std::span<const std::uint8_t, kPackNodeSize> bytes) noexcept {
    auto word = [&](std::size_t at) { return PackFile_GetU32(bytes.subspan(at).first<4>()); };
    return {word(0), word(4), static_cast<std::int32_t>(word(8)), static_cast<std::int32_t>(word(12)), word(16)};
}

inline void PackFile_EncodeNode(std::span<std::uint8_t, kPackNodeSize> bytes, const PackNode& node) noexcept {
    PackFile_PutU32(bytes.subspan(0).first<4>(), node.dataOffset);
    PackFile_PutU32(bytes.subspan(4).first<4>(), node.dataSize);
    PackFile_PutU32(bytes.subspan(8).first<4>(), static_cast<std::uint32_t>(node.childBase));
    PackFile_PutU32(bytes.subspan(12).first<4>(), static_cast<std::uint32_t>(node.lastPos));
    PackFile_PutU32(bytes.subspan(16).first<4>(), node.labelOffset);
}
