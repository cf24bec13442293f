/*
 * Keeps a tree of named nodes, each active or not, in which the children of a node are either
 * groups, active together with it, or states, of which one is active at a time. `InitActor` reads
 * the tree, builds the name index and activates the root, which spreads down to the default
 * states. Later changes go through `SetStateActive` and `SetStateInactive`, whose helpers
 * `Activate` and `Deactivate` keep these rules by walking up and down the tree. Dumps and saves
 * walk the active nodes down to the leaves. Nodes are referred to by their index in `m_nodes`,
 * with the root at 0.
 */
#include "game/action/meta_state_engine.h"

#include <algorithm>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/world/save_game.h"

using action::MetaStateNode;

namespace {

constexpr std::string_view kRootName = "root";

// Dump lines of every engine are padded to one width, which only grows.
struct DumpWidth {
    int width = 0;
};

v3d_CUtilStr PadToDumpWidth(const v3d_CUtilStr& text) {
    int& width = base::GameValue<DumpWidth>().width;
    // Text at least as long as the current width sets the new one; shorter text is filled with
    // spaces. After a line of 12 characters, one of 9 gets three spaces. Lines padded earlier keep
    // their old length.
    if (text.GetLength() >= width) {
        width = text.GetLength();
        return text;
    }
    std::string_view view = text.View();
    std::string padded(view);
    padded.resize(static_cast<std::size_t>(width), ' ');
    return v3d_CUtilStr(std::string_view(padded));
}

}  // namespace

void zt_CModMetaStateEngine::ResetDumpWidth() noexcept {
    // Only looks the value up: if no width is stored yet there is nothing to reset.
    if (DumpWidth* dump = base::FindGameValue<DumpWidth>()) dump->width = 0;
}

void zt_CModMetaStateEngine::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_initParam.Reset();
    v3d_CUtilQlmChunkArray notify, groups;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Get("notify_update", notify).Require("root_state_groups", groups).Finish();
    cfg.Register(m_entry);

    m_nodes.clear();
    m_byName.clear();
    // The root has to be the first node: `ReadGroup` is given 0 as the parent of the top groups,
    // and dumping and saving start from 0.
    AddNode(v3d_CUtilStr(kRootName), -1, true, false);
    for (const v3d_CUtilQlmChunkPtr& chunk : groups) ReadGroup(chunk.Get(), 0, true);
    // Has to follow the last `AddNode`, since the index holds views into the names stored in the
    // nodes and growing the array can move them.
    BuildIndex();
    SetStateActive(0);
    SetActorState(v3d_FrmActorState::Active);
}

void zt_CModMetaStateEngine::ReadGroup(v3d_CUtilQlmChunk* chunk, int parent, bool asGroup) {
    if (chunk == nullptr) return;
    v3d_CUtilStr name;
    bool isDefault = false;
    v3d_CUtilQlmChunkArray groups, states;
    v3d_CUtilQlmExtract cfg(GetMsgHandler(), chunk);
    cfg.Require(asGroup ? "group_name" : "state_name", name);
    if (!asGroup) cfg.Get("default", isDefault, false);
    cfg.Get("groups", groups).Get("states", states).Finish();
    // A chunk with both kinds of children is left out along with everything below it, because the
    // rest of the code relies on the children of a node being of one kind.
    if (groups.GetCount() > 0 && states.GetCount() > 0) return;

    // Kept as an index, not a reference, since the calls below add nodes and may move the array.
    // The node is added before its children, so a parent's index is lower than theirs.
    const int node = AddNode(name, parent, asGroup, isDefault);
    if (states.GetCount() > 0) {
        for (const v3d_CUtilQlmChunkPtr& state : states) ReadGroup(state.Get(), node, false);
    } else {
        for (const v3d_CUtilQlmChunkPtr& group : groups) ReadGroup(group.Get(), node, true);
    }
}

int zt_CModMetaStateEngine::AddNode(const v3d_CUtilStr& name, int parent, bool group, bool isDefault) {
    const int index = GetStateCount();
    MetaStateNode& node = m_nodes.emplace_back();
    node.name = name;
    node.group = group;
    node.isDefault = isDefault;
    node.parent = parent;
    if (parent >= 0) m_nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

// The tree never changes size after set-up, so references to its nodes stay valid throughout.
void zt_CModMetaStateEngine::Activate(int index, int forChild) {
    MetaStateNode& node = m_nodes[static_cast<std::size_t>(index)];
    // An active node is reached again when a child reports its own activation through `forChild`.
    // If the children are states, the siblings are switched off: with "walk" active, activating
    // "run" arrives here with `forChild` set to "run" and deactivates "walk". For groups nothing
    // needs doing, as they are active together.
    if (node.active) {
        if (forChild >= 0 && ChildrenAreStates(index)) {
            for (const int child : node.children)
                if (child != forChild) Deactivate(child);
        }
        return;
    }
    // Marked before the recursion, so that calls coming back from a parent or child find the node
    // active and stop instead of looping.
    node.active = true;
    // The parent is told which child is becoming active; an inactive parent then activates itself
    // around that child instead of choosing its default.
    if (node.parent >= 0) Activate(node.parent, index);

    if (node.children.empty()) return;
    if (!ChildrenAreStates(index)) {
        // The groups beside the calling one start as well; the caller is skipped because it is
        // already being activated further up the call chain.
        for (const int child : node.children)
            if (child != forChild) Activate(child, -1);
    } else if (forChild < 0) {
        // Reached when the activation came from above or was asked for directly, so no child has
        // been chosen yet.
        Activate(DefaultChild(index), -1);
    } else {
        for (const int child : node.children)
            if (child != forChild) Deactivate(child);
    }
}

void zt_CModMetaStateEngine::Deactivate(int index) {
    MetaStateNode& node = m_nodes[static_cast<std::size_t>(index)];
    // Stopping here is enough because an inactive node has no active nodes below it: activation
    // always marks the ancestors, and deactivation clears the descendants first.
    if (!node.active) return;
    for (const int child : node.children) Deactivate(child);
    node.active = false;
}

int zt_CModMetaStateEngine::DefaultChild(int index) const {
    const MetaStateNode& node = m_nodes[static_cast<std::size_t>(index)];
    // The first child marked as default wins; without a mark it is the first child in
    // configuration order.
    for (const int child : node.children)
        if (m_nodes[static_cast<std::size_t>(child)].isDefault) return child;
    return node.children.empty() ? -1 : node.children.front();
}

bool zt_CModMetaStateEngine::ChildrenAreStates(int index) const {
    const MetaStateNode& node = m_nodes[static_cast<std::size_t>(index)];
    // Looking at the first child is enough, as `ReadGroup` gives a node children of one kind only.
    return !node.children.empty() && !m_nodes[static_cast<std::size_t>(node.children.front())].group;
}

void zt_CModMetaStateEngine::BuildIndex() {
    m_byName.clear();
    m_byName.reserve(m_nodes.size());
    for (std::size_t i = 0; i < m_nodes.size(); ++i) m_byName.emplace_back(m_nodes[i].name.View(), static_cast<int>(i));
    // Pairs sort by name, then by index, so equal names stand together with the latest node last.
    std::sort(m_byName.begin(), m_byName.end());
}

int zt_CModMetaStateEngine::FindState(std::string_view name) const {
    // The last entry of the name is the node defined last.
    const auto after = std::upper_bound(m_byName.begin(), m_byName.end(), name,
                                        [](std::string_view text, const auto& entry) { return text < entry.first; });
    // With the entries ("idle", 2), ("idle", 5) and ("run", 3), looking up "idle" stops at "run"
    // and steps back to index 5. Looking up "jump" also steps back to "idle", whose name differs,
    // and answers -1.
    if (after == m_byName.begin() || std::prev(after)->first != name) return -1;
    return std::prev(after)->second;
}

bool zt_CModMetaStateEngine::SetStateActive(int index) {
    if (!IsValidIndex(index)) return false;
    // A node that is already active is left alone: its substates keep their current choice and are
    // not set back to their defaults.
    if (!m_nodes[static_cast<std::size_t>(index)].active) Activate(index, -1);
    return true;
}

bool zt_CModMetaStateEngine::SetStateActiveByName(std::string_view name) {
    const int index = FindState(name);
    return index >= 0 && SetStateActive(index);
}

void zt_CModMetaStateEngine::SetStatesActive(std::span<const int> indices) {
    // Applied in order, so of two states that exclude each other the later one stays active.
    for (const int index : indices) SetStateActive(index);
}

bool zt_CModMetaStateEngine::SetStateInactive(int index) {
    if (!IsValidIndex(index)) return false;
    const MetaStateNode& node = m_nodes[static_cast<std::size_t>(index)];
    // Groups follow their parent and a default state is what the others fall back to, so neither
    // can be switched off here. The answer is still true, as false is kept for an invalid index.
    if (node.group || !node.active || node.isDefault) return true;
    const int parent = node.parent;
    Deactivate(index);
    // Fills the gap among the siblings. If none is marked as default and the node just left is the
    // first child, that same node is activated again, with its substates back at their defaults.
    if (parent >= 0 && m_nodes[static_cast<std::size_t>(parent)].active) Activate(DefaultChild(parent), -1);
    return true;
}

bool zt_CModMetaStateEngine::IsStateActive(std::string_view name) const {
    return IsStateActiveIndex(FindState(name));
}

bool zt_CModMetaStateEngine::IsStateActiveIndex(int index) const {
    return IsValidIndex(index) && m_nodes[static_cast<std::size_t>(index)].active;
}

const MetaStateNode* zt_CModMetaStateEngine::GetState(std::string_view name) const {
    const int index = FindState(name);
    return index >= 0 ? &m_nodes[static_cast<std::size_t>(index)] : nullptr;
}

void zt_CModMetaStateEngine::ParseStateList(std::string_view text, IndexList& indices) const {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        // The last word has no space after it, so `find` answers `npos` and the end of the text is
        // used. For " walk  run" the words are cut at 1 to 5 and 7 to 10.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const int index = FindState(text.substr(start, end - start));
        // Drops unknown names, which give -1, and also the root, which is 0.
        if (index > 0) indices.PushBack(index);
        pos = end;
    }
}

void zt_CModMetaStateEngine::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr());
    if (!m_nodes.empty()) AppendDumpLines(0, {}, lines);
}

void zt_CModMetaStateEngine::AppendDumpLines(int index, const v3d_CUtilStr& path, v3d_FrmLines& lines) const {
    const MetaStateNode& node = m_nodes[static_cast<std::size_t>(index)];
    if (!node.active) return;
    const v3d_CUtilStr own = node.group ? v3d_CUtilStr("{") + node.name + "}" : node.name;
    const v3d_CUtilStr text = path + own;
    // Produces one line per active leaf, holding the whole path to it. A state "walk" in the group
    // "move" gives "{root}{move}walk".
    if (node.children.empty()) return lines.PushBack(PadToDumpWidth(text));
    for (const int child : node.children) AppendDumpLines(child, text, lines);
}

void zt_CModMetaStateEngine::SaveActiveStates(v3d_CUtilQlmChunk& chunk) const {
    v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(&chunk, "activestates");
    if (!m_nodes.empty()) AppendActiveLeaves(0, *field);
}

void zt_CModMetaStateEngine::AppendActiveLeaves(int index, v3d_CUtilQlmField& field) const {
    const MetaStateNode& node = m_nodes[static_cast<std::size_t>(index)];
    if (!node.active) return;
    // Leaf names are enough, because activating a leaf on load also activates its ancestors.
    if (node.children.empty()) return field.m_Strs.PushBack(node.name);
    for (const int child : node.children) AppendActiveLeaves(child, field);
}

void zt_CModMetaStateEngine::LoadActiveStates(const v3d_CUtilQlmChunk& chunk) {
    const v3d_CUtilQlmField* field = chunk.FindField("activestates");
    if (field == nullptr) return;
    // Activating a saved leaf may start the defaults of groups beside it; the leaves that follow
    // in the list then replace those. Names the tree does not know are passed over.
    for (const v3d_CUtilStr& name : field->m_Strs) SetStateActiveByName(name);
}

int zt_CModMetaStateEngine::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CModMetaStateEngine;
    // The query takes two calls: "set_query_state" stores the name, then this command answers for
    // it. The name stays set until the next "set_query_state", and an unknown one answers 0.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"query_state_is_active",
         [](Self& self, v3d_FrmCaller) { return self.IsStateActive(self.m_queryState) ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

v3d_CUtilStr zt_CModMetaStateEngine::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CModMetaStateEngine;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_dump_string",
         [](Self& self, v3d_FrmCaller) {
             v3d_FrmLines lines;
             self.DumpInfo(lines);
             std::string text;
             // `DumpInfo` puts an empty line first, so the string begins with a line break.
             for (const v3d_CUtilStr& line : lines) {
                 text += line.View();
                 text += "\r\n";
             }
             return v3d_CUtilStr(std::string_view(text));
         }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

void zt_CModMetaStateEngine::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = zt_CModMetaStateEngine;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"init_evt_flush_param", [](Self& self, v3d_FrmCaller) { self.m_initParam.Reset(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void zt_CModMetaStateEngine::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = zt_CModMetaStateEngine;
    // Shares its command name and `m_initParam` with the float version below; the type of the call
    // picks the wrapper, and the later call replaces the earlier value.
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"init_evt_set_param", [](Self& self, v3d_FrmCaller, int v) { self.m_initParam = new zt_CUtilTypeConvInt(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void zt_CModMetaStateEngine::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = zt_CModMetaStateEngine;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"init_evt_set_param",
         [](Self& self, v3d_FrmCaller, float v) { self.m_initParam = new zt_CUtilTypeConvFloat(v); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void zt_CModMetaStateEngine::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = zt_CModMetaStateEngine;
    // An unknown name becomes -1 in `FindState`, which both setters refuse, so these commands then
    // change nothing.
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_query_state", [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) { self.m_queryState = name; }},
        {"set_state_active",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) { self.SetStateActiveByName(name); }},
        {"set_state_inactive",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) { self.SetStateInactive(self.FindState(name)); }},
        {"set_state_inactive_if_exist",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) { self.SetStateInactive(self.FindState(name)); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void zt_CModMetaStateEngine::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = zt_CModMetaStateEngine;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"save",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* save) {
             if (world::SaveGame* game = world::AsSaveGame(save); game != nullptr && game->GetChunk() != nullptr)
                 self.SaveActiveStates(*game->GetChunk());
         }},
        {"load",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* load) {
             // Loading works on the current tree without resetting it, so a save that has no
             // "activestates" field leaves the active states as they are.
             if (world::SaveGame* game = world::AsSaveGame(load); game != nullptr && game->GetChunk() != nullptr)
                 self.LoadActiveStates(*game->GetChunk());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}
