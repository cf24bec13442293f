/// The sequential reader of the Quilm binary form (util/quilm/binary_format.h): a cursor over the
/// records of one stream, in the calling contract of util/quilm/seq.h.
///
/// The reader holds its stream and reads it front to back through a read-ahead block; skipping reads
/// what it skips. `Finish` leaves the stream right behind the root record (or where the reading
/// stopped), so that whatever follows the record can be read from the stream; the reader does not
/// close the stream but in `FinishAndClose`. Infos (`GetCurInfo`) are the stream's name when positions
/// are kept, else empty.
///
/// Failure: every report is an error to the handler (thrown without one) and leaves the reader
/// failed for good: from then on every chunk and field header counts no values, so that a caller
/// that ignores reports ends with default results and a partial tree. Reading past a field's values
/// ("no_more_int", ...) counts as a failure too. Bad data is "corrupt": a kinds group with both bits,
/// a string back-reference outside the table, a count below 0 or one that needs more bytes than the
/// stream still holds beside what the counts accepted before still need (a byte per value, four per
/// float), and chunks nested deeper than `v3d_UtilQlmMaxDepth` below the root, which are entered
/// without fields and not read. A stream that closed under the reader is "stream_invalid"; one that
/// ended inside the record has reported that itself and is then "corrupt". These two and the usage
/// reports "field_not_closed" and "field_not_open" come once. A failed reader reads no more than the
/// counts it had accepted, so no input makes it loop or allocate beyond the stream's size.
#pragma once

#include <cstdint>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/quilm/binary_input.h"
#include "util/quilm/seq.h"
#include "util/stream/stream.h"

class v3d_CUtilQlmBinarySeqRead final : public v3d_CUtilQlmSeqRead {
public:
    /// Reads the header (the tag too unless the caller has consumed it) and the root's field count;
    /// a null stream reads nothing and every count stays 0.
    v3d_CUtilQlmBinarySeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                              bool keepPositions, bool tagConsumed);
    ~v3d_CUtilQlmBinarySeqRead() override;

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
    void ReadWholeField(v3d_CUtilQlmField& field) override;
    void BeginChunk() override;
    void EndChunk() override;
    void Finish() override;
    void FinishAndClose() override;

    bool HasFailed() const noexcept { return m_failed; }

    /// The enclosing chunk and the field in it whose sub-chunk is being read.
    struct CLevel {
        int fieldCount = 0;
        int fieldsRead = 0;
        int chunkCount = 0;
        int chunksRead = 0;
    };

private:
    struct FieldState {
        std::uint32_t lastInt = 0;
        int intCount = 0;
        int intsRead = 0;
        int floatCount = 0;
        int floatsRead = 0;
        int strCount = 0;
        int strsRead = 0;
    };

    void ReadHeader(bool tagConsumed);
    bool MatchTag();
    void ReadChunkHeader();
    void EnterField();
    v3d_CUtilStr ReadFieldHeader();
    void LeaveField();
    void EnterChunk();
    void LeaveChunk();
    void SkipFieldRest();
    void SkipChunkRest();
    void DropInts();
    void DropFloats();
    void DropStrs();
    int NextInt();
    /// The next n values of the field, which are known to be there.
    void TakeInts(int* out, int n);
    void TakeFloats(float* out, int n);
    v3d_CUtilStr ReadStrRef();
    /// The count, once its values fit the stream's rest; 0 when it is not above 0 or the reader failed.
    int TakeCount(std::int32_t count, std::int64_t bytesEach) {
        if (m_failed || count <= 0) return 0;
        const std::int64_t need = count * bytesEach;
        if (!m_in.Holds(m_promised + need)) return RefuseCount();
        m_promised += need;
        return count;
    }
    int RefuseCount();
    bool CheckStream();
    void Spend(std::int64_t bytes) noexcept { m_promised -= bytes; }

    void Fail(const v3d_UtilMsgDef& def);
    void FailOnce(const v3d_UtilMsgDef& def);
    void Usage(const v3d_UtilMsgDef& def);
    void UsageOnce(const v3d_UtilMsgDef& def);
    bool InField();
    bool OutsideField();

    bool m_failed = false;
    v3d_CUtilPtr<v3d_CUtilStream> m_stream;
    v3d_CUtilStr m_streamName;
    bool m_keepPositions;
    v3d_CUtilQlmBinaryInput m_in;
    std::vector<v3d_CUtilStr, v3d_CUtilMemAllocator<v3d_CUtilStr>> m_strings;
    std::vector<CLevel, v3d_CUtilMemAllocator<CLevel>> m_levels;
    bool m_inField = false;
    FieldState m_field;
    CLevel m_chunk;
    // The least number of bytes that the counts accepted so far still need: a new count must fit
    // the stream's rest together with them, so nested counts cannot add up beyond the stream.
    std::int64_t m_promised = 0;
};

/// Creates a binary reader with these arguments into out.
void v3d_UtilQlmOpenSeqReadBinary(v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& out, v3d_CUtilMsgHandler* handler,
                                  const v3d_CUtilStr& info, v3d_CUtilStream* stream, bool keepPositions,
                                  bool tagConsumed);
