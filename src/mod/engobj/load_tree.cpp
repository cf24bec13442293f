/*
 * Turns a named frame tree into two lists of named handles, positions and instances, and lets
 * commands pick one entry as the current one. Load fetches the tree entry, builds both lists,
 * sorts them by name and subscribes to changes; it runs at the end of InitActor and on "load". The
 * select commands search or index the sorted lists, and GetPos and GetInst hand the choice to the
 * inherited position and instance commands. A change notice does not reload anything here: it
 * sends the watch command to the watch target, which can send "load" back.
 */
#include "mod/engobj/load_tree.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comp/state/ser_helpers.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/model.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engobj/actor_refs.h"

namespace {

/// The first eight bytes of a name as one number, zero-padded, ordered as the names are in byte order
/// where they differ within those bytes.
std::uint64_t NamePrefix(std::string_view name) {
    std::uint64_t prefix = 0;
    // The first byte ends up highest, so comparing the numbers compares the names from the left:
    // "ab" becomes 0x6162000000000000 and sorts before "b", 0x6200000000000000. The cast to
    // unsigned char matters, since a negative char would be widened with one bits and overwrite
    // the bytes already gathered.
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return prefix;
}

/// Sorts by name in byte order, equal names in list order. The names lie all over the heap: each is
/// read once for its prefix, and only names whose prefixes are equal are compared again.
template <class H>
void SortByName(v3d_CEngFrmTreeList<H>& list) {
    struct Key {
        std::uint64_t prefix;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) keys.push_back({NamePrefix(list[i].first.View()), i});
    // std::sort does not keep equal elements in order, so the index decides between equal names.
    // Equal prefixes do not mean equal names: "position1" and "position2" share their first eight
    // bytes and need the full comparison.
    std::sort(keys.begin(), keys.end(), [&list](const Key& a, const Key& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        const int order = list[a.index].first.View().compare(list[b.index].first.View());
        return order != 0 ? order < 0 : a.index < b.index;
    });
    v3d_CEngFrmTreeList<H> sorted;
    sorted.reserve(list.size());
    // The pairs are moved once, after the order is known; while sorting only the small keys change
    // places.
    for (const Key& key : keys) sorted.push_back(std::move(list[key.index]));
    list.swap(sorted);
}

/// The index of an entry of exactly that name, or -1.
template <class H>
int FindIndex(const v3d_CEngFrmTreeList<H>& list, const v3d_CUtilStr& name) {
    // Needs the list in the order SortByName gives. Among equal names lower_bound stops at the
    // first, which is the one that came first when the list was built.
    const auto it = std::lower_bound(list.begin(), list.end(), name.View(),
                                     [](const auto& entry, std::string_view key) { return entry.first.View() < key; });
    // lower_bound gives the place where the name would stand, so the entry found there may be a
    // different, later name.
    if (it == list.end() || it->first.View() != name.View()) return -1;
    return static_cast<int>(it - list.begin());
}

/// Empties the list, releasing its handles in the order of their ids rather than their names. Ids run
/// with or against the order in which the objects were made, so their heap blocks come back in runs of
/// neighbours, which the heap merges, and the next load finds each node's blocks side by side again;
/// in name order they come back scattered, and every load after scatters its records further.
template <class H>
void ReleaseInIdOrder(v3d_CEngFrmTreeList<H>& list) {
    int top = 0;
    for (const auto& entry : list)
        if (entry.second) top = std::max(top, entry.second->GetId());
    // One slot for each id from 0 to the highest, so the cost follows the highest id and not the
    // length of the list. Ids 7, 3 and 5 give eight slots and are released as 3, 5, 7. An empty
    // list gives one unused slot.
    std::vector<v3d_CUtilPtr<H>> byId(static_cast<std::size_t>(top) + 1);
    for (auto& entry : list) {
        if (!entry.second) continue;
        // Negative ids share slot 0; a handle that finds its slot taken stays in the list and is
        // released by the clear below.
        v3d_CUtilPtr<H>& slot = byId[static_cast<std::size_t>(std::max(entry.second->GetId(), 0))];
        // A handle listed twice, which only a damaged save gives, stays in the list and goes with it.
        if (!slot) slot = std::move(entry.second);
    }
    list.clear();
    // Emptied by hand from the front, because the order in which a vector destroys its elements is
    // not something to rely on.
    for (v3d_CUtilPtr<H>& handle : byId) handle = nullptr;
}

template <class H>
void SerializeList(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CEngFrmTreeList<H>& list,
                   void (*serRef)(v3d_CCompSerCtx&, const v3d_CUtilStr&, v3d_CUtilPtr<H>&)) {
    int count = static_cast<int>(list.size());
    // Each pair takes at least a string and a null reference.
    v3d_CompSerCount(ctx, info, count, 2);
    // When reading, the list first gets its full number of blank pairs, so that the same loop can
    // then fill them in or, when writing, store them.
    if (!ctx.IsWriting()) list.assign(static_cast<std::size_t>(count), {});
    for (auto& [name, handle] : list) {
        v3d_CompSerStr(ctx, info, name);
        serRef(ctx, info, handle);
    }
}

}  // namespace

// Puts the tree name without its extension in place of each '$'. With the tree "lib/door.frm" the
// prefix "$_" becomes "lib/door_"; the directory is kept.
v3d_CUtilStr v3d_ModEngObjTreePrefix(const v3d_CUtilStr& prefix, const v3d_CUtilStr& treeName) {
    const std::string_view text = prefix.View();
    if (text.find('$') == std::string_view::npos) return prefix;
    const std::string_view tree = treeName.View();
    const std::size_t slash = tree.find_last_of("/\\");
    const std::size_t dot = tree.find_last_of('.');
    // A dot counts as the start of an extension only behind the last slash or backslash. In
    // "v1.2/door" the dot is part of the directory, so the whole name is used.
    const bool dotInBase = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    const std::string_view base = dotInBase ? tree.substr(0, dot) : tree;
    std::string out;
    for (char c : text) {
        if (c == '$') {
            out.append(base);
        } else {
            out.push_back(c);
        }
    }
    return v3d_CUtilStr(out);
}

// The store is tied to this actor and to OnNotify, so the entries that Watch puts into it report
// there.
v3d_CModEngObjLoadTree::v3d_CModEngObjLoadTree() : m_store(this, &v3d_CModEngObjLoadTree::OnNotify) {}

void v3d_CModEngObjLoadTree::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr stateName, stateInfo, watchName, watchInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    cfg.ExtractStr(m_treeName, m_treeInfo, "tree", true, {});
    v3d_CEngFrmTreePrefixes& p = m_prefixes;
    cfg.Get("posgen_prefix", p.posGen).Get("model_prefix", p.model).Get("tex_prefix", p.tex);
    cfg.Get("shader_prefix", p.shader).Get("phys_prefix", p.phys).Get("default_shader", p.defaultShader);
    cfg.ExtractStr(watchName, watchInfo, "watch_target", false, {});
    cfg.Get("watch_cmd", m_watchCmd);
    // Runs after the tree name has been read, since that name replaces the '$'. The result is
    // stored, so a later "set_tree" does not change prefixes that were already filled in.
    for (v3d_CUtilStr* prefix : {&p.posGen, &p.model, &p.tex, &p.shader, &p.phys, &p.defaultShader})
        *prefix = v3d_ModEngObjTreePrefix(*prefix, m_treeName);
    cfg.Finish();
    cfg.Register(m_entry);

    // The one state actor supplies both the engine state and the tree manager; Load needs both to
    // fill the lists.
    v3d_CFrmActor* stateActor = v3d_FrmFindActorReq(scope, stateInfo, stateName);
    m_state = v3d_ModEngObjStateOf(*this, stateInfo, stateActor);
    m_treeMgr =
        FrmActorUtil_CallObj<v3d_CEngFrmTreeMgr>(GetMsgHandler(), stateInfo, stateActor, this, "get_treemgrobj");
    // Has to come before Load, whose last steps include Watch: without a target Watch subscribes
    // to nothing.
    m_watchTarget = v3d_FrmFindActorReq(scope, watchInfo, watchName);
    Load();
}

// Drops the tree, both lists, the selection and the subscriptions. The tree name, the prefixes and
// the watch settings stay, so "load" after "reset" builds the same tree again.
void v3d_CModEngObjLoadTree::Reset() {
    m_tree = nullptr;
    ReleaseInIdOrder(m_positions);
    ReleaseInIdOrder(m_insts);
    m_selectedPos = nullptr;
    m_selectedInst = nullptr;
    m_store.Clear();
}

void v3d_CModEngObjLoadTree::Load() {
    // The previous handles live until the end, so that names coming back find them.
    v3d_CEngFrmTreeList<v3d_CEngPos> oldPositions = std::move(m_positions);
    v3d_CEngFrmTreeList<v3d_CEngInst> oldInsts = std::move(m_insts);
    // A load may run inside the entry's own change notice; the entry must outlive it, and a name that
    // stays finds it again instead of reading the resource anew.
    const v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> previous = m_tree;
    // The lists were moved out above, so their handles are not released here. The selection is
    // dropped, though, and nothing restores it: after a load an entry has to be selected again,
    // even one whose name came back.
    Reset();
    if (m_treeMgr) v3d_ModEngGuarded(*this, [&] { m_treeMgr->GetEntry(m_tree, m_treeInfo, m_treeName); });
    // Without an entry, a state or a root the new lists stay empty, and the old handles are
    // released at the end all the same.
    if (m_tree && m_state && m_tree->GetRoot() != nullptr) {
        // The two helpers are built from the old lists and end with this block, before those lists
        // are emptied below.
        v3d_CEngFrmTreeOld<v3d_CEngPos> positions(oldPositions);
        v3d_CEngFrmTreeOld<v3d_CEngInst> insts(oldInsts);
        m_positions.reserve(oldPositions.size());
        m_insts.reserve(oldInsts.size());
        v3d_ModEngGuarded(*this, [&] {
            v3d_EngFrmTreeBuild(positions, insts, m_positions, m_insts, m_treeInfo, *m_state, m_tree->GetRoot(),
                                m_prefixes);
        });
    }
    // The build appends in its own order, while FindIndex searches by halves and the index
    // commands count in name order, so both lists are sorted before anything can be selected.
    SortByName(m_positions);
    SortByName(m_insts);
    Watch();
    ReleaseInIdOrder(oldInsts);
    ReleaseInIdOrder(oldPositions);
}

// Separates a tree that has arrived from one that has no root yet. The select commands use it to
// report an unknown name only when the name could have been found.
bool v3d_CModEngObjLoadTree::IsDelivered() const {
    return m_tree && m_tree->GetRoot() != nullptr;
}

void v3d_CModEngObjLoadTree::Watch() {
    // Cleared before anything else, so repeated calls do not add up, and a call without a target
    // or command leaves no subscription behind.
    m_store.Clear();
    if (!m_watchTarget || m_watchCmd.IsEmpty()) return;
    // An entry without a root is watched as well, so its later change still reaches the watch
    // target.
    if (m_tree) {
        v3d_CUtilPtr<v3d_CUtilNotifyEntry> entry = new v3d_CUtilNotifyEntry;
        m_tree->GetChangeList().Attach(entry.Get());
        m_store.Store(entry.Get());
    }
    // One subscription per definition: instances that share a model would otherwise send the
    // command once each for one change.
    std::set<v3d_CEngModelDef*> seen;
    // The definitions are those of the models the instances have at this moment. Ten instances
    // sharing two definitions give two subscriptions, plus the one for the tree entry.
    for (const auto& [name, inst] : m_insts) {
        v3d_CEngModel* model = inst->GetModel();
        v3d_CEngState* state = model != nullptr ? model->GetState() : nullptr;
        v3d_CEngModelDef* def = state != nullptr ? state->GetModelDef(model->GetId()) : nullptr;
        // The null test comes first, so a missing definition never enters the set.
        if (def == nullptr || !seen.insert(def).second) continue;
        v3d_CUtilPtr<v3d_CUtilNotifyEntry> entry = new v3d_CUtilNotifyEntry;
        def->AddNotify(*entry);
        m_store.Store(entry.Get());
    }
}

void v3d_CModEngObjLoadTree::OnNotify() {
    if (m_watchCmd.IsEmpty()) return;
    // The target's command can lead back into this actor, to "load" or "destroy" for instance, so
    // the actor, the target and the command text are all held in locals until the call returns.
    const v3d_CFrmActorHold self(this);
    const v3d_FrmActorPtr target = m_watchTarget.Get();
    if (!target) return;
    const v3d_CUtilStr cmd = m_watchCmd;
    target->call(GetName(), this, cmd);
}

void v3d_CModEngObjLoadTree::SelectPos(v3d_CFrmActor* requester, const v3d_CUtilStr& name) {
    // Both selections are cleared before the search, so at most one of them is ever set and a name
    // that is not found leaves nothing selected.
    m_selectedPos = nullptr;
    m_selectedInst = nullptr;
    const int index = FindIndex(m_positions, name);
    if (index >= 0) {
        m_selectedPos = m_positions[static_cast<std::size_t>(index)].second.Get();
    } else if (IsDelivered()) {
        ReportError(kObjNotFound, v3d_FrmGetActorName(requester), name, GetName());
    }
}

void v3d_CModEngObjLoadTree::SelectInst(v3d_CFrmActor* requester, const v3d_CUtilStr& name) {
    m_selectedPos = nullptr;
    m_selectedInst = nullptr;
    const int index = FindIndex(m_insts, name);
    if (index >= 0) {
        m_selectedInst = m_insts[static_cast<std::size_t>(index)].second.Get();
    } else if (IsDelivered()) {
        ReportError(kObjNotFound, v3d_FrmGetActorName(requester), name, GetName());
    }
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjLoadTree::GetPos(v3d_CFrmActor*) {
    // A selected instance decides alone, even when it has no position; the selected position is
    // used only without one.
    if (v3d_CEngInst* inst = m_selectedInst.Get()) return inst->GetPos();
    return m_selectedPos.Get();
}

v3d_CUtilPtr<v3d_CEngInst> v3d_CModEngObjLoadTree::GetInst(v3d_CFrmActor*) {
    // Null while a position is selected, which makes the inherited instance commands idle and
    // leaves the position commands working.
    return m_selectedInst.Get();
}

void v3d_CModEngObjLoadTree::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr("SelectedPos=") + v3d_DescribeObj(m_selectedPos.Get()));
    lines.PushBack(v3d_CUtilStr("SelectedInst=") + v3d_DescribeObj(m_selectedInst.Get()));
    DumpInstInfo(lines);
}

int v3d_CModEngObjLoadTree::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjLoadTree;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"get_pos_count", [](Self& self, v3d_FrmCaller) { return static_cast<int>(self.m_positions.size()); }},
        {"get_inst_count", [](Self& self, v3d_FrmCaller) { return static_cast<int>(self.m_insts.size()); }},
    };
    int answer = 0;
    // The actor's own rows are tried first; a command they do not know goes on to the instance
    // base. The other slots below follow the same pattern.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilInstBase::intCall(info, sender, cmd);
}

void v3d_CModEngObjLoadTree::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjLoadTree;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"reset", [](Self& self, v3d_FrmCaller) { self.Reset(); }},
        {"load", [](Self& self, v3d_FrmCaller) { self.Load(); }},
        {"destroy", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Destroy); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilInstBase::call(info, sender, cmd);
}

void v3d_CModEngObjLoadTree::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = v3d_CModEngObjLoadTree;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"select_pos_by_idx", [](Self& self, v3d_FrmCaller, int index) { self.SelectByIndex(true, index); }},
        {"select_inst_by_idx", [](Self& self, v3d_FrmCaller, int index) { self.SelectByIndex(false, index); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilInstBase::callInt(info, sender, cmd, param);
}

// Indexes count in name order, not in tree order: for the names "b", "a", "c" index 0 selects "a".
void v3d_CModEngObjLoadTree::SelectByIndex(bool byPos, int param) {
    m_selectedPos = nullptr;
    m_selectedInst = nullptr;
    const std::size_t count = byPos ? m_positions.size() : m_insts.size();
    // An index out of range reports nothing but still clears the selection. The sign is tested
    // before the cast, which would turn -1 into a huge number.
    if (param < 0 || static_cast<std::size_t>(param) >= count) return;
    const auto index = static_cast<std::size_t>(param);
    if (byPos) {
        m_selectedPos = m_positions[index].second.Get();
    } else {
        m_selectedInst = m_insts[index].second.Get();
    }
}

void v3d_CModEngObjLoadTree::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngObjLoadTree;
    using Text = const v3d_CUtilStr&;
    using Prefixes = v3d_CEngFrmTreePrefixes;
    // clang-format off
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"set_tree",           [](Self& self, v3d_FrmCaller caller, Text tree) {
            // Only records the name; the tree in use stays until the next "load". The sender's
            // name is kept as the source text that Load passes on with the request.
            self.m_treeName = tree;
            self.m_treeInfo = v3d_FrmGetActorName(caller.sender);
        }},
        {"set_posgen_prefix",  [](Self& self, v3d_FrmCaller, Text v) { self.SetPrefix(&Prefixes::posGen, v); }},
        {"set_model_prefix",   [](Self& self, v3d_FrmCaller, Text v) { self.SetPrefix(&Prefixes::model, v); }},
        {"set_tex_prefix",     [](Self& self, v3d_FrmCaller, Text v) { self.SetPrefix(&Prefixes::tex, v); }},
        {"set_shader_prefix",  [](Self& self, v3d_FrmCaller, Text v) { self.SetPrefix(&Prefixes::shader, v); }},
        {"set_phys_prefix",    [](Self& self, v3d_FrmCaller, Text v) { self.SetPrefix(&Prefixes::phys, v); }},
        {"set_default_shader", [](Self& self, v3d_FrmCaller, Text v) { self.SetPrefix(&Prefixes::defaultShader, v); }},
    };
    // clang-format on
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilInstBase::callStr(info, sender, cmd, param);
}

void v3d_CModEngObjLoadTree::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    // The actor's own name replaces the info text passed in, so that it accompanies each part of
    // the save.
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_State(ctx, info, m_state);
    v3d_CompSerSubObj(ctx, info, m_treeMgr, true);
    v3d_CEngFrmTreePrefixes& p = m_prefixes;
    v3d_CompSer(ctx, info, m_treeInfo, m_treeName, p.posGen, p.model, p.tex, p.shader, p.phys, p.defaultShader);
    v3d_CompSerSubObj(ctx, info, m_tree, true);
    // The lists are saved in name order and read back as they are, so the search works without
    // sorting again.
    SerializeList(ctx, info, m_positions, &EngSer_PosPtr);
    SerializeList(ctx, info, m_insts, &EngSer_InstPtr);
    EngSer_PosEye(ctx, info, m_selectedPos);
    EngSer_InstEye(ctx, info, m_selectedInst);
    v3d_FrmSerActorEye(ctx, info, m_watchTarget);
    v3d_CompSerStr(ctx, info, m_watchCmd);
    // Subscriptions are not part of the save, so they are set up anew once the tree, the instances
    // and the watch settings have been read.
    if (!ctx.IsWriting()) Watch();
}
