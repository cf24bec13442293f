// Writes an RGBA picture, top row first, as a PNG file that any viewer opens: the tests' pictures to look
// at. The deflate stream is stored blocks, which every reader takes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

// rgba must hold at least w * h * 4 bytes, with no padding between rows.
inline void WritePngFile(const std::filesystem::path& path, int w, int h, std::span<const std::uint8_t> rgba) {
    const auto crc = [](const std::vector<std::uint8_t>& bytes, std::size_t from) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = from; i < bytes.size(); ++i) {
            c ^= bytes[i];
            // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
            // polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // Most significant byte first, as PNG wants its numbers: 16 becomes 00 00 00 10.
    const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    const auto chunk = [&](std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
        put32(out, static_cast<std::uint32_t>(data.size()));
        // Taken after the length, because a chunk's checksum covers its type and data but not its
        // length.
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        put32(out, crc(out, start));
    };
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter type, 0 for unfiltered bytes. A 2 by 2 picture thus
        // gives 2 * (1 + 8) = 18 raw bytes.
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + std::ptrdiff_t(y) * w * 4, rgba.begin() + std::ptrdiff_t(y + 1) * w * 4);
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    // A stored block has a 16-bit length, sent low byte first and then inverted. 70000 raw bytes
    // become blocks of 65535 and 4465, and only the last has the final flag set.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(65535, raw.size() - at));
        z.insert(z.end(), {static_cast<std::uint8_t>(at + n == raw.size() ? 1 : 0), static_cast<std::uint8_t>(n),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                           static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
    }
    // Adler-32 over the raw bytes, not over the block headers; it closes the zlib stream, high
    // byte first.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(w));
    put32(header, static_cast<std::uint32_t>(h));
    // 8 bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}
