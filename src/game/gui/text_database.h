/// `TextDatabase` ("mod_engobj_zantor.textdatabase"): every text the player reads, in the language
/// selected, by text id, and the interface's fixed texts by number.
///
///     type "mod_engobj_zantor.textdatabase"
///     param { name "textdatabase" language "en" "en" file "data/text/texts.dat"
///             guiids { enum 0 id 100000 } { enum 1 id 100001 } }
///
/// At set-up the actor becomes the text database, takes the default text and voice language codes
/// ("en" for a missing one), reads the list of languages of the text file (text_file.h) and maps
/// interface text numbers 0 to 191 to text ids (other numbers are ignored). No text is loaded until a
/// language is selected; selecting reads that language's texts, and the font manager is told to
/// reload its fonts (`SwitchLanguage`, font_mgr.h). Texts are UTF-8 and stay valid until the next
/// selection. A missing or damaged file leaves fewer languages, or none, and every look-up answers
/// the empty text. It serves the game's text port (game/base/ports.h) while it lives.
///
/// Commands: `callStr` "select_id" remembers a text id (given as text) for `strCall` "get_text".
/// The state behind the static functions is process-wide; `Reset` clears it for tests.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/gui/text_file.h"
#include "util/base/str.h"

namespace gui {

class TextDatabase final : public v3d_CFrmActor {
public:
    static constexpr int kGuiTextCount = 192;

    ~TextDatabase() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;

    /// The text of interface text number 0 to 191; empty for another number or an unmapped one.
    static std::string_view GetText(int number) noexcept;
    /// The text of the text id in the current language; empty when there is none.
    static std::string_view GetTextById(int id) noexcept;
    /// Switches the texts to the language of the code. An empty code or the current one changes
    /// nothing and answers true; without a database, or for a code the file does not list, false.
    static bool SelectLanguage(std::string_view code);
    /// Loads the texts of the current language again; a file that cannot be read changes nothing.
    static void ReadTextData();
    /// The name of the language of the code, or null.
    static const std::string* GetLanguageName(std::string_view code) noexcept;

    static const std::string& GetLanguage() noexcept;
    static const std::string& GetDefaultTextLanguage() noexcept;
    static const std::string& GetDefaultVoiceLanguage() noexcept;
    static const std::vector<TextLanguage>& GetLanguages() noexcept;
    /// The database set up last, or null.
    static TextDatabase* Get() noexcept;

    /// Forgets the languages, texts, codes and interface table, and the database.
    static void Reset() noexcept;

private:
    void ReadGuiIds(const v3d_CUtilQlmChunkArray& chunks);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_file;
    int m_selectedId = -1;
};

}  // namespace gui
