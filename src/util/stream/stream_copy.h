/// Copying bytes from one stream to another through one small buffer.
///
/// The bytes go with the exact `Read` and `Write` of util/stream/stream.h, source first, in pieces of
/// at most `v3d_UtilStreamCopyPiece` bytes, so a source that runs out reports its error and the rest
/// of the destination is zero bytes. Errors are the streams' own reports; copying goes on after them.
/// Neither stream is taken over or closed.
#pragma once

#include <cstdint>

#include "util/stream/stream.h"

inline constexpr int v3d_UtilStreamCopyPiece = 4096;

/// Copies n bytes from the source's position to the destination's. False, copying nothing, for a null
/// stream or an n below 1; true when it copied.
bool v3d_UtilStreamCopy(v3d_CUtilStream* dest, std::int64_t n, v3d_CUtilStream* src);
/// Rewinds the source and copies all of it. False for a null stream, a closed source, or an empty one.
bool v3d_UtilStreamCopyAll(v3d_CUtilStream* dest, v3d_CUtilStream* src);
