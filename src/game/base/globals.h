/// The game's plain process-wide values: flags and numbers that one part of the game writes and others
/// read, kept in one place so that no part has to call up into the part that owns the meaning.
///
/// Who writes what: the front end, the pause actor and the save-game manager the pause flags; the front
/// end its requests and the selected save; the interface renderer steps the faders; the delta-time
/// modifier, scripts and the death screen the time adjustment; the level manager the menu-level flag;
/// speech the last skip time; scripts and the death screen the screen effects; the options screen its
/// changed flag; the pointer actor and the minigames the cursor request; the preferences actor the
/// player's settings, which the input, camera and interface parts read. Main thread only. `ResetGlobals` puts every
/// value back to its start, for tests and for a new run of the shell in one process.
#pragma once

#include <cstdint>

namespace base {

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
    /// The level-change value, which "changelevel_ready" sets back to 0.
    float levelChange = 0.0f;
    /// A front end exists (the front-end actor has been set up and not yet destroyed).
    bool frontEndExists = false;
    /// The credits were opened by a script, as the end of the story (the front end's end-credits mode).
    bool CreditsFromScript = false;
    /// The credits screen is open.
    bool CreditsRunning = false;
};

/// The player's input as the motion, camera and combat parts share it across their layers.
struct PlayerInputValues {
    /// The motion input's smoothed movement of the previous frame (x, y, z), zeroed when a motion input
    /// extension is made.
    float previousMovement[3] = {0.0f, 0.0f, 0.0f};
    /// The mouse input component's heading (x, y).
    float mouseHeading[2] = {0.0f, 0.0f};
    /// The camera input turns the camera with the mouse.
    bool mouseCamera = false;
    /// The player's motion manager's assist mode, written each update and read by the action camera.
    int assistMode = 0;
};

/// A fader of the interface: a level from 0 (clear) to 1 (black) that the interface renderer moves by
/// speed per second each frame and stops at either end.
struct Fader {
    /// -1000 makes the next frame start from the fully faded end.
    float level = 0.0f;
    float speed = 0.0f;
};

/// The values that the full-screen glow, streak and distortion effect reads each frame and that scripts
/// and the death screen change; saved with the game under the names given.
struct ScreenEffectParams {
    float glowIterations = 2.0f;                    // "GIt"
    float streakIterations = 2.0f;                  // "SIt"
    float glowLevel = 0.0f;                         // "GLev"
    float glowIntensity = 1.0f;                     // "GInt"
    float glowScreenFactor = 0.5f;                  // "GSFac"
    float glowGeometryFactor = 0.5f;                // "GGFac"
    float streakWeight = 0.9f;                      // "SWei"
    float streakLevel = 0.0f;                       // "SLev"
    float streakScreenFactor = 1.0f;                // "SSFac"
    float streakGeometryFactor = 0.0f;              // "SGFac"
    float streakIntensity = 0.25f;                  // "SInt"
    float streakAngle0 = 45.0f;                     // "SAng0"
    float streakAngle1 = -45.0f;                    // "SAng1"
    float distortionLevel = 0.0f;                   // "DLev"
    float contrastLevel = 0.5f;                     // "CLev"
    float saturationLevel = 0.5f;                   // "SatLev"
    float saturationColor[3] = {1.0f, 1.0f, 1.0f};  // "SatCol": red, green, blue
    float screenLevel = 1.0f;                       // "ScrLev"
};

/// The player's settings that the input, camera and interface parts read where they need them; the
/// preferences actor loads and stores them ("prefs.dat"). Each sensitivity is used as its value + 0.5.
struct PreferenceValues {
    /// The control scheme in use: 1 keyboard and mouse, 0 the game pad ("controller").
    int controller = 0;
    /// The mouse-camera behaviour, 0 or 1 ("mousemode2").
    int mouseMode = 1;
    bool invertCameraX = false;                // "invcamx"
    bool invertCameraY = false;                // "invcamy"
    bool fixedCameraPad = false;               // "fixedcampad"
    bool fixedCameraMouse = true;              // "fixedcammouse"
    float mouseSensitivity = 0.2021070f;       // "mousesensetivity3"
    float charSensitivity = 0.8167230f;        // "charsensetivity3"
    float cursorSensitivity = 0.5149770f;      // "cursorsensetivity3"
    float feedbackSensitivity = 0.003136800f;  // "ffsensetivity3"
    float cameraSensitivity = 0.8403770f;      // "camsensetivity3"
    bool subtitles = true;                     // "subtitle"
    bool tutorial = true;                      // "tutorial"
    bool verticalSync = false;                 // "verticalsync"
    bool hardwareMouse = false;                // "hardwaremouse"
    bool lowQualityVideo = false;              // "lowqualitybink"
    bool fullscreen = true;                    // "fullscreen"
    bool noCorpVideo = true;                   // "no_corp_bink", kept in the file only
    /// 0 automatic, 1 4:3, 2 16:9, 3 16:10 ("aspect").
    int aspect = 0;
    int textureQuality = 2;  // "gfxquality2"
    int effectsQuality = 2;  // "effquality"
    int multisample = 0;     // "aaindex"
    /// The sound driver's speaker configuration ("audio_channel_config"): 2 stereo, 0x10 the system's own.
    int audioChannelConfig = 16;
    bool attractMode = true;  // "attractmode", kept in the file only
    /// The preferences were loaded at start or the file has been written since.
    bool present = false;
};

/// The display's width over its height for an "aspect" setting: 1 (and any unknown value) 4:3, 2 16:9,
/// 3 16:10; 0 takes the nearest of the three to the screen's proportions, 4:3 without a screen size.
float DisplayAspectRatio(int aspect, int screenWidth, int screenHeight) noexcept;

struct GameGlobals {
    PauseFlags pause;
    FrontEndRequests frontEnd;
    Fader ScreenFader;
    Fader SceneFader;
    /// The last frame's time in seconds before pause and time scaling, which the shell sets at the start
    /// of each frame: the screen fader runs on it, also while the game is paused.
    float realFrameTime = 0.0f;
    /// Added to the delta-time modifier's step; saved with the game.
    float timeAdjustment = 0.0f;
    /// The active level is the main menu's.
    bool menuLevel = false;
    /// The world of the active level, as the level manager's `LocEnum` (0 other, 1 halde, 2 meridel).
    int activeWorld = 0;
    /// No level has been activated yet: the first activation only prepares the loading screen.
    bool firstLevelActivation = true;
    /// The tick count (platform clock) of the last skipped speech line; the tick count at the start of
    /// the values before the first.
    std::uint32_t lastSkipTime = 0;
    ScreenEffectParams effects;
    /// The pointer is to be painted this frame (set by the pointer actor and the minigames).
    bool cursorRequest = false;
    /// An option was changed on the options screen since it opened.
    bool optionsChanged = false;
    PreferenceValues prefs;
    /// The index of the save chosen on the load screen and waiting to be loaded, -1 for none.
    int selectedSave = -1;
    PlayerInputValues playerInput;
};

/// The one set of values; the first call starts them as `ResetGlobals` does.
GameGlobals& Globals() noexcept;
/// Every value back to its start.
void ResetGlobals() noexcept;

}  // namespace base
