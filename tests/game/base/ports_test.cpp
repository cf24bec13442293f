/*
 * Checks the ports through which game parts reach each other, and the reset that returns them and
 * the shared globals to their defaults. The state is global to the process, so each test starts
 * with that reset.
 */
#include "game/base/ports.h"

#include "game/base/globals.h"
#include "game/base/reset.h"

namespace {

class FixedTexts : public base::TextPort {
public:
    v3d_CUtilStr GetText(int textId) override { return textId == 100001 ? "door" : ""; }
};

TEST(PortsTest, EveryPortAnswersItsDefaultUntilAnOwnerIsSet) {
    base::ResetGameBase();
    EXPECT_EQ(base::MainCharacter().GetMainCharacter(), nullptr);
    EXPECT_FALSE(base::LoadingScreen().IsShown());
    EXPECT_TRUE(base::Texts().GetText(100001).IsEmpty());
    // The defaults differ by port: an unshown subtitle answers 0, an unopened voice -1.
    EXPECT_EQ(base::Subtitles().ShowSubtitle("line", 0.0f, 0xFFFFFFFFu), 0);
    EXPECT_EQ(base::Voices().Open("a.wav", nullptr, 1.0f, 0.0f, 0, true), -1);
    EXPECT_TRUE(base::Voices().GetLipSync(0).empty());
    EXPECT_FALSE(base::CameraSwitch().SwitchCamera(nullptr, 1));

    FixedTexts texts;
    base::GamePort<base::TextPort>::Set(&texts);
    EXPECT_EQ(base::Texts().GetText(100001), "door");
    // This is a second object of the same class, so clearing must compare the object itself and
    // not its type.
    FixedTexts other;
    base::GamePort<base::TextPort>::Clear(&other);
    EXPECT_EQ(base::Texts().GetText(100001), "door") << "only the owner set clears the port";
    base::GamePort<base::TextPort>::Clear(&texts);
    EXPECT_FALSE(base::GamePort<base::TextPort>::IsSet());

    // Set once more so that the reset has something to clear; the port must also not keep a
    // pointer to this local object after the test.
    base::GamePort<base::TextPort>::Set(&texts);
    base::ResetGameBase();
    EXPECT_FALSE(base::GamePort<base::TextPort>::IsSet());
}

TEST(PortsTest, EachPauseFlagPausesAndTheResetClearsEveryValue) {
    base::ResetGameBase();
    // Pointers to members let the loop raise one flag at a time on a fresh object, so a flag that
    // Any() overlooked would show. A new flag must be added here to be covered.
    bool base::PauseFlags::*const flags[] = {&base::PauseFlags::FrontEndPause, &base::PauseFlags::PlayerPause,
                                             &base::PauseFlags::ControllerLostPause, &base::PauseFlags::DeviceLostPause,
                                             &base::PauseFlags::SaveLoadPause};
    EXPECT_FALSE(base::Globals().pause.Any());
    for (bool base::PauseFlags::*flag : flags) {
        base::PauseFlags pause;
        pause.*flag = true;
        EXPECT_TRUE(pause.Any());
    }
    // Each value set here differs from its default, which for the selected save is -1 and not 0.
    base::Globals().pause.SaveLoadPause = true;
    base::Globals().frontEnd.FrontEndRequest = base::FrontEndCode::OpenCredits;
    base::Globals().selectedSave = 3;
    base::Globals().timeAdjustment = -0.8f;
    base::ResetGameBase();
    EXPECT_FALSE(base::Globals().pause.Any());
    EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, base::FrontEndCode::None);
    EXPECT_EQ(base::Globals().selectedSave, -1);
    EXPECT_EQ(base::Globals().timeAdjustment, 0.0f);
}

}  // namespace
