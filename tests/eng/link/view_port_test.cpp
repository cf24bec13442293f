// View contexts and sound ports on the client image of a joined pair: made late they learn the
// existing scene, they rebuild when the image's state changes, and they leave nothing behind on
// their drivers.
#include <gtest/gtest.h>

#include "drv/support/gfx_recorder.h"
#include "eng/link/scene_fixture.h"
#include "eng/view/sound_port_imp.h"
#include "eng/view/view_ctx.h"
#include "eng/view/view_fakes.h"

namespace {

// Adds a recording graphics driver and factories for objects with a driver side. These fields are
// destroyed before the images and links of the base, so the tests keep view contexts and sound
// ports in locals that end earlier.
class EngViewPortTest : public SceneFixture {
protected:
    EngViewPortTest() {
        env->gfxEng = driver.Get();
        MakeJoined();
    }

    // Differs from MakeState in its factories: shaders, textures and models come from the ones
    // that write to the log. No position generator factory is set.
    v3d_CUtilPtr<v3d_CEngImpState> MakeGfxState() {
        v3d_CEngDefFactories factories;
        factories.model = gfxObjs.Get();
        factories.shader = gfxShaders.Get();
        factories.tex = gfxTexs.Get();
        factories.wave = soundWaves.Get();
        return new v3d_CEngImpState(nullptr, stack.Get(), nullptr, factories);
    }

    /// A shader, a texture and an instance that uses both, with a model.
    struct Scene {
        // Holds the four objects for as long as a test needs their ids; the state is passed in
        // separately and must be kept by the caller.
        v3d_CUtilPtr<v3d_CEngShader> shader;
        v3d_CUtilPtr<v3d_CEngTex> tex;
        v3d_CUtilPtr<v3d_CEngModel> model;
        v3d_CUtilPtr<v3d_CEngInst> inst;
    };
    Scene BuildScene(v3d_CEngState& s, const char* shaderName) {
        Scene scene;
        scene.shader = s.GetShader("test", shaderName);
        scene.tex = s.GetTex("test", "stone");
        scene.model = s.GetModel("test", "mbox");
        scene.inst = s.NewInst("test", "i");
        scene.inst->SetModel(scene.model.Get());
        scene.inst->SetShader(scene.shader.Get());
        // Opens slot 0, which the next call fills.
        scene.inst->SetTexCount(1);
        scene.inst->SetTexAt(0, scene.tex.Get());
        return scene;
    }

    // Counts the textures alive on the driver as creations minus destructions over the whole
    // recording, so 4 CreateTex calls and 2 DestroyTex calls give 2. A leak shows as a count that
    // stays too high.
    int DriverTextures() const {
        return static_cast<int>(driver->CallsStartingWith("CreateTex(").size()) -
               static_cast<int>(driver->CallsStartingWith("DestroyTex(").size());
    }

    // Comes before the factories because they are given a reference to it when they are
    // constructed.
    Log log;
    v3d_CUtilPtr<GfxRecorder> driver{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> env{new v3d_CEngGfxEnv};
    v3d_CUtilPtr<GfxObjFactory> gfxObjs{new GfxObjFactory(log)};
    v3d_CUtilPtr<GfxShaderFactory> gfxShaders{new GfxShaderFactory(log)};
    v3d_CUtilPtr<GfxTexFactory> gfxTexs{new GfxTexFactory(log)};
    v3d_CUtilPtr<SoundWaveFactory> soundWaves{new SoundWaveFactory};
    v3d_CUtilPtr<FakeSoundEng> sound{new FakeSoundEng};
};

TEST_F(EngViewPortTest, AViewContextMadeLateGetsObjectsForTheExistingScene) {
    const auto gfxState = MakeGfxState();
    const Scene scene = BuildScene(*gfxState, "glass");
    eval.state = gfxState;
    v3d_CEngImpClientImage* image = MakeImage();

    const v3d_CUtilPtr<v3d_CEngViewCtx> view = image->CreateViewCtx("view", env.Get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetImage(), image);
    // The cast turns the image into the base type first, since the address of a base part can
    // differ from that of the object.
    EXPECT_EQ(view->GetAccess(), static_cast<v3d_CEngAccessBase*>(image));
    EXPECT_NE(view->GetShaderGfx(scene.shader->GetId()), nullptr);
    EXPECT_NE(view->GetTexGfx(scene.tex->GetId()), nullptr);
    // The table is indexed by id, so its size is the highest id plus one.
    EXPECT_EQ(view->GetTexGfxCount(), scene.tex->GetId() + 1);
    EXPECT_NE(view->GetWhiteTex(), 0);
    auto* shaderInst = static_cast<GfxShaderInst*>(view->GetShaderInst(scene.inst->GetId()));
    ASSERT_NE(shaderInst, nullptr);
    EXPECT_NE(shaderInst->model, nullptr);
    // The log line proves that the shader was asked about this very instance, with access to the
    // scene, when the view context was made.
    EXPECT_NE(std::find(log.begin(), log.end(), "glass query " + std::to_string(scene.inst->GetId()) + " access"),
              log.end());

    // Objects made after the view context arrive through the image's fan-out.
    const auto later = gfxState->GetTex("test", "later");
    EXPECT_NE(view->GetTexGfx(later->GetId()), nullptr);
}

TEST_F(EngViewPortTest, ChangingTheStateRebuildsTheObjectsAndLeaksNoDriverTexture) {
    {
        // The states are declared before the view contexts in this block, so at its end the view
        // contexts are destroyed first.
        const auto first = MakeGfxState();
        const auto second = MakeGfxState();
        const Scene a = BuildScene(*first, "glass");
        const Scene b = BuildScene(*second, "metal");
        v3d_CEngImpClientImage* image = MakeImage();
        const v3d_CUtilPtr<v3d_CEngViewCtx> view = image->CreateViewCtx("view", env.Get());
        EXPECT_EQ(view->GetShaderGfx(1), nullptr) << "no state, no managers";
        EXPECT_EQ(view->GetWhiteTex(), 0);
        EXPECT_EQ(DriverTextures(), 0);

        v3d_CEngServImage& servImage = *eval.images[0];
        servImage.SetState(first.Get());
        const int firstWhite = view->GetWhiteTex();
        EXPECT_NE(firstWhite, 0);
        EXPECT_EQ(DriverTextures(), 2) << "white and one texture";

        servImage.SetState(second.Get());
        // The white texture belongs to the managers of one state, so the change must destroy the
        // old one exactly once.
        EXPECT_EQ(driver->CallsStartingWith("DestroyTex(" + std::to_string(firstWhite) + ")").size(), 1u);
        EXPECT_NE(view->GetWhiteTex(), firstWhite);
        // By now 4 textures were created and 2 destroyed, so again one white and one stone are
        // alive.
        EXPECT_EQ(DriverTextures(), 2);
        // The lookup uses the id from the second scene, because the managers now describe that
        // state.
        auto* shaderInst = static_cast<GfxShaderInst*>(view->GetShaderInst(b.inst->GetId()));
        ASSERT_NE(shaderInst, nullptr);
        EXPECT_NE(std::find(log.begin(), log.end(), "metal gfx on env"), log.end());

        // A second view context gets managers of its own from the same fan-out.
        const v3d_CUtilPtr<v3d_CEngViewCtx> other = image->CreateViewCtx("other", env.Get());
        EXPECT_NE(other->GetShaderInst(b.inst->GetId()), shaderInst);
        // Each view context has its own white and its own stone texture, so two of them make 4.
        EXPECT_EQ(DriverTextures(), 4);

        servImage.SetState(nullptr);
        EXPECT_EQ(view->GetShaderInst(b.inst->GetId()), nullptr);
        EXPECT_EQ(DriverTextures(), 0);
        // Both view contexts are still registered with the image, so attaching a state again
        // rebuilds the objects of both: 2 textures each.
        servImage.SetState(first.Get());
        EXPECT_EQ(DriverTextures(), 4);
    }
    images.clear();
    // The view contexts ended with the block above and the image ends here, so nothing may be left
    // on the driver.
    EXPECT_EQ(DriverTextures(), 0);
}

TEST_F(EngViewPortTest, AViewContextNeedsAnEnvironmentWithADriver) {
    v3d_CEngImpClientImage* image = MakeImage();
    EXPECT_FALSE(image->CreateViewCtx("view", nullptr));
    // An environment with no driver set is refused just like a null one: the result is an empty
    // pointer, not an exception.
    const v3d_CUtilPtr<v3d_CEngGfxEnv> bare(new v3d_CEngGfxEnv);
    EXPECT_FALSE(image->CreateViewCtx("view", bare.Get()));
}

TEST_F(EngViewPortTest, AFakeSoundEngineHearsASoundThatWasAlreadyPlaying) {
    const auto gfxState = MakeGfxState();
    const auto pos = gfxState->NewPos("test", "p");
    pos->SetEnable(true);
    pos->SetTransf(Moved(3, 0, 0));
    const auto wave = gfxState->GetWave("test", "beep");
    const auto voice = gfxState->NewSound("test", "s");
    voice->SetPos(pos.Get());
    voice->SetWave(wave.Get());
    // With a range of 10 and the sound at x = 3, a listener at 0 is 3 away and hears it, while one
    // at 20 is 17 away and does not.
    voice->SetRangeSizeVolume(10, 1, 1);
    voice->PlayFrom(0);
    // The sound plays for half a second before there is a port, so the port has to start its voice
    // at offset 0.5 and not at the beginning.
    gfxState->AdvanceTime(0.5F);

    v3d_CEngImpClientImage* image = MakeImage();
    {
        const v3d_CUtilPtr<v3d_CEngSoundPort> port = image->CreateSoundPort("port", sound.Get(), 0);
        port->Update(Moved(0, 0, 0), 0);
        EXPECT_EQ(sound->updates, 0) << "no state, no stage";

        eval.images[0]->SetState(gfxState.Get());
        // The port compares the scene with its voices in Update, so the checks for a started voice
        // come after another call.
        port->Update(Moved(0, 0, 0), 0);
        ASSERT_EQ(sound->starts.size(), 1u);
        EXPECT_NEAR(sound->starts[0].offset, 0.5F, 1e-5F);
        EXPECT_FALSE(sound->starts[0].looped);
        EXPECT_EQ(sound->live.size(), 1u);

        // Ends the voices on the engine but not the sound in the state, which plays on. After
        // another 0.25 seconds the next Update starts it again at 0.5 + 0.25 = 0.75.
        port->StopAll();
        EXPECT_TRUE(sound->live.empty());
        gfxState->AdvanceTime(0.25F);
        port->Update(Moved(0, 0, 0), 0);
        ASSERT_EQ(sound->starts.size(), 2u);
        EXPECT_NEAR(sound->starts[1].offset, 0.75F, 1e-5F);

        // Out of range the voice ends; a new state replaces the stage, ending the old one's voices.
        port->Update(Moved(20, 0, 0), 0);
        EXPECT_TRUE(sound->live.empty());
        port->Update(Moved(0, 0, 0), 0);
        EXPECT_EQ(sound->live.size(), 1u);
        // Only the temporary holds this new state, so it dies at the end of the statement and the
        // image is left without one. The port must cope with both steps at once.
        eval.images[0]->SetState(MakeGfxState().Get());
        EXPECT_TRUE(sound->live.empty());
        EXPECT_TRUE(static_cast<v3d_CEngImpSoundPort&>(*port).HasStage()) << "a detached image keeps the stage";
    }
    // The port ended with the block above, and no voice may outlive it.
    EXPECT_TRUE(sound->live.empty());
}

TEST_F(EngViewPortTest, ASoundPortNeedsASoundEngine) {
    v3d_CEngImpClientImage* image = MakeImage();
    EXPECT_EQ(ThrownKey([&] { image->CreateSoundPort("port", nullptr, 0); }),
              "eng/user_imp/eng_port_imp.soundport_no_eng");
    // A port refused with an exception must not stay behind in the image's list.
    EXPECT_TRUE(image->GetSoundPortList().IsEmpty());
}

}  // namespace
