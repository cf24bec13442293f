/*
 * Loads object trees from resource files and shares each loaded tree by name. The manager's index
 * finds entries without keeping them alive; an entry removes itself when it dies, and a dying
 * manager cuts the links of those left. Each entry goes from Reload through Read and ReadData to
 * the recursive ReadNode, and a file change runs the same path before the entry's observers are
 * told. Serialization stores what is needed to find the file, not the nodes, so a restored entry
 * loads its tree again.
 */
#include "frm/eng/tree/tree_mgr.h"

#include "comp/state/ser_ctx.h"
#include "comp/state/ser_helpers.h"
#include "util/quilm/format_top.h"
#include "util/quilm/load_store.h"

// ---- entry

v3d_CEngFrmTreeMgrEntry::v3d_CEngFrmTreeMgrEntry(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                 v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& name)
    : m_handler(handler), m_info(info), m_resMgr(resMgr), m_name(name), m_observer(*this) {}

v3d_CEngFrmTreeMgrEntry::~v3d_CEngFrmTreeMgrEntry() {
    LeaveIndex();
}

void v3d_CEngFrmTreeMgrEntry::LeaveIndex() {
    v3d_CEngFrmTreeMgr* mgr = m_mgr.Get();
    if (mgr == nullptr) return;
    // Compared by pointer and not by name alone, so that only this entry's own place is given up.
    auto [first, last] = mgr->m_index.equal_range(m_name.View());
    for (auto it = first; it != last; ++it) {
        if (it->second == this) {
            mgr->m_index.erase(it);
            break;
        }
    }
    m_mgr = nullptr;
}

void v3d_CEngFrmTreeMgrEntry::FileObserver::OnNotify() {
    // The reload comes first, so that observers asking for the root get the new tree.
    m_entry.Reload();
    m_entry.m_changes.NotifyAll();
}

void v3d_CEngFrmTreeMgrEntry::Reload() {
    // Dropped before anything can fail: with no resource manager, no stream or an error on the
    // way, the entry has no root rather than an outdated one.
    m_root.Reset();
    m_observer.Detach();
    if (!m_resMgr) return;
    v3d_UtilMsgInfo(m_handler, kLoadInfo, m_info, m_name);
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    m_resMgr->GetResource(stream, m_final, &m_observer, m_info, m_name, true, v3d_DrvResGenerosity::WantFinal);
    if (stream) Read(*stream);
}

void v3d_CEngFrmTreeMgrEntry::Read(v3d_CUtilStream& stream) {
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader = v3d_UtilQlmOpenSeqRead(m_handler.Get(), m_info, &stream, false);
    // ReadNode only ever sets this flag, so a mark from an earlier load has to be cleared here.
    m_tooDeep = false;
    v3d_UtilQlmReadFormatTop(*reader, m_handler, m_info, kFormat, {kWrongFormat, kNoFormat},
                             [&] { m_root = ReadData(*reader); });
    // Reported after the whole tree is read, so a file gets one message however many branches were
    // cut off.
    if (m_tooDeep) v3d_UtilMsgError(m_handler, kTooDeep, m_info, m_name);
    reader->Finish();
}

v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode> v3d_CEngFrmTreeMgrEntry::ReadData(v3d_CUtilQlmSeqRead& reader) {
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode> root;
    while (reader.HasRemainField()) {
        // A root field without a chunk leaves the result as it was; of several filled ones the
        // last wins. Fields of other names are passed over by EndField.
        if (reader.BeginField() == "root" && reader.GetRemainChunk() > 0) {
            reader.BeginChunk();
            root = ReadNode(reader, 1);
            reader.EndChunk();
        }
        reader.EndField();
    }
    return root;
}

namespace {

void ReadFloats(v3d_CUtilQlmSeqRead& reader, std::span<float> out) {
    reader.ReadFloatArray(out);
}

}  // namespace

v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode> v3d_CEngFrmTreeMgrEntry::ReadNode(v3d_CUtilQlmSeqRead& reader, int depth) {
    // A field the file leaves out keeps the default of the new node, and a field that occurs twice
    // keeps its last value, except that child arrays add up.
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode> node(new v3d_CEngFrmTreeMgrNode);
    while (reader.HasRemainField()) {
        const v3d_CUtilStr field = reader.BeginField();
        if (field == "name") {
            node->name = reader.ReadStr();
        } else if (field == "source") {
            node->source = reader.ReadStr();
        } else if (field == "transl") {
            float t[3] = {};
            ReadFloats(reader, t);
            node->transf.t = {t[0], t[1], t[2]};
        } else if (field == "quat") {
            float q[4] = {};
            ReadFloats(reader, q);
            node->transf.q = {q[0], q[1], q[2], q[3]};
        } else if (field == "posgen") {
            node->posGen = reader.ReadStr();
        } else if (field == "model") {
            node->model = reader.ReadStr();
        } else if (field == "shader") {
            node->shader = reader.ReadStr();
        } else if (field == "phys") {
            node->phys = reader.ReadStr();
        } else if (field == "group") {
            node->group = reader.ReadInt();
        } else if (field == "ilkint") {
            node->ilkInt = reader.ReadInt();
        } else if (field == "ilkstr") {
            node->ilkStr = reader.ReadStr();
        } else if (field == "reduce") {
            node->reduce = reader.ReadInt() != 0;
        } else if (field == "child_array") {
            // Bounds the recursion on nested input. The root has depth 1, so with a limit of 3 a
            // grandchild of the root is still read, but its children are left out while its other
            // fields count.
            if (depth >= v3d_UtilQlmMaxDepth) {
                m_tooDeep = true;
            } else {
                // The number of chunks is asked once, before the loop begins to consume them.
                for (int n = reader.GetRemainChunk(); n > 0; --n) {
                    reader.BeginChunk();
                    node->children.PushBack(ReadNode(reader, depth + 1).Get());
                    reader.EndChunk();
                }
            }
        }
        reader.EndField();
    }
    return node;
}

void v3d_CEngFrmTreeMgrEntry::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSerMsgHandler(ctx, info, m_handler);
    v3d_CompSerStr(ctx, info, m_info);
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObjRef(ctx, info, m_resMgr.Get());
    } else {
        // A wrong class gives null here, and the Reload below then ends early with an empty root.
        m_resMgr = v3d_CompObjCast<v3d_CDrvResMgr>(ctx.GetMsgHandler(), info, v3d_CompSerReadObjRef(ctx, info));
    }
    v3d_CompSerStr(ctx, info, m_name);
    // Has to stay last, since it needs the resource manager and the name just read.
    if (!ctx.IsWriting()) Reload();
}

// ---- manager

v3d_CEngFrmTreeMgr::v3d_CEngFrmTreeMgr(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CDrvResMgr* resMgr)
    : m_handler(handler), m_info(info), m_resMgr(resMgr) {}

v3d_CEngFrmTreeMgr::~v3d_CEngFrmTreeMgr() {
    // Entries outlive the manager when held; they no longer have an index to leave.
    for (auto& [name, entry] : m_index) entry->m_mgr = nullptr;
}

void v3d_CEngFrmTreeMgr::Insert(v3d_CEngFrmTreeMgrEntry* entry) {
    const std::string key(entry->m_name.View());
    // The index stores a plain pointer, so the caller must hold the entry. The key is copied from
    // the name at this moment, and LeaveIndex searches by the name, so the name must not change
    // while the entry is indexed.
    m_index.emplace_hint(m_index.lower_bound(key), key, entry);
    entry->m_mgr = this;
}

void v3d_CEngFrmTreeMgr::GetEntry(v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry>& result, const v3d_CUtilStr& info,
                                  const v3d_CUtilStr& name) {
    // Checked ahead of the name, so even an empty name throws when there is no resource manager.
    if (!m_resMgr) v3d_UtilMsgThrow(kNoResMgr, m_info);
    // Released before the search: if this was the last reference to the entry of that name, the
    // entry leaves the index now and is loaded anew below, and the search cannot meet a dying one.
    result.Reset();
    if (name.IsEmpty()) return;
    const auto found = m_index.find(name.View());
    if (found != m_index.end()) {
        result = found->second;
        return;
    }
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> entry(
        new v3d_CEngFrmTreeMgrEntry(m_handler.Get(), info, m_resMgr.Get(), name));
    // Indexed and handed to the caller before loading, so if Reload throws, the caller still holds
    // an entry, without a root, that later requests for the name will find.
    Insert(entry.Get());
    result = entry;
    entry->Reload();
}

void v3d_CEngFrmTreeMgr::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CompSerMsgHandler(ctx, info, m_handler);
    v3d_CompSerStr(ctx, info, m_info);
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObjRef(ctx, info, m_resMgr.Get());
        v3d_CompSerWriteInt(ctx, info, static_cast<int>(m_index.size()));
        for (auto& [name, entry] : m_index) {
            ctx.WriteMarker(info, v3d_CompSerMark::SubObjBegin);
            ctx.BeginObj(info, entry);
            if (ctx.MustWriteContent(info, entry, true)) entry->Serialize(ctx, info);
            ctx.WriteMarker(info, v3d_CompSerMark::SubObjEnd);
        }
        return;
    }
    m_resMgr = v3d_CompObjCast<v3d_CDrvResMgr>(ctx.GetMsgHandler(), info, v3d_CompSerReadObjRef(ctx, info));
    // Every entry takes at least its two markers, an id and a tag.
    const int count = ctx.ReadCount(info, 7);
    for (int i = 0; i < count; ++i) {
        ctx.ReadMarker(info, v3d_CompSerMark::SubObjBegin);
        const int id = ctx.ReadId();
        v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> entry;
        if (ctx.IsIdKnown(info, id)) {
            entry = v3d_CompObjCast<v3d_CEngFrmTreeMgrEntry>(nullptr, info, ctx.GetObjById(info, id));
        } else {
            entry = new v3d_CEngFrmTreeMgrEntry;
            // Made known before its content is read, so that a reference to this id met from here
            // on finds the entry.
            ctx.RegisterObjId(info, id, entry.Get());
        }
        if (ctx.ReadStrongTag(info)) {
            if (!entry) v3d_CompSerThrowStrongTag(info);
            // Must come before Insert, which takes its key from the name read here.
            entry->Serialize(ctx, info);
        }
        ctx.ReadMarker(info, v3d_CompSerMark::SubObjEnd);
        // Held by the context for the load; held afterwards by whoever wants it.
        if (entry && !entry->m_mgr.Get()) Insert(entry.Get());
    }
}
