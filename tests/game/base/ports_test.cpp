#include "game/base/ports.h"

#include "game/base/globals.h"
#include "game/base/reset.h"

namespace {

class FixedTexts : public TextPort {
public:
    v3d_CUtilStr GetText(int textId) override { return textId == 100001 ? "door" : ""; }
};

TEST(PortsTest, EveryPortAnswersItsDefaultUntilAnOwnerIsSet) {
    ResetGameBase();
    EXPECT_EQ(MainCharacter().GetMainCharacter(), nullptr);
    EXPECT_FALSE(LoadingScreen().IsShown());
    EXPECT_TRUE(Texts().GetText(100001).IsEmpty());
    EXPECT_EQ(Subtitles().ShowSubtitle("line", 0.0f, 0xFFFFFFFFu), 0);
    EXPECT_EQ(Voices().Open("a.wav", nullptr, 1.0f, 0.0f, 0, true), -1);
    EXPECT_TRUE(Voices().GetLipSync(0).empty());
    EXPECT_FALSE(CameraSwitch().SwitchCamera(nullptr, 1));

    FixedTexts texts;
    GamePort<TextPort>::Set(&texts);
    EXPECT_EQ(Texts().GetText(100001), "door");
    FixedTexts other;
    GamePort<TextPort>::Clear(&other);
    EXPECT_EQ(Texts().GetText(100001), "door") << "only the owner set clears the port";
    GamePort<TextPort>::Clear(&texts);
    EXPECT_FALSE(GamePort<TextPort>::IsSet());

    GamePort<TextPort>::Set(&texts);
    ResetGameBase();
    EXPECT_FALSE(GamePort<TextPort>::IsSet());
}

TEST(PortsTest, EachPauseFlagPausesAndTheResetClearsEveryValue) {
    ResetGameBase();
    bool PauseFlags::*const flags[] = {&PauseFlags::FrontEndPause, &PauseFlags::PlayerPause,
                                       &PauseFlags::ControllerLostPause, &PauseFlags::DeviceLostPause,
                                       &PauseFlags::SaveLoadPause};
    EXPECT_FALSE(Globals().pause.Any());
    for (bool PauseFlags::*flag : flags) {
        PauseFlags pause;
        pause.*flag = true;
        EXPECT_TRUE(pause.Any());
    }
    Globals().pause.SaveLoadPause = true;
    Globals().frontEnd.FrontEndRequest = FrontEndCode::OpenCredits;
    Globals().selectedSave = 3;
    Globals().timeAdjustment = -0.8f;
    ResetGameBase();
    EXPECT_FALSE(Globals().pause.Any());
    EXPECT_EQ(Globals().frontEnd.FrontEndRequest, FrontEndCode::None);
    EXPECT_EQ(Globals().selectedSave, -1);
    EXPECT_EQ(Globals().timeAdjustment, 0.0f);
}

}  // namespace
