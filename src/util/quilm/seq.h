/// Sequential Quilm reading and writing: a cursor over a chunk's fields and each field's values, and
/// the two tree walks that connect it with the data tree.
///
/// Both interfaces are counted objects (count 0 at birth) held through counted pointers. The base
/// keeps the message handler (counted, may be null) and the info text that the creator gives, which
/// implementations use as argument 0 of their reports.
///
/// Calling contract, both directions: a chunk is a sequence of fields; `BeginField` enters one and
/// `EndField` leaves it; values are read or written only inside a field. `BeginChunk`, inside a field,
/// enters the field's next sub-chunk outside any field; `EndChunk`, outside any field, returns to the
/// field that holds the chunk. The root chunk is never begun or ended. Inside a field the values come
/// in the fixed order ints, floats, strings, chunks: a writer refuses a value of an earlier kind after
/// one of a later kind; a reader may leave values unread, and reading a later kind skips what is left
/// of the earlier ones for good, as `EndField` skips the rest of the field. The `GetRemain` counts say
/// how many fields or values are left and are never negative. `Finish` once at the end.
///
/// Misuse and exhausted values are reported to the handler by each implementation; afterwards the
/// operation has no effect or gives 0, 0.0 or the empty string, and the cursor stays usable.
///
/// Implementations that override one `BeginField` or one array read bring the base's other overloads
/// back into scope with `using`.
#pragma once

#include <span>

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CUtilQlmSeqWrite : public v3d_CUtilPtrBase {
public:
    v3d_CUtilQlmSeqWrite(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info);
    ~v3d_CUtilQlmSeqWrite() override;

    /// No reference is added.
    virtual v3d_CUtilMsgHandler* GetMsgHandler();
    virtual v3d_CUtilStr GetInfo();

    /// Passes the string's text to the other form.
    virtual void BeginField(const v3d_CUtilStr& name);
    virtual void BeginField(const char* name) = 0;
    virtual void EndField() = 0;
    /// The tree field that the values that follow come from.
    virtual void SetFieldSource(const v3d_CUtilQlmField* field) = 0;
    virtual void WriteInt(int value) = 0;
    virtual void WriteFloat(float value) = 0;
    virtual void WriteStr(const v3d_CUtilStr& value) = 0;
    virtual void BeginChunk() = 0;
    virtual void EndChunk() = 0;
    /// `BeginField`, the one write, `EndField`.
    virtual void WriteIntField(const char* name, int value);
    virtual void WriteFloatField(const char* name, float value);
    virtual void WriteStrField(const char* name, const v3d_CUtilStr& value);
    /// Ends the writing; `FinishAndClose` then closes the target stream.
    virtual void Finish() = 0;
    virtual void FinishAndClose() = 0;

protected:
    v3d_CUtilMsgHandler* Handler() const noexcept { return m_handler.Get(); }
    const v3d_CUtilStr& Info() const noexcept { return m_info; }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
};

class v3d_CUtilQlmSeqRead : public v3d_CUtilPtrBase {
public:
    v3d_CUtilQlmSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info);
    ~v3d_CUtilQlmSeqRead() override;

    /// No reference is added.
    virtual v3d_CUtilMsgHandler* GetMsgHandler();
    virtual v3d_CUtilStr GetInfo();

    /// Fields of the current chunk not yet begun.
    virtual int GetRemainField() = 0;
    virtual bool HasRemainField() = 0;
    bool HasField() { return HasRemainField(); }
    /// The next field becomes the current one; answers its name (empty when none was left).
    virtual v3d_CUtilStr BeginField() = 0;
    /// Skips whatever is left of the field.
    virtual void EndField() = 0;
    /// The source position of the current field or chunk, for reports.
    virtual v3d_CUtilStr GetCurInfo() = 0;

    /// Values of that kind of the current field not yet read.
    virtual int GetRemainInt() = 0;
    virtual int GetRemainFloat() = 0;
    virtual int GetRemainStr() = 0;
    virtual int GetRemainChunk() = 0;

    virtual int ReadInt() = 0;
    virtual float ReadFloat() = 0;
    /// The next n values into out[0..n-1]; n must not be negative.
    virtual void ReadIntArray(int* out, int n) = 0;
    virtual void ReadFloatArray(float* out, int n) = 0;
    void ReadIntArray(std::span<int> out) { ReadIntArray(out.data(), static_cast<int>(out.size())); }
    void ReadFloatArray(std::span<float> out) { ReadFloatArray(out.data(), static_cast<int>(out.size())); }
    virtual v3d_CUtilStr ReadStr() = 0;

    /// Begins the next field and reads it into field, which must be new and empty: its name, its
    /// info (`GetCurInfo`) and every int, float and string, and one null slot for each sub-chunk
    /// left. The field stays open for its sub-chunks. The same calls and reports as doing it by hand
    /// (`BeginField`, `GetCurInfo`, then each kind's count and values); a reader may do it in one go.
    virtual void ReadWholeField(v3d_CUtilQlmField& field);

    /// Enters the field's next sub-chunk, outside any field.
    virtual void BeginChunk() = 0;
    /// Leaves it, skipping its unread fields, back into the field that holds it.
    virtual void EndChunk() = 0;
    /// Ends the reading; `FinishAndClose` then closes the stream.
    virtual void Finish() = 0;
    virtual void FinishAndClose() = 0;

protected:
    v3d_CUtilMsgHandler* Handler() const noexcept { return m_handler.Get(); }
    const v3d_CUtilStr& Info() const noexcept { return m_info; }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
};

/// Writes the chunk's fields through the writer, null field slots skipped, each field's values in
/// kind order and a null sub-chunk slot as an empty chunk; a null chunk writes nothing. The walk keeps
/// its own stack, so nesting depth costs no machine stack.
void v3d_UtilQlmWriteTreeSeq(v3d_CUtilQlmSeqWrite& writer, const v3d_CUtilQlmChunk* chunk);

/// How deep the reading walk follows sub-chunks below the root.
inline constexpr int v3d_UtilQlmMaxDepth = 1000;

/// Builds a new chunk from the reader's current position: names, values, their order and the infos
/// the reader gives (`GetCurInfo`). Also after reports the chunk holds what the reader yielded. A
/// reader that nests more than `v3d_UtilQlmMaxDepth` chunks is reported once ("too_deep") and read no
/// further: the walk closes what it opened, and what was read so far is the result.
void v3d_UtilQlmReadTreeSeq(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilQlmSeqRead& reader);
v3d_CUtilQlmChunkPtr v3d_UtilQlmReadTreeSeq(v3d_CUtilQlmSeqRead& reader);
