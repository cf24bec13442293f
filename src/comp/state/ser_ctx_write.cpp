/*
 * Encodes a graph into a state stream, replacing repeated strings, chunks, fields and objects by
 * ids. Strings are matched by text, the other kinds by address. For strings, chunks and fields,
 * the first occurrence writes a new id followed by the content, and later ones write the id alone.
 * Objects split this into two steps: BeginObj writes the id, and MustWriteContent decides whether
 * the content follows at this reference. CheckDone comes last and compares the objects that were
 * registered with those marked as written.
 */
#include "comp/state/ser_ctx_write.h"

#include <cstdint>

#include "util/base/number_text.h"
#include "util/stream/stream_str.h"
#include "util/stream/stream_value.h"

namespace {

constexpr v3d_UtilMsgDef kUnknownObj{"comp/state/comp_ser.write_unknown_obj",
                                     "[0:]Serialization write: Consistency error: Object \"[1]\" is not known."};
constexpr v3d_UtilMsgDef kNewNull{"comp/state/comp_ser.write_obj_new_null",
                                  "[0:]Serialization write: Consistency error: Cannot register null pointer object."};
constexpr v3d_UtilMsgDef kNewTwice{
    "comp/state/comp_ser.write_obj_new_twice",
    "[0:]Serialization write: Consistency error: Referenced object \"[1]\" already registered."};
constexpr v3d_UtilMsgDef kCheckDoneReport{
    "comp/state/comp_ser.write_check_done_report",
    "[0:]Serialization write: This object references an object which is not written. "};
constexpr v3d_UtilMsgDef kCheckDoneAbort{"comp/state/comp_ser.write_check_done_abort",
                                         "[0:]Serialization write: One or more objects reported in previous errors "
                                         "reference objects which are not written. Aborting. "};
constexpr v3d_UtilMsgDef kStrIdTooLarge{"comp/state/comp_ser.write_str_id_too_large",
                                        "[0:]Serialization write: Consistency error: String ID [1] too large."};
constexpr v3d_UtilMsgDef kChunkIdTooLarge{"comp/state/comp_ser.write_chunk_id_too_large",
                                          "[0:]Serialization write: Consistency error: Chunk ID [1] too large."};
constexpr v3d_UtilMsgDef kFieldIdTooLarge{"comp/state/comp_ser.write_field_id_too_large",
                                          "[0:]Serialization write: Consistency error: Field ID [1] too large."};

/// The count byte's two bits for one kind: the low one for exactly one value, the high one for more.
std::uint8_t CountBits(int count, int shift) {
    // With shift 4, the strings' place, a count of 1 gives 0x10 and a count of 3 gives 0x20.
    if (count == 0) return 0;
    return static_cast<std::uint8_t>((count == 1 ? 1u : 2u) << shift);
}

}  // namespace

v3d_CCompSerCtxWrite::v3d_CCompSerCtxWrite(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, int versionId,
                                           v3d_CUtilStream* stream)
    : v3d_CCompSerCtx(handler, info, versionId), m_stream(stream) {}

v3d_CCompSerCtxWrite::~v3d_CCompSerCtxWrite() = default;

void v3d_CCompSerCtxWrite::WriteMarker(const v3d_CUtilStr&, std::uint8_t byte) {
    v3d_UtilStreamWriteU8(*m_stream, byte);
}

void v3d_CCompSerCtxWrite::WriteMarkerStr(const v3d_CUtilStr&, const v3d_CUtilStr& text) {
    v3d_UtilStreamWriteStr(m_stream.Get(), text);
}

void v3d_CCompSerCtxWrite::WriteId(int id) {
    v3d_UtilStreamWriteU32BE(*m_stream, static_cast<std::uint32_t>(id));
}

void v3d_CCompSerCtxWrite::WriteCount(const v3d_CUtilStr&, int count) {
    WriteId(count);
}

int v3d_CCompSerCtxWrite::NextId(int count, const v3d_UtilMsgDef& tooLarge) const {
    // Entries are never removed from the id tables, so count + 1 is always unused; an empty table
    // gives 1. The sum is formed in 64 bits so that a count of 0x7FFFFFFF yields 0x80000000 and
    // throws, where an int would overflow.
    const std::int64_t id = std::int64_t{count} + 1;
    if (id > 0x7FFFFFFF) v3d_CompSerThrow(tooLarge, GetInfo(), v3d_UtilInt64ToStr(id));
    return static_cast<int>(id);
}

void v3d_CCompSerCtxWrite::WriteStr(const v3d_CUtilStr& s) {
    WriteMarker(GetInfo(), v3d_CompSerMark::Str);
    if (s.IsEmpty()) {
        WriteId(0);
        return;
    }
    // The first "ab" writes 0xC0, the id as 00 00 00 01 and then the text; a second "ab" writes
    // just those first five bytes, even if it is a different string object with equal text.
    if (const int* id = m_strIds.FindValue(s)) {
        WriteId(*id);
        return;
    }
    const int id = NextId(m_strIds.GetCount(), kStrIdTooLarge);
    m_strIds.Insert(s, id);
    WriteId(id);
    v3d_UtilStreamWriteStrZ(m_stream.Get(), s);
}

void v3d_CCompSerCtxWrite::WriteChunk(const v3d_CUtilQlmChunk* chunk) {
    WriteMarker(GetInfo(), v3d_CompSerMark::Chunk);
    if (chunk == nullptr) {
        WriteId(0);
        return;
    }
    if (const auto* entry = m_chunkIds.FindValue(chunk)) {
        WriteId(entry->id);
        return;
    }
    const int id = NextId(m_chunkIds.GetCount(), kChunkIdTooLarge);
    // Holding the chunk counted keeps its address from being reused by another chunk during the
    // store, which would then be taken for this one. The const_cast is needed because the counted
    // pointer is to a non-const chunk. The entry exists before the content is written, so a chunk
    // must not contain itself: the inner occurrence would become a bare id, which ReadChunk
    // rejects.
    m_chunkIds.Insert(chunk, {const_cast<v3d_CUtilQlmChunk*>(chunk), id});
    WriteId(id);
    // The same limit applies when reading, so chunks nested too deeply to be loaded already fail
    // here.
    const NestLevel level(*this, NestLevel::Kind::Chunk);
    WriteStr(chunk->m_Info);
    WriteCount(GetInfo(), chunk->m_Fields.GetCount());
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) WriteField(field.Get());
}

void v3d_CCompSerCtxWrite::WriteField(const v3d_CUtilQlmField* field) {
    WriteMarker(GetInfo(), v3d_CompSerMark::Field);
    if (field == nullptr) {
        WriteId(0);
        return;
    }
    if (const auto* entry = m_fieldIds.FindValue(field)) {
        WriteId(entry->id);
        return;
    }
    const int id = NextId(m_fieldIds.GetCount(), kFieldIdTooLarge);
    m_fieldIds.Insert(field, {const_cast<v3d_CUtilQlmField*>(field), id});
    WriteId(id);
    WriteFieldContent(*field);
}

void v3d_CCompSerCtxWrite::WriteFieldContent(const v3d_CUtilQlmField& field) {
    WriteStr(field.m_Info);
    WriteStr(field.m_Name);
    // The order ints, floats, strings, chunks fixes each kind's bit position, the order of the
    // counts and the order of the values; ReadFieldContent relies on all three.
    const int counts[] = {field.m_Ints.GetCount(), field.m_Floats.GetCount(), field.m_Strs.GetCount(),
                          field.m_Chunks.GetCount()};
    std::uint8_t countByte = 0;
    for (int kind = 0; kind < 4; ++kind) countByte |= CountBits(counts[kind], 2 * kind);
    // Written through WriteMarker merely as a raw byte. One int and three strings give 0x01 | 0x20
    // = 0x21.
    WriteMarker(GetInfo(), countByte);
    for (const int count : counts) {
        // Counts of 0 and 1 are complete in the count byte; ReadFieldContent expects a number just
        // for the larger ones.
        if (count > 1) WriteCount(GetInfo(), count);
    }
    for (const int value : field.m_Ints) v3d_UtilStreamWriteU32BE(*m_stream, static_cast<std::uint32_t>(value));
    for (const float value : field.m_Floats) v3d_UtilStreamWriteF32BE(*m_stream, value);
    for (const v3d_CUtilStr& s : field.m_Strs) WriteStr(s);
    for (const v3d_CUtilQlmChunkPtr& chunk : field.m_Chunks) WriteChunk(chunk.Get());
}

void v3d_CCompSerCtxWrite::MarkWritten(const v3d_CUtilStr&, v3d_CCompObj* object) {
    // Marking an object twice is harmless, as is passing null.
    if (object != nullptr) m_written.InsertUnique(object, object);
}

bool v3d_CCompSerCtxWrite::IsWritten(const v3d_CUtilStr&, v3d_CCompObj* object) {
    return object == nullptr || m_written.Contains(object);
}

bool v3d_CCompSerCtxWrite::IsKnown(const v3d_CUtilStr&, v3d_CCompObj* object) {
    return object == nullptr || m_objIds.Contains(object);
}

int v3d_CCompSerCtxWrite::GetObjId(const v3d_CUtilStr& info, v3d_CCompObj* object) {
    if (object == nullptr) return 0;
    const int* id = m_objIds.FindValue(object);
    if (id == nullptr) v3d_CompSerThrow(kUnknownObj, info, v3d_CompGetTypeName(object));
    return *id;
}

int v3d_CCompSerCtxWrite::RegisterNewObj(const v3d_CUtilStr& info, v3d_CCompObj* object) {
    if (object == nullptr) v3d_CompSerThrow(kNewNull, info);
    if (m_objIds.Contains(object)) v3d_CompSerThrow(kNewTwice, GetInfo(), v3d_CompGetTypeName(object));
    // m_registered and m_objIds grow together, so ids follow the order of registration. m_objIds
    // stores a bare address; the counted pointer in m_registered keeps that address valid.
    const int id = GetObjCount() + 1;
    m_registered.PushBack({object, info});
    m_objIds.Insert(object, id);
    return id;
}

bool v3d_CCompSerCtxWrite::BeginObj(const v3d_CUtilStr& info, v3d_CCompObj* object) {
    const bool isNew = !IsKnown(info, object);
    // Null counts as known and has id 0, so it writes 0 and returns false without reaching
    // RegisterNewObj, which throws for null.
    WriteId(isNew ? RegisterNewObj(info, object) : GetObjId(info, object));
    return isNew;
}

bool v3d_CCompSerCtxWrite::MustWriteContent(const v3d_CUtilStr& info, v3d_CCompObj* object, bool strong) {
    // InsertUnique returns true when the object was already there, so content is due just once. It
    // marks the object before its content is written: if A strongly refers to B and B back to A,
    // the inner reference to A gets NoContent and the recursion ends. Testing strong first
    // matters, because a weak reference that marked the object would hide missing content from
    // CheckDone.
    const bool content = object != nullptr && strong && !m_written.InsertUnique(object, object);
    WriteMarker(info, content ? v3d_CompSerMark::Content : v3d_CompSerMark::NoContent);
    return content;
}

void v3d_CCompSerCtxWrite::CheckDone() {
    bool reported = false;
    for (const Registration& r : m_registered) {
        // Registration alone is not enough: an object whose content is deliberately not stored
        // must be passed to MarkWritten, or it is reported here.
        if (m_written.Contains(r.object.Get())) continue;
        v3d_UtilMsgError(GetMsgHandler(), v3d_CCompSerError(kCheckDoneReport, r.info));
        reported = true;
    }
    // Thrown after the loop, so that one run reports every missing object and not just the first.
    if (reported) v3d_CompSerThrow(kCheckDoneAbort, GetInfo());
}
