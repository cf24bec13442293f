/*
 * Supplies throwing defaults for the read and write operations, so that a derived context
 * overrides just the half it supports and a call to the other half ends in ThrowIllegal. It also
 * keeps the state that both directions share: the objects attached to other objects, and two
 * nesting counters that NestLevel raises on entry and lowers at scope exit. The virtual IsWriting
 * picks the wording of an error at the moment it is thrown.
 */
#include "comp/state/ser_ctx.h"

namespace {

constexpr v3d_UtilMsgDef kWriteIllegal{
    "comp/state/comp_ser.write_illegal_operation",
    "[0:]Serialization write: Consistency error: Illegal serialization operation called during write."};
constexpr v3d_UtilMsgDef kReadIllegal{
    "comp/state/comp_ser.read_illegal_operation",
    "[0:]Serialization read: Consistency error: Illegal serialization operation called during read."};

constexpr v3d_UtilMsgDef kReadTooDeep{"comp/state/comp_ser.read_too_deep",
                                      "[0:]Serialization read: Consistency error: Nesting deeper than [1] levels."};
constexpr v3d_UtilMsgDef kWriteTooDeep{"comp/state/comp_ser.write_too_deep",
                                       "[0:]Serialization write: Consistency error: Nesting deeper than [1] levels."};

}  // namespace

v3d_CCompSerCtx::v3d_CCompSerCtx(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, int versionId)
    : m_handler(handler), m_info(info), m_versionId(versionId) {}

v3d_CCompSerCtx::~v3d_CCompSerCtx() = default;

// The message names the direction of this context, not the operation: ReadId on a writing context
// reports the write error. Because this never returns, the defaults below that have a result type
// need no return statement.
void v3d_CCompSerCtx::ThrowIllegal() const {
    v3d_CompSerThrow(IsWriting() ? kWriteIllegal : kReadIllegal, m_info);
}

void v3d_CCompSerCtx::WriteReserved() {
    ThrowIllegal();
}
v3d_CUtilStream* v3d_CCompSerCtx::GetWriteStream() {
    ThrowIllegal();
}
void v3d_CCompSerCtx::WriteMarker(const v3d_CUtilStr&, std::uint8_t) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::WriteMarkerStr(const v3d_CUtilStr&, const v3d_CUtilStr&) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::WriteId(int) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::WriteCount(const v3d_CUtilStr&, int) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::WriteStr(const v3d_CUtilStr&) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::WriteChunk(const v3d_CUtilQlmChunk*) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::WriteField(const v3d_CUtilQlmField*) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::MarkWritten(const v3d_CUtilStr&, v3d_CCompObj*) {
    ThrowIllegal();
}
bool v3d_CCompSerCtx::IsWritten(const v3d_CUtilStr&, v3d_CCompObj*) {
    ThrowIllegal();
}
bool v3d_CCompSerCtx::IsKnown(const v3d_CUtilStr&, v3d_CCompObj*) {
    ThrowIllegal();
}
int v3d_CCompSerCtx::GetObjId(const v3d_CUtilStr&, v3d_CCompObj*) {
    ThrowIllegal();
}
int v3d_CCompSerCtx::RegisterNewObj(const v3d_CUtilStr&, v3d_CCompObj*) {
    ThrowIllegal();
}
bool v3d_CCompSerCtx::BeginObj(const v3d_CUtilStr&, v3d_CCompObj*) {
    ThrowIllegal();
}
bool v3d_CCompSerCtx::MustWriteContent(const v3d_CUtilStr&, v3d_CCompObj*, bool) {
    ThrowIllegal();
}

void v3d_CCompSerCtx::ReadReserved() {
    ThrowIllegal();
}
v3d_CUtilStream* v3d_CCompSerCtx::GetReadStream() {
    ThrowIllegal();
}
void v3d_CCompSerCtx::ReadMarker(const v3d_CUtilStr&, std::uint8_t) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::ReadMarkerStr(const v3d_CUtilStr&, const v3d_CUtilStr&) {
    ThrowIllegal();
}
int v3d_CCompSerCtx::ReadId() {
    ThrowIllegal();
}
int v3d_CCompSerCtx::ReadCount(const v3d_CUtilStr&, int) {
    ThrowIllegal();
}
v3d_CUtilStr v3d_CCompSerCtx::ReadStr() {
    ThrowIllegal();
}
v3d_CUtilQlmChunkPtr v3d_CCompSerCtx::ReadChunk() {
    ThrowIllegal();
}
v3d_CUtilQlmFieldPtr v3d_CCompSerCtx::ReadField() {
    ThrowIllegal();
}
bool v3d_CCompSerCtx::IsIdKnown(const v3d_CUtilStr&, int) {
    ThrowIllegal();
}
v3d_CCompObj* v3d_CCompSerCtx::GetObjById(const v3d_CUtilStr&, int) {
    ThrowIllegal();
}
void v3d_CCompSerCtx::RegisterObjId(const v3d_CUtilStr&, int, v3d_CCompObj*) {
    ThrowIllegal();
}
bool v3d_CCompSerCtx::ReadStrongTag(const v3d_CUtilStr&) {
    ThrowIllegal();
}

void v3d_CCompSerCtx::SetObjData(v3d_CCompObj* key, v3d_CCompObj* value) {
    // The entry holds the key counted beside the value, so the key's address cannot pass to a new
    // object while the map still uses it. A second call with the same key replaces the earlier
    // value.
    m_objData.Insert(key, {key, value});
}

v3d_CCompObj* v3d_CCompSerCtx::GetObjData(v3d_CCompObj* key) const {
    const DataEntry* found = m_objData.FindValue(key);
    // Null stands both for a key without an entry and for a key attached to null.
    return found != nullptr ? found->value.Get() : nullptr;
}

// Objects and chunks have separate counters, so chunks inside a deeply nested object do not use up
// object levels.
v3d_CCompSerCtx::NestLevel::NestLevel(v3d_CCompSerCtx& ctx, Kind kind)
    : m_depth(kind == Kind::Obj ? ctx.m_objDepth : ctx.m_chunkDepth) {
    const int limit = kind == Kind::Obj ? v3d_CompSerMaxObjDepth : v3d_CompSerMaxChunkDepth;
    // Tested before the increment: with a limit of 1000, depths 0 to 999 may enter and a 1001st
    // nested object throws. A constructor that throws runs no destructor, so the counter must
    // still be unchanged here or it would stay one too high.
    if (m_depth == limit) v3d_CompSerThrow(ctx.IsWriting() ? kWriteTooDeep : kReadTooDeep, ctx.GetInfo(), limit);
    ++m_depth;
}
