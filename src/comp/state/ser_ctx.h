/// The component serialization context: one interface over the byte stream into which a graph of
/// components is stored (`v3d_CCompSerCtxWrite`) and from which an equal graph is rebuilt
/// (`v3d_CCompSerCtxRead`).
///
/// Components do not call most of these operations directly: their `Serialize` body uses the two-way
/// helpers of comp/state/ser_helpers.h. The stream holds elements framed by marker bytes; strings,
/// Quilm chunks and fields, and objects are written in full the first time and by id afterwards (one
/// id sequence per kind, 1, 2, 3, ... in order of first occurrence; 0 is the empty string or null).
/// Numbers are big-endian 32-bit, a bool one byte.
///
/// Each context implements its own half; an operation of the other half throws the context's
/// illegal-operation error. Every error is a `v3d_CCompSerError` and is thrown (the completeness
/// report of `CheckDone` alone goes to the handler first), which ends the store or load. A context
/// lives for one store or one load and holds everything it met (stream, handler, factory, strings,
/// chunks, fields, objects) counted until it is destroyed.
///
/// Data read from a stream is not trusted: a count below 0 or larger than the bytes left, chunks
/// nested deeper than any Quilm reader builds them, objects nested more than
/// `v3d_CompSerMaxObjDepth` levels, and content announced for a null object are errors.
#pragma once

#include <cstdint>

#include "comp/core/comp_obj.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/map.h"
#include "util/quilm/seq.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

class v3d_CCompFactory;

/// The type of every error of serialization; thrown and caught as its `v3d_CUtilMsg` part.
class v3d_CCompSerError : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

/// The bytes that frame the elements of a state stream.
namespace v3d_CompSerMark {
inline constexpr std::uint8_t NoContent = 0xB0;
inline constexpr std::uint8_t Content = 0xB1;
inline constexpr std::uint8_t Str = 0xC0;
inline constexpr std::uint8_t Chunk = 0xC1;
inline constexpr std::uint8_t Field = 0xC2;
inline constexpr std::uint8_t SubObjBegin = 0xC3;
inline constexpr std::uint8_t SubObjEnd = 0xC4;
inline constexpr std::uint8_t ObjBegin = 0xC5;
inline constexpr std::uint8_t ObjEnd = 0xC6;
}  // namespace v3d_CompSerMark

/// Objects may nest this many levels (the first object is level 1).
inline constexpr int v3d_CompSerMaxObjDepth = 1000;
/// Chunks may nest as deep as the Quilm readers build them: the root and the levels below it.
inline constexpr int v3d_CompSerMaxChunkDepth = v3d_UtilQlmMaxDepth + 2;

class v3d_CCompSerCtx : public v3d_CUtilPtrBase {
public:
    v3d_CCompSerCtx(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, int versionId);
    v3d_CCompSerCtx(const v3d_CCompSerCtx&) = delete;
    v3d_CCompSerCtx& operator=(const v3d_CCompSerCtx&) = delete;
    ~v3d_CCompSerCtx() override;

    v3d_CUtilMsgHandler* GetMsgHandler() const noexcept { return m_handler.Get(); }
    v3d_CUtilStr GetInfo() const { return m_info; }
    int GetVersionId() const noexcept { return m_versionId; }
    /// The factory that re-creates objects while reading; null when writing.
    virtual v3d_CCompFactory* GetFactory() const { return nullptr; }
    virtual bool IsWriting() const = 0;

    // The write half.

    virtual void WriteReserved();
    virtual v3d_CUtilStream* GetWriteStream();
    virtual void WriteMarker(const v3d_CUtilStr& info, std::uint8_t byte);
    /// The text's bytes, without terminator or length.
    virtual void WriteMarkerStr(const v3d_CUtilStr& info, const v3d_CUtilStr& text);
    virtual void WriteId(int id);
    /// A 32-bit count, read back by `ReadCount`.
    virtual void WriteCount(const v3d_CUtilStr& info, int count);
    virtual void WriteStr(const v3d_CUtilStr& s);
    virtual void WriteChunk(const v3d_CUtilQlmChunk* chunk);
    virtual void WriteField(const v3d_CUtilQlmField* field);
    virtual void MarkWritten(const v3d_CUtilStr& info, v3d_CCompObj* object);
    /// True for null.
    virtual bool IsWritten(const v3d_CUtilStr& info, v3d_CCompObj* object);
    /// Whether the object has an id; true for null.
    virtual bool IsKnown(const v3d_CUtilStr& info, v3d_CCompObj* object);
    /// 0 for null; an error for an object without id.
    virtual int GetObjId(const v3d_CUtilStr& info, v3d_CCompObj* object);
    /// Gives the object the next id; info is remembered for the completeness report.
    virtual int RegisterNewObj(const v3d_CUtilStr& info, v3d_CCompObj* object);
    /// Writes the object's id, registering it first when it has none; true when it was registered now.
    virtual bool BeginObj(const v3d_CUtilStr& info, v3d_CCompObj* object);
    /// Writes the tag byte; true when the content must follow (a strong reference to a non-null
    /// object whose content is not written yet).
    virtual bool MustWriteContent(const v3d_CUtilStr& info, v3d_CCompObj* object, bool strong);

    // The read half.

    virtual void ReadReserved();
    virtual v3d_CUtilStream* GetReadStream();
    /// An error unless the next byte is the marker.
    virtual void ReadMarker(const v3d_CUtilStr& info, std::uint8_t byte);
    virtual void ReadMarkerStr(const v3d_CUtilStr& info, const v3d_CUtilStr& text);
    virtual int ReadId();
    /// A count of elements of at least minBytesEach bytes each; an error when it is negative or the
    /// elements cannot fit the bytes left in the stream.
    virtual int ReadCount(const v3d_CUtilStr& info, int minBytesEach);
    virtual v3d_CUtilStr ReadStr();
    virtual v3d_CUtilQlmChunkPtr ReadChunk();
    virtual v3d_CUtilQlmFieldPtr ReadField();
    /// True when the id has an object; true for 0.
    virtual bool IsIdKnown(const v3d_CUtilStr& info, int id);
    /// Null for 0; an error when the id has no object.
    virtual v3d_CCompObj* GetObjById(const v3d_CUtilStr& info, int id);
    /// A null object records nothing; an id that has an object is replaced and reported as an error.
    virtual void RegisterObjId(const v3d_CUtilStr& info, int id, v3d_CCompObj* object);
    /// True for the content tag, false for the no-content tag, an error for any other byte.
    virtual bool ReadStrongTag(const v3d_CUtilStr& info);

    // Both halves.

    /// Attaches a helper object to another for the length of this store or load (both held counted).
    void SetObjData(v3d_CCompObj* key, v3d_CCompObj* value);
    v3d_CCompObj* GetObjData(v3d_CCompObj* key) const;

    /// Counts one level of object or chunk nesting for as long as it lives; entering a level beyond
    /// the limit is an error.
    class NestLevel {
    public:
        enum class Kind { Obj, Chunk };
        NestLevel(v3d_CCompSerCtx& ctx, Kind kind);
        NestLevel(const NestLevel&) = delete;
        NestLevel& operator=(const NestLevel&) = delete;
        ~NestLevel() { --m_depth; }

    private:
        int& m_depth;
    };

protected:
    /// Throws this context's illegal-operation error.
    [[noreturn]] void ThrowIllegal() const;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    int m_versionId;
    struct DataEntry {
        v3d_CUtilPtr<v3d_CCompObj> key;
        v3d_CUtilPtr<v3d_CCompObj> value;
    };
    // Keyed by address, so that looking an object up never counts it.
    v3d_CUtilMap<const v3d_CCompObj*, DataEntry> m_objData;
    int m_objDepth = 0;
    int m_chunkDepth = 0;
};

/// Throws "comp/state/comp_ser.read_strong_tag": a tag byte that is neither tag, or content announced
/// for a null object.
[[noreturn]] void v3d_CompSerThrowStrongTag(const v3d_CUtilStr& info);

/// Throws a `v3d_CCompSerError` made from the definition and arguments.
template <class... A>
[[noreturn]] void v3d_CompSerThrow(const v3d_UtilMsgDef& def, const A&... args) {
    v3d_UtilMsgThrow(v3d_CCompSerError(def, args...));
}
