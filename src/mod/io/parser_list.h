/// The reader lists: one bitmap, video or wave reader made of the readers that configuration names,
/// which asks them in configuration order and answers the first result.
///
/// A list holds its readers counted and lives as long as the actor that made it, or any longer holder.
/// Every request goes to each reader in turn with the same arguments until one answers; an empty list
/// answers null. The lists' own `Init` does nothing: their readers were set up one by one when they
/// were appended. Main thread only.
#pragma once

#include "eng/interf/bitmap_parser.h"
#include "eng/interf/video_parser.h"
#include "eng/interf/wave_parser.h"
#include "util/base/ptr.h"
#include "util/cont/ptr_array.h"

/// The readers of one interface, in the order they are asked.
template <class Reader>
class v3d_CModIoReaderSeq {
public:
    void Append(Reader* reader) {
        if (reader != nullptr) m_readers.PushBack(reader);
    }
    int GetCount() const noexcept { return m_readers.GetCount(); }

    /// The first answer of ask(reader) that is not null, asking each reader held for the call.
    template <class Result, class Ask>
    Result First(Ask ask) const {
        for (int i = 0; i < m_readers.GetCount(); ++i) {
            const v3d_CUtilPtr<Reader> reader = m_readers.GetAt(i);
            if (Result result = ask(*reader)) return result;
        }
        return nullptr;
    }

private:
    v3d_CUtilPtrArrayBase<Reader> m_readers;
};

class v3d_CModIoDrvBitmapParser final : public v3d_CDrvBitmapParser {
public:
    v3d_CModIoReaderSeq<v3d_CDrvBitmapParser>& GetReaders() noexcept { return m_readers; }

    void Init(const v3d_CDrvParserEnv& env) override;
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                             v3d_CUtilStream& stream, const v3d_CUtilStr& format) override;

private:
    v3d_CModIoReaderSeq<v3d_CDrvBitmapParser> m_readers;
};

class v3d_CModIoDrvVideoParser final : public v3d_CDrvVideoParser {
public:
    v3d_CModIoReaderSeq<v3d_CDrvVideoParser>& GetReaders() noexcept { return m_readers; }

    void Init(const v3d_CDrvParserEnv& env) override;
    void OpenVideo(v3d_CUtilPtr<v3d_CDrvVideo>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& name) override;

private:
    v3d_CModIoReaderSeq<v3d_CDrvVideoParser> m_readers;
};

class v3d_CModIoDrvWaveParser final : public v3d_CDrvWaveParser {
public:
    v3d_CModIoReaderSeq<v3d_CDrvWaveParser>& GetReaders() noexcept { return m_readers; }

    void Init(const v3d_CDrvParserEnv& env) override;
    void ReadWaveIdent(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                       const v3d_CUtilStr& ident) override;
    void ReadWaveStream(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                        v3d_CUtilStream& stream) override;

private:
    v3d_CModIoReaderSeq<v3d_CDrvWaveParser> m_readers;
};
