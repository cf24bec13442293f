/// A stream stored as checksummed blocks on another stream, so that damaged, truncated or reordered
/// data is noticed when it is read back: the body of the engine's state save files.
///
/// Stored format, from the inner stream's position 0, for a block size B (state files use 4096): block k
/// at k x B holds B - 4 payload bytes (the last one from 1 to B - 4), each passed through a fixed
/// self-inverse byte table, followed by the big-endian Adler-32 of the plain payload started from k
/// instead of 1 (low half the first sum, high half the second), so block 0 starts from 0 and a block
/// moved to another index fails. A trailing piece of 4 bytes or fewer holds no payload. Files can be
/// read only with the table that wrote them, so it never changes.
///
/// The stream holds a counted reference to the inner stream and owns one block buffer. It has no
/// handler: every failure throws a `v3d_CLibStreamCheckedInvalid` message (as its `v3d_CUtilMsg`
/// part) with argument 0 the info and 1 the name. A block that fails its check makes the stream
/// invalid (`IsOpen` false), and an invalid stream, or one over a missing or closed inner stream,
/// reads as empty. Truncation is refused. The current block reaches the inner stream when another one
/// is loaded, and at `Flush`, `Close` or `StoreBlock`; destroying the stream drops it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/stream/stream.h"

inline constexpr v3d_UtilMsgDef kUtilCheckedStreamInvalid{"util/stream/util_checkedstream.invalud",
                                                          "[0:]Checked stream \"[1]\" is invalid."};
inline constexpr v3d_UtilMsgDef kUtilCheckedStreamEos{"util/stream/util_checkedstream.eos",
                                                      "[0:]Checked stream \"[1]\": Read exceeds end of stream."};
inline constexpr v3d_UtilMsgDef kUtilCheckedStreamSetPosRange{"util/stream/util_checkedstream.setpos_range",
                                                              "[0:]Checked stream \"[1]\": SetPos out of range."};
inline constexpr v3d_UtilMsgDef kUtilCheckedStreamTruncate{"util/stream/util_checkedstream.truncate",
                                                           "[0:]Checked stream \"[1]\": Cannot truncate."};

/// Adler-32 over bytes, continued from start (the first sum in the low half, the second in the high).
std::uint32_t v3d_UtilAdler32(std::uint32_t start, std::span<const std::uint8_t> bytes) noexcept;

class v3d_CLibStreamChecked : public v3d_CUtilStream {
public:
    static constexpr int kDefaultBlockSize = 4096;

    /// A block size of 4 or less means `kDefaultBlockSize`; an empty name means the inner stream's.
    /// The size comes from the inner stream's size; block 0 is loaded (and checked) at once.
    v3d_CLibStreamChecked(const v3d_CUtilStr& info, const v3d_CUtilStr& name, v3d_CUtilStream* inner,
                          int blockSize = kDefaultBlockSize);
    /// Drops a block that was not stored.
    ~v3d_CLibStreamChecked() override = default;

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return m_valid; }
    /// Stores the current block and closes the inner stream.
    void Close() override;
    /// Throws the end-of-stream error when fewer bytes are there (after zero-filling the rest).
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override;
    int ReadPartial(int size, void* dest) override;
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override { return m_blockStart + m_cursor; }
    /// From 0 to the size; elsewhere throws the set-position error.
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override { return m_size; }
    /// Always throws.
    void Truncate() override;
    std::int64_t GetRemain() override;
    bool IsAtEnd() override { return GetPos() == m_size; }
    /// Only when the current block is unstored: stores it and flushes the inner stream.
    void Flush() override;

    /// Each throws its error.
    virtual void ReportInvalid();
    virtual void ReportEndOfStream();
    virtual void ReportSetPosRange();
    virtual void ReportCannotTruncate();

    /// Stores the current block when it is unstored, and nothing more: the inner stream is neither
    /// flushed nor closed, so its writer can still patch what lies in front.
    void StoreBlock();

    int GetBlockSize() const noexcept { return m_blockSize; }

private:
    int Payload() const noexcept { return m_blockSize - 4; }
    std::int64_t BlockIndex() const noexcept { return m_blockStart / Payload(); }
    void SeekInner(std::int64_t pos);
    void Substitute(int count) noexcept;
    void LoadBlock(std::int64_t start);
    void Report(const v3d_UtilMsgDef& def);

    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    v3d_CUtilPtr<v3d_CUtilStream> m_inner;
    std::int64_t m_innerPos = 0;
    int m_blockSize = kDefaultBlockSize;
    std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>> m_buffer;
    std::int64_t m_size = 0;
    std::int64_t m_blockStart = 0;
    int m_cursor = 0;
    int m_fill = 0;
    bool m_dirty = false;
    bool m_valid = false;
};
