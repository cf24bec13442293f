/*
 * Holds the bookkeeping around the driver's vertex and index buffers: rotating dynamic buffers,
 * logging when buffer objects come and go, and sharing vertex buffers between records of the same
 * static data. For sharing, a key is first made from a draw record, which fails if the data may
 * change. The cache keeps its entries sorted by one comparison of such keys, so lookup and
 * insertion use the same binary search. Pruning drops the buffers that nothing else holds.
 */
#include "drv/d3d/buf_obj.h"

#include <algorithm>
#include <string>

using namespace platform::gpu;

namespace {

template <class T>
int Compare(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

/// Pointers are ordered by address, as the cache only needs some fixed order.
int ComparePtr(const void* a, const void* b) {
    // Compared as integers because < on pointers into unrelated objects has no specified result.
    return Compare(reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b));
}

// The first differing field decides, and 0 means that all compared fields are equal. Two streams
// of one source still differ if their data pointers do.
int CompareStream(const v3d_CDrvGfxStream& a, const v3d_CDrvGfxStream& b) {
    if (const int c = ComparePtr(a.source, b.source)) return c;
    if (const int c = ComparePtr(a.data, b.data)) return c;
    for (int i = 0; i < 2; ++i)
        if (const int c = Compare(a.sourceKey[i], b.sourceKey[i])) return c;
    if (const int c = Compare(int(a.type), int(b.type))) return c;
    if (const int c = Compare(a.stride, b.stride)) return c;
    if (const int c = Compare(int(a.semantic), int(b.semantic))) return c;
    return Compare(a.setIndex, b.setIndex);
}

void LogCreation(v3d_CUtilMsgHandler* handler, const v3d_UtilMsgDef& def, const void* object, const char* name,
                 const char* label) {
    if (handler != nullptr) v3d_UtilMsgInfo(handler, def, "", v3d_DrvD3dAddrText(object), name, label);
}

}  // namespace

v3d_CUtilStr v3d_DrvD3dAddrText(const void* object) {
    return v3d_CUtilStr(std::to_string(reinterpret_cast<std::uintptr_t>(object)).c_str());
}

void v3d_CDrvD3dDynBufs::Next(DWORD usage, D3DFORMAT format, v3d_CDrvD3dDynVertexBuf*& vb,
                              v3d_CDrvD3dDynIndexBuf*& ib) {
    const int set = (usage & D3DUSAGE_SOFTWAREPROCESSING) != 0 ? 1 : 0;
    // The turn flips before the pick, so two calls in a row for the same set get different vertex
    // buffers. The 16- and 32-bit index buffers each keep their own turn.
    vertexTurn[set] ^= 1;
    vb = &vertices[set][vertexTurn[set]];
    if (format == D3DFMT_INDEX32) {
        index32Turn[set] ^= 1;
        ib = &indices32[set][index32Turn[set]];
    } else {
        index16Turn[set] ^= 1;
        ib = &indices16[set][index16Turn[set]];
    }
}

v3d_CDrvD3dVertexBufObj::v3d_CDrvD3dVertexBufObj(v3d_CUtilMsgHandler* handler, const char* name, const char* label)
    : m_handler(handler) {
    names[0] = name != nullptr ? name : "";
    names[1] = label != nullptr ? label : "";
    LogCreation(handler, kDrvD3dVertBufCreate, this, names[0].GetChars(), names[1].GetChars());
}

v3d_CDrvD3dVertexBufObj::~v3d_CDrvD3dVertexBufObj() {
    // The address is written as at creation, so the two messages can be matched.
    if (m_handler != nullptr) v3d_UtilMsgInfo(m_handler, kDrvD3dVertBufDestroy, "", v3d_DrvD3dAddrText(this));
}

v3d_CDrvD3dIndexBufObj::v3d_CDrvD3dIndexBufObj(v3d_CUtilMsgHandler* handler, const char* name, const char* label)
    : m_handler(handler) {
    LogCreation(handler, kDrvD3dIdxBufCreate, this, name != nullptr ? name : "", label != nullptr ? label : "");
}

v3d_CDrvD3dIndexBufObj::~v3d_CDrvD3dIndexBufObj() {
    if (m_handler != nullptr) v3d_UtilMsgInfo(m_handler, kDrvD3dIdxBufDestroy, "", v3d_DrvD3dAddrText(this));
}

// Writes four runs one after another from Counts(): with three groups, vertices start at 0,
// indices at 3, prims at 6 and bones at 9. The copy checks no limit, so the runs together must not
// exceed four values per group.
void v3d_CDrvD3dIndexBufObj::SetGroupCounts(std::span<const int> vertices, std::span<const int> indices,
                                            std::span<const int> prims, std::span<const int> bones) {
    m_groupCount = int(vertices.size());
    m_groupCounts.assign(m_groupCount == 1 ? 0 : 4 * vertices.size(), 0);
    int* to = Counts();
    for (std::span<const int> run : {vertices, indices, prims, bones}) to = std::copy(run.begin(), run.end(), to);
}

// False means the vertex data cannot be shared, and out is then left untouched. A single stream
// with data but no source is enough, as its contents may change between draws.
bool v3d_CDrvD3dVertexBufKey::Of(const v3d_CDrvGfxDrawRec& rec, bool vertexProg, v3d_CDrvD3dVertexBufKey& out) {
    if (rec.source == nullptr) return false;
    for (const v3d_CDrvGfxStream& stream : rec.streams)
        if (stream.data != nullptr && stream.source == nullptr) return false;
    out.source = rec.source;
    out.sourceKey[0] = rec.sourceKey[0];
    out.sourceKey[1] = rec.sourceKey[1];
    out.vertexCount = rec.vertexArrayLength;
    out.streams = rec.streams;
    out.vertexProg = vertexProg;
    return true;
}

int v3d_DrvD3dCompareVertexBufKey(const v3d_CDrvD3dVertexBufKey& a, const v3d_CDrvD3dVertexBufKey& b) {
    if (const int c = ComparePtr(a.source, b.source)) return c;
    for (int i = 0; i < 2; ++i)
        if (const int c = Compare(a.sourceKey[i], b.sourceKey[i])) return c;
    // Comparing the counts first lets the loop index both lists by the same i.
    if (const int c = Compare(a.streams.size(), b.streams.size())) return c;
    for (std::size_t i = 0; i < a.streams.size(); ++i)
        if (const int c = CompareStream(a.streams[i], b.streams[i])) return c;
    if (const int c = Compare(a.vertexProg, b.vertexProg)) return c;
    return Compare(a.vertexCount, b.vertexCount);
}

// Puts the entry's own streams back where Add left the key's empty. The key refers to them, so it
// must not outlive the entry.
v3d_CDrvD3dVertexBufKey v3d_CDrvD3dVertexBufCache::Entry::Key() const {
    v3d_CDrvD3dVertexBufKey key = fields;
    key.streams = streams;
    return key;
}

// Gives the first entry not less than the key, or the size if there is none. This relies on
// m_entries staying sorted by the same comparison.
std::size_t v3d_CDrvD3dVertexBufCache::LowerBound(const v3d_CDrvD3dVertexBufKey& key) const {
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key, [](const Entry& e, const auto& k) {
        return v3d_DrvD3dCompareVertexBufKey(e.Key(), k) < 0;
    });
    return std::size_t(at - m_entries.begin());
}

v3d_CDrvD3dVertexBufObj* v3d_CDrvD3dVertexBufCache::Find(const v3d_CDrvD3dVertexBufKey& key) const {
    const std::size_t at = LowerBound(key);
    // The position found may hold a greater key, so equality is tested separately.
    if (at == m_entries.size() || v3d_DrvD3dCompareVertexBufKey(m_entries[at].Key(), key) != 0) return nullptr;
    return m_entries[at].obj.Get();
}

// Does not look for an equal key: a second one is inserted before the first, and Find then answers
// the newer object.
void v3d_CDrvD3dVertexBufCache::Add(const v3d_CDrvD3dVertexBufKey& key, v3d_CDrvD3dVertexBufObj* obj) {
    Entry entry;
    entry.fields = key;
    // The entry keeps its own streams: the record's are gone after the call.
    entry.fields.streams = {};
    entry.streams.assign(key.streams.begin(), key.streams.end());
    entry.obj = obj;
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(LowerBound(key)), std::move(entry));
}

void v3d_CDrvD3dVertexBufCache::Prune() {
    // A count of 1 is the cache's own reference. Erasing keeps the order of the rest, so the
    // binary search still works.
    std::erase_if(m_entries, [](const Entry& e) { return e.obj->GetRefCount() <= 1; });
}
