/*
 * Rebuilds scene objects from a node tree, reusing those of the load before. The look-up class is
 * filled once from the old list and then used up by name, while its object table stays complete to
 * tell old parents from outside ones. The build walks each node before its children, takes or
 * creates the node's objects, appends them to the new lists and links each child after its subtree
 * is done. Those new lists can fill the look-up of the next load, which makes their order matter.
 */
#include "frm/eng/tree/tree_build.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>

#include "eng/interf/eng_res.h"

namespace {

// At most half the slots are ever filled, so a probe always meets an empty one and ends. No items
// give 2 slots, 3 items give 8 and 5 give 16; the power of two lets a mask replace the remainder.
std::size_t TableSize(std::size_t items) {
    return std::bit_ceil(std::max<std::size_t>(2, 2 * items));
}

/// Spreads an address over the bits of a table index: aligned objects differ only above their low bits.
std::size_t AddressHash(const void* object) {
    // The product may wrap, which is well defined for unsigned values; the last shift brings its
    // higher bits down to where the mask looks.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 17);
}

}  // namespace

template <class H>
v3d_CEngFrmTreeOld<H>::v3d_CEngFrmTreeOld(const v3d_CEngFrmTreeList<H>& list)
    : m_names(TableSize(list.size())), m_objects(TableSize(list.size()), nullptr) {
    m_items.reserve(list.size());
    // All items must be in place before the loop below, because NameSlot compares names through
    // m_items.
    for (const auto& [name, object] : list) m_items.push_back({name, object});
    // From the back, so that each name's chain runs in list order.
    for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
        Item& item = m_items[static_cast<std::size_t>(i)];
        // For the list A, B, A the walk sets A's slot to item 2, then B's to item 1, then links
        // item 0 to item 2 and sets A's slot to 0, so A is handed out as 0, then 2.
        Name& slot = m_names[NameSlot(item.name.View())];
        item.next = slot.next;
        slot.first = i;
        slot.next = i;
        if (item.object) m_objects[ObjectSlot(item.object.Get())] = item.object.Get();
    }
}

template <class H>
std::size_t v3d_CEngFrmTreeOld<H>::NameSlot(std::string_view name) const {
    const std::size_t mask = m_names.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(name)&mask;
    // Tests first and not next: a name whose objects are all taken must still fill its slot, or
    // probes for names placed behind it would stop too early.
    while (m_names[at].first >= 0 && m_items[static_cast<std::size_t>(m_names[at].first)].name.View() != name)
        at = (at + 1) & mask;
    return at;
}

template <class H>
std::size_t v3d_CEngFrmTreeOld<H>::ObjectSlot(const H* object) const {
    const std::size_t mask = m_objects.size() - 1;
    std::size_t at = AddressHash(object) & mask;
    while (m_objects[at] != nullptr && m_objects[at] != object) at = (at + 1) & mask;
    return at;
}

template <class H>
H* v3d_CEngFrmTreeOld<H>::Take(const v3d_CUtilStr& name) {
    // A default-made object has no tables at all, and NameSlot needs at least one slot for its
    // mask.
    if (m_items.empty()) return nullptr;
    Name& slot = m_names[NameSlot(name.View())];
    // Covers both an unknown name, whose slot is empty, and a name with nothing left.
    if (slot.next < 0) return nullptr;
    const Item& item = m_items[static_cast<std::size_t>(slot.next)];
    slot.next = item.next;
    return item.object.Get();
}

template <class H>
bool v3d_CEngFrmTreeOld<H>::Holds(const H* object) const {
    // Null has to be ruled out first, as it would equal the mark of an empty slot. Objects already
    // taken still count as held, which PlacePos relies on.
    return object != nullptr && !m_objects.empty() && m_objects[ObjectSlot(object)] == object;
}

// The members are defined in this source file, so each handle type used elsewhere needs its
// instantiation here.
template class v3d_CEngFrmTreeOld<v3d_CEngPos>;
template class v3d_CEngFrmTreeOld<v3d_CEngInst>;

namespace {

v3d_CUtilStr Prefixed(const v3d_CUtilStr& prefix, const v3d_CUtilStr& name) {
    return name.IsEmpty() ? v3d_CUtilStr{} : prefix + name;
}

v3d_CUtilPtr<v3d_CEngPos> PlacePos(v3d_CEngFrmTreeOld<v3d_CEngPos>& old, const v3d_CUtilStr& source,
                                   v3d_CEngState& state, const v3d_CEngFrmTreeMgrNode& node) {
    v3d_CUtilPtr<v3d_CEngPos> pos = old.Take(node.name);
    if (!pos) {
        pos = state.NewPos(source, node.name);
        pos->SetEnable(true);
        return pos;
    }
    // A link inside the previous tree is the new tree's to set; links outside it stay.
    v3d_CEngPos* parent = pos->GetParentAt(0);
    // Say A was the parent of B and the new tree puts A under B. B is placed first and loses its
    // link to A; without that, linking A to B would close a circle.
    if (parent != nullptr && old.Holds(parent)) pos->SetParentAt(0, nullptr);
    return pos;
}

}  // namespace

v3d_CUtilPtr<v3d_CEngPos> v3d_EngFrmTreeBuild(v3d_CEngFrmTreeOld<v3d_CEngPos>& oldPositions,
                                              v3d_CEngFrmTreeOld<v3d_CEngInst>& oldInsts,
                                              v3d_CEngFrmTreeList<v3d_CEngPos>& newPositions,
                                              v3d_CEngFrmTreeList<v3d_CEngInst>& newInsts, const v3d_CUtilStr& source,
                                              v3d_CEngState& state, const v3d_CEngFrmTreeMgrNode* node,
                                              const v3d_CEngFrmTreePrefixes& prefixes) {
    if (node == nullptr) return nullptr;
    const v3d_CUtilPtr<v3d_CEngPosGen> posGen = state.GetPosGen(source, Prefixed(prefixes.posGen, node->posGen));
    const v3d_CUtilPtr<v3d_CEngModel> model = state.GetModel(source, Prefixed(prefixes.model, node->model));
    const v3d_CUtilStr shaderName = node->shader.IsEmpty() ? prefixes.defaultShader : prefixes.shader + node->shader;
    const v3d_CUtilPtr<v3d_CEngShader> shader = state.GetShader(source, shaderName);

    v3d_CUtilPtr<v3d_CEngPos> pos = PlacePos(oldPositions, source, state, *node);
    pos->SetPosGen(posGen.Get());
    pos->SetTransf(node->transf);
    if (!node->phys.IsEmpty()) {
        pos->SetModel(model.Get());
        pos->SetPhys(prefixes.phys + node->phys);
    }
    if (model && node->reduce) model->AllowSourceRelease();

    v3d_CUtilPtr<v3d_CEngInst> inst;
    // A node with neither takes no old instance, so one of its name stays available to a later
    // node of equal name.
    if (model || shader) {
        inst = oldInsts.Take(node->name);
        if (!inst) inst = state.NewInst(source, node->name);
        inst->SetPos(pos.Get());
        inst->SetModelTex(model.Get(), prefixes.tex);
        inst->SetShader(shader.Get());
        inst->SetGroup(node->group);
        inst->SetIlkInt(node->ilkInt);
        inst->SetIlkStr(node->ilkStr);
    }
    // Appended before the children are visited, so the list follows the walk: at a reload the
    // second node of a name gets the second object of that name.
    newPositions.emplace_back(node->name, pos);
    if (inst) newInsts.emplace_back(node->name, inst);

    for (const v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode>& child : node->children) {
        const v3d_CUtilPtr<v3d_CEngPos> childPos =
            v3d_EngFrmTreeBuild(oldPositions, oldInsts, newPositions, newInsts, source, state, child.Get(), prefixes);
        if (childPos) childPos->SetParentAt(0, pos.Get());
    }
    return pos;
}
