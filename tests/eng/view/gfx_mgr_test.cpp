// The three definition graphics managers, driven by commands through a fan-out behind the
// definition managers they read, as a view context hangs them onto a client image's pipeline.
#include <gtest/gtest.h>

#include <algorithm>

#include "drv/support/gfx_recorder.h"
#include "eng/emp/fan_out.h"
#include "eng/view/shader_gfx_mgr.h"
#include "eng/view/shader_inst_mgr.h"
#include "eng/view/tex_gfx_mgr.h"
#include "eng/view/view_fakes.h"

namespace {

/// A graphics access that only counts the query refreshes it is asked for.
class CountingAccess final : public v3d_CEngAccessGfxBase {
public:
    // The environment is borrowed, not counted, so whoever builds the access must keep it alive.
    // The fixture does so by declaring env ahead of access.
    explicit CountingAccess(v3d_CEngGfxEnv* env) : m_env(env) {}
    v3d_CEngAccessBase* GetAccess() override { return nullptr; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return m_env; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    v3d_CEngTexGfx* GetTexGfx(int) override { return nullptr; }
    v3d_CEngShaderInst* GetShaderInst(int) override { return nullptr; }
    // Ids are kept in order of arrival with repeats, so a test can tell one refresh of an instance
    // from two.
    void UpdateInstQueries(int instId) override { refreshed.push_back(instId); }
    int GetWhiteTex() override { return 0; }
    int GetTexGfxCount() override { return 0; }

    std::vector<int> refreshed;

private:
    v3d_CEngGfxEnv* m_env;
};

// Holds the pipeline that the tests send commands into. Members are initialised in the order of
// their declaration, and the managers take plain pointers to earlier ones, so moving a declaration
// up can hand a manager something not yet built. The graphics managers are not hung on the fan-out
// here; each test adds those it needs.
class EngGfxMgrTest : public ::testing::Test {
protected:
    EngGfxMgrTest() {
        // The driver has to be in the environment before a test builds a texture graphics manager,
        // because that one makes its white texture while it is constructed.
        env->gfxEng = driver.Get();
        // The definition managers join ahead of the managers that read them, so that a definition
        // exists when a graphics object is to be made from it.
        fan->AddTarget(modelDefs.Get());
        fan->AddTarget(shaderDefs.Get());
        fan->AddTarget(texDefs.Get());
        fan->AddTarget(modelInsts.Get());
    }

    // Call this before the first command, as the new targets do not learn of earlier ones. The
    // shader graphics go in ahead of the instances built on them. The load flag decides whether a
    // bound shader lets its model drop the source data.
    v3d_CUtilPtr<v3d_CEngEmpShaderInstMgr> HangShaderInsts(bool load) {
        fan->AddTarget(shaderGfx.Get());
        v3d_CUtilPtr<v3d_CEngEmpShaderInstMgr> insts(
            new v3d_CEngEmpShaderInstMgr(nullptr, load, shaderGfx.Get(), modelInsts.Get()));
        fan->AddTarget(insts.Get());
        return insts;
    }

    // The unchecked cast holds because the fixture's factories make the objects. An instance
    // without a shader object stays null through it.
    GfxShaderInst* ShaderInstOf(const v3d_CEngEmpShaderInstMgr& mgr, int instId) {
        return static_cast<GfxShaderInst*>(mgr.GetAt(instId));
    }
    GfxModelInst* ModelInstOf(int instId) { return static_cast<GfxModelInst*>(modelInsts->GetAt(instId)); }

    // One log serves all three factories, so the order of events between shaders, models and
    // textures can be compared too.
    Log log;
    v3d_CUtilPtr<GfxRecorder> driver{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> env{new v3d_CEngGfxEnv};
    CountingAccess access{env.Get()};
    v3d_CUtilPtr<GfxObjFactory> objs{new GfxObjFactory(log)};
    v3d_CUtilPtr<GfxShaderFactory> shaders{new GfxShaderFactory(log)};
    v3d_CUtilPtr<GfxTexFactory> texs{new GfxTexFactory(log)};
    v3d_CUtilPtr<v3d_CEngEmpDistrib> fan{new v3d_CEngEmpDistrib};
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> modelDefs{new v3d_CEngEmpModelDefMgr(nullptr, objs.Get())};
    v3d_CUtilPtr<v3d_CEngEmpShaderDefMgr> shaderDefs{new v3d_CEngEmpShaderDefMgr(nullptr, shaders.Get())};
    v3d_CUtilPtr<v3d_CEngEmpTexDefMgr> texDefs{new v3d_CEngEmpTexDefMgr(nullptr, texs.Get())};
    v3d_CUtilPtr<v3d_CEngEmpModelInstMgr> modelInsts{new v3d_CEngEmpModelInstMgr(nullptr, modelDefs.Get())};
    v3d_CUtilPtr<v3d_CEngEmpShaderGfxMgr> shaderGfx{new v3d_CEngEmpShaderGfxMgr(nullptr, &access, shaderDefs.Get())};
};

TEST_F(EngGfxMgrTest, ShaderObjectsLiveFromCreateToDestroyOnTheAccessEnvironment) {
    fan->AddTarget(shaderGfx.Get());
    fan->CreateShader(2, "ctx", "glass", nullptr);
    // The fake factory has no definition for "none". The slot stays empty and the log gains no
    // line, yet the command itself is accepted.
    fan->CreateShader(4, "ctx", "none", nullptr);
    EXPECT_NE(shaderGfx->GetAt(2), nullptr);
    EXPECT_EQ(shaderGfx->GetAt(4), nullptr) << "no definition, no object";
    // Id 1 is a gap below the used ids and 99 lies past the end; both read as null.
    EXPECT_EQ(shaderGfx->GetAt(1), nullptr);
    EXPECT_EQ(shaderGfx->GetAt(99), nullptr);
    EXPECT_EQ(log, (Log{"glass gfx on env"}));

    fan->DestroyShader(2);
    EXPECT_EQ(shaderGfx->GetAt(2), nullptr);
    fan->CreateShader(3, "ctx", "stone", nullptr);
    // A reset drops the objects still alive without a destroy command for each.
    fan->Reset();
    EXPECT_EQ(shaderGfx->GetAt(3), nullptr);
}

TEST_F(EngGfxMgrTest, AShaderSetBeforeTheModelMeetsTheModelLater) {
    const auto insts = HangShaderInsts(true);
    fan->CreateShader(1, "ctx", "glass", nullptr);
    fan->CreateModel(1, "ctx", "mbox", nullptr);
    fan->CreateInst(5, "ctx", "i");
    // No model is set yet, so the shader instance is made with a null model instead of waiting for
    // one.
    fan->SetInstShader(5, 1);
    GfxShaderInst* shaderInst = ShaderInstOf(*insts, 5);
    ASSERT_NE(shaderInst, nullptr);
    EXPECT_EQ(shaderInst->instId, 5);
    EXPECT_EQ(shaderInst->model, nullptr);

    // The instance made above is kept and told of the model, which is why the pointer taken
    // earlier still serves for the check.
    fan->SetInstModel(5, 1);
    ASSERT_NE(ModelInstOf(5), nullptr);
    EXPECT_EQ(shaderInst->model, ModelInstOf(5));
    EXPECT_EQ(ModelInstOf(5)->released, 1) << "the shader lets the model drop its source data";
    // One refresh comes from setting the shader and one from setting the model, both for instance
    // 5.
    EXPECT_EQ(access.refreshed, (std::vector<int>{5, 5}));
    EXPECT_EQ(log, (Log{"glass gfx on env", "glass no model", "glass model"}));
}

TEST_F(EngGfxMgrTest, AModelThatChangesRebindsItsShaderInstance) {
    const auto insts = HangShaderInsts(true);
    fan->CreateShader(1, "ctx", "glass", nullptr);
    fan->CreateModel(1, "ctx", "mbox", nullptr);
    fan->CreateInst(5, "ctx", "i");
    fan->SetInstModel(5, 1);
    fan->SetInstShader(5, 1);
    // Set-up leaves its own lines and refreshes behind; clearing them lets the counts below start
    // from zero.
    log.clear();
    access.refreshed.clear();

    // A change of the model hands it to the shader instance again and refreshes the queries once.
    // The second notice proves that the hook is renewed, since a hook used up by the first would
    // leave the count at 1.
    ModelInstOf(5)->changes.NotifyAll();
    EXPECT_EQ(log, (Log{"glass model"}));
    EXPECT_EQ(access.refreshed, (std::vector<int>{5}));
    ModelInstOf(5)->changes.NotifyAll();
    EXPECT_EQ(access.refreshed, (std::vector<int>{5, 5})) << "the hook attaches again each time";

    // The shader instance is watched as well: its own change brings the third refresh.
    ShaderInstOf(*insts, 5)->changes.NotifyAll();
    EXPECT_EQ(access.refreshed.size(), 3u);

    // The restart reaches the model first and the shader second, as the last two log lines show.
    fan->NotifyInstShader(5);
    EXPECT_EQ(log.back(), "glass restart");
    EXPECT_EQ(log[log.size() - 2], "model restart");

    fan->DestroyInst(5);
    EXPECT_EQ(insts->GetAt(5), nullptr);
}

TEST_F(EngGfxMgrTest, WithoutAShaderTheModelStillGetsItsHookAndWithoutTheLoadFlagKeepsItsData) {
    const auto insts = HangShaderInsts(false);
    fan->CreateShader(1, "ctx", "glass", nullptr);
    fan->CreateShader(2, "ctx", "none", nullptr);
    fan->CreateModel(1, "ctx", "mbox", nullptr);
    fan->CreateInst(5, "ctx", "a");
    fan->SetInstModel(5, 1);
    // Shader 2 has no graphics object, so no shader instance arises. The model must still carry
    // one hook, and just one although two commands touched the instance, or its later changes
    // would go unnoticed.
    fan->SetInstShader(5, 2);
    EXPECT_EQ(insts->GetAt(5), nullptr);
    EXPECT_EQ(ModelInstOf(5)->changes.GetCount(), 1);

    // Instance 6 has a working shader, so the count of 0 comes from the load flag alone; with the
    // flag set the same steps give 1.
    fan->CreateInst(6, "ctx", "b");
    fan->SetInstModel(6, 1);
    fan->SetInstShader(6, 1);
    ASSERT_NE(insts->GetAt(6), nullptr);
    EXPECT_EQ(ModelInstOf(6)->released, 0);
}

TEST_F(EngGfxMgrTest, TheWhiteTextureIsMadeAtTheSmallestSizeAndDestroyedWithTheManager) {
    {
        // The inner block ends the manager's life before the driver's calls are read again. No
        // command is sent, so the calls seen first stem from the constructor and the single one
        // after the block from the destructor.
        const v3d_CUtilPtr<v3d_CEngEmpTexGfxMgr> texGfx(new v3d_CEngEmpTexGfxMgr(env.Get(), texDefs.Get()));
        ASSERT_NE(texGfx->GetWhiteTex(), 0);
        const std::string white = std::to_string(texGfx->GetWhiteTex());
        EXPECT_EQ(driver->calls,
                  (std::vector<std::string>{"AdjustTexSize(0, 0, 1, 0, 0)", "CreateTex(\"<white>\", 65536, 0, 0, 1)",
                                            "UpdateTex(" + white + ", -1, -1, 0, 0, 1, 0)"}));
        driver->calls.clear();
    }
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"DestroyTex(1)"}));

    // Without a driver in the environment the manager can still be built; it reports 0 for the
    // white texture.
    const v3d_CUtilPtr<v3d_CEngGfxEnv> bare(new v3d_CEngGfxEnv);
    const v3d_CUtilPtr<v3d_CEngEmpTexGfxMgr> without(new v3d_CEngEmpTexGfxMgr(bare.Get(), texDefs.Get()));
    EXPECT_EQ(without->GetWhiteTex(), 0);
}

TEST_F(EngGfxMgrTest, TextureObjectsFollowTheirCommandsAndOnlyKnownIdsMayBeAddressed) {
    const v3d_CUtilPtr<v3d_CEngEmpTexGfxMgr> texGfx(new v3d_CEngEmpTexGfxMgr(env.Get(), texDefs.Get()));
    fan->AddTarget(texGfx.Get());
    fan->CreateTex(3, "ctx", "stone", nullptr);
    fan->CreateTex(1, "ctx", "none", nullptr);
    EXPECT_NE(texGfx->GetAt(3), nullptr);
    EXPECT_EQ(texGfx->GetAt(1), nullptr);
    // The count spans the slots from 0 to the highest id, 3, and so includes the empty ones.
    EXPECT_EQ(texGfx->GetCount(), 4);

    fan->TexGoto(3, 0.5F);
    fan->TexPlayFrom(3, 2);
    // Id 1 was created but has no object, so the command passes without effect. Id 9 was never
    // created, and addressing it throws.
    fan->TexGoto(1, 1);
    EXPECT_EQ(log, (Log{"goto 0.500000", "play 2.000000"}));
    EXPECT_ANY_THROW(fan->TexGoto(9, 1));
    EXPECT_ANY_THROW(fan->DestroyTex(9));

    // The number of textures made so far includes the white one, which outlives the reset.
    // Comparing totals keeps the check independent of how many the other objects made.
    const auto created = driver->CallsStartingWith("CreateTex(").size();
    fan->Reset();
    EXPECT_EQ(texGfx->GetAt(3), nullptr);
    EXPECT_EQ(driver->CallsStartingWith("DestroyTex(").size() + 1, created) << "only the white texture is left";
}

}  // namespace
