/// The Quilm data tree: chunks of named fields, each field holding ints, floats, strings and sub-chunks.
///
/// Every configuration, resource description and saved state of the engine is such a tree. A chunk is
/// an ordered list of fields; a field holds four separate value arrays, so values keep their order
/// within a kind but not across kinds. Several fields may share a name; nothing here removes or
/// reports duplicates, and names are not checked while a tree is built.
///
/// Ownership: chunks and fields are counted objects (count 0 at birth, destroyed when the last counted
/// pointer lets go, their memory freed through the hook table; the loaders make fields in blocks of
/// several, util/quilm/field_slab.h) and are shared freely: one sub-chunk may hang under several
/// fields and trees. A chunk embeds its field array and a field its value arrays, so whoever wants to
/// keep a chunk's fields alive holds the chunk. Nothing detects a cycle; nothing in the engine makes
/// one. Field slots and sub-chunk slots may be null (an access path that creates by index leaves
/// gaps); every walk passes over them.
///
/// Positions: `m_Info` carries where a chunk or field came from (a code location "path|line,col" for
/// text, the stream name for binary, synthetic "path|@2.0" labels after a relabelled binary store;
/// empty for what was built in code). Reports about a field use its info as argument 0.
///
/// Failure: building never fails but on exhaustion (`OutOfMem`); the helpers that require a chunk or
/// a field assert that it is not null. Not thread-safe: a tree belongs to one thread at a time.
#pragma once

#include <string_view>

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"

class v3d_CUtilQlmChunk;
class v3d_CUtilQlmField;
class v3d_CUtilQlmFieldSlab;
struct v3d_UtilQlmFieldBlock;

/// A counted pointer to a chunk, with the one question asked of a chunk through its pointer.
class v3d_CUtilQlmChunkPtr : public v3d_CUtilPtr<v3d_CUtilQlmChunk> {
public:
    using v3d_CUtilPtr<v3d_CUtilQlmChunk>::v3d_CUtilPtr;
    using v3d_CUtilPtr<v3d_CUtilQlmChunk>::operator=;
    v3d_CUtilQlmChunkPtr() noexcept = default;
    v3d_CUtilQlmChunkPtr(const v3d_CUtilPtr<v3d_CUtilQlmChunk>& other) noexcept  // same pointer
        : v3d_CUtilPtr<v3d_CUtilQlmChunk>(other) {}
    v3d_CUtilQlmChunkPtr(v3d_CUtilPtr<v3d_CUtilQlmChunk>&& other) noexcept  // same pointer
        : v3d_CUtilPtr<v3d_CUtilQlmChunk>(std::move(other)) {}

    /// True when a field of the chunk has this name (null slots passed over); the chunk must not be
    /// null. How readers of saved data test for an optional field before they take it.
    bool HasField(std::string_view name) const;
};

/// A counted pointer to a field.
class v3d_CUtilQlmFieldPtr : public v3d_CUtilPtr<v3d_CUtilQlmField> {
public:
    using v3d_CUtilPtr<v3d_CUtilQlmField>::v3d_CUtilPtr;
    using v3d_CUtilPtr<v3d_CUtilQlmField>::operator=;
    v3d_CUtilQlmFieldPtr() noexcept = default;
    v3d_CUtilQlmFieldPtr(const v3d_CUtilPtr<v3d_CUtilQlmField>& other) noexcept  // same pointer
        : v3d_CUtilPtr<v3d_CUtilQlmField>(other) {}
    v3d_CUtilQlmFieldPtr(v3d_CUtilPtr<v3d_CUtilQlmField>&& other) noexcept  // same pointer
        : v3d_CUtilPtr<v3d_CUtilQlmField>(std::move(other)) {}
};

/// A chunk's fields in order. `GetAt` answers null outside 0..count-1 instead of reading past the end.
class v3d_CUtilQlmFieldArray : public v3d_CUtilArray<v3d_CUtilQlmFieldPtr> {
public:
    v3d_CUtilQlmField* GetAt(int i) const noexcept { return IsValidIdx(i) ? GetData()[i].Get() : nullptr; }
    /// Releases every field and the block.
    void RemoveAll() { Reset(); }
};

/// A field's sub-chunks in order. `GetAt` answers null outside 0..count-1.
class v3d_CUtilQlmChunkArray : public v3d_CUtilArray<v3d_CUtilQlmChunkPtr> {
public:
    v3d_CUtilQlmChunk* GetAt(int i) const noexcept { return IsValidIdx(i) ? GetData()[i].Get() : nullptr; }
    void RemoveAll() { Reset(); }
};

class v3d_CUtilQlmChunk : public v3d_CUtilPtrBase {
public:
    v3d_CUtilQlmChunk() noexcept;
    v3d_CUtilQlmChunk(const v3d_CUtilQlmChunk&) = delete;
    v3d_CUtilQlmChunk& operator=(const v3d_CUtilQlmChunk&) = delete;
    ~v3d_CUtilQlmChunk() override;

    /// The first field of this name, in order, null slots passed over; null when there is none.
    v3d_CUtilQlmField* FindField(std::string_view name) const noexcept;

    v3d_CUtilStr m_Info;
    v3d_CUtilQlmFieldArray m_Fields;
};

class v3d_CUtilQlmField : public v3d_CUtilPtrBase {
public:
    v3d_CUtilQlmField() noexcept;
    v3d_CUtilQlmField(const v3d_CUtilQlmField&) = delete;
    v3d_CUtilQlmField& operator=(const v3d_CUtilQlmField&) = delete;
    ~v3d_CUtilQlmField() override;

    /// A field that a slab made (util/quilm/field_slab.h) gives its room back to the slab's block.
    void Destroy() override;

    v3d_CUtilStr m_Info;
    v3d_CUtilStr m_Name;
    v3d_CUtilArray<int> m_Ints;
    v3d_CUtilArray<float> m_Floats;
    v3d_CUtilArray<v3d_CUtilStr> m_Strs;
    v3d_CUtilQlmChunkArray m_Chunks;

private:
    friend class v3d_CUtilQlmFieldSlab;
    v3d_UtilQlmFieldBlock* m_block = nullptr;  // null for a field from the heap
};

/// The message type of every report of the Quilm code; it adds nothing to the message, and like every
/// message it is thrown and caught as a `v3d_CUtilMsg`.
class v3d_CUtilQlmError : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

/// Reports a `v3d_CUtilQlmError` made from the definition and its arguments as an error (thrown when
/// the handler is null).
template <class... A>
void v3d_UtilQlmReportError(v3d_CUtilMsgHandler* handler, const v3d_UtilMsgDef& def, const A&... args) {
    v3d_UtilMsgError(handler, v3d_CUtilQlmError(def, args...));
}

/// Element i, or the fallback outside 0..count-1.
template <class T>
T v3d_UtilQlmGetAt(const v3d_CUtilArray<T>& values, int i, const T& fallback) {
    return values.IsValidIdx(i) ? values.GetData()[i] : fallback;
}

// Building a tree in code. None of these checks a name.

/// A new empty chunk: no fields, empty info.
v3d_CUtilQlmChunkPtr QlmChunk_New();

/// The first field of that name (string equality; null slots passed over), or a new empty field with
/// that name and an empty info appended at the end. The chunk must not be null; the field stays owned
/// by the chunk.
v3d_CUtilQlmField* QlmChunk_GetOrAddField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name);
v3d_CUtilQlmField* QlmChunk_GetOrAddField(v3d_CUtilQlmChunk* chunk, std::string_view name);
v3d_CUtilQlmField* QlmChunk_GetOrAddField(v3d_CUtilQlmChunk* chunk, const char* name);

/// Empties the four value arrays (strings and sub-chunks released). The field must not be null.
void QlmField_Clear(v3d_CUtilQlmField* field);
/// Clears the field, then stores the one value. The field must not be null.
void QlmField_SetInt(v3d_CUtilQlmField* field, int value);
void QlmField_SetFloat(v3d_CUtilQlmField* field, float value);
/// The reference passed in moves into the field.
void QlmField_SetChunk(v3d_CUtilQlmField* field, v3d_CUtilQlmChunkPtr chunk);

/// Append a new field holding that one value with the given info, also when the chunk already has a
/// field of that name. A null chunk does nothing and answers null.
v3d_CUtilQlmField* v3d_UtilQlmAddIntField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name, int value,
                                          const v3d_CUtilStr& info = {});
v3d_CUtilQlmField* v3d_UtilQlmAddStrField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name, const v3d_CUtilStr& value,
                                          const v3d_CUtilStr& info = {});
v3d_CUtilQlmField* v3d_UtilQlmAddChunkField(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& name,
                                            v3d_CUtilQlmChunkPtr value, const v3d_CUtilStr& info = {});

/// A copy of the info; empty for null.
v3d_CUtilStr v3d_UtilQlmGetInfo(const v3d_CUtilQlmChunk* chunk);
v3d_CUtilStr v3d_UtilQlmGetInfo(const v3d_CUtilQlmField* field);

/// A name both stream writers accept: not empty, an ASCII letter or "_" first, then ASCII letters,
/// digits or "_". A null text is invalid.
bool v3d_UtilQlmIsValidName(const char* name) noexcept;
bool v3d_UtilQlmIsValidName(std::string_view name) noexcept;

/// Gives every chunk and field synthetic positions after the path, as a binary store with relabelling
/// leaves them: the root gets the path itself; its field i gets "path|@i"; a sub-chunk gets its field's
/// label, with "[j]" added when the field holds several; the fields below it add "." and their index.
/// Indexes count null slots, which are passed over. An empty path drops the "|@".
void v3d_UtilQlmSetInfoTree(v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path);
