/// `LoadTree` ("mod_engobj_zantor.loadtree") builds a hierarchy of engine positions, instances, models,
/// shaders and position generators from an object-tree resource, keeps one record per node and lets
/// others select a node by name, fetch its engine objects, switch its position and turn it:
///
///     type "mod_engobj_zantor.loadtree"
///     param { name "hero_hair" state "state_world" tree "art/chars/hero_hair.tre" }
///
/// Models come from the location's model block when one is loaded (location_model.h): from the file
/// named by the tree's name with its last two characters replaced by "mr", and a model missing there
/// leaves its node without model and instance. Without a block they come from the standard model
/// factory under "eng_model_std.modelfactory|<that file>#<model>". Position generators are made the
/// same way with "pr" under "eng_posgen_std.posgenfactory_posanim|".
///
/// Records are kept in load order, each node after its descendants, so the root is last; both
/// selections point at the root after loading. Tree and node names count on their first 64 characters.
/// Every tree that loaded is in one process-wide list (`FindNode`) until its `DoneActor` or its end.
///
/// Reports: the extractor's and the state look-up's, which leave the tree unbuilt; a tree name shorter
/// than two characters, which names no model file and loads nothing; nodes nested deeper than the
/// reader's limit, which are skipped. A missing tree resource leaves the actor without nodes and
/// unlisted. Commands with nothing selected, or on a node without position, do nothing. Main thread
/// only.
#pragma once

#include <string>
#include <string_view>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/cont/array.h"

class v3d_CUtilQlmSeqRead;

namespace world {

class LoadTree final : public v3d_CFrmActor {
public:
    /// Characters of a tree or node name that count.
    static constexpr std::size_t kNameLen = 64;

    /// One node; copies share the engine objects.
    struct Instance {
        std::string name;
        v3d_CUtilPtr<v3d_CEngInst> inst;
        v3d_CUtilPtr<v3d_CEngModel> model;
        v3d_CUtilPtr<v3d_CEngShader> shader;
        v3d_CUtilPtr<v3d_CEngPos> pos;
        v3d_CUtilPtr<v3d_CEngPosGen> posgen;
    };

    ~LoadTree() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    /// "set_pos_enable_on", "set_pos_enable_off".
    void call(V3D_FRM_SLOT_PARAMS()) override;
    /// "select_pos", "select_inst".
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// "get_posobj", "get_instobj".
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    /// "update_transf_quat_only": the selected position's rotation, its translation kept.
    void callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) override;

    /// The first record of the first listed tree of that name that has a record of that name; null.
    static const Instance* FindNode(std::string_view treeName, std::string_view nodeName);
    /// The same among the trees of that scope; only the first tree of the name is asked.
    static const Instance* FindNodeInScope(std::string_view treeName, const v3d_CFrmAdmin* scope,
                                           std::string_view nodeName);
    /// The listed trees, in the order they loaded.
    static int GetListedCount() noexcept;

    const v3d_CUtilArray<Instance>& GetNodes() const noexcept { return m_nodes; }
    const std::string& GetTreeName() const noexcept { return m_treeName; }
    int GetSelectedPos() const noexcept { return m_selectedPos; }
    int GetSelectedInst() const noexcept { return m_selectedInst; }

private:
    struct Prefixes {
        std::string modelFile;
        std::string model;
        std::string posgen;
    };

    void LoadNode(v3d_CUtilQlmSeqRead& reader, v3d_CEngPos* parentPos, const v3d_CUtilTranslQuat<float>& parentEng,
                  const v3d_CUtilTranslQuat<float>& parentWorld, const Prefixes& prefixes, int depth);
    int FindIndex(std::string_view name) const;
    v3d_CEngPos* SelectedPos() const;
    void Unlist() noexcept;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    std::string m_treeName;
    v3d_CUtilArray<Instance> m_nodes;
    int m_selectedPos = -1;
    int m_selectedInst = -1;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CEngShader> m_defaultShader;
    bool m_tooDeep = false;
};

}  // namespace world
