/// The game's plain process-wide values: flags and numbers that one part of the game writes and others
/// read, kept in one place so that no part has to call up into the part that owns the meaning.
///
/// Who writes what: the front end, the pause actor and the save-game manager the pause flags; the front
/// end its requests and the selected save; the interface renderer steps the fades; the delta-time
/// modifier, scripts and the death screen the time adjustment; the level manager the menu-level flag;
/// speech the last skip time; scripts and the death screen the full-screen filter; the options screen
/// its changed flag. Main thread only. `ResetGlobals` puts every value back to its start, for tests and
/// for a new run of the shell in one process.
#pragma once

#include <cstdint>

/// The five reasons for which the object manager does not step the game world.
struct PauseFlags {
    /// A front-end screen (menu, in-game menu, mobile screen) is open.
    bool FrontEndPause = false;
    /// The player has paused the game.
    bool PlayerPause = false;
    /// An input device was reported lost.
    bool ControllerLostPause = false;
    /// The graphics device is lost, or no graphics environment exists yet.
    bool DeviceLostPause = false;
    /// A save or load request of the save-game manager is pending.
    bool SaveLoadPause = false;

    bool Any() const noexcept {
        return FrontEndPause || PlayerPause || ControllerLostPause || DeviceLostPause || SaveLoadPause;
    }
};

/// Codes of `FrontEndRequest`, `FrontEndPendingScreen` and `FrontEndScreenAfterFreeSpace`; the front end
/// knows further codes of its own.
enum class FrontEndCode : int {
    None = -1,
    CloseTopScreen = 0,
    GotoMainMenuLocation = 1,
    OpenMainMenu = 2,
    OpenCredits = 9,
    OpenDeathScreen = 17,
    OpenFreeSpaceScreen = 18,
    OpenMessageScreen = 20,
    LoadSelectedSave = 23,
};

/// What another part asks the front end to do in its next step.
struct FrontEndRequests {
    /// Carried out by the front end in its next step, then set back to none.
    FrontEndCode FrontEndRequest = FrontEndCode::None;
    /// Wanted after a save; the save-game manager moves it into `FrontEndRequest` once the save is written.
    FrontEndCode FrontEndPendingScreen = FrontEndCode::None;
    /// Receives the pending request when the free-space screen is requested in its place.
    FrontEndCode FrontEndScreenAfterFreeSpace = FrontEndCode::None;
};

/// A fade of the interface: a level from 0 to 1 that moves by speed per second and stops at either end.
struct InterfaceFade {
    /// Below -1 (the value -1000) means: start the next frame from the fully faded end.
    float level = 0.0f;
    float speed = 0.0f;
};

/// The settings of the full-screen glow and distortion, read by its render job each frame.
struct FullscreenFilterSettings {
    int glowIterations = 0;
    int streakIterations = 0;
    float glowLevel = 0.0f;
    float glowIntensity = 0.0f;
    float glowScreenFactor = 0.0f;
    float glowGeometryFactor = 0.0f;
    float streakWeight = 0.0f;
    float streakLevel = 0.0f;
    float streakIntensity = 0.0f;
    float streakScreenFactor = 0.0f;
    float streakGeometryFactor = 0.0f;
    float streakAngle1 = 0.0f;
    float streakAngle2 = 0.0f;
    float distortionLevel = 0.0f;
    float contrastLevel = 0.0f;
    float saturationLevel = 0.0f;
    float saturationColor[3] = {0.0f, 0.0f, 0.0f};
};

struct GameGlobals {
    PauseFlags pause;
    FrontEndRequests frontEnd;
    InterfaceFade ScreenFade;
    InterfaceFade SplashFade;
    /// Added to the delta-time modifier's step; saved with the game.
    float timeAdjustment = 0.0f;
    /// The active level is the main menu's.
    bool menuLevel = false;
    /// The world of the active level, as the level manager's `LocEnum` (0 other, 1 halde, 2 meridel).
    int activeWorld = 0;
    /// No level has been activated yet: the first activation only prepares the loading screen.
    bool firstLevelActivation = true;
    /// The tick count (platform clock) of the last skipped speech line; 0 before the first.
    std::uint32_t lastSkipTime = 0;
    FullscreenFilterSettings filter;
    /// An option was changed on the options screen since it opened.
    bool optionsChanged = false;
    /// The index of the save chosen on the load screen and waiting to be loaded, -1 for none.
    int selectedSave = -1;
};

/// The one set of values.
GameGlobals& Globals() noexcept;
/// Every value back to its start.
void ResetGlobals() noexcept;
