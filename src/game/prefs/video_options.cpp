// The display options of the preferences: modes, the mode switch, aspect ratio, quality levels and
// the graphics configuration.

#include <algorithm>
#include <string>
#include <tuple>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/access_gfx.h"
#include "frm/actor/actor_path.h"
#include "frm/eng/render/tex_static.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/gui/font.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"
#include "game/prefs/preference.h"
#include "mod/io/gfx_eng.h"

namespace prefs {

namespace {

// UsableModes keeps a mode only if it meets both least sizes and has exactly this depth. 640x480
// at 32 passes, while 800x600 at 16 is dropped.
constexpr int kLeastWidth = 640;
constexpr int kLeastHeight = 480;
constexpr int kModeDepth = 32;
constexpr float kGuiScale = 480.0f;

// Serves as both sort order and equality for modes, so two entries count as duplicates only if all
// six values agree. Height comes before width: under one name, 1280x720 sorts ahead of 1024x768.
auto Key(const v3d_CDrvGfxEnumEntry& e) {
    return std::tuple(e.name.View(), e.height, e.width, e.depth, e.extra, e.multisampleLevels);
}

v3d_DrvGfxFlag ModeFlags(bool fullscreen, bool verticalSync) {
    v3d_DrvGfxFlag flags{};
    if (fullscreen) flags = flags | v3d_DrvGfxFlag::Fullscreen;
    if (verticalSync) flags = flags | v3d_DrvGfxFlag::Synch;
    return flags;
}

// The driver's screen height comes first; the painter's height stands in only while there is no
// driver.
int GuiDisplayHeight() {
    v3d_CDrvGfxEng* gfx = Display().GetGraphics();
    if (gfx == nullptr) return gui::GetPainter().GetDisplayHeight();
    int width = 0, height = 0;
    gfx->GetScreenSize(width, height);
    return height;
}

}  // namespace

float Font_GetGuiSize(const gui::Font& font) {
    return PrefsRules::GuiSize(font.GetPixelSize(), GuiDisplayHeight());
}

float Font_GetGuiLineHeight(const gui::Font& font) {
    return PrefsRules::GuiLineHeight(font.GetLineHeight(), GuiDisplayHeight());
}

namespace PrefsRules {

// Sorting must come before the erase, because std::unique removes only neighbours that are equal.
// The filter keeps the sorted order, so an index into the result follows Key.
std::vector<v3d_CDrvGfxEnumEntry> UsableModes(std::span<const v3d_CDrvGfxEnumEntry> modes) {
    std::vector<v3d_CDrvGfxEnumEntry> sorted(modes.begin(), modes.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return Key(a) < Key(b); });
    sorted.erase(
        std::unique(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return Key(a) == Key(b); }),
        sorted.end());
    std::vector<v3d_CDrvGfxEnumEntry> usable;
    for (const v3d_CDrvGfxEnumEntry& mode : sorted)
        if (mode.width >= kLeastWidth && mode.height >= kLeastHeight && mode.depth == kModeDepth)
            usable.push_back(mode);
    return usable;
}

float AspectRatio(int aspect, int screenWidth, int screenHeight) {
    return base::DisplayAspectRatio(aspect, screenWidth, screenHeight);
}

// Converts pixels to units of a screen 480 high: 18 pixels on a display 1080 high give 18 * 480 /
// 1080 = 8. A height of zero or less gives 0 instead of a division by it.
float GuiSize(int pixelSize, int displayHeight) {
    if (!(displayHeight > 0)) return 0.0f;
    return static_cast<float>(pixelSize) * kGuiScale / static_cast<float>(displayHeight);
}

// The 2 is added in pixels, before scaling, so its share shrinks as the display grows: a glyph of
// 25 at height 1080 gives 27 * 480 / 1080 = 12.
float GuiLineHeight(int tallestGlyph, int displayHeight) {
    return GuiSize(tallestGlyph + 2, displayHeight);
}

// Settings holds the current mode on entry and changes only when the result is Switched, so a
// caller can copy it back without checking single fields. Its fullscreen value is passed on to the
// driver but is neither compared nor changed here.
ModeSwitch SwitchMode(v3d_CDrvGfxEng& gfx, const v3d_CDrvGfxEnumEntry& mode, int multisample, bool verticalSync,
                      DisplaySettings& settings) {
    if (mode.height == settings.height && mode.width == settings.width && mode.depth == settings.depth &&
        settings.multisample == multisample && settings.verticalSync == verticalSync)
        return ModeSwitch::Unchanged;
    const v3d_DrvGfxFlag flags = ModeFlags(settings.fullscreen, verticalSync);
    if (!gfx.SetMode(0, flags, mode.width, mode.height, mode.depth, 0, multisample)) {
        // After a refusal the driver is asked for the previous size, depth and multisample, which
        // settings still holds because nothing has been written to it yet.
        gfx.SetMode(0, flags, settings.width, settings.height, settings.depth, 0, settings.multisample);
        return ModeSwitch::Refused;
    }
    settings.width = mode.width;
    settings.height = mode.height;
    settings.depth = mode.depth;
    settings.verticalSync = verticalSync;
    settings.multisample = multisample;
    return ModeSwitch::Switched;
}

// The cast picks out the static textures; an id that yields null or another kind of texture is
// skipped.
void ReloadStillTextures(v3d_CEngAccessGfxInt& access) {
    const int count = access.GetTexGfxCount();
    for (int id = 0; id < count; ++id)
        if (auto* still = dynamic_cast<v3d_CEngFrmTexStaticGfx*>(access.GetTexGfx(id))) still->Reload();
}

}  // namespace PrefsRules

// Fills the list on first use and keeps it. While it is empty, because the actor was not found or
// had no usable mode, each call looks again. The span points into m_modes, so it must not be kept
// across SetDisplayModes.
std::span<const v3d_CDrvGfxEnumEntry> Preference::GetDisplayModes() {
    if (!m_modes.empty()) return m_modes;
    auto* gfx = dynamic_cast<v3d_CModIoGfxEng*>(Actor_FindByPath(base::GameActorPath::kGfxEng, m_scope.Get()));
    if (gfx != nullptr) m_modes = PrefsRules::UsableModes(gfx->GetFullscreenModes());
    return m_modes;
}

// Given modes pass through the same filter as the actor's. If none is usable the list ends up
// empty, and the next GetDisplayModes asks the actor instead.
void Preference::SetDisplayModes(std::span<const v3d_CDrvGfxEnumEntry> modes) {
    m_modes = PrefsRules::UsableModes(modes);
}

// Compares width and height only, so the first of several entries of one size wins. With no match
// the result is the list's size, an index that ApplyDisplayMode turns down.
int Preference::GetDisplayModeIndex() {
    const std::span<const v3d_CDrvGfxEnumEntry> modes = GetDisplayModes();
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i].width == m_width && modes[i].height == m_height) return static_cast<int>(i);
    return static_cast<int>(modes.size());
}

// Works on a copy of the current settings and stores them only once SwitchMode has succeeded, so a
// false result leaves the stored size and preferences as they were.
bool Preference::ApplyDisplayMode(int index, int multisample, bool verticalSync) {
    const std::span<const v3d_CDrvGfxEnumEntry> modes = GetDisplayModes();
    if (index < 0 || static_cast<std::size_t>(index) >= modes.size()) return false;
    // A copy, not a reference into m_modes, so the mode stays valid whatever happens to the list
    // during the switch.
    const v3d_CDrvGfxEnumEntry mode = modes[static_cast<std::size_t>(index)];
    base::PreferenceValues& prefs = base::Globals().prefs;
    PrefsRules::DisplaySettings settings{m_width,           m_height,         m_depth,
                                         prefs.multisample, prefs.fullscreen, prefs.verticalSync};
    v3d_CDrvGfxEng* gfx = Display().GetGraphics();
    const bool unchanged = mode.height == m_height && mode.width == m_width && mode.depth == m_depth &&
                           prefs.multisample == multisample && prefs.verticalSync == verticalSync;
    // Tested ahead of the driver, so asking for the settings already in force succeeds even
    // without one.
    if (unchanged) return true;
    if (gfx == nullptr) return false;
    if (PrefsRules::SwitchMode(*gfx, mode, multisample, verticalSync, settings) == PrefsRules::ModeSwitch::Refused)
        return false;
    // Size and preferences are stored before the render targets and fonts are rebuilt, so whatever
    // those calls read from them is already the new mode.
    SetDisplaySize(settings.width, settings.height, settings.depth);
    prefs.verticalSync = settings.verticalSync;
    prefs.multisample = settings.multisample;
    Display().RecreateRenderTargets();
    if (gui::FontMgr* fonts = gui::FontMgr::Get()) fonts->ReloadFonts();
    return true;
}

float Preference::GetAspectRatio() {
    int width = 0, height = 0;
    if (v3d_CDrvGfxEng* gfx = Display().GetGraphics()) gfx->GetScreenSize(width, height);
    return PrefsRules::AspectRatio(base::Globals().prefs.aspect, width, height);
}

// Out-of-range values are pulled to the nearest end: -1 becomes 0 and 7 becomes 3. The preference
// is stored before the display updates its ratio.
void Preference::SetAspect(int value) {
    base::Globals().prefs.aspect = std::clamp(value, 0, 3);
    Display().UpdateAspectRatio();
}

// The level is stored even when there is no driver to tell. Otherwise the command, such as
// "quality 2", goes out before the still textures are reloaded, so that the reload happens under
// the new level.
void Preference::SetTextureQuality(int value) {
    base::Globals().prefs.textureQuality = value;
    v3d_CDrvGfxEng* gfx = Display().GetGraphics();
    if (gfx == nullptr) return;
    gfx->Command("quality " + std::to_string(value));
    if (v3d_CEngViewCtx* view = Display().GetWorldView()) PrefsRules::ReloadStillTextures(*view);
}

void Preference::ExportGraphicsOptions() {
    const v3d_CFrmActorHold config(m_extConfig.Get());
    if (!config) return;
    const base::PreferenceValues& prefs = base::Globals().prefs;
    const std::pair<const char*, int> fields[] = {
        {"gfx.width", m_width},
        {"gfx.height", m_height},
        {"gfx.depth", m_depth},
        {"gfx.multisample", prefs.multisample},
        {"gfx.fullscreen", prefs.fullscreen ? 1 : 0},
        {"gfx.synch", prefs.verticalSync ? 1 : 0},
    };
    // Each value takes two calls in this order: the first names the field, and the second passes
    // only the number, relying on that selection.
    for (const auto& [path, value] : fields) {
        config->callStr(GetName(), this, "select_field_opt_create", path);
        config->callInt(GetName(), this, "field_assign_int", value);
    }
}

}  // namespace prefs
