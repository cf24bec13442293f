#include "util/stream/stream.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kMaxPiece = std::numeric_limits<int>::max();

}  // namespace

void v3d_CUtilStream::ReadBytes(std::span<std::byte> dest) {
    while (!dest.empty()) {
        const std::size_t piece = std::min(dest.size(), kMaxPiece);
        Read(static_cast<int>(piece), dest.data());
        dest = dest.subspan(piece);
    }
}

void v3d_CUtilStream::WriteBytes(std::span<const std::byte> src) {
    while (!src.empty()) {
        const std::size_t piece = std::min(src.size(), kMaxPiece);
        Write(static_cast<int>(piece), src.data());
        src = src.subspan(piece);
    }
}

v3d_CUtilStr v3d_UtilStreamGetName(v3d_CUtilStream* stream) {
    return stream != nullptr ? stream->GetName() : v3d_CUtilStr();
}
