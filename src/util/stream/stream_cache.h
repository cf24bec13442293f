/// One buffer window in front of another stream, gathering small reads and writes into transfers of
/// the window's capacity; what writers of many small pieces put in front of a file.
///
/// The cache holds a counted reference to its inner stream and owns its buffer. It remembers where the
/// inner stream's position stands and moves it only when a transfer needs another one. Failures are
/// the inner stream's: they are reported by it, and the cache takes the inner `IsOpen` after every
/// transfer. Written bytes reach the inner stream when the window moves on, at `Flush` and at `Close`;
/// a cache destroyed without either drops its unwritten window, so a writer must end with one of them.
/// After `Close` the cache reads zero bytes and drops writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/stream/stream.h"

class v3d_CUtilStreamCache : public v3d_CUtilStream {
public:
    v3d_CUtilStreamCache() = default;
    /// Frees the window without writing it back and releases the inner stream.
    ~v3d_CUtilStreamCache() override = default;

    /// Closes what the cache held before, then takes the inner stream (null for none) with its name,
    /// `IsOpen`, size and position, and a window of capacity bytes (none for 0 or less).
    void Attach(v3d_CUtilStream* inner, int capacity);

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return m_open; }
    /// Writes a dirty window back, closes the inner stream and empties the cache.
    void Close() override;
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override;
    /// Reads at most `GetRemain` bytes and answers how many; the end is no error.
    int ReadPartial(int size, void* dest) override;
    /// Writes all and answers the size (0 for a size below 1).
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override { return m_start + m_cursor; }
    /// A backward jump keeps up to half a window before the target; a short forward jump continues
    /// the window. Beyond the end the window starts empty at the target.
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override;
    void Truncate() override;
    std::int64_t GetRemain() override { return GetSize() - GetPos(); }
    bool IsAtEnd() override;
    /// Only a dirty window is written back, and then the inner stream is flushed.
    void Flush() override;

    v3d_CUtilStream* GetInner() const noexcept { return m_inner.Get(); }
    int GetCapacity() const noexcept { return m_capacity; }
    /// Stream position of the window's first byte.
    std::int64_t GetWindowStart() const noexcept { return m_start; }

private:
    void Reset();
    void SeekInner(std::int64_t pos);
    void WriteBack();
    /// Writes a dirty window back, then makes the window hold count bytes from pos.
    void LoadWindow(std::int64_t pos, int count);
    /// Moves to target with the window starting at start (or at target when that is far off).
    void Reposition(std::int64_t start, std::int64_t target);
    void ReadDirect(std::int64_t pos, int size, std::byte* dest);
    void WriteDirect(std::int64_t pos, int size, const std::byte* src);

    v3d_CUtilStr m_name;
    bool m_open = false;
    v3d_CUtilPtr<v3d_CUtilStream> m_inner;
    std::int64_t m_knownSize = 0;
    std::int64_t m_innerPos = 0;
    std::vector<std::byte, v3d_CUtilMemAllocator<std::byte>> m_buffer;
    int m_capacity = 0;
    std::int64_t m_start = 0;
    int m_cursor = 0;
    int m_fill = 0;
    bool m_dirty = false;
};
