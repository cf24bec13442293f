/*
 * Walks a chunk tree in memory with one current state and a stack of the states of the enclosing
 * chunks. Entering a sub-chunk pushes the current state and starts a fresh one; leaving it pops
 * the saved state, which brings back the open field and its positions. Within a field each kind of
 * value has its own index, and reading a later kind moves the earlier indexes to their ends. Calls
 * made in the wrong place are reported and leave the state as it was.
 */
#include "util/quilm/seq_read_data.h"

#include <algorithm>

namespace {

constexpr v3d_UtilMsgDef kUsage{"util/quilm/util_qlm_seqdata.readdata.usage",
                                "[0:]Qlm sequential read interface usage error \"[1]\"."};
constexpr v3d_UtilMsgDef kNoMoreField{"util/qlm/util_qlm_seqdata.no_more_field", "[0:]No more field. "};
constexpr v3d_UtilMsgDef kNoMoreInt{"util/qlm/util_qlm_seqdata.no_more_int", "[0:]No more integer value. "};
constexpr v3d_UtilMsgDef kNoMoreFloat{"util/qlm/util_qlm_seqdata.no_more_float", "[0:]No more float value. "};
constexpr v3d_UtilMsgDef kNoMoreStr{"util/qlm/util_qlm_seqdata.no_more_str", "[0:]No more string value. "};
constexpr v3d_UtilMsgDef kNoMoreChunk{"util/qlm/util_qlm_seqdata.no_more_chunk", "[0:]No more chunk. "};

int CountNonNull(const v3d_CUtilQlmFieldArray& fields) {
    return static_cast<int>(std::count_if(fields.begin(), fields.end(),
                                          [](const v3d_CUtilQlmFieldPtr& f) { return static_cast<bool>(f); }));
}

}  // namespace

v3d_CUtilQlmSeqReadData::v3d_CUtilQlmSeqReadData(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                 v3d_CUtilQlmChunk* root)
    : v3d_CUtilQlmSeqRead(handler, info), m_root(root) {
    Enter(root);
}

v3d_CUtilQlmSeqReadData::~v3d_CUtilQlmSeqReadData() = default;

// Starts over in the given chunk and overwrites the current state, so BeginChunk has to save it
// first.
void v3d_CUtilQlmSeqReadData::Enter(const v3d_CUtilQlmChunk* chunk) {
    m_cur = CState{};
    m_cur.chunk = chunk;
    if (chunk == nullptr) return;
    m_cur.fieldsLeft = CountNonNull(chunk->m_Fields);
    SkipNullFields();
}

// Keeps fieldIdx on a non-null slot or at the end of the array, which lets BeginField take its
// slot without a check. The current chunk must not be null.
void v3d_CUtilQlmSeqReadData::SkipNullFields() {
    const v3d_CUtilQlmFieldArray& fields = m_cur.chunk->m_Fields;
    while (m_cur.fieldIdx < fields.GetCount() && fields.GetAt(m_cur.fieldIdx) == nullptr) ++m_cur.fieldIdx;
}

void v3d_CUtilQlmSeqReadData::ReportUsage(const char* reason) {
    // The field's own position is the more exact one, but it may be empty; the reader's info then
    // stands in.
    const bool atField = m_cur.field != nullptr && !m_cur.field->m_Info.IsEmpty();
    v3d_UtilQlmReportError(Handler(), kUsage, atField ? m_cur.field->m_Info : Info(), reason);
}

void v3d_CUtilQlmSeqReadData::ReportInfo(const v3d_UtilMsgDef& def) {
    v3d_UtilMsgInfo(Handler(), def, GetCurInfo());
}

// The guard of every operation that needs an open field. On false the misuse has already been
// reported, so the caller just returns its neutral value.
bool v3d_CUtilQlmSeqReadData::InField(const char* reason) {
    if (m_cur.field != nullptr) return true;
    ReportUsage(reason);
    return false;
}

int v3d_CUtilQlmSeqReadData::GetRemainField() {
    return m_cur.fieldsLeft;
}

bool v3d_CUtilQlmSeqReadData::HasRemainField() {
    return m_cur.fieldsLeft > 0;
}

v3d_CUtilStr v3d_CUtilQlmSeqReadData::BeginField() {
    if (m_cur.field != nullptr) {
        ReportUsage("BeginField:not_in_chunk");
        return {};
    }
    // Also covers a null chunk, whose count stays 0, so the chunk pointer below is never null.
    if (m_cur.fieldsLeft == 0) {
        ReportInfo(kNoMoreField);
        return {};
    }
    m_cur.field = m_cur.chunk->m_Fields.GetAt(m_cur.fieldIdx++);
    --m_cur.fieldsLeft;
    SkipNullFields();
    return m_cur.field->m_Name;
}

void v3d_CUtilQlmSeqReadData::EndField() {
    if (!InField("EndField:not_in_field")) return;
    m_cur.field = nullptr;
    // BeginField does not reset the indexes, so they must be 0 before the next field starts.
    m_cur.intIdx = m_cur.floatIdx = m_cur.strIdx = m_cur.chunkIdx = 0;
}

v3d_CUtilStr v3d_CUtilQlmSeqReadData::GetCurInfo() {
    if (m_cur.field != nullptr) return m_cur.field->m_Info;
    if (m_cur.chunk != nullptr) return m_cur.chunk->m_Info;
    return Info();
}

int v3d_CUtilQlmSeqReadData::GetRemainInt() {
    // With 5 ints of which 2 were read this gives 3. Once a float, string or chunk has been asked
    // for, the index equals the count and this gives 0.
    return InField("GetRemainInt:not_in_field") ? m_cur.field->m_Ints.GetCount() - m_cur.intIdx : 0;
}

int v3d_CUtilQlmSeqReadData::GetRemainFloat() {
    return InField("GetRemainFloat:not_in_field") ? m_cur.field->m_Floats.GetCount() - m_cur.floatIdx : 0;
}

int v3d_CUtilQlmSeqReadData::GetRemainStr() {
    return InField("GetRemainStr:not_in_field") ? m_cur.field->m_Strs.GetCount() - m_cur.strIdx : 0;
}

int v3d_CUtilQlmSeqReadData::GetRemainChunk() {
    return InField("GetRemainChunk:not_in_field") ? m_cur.field->m_Chunks.GetCount() - m_cur.chunkIdx : 0;
}

int v3d_CUtilQlmSeqReadData::ReadInt() {
    if (!InField("ReadInt:not_in_field")) return 0;
    const v3d_CUtilArray<int>& ints = m_cur.field->m_Ints;
    if (m_cur.intIdx < ints.GetCount()) return ints.GetAt(m_cur.intIdx++);
    ReportInfo(kNoMoreInt);
    return 0;
}

float v3d_CUtilQlmSeqReadData::ReadFloat() {
    if (!InField("ReadFloat:not_in_field")) return 0.0f;
    // Gives up the unread ints even when no float is left, so a later ReadInt reports that none
    // remain.
    m_cur.intIdx = m_cur.field->m_Ints.GetCount();
    const v3d_CUtilArray<float>& floats = m_cur.field->m_Floats;
    if (m_cur.floatIdx < floats.GetCount()) return floats.GetAt(m_cur.floatIdx++);
    ReportInfo(kNoMoreFloat);
    return 0.0f;
}

// Outside a field the out values are zeroed, so that a caller who goes on after the report never
// reads uninitialised memory.
void v3d_CUtilQlmSeqReadData::ReadIntArray(int* out, int n) {
    if (!InField("ReadFloat:not_in_field")) {
        std::fill_n(out, std::max(n, 0), 0);
        return;
    }
    // Goes value by value, so running short is reported once for each missing value: asking for 5
    // with 3 left stores the 3, then two zeros with two reports.
    for (int i = 0; i < n; ++i) out[i] = ReadInt();
}

void v3d_CUtilQlmSeqReadData::ReadFloatArray(float* out, int n) {
    if (!InField("ReadFloat:not_in_field")) {
        std::fill_n(out, std::max(n, 0), 0.0f);
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = ReadFloat();
}

v3d_CUtilStr v3d_CUtilQlmSeqReadData::ReadStr() {
    if (!InField("ReadStr:not_in_field")) return {};
    m_cur.intIdx = m_cur.field->m_Ints.GetCount();
    m_cur.floatIdx = m_cur.field->m_Floats.GetCount();
    const v3d_CUtilArray<v3d_CUtilStr>& strs = m_cur.field->m_Strs;
    if (m_cur.strIdx < strs.GetCount()) return strs.GetAt(m_cur.strIdx++);
    ReportInfo(kNoMoreStr);
    return {};
}

// Enters a chunk even when none is left, so that the caller's matching EndChunk still returns to
// this field.
void v3d_CUtilQlmSeqReadData::BeginChunk() {
    if (!InField("BeginChunk:not_in_field")) return;
    m_cur.intIdx = m_cur.field->m_Ints.GetCount();
    m_cur.floatIdx = m_cur.field->m_Floats.GetCount();
    m_cur.strIdx = m_cur.field->m_Strs.GetCount();
    const v3d_CUtilQlmChunkArray& chunks = m_cur.field->m_Chunks;
    const v3d_CUtilQlmChunk* sub = nullptr;
    if (m_cur.chunkIdx < chunks.GetCount()) {
        sub = chunks.GetAt(m_cur.chunkIdx++);
    } else {
        ReportInfo(kNoMoreChunk);
    }
    // Saved after chunkIdx has moved on, so the next BeginChunk after the return takes the
    // following slot.
    m_stack.PushBack(m_cur);
    Enter(sub);
}

void v3d_CUtilQlmSeqReadData::EndChunk() {
    // An open field has to be ended first; otherwise the restored state would silently drop it.
    if (m_cur.field != nullptr) {
        ReportUsage("EndChunk:not_in_chunk");
        return;
    }
    if (m_stack.IsEmpty()) {
        ReportUsage("EndChunk:in_top_lebel_chunk");
        return;
    }
    // Restores the parent with its field still open, so reading goes on behind the sub-chunk just
    // left.
    m_cur = m_stack.GetLast();
    m_stack.SetCount(m_stack.GetCount() - 1);
}
