/// Turning a loaded object tree into engine scene objects: one position per node, and one instance per
/// node that names a model or a shader, each child's position parented (slot 0) to its node's.
///
/// The objects of the previous load are kept where names match: `v3d_CEngFrmTreeOld` holds them by
/// name and hands each out at most once, so nodes of equal name (the default is the empty one) get the
/// old objects in turn and then new ones, never one object twice. A reused position keeps its on/off
/// state; a parent link it had to another position of the previous load is cleared before the new
/// tree sets its own, so a tree whose nodes moved does not close a circle through stale links. Every
/// new object gets source as its creator's text. Resource names are the prefix followed by the node's
/// name; an empty name gives no generator or model, and the default shader, used without prefix.
///
/// Failure: the state's and handles' errors pass through (a handle of another state, a circle the new
/// tree itself defines). Main thread only.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/eng/tree/tree_mgr.h"

/// The objects a load made, by node name, in node order.
template <class H>
using v3d_CEngFrmTreeList = std::vector<std::pair<v3d_CUtilStr, v3d_CUtilPtr<H>>>;

/// The objects of the previous load, each handed out once. Both look-ups hash, so that a reload costs
/// the same per node in a tree of any size.
template <class H>
class v3d_CEngFrmTreeOld {
public:
    v3d_CEngFrmTreeOld() = default;
    explicit v3d_CEngFrmTreeOld(const v3d_CEngFrmTreeList<H>& list);

    /// The next object of that name not yet taken; null when none is left.
    H* Take(const v3d_CUtilStr& name);
    /// Whether the object is one of these.
    bool Holds(const H* object) const;

private:
    struct Item {
        v3d_CUtilStr name;
        v3d_CUtilPtr<H> object;
        /// The next item of the same name, in list order; -1 ends the chain.
        int next = -1;
    };
    /// A slot of the name table: the first item of a name (-1 for an empty slot) and the first one not
    /// yet taken (-1 once all are).
    struct Name {
        int first = -1;
        int next = -1;
    };

    /// The slot of the name, or the empty one where it would go.
    std::size_t NameSlot(std::string_view name) const;
    /// The slot of the object, or the empty one where it would go.
    std::size_t ObjectSlot(const H* object) const;

    /// In list order.
    std::vector<Item> m_items;
    /// Both tables are open-addressed, twice the items at least, a power of two.
    std::vector<Name> m_names;
    std::vector<const H*> m_objects;
};

/// The resource name prefixes and the default shader of a tree-loading actor.
struct v3d_CEngFrmTreePrefixes {
    v3d_CUtilStr posGen;
    v3d_CUtilStr model;
    v3d_CUtilStr tex;
    v3d_CUtilStr shader;
    v3d_CUtilStr phys;
    v3d_CUtilStr defaultShader;
};

/// Builds the node and its subtree and answers the node's position (null for a null node).
v3d_CUtilPtr<v3d_CEngPos> v3d_EngFrmTreeBuild(v3d_CEngFrmTreeOld<v3d_CEngPos>& oldPositions,
                                              v3d_CEngFrmTreeOld<v3d_CEngInst>& oldInsts,
                                              v3d_CEngFrmTreeList<v3d_CEngPos>& newPositions,
                                              v3d_CEngFrmTreeList<v3d_CEngInst>& newInsts, const v3d_CUtilStr& source,
                                              v3d_CEngState& state, const v3d_CEngFrmTreeMgrNode* node,
                                              const v3d_CEngFrmTreePrefixes& prefixes);
