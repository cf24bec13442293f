#include "frm/eng/tree/tree_build.h"

#include <algorithm>
#include <functional>

#include "eng/interf/eng_res.h"

template <class H>
v3d_CEngFrmTreeOld<H>::v3d_CEngFrmTreeOld(const v3d_CEngFrmTreeList<H>& list) {
    m_items.reserve(list.size());
    for (const auto& [name, object] : list) m_items.push_back({name, object, false});
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    m_objects.reserve(list.size());
    for (const Item& item : m_items) m_objects.push_back(item.object.Get());
    std::sort(m_objects.begin(), m_objects.end(), std::less<>());
}

template <class H>
H* v3d_CEngFrmTreeOld<H>::Take(const v3d_CUtilStr& name) {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), name,
                               [](const Item& item, const v3d_CUtilStr& key) { return item.name < key; });
    for (; it != m_items.end() && it->name == name; ++it) {
        if (it->taken) continue;
        it->taken = true;
        return it->object.Get();
    }
    return nullptr;
}

template <class H>
bool v3d_CEngFrmTreeOld<H>::Holds(const H* object) const {
    return std::binary_search(m_objects.begin(), m_objects.end(), object, std::less<>());
}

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
    newPositions.emplace_back(node->name, pos);
    if (inst) newInsts.emplace_back(node->name, inst);

    for (const v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode>& child : node->children) {
        const v3d_CUtilPtr<v3d_CEngPos> childPos =
            v3d_EngFrmTreeBuild(oldPositions, oldInsts, newPositions, newInsts, source, state, child.Get(), prefixes);
        if (childPos) childPos->SetParentAt(0, pos.Get());
    }
    return pos;
}
