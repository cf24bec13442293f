// What the tests of the view port, camera control, view context, sound port and client actors share:
// the module environment of mod_core's tests with mod_engbase and mod_qlm admitted; actors that answer
// one object, a chunk or a transformation; an external configuration actor over a Quilm text; and an
// engine state shown through a joined pair of links, with a recording graphics driver in its
// graphics environment.
#pragma once

#include <string>
#include <string_view>

#include "drv/support/gfx_recorder.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/gfx_env.h"
#include "eng/link/link_fixture.h"
#include "eng/link/link_make.h"
#include "eng/state/state_imp.h"
#include "mod/core/mod_fixture.h"
#include "mod/engbase/module.h"
#include "mod/quilm/module.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

namespace {

/// Answers its command with its object, its chunk or its transformations; registered under a name.
class Answerer final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == objCmd.c_str()) return obj;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_CUtilQlmChunkPtr chunkCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_config") return chunk;
        return v3d_CFrmActor::chunkCall(info, sender, cmd);
    }
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_totaltransf") return transf;
        return v3d_CFrmActor::translquatfCall(info, sender, cmd);
    }
    v3d_FrmQuatf quatfCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_look") return look;
        return v3d_CFrmActor::quatfCall(info, sender, cmd);
    }

    std::string objCmd;
    v3d_FrmObjPtr obj;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_FrmTranslQuatf transf;
    v3d_FrmQuatf look{0, 0, 0, 1};
    v3d_CFrmAdminEntry entry;
};

class EngViewTest : public ModTest {
protected:
    EngViewTest() {
        disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        env->SetMemStack(stack.Get());
        gfxEnv->gfxEng = driver.Get();
        gfxEnv->msgHandler = rec.Handler();
    }

    /// An answering actor registered in the scope under the name, held by the fixture.
    Answerer& AddAnswerer(const char* name) {
        v3d_CUtilPtr<Answerer> a = new Answerer;
        a->SetEnv(env.Get());
        a->SetName(name);
        scope->Register("test", a->entry, name, a.Get());
        answerers.push_back(a);
        return *a;
    }
    /// "gfxenv", answering "get_gfxenvobj" with the fixture's environment.
    void AddGfxEnv() {
        Answerer& a = AddAnswerer("gfxenv");
        a.objCmd = "get_gfxenvobj";
        a.obj = gfxEnv.Get();
    }
    /// "cfg", a Quilm data actor over the text, as the external configuration.
    void AddConfig(std::string_view text) {
        Answerer& source = AddAnswerer("cfgsrc");
        source.chunk = Chunk(text);
        configActor = Make("mod_qlm.data", "name \"cfg\" src_actor \"cfgsrc\" src_cmd \"get_config\"", "cfg");
    }

    /// A joined pair over a state of the fake definitions and one client image of it.
    v3d_CEngClientImage* MakeImage() {
        v3d_CEngDefFactories factories;
        factories.model = objs.Get();
        factories.posGen = objs.Get();
        factories.shader = shaders.Get();
        factories.tex = texs.Get();
        factories.wave = waves.Get();
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, factories);
        v3d_CUtilPtr<v3d_CEngServLink> s;
        v3d_CUtilPtr<v3d_CEngClientLink> c;
        v3d_EngLinkMakeJoined(nullptr, "local", stack.Get(), storage.Get(), "game", s, c);
        serv = s;
        client = c;
        eval.state = state;
        serv->SetEval(&eval);
        image = client->CreateImage("image", nullptr, v3d_EngImageFlag::None, factories);
        return image.Get();
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CUtilStorageMgr> storage{new v3d_CUtilStdStorageMgr(256)};
    v3d_CUtilPtr<GfxRecorder> driver{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    std::vector<v3d_CUtilPtr<Answerer>> answerers;
    v3d_FrmActorPtr configActor;

    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    LinkEval eval;
    v3d_CUtilPtr<v3d_CEngServLink> serv;
    v3d_CUtilPtr<v3d_CEngClientLink> client;
    v3d_CUtilPtr<v3d_CEngClientImage> image;
};

}  // namespace
