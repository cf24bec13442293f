// What the tests of the engine object module's scene actors share: the engine actor environment with
// the module registered, a state actor ("world") that hands out the engine state, a tree manager over
// files held in memory and a response registry, and helpers to write tree files and make actors.
//
//     class MyTest : public EngObjTest {};
//     TEST_F(MyTest, Loads) { files->files["t.tre"] = ResText(Tree(...)); auto a = Make("mod_engobj.loadtree", ...); }
#pragma once

#include <string>
#include <string_view>

#include "frm/eng/res/res_files.h"
#include "frm/eng/tree/tree_mgr.h"
#include "mod/engbase/engbase_fixture.h"
#include "mod/engbase/resp_registry.h"
#include "mod/engobj/module.h"

namespace {

/// The state actor of the tests: answers the three objects of a scene.
class WorldActor final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state;
        if (cmd == "get_treemgrobj") return treeMgr;
        if (cmd == "get_respobj") return resp;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmObjPtr state;
    v3d_FrmObjPtr treeMgr;
    v3d_FrmObjPtr resp;
    v3d_CFrmAdminEntry entry;
};

/// Answers "get_modeobj" or "get_posobj" with whatever it is given, of any class.
class Liar final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender, cmd);
        return answer;
    }
    v3d_FrmObjPtr answer;
    v3d_CFrmAdminEntry entry;
};

class EngObjTest : public EngBaseTest {
protected:
    EngObjTest() {
        disp->Admit(rec.Handler(), "shell", "mod_engobj", v3d_ModEngObjEntry, nullptr);
        files = new ResFiles;
        treeMgr = new v3d_CEngFrmTreeMgr(rec.Handler(), "trees", files.Get());
        resp = new v3d_CModEngUtilResp;
        resp->SetState(state.Get());
        world = new WorldActor;
        world->SetEnv(env.Get());
        world->SetName("world");
        world->state = state.Get();
        world->treeMgr = treeMgr.Get();
        world->resp = resp.Get();
        scope->Register("fixture", world->entry, "world", world.Get());
        liar = new Liar;
        liar->SetEnv(env.Get());
        liar->SetName("liar");
        liar->answer = inst.Get();
        scope->Register("fixture", liar->entry, "liar", liar.Get());
    }

    /// A tree file whose root holds the given node text.
    static std::string Tree(std::string_view root) {
        return std::string("format \"vorak3d_std_inst_3x0\"\ndata { root { ") + std::string(root) + " } }\n";
    }
    void AddTree(const char* name, std::string_view root) { files->files[name] = ResText(Tree(root)); }
    void ChangeTree(const char* name, std::string_view root) { files->Change(name, Tree(root)); }

    /// The codes of the errors and the argument 0 of each, "code@arg0".
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        for (const auto& e : rec.errors)
            out.push_back(std::string(e.msg.m_Code.View()) + "@" + std::string(e.msg.GetArg(0).View()));
        return out;
    }

    v3d_CUtilPtr<ResFiles> files;
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> treeMgr;
    v3d_CUtilPtr<v3d_CModEngUtilResp> resp;
    v3d_CUtilPtr<WorldActor> world;
    v3d_CUtilPtr<Liar> liar;
};

}  // namespace
