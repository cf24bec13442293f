/// A growable stream in memory: the bytes written are the stream, readable and rewritable until the
/// stream is destroyed.
///
/// The stream owns its block (from the hook table's array group); growth to s bytes takes the largest
/// of s, twice the capacity and 64, and `Flush` shrinks the block to the size. `Close` does nothing:
/// the data lives as long as the stream. The size is limited to what a signed 32-bit int counts; a
/// write beyond that ends in the hook table's `OutOfMem` and changes nothing.
/// Failures ("util/stream/util_memstream.*", class `v3d_CUtilMemStreamError`) go to the handler, or are
/// thrown without one. Only the first is reported: it makes `IsOpen` false, and later failures are
/// silent with the same fallbacks (a short `Read` zero-fills and ends at the end; a bad `SetPos` keeps
/// the position).
#pragma once

#include <cstdint>
#include <span>

#include "util/base/msg_handler.h"
#include "util/stream/stream.h"

class v3d_CUtilMemStream : public v3d_CUtilStream {
public:
    /// Empty, open, without a block. info is argument 0 and name argument 1 of its messages.
    v3d_CUtilMemStream(v3d_CUtilMsgHandler* handler, v3d_CUtilStr info, v3d_CUtilStr name);
    ~v3d_CUtilMemStream() override;

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return m_healthy; }
    void Close() override {}
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override;
    int ReadPartial(int size, void* dest) override;
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override { return m_pos; }
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override { return m_size; }
    void Truncate() override { m_size = m_pos; }
    std::int64_t GetRemain() override { return m_size - m_pos; }
    bool IsAtEnd() override { return m_pos >= m_size; }
    void Flush() override;

    /// The bytes of the stream; valid until the next write or `Flush`.
    std::span<const std::uint8_t> GetData() const noexcept { return {m_buffer, static_cast<std::size_t>(m_size)}; }
    int GetCapacity() const noexcept { return m_capacity; }

private:
    void Put(int size, const void* src);
    void ReportOnce(const v3d_UtilMsgDef& def);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    std::uint8_t* m_buffer = nullptr;
    int m_capacity = 0;
    int m_size = 0;
    int m_pos = 0;
    bool m_healthy = true;
};
