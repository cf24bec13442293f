/// Reading a visibility-cell model file: one Quilm stream, binary or text, whose "format" field must
/// come before its "data" chunk (docs/model_format.md). Fields may come in any order; unknown fields
/// are skipped, and a field given twice replaces the earlier one.
///
/// A wrong format, or "data" before "format", is reported and the chunk is skipped; no format at all
/// is reported after the last field. Values the file lacks are the reader's own reports and read as 0;
/// what is read is then used as it stands: the walks of pvs_data.h answer "visible" for partitions
/// and links that do not hold together.
#pragma once

#include "eng/model_pvs/pvs_data.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/seq.h"

/// The format tag of a visibility-cell model file.
inline constexpr const char* v3d_EngModelPvsFormat = "vorak3d_runtime_model_pvs_3x0";

/// Reads the reader's root chunk; the data of the last valid "data" chunk, or null without one. info
/// is argument 0 of every report.
v3d_CUtilPtr<v3d_CEngModelPvsModelData> v3d_EngModelPvsRead(v3d_CUtilQlmSeqRead& reader, v3d_CUtilMsgHandler* handler,
                                                            const v3d_CUtilStr& info);
