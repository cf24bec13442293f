#include "util/stream/stream_copy.h"

#include <algorithm>
#include <array>
#include <cstddef>

bool v3d_UtilStreamCopy(v3d_CUtilStream* dest, std::int64_t n, v3d_CUtilStream* src) {
    if (dest == nullptr || src == nullptr || n <= 0) return false;
    std::array<std::byte, v3d_UtilStreamCopyPiece> buffer;
    for (std::int64_t left = n; left > 0;) {
        const int piece = static_cast<int>(std::min<std::int64_t>(left, v3d_UtilStreamCopyPiece));
        src->Read(piece, buffer.data());
        dest->Write(piece, buffer.data());
        left -= piece;
    }
    return true;
}

bool v3d_UtilStreamCopyAll(v3d_CUtilStream* dest, v3d_CUtilStream* src) {
    if (dest == nullptr || src == nullptr) return false;
    src->SetPos(0);
    const std::int64_t size = src->GetRemain();
    if (!src->IsOpen()) return false;
    return v3d_UtilStreamCopy(dest, size, src);
}
