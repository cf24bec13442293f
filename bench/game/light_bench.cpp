// A light source's colour and intensity changes within its largest multiplier, as scripts fade a lamp:
// each one only retargets the three channel modes and builds no shader; the benchmark fails when one
// does. Beside it, a change past the multiplier, which rebuilds the light's shader each time.
#include <benchmark/benchmark.h>

#include <string>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "eng/shader_std/module.h"
#include "eng/state/state_imp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/world/light_source.h"
#include "mod/engbase/module.h"
#include "mod/engobj/module.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

class StateActor final : public v3d_CFrmActor {
public:
    // Only "get_stateobj" is answered here; other commands go on to the base class. The light's
    // configuration names this actor as its state, so the pointer must be set before the light is
    // created.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmObjPtr state;
    v3d_CFrmAdminEntry entry;
};

// Builds a level holding one light, in dependency order: engine state, factories, scope, state
// actor, object manager, light. The member initialisers run before the constructor's body, so the
// stack already exists when the state is made from it.
struct LightScene {
    LightScene() {
        base::ResetGameBase();
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, v3d_CEngDefFactories{});
        env->SetFactoryDisp(disp.Get());
        // The modules are admitted before the first Create, whose type names begin with an
        // admitted module's name, as in "mod_engobj_zantor.lightsource".
        disp->Admit(nullptr, "bench", "mod_engobj", v3d_ModEngObjEntry, nullptr);
        disp->Admit(nullptr, "bench", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        disp->Admit(nullptr, "bench", "eng_shader_std", v3d_EngShaderStdEntry, nullptr);
        disp->Admit(nullptr, "bench", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        scope->SetEnv(env.Get());
        scope->SetName("level");
        stateActor->SetEnv(env.Get());
        stateActor->SetName("world");
        stateActor->state = state.Get();
        // The name must match the one the light's configuration gives for its state, "world".
        scope->Register("bench", stateActor->entry, "world", stateActor.Get());
        manager = Create("mod_engobj_zantor.objectmanager", "name \"objectmanager\"");
        lightActor = Create("mod_engobj_zantor.lightsource",
                            "id 100600 state \"world\" range 8. multiplier 1."
                            " basecolor_red 1. basecolor_green 1. basecolor_blue 1."
                            " method_mask 0 method_mark 0 method_unmark 0 method_paint 0 method_pre 0"
                            " exclude_mask 0 xpos 0. ypos 0. zpos 3. xrot 0. yrot 0. zrot 0."
                            " bitmapparser_path \"\" texfactory_path \"\" shaderprogfactory_path \"\""
                            " gfxbatchmgr_path \"\" shaderfactory_path \"\"");
        // The pointer is borrowed from lightActor and is null when the creation failed or gave
        // another type, so each benchmark tests it before use.
        light = dynamic_cast<world::LightSource*>(lightActor.Get());
    }
    ~LightScene() {
        // The light is shut down and released first, then the manager, the reverse of their
        // creation, and the game base is reset once both references are gone.
        if (lightActor) lightActor->DoneActor();
        lightActor = nullptr;
        manager = nullptr;
        base::ResetGameBase();
    }

    v3d_FrmActorPtr Create(const char* type, const std::string& config) {
        v3d_CUtilPtr<v3d_CUtilMemStream> text = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        text->Write(static_cast<int>(config.size()), config.data());
        // Writing leaves the stream at its end, so it is set back for the parser to read the text
        // from its start.
        text->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr param;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", text.Get(), true, encoding, param);
        return v3d_FrmCreateActor(env.Get(), "bench", type, scope.Get(), param.Get());
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CEngState> state;
    v3d_CUtilPtr<v3d_CFrmEnv> env{new v3d_CFrmEnv};
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp{new v3d_CCompFactoryDisp};
    v3d_CUtilPtr<v3d_CFrmAdmin> scope{new v3d_CFrmAdmin};
    v3d_CUtilPtr<StateActor> stateActor{new StateActor};
    v3d_FrmActorPtr manager;
    v3d_FrmActorPtr lightActor;
    world::LightSource* light = nullptr;
};

void ColourChangeWithinTheMultiplier(benchmark::State& state) {
    LightScene scene;
    if (scene.light == nullptr || scene.light->GetShader() == nullptr) return state.SkipWithError("no light");
    // Taken after the scene is built, so the shader made with the light does not count as a build.
    const int builds = scene.light->GetShaderBuilds();
    float level = 0;
    for (auto _ : state) {
        // The level runs 0.05, 0.10 and so on until it passes 0.9, then restarts at 0.1. It stays
        // above 0 and at most about 0.95, which keeps the multiplier below 2.
        level = level > 0.9f ? 0.1f : level + 0.05f;
        scene.light->SetColor(level, 1.0f - level, 0.5f, 0.5f);
        scene.light->SetMultiplier(1.0f + level, 0.5f);
    }
    if (scene.light->GetShaderBuilds() != builds) state.SkipWithError("a change within the multiplier built a shader");
    state.counters["shader_builds"] = scene.light->GetShaderBuilds() - builds;
}
BENCHMARK(ColourChangeWithinTheMultiplier);

void MultiplierGrowingEachTime(benchmark::State& state) {
    LightScene scene;
    if (scene.light == nullptr) return state.SkipWithError("no light");
    const int builds = scene.light->GetShaderBuilds();
    // Starting from the light's largest multiplier makes the first step exceed it already: from 2,
    // the calls would pass 3, 4, 5.
    float m = scene.light->GetMaxMultiplier();
    for (auto _ : state) scene.light->SetMultiplier(m += 1.0f, 0.5f);
    // The average divides the builds by the iterations, so 1 means one rebuild for each change.
    state.counters["shader_builds"] =
        benchmark::Counter(scene.light->GetShaderBuilds() - builds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(MultiplierGrowingEachTime);

}  // namespace
