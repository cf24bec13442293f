/// A window onto a byte range of another stream, with a position of its own; one record out of a
/// pack or state file.
///
/// The window holds a counted reference to the inner stream and sets the inner position before every
/// transfer, so several windows over one stream can be used in turn (and the inner position is left
/// wherever the last transfer ended). `Close` leaves the inner stream open; `Truncate` is not possible.
/// A transfer that passes the end of the range moves only what fits; the exact operations report it
/// before anything moves (a throwing handler leaves position and data as they were) and zero-fill the
/// rest of a read. A negative start or size counts as 0, and the range never reaches
/// beyond the largest 64-bit position. Failures ("util/stream/util_substream.*") are plain messages
/// to the handler, thrown without one, reported every time.
#pragma once

#include <cstdint>

#include "util/base/msg_handler.h"
#include "util/stream/stream.h"

class v3d_CUtilSubStream : public v3d_CUtilStream {
public:
    /// An empty name becomes the inner stream's name and an empty info the name. Without an inner
    /// stream the range is empty and the window is not open.
    v3d_CUtilSubStream(v3d_CUtilMsgHandler* handler, v3d_CUtilStr info, v3d_CUtilStr name, v3d_CUtilStream* inner,
                       std::int64_t start, std::int64_t size);

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return m_inner && m_inner->IsOpen(); }
    void Close() override {}
    void Read(int size, void* dest) override;
    void Write(int size, const void* src) override;
    int ReadPartial(int size, void* dest) override;
    int WritePartial(int size, const void* src) override;
    std::int64_t GetPos() override { return m_pos; }
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override { return m_size; }
    void Truncate() override;
    std::int64_t GetRemain() override { return m_size - m_pos; }
    bool IsAtEnd() override { return m_pos == m_size; }
    void Flush() override;

private:
    /// How many of size bytes fit between the position and the end of the range.
    int Fitting(int size) const noexcept;
    void ReadInner(int count, void* dest);
    void WriteInner(int count, const void* src);
    void Report(const v3d_UtilMsgDef& def);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    v3d_CUtilPtr<v3d_CUtilStream> m_inner;
    std::int64_t m_start = 0;
    std::int64_t m_size = 0;
    std::int64_t m_pos = 0;
};
