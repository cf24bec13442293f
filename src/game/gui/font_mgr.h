/// `gui::FontMgr` ("mod_engobj_zantor.fontmgr"): loads the interface's fonts and text colours from a
/// configuration file and publishes them in two process-wide tables that every widget reads.
///
///     type "mod_engobj_zantor.fontmgr"
///     param { name "fontmgr" defer_textures 0 config "data/gui/fonts.cdr" }
///
/// The configuration (Quilm) holds "fonts" { type 1 name "body.ttf" size 16 } ... and
/// "colors" { type 1 color "FFFFFFFF" } ...: font types 1 to 4 (1 the general font, 2 subtitles, 3 the
/// menus, 4 spare) and colour types 1 to 7 (1 text, 2 focused button, 3 subtitles, 4 radial menu, 5 and
/// 6 on-screen text, 7 item names); other types are ignored. A font is sized for the display: its
/// configured size is for 480 lines, scaled and rounded down to the nearest size the font files come
/// in (`PixelSizeFor`). Fonts are files of the current text language (font.h); a missing or refused
/// file leaves that type without a font, and a widget without a font draws nothing.
///
/// The manager owns every font it loaded, for as long as it lives; a reload (after a change of
/// language or display) refills the same font objects, so widgets may keep plain pointers. The first
/// manager made is the manager; its destruction empties the font table. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/gui/font.h"
#include "util/base/ptr.h"
#include "util/quilm/tree.h"

namespace gui {

inline constexpr int kFontTypeCount = 4;
inline constexpr int kColorTypeCount = 7;

/// The font of type 1 to 4, null for none or another type.
Font* GetFontOfType(int type) noexcept;
/// The ARGB colour of type 1 to 7; 0 (invisible) until configured and for another type.
std::uint32_t GetColorOfType(int type) noexcept;

/// A configured colour as ARGB: a leading "0x" is skipped, eight hex digits are RRGGBBAA, anything
/// else RGB with full alpha. Reading stops at the first character that is no hex digit.
std::uint32_t ParseColor(std::string_view text) noexcept;
/// The font file's pixel size for a size configured for 480 lines on a display of that height: the
/// largest of 72, 56, 48, 42, 38, 34, 30, 24 and 20 not above the scaled size, else 18.
int PixelSizeFor(int configuredSize, int displayHeight) noexcept;
/// The name without folder and extension ("\\" counts as "/").
std::string FontBaseName(std::string_view name);

class FontMgr final : public v3d_CFrmActor {
public:
    static constexpr v3d_UtilMsgDef kBadFont{"game/gui/fontmgr.bad_font",
                                             "[0:]The font file \"[1]\" is refused: [#2]; the font is not used."};

    FontMgr();
    ~FontMgr() override;

    /// The manager, or null.
    static FontMgr* Get() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    void InitFonts(const v3d_CUtilQlmChunkArray& chunks);
    void InitColors(const v3d_CUtilQlmChunkArray& chunks);
    /// The font of the name for the configured size on the current display, loaded on first use; null
    /// when its file is missing or refused.
    Font* GetFont(std::string_view name, int size);
    /// Reloads every font for the current language and display, and sets the font table again.
    void ReloadFonts();

    int GetFontCount() const noexcept { return static_cast<int>(m_fonts.size()); }

private:
    struct Loaded {
        v3d_CUtilPtr<Font> font;
        /// The pixel size asked for when it was loaded.
        int pixelSize = 0;
    };

    v3d_CFrmAdminEntry m_entry;
    bool m_deferTextures = false;
    std::array<std::string, kFontTypeCount> m_names;
    std::array<int, kFontTypeCount> m_sizes{};
    std::vector<Loaded> m_fonts;
};

/// Switches the texts to the language of the code (`TextDatabase::SelectLanguage`) and, when the
/// language changed, reloads the fonts, so that labels already shown draw the new language's glyphs;
/// their texts come again through `RefreshTexts`. False when the code is not acceptable.
bool SwitchLanguage(std::string_view code);

/// Empties both tables and forgets the manager, for tests.
void ResetFontTables() noexcept;

}  // namespace gui
