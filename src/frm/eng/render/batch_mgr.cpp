/*
 * Finds or builds driver batches by comparing descriptions of draws. GetBatch condenses a draw
 * record into a description, searches an ordered set with it and asks the driver for a batch only
 * on a miss. Manager and batch objects hold plain pointers to each other, so whichever is
 * destroyed first has to unhook itself from the other.
 */
#include "frm/eng/render/batch_mgr.h"

#include <functional>
#include <utility>

namespace {

template <class T>
int Order(const T& a, const T& b) {
    if constexpr (std::is_pointer_v<T>) {
        // The built-in < gives no dependable order for pointers into unrelated objects; std::less
        // does, and the set needs a strict total order.
        return std::less<T>()(a, b) ? -1 : std::less<T>()(b, a) ? 1 : 0;
    } else {
        return a < b ? -1 : b < a ? 1 : 0;
    }
}

// The first non-zero order of the pairs, in the order given.
template <class... T>
int Lexical(const std::pair<T, T>&... pairs) {
    // Once result is non-zero the later pairs leave it alone: (3,3), (1,2), (9,4) gives 0, then
    // -1, and stays -1.
    int result = 0;
    ((result = result != 0 ? result : Order(pairs.first, pairs.second)), ...);
    return result;
}

}  // namespace

v3d_CEngUtilGfxBatchDesc v3d_CEngUtilGfxBatchDesc::Of(const v3d_CEngGfxEnv* owner, const v3d_CDrvGfxDrawRec& rec) {
    v3d_CEngUtilGfxBatchDesc d;
    d.owner = owner;
    d.progId = rec.progId;
    // The record only borrows its streams, so their identifying fields are copied and the
    // description can outlive the draw.
    d.streams.reserve(rec.streams.size());
    for (const v3d_CDrvGfxStream& s : rec.streams)
        d.streams.push_back({s.source, {s.sourceKey[0], s.sourceKey[1]}, s.semantic, s.setIndex});
    d.source = rec.source;
    d.sourceKey[0] = rec.sourceKey[0];
    d.sourceKey[1] = rec.sourceKey[1];
    d.ranges[0] = rec.vertexRange;
    d.ranges[1] = rec.indexRange;
    d.ranges[2] = rec.paletteRange;
    d.ranges[3] = rec.subDraws;
    return d;
}

int v3d_CEngUtilGfxBatchDesc::Compare(const v3d_CEngUtilGfxBatchDesc& o) const noexcept {
    // The stream counts are compared before any stream, so the loop below can index both vectors
    // with the same i.
    int r =
        Lexical(std::pair(owner, o.owner), std::pair(progId, o.progId), std::pair(streams.size(), o.streams.size()));
    for (std::size_t i = 0; r == 0 && i < streams.size(); ++i) {
        const Stream& a = streams[i];
        const Stream& b = o.streams[i];
        r = Lexical(std::pair(a.source, b.source), std::pair(a.sourceKey[0], b.sourceKey[0]),
                    std::pair(a.sourceKey[1], b.sourceKey[1]), std::pair(int(a.semantic), int(b.semantic)),
                    std::pair(a.setIndex, b.setIndex));
    }
    if (r != 0) return r;
    r = Lexical(std::pair(source, o.source), std::pair(sourceKey[0], o.sourceKey[0]),
                std::pair(sourceKey[1], o.sourceKey[1]));
    for (int i = 0; r == 0 && i < 4; ++i)
        r = Lexical(std::pair(ranges[i].first, o.ranges[i].first), std::pair(ranges[i].count, o.ranges[i].count));
    return r;
}

v3d_CEngUtilStdGfxBatchObj::v3d_CEngUtilStdGfxBatchObj(v3d_CEngUtilStdGfxBatchMgr* mgr, v3d_CEngGfxEnv* owner,
                                                       v3d_CEngUtilGfxBatchDesc desc, int batchId)
    : m_mgr(mgr), m_owner(owner), m_desc(std::move(desc)), m_batchId(batchId) {
    m_valid = m_owner->gfxEng->IsBatchValid(m_batchId);
}

v3d_CEngUtilStdGfxBatchObj::~v3d_CEngUtilStdGfxBatchObj() {
    // The set finds the entry by comparing descriptions, so this must run while m_desc still
    // exists, as it does in the destructor's body.
    if (m_mgr != nullptr) m_mgr->m_batches.erase(this);
    if (m_owner->gfxEng != nullptr) m_owner->gfxEng->DestroyBatch(m_batchId);
}

v3d_CEngUtilStdGfxBatchMgr::~v3d_CEngUtilStdGfxBatchMgr() {
    // The batch objects belong to their holders and are not deleted here. Clearing m_mgr keeps
    // their destructors from reaching into a set that is gone.
    for (v3d_CEngUtilStdGfxBatchObj* batch : m_batches) batch->m_mgr = nullptr;
}

v3d_CUtilPtr<v3d_CEngGfxBatchObj> v3d_CEngUtilStdGfxBatchMgr::GetBatch(v3d_CEngGfxEnv* owner,
                                                                       const v3d_CDrvGfxDrawRec* rec) {
    if (owner == nullptr || rec == nullptr || rec->source == nullptr || owner->gfxEng == nullptr) return nullptr;
    v3d_CEngUtilGfxBatchDesc desc = v3d_CEngUtilGfxBatchDesc::Of(owner, *rec);
    // The comparator also accepts a bare description, so no batch object has to be made just to
    // search.
    if (const auto found = m_batches.find(desc); found != m_batches.end())
        return v3d_CUtilPtr<v3d_CEngGfxBatchObj>(*found);
    const int id = owner->gfxEng->CreateBatch(*rec);
    // A failed build is not remembered: nothing enters the set, and the next call with the same
    // record asks the driver again.
    if (id == 0) return nullptr;
    auto* batch = new v3d_CEngUtilStdGfxBatchObj(this, owner, std::move(desc), id);
    m_batches.insert(batch);
    return v3d_CUtilPtr<v3d_CEngGfxBatchObj>(batch);
}
