/// The sequential reader over a chunk tree already in memory; text files are read through it after
/// they have been parsed into a tree.
///
/// The reader holds the root, and so the whole tree, alive; inside it keeps plain pointers, so the
/// tree must not change while the reader walks it. It moves only forward: fields in array order,
/// values in kind order; what is skipped is not read again. Null field slots are passed over and not
/// counted as remaining; a null sub-chunk slot is entered as a chunk without fields. Strings read
/// share the tree's strings.
///
/// Failure: misuse (a value read outside a field, `EndChunk` at the root, ...) is an error report
/// "readdata.usage" with a reason token such as "ReadInt:not_in_field", thrown when the handler is
/// null; reading past the values or fields is an information ("no_more_int", ...), which never throws.
/// Either way the operation has no effect or gives 0, 0.0 or the empty string, and reading goes on.
/// `Finish` and `FinishAndClose` do nothing.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/quilm/seq.h"
#include "util/quilm/tree.h"

class v3d_CUtilQlmSeqReadData final : public v3d_CUtilQlmSeqRead {
public:
    /// Starts at the root, outside any field. A null root reads as a chunk without fields.
    v3d_CUtilQlmSeqReadData(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* root);
    ~v3d_CUtilQlmSeqReadData() override;

    int GetRemainField() override;
    bool HasRemainField() override;
    v3d_CUtilStr BeginField() override;
    void EndField() override;
    v3d_CUtilStr GetCurInfo() override;
    int GetRemainInt() override;
    int GetRemainFloat() override;
    int GetRemainStr() override;
    int GetRemainChunk() override;
    int ReadInt() override;
    float ReadFloat() override;
    using v3d_CUtilQlmSeqRead::ReadFloatArray;
    using v3d_CUtilQlmSeqRead::ReadIntArray;
    void ReadIntArray(int* out, int n) override;
    void ReadFloatArray(float* out, int n) override;
    v3d_CUtilStr ReadStr() override;
    void BeginChunk() override;
    void EndChunk() override;
    void Finish() override {}
    void FinishAndClose() override {}

    /// Where the reader stands in one chunk.
    struct CState {
        /// Null inside a sub-chunk slot that was null or missing.
        const v3d_CUtilQlmChunk* chunk = nullptr;
        /// The slot of the next field to begin.
        int fieldIdx = 0;
        /// Non-null field slots from `fieldIdx` on.
        int fieldsLeft = 0;
        /// The reader is in a field exactly when this is not null.
        const v3d_CUtilQlmField* field = nullptr;
        int intIdx = 0;
        int floatIdx = 0;
        int strIdx = 0;
        int chunkIdx = 0;
    };

private:
    void Enter(const v3d_CUtilQlmChunk* chunk);
    void SkipNullFields();
    bool InField(const char* reason);
    void ReportUsage(const char* reason);
    void ReportInfo(const v3d_UtilMsgDef& def);

    v3d_CUtilQlmChunkPtr m_root;
    CState m_cur;
    v3d_CUtilArray<CState> m_stack;
};
