/// A wave reader: turns a sound, named by an identifier or delivered as a stream, into wave data for
/// the sound driver. Configuration supplies readers as components; a reader list asks its readers in
/// order and answers the first wave.
///
/// `Init` runs once, before any request. Streams are borrowed for the call and read from their
/// current position; the wave data answered carries one reference for the caller. Failure: a reader
/// that does not know the format leaves the result null; reporting an unreadable wave is left to the
/// loaders (`v3d_DrvUtilLoadWave`, `v3d_DrvUtilLoadWaveStream`). Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/parser_env.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CEngWaveData;
class v3d_CUtilMsgHandler;
class v3d_CUtilStream;

class v3d_CDrvWaveParser : public v3d_CCompObj {
public:
    ~v3d_CDrvWaveParser() override = default;

    virtual void Init(const v3d_CDrvParserEnv& env) = 0;
    /// result becomes the wave the identifier names, or null.
    virtual void ReadWaveIdent(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler* handler,
                               const v3d_CUtilStr& info, const v3d_CUtilStr& ident) = 0;
    /// result becomes the wave of the stream, or null.
    virtual void ReadWaveStream(v3d_CUtilPtr<v3d_CEngWaveData>& result, v3d_CUtilMsgHandler* handler,
                                const v3d_CUtilStr& info, v3d_CUtilStream& stream) = 0;
};
