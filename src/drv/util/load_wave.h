/// Reading wave data through a wave reader, from a stream or by identifier, with the one report that
/// says no reader knew the wave.
///
/// The reader and the stream are borrowed for the call; the wave data answered carries one reference
/// for the caller. A null reader or stream counts as a reader that answers null. When no wave results,
/// an error goes to the handler (thrown without one), with the info text as argument 0 and the
/// stream's name or the identifier as argument 1.
#pragma once

#include "eng/interf/wave_data.h"
#include "eng/interf/wave_parser.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef v3d_DrvUtilUnknownWaveStream{"drv_util/wavedatautil.unknown_wave_format_stream",
                                                             "[0:]Stream '[1]' has unknown wave format."};
inline constexpr v3d_UtilMsgDef v3d_DrvUtilUnknownWaveIdent{"drv_util/wavedatautil.unknown_wave_format_ident",
                                                            "[0:]Wave '[1]' has unknown format."};

/// The wave data of the stream (`ReadWaveStream`), or null after the report.
v3d_CUtilPtr<v3d_CEngWaveData> v3d_DrvUtilLoadWaveStream(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         v3d_CDrvWaveParser* reader, v3d_CUtilStream* stream);
/// The wave data the identifier names (`ReadWaveIdent`), or null after the report.
v3d_CUtilPtr<v3d_CEngWaveData> v3d_DrvUtilLoadWave(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                   v3d_CDrvWaveParser* reader, const v3d_CUtilStr& ident);
