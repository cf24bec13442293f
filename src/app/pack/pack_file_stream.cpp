/*
 * Translates positions within one resource into offsets of the whole pack file and reads them
 * through the shared pack cache. `Read` and `ReadPartial` first cut the request to what remains,
 * then leave the transfer to `ReadHere`. The position stays between 0 and the size, which those
 * subtractions rely on.
 */
#include "app/pack/pack_file_stream.h"

#include <algorithm>
#include <cstring>

#include "app/pack/pack_file.h"
#include "util/stream/stream_error.h"

namespace {

constexpr v3d_UtilMsgDef kReadExceedEof{"app/pack/pack_file_stream.read_exceed_eof",
                                        "[0:]Pack stream \"[1]\": Read exceeds eof."};
constexpr v3d_UtilMsgDef kReadFailed{"app/pack/pack_file_stream.read_failed",
                                     "[0:]Pack stream \"[1]\": The pack file did not deliver the bytes."};

}  // namespace

PackFileStream::PackFileStream(const PackFileRec* pack, v3d_CUtilStr name, std::uint32_t offset, std::uint32_t size)
    : m_pack(pack), m_name(std::move(name)), m_offset(offset), m_size(size) {}

bool PackFileStream::ReadHere(int count, void* dest) {
    const auto bytes = std::span(static_cast<std::byte*>(dest), static_cast<std::size_t>(count));
    const std::uint64_t start = m_offset;
    // The resource end goes along so that the cache can fetch just the rest. With offset 1000,
    // size 300 and position 100, the read starts at 1100 and ends no later than 1300.
    if (PackFile_ReadAt(bytes, m_pack, start + static_cast<std::uint64_t>(m_pos),
                        start + static_cast<std::uint64_t>(m_size))) {
        m_pos += count;
        return true;
    }
    // A failed read may already have copied some pieces, so the whole range is zeroed.
    std::fill(bytes.begin(), bytes.end(), std::byte{0});
    v3d_UtilStreamReport(PackFile_GetReportHandler(), kReadFailed, m_name, m_name);
    return false;
}

void PackFileStream::Read(int size, void* dest) {
    if (size <= 0) return;
    // With 4 bytes left and 10 wanted, count is 4 and bytes 4 to 9 of the destination become zero.
    const int count = static_cast<int>(std::min<std::int64_t>(size, m_size - m_pos));
    if (count < size) {
        std::memset(static_cast<std::byte*>(dest) + count, 0, static_cast<std::size_t>(size - count));
        v3d_UtilStreamReport(PackFile_GetReportHandler(), kReadExceedEof, m_name, m_name);
    }
    // `ReadHere` moves the position only on success; after a reported failure it is moved here, so
    // that later reads stay aligned with the caller's layout.
    if (count > 0 && !ReadHere(count, dest)) m_pos += count;
}

int PackFileStream::ReadPartial(int size, void* dest) {
    if (size <= 0) return 0;
    const int count = static_cast<int>(std::min<std::int64_t>(size, m_size - m_pos));
    std::memset(static_cast<std::byte*>(dest) + count, 0, static_cast<std::size_t>(size - count));
    if (count == 0) return 0;
    // Unlike `Read`, a failure leaves the position where it was and returns 0.
    return ReadHere(count, dest) ? count : 0;
}

void PackFileStream::SetPos(std::int64_t pos) {
    m_pos = std::clamp<std::int64_t>(pos, 0, m_size);
}
