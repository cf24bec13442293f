/// The byte stream through which every byte of the engine is read and written: files, buffers in
/// memory, the log, save files and windows onto parts of other streams.
///
/// A stream is a counted object, born with the count 0 and held through `v3d_CUtilPtr<v3d_CUtilStream>`;
/// callers never learn which kind they talk to. Every kind keeps this contract unless its own header
/// says where it departs:
/// - Transfers take the size first, then the bytes; a size of 0 or less transfers nothing.
/// - `Read` is exact: when fewer bytes are there it reports an error and fills what it could not read
///   with zero bytes, so the caller always holds size defined bytes once the handler returns.
///   Readers of stored data rely on this to come to an end on truncated input.
/// - `ReadPartial` reads up to size bytes and answers how many; running into the end is no error.
/// - `Write` writes exactly size bytes; `WritePartial` up to size and answers the count.
/// - Positions and sizes are 64-bit byte counts from the start; `GetRemain` is size minus position,
///   `IsAtEnd` tells whether the position is at the end.
/// - `Truncate` makes the position the end; `Flush` hands buffered bytes to the layer below; `Close`
///   releases what lies below, after which `IsOpen` is false.
/// Failures are reported as util/stream/stream_error.h describes and end in a stated fallback
/// (zero-filled data, an unchanged position, a count of 0). Calling into a released stream is the
/// caller's error; `v3d_UtilStreamGetName` is the one function here that takes a null stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CUtilStream : public v3d_CUtilPtrBase {
public:
    v3d_CUtilStream() noexcept = default;
    v3d_CUtilStream(const v3d_CUtilStream&) = delete;
    v3d_CUtilStream& operator=(const v3d_CUtilStream&) = delete;
    ~v3d_CUtilStream() override = default;

    /// The name used in messages: usually the path, or the name given when the stream was made.
    virtual v3d_CUtilStr GetName() = 0;
    virtual bool IsOpen() = 0;
    virtual void Close() = 0;
    virtual void Read(int size, void* dest) = 0;
    virtual void Write(int size, const void* src) = 0;
    virtual int ReadPartial(int size, void* dest) = 0;
    virtual int WritePartial(int size, const void* src) = 0;
    virtual std::int64_t GetPos() = 0;
    virtual void SetPos(std::int64_t pos) = 0;
    virtual std::int64_t GetSize() = 0;
    virtual void Truncate() = 0;
    virtual std::int64_t GetRemain() = 0;
    virtual bool IsAtEnd() = 0;
    virtual void Flush() = 0;

    /// `Read` and `Write` over a span, in pieces that fit the int size of a transfer.
    void ReadBytes(std::span<std::byte> dest);
    void WriteBytes(std::span<const std::byte> src);
};

/// The stream's `GetName`, or the empty string for null.
v3d_CUtilStr v3d_UtilStreamGetName(v3d_CUtilStream* stream);
inline v3d_CUtilStr v3d_UtilStreamGetName(const v3d_CUtilPtr<v3d_CUtilStream>& stream) {
    return v3d_UtilStreamGetName(stream.Get());
}
