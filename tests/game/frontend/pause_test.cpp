// The pause actor: the player's pause holds the object manager, the shell's frame time and the sound,
// but not during a fade; the commands that only acknowledge a lost controller; a lost device.
#include "front_end_fixture.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_engine.h"

namespace {

class PauseTest : public FrontEndTest {
protected:
    PauseTest() {
        soundEng = Make("mod_engobj_zantor.soundeng", "name \"soundeng\"", "soundeng");
        objects = WorldTest::PlaceManager();
        objects->call("t", nullptr, "start");
        AddObject(100500);
        MakePause();
    }
    ~PauseTest() override { soundEng = nullptr; }

    /// One frame: the pause actor, then the object manager; true when the world was stepped.
    bool WorldStepped() {
        pause->Action(0.1f);
        WorldLog().clear();
        objects->Action(0.1f);
        return !Log("update 100500").empty();
    }
    int Value() { return pause->intCall("t", nullptr, "get_value"); }

    v3d_FrmActorPtr soundEng;
    world::ObjectManager* objects = nullptr;
};

TEST_F(PauseTest, ThePlayersPauseHoldsTheWorldTheFrameAndTheSound) {
    ASSERT_NE(sound::SoundEng::Find(), nullptr);
    EXPECT_TRUE(WorldStepped());
    EXPECT_EQ(Value(), 0);
    pause->call("t", nullptr, "toggle_value");
    EXPECT_FALSE(WorldStepped());
    EXPECT_EQ(Value(), 1);
    EXPECT_TRUE(sound::GetSoundEngState().paused);
    EXPECT_EQ(frontend::FrontEndShared().pause.textId, frontend::Pause::kPausedText);
    // Game time runs on while the screen fades.
    base::Globals().ScreenFader.level = 0.4f;
    EXPECT_EQ(Value(), 0);
    base::Globals().ScreenFader.level = 0.0f;
    pause->call("t", nullptr, "toggle_value");
    EXPECT_TRUE(WorldStepped());
    EXPECT_EQ(Value(), 0);
    EXPECT_FALSE(sound::GetSoundEngState().paused);

    // A menu holds the game itself; the player's toggle does nothing then.
    base::Globals().pause.FrontEndPause = true;
    pause->call("t", nullptr, "toggle_value");
    EXPECT_FALSE(base::Globals().pause.PlayerPause);
    EXPECT_FALSE(WorldStepped());
    EXPECT_TRUE(sound::GetSoundEngState().paused);
    EXPECT_EQ(frontend::FrontEndShared().pause.textId, 0);
    // On the main-menu level the actor clears both.
    base::Globals().pause.PlayerPause = true;
    base::Globals().menuLevel = true;
    EXPECT_TRUE(WorldStepped());
    EXPECT_FALSE(base::Globals().pause.FrontEndPause);
    EXPECT_FALSE(base::Globals().pause.PlayerPause);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PauseTest, ALostControllerIsOnlyAcknowledgedByTheValueCommands) {
    pause->callObj("t", nullptr, "input_dev_lost", nullptr);
    EXPECT_FALSE(base::Globals().pause.ControllerLostPause);  // before the start prompt
    frontend::FrontEndShared().startPromptPassed = true;
    pause->callObj("t", nullptr, "input_dev_lost", nullptr);
    EXPECT_TRUE(base::Globals().pause.ControllerLostPause);
    base::Globals().ScreenFader.level = 0.7f;
    EXPECT_FALSE(WorldStepped());
    // The message is made visible.
    EXPECT_EQ(base::Globals().ScreenFader.level, 0.0f);
    EXPECT_EQ(frontend::FrontEndShared().pause.textId, frontend::Pause::kControllerLostText);
    pause->call("t", nullptr, "set_value_on");
    EXPECT_FALSE(base::Globals().pause.ControllerLostPause);
    EXPECT_FALSE(base::Globals().pause.PlayerPause);
    pause->call("t", nullptr, "set_value_on");
    EXPECT_TRUE(base::Globals().pause.PlayerPause);
    pause->call("t", nullptr, "set_value_off");
    EXPECT_TRUE(WorldStepped());
    // Found again only while the screen is at least half faded.
    pause->callObj("t", nullptr, "input_dev_lost", nullptr);
    pause->callObj("t", nullptr, "input_dev_found", nullptr);
    EXPECT_TRUE(base::Globals().pause.ControllerLostPause);
    base::Globals().ScreenFader.level = 0.5f;
    pause->callObj("t", nullptr, "input_dev_found", nullptr);
    EXPECT_FALSE(base::Globals().pause.ControllerLostPause);
}

TEST_F(PauseTest, WithoutAGraphicsDeviceTheGameIsHeldWithoutOverlay) {
    render::GuiGfx_Set(nullptr);
    EXPECT_FALSE(WorldStepped());
    EXPECT_TRUE(base::Globals().pause.DeviceLostPause);
    EXPECT_EQ(Value(), 1);
    EXPECT_TRUE(sound::GetSoundEngState().paused);
    EXPECT_EQ(frontend::FrontEndShared().pause.textId, 0);
    EXPECT_TRUE(EngUtil_ExtraPasses().IsEmpty());
    render::GuiGfx_Set(gfxEnv.Get());
    EXPECT_TRUE(WorldStepped());
    EXPECT_FALSE(sound::GetSoundEngState().paused);
}

TEST_F(PauseTest, TheFactoryAnswersTheOnePauseActor) {
    const v3d_FrmActorPtr again = Make("mod_engobj_zantor.pause", "name \"pause_again\"", "pause");
    EXPECT_EQ(again.Get(), pause);
    EXPECT_EQ(frontend::Pause::GetInstance(), pause);
}

}  // namespace
