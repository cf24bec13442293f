/*
 * Finds, appends and replaces fields in chunk trees, checks field names and labels whole trees
 * with synthetic positions. The helpers that make a field share AppendField, which takes it from
 * the heap; a field made by a slab differs in how Destroy gives its memory back. Lookups run from
 * the front and stop at the first match, so a later field of the same name is not reachable by
 * name.
 */
#include "util/quilm/tree.h"

#include <cassert>

#include "util/base/str_buf.h"
#include "util/quilm/field_slab.h"

v3d_CUtilQlmChunk::v3d_CUtilQlmChunk() noexcept = default;
v3d_CUtilQlmChunk::~v3d_CUtilQlmChunk() = default;

v3d_CUtilQlmField* v3d_CUtilQlmChunk::FindField(std::string_view name) const noexcept {
    for (const v3d_CUtilQlmFieldPtr& field : m_Fields)
        if (field && field->m_Name.View() == name) return field.Get();
    return nullptr;
}

v3d_CUtilQlmField::v3d_CUtilQlmField() noexcept = default;
v3d_CUtilQlmField::~v3d_CUtilQlmField() = default;

void v3d_CUtilQlmField::Destroy() {
    if (m_block == nullptr) {
        v3d_CUtilPtrBase::Destroy();
        return;
    }
    // Copied out first, because the member is gone once the destructor has run.
    v3d_UtilQlmFieldBlock* const block = m_block;
    // As for every counted object, a pointer that the destructors take on the field and drop again
    // must not destroy it a second time.
    AddRef();
    // Only the destructor runs, without a delete: the memory belongs to the block, which is told
    // afterwards that this field's room is free.
    this->~v3d_CUtilQlmField();
    v3d_UtilQlmReleaseFieldBlock(block);
}

bool v3d_CUtilQlmChunkPtr::HasField(std::string_view name) const {
    assert(Get() != nullptr);
    return Get()->FindField(name) != nullptr;
}

v3d_CUtilQlmChunkPtr QlmChunk_New() {
    return v3d_CUtilQlmChunkPtr(new v3d_CUtilQlmChunk);
}

namespace {

// The raw pointer stays valid after the local counted pointer lets go, because the chunk's array
// holds a reference of its own. The chunk is not tested here; callers do that first.
v3d_CUtilQlmField* AppendField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name, const v3d_CUtilStr& info) {
    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Name = name;
    field->m_Info = info;
    chunk->m_Fields.PushBack(field);
    return field.Get();
}

}  // namespace

v3d_CUtilQlmField* QlmChunk_GetOrAddField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name) {
    assert(chunk != nullptr);
    if (v3d_CUtilQlmField* found = chunk->FindField(name)) return found;
    return AppendField(chunk, name, {});
}

v3d_CUtilQlmField* QlmChunk_GetOrAddField(v3d_CUtilQlmChunk* chunk, std::string_view name) {
    assert(chunk != nullptr);
    if (v3d_CUtilQlmField* found = chunk->FindField(name)) return found;
    // The counted string is made only when the lookup has failed, so finding an existing field
    // builds none.
    return AppendField(chunk, v3d_CUtilStr(name), {});
}

v3d_CUtilQlmField* QlmChunk_GetOrAddField(v3d_CUtilQlmChunk* chunk, const char* name) {
    // A null name is treated as the empty name, which can be found and appended like another.
    return QlmChunk_GetOrAddField(chunk, std::string_view(name != nullptr ? name : ""));
}

// The name and the info stay, so the field keeps its place in the chunk and is still found by
// name.
void QlmField_Clear(v3d_CUtilQlmField* field) {
    assert(field != nullptr);
    field->m_Ints.Reset();
    field->m_Floats.Reset();
    field->m_Strs.Reset();
    field->m_Chunks.Reset();
}

void QlmField_SetInt(v3d_CUtilQlmField* field, int value) {
    QlmField_Clear(field);
    field->m_Ints.PushBack(value);
}

void QlmField_SetFloat(v3d_CUtilQlmField* field, float value) {
    QlmField_Clear(field);
    field->m_Floats.PushBack(value);
}

void QlmField_SetChunk(v3d_CUtilQlmField* field, v3d_CUtilQlmChunkPtr chunk) {
    // The chunk may be one of the field's own, which clearing would release.
    QlmField_Clear(field);
    // Taken by value, the parameter keeps the chunk alive through the clearing. A null chunk is
    // stored too, as a null slot.
    field->m_Chunks.PushBack(std::move(chunk));
}

v3d_CUtilQlmField* v3d_UtilQlmAddIntField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name, int value,
                                          const v3d_CUtilStr& info) {
    if (chunk == nullptr) return nullptr;
    // There is no lookup: adding "a" twice gives two fields, and FindField goes on answering the
    // first.
    v3d_CUtilQlmField* field = AppendField(chunk, name, info);
    field->m_Ints.PushBack(value);
    return field;
}

v3d_CUtilQlmField* v3d_UtilQlmAddStrField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name, const v3d_CUtilStr& value,
                                          const v3d_CUtilStr& info) {
    if (chunk == nullptr) return nullptr;
    v3d_CUtilQlmField* field = AppendField(chunk, name, info);
    field->m_Strs.PushBack(value);
    return field;
}

v3d_CUtilQlmField* v3d_UtilQlmAddChunkField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name,
                                            v3d_CUtilQlmChunkPtr value, const v3d_CUtilStr& info) {
    if (chunk == nullptr) return nullptr;
    v3d_CUtilQlmField* field = AppendField(chunk, name, info);
    field->m_Chunks.PushBack(std::move(value));
    return field;
}

v3d_CUtilStr v3d_UtilQlmGetInfo(const v3d_CUtilQlmChunk* chunk) {
    return chunk != nullptr ? chunk->m_Info : v3d_CUtilStr();
}

v3d_CUtilStr v3d_UtilQlmGetInfo(const v3d_CUtilQlmField* field) {
    return field != nullptr ? field->m_Info : v3d_CUtilStr();
}

namespace {

// Plain range tests keep the answer independent of the locale, and bytes of 0x80 and above fail
// them whether char is signed or not.
bool IsNameStart(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c) noexcept {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

}  // namespace

bool v3d_UtilQlmIsValidName(const char* name) noexcept {
    return name != nullptr && v3d_UtilQlmIsValidName(std::string_view(name));
}

bool v3d_UtilQlmIsValidName(std::string_view name) noexcept {
    // The empty test has to come first, as front() needs a character. "_a1" passes, "1a" fails
    // here and "a-b" fails in the loop.
    if (name.empty() || !IsNameStart(name.front())) return false;
    for (char c : name.substr(1))
        if (!IsNameChar(c)) return false;
    return true;
}

namespace {

// Labels one chunk and everything below it. The nesting of a tree in memory is bounded by its readers,
// so plain recursion serves here.
void LabelChunk(v3d_CUtilQlmChunk& chunk, v3d_CUtilStrBuf& label, bool dotted) {
    // All levels share one label buffer: each appends its part and cuts back to the length it
    // found. With the path "p", root field 2 gets "p|@2"; its only sub-chunk gets the same label
    // and that chunk's field 0 gets "p|@2.0". With two sub-chunks, the second is "p|@2[1]" and its
    // field 0 "p|@2[1].0".
    chunk.m_Info = v3d_CUtilStr(label);
    const int chunkLength = label.GetLength();
    for (int i = 0; i < chunk.m_Fields.GetCount(); ++i) {
        v3d_CUtilQlmField* field = chunk.m_Fields.GetAt(i);
        if (field == nullptr) continue;
        if (dotted) label.AppendChar('.');
        label.AppendInt(i);
        field->m_Info = v3d_CUtilStr(label);
        const int fieldLength = label.GetLength();
        // Null slots count here, so a lone sub-chunk behind a null slot is still labelled "[1]".
        const int subCount = field->m_Chunks.GetCount();
        for (int j = 0; j < subCount; ++j) {
            v3d_CUtilQlmChunk* sub = field->m_Chunks.GetAt(j);
            if (sub == nullptr) continue;
            if (subCount > 1) {
                label.AppendChar('[');
                label.AppendInt(j);
                label.AppendChar(']');
            }
            LabelChunk(*sub, label, true);
            // Drops the index in brackets and whatever the sub-chunk left, so the next one starts
            // from the field's label again.
            label.Truncate(fieldLength);
        }
        label.Truncate(chunkLength);
    }
}

}  // namespace

void v3d_UtilQlmSetInfoTree(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path) {
    if (chunk == nullptr) return;
    v3d_CUtilStrBuf label(path);
    if (!path.IsEmpty()) label.Append("|@");
    // No dot at the top level, where the first index directly follows the "@" or starts the label.
    LabelChunk(*chunk, label, false);
    // The walk has labelled the root "path|@" like any chunk; the bare path replaces that at the
    // end.
    chunk->m_Info = path;
}
