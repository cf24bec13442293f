/// The front end's own process-wide values: what its screens, the pause actor and the front-end actor
/// share between them and keep from one opening to the next, apart from the values that the rest of the
/// game reads (game/base/globals.h). One `GameSingleton`, so that the shell's shutdown and the tests
/// release the widgets it holds and start the next run afresh. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "game/gui/frame.h"
#include "game/gui/label.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace frontend {

class FrontEnd;

struct FrontEndValues : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {
    /// The first front end made, through which screens reach the table and the stack.
    v3d_CUtilEye<FrontEnd> frontEnd;
    /// A request that waits for the screen to be black, -1 for none.
    int deferredRequest = -1;
    /// The player has passed the main menu's start prompt.
    bool startPromptPassed = false;
    /// "continue" on the free-space screen switched that screen off for the rest of the run.
    bool freeSpaceScreenOff = false;
    /// The main-menu location has been reached once in this run.
    bool mainMenuLocationReached = false;
    /// The main menu has ticked once in this run (its first tick runs at frame time 0).
    bool mainMenuTicked = false;
    v3d_CUtilPtr<gui::TutorView> tutorView;

    /// The message screen's set-up, kept between openings.
    struct Message {
        std::string text;
        std::array<std::string, 3> labels;
        std::function<void(int button)> answer;
    } message;

    /// The pause actor's label and what it showed and did in the last step.
    struct PauseState {
        v3d_CUtilPtr<gui::Label> label;
        int textId = 0;
        bool wasShown = false;
        bool wasControllerLost = false;
        bool pauseStateActive = false;
    } pause;

    /// What the death screen changes and puts back when it closes.
    struct DeathSaved {
        float glowLevel = 0.0f;
        float saturationLevel = 0.0f;
        std::array<float, 3> saturationColor{1.0f, 1.0f, 1.0f};
        float screenLevel = 1.0f;
        std::array<float, 7> soundLevels{1, 1, 1, 1, 1, 1, 1};
    } death;

    /// What the option windows keep for the rest of the run and share with their parts.
    struct Options {
        /// By the sound window's speaker table: a configuration the sound driver refused stays
        /// unavailable; the two without a software mix are not offered at all.
        std::array<bool, 14> speakerAvailable{true, true, true, true,  true,  true, true,
                                              true, true, true, false, false, true, true};
        /// A row of the pad window is capturing, and where its control sits on the pad picture (as
        /// fractions of the picture's width and height).
        bool padCapture = false;
        float helpX = 0.0f;
        float helpY = 0.0f;
        /// The interface texts the option windows paint, read once until the texts are set again.
        std::array<std::string, 192> texts;
        std::array<bool, 192> textRead{};
    } options;
};

/// The values; made on first use.
FrontEndValues& FrontEndShared();
/// The values when they exist, else null (for destructors, which must not make them again).
FrontEndValues* FindFrontEndShared() noexcept;

/// Sets the front-end request (the ints of the front end's table; -1 for none).
void PostFrontEndRequest(int code) noexcept;
int GetFrontEndRequest() noexcept;

}  // namespace frontend
