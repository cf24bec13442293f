/*
 * Both functions start from a null pointer that the reader may fill, and report when it is still
 * null afterwards.
 */
#include "drv/util/load_wave.h"

#include "util/stream/stream.h"

v3d_CUtilPtr<v3d_CEngWaveData> v3d_DrvUtilLoadWaveStream(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         v3d_CDrvWaveParser* reader, v3d_CUtilStream* stream) {
    v3d_CUtilPtr<v3d_CEngWaveData> wave;
    // The result arrives through the first argument, so a skipped call and a failed read look
    // alike to the check below.
    if (reader != nullptr && stream != nullptr) reader->ReadWaveStream(wave, handler, info, *stream);
    if (!wave) v3d_UtilMsgError(handler, v3d_DrvUtilUnknownWaveStream, info, v3d_UtilStreamGetName(stream));
    return wave;
}

v3d_CUtilPtr<v3d_CEngWaveData> v3d_DrvUtilLoadWave(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                   v3d_CDrvWaveParser* reader, const v3d_CUtilStr& ident) {
    v3d_CUtilPtr<v3d_CEngWaveData> wave;
    // An empty identifier is not filtered out here; the reader gets it as it is.
    if (reader != nullptr) reader->ReadWaveIdent(wave, handler, info, ident);
    if (!wave) v3d_UtilMsgError(handler, v3d_DrvUtilUnknownWaveIdent, info, ident);
    return wave;
}
