#include "util/stream/checked_stream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "util/stream/byte_order.h"
#include "util/stream/stream_error.h"

namespace {

// Every stored payload byte goes through this table, writing and reading alike, so it is its own
// inverse (no byte maps to itself). Saved files depend on every entry: never change one.
constexpr std::array<std::uint8_t, 256> kSubstitution = {
    0xCA, 0x9D, 0x14, 0x43, 0xE2, 0xFC, 0x3D, 0x75, 0x2A, 0xDB, 0x19, 0xA4, 0xAB, 0x66, 0x7D, 0x6D, 0x39, 0xFE, 0xFA,
    0xD3, 0x02, 0x8B, 0x97, 0x94, 0xBC, 0x0A, 0xCE, 0xBE, 0xBB, 0x8D, 0x3C, 0x50, 0x64, 0x2C, 0x32, 0x35, 0x4C, 0x81,
    0xA0, 0xF8, 0x7E, 0x84, 0x08, 0x93, 0x21, 0x37, 0x59, 0x90, 0xCD, 0xA7, 0x22, 0xD6, 0xAD, 0x23, 0x42, 0x2D, 0x77,
    0x10, 0xE9, 0x51, 0x1E, 0x06, 0xDC, 0xFB, 0xD2, 0x98, 0x36, 0x03, 0x7B, 0xF6, 0xEF, 0x4F, 0xB9, 0x57, 0xCB, 0xD7,
    0x24, 0x63, 0xB6, 0x47, 0x1F, 0x3B, 0x70, 0x92, 0xAA, 0xE5, 0x5B, 0x49, 0x60, 0x2E, 0xF1, 0x56, 0xE8, 0x9A, 0xC6,
    0x8A, 0x58, 0x79, 0xD8, 0x4D, 0x20, 0xB0, 0x0D, 0xB8, 0xAE, 0x72, 0xD0, 0x78, 0xB2, 0x0F, 0x8F, 0xAC, 0x52, 0xA6,
    0x69, 0xF7, 0xA1, 0x07, 0xC7, 0x38, 0x6B, 0x61, 0xEC, 0x44, 0x9B, 0x0E, 0x28, 0xBF, 0xE7, 0x25, 0xE4, 0xBA, 0x29,
    0x86, 0x85, 0x99, 0xF9, 0xC8, 0x5F, 0x15, 0xED, 0x1D, 0xDA, 0x6E, 0x2F, 0xA2, 0x53, 0x2B, 0x17, 0xC9, 0xB1, 0x16,
    0x41, 0x87, 0x5D, 0x7C, 0xD5, 0x01, 0xD1, 0xD4, 0x26, 0x74, 0x91, 0xF5, 0x0B, 0xEB, 0x71, 0x31, 0xBD, 0xE3, 0x54,
    0x0C, 0x6F, 0x34, 0x68, 0xF0, 0x65, 0x96, 0x6C, 0xD9, 0xCC, 0xF4, 0x4E, 0xE0, 0x67, 0x48, 0x83, 0x1C, 0x18, 0xA8,
    0x1B, 0x7F, 0xF2, 0xDF, 0xCF, 0xE1, 0xEE, 0xE6, 0x5E, 0x76, 0x89, 0x95, 0x00, 0x4A, 0xB4, 0x30, 0x1A, 0xC2, 0x6A,
    0x9E, 0x40, 0x13, 0x9F, 0x9C, 0x33, 0x4B, 0x62, 0xB3, 0x8E, 0x09, 0x3E, 0xEA, 0xFD, 0xC1, 0xB7, 0xC3, 0x04, 0xA9,
    0x82, 0x55, 0xC5, 0x80, 0x5C, 0x3A, 0xDD, 0xA5, 0x7A, 0x8C, 0xC4, 0x46, 0xAF, 0x5A, 0xC0, 0xFF, 0xB5, 0xA3, 0x45,
    0x73, 0x27, 0x88, 0x12, 0x3F, 0x05, 0xDE, 0x11, 0xF3,
};

constexpr bool IsSelfInverse(const std::array<std::uint8_t, 256>& table) {
    for (int i = 0; i < 256; ++i) {
        if (table[table[static_cast<std::size_t>(i)]] != i) return false;
    }
    return true;
}
static_assert(IsSelfInverse(kSubstitution));

constexpr std::uint32_t kAdlerBase = 65521;
// The most bytes whose sums cannot overflow 32 bits before they are reduced.
constexpr std::size_t kAdlerRun = 5552;

constexpr std::int64_t kUnknownPos = -1;

}  // namespace

std::uint32_t v3d_UtilAdler32(std::uint32_t start, std::span<const std::uint8_t> bytes) noexcept {
    std::uint32_t a = (start & 0xFFFF) % kAdlerBase;
    std::uint32_t b = (start >> 16) % kAdlerBase;
    while (!bytes.empty()) {
        const auto run = bytes.first(std::min(bytes.size(), kAdlerRun));
        for (const std::uint8_t byte : run) {
            a += byte;
            b += a;
        }
        a %= kAdlerBase;
        b %= kAdlerBase;
        bytes = bytes.subspan(run.size());
    }
    return b << 16 | a;
}

v3d_CLibStreamChecked::v3d_CLibStreamChecked(const v3d_CUtilStr& info, const v3d_CUtilStr& name, v3d_CUtilStream* inner,
                                             int blockSize)
    : m_info(info),
      m_name(name.IsEmpty() ? v3d_UtilStreamGetName(inner) : name),
      m_inner(inner),
      m_blockSize(blockSize > 4 ? blockSize : kDefaultBlockSize) {
    if (inner != nullptr) {
        m_innerPos = inner->GetPos();
        const std::int64_t innerSize = inner->GetSize();
        const std::int64_t rest = innerSize % m_blockSize;
        m_size = innerSize / m_blockSize * Payload() + (rest > 4 ? rest - 4 : 0);
    }
    m_buffer.resize(static_cast<std::size_t>(m_blockSize));
    m_valid = inner != nullptr && inner->IsOpen();
    LoadBlock(0);
}

void v3d_CLibStreamChecked::Report(const v3d_UtilMsgDef& def) {
    v3d_UtilStreamReport<v3d_CLibStreamCheckedInvalid>(static_cast<v3d_CUtilMsgHandler*>(nullptr), def,
                                                       v3d_UtilStreamInfoOr(m_info, m_name), m_name);
}

void v3d_CLibStreamChecked::ReportInvalid() {
    Report(kUtilCheckedStreamInvalid);
}

void v3d_CLibStreamChecked::ReportEndOfStream() {
    Report(kUtilCheckedStreamEos);
}

void v3d_CLibStreamChecked::ReportSetPosRange() {
    Report(kUtilCheckedStreamSetPosRange);
}

void v3d_CLibStreamChecked::ReportCannotTruncate() {
    Report(kUtilCheckedStreamTruncate);
}

void v3d_CLibStreamChecked::SeekInner(std::int64_t pos) {
    if (pos == m_innerPos) return;
    m_innerPos = kUnknownPos;
    m_inner->SetPos(pos);
    m_innerPos = pos;
}

void v3d_CLibStreamChecked::Substitute(int count) noexcept {
    for (int i = 0; i < count; ++i) {
        auto& byte = m_buffer[static_cast<std::size_t>(i)];
        byte = kSubstitution[byte];
    }
}

void v3d_CLibStreamChecked::StoreBlock() {
    if (!m_dirty) return;
    m_dirty = false;
    if (!m_inner) return;
    const std::int64_t k = BlockIndex();
    const auto payload = std::span(m_buffer).first(static_cast<std::size_t>(m_fill));
    v3d_UtilEncodeU32BE(m_buffer.data() + m_fill, v3d_UtilAdler32(static_cast<std::uint32_t>(k), payload));
    Substitute(m_fill);
    SeekInner(k * m_blockSize);
    m_innerPos = kUnknownPos;
    try {
        m_inner->Write(m_fill + 4, m_buffer.data());
    } catch (...) {
        Substitute(m_fill);
        throw;
    }
    m_innerPos = k * m_blockSize + m_fill + 4;
    if (!m_inner->IsOpen()) m_valid = false;
    Substitute(m_fill);
}

void v3d_CLibStreamChecked::LoadBlock(std::int64_t start) {
    StoreBlock();
    m_cursor = 0;
    m_fill = 0;
    m_blockStart = start;
    if (!m_valid || start >= m_size) return;
    const int fill = static_cast<int>(std::min<std::int64_t>(Payload(), m_size - start));
    const std::int64_t k = BlockIndex();
    SeekInner(k * m_blockSize);
    m_innerPos = kUnknownPos;
    m_inner->Read(fill + 4, m_buffer.data());
    m_innerPos = k * m_blockSize + fill + 4;
    if (!m_inner->IsOpen()) m_valid = false;
    Substitute(fill);
    const auto payload = std::span(m_buffer).first(static_cast<std::size_t>(fill));
    if (v3d_UtilAdler32(static_cast<std::uint32_t>(k), payload) != v3d_UtilDecodeU32BE(m_buffer.data() + fill)) {
        m_valid = false;
    }
    if (!m_valid) return ReportInvalid();
    m_fill = fill;
}

int v3d_CLibStreamChecked::ReadPartial(int size, void* dest) {
    auto* out = static_cast<std::uint8_t*>(dest);
    int done = 0;
    while (done < size) {
        // An invalid stream's block stays empty even where a position was set.
        const int piece = std::max(0, std::min(size - done, m_fill - m_cursor));
        std::memcpy(out + done, m_buffer.data() + m_cursor, static_cast<std::size_t>(piece));
        m_cursor += piece;
        done += piece;
        if (done == size || m_fill < Payload()) break;
        LoadBlock(m_blockStart + Payload());
    }
    return done;
}

void v3d_CLibStreamChecked::Read(int size, void* dest) {
    if (size <= 0) return;
    const int got = ReadPartial(size, dest);
    if (got == size) return;
    std::memset(static_cast<std::uint8_t*>(dest) + got, 0, static_cast<std::size_t>(size - got));
    ReportEndOfStream();
}

int v3d_CLibStreamChecked::WritePartial(int size, const void* src) {
    const auto* in = static_cast<const std::uint8_t*>(src);
    int done = 0;
    while (done < size) {
        const int piece = std::min(size - done, Payload() - m_cursor);
        if (piece > 0) {
            std::memcpy(m_buffer.data() + m_cursor, in + done, static_cast<std::size_t>(piece));
            m_cursor += piece;
            done += piece;
            m_fill = std::max(m_fill, m_cursor);
            m_size = std::max(m_size, m_blockStart + m_cursor);
            m_dirty = true;
        }
        if (done < size) LoadBlock(m_blockStart + Payload());
    }
    return std::max(size, 0);
}

void v3d_CLibStreamChecked::Write(int size, const void* src) {
    WritePartial(size, src);
}

void v3d_CLibStreamChecked::SetPos(std::int64_t pos) {
    if (pos < 0 || pos > m_size) return ReportSetPosRange();
    LoadBlock(pos - pos % Payload());
    m_cursor = static_cast<int>(pos - m_blockStart);
}

void v3d_CLibStreamChecked::Truncate() {
    ReportCannotTruncate();
}

std::int64_t v3d_CLibStreamChecked::GetRemain() {
    if (m_fill < Payload()) return std::max(m_fill - m_cursor, 0);
    return m_size - m_blockStart - m_cursor;
}

void v3d_CLibStreamChecked::Flush() {
    if (!m_dirty) return;
    StoreBlock();
    if (!m_inner) return;
    m_inner->Flush();
    if (!m_inner->IsOpen()) m_valid = false;
}

void v3d_CLibStreamChecked::Close() {
    StoreBlock();
    if (m_inner) m_inner->Close();
    m_valid = false;
}
