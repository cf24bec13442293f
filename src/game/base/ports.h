/// Ports: how the game's lower parts reach services that higher parts own (the main character, the
/// loading screen, texts, subtitles and the status label, the voice slots, the camera switch, the
/// minigames, the preferences file, the story's scripts and logs, the inventory display) without
/// depending on them.
///
/// Each port is an interface whose operations have a stated default answer; `GamePort<P>::Get()` is the
/// implementation that the owning part has set, or the interface's own defaults when none is set, so
/// every call is safe at any time. The owner sets itself once it can serve (`Set`) and takes itself out
/// when it goes (`Clear(this)`, which leaves another owner's setting alone); the port only borrows it.
/// Main thread only. `ResetPorts` clears them all, for tests.
///
///     const v3d_CUtilStr line = Texts().GetText(textId);   // empty while no text database is set
#pragma once

#include <cstdint>
#include <span>

#include "util/base/str.h"

class v3d_CEngPos;
class v3d_CFrmActor;
class v3d_CUtilPtrBase;

namespace base {

template <class P>
class GamePort {
public:
    static P& Get() noexcept { return s_impl != nullptr ? *s_impl : s_default; }
    static bool IsSet() noexcept { return s_impl != nullptr; }
    /// Borrowed until cleared; null clears.
    static void Set(P* impl) noexcept { s_impl = impl; }
    /// Clears the port only while impl is the implementation set.
    static void Clear(const P* impl) noexcept {
        if (s_impl == impl) s_impl = nullptr;
    }

private:
    static inline P* s_impl = nullptr;
    static inline P s_default;
};

/// The main character, held by the level's player controller, and the notices it shows.
class MainCharacterPort {
public:
    virtual ~MainCharacterPort() = default;
    /// The main character, borrowed for the caller's step; default: none.
    virtual v3d_CFrmActor* GetMainCharacter() { return nullptr; }
    /// The main character may act now: its walk goal has arrived (no scripted walk, patrol or path runs)
    /// and it is neither on a ladder nor on an interactive path. Default: false, with no character.
    virtual bool IsMainCharacterFree() { return false; }
    /// A journal entry or a message was added: the notice shows again from its start. Default: nothing.
    virtual void RestartJournalNotice() {}
    virtual void RestartMessageNotice() {}
};

/// The loading screen. Default: nothing is shown.
class LoadingScreenPort {
public:
    virtual ~LoadingScreenPort() = default;
    /// Loads its textures; shows nothing.
    virtual void Init() {}
    /// Starts it, fully visible, and draws it once.
    virtual void Show() {}
    /// Hides it at once.
    virtual void Hide() {}
    virtual bool IsShown() { return false; }
    /// Draws it once where it is still visible (while the screen fader is not clear).
    virtual void Draw() {}
};

/// Localised texts by text id (an `Identity`) and the interface texts by number. Default: empty texts.
class TextPort {
public:
    virtual ~TextPort() = default;
    /// The text of the current language; empty when there is none.
    virtual v3d_CUtilStr GetText(int /*textId*/) { return {}; }
    /// Interface text number 0 to 191; empty when there is none.
    virtual v3d_CUtilStr GetGuiText(int /*number*/) { return {}; }
};

/// The single subtitle display and the status label of saving and loading. Default: nothing is shown
/// and the subtitle number is 0.
class SubtitlePort {
public:
    virtual ~SubtitlePort() = default;
    /// Shows the text for the time in seconds (0: until hidden) in the colour (0xRRGGBBAA); answers the
    /// number under which it is shown.
    virtual int ShowSubtitle(const v3d_CUtilStr& /*text*/, float /*time*/, std::uint32_t /*color*/) { return 0; }
    /// The number of the subtitle shown now, 0 for none.
    virtual int GetShownSubtitle() { return 0; }
    virtual void HideSubtitle() {}
    /// The status text of a save or load request; empty hides it.
    virtual void ShowStatus(const v3d_CUtilStr& /*text*/) {}
};

/// The voice slots of the sound engine: streamed sound files with their lip-sync tracks. Default: no
/// file opens.
class VoicePort {
public:
    virtual ~VoicePort() = default;
    /// Opens the file from the packs, at the position (null: not positioned); answers the slot, or -1
    /// when it cannot be opened.
    virtual int Open(const v3d_CUtilStr& /*file*/, v3d_CEngPos* /*pos*/, float /*dry*/, float /*wet*/, int /*voice*/,
                     bool /*plain*/) {
        return -1;
    }
    /// Stops and releases the slot; an invalid slot does nothing.
    virtual void Close(int /*slot*/) {}
    virtual bool IsPlaying(int /*slot*/) { return false; }
    /// The slot's lip-sync frames (30 a second), empty when it has none; valid until the slot closes.
    virtual std::span<const std::uint32_t> GetLipSync(int /*slot*/) { return {}; }
};

/// The camera control's switch to another camera, and the active camera. Default: nothing switches
/// and no camera is active.
class CameraSwitchPort {
public:
    virtual ~CameraSwitchPort() = default;
    /// Makes the camera of the camera interface active; a type other than 0 blends from the previous
    /// camera. False when nothing switched.
    virtual bool SwitchCamera(v3d_CFrmActor* /*cameraInterface*/, int /*type*/) { return false; }
    /// While locked, no camera change takes effect.
    virtual bool IsActiveCameraLocked() { return false; }
    /// The camera interface of the active camera, borrowed for the caller's step; default: none.
    virtual v3d_CFrmActor* GetActiveCamera() { return nullptr; }
};

/// The preferences file, which holds the player's settings (game/base/globals.h) and key bindings.
/// Default: nothing is read and the settings keep their values.
class PreferencesPort {
public:
    virtual ~PreferencesPort() = default;
    /// Reads the file into the settings and the bindings, writing it first when it is missing.
    virtual void Load() {}
};

/// The minigames a location offers: the lock-pick puzzle and the symbol puzzle, whose resources the
/// location's set-up prepares and its tear-down releases. Default: none is prepared.
class MinigamePort {
public:
    virtual ~MinigamePort() = default;
    virtual void PrepareLockpick() {}
    virtual void PrepareHacking() {}
    /// The symbol puzzle's objects released.
    virtual void ReleaseHacking() {}
    /// The lock-pick puzzle torn down.
    virtual void TearDownLockpick() {}
    /// The lock-pick's input, which the minigame input component sends: act on the selected pin, give
    /// up, and select the pin to the left or right. Default: nothing.
    virtual void LockpickAction() {}
    virtual void LockpickBack() {}
    virtual void LockpickSelectLeft() {}
    virtual void LockpickSelectRight() {}
};

/// The story's scripts, as the focus, the characters and the combat reach them; objects are the data
/// objects that the object manager found. Default: no object is a script object and nothing is unread.
class StoryPort {
public:
    /// What one pass of an object's criterion script gave.
    struct CriterionRun {
        /// The object is a script object; the other two fields are meaningful only then.
        bool isScript = false;
        /// Its script finished within the pass.
        bool finished = false;
        /// The result flag that the pass left.
        bool result = false;
    };

    virtual ~StoryPort() = default;
    /// Restarts the script object's runner on its own script and processes it once at frame time 0.
    virtual CriterionRun RunCriterionScript(v3d_CFrmActor* /*object*/) { return {}; }
    /// Starts the script object's own script and processes its runner once at frame time 0; false when
    /// the object is no script object.
    virtual bool StartActionScript(v3d_CFrmActor* /*object*/) { return false; }
    /// Starts the script object's own script, which runs on from the next frame; false when the object
    /// is no script object.
    virtual bool StartScript(v3d_CFrmActor* /*object*/) { return false; }
    /// The message log holds a message that the player has not read.
    virtual bool HasUnreadMessage() { return false; }
    /// The main character's journal holds an entry that the player has not read.
    virtual bool HasUnreadJournalEntry() { return false; }
};

/// The inventory display, to which the player's controller hands the inventory of a new main
/// character. Default: nothing is shown.
class InventoryDisplayPort {
public:
    virtual ~InventoryDisplayPort() = default;
    /// The inventory actor to show (null: none), borrowed until the next call.
    virtual void SetInventory(v3d_CFrmActor* /*inventory*/) {}
};

/// The front end's table of screens by id, through which parts below it place, open and close their
/// screens. Default: no front end; nothing opens.
class FrontEndScreensPort {
public:
    virtual ~FrontEndScreensPort() = default;
    /// A front end exists.
    virtual bool IsPresent() { return false; }
    /// Puts a screen (a `gui::Screen`) made elsewhere into the table under the id; the front end holds
    /// it counted from then on.
    virtual void PutScreen(int /*id*/, v3d_CUtilPtrBase* /*screen*/) {}
    /// Opens the screen of the id on the stack; false when it is missing or refused to open.
    virtual bool OpenScreen(int /*id*/) { return false; }
    /// Closes the screen of the id where it is open; nothing otherwise.
    virtual void CloseScreen(int /*id*/) {}
};

inline MainCharacterPort& MainCharacter() noexcept {
    return GamePort<MainCharacterPort>::Get();
}
inline LoadingScreenPort& LoadingScreen() noexcept {
    return GamePort<LoadingScreenPort>::Get();
}
inline TextPort& Texts() noexcept {
    return GamePort<TextPort>::Get();
}
inline SubtitlePort& Subtitles() noexcept {
    return GamePort<SubtitlePort>::Get();
}
inline VoicePort& Voices() noexcept {
    return GamePort<VoicePort>::Get();
}
inline CameraSwitchPort& CameraSwitch() noexcept {
    return GamePort<CameraSwitchPort>::Get();
}

inline MinigamePort& Minigames() noexcept {
    return GamePort<MinigamePort>::Get();
}

inline PreferencesPort& PreferencesFile() noexcept {
    return GamePort<PreferencesPort>::Get();
}

inline StoryPort& Story() noexcept {
    return GamePort<StoryPort>::Get();
}

inline InventoryDisplayPort& InventoryDisplay() noexcept {
    return GamePort<InventoryDisplayPort>::Get();
}

inline FrontEndScreensPort& FrontEndScreens() noexcept {
    return GamePort<FrontEndScreensPort>::Get();
}

/// Clears every port of this header.
void ResetPorts() noexcept;

}  // namespace base
