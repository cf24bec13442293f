/*
 * Writes a store's state as a checksummed, versioned command stream and checks such a resource
 * when a command names it. Writer and checker depend on the same order: checksum, version text,
 * commands. The checker compares checksums before it reads the version, so a damaged resource is
 * reported as damaged and not as one of another version.
 */
#include "eng/emp/ref_state.h"

#include <string>

#include "eng/emp/block_checksum.h"
#include "eng/emp/cmd_stream.h"
#include "eng/emp/store.h"
#include "util/stream/byte_order.h"

namespace {

constexpr int kChecksumSize = 4;

void WriteU32(v3d_CUtilStream& stream, std::uint32_t value) {
    std::uint8_t bytes[kChecksumSize];
    v3d_UtilEncodeU32BE(bytes, value);
    stream.Write(kChecksumSize, bytes);
}

// The text up to its zero byte or the end of the stream.
v3d_CUtilStr ReadText(v3d_CUtilStream& stream) {
    std::string text;
    // Text without a zero byte ends with the stream, so the loop stops there too.
    while (!stream.IsAtEnd()) {
        char c = 0;
        stream.Read(1, &c);
        if (c == 0) break;
        text.push_back(c);
    }
    return v3d_CUtilStr(std::string_view(text));
}

}  // namespace

v3d_CEngEmpExecBlock::v3d_CEngEmpExecBlock(v3d_CDrvResMgr* resMgr, v3d_CEngEmpBase* target)
    : v3d_CEngEmpDelegate(target), m_resMgr(resMgr) {}

v3d_CEngEmpExecBlock::~v3d_CEngEmpExecBlock() = default;

void v3d_CEngEmpExecBlock::ExecBlock(const v3d_CUtilStr& context, const v3d_CUtilStr& resource, int checksum) {
    if (resource.IsEmpty() || !m_resMgr) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = true;
    m_resMgr->GetResource(stream, final, nullptr, context, resource, false, v3d_DrvResGenerosity::AllowMissing);
    if (!stream) v3d_UtilMsgThrow(kNotFound, context, resource);

    // Compared as unsigned, so a checksum with its top bit set, which arrives as a negative int,
    // still matches its 32 bits.
    const auto expected = static_cast<std::uint32_t>(checksum);
    stream->SetPos(0);
    if (stream->GetSize() < kChecksumSize) v3d_UtilMsgThrow(kChecksumMismatch, context, resource);
    // The order matters: reading the stored checksum leaves the stream just behind it, so what
    // remains is exactly the part the checksum covers.
    if (EngEmp_ReadRefStateChecksum(*stream) != expected ||
        EngEmp_StreamChecksum(*stream, stream->GetRemain()) != expected)
        v3d_UtilMsgThrow(kChecksumMismatch, context, resource);

    stream->SetPos(kChecksumSize);
    const v3d_CUtilStr version = ReadText(*stream);
    if (version != v3d_EngEmpRefStateVersion)
        v3d_UtilMsgThrow(kIdentMismatch, context, resource, version, v3d_EngEmpRefStateVersion);
}

void EngEmp_WriteRefState(v3d_CUtilStream& stream, v3d_CEngEmpStore* store) {
    const std::int64_t start = stream.GetPos();
    // Holds the place of the checksum, which can be computed only once everything behind it is
    // written.
    WriteU32(stream, 0);
    const std::int64_t body = stream.GetPos();
    const v3d_CUtilStr version = v3d_EngEmpRefStateVersion;
    // The extra byte is the terminating zero at which ReadText stops.
    stream.Write(version.GetLength() + 1, version.GetChars());
    if (store != nullptr) {
        v3d_CEngEmpSend writer(&stream);
        store->Replay(writer);
    }
    const std::int64_t end = stream.GetPos();
    stream.SetPos(body);
    const std::uint32_t checksum = EngEmp_StreamChecksum(stream, end - body);
    stream.SetPos(start);
    WriteU32(stream, checksum);
    // Filling in the checksum moved the position back to the front; whoever writes next must
    // continue behind the commands.
    stream.SetPos(end);
}

// Moves the stream's position: a caller that was elsewhere in the stream has to set it again.
std::uint32_t EngEmp_ReadRefStateChecksum(v3d_CUtilStream& stream) {
    std::uint8_t bytes[kChecksumSize] = {};
    stream.SetPos(0);
    stream.Read(kChecksumSize, bytes);
    return v3d_UtilDecodeU32BE(bytes);
}
