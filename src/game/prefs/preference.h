/// `Preference` ("mod_engobj_zantor.preference"): the player's settings and their file "prefs.dat".
///
///     type "mod_engobj_zantor.preference"
///     param { name "preference" extconfig_actor "/config" }
///
/// At set-up the actor lists the text and voice languages, writes "prefs.dat" with the defaults when it
/// is missing, reads it, copies the display settings into the graphics configuration (the Quilm
/// configuration actor named by "extconfig_actor", so that the graphics actor starts in them next
/// time), applies the effects and texture quality and selects the languages, falling back to the
/// defaults for a language that is not available. Set up before the interface renderer, as the game
/// lists it so that the window opens in the stored size, it sends the two quality levels to the
/// renderer's driver once that is set up (`InterfaceReadyHooks`). Most settings are process-wide values
/// (`Globals().prefs`, game/base/globals.h) that other parts read, the speaker configuration too, which
/// the sound engine opens its drivers with; the display size and the language codes are the actor's own.
///
/// The file is one Quilm chunk stored as text (binary is read as well): the fields of `kFields` in
/// that order, each with one value, "volume" (the user's sound levels) and "input" (the converter's
/// bindings) as sub-chunks, then the free variables ("true", "false", "idint", "floats", "strings").
/// Reading takes the first value of every field present; a field that is missing, empty or of another
/// kind counts as absent and the value keeps what it had. A file that cannot be read whole is reported
/// and nothing of it is used. Writing goes to a temporary file that replaces "prefs.dat" (its exact
/// name) only once all was written, so a failed write leaves the earlier file whole.
///
/// Commands: `strCall` "get_menu_level_name"; `callStr` "set_menu_level_name" (stores it, shows the
/// save-game manager's message, writes the file four frames later); `callInt` and `callFloat`
/// "mouse_activity" (the player uses the mouse). Each frame a game-pad command that is on, or whose
/// axis is beyond 0.5, makes "controller" 0. Others start a delayed write with `RequestSave`.
///
/// One per process (`GetInstance`; the factory answers the same one). It serves the preferences-file
/// port (game/base/ports.h) while it lives, so that the converter reads its bindings from the file when
/// it is set up. Main thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drv/interf/gfx_mode.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/ports.h"
#include "game/world/variable_set.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CDrvGfxEng;
class v3d_CEngAccessGfxInt;
class v3d_CEngViewCtx;
class v3d_CUtilStream;
namespace gui {
class Font;
}

namespace prefs {

/// The voice languages of the pack files. Default: none, and nothing can be selected.
class VoiceLanguagePort {
public:
    virtual ~VoiceLanguagePort() = default;
    /// The codes of the voice languages found, in their order.
    virtual std::vector<std::string> ScanVoiceLanguages() { return {}; }
    /// Makes the language of the code the one voices are read in; false when it is not available.
    virtual bool SelectVoiceLanguage(std::string_view /*code*/) { return false; }
};

/// What the interface renderer does for the display options. Default: no graphics engine, nothing else.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;
    /// The interface renderer's graphics engine, borrowed for the call; null while there is none.
    virtual v3d_CDrvGfxEng* GetGraphics() { return nullptr; }
    /// The viewports take the field of view of the current aspect ratio.
    virtual void UpdateAspectRatio() {}
    /// The render targets are made again for the new display size.
    virtual void RecreateRenderTargets() {}
    /// The world view context the interface renderer was given, borrowed for the call; null for none.
    virtual v3d_CEngViewCtx* GetWorldView() { return nullptr; }
};

inline VoiceLanguagePort& VoiceLanguages() noexcept {
    return base::GamePort<VoiceLanguagePort>::Get();
}
inline DisplayPort& Display() noexcept {
    return base::GamePort<DisplayPort>::Get();
}

struct PreferenceFields;

class Preference final : public v3d_CFrmActor, public base::PreferencesPort {
public:
    static constexpr v3d_UtilMsgDef kDamagedFile{
        "game/prefs/preference.damaged_file",
        "[0:]The preferences file \"[1]\" is damaged; the settings keep their defaults."};
    static constexpr v3d_UtilMsgDef kWriteFailed{
        "game/prefs/preference.write_failed",
        "[0:]The preferences could not be written to \"[1]\"; the earlier file stays."};

    static constexpr const char* kFileName = "prefs.dat";
    /// Interface text shown when the menu level's name is set.
    static constexpr int kMenuLevelText = 30;
    /// Frames after which a delayed write happens.
    static constexpr int kSaveDelay = 3;

    Preference();
    ~Preference() override;

    static Preference* GetInstance();
    static Preference* Get() { return GetInstance(); }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    /// The preferences-file port: writes the file when it is missing, then reads it.
    void Load() override;

    /// Every setting to its default, the display size, speakers and language codes too.
    void InitDefaults();
    void FillLanguageLists();
    /// The set-up load: file, graphics configuration, effects, languages, texture quality.
    void LoadFile();
    /// Writes "prefs.dat" now; false when it could not be written (reported). The disk-space check of
    /// the save-game manager runs either way.
    bool SaveFile();
    /// Reads the chunk of the stream into the settings; false, with nothing changed, when it cannot be
    /// read whole.
    bool Load(v3d_CUtilStream& stream);
    /// The settings as the file's chunk.
    v3d_CUtilQlmChunkPtr Save() const;
    /// Applies a chunk as read from the file.
    void Apply(const v3d_CUtilQlmChunk& chunk);
    /// A write in `kSaveDelay` + 1 frames.
    void RequestSave() noexcept { m_saveCountdown = kSaveDelay; }
    int GetSaveCountdown() const noexcept { return m_saveCountdown; }

    void SetTextCode(const v3d_CUtilStr& code);
    void SetAudioCode(const v3d_CUtilStr& code);
    const v3d_CUtilStr& GetTextCode() const noexcept { return m_textCode; }
    const v3d_CUtilStr& GetAudioCode() const noexcept { return m_audioCode; }
    int GetTextLanguageIndex() const noexcept { return m_textLanguage; }
    int GetAudioLanguageIndex() const noexcept { return m_audioLanguage; }
    std::span<const v3d_CUtilStr> GetTextLanguages() const noexcept { return m_textLanguages; }
    std::span<const v3d_CUtilStr> GetAudioLanguages() const noexcept { return m_audioLanguages; }

    int GetWidth() const noexcept { return m_width; }
    int GetHeight() const noexcept { return m_height; }
    int GetDepth() const noexcept { return m_depth; }
    void SetDisplaySize(int width, int height, int depth) noexcept;
    int GetAudioChannelConfig() const noexcept { return base::Globals().prefs.audioChannelConfig; }

    world::VariableSet& Variables() noexcept { return m_vars; }

    /// Display options

    /// The modes the player may choose: at least 640 x 480 at 32 bits, sorted, each once; built from
    /// the graphics actor "/client/io/gfx/gfxeng" on the first call that finds it.
    std::span<const v3d_CDrvGfxEnumEntry> GetDisplayModes();
    /// The list from the modes given (filtered and sorted the same way), in place of the graphics
    /// actor's: for a display that lists its modes by other means, and for tests.
    void SetDisplayModes(std::span<const v3d_CDrvGfxEnumEntry> modes);
    /// The place of the current width and height in the list; the list's length when not in it.
    int GetDisplayModeIndex();
    /// Switches to mode index of the list; a refused mode sets the stored one again. True when the
    /// display runs in the mode afterwards; false for an index outside the list or without graphics.
    bool ApplyDisplayMode(int index, int multisample, bool verticalSync);
    float GetAspectRatio();
    /// Clamped to 0 to 3.
    void SetAspect(int value);
    void SetTextureQuality(int value);
    /// Copies width, height, depth, multisampling, full screen and vertical sync into "gfx.*" of the
    /// graphics configuration.
    void ExportGraphicsOptions();

    /// Settings read by the focus components and the converter, not kept in the file.
    bool padFocusFlag = false;
    bool invertAxis[4] = {false, false, false, false};

private:
    friend struct PreferenceFields;

    void RefreshLanguageIndexes();
    void SelectLanguages();
    void SendEffectsQuality();
    void CheckDiskSpace();
    void WatchPadCommands();

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    std::vector<v3d_CDrvGfxEnumEntry> m_modes;
    world::VariableSet m_vars;
    int m_saveCountdown = -1;
    std::vector<v3d_CUtilStr> m_audioLanguages;
    std::vector<v3d_CUtilStr> m_textLanguages;
    int m_audioLanguage = 0;
    int m_textLanguage = 0;
    v3d_CUtilEye<v3d_CFrmActor> m_extConfig;
    int m_height = 768;
    int m_width = 1024;
    int m_depth = 32;
    v3d_CUtilStr m_textCode;
    v3d_CUtilStr m_audioCode;
    /// Waits for the interface renderer when the set-up found no graphics engine; 0 otherwise.
    base::HookKey m_qualityHook = 0;
};

/// The font's pixel size and line height (tallest glyph + 2) on the interface's 480-unit scale, for
/// the display height of the interface renderer's graphics engine (the painter's without one).
float Font_GetGuiSize(const gui::Font& font);
float Font_GetGuiLineHeight(const gui::Font& font);

/// The language fallback of the set-up and the display rules, as functions of what they are given.
namespace PrefsRules {

/// Sorted by name, height, width, depth and the two further ints; equal neighbours once; then only
/// those of at least 640 x 480 at exactly 32 bits.
std::vector<v3d_CDrvGfxEnumEntry> UsableModes(std::span<const v3d_CDrvGfxEnumEntry> modes);
/// The ratio of "aspect"; for 0 (automatic) the one nearest to width / height of the screen.
float AspectRatio(int aspect, int screenWidth, int screenHeight);
/// Font size and line height on the interface's 480-unit scale for a display of that height.
float GuiSize(int pixelSize, int displayHeight);
float GuiLineHeight(int tallestGlyph, int displayHeight);

/// The display settings a mode switch reads and changes.
struct DisplaySettings {
    int width = 0;
    int height = 0;
    int depth = 0;
    int multisample = 0;
    bool fullscreen = false;
    bool verticalSync = false;
};
enum class ModeSwitch { Unchanged, Switched, Refused };
/// Sets the mode with the multisampling and vertical sync unless the settings hold all of them
/// already; the settings take them when the driver accepts. A refused mode sets the stored one again
/// (with the vertical sync asked for) and leaves the settings as they were.
ModeSwitch SwitchMode(v3d_CDrvGfxEng& gfx, const v3d_CDrvGfxEnumEntry& mode, int multisample, bool verticalSync,
                      DisplaySettings& settings);
/// Loads every still texture of the access again, in index order; other textures stay.
void ReloadStillTextures(v3d_CEngAccessGfxInt& access);

}  // namespace PrefsRules

}  // namespace prefs
