/// The write half of the serialization context: stores a graph of components into a stream.
///
/// The owner constructs it over the stream, registers the objects that both sides know beforehand
/// (`v3d_CompSerKnownObj`, comp/state/ser_helpers.h), writes the graph through the helpers, calls
/// `CheckDone` once, and reads `GetObjCount` for its report. Every object the context meets is given
/// an id and held counted until the context dies; objects must therefore be heap objects held by
/// counted pointers. Errors are thrown as `v3d_CCompSerError`.
#pragma once

#include "comp/state/ser_ctx.h"
#include "util/cont/array.h"
#include "util/cont/map.h"

class v3d_CCompSerCtxWrite final : public v3d_CCompSerCtx {
public:
    v3d_CCompSerCtxWrite(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, int versionId,
                         v3d_CUtilStream* stream);
    ~v3d_CCompSerCtxWrite() override;

    bool IsWriting() const override { return true; }

    void WriteReserved() override {}
    v3d_CUtilStream* GetWriteStream() override { return m_stream.Get(); }
    void WriteMarker(const v3d_CUtilStr& info, std::uint8_t byte) override;
    void WriteMarkerStr(const v3d_CUtilStr& info, const v3d_CUtilStr& text) override;
    void WriteId(int id) override;
    void WriteCount(const v3d_CUtilStr& info, int count) override;
    void WriteStr(const v3d_CUtilStr& s) override;
    void WriteChunk(const v3d_CUtilQlmChunk* chunk) override;
    void WriteField(const v3d_CUtilQlmField* field) override;
    void MarkWritten(const v3d_CUtilStr& info, v3d_CCompObj* object) override;
    bool IsWritten(const v3d_CUtilStr& info, v3d_CCompObj* object) override;
    bool IsKnown(const v3d_CUtilStr& info, v3d_CCompObj* object) override;
    int GetObjId(const v3d_CUtilStr& info, v3d_CCompObj* object) override;
    int RegisterNewObj(const v3d_CUtilStr& info, v3d_CCompObj* object) override;
    bool BeginObj(const v3d_CUtilStr& info, v3d_CCompObj* object) override;
    bool MustWriteContent(const v3d_CUtilStr& info, v3d_CCompObj* object, bool strong) override;

    /// Reports, through the handler, each registered object whose content was never written, with the
    /// info given when it was registered; after any report throws the abort error.
    void CheckDone();
    /// The number of objects registered.
    int GetObjCount() const noexcept { return m_registered.GetCount(); }

private:
    /// The next id of a table with count entries; an error past the largest positive 32-bit id.
    int NextId(int count, const v3d_UtilMsgDef& tooLarge) const;
    void WriteFieldContent(const v3d_CUtilQlmField& field);

    struct Registration {
        v3d_CUtilPtr<v3d_CCompObj> object;
        v3d_CUtilStr info;
    };
    template <class T>
    struct Entry {
        v3d_CUtilPtr<T> held;
        int id;
    };

    v3d_CUtilPtr<v3d_CUtilStream> m_stream;
    v3d_CUtilMap<v3d_CUtilStr, int> m_strIds;
    // Chunks, fields and objects are matched by identity; the maps are keyed by address so that a
    // lookup never counts the object, and each entry holds its object counted.
    v3d_CUtilMap<const v3d_CUtilQlmChunk*, Entry<v3d_CUtilQlmChunk>> m_chunkIds;
    v3d_CUtilMap<const v3d_CUtilQlmField*, Entry<v3d_CUtilQlmField>> m_fieldIds;
    v3d_CUtilMap<const v3d_CCompObj*, int> m_objIds;
    v3d_CUtilArray<Registration> m_registered;
    v3d_CUtilMap<const v3d_CCompObj*, v3d_CUtilPtr<v3d_CCompObj>> m_written;
};
