/// Another stream with every position shifted by a fixed offset, so that data written behind a header
/// sees its own position 0 where the header ends.
///
/// Holds a counted reference to the inner stream; everything but the name, the position and the size
/// is passed on unchanged, and the inner stream reports its own failures. The constructor throws
/// "util/stream/util_offsetstream.no_stream" (class `v3d_CUtilOffsetStreamError`) without a stream.
#pragma once

#include <cstdint>

#include "util/stream/stream.h"

class v3d_CUtilOffsetStream : public v3d_CUtilStream {
public:
    v3d_CUtilOffsetStream(v3d_CUtilStream* inner, v3d_CUtilStr name, std::int64_t offset);

    v3d_CUtilStr GetName() override { return m_name; }
    bool IsOpen() override { return m_inner->IsOpen(); }
    void Close() override { m_inner->Close(); }
    void Read(int size, void* dest) override { m_inner->Read(size, dest); }
    void Write(int size, const void* src) override { m_inner->Write(size, src); }
    int ReadPartial(int size, void* dest) override { return m_inner->ReadPartial(size, dest); }
    int WritePartial(int size, const void* src) override { return m_inner->WritePartial(size, src); }
    std::int64_t GetPos() override { return m_inner->GetPos() - m_offset; }
    void SetPos(std::int64_t pos) override;
    std::int64_t GetSize() override { return m_inner->GetSize() - m_offset; }
    void Truncate() override { m_inner->Truncate(); }
    std::int64_t GetRemain() override { return m_inner->GetRemain(); }
    bool IsAtEnd() override { return m_inner->IsAtEnd(); }
    void Flush() override { m_inner->Flush(); }

private:
    v3d_CUtilPtr<v3d_CUtilStream> m_inner;
    v3d_CUtilStr m_name;
    std::int64_t m_offset;
};
