/*
 * Loads a tree of named nodes from a resource, makes each node's position, model instance and
 * other engine objects through a state actor, and lets commands and other code reach them by name.
 * `InitActor` derives the model and generator file names from the tree's own name, then `LoadNode`
 * descends through the nodes, handing each child its parent's transforms. A tree enters the shared
 * list only once it is loaded, and the static lookups search that list. Position and instance
 * commands act on two separate selections, held as indices into the node array.
 */
#include "game/world/load_tree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "comp/core/res_mgr.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/singletons.h"
#include "game/world/location_model.h"
#include "mod/engobj/actor_refs.h"
#include "util/base/msg.h"
#include "util/quilm/load_store.h"
#include "util/quilm/seq.h"

namespace world {

namespace {

constexpr v3d_UtilMsgDef kShortName{"vorak_ext/mod/engobj/loadtree.short_name",
                                    "[0:]Tree name \"[1]\" is too short to name its model file; nothing is loaded."};
constexpr v3d_UtilMsgDef kTooDeep{"vorak_ext/mod/engobj/loadtree.too_deep",
                                  "[0:]Tree \"[1]\" nests its nodes too deeply; the deeper ones are skipped."};

using Transf = v3d_CUtilTranslQuat<float>;

/// Borrowed: each tree takes itself out when it goes.
struct ListedTrees {
    std::vector<LoadTree*> trees;
};

std::vector<LoadTree*>& Listed() {
    return base::GameValue<ListedTrees>().trees;
}

// Stored and searched names both pass through here, so long names still match, and names that
// agree in their first `kNameLen` characters count as the same. The result is a view into the
// argument and must not outlive it.
std::string_view Cut(std::string_view name) {
    return name.substr(0, std::min(name.size(), LoadTree::kNameLen));
}

/// Reads n floats when the field holds that many; otherwise the values stay.
void ReadFloats(v3d_CUtilQlmSeqRead& reader, float* out, int n) {
    if (reader.GetRemainFloat() >= n) reader.ReadFloatArray(out, n);
}

}  // namespace

LoadTree::~LoadTree() {
    Unlist();
}

void LoadTree::Unlist() noexcept {
    ListedTrees* listed = base::FindGameValue<ListedTrees>();
    // Without a list there is nothing to leave. A second call is harmless too, as when the
    // destructor follows `DoneActor`.
    if (listed == nullptr) return;
    std::vector<LoadTree*>& trees = listed->trees;
    trees.erase(std::remove(trees.begin(), trees.end(), this), trees.end());
}

void LoadTree::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    m_selectedPos = -1;
    m_selectedInst = -1;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr stateName, stateInfo, tree, treeInfo;
    cfg.Name();
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    cfg.ExtractStr(tree, treeInfo, "tree", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_treeName = std::string(Cut(cfg.GetConfigName().View()));
    // From here on each early return leaves the tree without nodes and out of the list, so
    // `FindNode` does not see it.
    if (stateName.IsEmpty() || tree.IsEmpty()) return;
    m_state = v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName));
    if (!m_state) return;
    // The length less 2 below would wrap around for a shorter name.
    if (m_treeName.size() < 2) {
        ReportError(kShortName, cfg.GetConfigNameInfo(), v3d_CUtilStr(m_treeName));
        return;
    }

    // The last two characters are replaced whatever they are: "yardtr" gives the model file
    // "yardmr" and a generator prefix ending in "yardpr#".
    const std::string stem = m_treeName.substr(0, m_treeName.size() - 2);
    Prefixes prefixes;
    prefixes.modelFile = stem + "mr";
    prefixes.model = "eng_model_std.modelfactory|" + prefixes.modelFile + "#";
    prefixes.posgen = "eng_posgen_std.posgenfactory_posanim|" + stem + "pr#";

    v3d_CDrvResMgr* resMgr = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    if (resMgr != nullptr)
        resMgr->GetResource(stream, final, nullptr, treeInfo, tree, true, v3d_DrvResGenerosity::WantFinal);
    if (!stream) return;

    const v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader = v3d_UtilQlmOpenSeqRead(GetMsgHandler(), tree, stream.Get(), true);
    while (reader->HasRemainField()) {
        const v3d_CUtilStr field = reader->BeginField();
        // The root node sits two levels down: the first chunk of "data" holds a field, and that
        // field's first chunk is the node. Each Begin needs its matching End, also where the
        // contents are passed over.
        if (field == "data" && reader->GetRemainChunk() > 0) {
            reader->BeginChunk();
            if (reader->HasRemainField()) {
                reader->BeginField();
                if (reader->GetRemainChunk() > 0) {
                    reader->BeginChunk();
                    LoadNode(*reader, nullptr, Transf::Identity(), Transf::Identity(), prefixes, 0);
                    reader->EndChunk();
                }
                reader->EndField();
            }
            reader->EndChunk();
        }
        reader->EndField();
    }
    reader->Finish();
    stream->Close();
    if (m_tooDeep) ReportError(kTooDeep, treeInfo, tree);

    // `LoadNode` stores a node after its children, so the last entry is the root and starts out
    // selected. Without nodes the index is -1, which selects nothing.
    m_selectedPos = m_nodes.GetCount() - 1;
    m_selectedInst = m_nodes.GetCount() - 1;
    Listed().push_back(this);
}

void LoadTree::LoadNode(v3d_CUtilQlmSeqRead& reader, v3d_CEngPos* parentPos, const Transf& parentEng,
                        const Transf& parentWorld, const Prefixes& prefixes, int depth) {
    Instance node;
    Transf local = Transf::Identity();
    float scale = 1.0f;
    int ilk = 0;
    bool reduce = false;
    bool placed = false;
    Transf eng = parentEng;
    Transf world = parentWorld;

    // The node's transform from the fields read so far: its world transform, scaled through the
    // quaternion's length, relative to the parent position.
    const auto place = [&] {
        // Two transforms go down to the children: `world` without the model's scale, and `eng` as
        // built from the relative transforms given to the positions. A child's relative transform
        // is taken against `eng`, so the parent's scaling is accounted for there and not passed on
        // through `world`.
        placed = true;
        world = parentWorld.Concat(local);
        Transf scaled = world;
        // Scale 4 multiplies the quaternion by 0.5. The scale must be above zero, or the root and
        // the division fail.
        scaled.q = scaled.q * (1.0f / std::sqrt(scale));
        const Transf relative = parentEng.GetInverse().Concat(scaled);
        eng = parentEng.Concat(relative);
        if (node.pos) node.pos->SetTransf(relative);
    };

    while (reader.HasRemainField()) {
        const v3d_CUtilStr field = reader.BeginField();
        if (field == "name") {
            node.name = std::string(Cut(reader.ReadStr().View()));
            // The position is made as soon as the name is read, because "posgen" and "child_array"
            // use it; a node whose name comes after them has none to give.
            node.pos = m_state->NewPos({}, v3d_CUtilStr(node.name));
            if (node.pos) {
                node.pos->SetEnable(true);
                if (parentPos != nullptr) node.pos->SetParentAt(0, parentPos);
            }
        } else if (field == "transl") {
            ReadFloats(reader, &local.t.x, 3);
        } else if (field == "quat") {
            float q[4] = {local.q.x, local.q.y, local.q.z, local.q.w};
            ReadFloats(reader, q, 4);
            local.q = {q[0], q[1], q[2], q[3]};
        } else if (field == "model") {
            const v3d_CUtilStr name = reader.ReadStr();
            // With a location block the model comes from its definition, which also supplies the
            // scale; a name not found there leaves the node without a model. Otherwise the state
            // gets it by its full resource name and the scale stays 1.
            if (LocationModel_GetBlock()) {
                if (v3d_CUtilPtr<ModelDef> def = ModelDef::Find(prefixes.modelFile, name.View())) {
                    node.model = m_state->NewModelFromDef({}, def.Get());
                    scale = def->GetModel().scale;
                }
            } else {
                node.model = m_state->GetModel({}, v3d_CUtilStr(prefixes.model) + name);
            }
        } else if (field == "ilkint") {
            if (reader.GetRemainInt() > 0) ilk = reader.ReadInt();
        } else if (field == "posgen") {
            const v3d_CUtilStr name = reader.ReadStr();
            // Without a position read before it there is nothing to set the generator on.
            if (node.pos) {
                node.posgen = m_state->GetPosGen({}, v3d_CUtilStr(prefixes.posgen) + name);
                node.pos->SetPosGen(node.posgen.Get());
            }
        } else if (field == "shader") {
            node.shader = m_state->GetShader({}, reader.ReadStr());
        } else if (field == "reduce") {
            if (reader.GetRemainInt() > 0) reduce = reader.ReadInt() != 0;
        } else if (field == "child_array") {
            // Children need this node's final transforms, so it is placed now. Translation,
            // rotation or a model's scale read after this field no longer changes the placement.
            if (!placed) place();
            const int children = reader.GetRemainChunk();
            // The root has depth 0, so nodes go down to depth `v3d_UtilQlmMaxDepth` - 1, which
            // bounds the recursion. The flag is only noted here and reported once after loading.
            if (depth + 1 >= v3d_UtilQlmMaxDepth) {
                m_tooDeep = m_tooDeep || children > 0;
            } else {
                // Room for the children and this node; the maximum keeps the capacity from
                // shrinking.
                m_nodes.SetCapacity(std::max(m_nodes.GetCapacity(), m_nodes.GetCount() + children + 1));
                for (int i = 0; i < children; ++i) {
                    reader.BeginChunk();
                    LoadNode(reader, node.pos.Get(), eng, world, prefixes, depth + 1);
                    reader.EndChunk();
                }
            }
        }
        reader.EndField();
    }
    if (!placed) place();

    if (reduce && node.model) node.model->AllowSourceRelease();
    // The instance is made after all fields are read, so shader, ilk and model may come in any
    // order. A node without a model is still stored and can be found, with no instance.
    if (node.model) {
        node.inst = m_state->NewInst({}, v3d_CUtilStr(node.name));
        if (node.inst) {
            node.inst->SetPos(node.pos.Get());
            node.inst->SetIlkInt(ilk);
            node.inst->SetModelTex(node.model.Get(), {});
            if (node.shader) node.inst->SetShader(node.shader.Get());
        }
    }
    // Doubling covers nodes that no parent reserved room for: capacity 0 becomes 1, and 4 becomes
    // 8.
    if (m_nodes.GetCount() == m_nodes.GetCapacity())
        m_nodes.SetCapacity(std::max(2 * m_nodes.GetCapacity(), m_nodes.GetCount() + 1));
    m_nodes.PushBack(std::move(node));
}

void LoadTree::DoneActor() {
    // The tree leaves the list before the base class shuts down, so that lookups stop finding it
    // first.
    Unlist();
    v3d_CFrmActor::DoneActor();
}

int LoadTree::FindIndex(std::string_view name) const {
    const std::string_view key = Cut(name);
    // Of nodes with equal names the first stored wins, and since children are stored before their
    // parent, a descendant comes before its ancestor.
    for (int i = 0; i < m_nodes.GetCount(); ++i) {
        if (m_nodes[i].name == key) return i;
    }
    return -1;
}

v3d_CEngPos* LoadTree::SelectedPos() const {
    // Null both when nothing is selected and when the selected node was made without a position;
    // the commands check for it.
    return m_nodes.IsValidIdx(m_selectedPos) ? m_nodes[m_selectedPos].pos.Get() : nullptr;
}

void LoadTree::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<LoadTree> kRows[] = {
        {"set_pos_enable_on",
         [](LoadTree& self, v3d_FrmCaller) {
             if (v3d_CEngPos* pos = self.SelectedPos()) pos->SetEnable(true);
         }},
        {"set_pos_enable_off",
         [](LoadTree& self, v3d_FrmCaller) {
             if (v3d_CEngPos* pos = self.SelectedPos()) pos->SetEnable(false);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void LoadTree::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Text = const v3d_CUtilStr&;
    // An unknown name stores -1 and so clears that selection, leaving the other one as it was.
    static constexpr v3d_FrmCmdRow<LoadTree, Text> kRows[] = {
        {"select_pos",
         [](LoadTree& self, v3d_FrmCaller, Text name) { self.m_selectedPos = self.FindIndex(name.View()); }},
        {"select_inst",
         [](LoadTree& self, v3d_FrmCaller, Text name) { self.m_selectedInst = self.FindIndex(name.View()); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

v3d_FrmObjPtr LoadTree::objCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<LoadTree, v3d_FrmObjPtr> kRows[] = {
        {"get_posobj", [](LoadTree& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.SelectedPos(); }},
        {"get_instobj",
         [](LoadTree& self, v3d_FrmCaller) -> v3d_FrmObjPtr {
             return self.m_nodes.IsValidIdx(self.m_selectedInst) ? self.m_nodes[self.m_selectedInst].inst.Get()
                                                                 : nullptr;
         }},
    };
    v3d_FrmObjPtr answer;
    // The answer travels apart from the success flag, so a null object from a row is not mistaken
    // for an unknown command.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void LoadTree::callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) {
    static constexpr v3d_FrmCmdRow<LoadTree, const v3d_FrmQuatf&> kRows[] = {
        {"update_transf_quat_only",
         [](LoadTree& self, v3d_FrmCaller, const v3d_FrmQuatf& quat) {
             if (v3d_CEngPos* pos = self.SelectedPos()) {
                 Transf transf = pos->GetTransf();
                 // The translation stays, but the quaternion is replaced with its length, and with
                 // it any scale that `LoadNode` put there.
                 transf.q = quat;
                 pos->SetTransf(transf);
             }
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callQuatf(info, sender, cmd, param);
}

const LoadTree::Instance* LoadTree::FindNode(std::string_view treeName, std::string_view nodeName) {
    const std::string_view tree = Cut(treeName);
    for (const LoadTree* t : Listed()) {
        // Several listed trees may share a name; the search goes on until one of them has the
        // node. The pointer leads into that tree's node array and is good only while the tree
        // keeps it.
        if (t->m_treeName != tree) continue;
        const int index = t->FindIndex(nodeName);
        if (index >= 0) return &t->m_nodes[index];
    }
    return nullptr;
}

const LoadTree::Instance* LoadTree::FindNodeInScope(std::string_view treeName, const v3d_CFrmAdmin* scope,
                                                    std::string_view nodeName) {
    const std::string_view tree = Cut(treeName);
    for (const LoadTree* t : Listed()) {
        if (t->m_treeName != tree || t->m_scope.Get() != scope) continue;
        const int index = t->FindIndex(nodeName);
        // Unlike in `FindNode`, the first tree with this name and scope decides, even when it
        // lacks the node.
        return index >= 0 ? &t->m_nodes[index] : nullptr;
    }
    return nullptr;
}

int LoadTree::GetListedCount() noexcept {
    return static_cast<int>(Listed().size());
}

}  // namespace world
