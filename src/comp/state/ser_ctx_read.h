/// The read half of the serialization context: rebuilds a graph of components from a stream.
///
/// The owner constructs it over the stream with the factory that re-creates objects (the factory
/// dispatcher) and, optionally, a shared-string set through which every string read is pooled (texts
/// the set does not hold yet are added and stay there). It registers the same known objects in the
/// same order as the writer did, reads the graph through the same helpers in the same order, and
/// reads `GetObjCount` for its report. Objects created while reading are held by the context until it
/// dies. Every error ends the load by a thrown `v3d_CCompSerError`; creation errors of the factory and
/// wrong classes are thrown as their own messages, because creation runs without a handler.
#pragma once

#include "comp/core/factory.h"
#include "comp/state/ser_ctx.h"
#include "util/cont/map.h"
#include "util/cont/set.h"

class v3d_CCompSerCtxRead final : public v3d_CCompSerCtx {
public:
    v3d_CCompSerCtxRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, int versionId, v3d_CUtilStream* stream,
                        v3d_CUtilSet<v3d_CUtilStr>* strings, v3d_CCompFactory* factory);
    ~v3d_CCompSerCtxRead() override;

    v3d_CCompFactory* GetFactory() const override { return m_factory.Get(); }
    bool IsWriting() const override { return false; }

    void ReadReserved() override {}
    v3d_CUtilStream* GetReadStream() override { return m_stream.Get(); }
    void ReadMarker(const v3d_CUtilStr& info, std::uint8_t byte) override;
    void ReadMarkerStr(const v3d_CUtilStr& info, const v3d_CUtilStr& text) override;
    int ReadId() override;
    int ReadCount(const v3d_CUtilStr& info, int minBytesEach) override;
    v3d_CUtilStr ReadStr() override;
    v3d_CUtilQlmChunkPtr ReadChunk() override;
    v3d_CUtilQlmFieldPtr ReadField() override;
    bool IsIdKnown(const v3d_CUtilStr& info, int id) override;
    v3d_CCompObj* GetObjById(const v3d_CUtilStr& info, int id) override;
    void RegisterObjId(const v3d_CUtilStr& info, int id, v3d_CCompObj* object) override;
    bool ReadStrongTag(const v3d_CUtilStr& info) override;

    /// The number of objects registered.
    int GetObjCount() const noexcept { return m_objs.GetCount(); }

private:
    void ReadFieldContent(v3d_CUtilQlmField& field);

    v3d_CUtilPtr<v3d_CUtilStream> m_stream;
    v3d_CUtilPtr<v3d_CUtilSet<v3d_CUtilStr>> m_strings;
    v3d_CUtilPtr<v3d_CCompFactory> m_factory;
    v3d_CUtilMap<int, v3d_CUtilStr> m_strs;
    // A null entry marks a chunk or field whose content is still being read, so that a reference to
    // it from inside itself is an error rather than a second copy.
    v3d_CUtilMap<int, v3d_CUtilQlmChunkPtr> m_chunks;
    v3d_CUtilMap<int, v3d_CUtilQlmFieldPtr> m_fields;
    v3d_CUtilMap<int, v3d_CUtilPtr<v3d_CCompObj>> m_objs;
};
