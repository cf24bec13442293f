/*
 * Routes a resource name to one of several child managers by its start and passes the child what
 * follows that start. Init builds the children from the settings and fills a sorted table through
 * Insert; GetResource and Refresh look a name up through FindChild, which does the search and the
 * error report. Done, Step and RefreshAll walk the whole table. The search relies on the sorting,
 * so the keys must stay in plain byte order.
 */
#include "drv/stdres/res_mgr_dispatch.h"

#include <algorithm>
#include <vector>

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "util/base/number_text.h"
#include "util/quilm/extract.h"
#include "util/quilm/tree.h"

namespace {

std::string_view CommonStart(std::string_view a, std::string_view b) noexcept {
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return a.substr(0, static_cast<std::size_t>(differ.first - a.begin()));
}

}  // namespace

void v3d_CDrvStdResResMgrDispatch::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr&,
                                        v3d_CCompFactoryDisp* factory, v3d_CUtilMemStack* memStack,
                                        v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn,
                                        v3d_CUtilQlmChunk* settings) {
    m_handler = handler;
    v3d_CUtilQlmChunkArray entries;
    v3d_CUtilQlmExtract(handler, settings).Require("entries", entries).Get("enable_log", m_enableLog, false).Finish();

    for (const v3d_CUtilQlmChunkPtr& entry : entries) {
        v3d_CUtilStr prefix, type, typeInfo;
        v3d_CUtilQlmChunkPtr param;
        v3d_CUtilQlmExtract read(handler, entry);
        read.Require("prefix", prefix).ExtractStr(type, typeInfo, "type", true, {});
        read.Require("param", param).Finish();

        const v3d_CUtilPtr<v3d_CDrvResMgr> child =
            v3d_CompCreateTyped<v3d_CDrvResMgr>(handler, typeInfo, factory, type, v3d_CompBuildKey);
        if (!child) continue;
        // The child is set up before it enters the table, so no lookup can reach one that has not
        // been through Init.
        child->Init(handler, typeInfo, factory, memStack, storage, passOn, param.Get());
        Insert(typeInfo, prefix, child.Get());
    }
}

void v3d_CDrvStdResResMgrDispatch::Insert(const v3d_CUtilStr& info, const v3d_CUtilStr& prefix, v3d_CDrvResMgr* child) {
    auto [place, added] = m_children.try_emplace(std::string(prefix.View()), child);
    if (added) return;
    // Replaced before the report, because the report throws when there is no handler and the later
    // child must win in that case too.
    place->second = child;
    v3d_UtilMsgError(m_handler, kDrvStdResInsertTwice, info, prefix);
}

v3d_CDrvStdResResMgrDispatch::Table::const_iterator v3d_CDrvStdResResMgrDispatch::FindLongestPrefix(
    std::string_view name) const {
    // On the sorted table the longest prefix of the name is found by narrowing a candidate: the
    // neighbour below the candidate either is a prefix of it, or shares a shorter start with it that
    // every prefix of the candidate must lie within.
    std::string_view candidate = name;
    // Each round shortens the candidate, so the loop ends. With the keys "t", "tex/" and "tex/a",
    // the name "tex/b.png" has "tex/a" just below it; their common start "tex/" becomes the
    // candidate and is then found as a key.
    for (;;) {
        const auto bound = m_children.lower_bound(candidate);
        if (bound != m_children.end() && bound->first == candidate) return bound;
        // Nothing sorts below the candidate, so no key can be a prefix of it; an empty candidate
        // has no shorter start left to try.
        if (candidate.empty() || bound == m_children.begin()) return m_children.end();
        const auto below = std::prev(bound);
        if (candidate.starts_with(below->first)) return below;
        // The neighbour sorts below the candidate and is no prefix of it, so the two differ at a
        // byte inside both, and the common start is shorter than the candidate.
        candidate = CommonStart(candidate, below->first);
    }
}

v3d_CDrvResMgr* v3d_CDrvStdResResMgrDispatch::FindChild(const v3d_CUtilStr& info, std::string_view name,
                                                        std::size_t& prefixLength) {
    const auto found = FindLongestPrefix(name);
    if (found == m_children.end()) {
        prefixLength = 0;
        // The caller's missingIsError does not come this far: a name without a child is reported
        // either way.
        v3d_UtilMsgError(m_handler, kDrvStdResPrefixNotFound, info, name);
        return nullptr;
    }
    prefixLength = found->first.size();
    return found->second.Get();
}

void v3d_CDrvStdResResMgrDispatch::GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final,
                                               v3d_CUtilNotify* watcher, const v3d_CUtilStr& info,
                                               const v3d_CUtilStr& name, bool missingIsError,
                                               v3d_DrvResGenerosity generosity) {
    stream = nullptr;
    final = true;
    std::size_t prefixLength = 0;
    // The counted pointer keeps the child alive if the call leads back to Insert and replaces it.
    // For the prefix "tex/", the name "tex/wood.png" reaches the child as "wood.png".
    if (const v3d_CUtilPtr<v3d_CDrvResMgr> child = FindChild(info, name, prefixLength)) {
        child->GetResource(stream, final, watcher, info, v3d_CUtilStr(name.View().substr(prefixLength)), missingIsError,
                           generosity);
    }
    if (!m_enableLog) return;
    const char* generosityName = v3d_DrvResGenerosityName(generosity);
    if (stream) {
        v3d_UtilMsgInfo(m_handler, kDrvStdResDispatchLogFound, info, name, generosityName,
                        v3d_UtilInt64ToStr(stream->GetSize()));
    } else {
        v3d_UtilMsgInfo(m_handler, kDrvStdResDispatchLogNotFound, info, name, generosityName);
    }
}

void v3d_CDrvStdResResMgrDispatch::Refresh(const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    std::size_t prefixLength = 0;
    if (const v3d_CUtilPtr<v3d_CDrvResMgr> child = FindChild(info, name, prefixLength)) {
        child->Refresh(info, v3d_CUtilStr(name.View().substr(prefixLength)));
    }
}

template <class F>
void v3d_CDrvStdResResMgrDispatch::ForEachChild(F&& call) {
    // A child may reach back into this dispatcher while it is called, so the walk goes over a copy.
    std::vector<v3d_CUtilPtr<v3d_CDrvResMgr>> children;
    children.reserve(m_children.size());
    for (const auto& [prefix, child] : m_children) children.push_back(child);
    for (const v3d_CUtilPtr<v3d_CDrvResMgr>& child : children) call(*child);
}

void v3d_CDrvStdResResMgrDispatch::Done() {
    ForEachChild([](v3d_CDrvResMgr& child) { child.Done(); });
}

void v3d_CDrvStdResResMgrDispatch::Step() {
    ForEachChild([](v3d_CDrvResMgr& child) { child.Step(); });
}

void v3d_CDrvStdResResMgrDispatch::RefreshAll() {
    ForEachChild([](v3d_CDrvResMgr& child) { child.RefreshAll(); });
}
