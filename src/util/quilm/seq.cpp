/*
 * Holds the shared parts of the sequential writer and reader and the two walks that turn a chunk
 * tree into writer calls and reader calls back into a tree. Each walk loops over a stack with one
 * entry per open chunk. An entry with a field set is working through that field's sub-chunks; with
 * none set, it moves on to the chunk's next field. Every chunk but the root is paired with one
 * begin and one end call.
 */
#include "util/quilm/seq.h"

#include <vector>

#include "util/base/number_text.h"
#include "util/mem/hooks.h"
#include "util/quilm/field_slab.h"

v3d_CUtilQlmSeqWrite::v3d_CUtilQlmSeqWrite(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info)
    : m_handler(handler), m_info(info) {}

v3d_CUtilQlmSeqWrite::~v3d_CUtilQlmSeqWrite() = default;

v3d_CUtilMsgHandler* v3d_CUtilQlmSeqWrite::GetMsgHandler() {
    return m_handler.Get();
}

v3d_CUtilStr v3d_CUtilQlmSeqWrite::GetInfo() {
    return m_info;
}

// The pointer handed on belongs to name, so an implementation may rely on it only during the call.
void v3d_CUtilQlmSeqWrite::BeginField(const v3d_CUtilStr& name) {
    BeginField(name.GetChars());
}

void v3d_CUtilQlmSeqWrite::WriteIntField(const char* name, int value) {
    BeginField(name);
    WriteInt(value);
    EndField();
}

void v3d_CUtilQlmSeqWrite::WriteFloatField(const char* name, float value) {
    BeginField(name);
    WriteFloat(value);
    EndField();
}

void v3d_CUtilQlmSeqWrite::WriteStrField(const char* name, const v3d_CUtilStr& value) {
    BeginField(name);
    WriteStr(value);
    EndField();
}

v3d_CUtilQlmSeqRead::v3d_CUtilQlmSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info)
    : m_handler(handler), m_info(info) {}

v3d_CUtilQlmSeqRead::~v3d_CUtilQlmSeqRead() = default;

v3d_CUtilMsgHandler* v3d_CUtilQlmSeqRead::GetMsgHandler() {
    return m_handler.Get();
}

v3d_CUtilStr v3d_CUtilQlmSeqRead::GetInfo() {
    return m_info;
}

namespace {

// A count below 0 from a reader counts as none.
int Remaining(int count) {
    return count > 0 ? count : 0;
}

}  // namespace

// The kinds are taken in the order ints, floats, strings, chunks, because reading a later kind
// gives up what is left of the earlier ones.
void v3d_CUtilQlmSeqRead::ReadWholeField(v3d_CUtilQlmField& field) {
    field.m_Name = BeginField();
    // Must follow BeginField: before it, GetCurInfo would give the position of the enclosing
    // chunk.
    field.m_Info = GetCurInfo();
    if (const int n = Remaining(GetRemainInt()); n > 0) {
        field.m_Ints.SetCount(n);
        ReadIntArray(field.m_Ints.GetData(), n);
    }
    if (const int n = Remaining(GetRemainFloat()); n > 0) {
        field.m_Floats.SetCount(n);
        ReadFloatArray(field.m_Floats.GetData(), n);
    }
    const int strCount = Remaining(GetRemainStr());
    field.m_Strs.SetCapacity(strCount);
    for (int i = 0; i < strCount; ++i) field.m_Strs.PushBack(ReadStr());
    // Sub-chunks are only counted here. The slots stay null until v3d_UtilQlmReadTreeSeq fills
    // them one by one.
    field.m_Chunks.SetCount(Remaining(GetRemainChunk()));
}

namespace {

template <class T>
using Stack = std::vector<T, v3d_CUtilMemAllocator<T>>;

// Both walks keep their position per open chunk on a heap stack instead of recursing, so a deep tree
// cannot exhaust the machine stack.

struct WriteLevel {
    const v3d_CUtilQlmChunk* chunk;  // null for a null sub-chunk slot, written as an empty chunk
    int nextField;
    const v3d_CUtilQlmField* field;  // the field whose sub-chunks are being written, or null
    int nextChunk;
};

// Advances past null slots and the field it returns, so each call yields a later field; null means
// the chunk is done.
const v3d_CUtilQlmField* NextField(WriteLevel& level) {
    if (level.chunk == nullptr) return nullptr;
    const v3d_CUtilQlmFieldArray& fields = level.chunk->m_Fields;
    while (level.nextField < fields.GetCount())
        if (const v3d_CUtilQlmField* field = fields.GetAt(level.nextField++)) return field;
    return nullptr;
}

void WriteValues(v3d_CUtilQlmSeqWrite& writer, const v3d_CUtilQlmField& field) {
    for (int value : field.m_Ints) writer.WriteInt(value);
    for (float value : field.m_Floats) writer.WriteFloat(value);
    for (const v3d_CUtilStr& value : field.m_Strs) writer.WriteStr(value);
}

}  // namespace

// A root with one field "a" holding the ints 1 and 2 and one empty sub-chunk gives BeginField,
// SetFieldSource, WriteInt(1), WriteInt(2), BeginChunk, EndChunk, EndField.
void v3d_UtilQlmWriteTreeSeq(v3d_CUtilQlmSeqWrite& writer, const v3d_CUtilQlmChunk* chunk) {
    if (chunk == nullptr) return;
    Stack<WriteLevel> levels{{chunk, 0, nullptr, 0}};
    while (!levels.empty()) {
        // This reference dies when levels grows or shrinks, so the index is advanced before the
        // push and the loop restarts after it.
        WriteLevel& level = levels.back();
        if (level.field != nullptr) {
            if (level.nextChunk < level.field->m_Chunks.GetCount()) {
                const v3d_CUtilQlmChunk* sub = level.field->m_Chunks.GetAt(level.nextChunk++);
                writer.BeginChunk();
                levels.push_back({sub, 0, nullptr, 0});
            } else {
                writer.EndField();
                level.field = nullptr;
            }
            continue;
        }
        const v3d_CUtilQlmField* field = NextField(level);
        if (field == nullptr) {
            levels.pop_back();
            // The root was never begun, so popping the last level ends no chunk.
            if (!levels.empty()) writer.EndChunk();
            continue;
        }
        writer.BeginField(field->m_Name);
        writer.SetFieldSource(field);
        WriteValues(writer, *field);
        // The field stays open on the writer. The following rounds write its sub-chunks and then
        // end it, at once if there are none.
        level.field = field;
        level.nextChunk = 0;
    }
}

namespace {

constexpr v3d_UtilMsgDef kTooDeep{"util/quilm/util_qlm_seq.too_deep",
                                  "[0:]Quilm chunks are nested deeper than [1] levels."};

struct ReadLevel {
    v3d_CUtilQlmChunk* chunk;
    int fieldCount;  // entries the chunk's field array was given
    int fieldsRead;
    v3d_CUtilQlmField* field;  // the field whose sub-chunks are being read, or null
    int chunksRead;
};

// Expects the reader to stand at the start of a chunk, outside any field, since both the info and
// the field count are taken from there. The field array gets its full size at once, with slots to
// be filled in reading order.
ReadLevel StartChunk(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilQlmSeqRead& reader) {
    chunk = QlmChunk_New();
    chunk->m_Info = reader.GetCurInfo();
    const int n = Remaining(reader.GetRemainField());
    chunk->m_Fields.SetCount(n);
    return {chunk.Get(), n, 0, nullptr, 0};
}

// Leaves every open field and chunk without reading further, keeping only what was read.
void StopReading(Stack<ReadLevel>& levels, v3d_CUtilQlmSeqRead& reader) {
    while (!levels.empty()) {
        ReadLevel& level = levels.back();
        if (level.field != nullptr) {
            // Cuts off the slots not reached, so no null sub-chunks remain for what was never
            // read. With 5 slots and 2 chunks read, 2 are kept.
            level.field->m_Chunks.SetCount(level.chunksRead);
            reader.EndField();
        }
        level.chunk->m_Fields.SetCount(level.fieldsRead);
        levels.pop_back();
        if (!levels.empty()) reader.EndChunk();
    }
}

}  // namespace

void v3d_UtilQlmReadTreeSeq(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilQlmSeqRead& reader) {
    v3d_CUtilQlmFieldSlab fields;
    v3d_CUtilQlmChunkPtr root;
    Stack<ReadLevel> levels{StartChunk(root, reader)};
    while (!levels.empty()) {
        ReadLevel& level = levels.back();
        if (level.field != nullptr) {
            // The slot count was fixed by ReadWholeField, so the reader is not asked again how
            // many chunks remain.
            if (level.chunksRead == level.field->m_Chunks.GetCount()) {
                reader.EndField();
                level.field = nullptr;
                continue;
            }
            reader.BeginChunk();
            v3d_CUtilQlmChunkPtr sub;
            ReadLevel inner = StartChunk(sub, reader);
            // The stack size equals the depth of the chunk just begun, as the root alone makes 1.
            // At depth 1000 any chunk is accepted; at 1001 only one without fields is, since it
            // leads no deeper.
            if (static_cast<int>(levels.size()) > v3d_UtilQlmMaxDepth && inner.fieldCount > 0) {
                v3d_UtilQlmReportError(reader.GetMsgHandler(), kTooDeep, reader.GetCurInfo(),
                                       v3d_UtilIntToStr(v3d_UtilQlmMaxDepth));
                // The refused chunk is not on the stack, so it is ended here; StopReading then
                // ends only the levels that are.
                reader.EndChunk();
                StopReading(levels, reader);
                break;
            }
            // Stored before the push, which may move the levels and leave the reference dangling.
            level.field->m_Chunks[level.chunksRead++] = std::move(sub);
            levels.push_back(inner);
            continue;
        }
        if (level.fieldsRead == level.fieldCount) {
            levels.pop_back();
            if (!levels.empty()) reader.EndChunk();
            continue;
        }
        v3d_CUtilQlmFieldPtr field(fields.New());
        reader.ReadWholeField(*field);
        level.field = field.Get();
        level.chunk->m_Fields[level.fieldsRead++] = std::move(field);
        level.chunksRead = 0;
    }
    // The caller's chunk is replaced only now, so it keeps its old value if a report throws during
    // the walk.
    chunk = std::move(root);
}

v3d_CUtilQlmChunkPtr v3d_UtilQlmReadTreeSeq(v3d_CUtilQlmSeqRead& reader) {
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmReadTreeSeq(chunk, reader);
    return chunk;
}
