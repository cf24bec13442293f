// The engine base module's factories, graphics environment and state in a program: the tree that
// makes an engine state from a Quilm file alone, booted by the application shell over fake drivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/interf/eng_res.h"
#include "eng/interf/shader.h"
#include "eng/state/module.h"
#include "mod/engbase/eng_factory_actor.h"
#include "mod/engbase/gfx_env_actor.h"
#include "mod/engbase/module.h"
#include "mod/engbase/shader_factories.h"
#include "mod/engbase/state_actor.h"
#include "mod/engbase/tex_factories.h"
#include "mod/io/module.h"
#include "shell_tree.h"

namespace {

// The function-local static is built on first use and then lives for the whole program, so entries
// from one test would still be there in the next. The fixture's constructor therefore empties it.
std::vector<std::string>& TreeShaderLog() {
    static std::vector<std::string> log;
    return log;
}

// A definition that does nothing: the bounds are not written, the method mask is 0 and no graphics
// object is handed out. It lets a shader be requested while the test looks only at how its factory
// was called.
class TreeShaderDef final : public v3d_CEngShaderDef {
public:
    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>&, v3d_CUtilVec3<float>&, v3d_EngParamBlock, v3d_CEngModelDef*, bool) override {}
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override { return 0; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>&, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {}
};

/// Makes a shader of every type and logs the type and whether it was given the texture factory.
class TreeShaderFactory final : public v3d_CEngShaderFactory {
public:
    // Keeps the environment for CreateDef, which looks up the texture factory in it only when a
    // shader is made.
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) override { m_env = env; }
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk*) override {
        // An environment that was never set counts as "without textures", so wrong wiring shows up
        // as a differing log entry and not as a null access.
        const bool tex = m_env != nullptr && m_env->GetTexFactory() != nullptr;
        TreeShaderLog().push_back(std::string(typeName.View()) + (tex ? " with textures" : " without textures"));
        result = new TreeShaderDef;
    }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
};

// The entry name is the half after the dot in a shader type: "ebtree.echo" means the module
// "ebtree" below and its entry "echo".
constexpr v3d_CompTableEntry kTreeShaders[] = {
    v3d_CompEntry<TreeShaderFactory>("echo"),
};

// The one static module object outlives every call, as the entry handed back through Admit must
// stay usable by the shell.
v3d_CCompModuleEntry* TreeShaderModule(const char* buildTag) {
    static v3d_CCompTableModule module("ebtree", kTreeShaders);
    return module.Admit(buildTag);
}

// The modules the shell may use in this program. "ebtree" has to be among them, or the type
// "ebtree.echo|basic" in the shader file could not be resolved.
constexpr v3d_AppModule kTreeModules[] = {
    {"eng_imp", v3d_EngImpEntry},         {"mod_core", v3d_ModCoreEntry},        {"mod_io", v3d_ModIoEntry},
    {"mod_engbase", v3d_ModEngBaseEntry}, {"mod_qlm", v3d_ModQlmEntry},          {"iotest", FakeDriverModule},
    {"ebtree", TreeShaderModule},         {"mod_engobj_zantor", TestGameModule},
};

/// The smallest tree that makes a state, in its order: configuration, window context, graphics,
/// graphics environment, texture, program, batch, shader and object factories, engine and state
/// factories, and the state.
const std::string kRoot = ShellTreeRoot(
    R"(  { type "mod_engbase.stdtexfactory" param { name "tex" bitmapparser "" prefix_special "" patexp_anim ""
        patexp_mipmap "" patexp_compress "" patexp_dynamic "" patexp_signed "" patexp_comp1 "" patexp_comp2 ""
        patexp_comp3 "" patexp_comp4 "" patexp_cube "" ext_cube_negx "" ext_cube_posx "" ext_cube_negy ""
        ext_cube_posy "" ext_cube_negz "" ext_cube_posz "" } }
)" + std::string(kShellTreeShaders) +
    ShellTreeState(
        R"(modelfactory "obj" posgenfactory "obj" physfactory "" shaderfactory "shm" texfactory "tex" wavefactory "")"));

// Hands the module table and the graphics configuration to the shell fixture, then prepares an
// empty log and an in-memory shader file before a test calls Start.
class EngBaseTreeTest : public ShellTreeTest {
protected:
    EngBaseTreeTest() : ShellTreeTest(kTreeModules, kShellTreeGfxConfig) {
        TreeShaderLog().clear();
        // In the type, "ebtree.echo" picks the factory and "basic" after the bar is the type name
        // passed on to it. The test asks for this entry as "s.sdr#lit", file first and entry name
        // second.
        MemFiles()["s.sdr"] = R"(shaders { name "lit" type "ebtree.echo|basic" param { } })";
    }
    // Asks the named actor for its object and casts it to T, giving null when the answer is of
    // another type. The actor must exist in the started tree, since the result of Find is used
    // unchecked. The returned raw pointer keeps nothing alive and is good only while the actor
    // holds its object.
    template <class T>
    T* Held(const char* actor, const char* cmd) const {
        return dynamic_cast<T*>(Find(actor)->objCall("test", nullptr, cmd).Get());
    }
};

TEST_F(EngBaseTreeTest, TheStateIsMadeFromTheConfiguredFactoriesAndAdvancesWithTheFrames) {
    Start(kRoot);
    ASSERT_TRUE(player->m_root);
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});

    auto* stateActor = dynamic_cast<v3d_CModEngBaseState*>(Find("state_world"));
    ASSERT_NE(stateActor, nullptr);
    v3d_CEngState* state = Held<v3d_CEngState>("state_world", "get_stateobj");
    ASSERT_NE(state, nullptr);
    // The state must point back at the holder of the very actor that made it.
    EXPECT_EQ(state->GetOwner(), stateActor->GetHolder());
    EXPECT_NE(Held<v3d_CModEngUtilResp>("state_world", "get_respobj"), nullptr);
    EXPECT_NE(Held<v3d_CEngFrmTreeMgr>("state_world", "get_treemgrobj"), nullptr);

    auto* sf = dynamic_cast<v3d_CModEngBaseStateFactory*>(Find("sf"));
    ASSERT_NE(sf, nullptr);
    const v3d_CEngDefFactories factories = sf->GetDefFactories();
    EXPECT_EQ(sf->GetEngFactory(), Held<v3d_CEngFactory>("eng", "get_engfactoryobj"));
    // The cast shows that the engine factory is the implementation from eng_imp and not just some
    // object behind the interface.
    EXPECT_NE(dynamic_cast<v3d_CEngImpFactory*>(sf->GetEngFactory()), nullptr);
    EXPECT_EQ(factories.model, Held<v3d_CEngObjFactory>("obj", "get_objfactoryobj"));
    // The tree names "obj" both as model factory and as position generator factory, so one object
    // has to serve in both places.
    EXPECT_EQ(factories.posGen, factories.model);
    EXPECT_EQ(factories.shader, Held<v3d_CEngShaderFactory>("shm", "get_shaderfactoryobj"));
    EXPECT_EQ(factories.tex, Held<v3d_CEngTexFactory>("tex", "get_texfactoryobj"));
    EXPECT_EQ(factories.phys, nullptr);
    EXPECT_EQ(factories.wave, nullptr);

    v3d_CEngGfxEnv* gfxEnv = Held<v3d_CEngGfxEnv>("gfxenv", "get_gfxenvobj");
    ASSERT_NE(gfxEnv, nullptr);
    ASSERT_TRUE(FakeGfxMgr::lastEngine);
    // Compares identities: the environment must hold the engine the fake manager made last, not a
    // second one.
    EXPECT_EQ(gfxEnv->gfxEng.Get(), FakeGfxMgr::lastEngine.Get());
    EXPECT_EQ(gfxEnv->gfxModePattern, "*");
    EXPECT_EQ(gfxEnv->texScale, 1.0F);

    // This request is what makes the definition, so the log gains its single entry here. "basic
    // with textures" also proves that the shader environment had its texture factory before the
    // first shader was made.
    const v3d_CUtilPtr<v3d_CEngShader> lit = state->GetShader("test", "s.sdr#lit");
    EXPECT_EQ(TreeShaderLog(), std::vector<std::string>{"basic with textures"})
        << "the state's shaders come through the manager, the standard factory and its environment";

    // The start is read and not assumed to be 0, as booting may already have advanced the time.
    // Three frames of 20 milliseconds must then add 3 * 0.020 = 0.06 seconds.
    const double start = state->GetSimTime();
    for (int frame = 0; frame < 3; ++frame) Frame(20);
    EXPECT_NEAR(state->GetSimTime() - start, 0.06, 1e-6);
    // Checked a second time to catch reports from the shader request and the frames, which came
    // after the first check.
    EXPECT_EQ(ErrorCodes(), std::vector<std::string>{});
}

}  // namespace
