/// The scene tree loader ("mod_engobj.loadtree"): builds engine positions and instances from an
/// object-tree resource and lets others address every node by name through the whole transformation,
/// position and instance vocabulary.
///
///     type "mod_engobj.loadtree"
///     param { name "scene" state "state_world" tree "s/a.tre" model_prefix "$.smr#" }
///
/// One position per node, parented to its node's; one instance per node with a model or a shader.
/// Both kinds are kept in tables sorted by node name (byte order) and found by binary search;
/// "select_pos" / "select_inst" pick a node, after which the base vocabulary acts on it (an
/// instance selected wins over a position). "load" rebuilds from the resource: a handle whose name
/// comes back is reused, each at most once, so nodes of one name never merge; the others are released
/// and their engine objects die. In the prefixes, "$" stands for the tree's name without extension.
///
/// With a watch target and command the loader subscribes to the tree resource and to every placed
/// model's definition and sends the command when one of them changes; it never reloads by itself.
/// Reports: the extractor's, the look-ups', "obj_not_found" for a name missing from a delivered tree;
/// a tree manager without resource manager is reported and nothing is loaded. The actor stays
/// deactive: it has no per-frame work. Main thread only.
#pragma once

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/admin.h"
#include "frm/eng/tree/tree_build.h"
#include "frm/eng/tree/tree_mgr.h"
#include "mod/engobj/inst_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"

class v3d_CModEngObjLoadTree final : public v3d_CModEngUtilInstBase {
public:
    static constexpr v3d_UtilMsgDef kObjNotFound{"mod/engobj/mod_engobj_loadtree.obj_not_found",
                                                 "[0:]Object \"[1]\"' not found in '[2]'."};

    v3d_CModEngObjLoadTree();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "SelectedPos=", "SelectedInst=", then the instance lines.
    void DumpInfo(v3d_FrmLines& lines) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// The base state with the selected slot, the registration, the state, the tree manager and
    /// entry, the names and prefixes, both tables, the selections and the watch; reading watches again.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    void SelectPos(v3d_CFrmActor* requester, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;
    void SelectInst(v3d_CFrmActor* requester, const v3d_CUtilStr& name) override;
    v3d_CUtilPtr<v3d_CEngInst> GetInst(v3d_CFrmActor* requester) override;

    /// Releases the tree, both tables, the selections and the subscriptions.
    void Reset();
    /// Rebuilds from the tree resource, keeping the handles of names that come back.
    void Load();

    const v3d_CEngFrmTreeList<v3d_CEngPos>& GetPositions() const noexcept { return m_positions; }
    const v3d_CEngFrmTreeList<v3d_CEngInst>& GetInsts() const noexcept { return m_insts; }
    const v3d_CEngFrmTreePrefixes& GetPrefixes() const noexcept { return m_prefixes; }
    int GetWatchCount() const noexcept { return m_store.GetCount(); }

private:
    /// "select_pos_by_idx" (byPos) or "select_inst_by_idx": selects the entry of that index, or none.
    void SelectByIndex(bool byPos, int index);
    void SetPrefix(v3d_CUtilStr v3d_CEngFrmTreePrefixes::*field, const v3d_CUtilStr& prefix) {
        m_prefixes.*field = prefix;
    }

    void Watch();
    void OnNotify();
    bool IsDelivered() const;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> m_treeMgr;
    v3d_CUtilStr m_treeInfo;
    v3d_CUtilStr m_treeName;
    v3d_CEngFrmTreePrefixes m_prefixes;
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> m_tree;
    v3d_CEngFrmTreeList<v3d_CEngPos> m_positions;
    v3d_CEngFrmTreeList<v3d_CEngInst> m_insts;
    v3d_CUtilEye<v3d_CEngPos> m_selectedPos;
    v3d_CUtilEye<v3d_CEngInst> m_selectedInst;
    v3d_CUtilNotifyStoreObj<v3d_CModEngObjLoadTree> m_store;
    v3d_CUtilEye<v3d_CFrmActor> m_watchTarget;
    v3d_CUtilStr m_watchCmd;
};

/// The prefix with every "$" replaced by the tree name without its extension: up to the last "."
/// that follows the last "/" or "\"; a name without such a dot is taken whole.
v3d_CUtilStr v3d_ModEngObjTreePrefix(const v3d_CUtilStr& prefix, const v3d_CUtilStr& treeName);
