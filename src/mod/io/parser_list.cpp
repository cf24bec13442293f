/*
 * Answers each read or open request by asking the readers of a list one after another through
 * `First`, which stops at the first result that is not null. The bitmap list returns that result,
 * while the video and wave lists hand it over through `result`.
 */
#include "mod/io/parser_list.h"

#include "drv/interf/video.h"
#include "eng/interf/wave_data.h"
#include "util/cont/bitmap.h"

void v3d_CModIoDrvBitmapParser::Init(const v3d_CDrvParserEnv&) {}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CModIoDrvBitmapParser::ReadBitmap(v3d_CUtilMsgHandler* handler,
                                                                    const v3d_CUtilStr& info, v3d_CUtilStream& stream,
                                                                    const v3d_CUtilStr& format) {
    // The readers share one `stream` object, and nothing here moves it between two attempts: where
    // a reader that answers null leaves the stream is where the next one starts.
    return m_readers.First<v3d_CUtilPtr<v3d_CUtilBitmap>>(
        [&](v3d_CDrvBitmapParser& reader) { return reader.ReadBitmap(handler, info, stream, format); });
}

void v3d_CModIoDrvVideoParser::Init(const v3d_CDrvParserEnv&) {}

void v3d_CModIoDrvVideoParser::OpenVideo(v3d_CUtilPtr<v3d_CDrvVideo>& result, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& name) {
    result = m_readers.First<v3d_CUtilPtr<v3d_CDrvVideo>>([&](v3d_CDrvVideoParser& reader) {
        // A fresh pointer for each reader keeps `result` untouched during the search. It is
        // assigned once at the end, so without an answer it becomes null whatever the caller had
        // in it.
        v3d_CUtilPtr<v3d_CDrvVideo> video;
        reader.OpenVideo(video, info, name);
        return video;
    });
}

void v3d_CModIoDrvWaveParser::Init(const v3d_CDrvParserEnv&) {}

void v3d_CModIoDrvWaveParser::ReadWaveIdent(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler* handler,
                                            const v3d_CUtilStr& info, const v3d_CUtilStr& ident) {
    result = m_readers.First<v3d_CUtilPtr<v3d_CEngWaveData>>([&](v3d_CDrvWaveParser& reader) {
        v3d_CUtilPtr<v3d_CEngWaveData> wave;
        reader.ReadWaveIdent(wave, handler, info, ident);
        return wave;
    });
}

void v3d_CModIoDrvWaveParser::ReadWaveStream(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler* handler,
                                             const v3d_CUtilStr& info, v3d_CUtilStream& stream) {
    result = m_readers.First<v3d_CUtilPtr<v3d_CEngWaveData>>([&](v3d_CDrvWaveParser& reader) {
        v3d_CUtilPtr<v3d_CEngWaveData> wave;
        reader.ReadWaveStream(wave, handler, info, stream);
        return wave;
    });
}
