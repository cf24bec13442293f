/// A read-only stream over one resource inside a pack file, handed out by the pack-file manager.
///
/// It reads through the pack read cache, so several streams of one or several packs, on the main thread
/// and on the sound thread, may be read in turn. It keeps the stream contract: a `Read` beyond the size
/// delivers what remains, zero-fills the rest, stays at the end and reports "read_exceed_eof"; a range
/// the file does not deliver (a file cut short after it was opened) is zero-filled and reported as
/// "read_failed". Reports go to the pack streams' handler of the moment (`PackFile_GetReportHandler`),
/// thrown while there is none. `SetPos` clamps to the resource; writing does nothing; it is always open.
#pragma once

#include <cstdint>

#include "util/stream/stream.h"

struct PackFileRec;

class PackFileStream final : public v3d_CUtilStream {
public:
    PackFileStream(const PackFileRec* pack, v3d_CUtilStr name, std::uint32_t offset, std::uint32_t size);

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return true; }
    void Close() override {}
    void Read(int size, void* dest) override;
    void Write(int, const void*) override {}
    int ReadPartial(int size, void* dest) override;
    int WritePartial(int, const void*) override { return 0; }
    std::int64_t GetPos() override { return m_pos; }
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override { return m_size; }
    void Truncate() override {}
    std::int64_t GetRemain() override { return m_size - m_pos; }
    bool IsAtEnd() override { return m_pos == m_size; }
    void Flush() override {}

private:
    /// Reads count bytes at the position and moves past them; false after zero-filling and reporting.
    bool ReadHere(int count, void* dest);

    const PackFileRec* m_pack;
    v3d_CUtilStr m_name;
    std::uint32_t m_offset;
    std::int64_t m_size;
    std::int64_t m_pos = 0;
};
