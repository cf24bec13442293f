#include "util/stream/offset_stream.h"

#include "util/stream/stream_error.h"

namespace {

constexpr v3d_UtilMsgDef kNoStream{"util/stream/util_offsetstream.no_stream", "Offset-stream: No stream assigned."};

}  // namespace

v3d_CUtilOffsetStream::v3d_CUtilOffsetStream(v3d_CUtilStream* inner, v3d_CUtilStr name, std::int64_t offset)
    : m_inner(inner), m_name(std::move(name)), m_offset(offset) {
    if (inner == nullptr) v3d_UtilMsgThrow(v3d_CUtilOffsetStreamError(kNoStream));
}

void v3d_CUtilOffsetStream::SetPos(std::int64_t pos) {
    // A sum beyond the 64-bit range wraps instead of overflowing; the inner stream refuses what it gives.
    m_inner->SetPos(static_cast<std::int64_t>(static_cast<std::uint64_t>(pos) + static_cast<std::uint64_t>(m_offset)));
}
