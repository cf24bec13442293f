/*
 * Decodes a state stream, turning ids back into strings, chunks, fields and objects. For the first
 * three, id 0 gives the empty or null value, an id already in the matching map gives the stored
 * value, and any other id means that the content follows and is kept under that id. Chunks and
 * fields recurse into each other. Objects are not built here: callers look them up and register
 * them by id. Reads must follow the order of the writes exactly, because elements carry no length
 * by which to skip them.
 */
#include "comp/state/ser_ctx_read.h"

#include <cstdint>

#include "util/base/number_text.h"
#include "util/stream/stream_str.h"
#include "util/stream/stream_value.h"

namespace {

constexpr v3d_UtilMsgDef kMarkerByte{"comp/state/comp_ser.read_marker_byte",
                                     "[0:]Serialization read: Consistency error: Marker byte 0x[1] not found. "};
constexpr v3d_UtilMsgDef kMarkerStr{"comp/state/comp_ser.read_marker_str",
                                    "[0:]Serialization read: Consistency error: Marker string \"[1]\" not found. "};
constexpr v3d_UtilMsgDef kStrongTag{"comp/state/comp_ser.read_strong_tag",
                                    "[0:]Serialization read: Consistency error: Illegal strong flag tag."};
constexpr v3d_UtilMsgDef kUnknownId{"comp/state/comp_ser.read_obj_unknown_id",
                                    "[0:]Serialization read: Consistency error: Unknown object ID \"[1]\"."};
constexpr v3d_UtilMsgDef kRegisterTwice{
    "comp/state/comp_ser.write_register_twice",
    "[0:]Serialization read: Consistency error: Object ID \"[1]\" registered twice."};
constexpr v3d_UtilMsgDef kBadCount{
    "comp/state/comp_ser.read_count",
    "[0:]Serialization read: Consistency error: Count [1] does not fit the remaining data."};
constexpr v3d_UtilMsgDef kInsideItself{
    "comp/state/comp_ser.read_inside_itself",
    "[0:]Serialization read: Consistency error: Element ID \"[1]\" referenced inside itself."};

// The fewest bytes one value of each kind of a field takes: ints and floats 4, string and chunk
// elements a marker and an id.
constexpr int kMinValueBytes[] = {4, 4, 5, 5};
// Even a null or repeated field in a chunk takes a marker and an id, 1 + 4 bytes.
constexpr int kMinElementBytes = 5;

}  // namespace

v3d_CCompSerCtxRead::v3d_CCompSerCtxRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, int versionId,
                                         v3d_CUtilStream* stream, v3d_CUtilSet<v3d_CUtilStr>* strings,
                                         v3d_CCompFactory* factory)
    : v3d_CCompSerCtx(handler, info, versionId), m_stream(stream), m_strings(strings), m_factory(factory) {}

v3d_CCompSerCtxRead::~v3d_CCompSerCtxRead() = default;

void v3d_CCompSerCtxRead::ReadMarker(const v3d_CUtilStr& info, std::uint8_t byte) {
    if (v3d_UtilStreamReadU8(*m_stream) != byte)
        v3d_CompSerThrow(kMarkerByte, info, v3d_UtilIntToStr(byte, 2, v3d_UtilNumFlag::Hex | v3d_UtilNumFlag::ZeroPad));
}

void v3d_CCompSerCtxRead::ReadMarkerStr(const v3d_CUtilStr& info, const v3d_CUtilStr& text) {
    if (!v3d_UtilStreamMatchText(m_stream.Get(), text.GetChars())) v3d_CompSerThrow(kMarkerStr, info, text);
}

int v3d_CCompSerCtxRead::ReadId() {
    return static_cast<int>(v3d_UtilStreamReadU32BE(*m_stream));
}

int v3d_CCompSerCtxRead::ReadCount(const v3d_CUtilStr& info, int minBytesEach) {
    const int count = ReadId();
    // The product is formed in 64 bits because a large count times 5 would overflow an int. With
    // 100 bytes left and 5 bytes each, 20 passes and 21 (105 bytes) throws. Callers size arrays
    // from the result, so a corrupt count has to be stopped before it turns into a huge
    // allocation.
    if (count < 0 || std::int64_t{count} * std::max(minBytesEach, 0) > m_stream->GetRemain())
        v3d_CompSerThrow(kBadCount, info, count);
    return count;
}

v3d_CUtilStr v3d_CCompSerCtxRead::ReadStr() {
    ReadMarker(GetInfo(), v3d_CompSerMark::Str);
    const int id = ReadId();
    if (id == 0) return {};
    if (const v3d_CUtilStr* known = m_strs.FindValue(id)) return *known;
    v3d_CUtilStr s;
    v3d_UtilStreamReadStrZ(s, m_stream.Get());
    // Pooled before it is stored, so later references to this id also return the shared string.
    // Without a set the string is kept as read.
    if (m_strings) s = m_strings->GetShared(s);
    m_strs.Insert(id, s);
    return s;
}

v3d_CUtilQlmChunkPtr v3d_CCompSerCtxRead::ReadChunk() {
    ReadMarker(GetInfo(), v3d_CompSerMark::Chunk);
    const int id = ReadId();
    if (id == 0) return nullptr;
    bool present = false;
    // Inserts a null entry for a new id before any content is read; that entry is what exposes a
    // reference from the chunk to itself further down.
    auto* node = m_chunks.FindOrInsert(id, &present);
    if (present) {
        if (!node->value) v3d_CompSerThrow(kInsideItself, GetInfo(), id);
        return node->value;
    }
    // Taken just for new content, since a reference to a finished chunk returns above without
    // recursing. It bounds the recursion that stream data can cause.
    const NestLevel level(*this, NestLevel::Kind::Chunk);
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    chunk->m_Info = ReadStr();
    chunk->m_Fields.SetCount(ReadCount(GetInfo(), kMinElementBytes));
    for (v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) field = ReadField();
    // Replaces the null entry by id instead of going through node, as the nested reads above may
    // have added entries to the same map. Until this line, any reference to the id throws.
    m_chunks.Insert(id, chunk);
    return chunk;
}

v3d_CUtilQlmFieldPtr v3d_CCompSerCtxRead::ReadField() {
    ReadMarker(GetInfo(), v3d_CompSerMark::Field);
    const int id = ReadId();
    if (id == 0) return nullptr;
    bool present = false;
    auto* node = m_fields.FindOrInsert(id, &present);
    if (present) {
        if (!node->value) v3d_CompSerThrow(kInsideItself, GetInfo(), id);
        return node->value;
    }
    // Fields take no NestLevel of their own: one field can contain another only through a chunk,
    // and ReadChunk counts that level.
    v3d_CUtilQlmFieldPtr field = new v3d_CUtilQlmField;
    ReadFieldContent(*field);
    m_fields.Insert(id, field);
    return field;
}

void v3d_CCompSerCtxRead::ReadFieldContent(v3d_CUtilQlmField& field) {
    field.m_Info = ReadStr();
    field.m_Name = ReadStr();
    const std::uint8_t countByte = v3d_UtilStreamReadU8(*m_stream);
    int counts[4];
    for (int kind = 0; kind < 4; ++kind) {
        // Two bits per kind, ints lowest, then floats, strings and chunks. For example 0x21 means
        // one int (bits 01), no floats, several strings (bits 10) and no chunks, so a single count
        // follows, the one for strings. If both bits are set, the low one wins and no count is
        // read.
        const int bits = (countByte >> (2 * kind)) & 3;
        counts[kind] = (bits & 1) != 0 ? 1 : (bits & 2) != 0 ? ReadCount(GetInfo(), kMinValueBytes[kind]) : 0;
    }
    // All counts precede the first value in the stream, so the four arrays are sized before any of
    // them is filled.
    field.m_Ints.SetCount(counts[0]);
    field.m_Floats.SetCount(counts[1]);
    field.m_Strs.SetCount(counts[2]);
    field.m_Chunks.SetCount(counts[3]);
    for (int& value : field.m_Ints) value = static_cast<int>(v3d_UtilStreamReadU32BE(*m_stream));
    for (float& value : field.m_Floats) value = v3d_UtilStreamReadF32BE(*m_stream);
    for (v3d_CUtilStr& s : field.m_Strs) s = ReadStr();
    // Can come back to ReadField while this field's map entry is still null, which is how a field
    // nested inside itself is caught.
    for (v3d_CUtilQlmChunkPtr& chunk : field.m_Chunks) chunk = ReadChunk();
}

bool v3d_CCompSerCtxRead::IsIdKnown(const v3d_CUtilStr&, int id) {
    return id == 0 || m_objs.Contains(id);
}

v3d_CCompObj* v3d_CCompSerCtxRead::GetObjById(const v3d_CUtilStr& info, int id) {
    if (id == 0) return nullptr;
    const v3d_CUtilPtr<v3d_CCompObj>* found = m_objs.FindValue(id);
    if (found == nullptr) v3d_CompSerThrow(kUnknownId, info, id);
    return found->Get();
}

void v3d_CCompSerCtxRead::RegisterObjId(const v3d_CUtilStr& info, int id, v3d_CCompObj* object) {
    if (object == nullptr) return;
    // Insert returns true when the id already had an object. The map holds the object counted,
    // which keeps it alive for later references by id.
    if (m_objs.Insert(id, object)) v3d_CompSerThrow(kRegisterTwice, info, id);
}

bool v3d_CCompSerCtxRead::ReadStrongTag(const v3d_CUtilStr& info) {
    const std::uint8_t tag = v3d_UtilStreamReadU8(*m_stream);
    if (tag == v3d_CompSerMark::Content) return true;
    if (tag != v3d_CompSerMark::NoContent) v3d_CompSerThrowStrongTag(info);
    return false;
}

// Shared with code outside this file, so that content announced for a null object gives the same
// error as a bad tag byte.
void v3d_CompSerThrowStrongTag(const v3d_CUtilStr& info) {
    v3d_CompSerThrow(kStrongTag, info);
}
