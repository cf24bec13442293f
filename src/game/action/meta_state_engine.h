/// The meta-state engine ("metastate_engine"): a character's tree of named states and groups, defined
/// by configuration, that scripts, speech, combat, motion and input set by name and the animation
/// system reads.
///
///     type "mod_action_zantor.metastate_engine"
///     param {
///         name "metastates"
///         root_state_groups
///             { group_name "stance" states
///                 { state_name "relaxed" default 1 }
///                 { state_name "armed" groups { group_name "guard" states { state_name "high" } } } }
///     }
///
/// Every group has exactly one active state and every active state keeps all its sub-groups active:
/// activating a state activates its ancestors, deactivates its siblings and gives its sub-groups their
/// default states (the one marked "default", else the first); deactivating a state that is not its
/// group's default falls back to the default. Groups, inactive states and default states cannot be
/// deactivated. The tree is built once, in `InitActor`; its indices are dense in depth-first order,
/// the root ("root", a group) being 0. Two nodes may share a name: look-ups by name find the later.
/// A chunk that lists both "groups" and "states" is dropped with everything in it, silently.
///
/// Nobody is told when states change: users ask. Unknown names are no error: the operations answer
/// false, -1, 0 or null and change nothing.
///
/// Commands: `intCall` "query_state_is_active" (the state named by `callStr` "set_query_state");
/// `strCall` "get_dump_string"; `callStr` "set_state_active", "set_state_inactive",
/// "set_state_inactive_if_exist"; `callInt` and `callFloat` "init_evt_set_param" and `call`
/// "init_evt_flush_param" keep or drop a parameter that nothing reads yet.
///
/// Saving lists the active leaves in the string field "activestates"; loading activates each known
/// name in turn, without resetting first: what the load does not name keeps its state, subject to the
/// rules above.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/action/type_conv.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/mem/hooks.h"
#include "util/quilm/tree.h"

namespace action {

struct MetaStateNode {
    v3d_CUtilStr name;
    /// The state's "default" key; groups and the root never have it.
    bool isDefault = false;
    bool active = false;
    /// Groups and the root; false for states.
    bool group = false;
    /// -1 for the root only.
    int parent = -1;
    /// In definition order.
    std::vector<int, v3d_CUtilMemAllocator<int>> children;
};

}  // namespace action

class zt_CModMetaStateEngine final : public v3d_CFrmActor {
public:
    using IndexList = v3d_CUtilArray<int>;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The dump: an empty line, then one line per active leaf.
    void DumpInfo(v3d_FrmLines& lines) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// "save" and "load" with a `SaveGame`; any other object is ignored.
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// The index of the (later) node of that name, or -1.
    int FindState(std::string_view name) const;
    /// False for an index outside the tree; an inactive node is activated with its ancestors.
    bool SetStateActive(int index);
    /// False when the name is unknown.
    bool SetStateActiveByName(std::string_view name);
    void SetStatesActive(std::span<const int> indices);
    /// The same for a list that `ParseStateList` filled.
    void SetStatesActive(const IndexList& indices) { SetStatesActive({indices.begin(), indices.end()}); }
    /// False for an index outside the tree; see the header's rules for what changes.
    bool SetStateInactive(int index);
    bool IsStateActive(std::string_view name) const;
    bool IsStateActiveIndex(int index) const;
    /// The node, or null when the name is unknown.
    const action::MetaStateNode* GetState(std::string_view name) const;
    int GetStateCount() const noexcept { return static_cast<int>(m_nodes.size()); }
    /// Appends, in text order, the indices of the names in the text, split at runs of blanks (" "
    /// only); unknown names and "root" are passed over.
    void ParseStateList(std::string_view text, IndexList& indices) const;

    /// The active leaves' names, in depth-first order, appended to "activestates" of the chunk.
    void SaveActiveStates(v3d_CUtilQlmChunk& chunk) const;
    /// Activates each known name of "activestates" in order.
    void LoadActiveStates(const v3d_CUtilQlmChunk& chunk);

    /// The parameter kept by "init_evt_set_param", or null.
    zt_CUtilTypeConv* GetInitEventParam() const noexcept { return m_initParam.Get(); }

    /// Dump lines are padded to the longest line that any engine of the process has dumped; tests
    /// start from 0 again.
    static void ResetDumpWidth() noexcept;

private:
    void ReadGroup(v3d_CUtilQlmChunk* chunk, int parent, bool asGroup);
    int AddNode(const v3d_CUtilStr& name, int parent, bool group, bool isDefault);
    void Activate(int node, int forChild);
    void Deactivate(int node);
    /// The first child with the default flag, else the first child; -1 without children.
    int DefaultChild(int node) const;
    bool ChildrenAreStates(int node) const;
    bool IsValidIndex(int index) const noexcept { return index >= 0 && index < GetStateCount(); }
    void AppendDumpLines(int node, const v3d_CUtilStr& path, v3d_FrmLines& lines) const;
    void AppendActiveLeaves(int node, v3d_CUtilQlmField& field) const;
    void BuildIndex();

    v3d_CFrmAdminEntry m_entry;
    std::vector<action::MetaStateNode, v3d_CUtilMemAllocator<action::MetaStateNode>> m_nodes;
    /// Every node by name and then index, sorted once the tree is built; the names are the nodes' own.
    std::vector<std::pair<std::string_view, int>, v3d_CUtilMemAllocator<std::pair<std::string_view, int>>> m_byName;
    v3d_CUtilStr m_queryState;
    zt_UtilTypeConvPtr m_initParam;
};
