/*
 * Keeps one process-wide text state behind static functions, so a look-up needs no actor in hand.
 * Setting up the actor makes it the current database, lists the languages of its file and fills
 * the table from interface numbers to text ids, but loads no texts. Selecting a language stores
 * its code and then reads that language's texts into the shared table. A look-up by number goes
 * through the id table and then, like one by id, through the text table. The text port forwards to
 * the same functions.
 */
#include "game/gui/text_database.h"

#include <algorithm>

#include "comp/core/res_mgr.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/world/identity.h"

namespace gui {

namespace {

constexpr const char* kInfo = "TextDatabase";

struct TextState {
    std::string language;
    std::string defaultText = "en";
    std::string defaultVoice = "en";
    std::vector<TextLanguage> languages;
    TextTable texts;
    // Starts at -1 and not at 0, because `GetText` takes any id from 0 up as a real text id.
    std::array<int, TextDatabase::kGuiTextCount> guiIds = Unmapped();
    /// Borrowed: the actor clears it when it goes.
    TextDatabase* database = nullptr;

    static std::array<int, TextDatabase::kGuiTextCount> Unmapped() {
        std::array<int, TextDatabase::kGuiTextCount> ids;
        ids.fill(-1);
        return ids;
    }
};

TextState& State() {
    return base::GameValue<TextState>();
}

/// The game's text port over the database's functions.
class DatabaseTexts final : public base::TextPort {
public:
    v3d_CUtilStr GetText(int textId) override { return v3d_CUtilStr(TextDatabase::GetTextById(textId)); }
    v3d_CUtilStr GetGuiText(int number) override { return v3d_CUtilStr(TextDatabase::GetText(number)); }
};

DatabaseTexts s_port;  // process-wide: stateless, the port's server for the whole run

// The first record wins when two share a code. The pointer leads into the shared language list, so
// it holds only until the next set-up or `Reset` replaces that list.
const TextLanguage* FindLanguage(std::string_view code) noexcept {
    for (const TextLanguage& language : State().languages)
        if (language.code == code) return &language;
    return nullptr;
}

/// The text file from the database's resources, or null.
v3d_CUtilPtr<v3d_CUtilStream> OpenFile(const TextDatabase& database, const v3d_CUtilStr& file) {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    // A database without an environment, without a resource manager or with an empty file name
    // ends in a null stream, which callers must test for.
    v3d_CDrvResMgr* resMgr = database.GetEnv() != nullptr ? database.GetEnv()->GetResMgr() : nullptr;
    if (resMgr == nullptr || file.IsEmpty()) return stream;
    bool final = false;
    resMgr->GetResource(stream, final, nullptr, kInfo, file, true, v3d_DrvResGenerosity::WantFinal);
    return stream;
}

}  // namespace

TextDatabase::~TextDatabase() {
    // Only the current database gives up the pointer and the port. When a second one was set up
    // later, the first can go without cutting off its successor. The languages and loaded texts
    // stay in the state.
    if (State().database == this) {
        State().database = nullptr;
        base::GamePort<base::TextPort>::Clear(&s_port);
    }
}

void TextDatabase::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    TextState& state = State();
    // A later set-up takes over from an earlier database simply by overwriting this pointer.
    state.database = this;
    base::GamePort<base::TextPort>::Set(&s_port);

    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilArray<v3d_CUtilStr> codes;
    cfg.ExtractStrArray(codes, "language", true);
    // The first code is for text and the second for voice, each falling back by itself: a lone
    // "de" gives text "de" and voice "en".
    state.defaultText = codes.GetCount() > 0 && !codes[0].IsEmpty() ? std::string(codes[0].View()) : "en";
    state.defaultVoice = codes.GetCount() > 1 && !codes[1].IsEmpty() ? std::string(codes[1].View()) : "en";
    v3d_CUtilStr fileInfo;
    cfg.ExtractStr(m_file, fileInfo, "file", true, {});
    // Cleared before opening, so that a file that does not open leaves an empty list and not the
    // languages of an earlier database.
    state.languages.clear();
    if (const v3d_CUtilPtr<v3d_CUtilStream> stream = OpenFile(*this, m_file)) {
        state.languages = TextFile_ReadLanguages(*stream, GetMsgHandler(), fileInfo);
        stream->Close();
    }
    v3d_CUtilQlmChunkArray guiIds;
    cfg.ExtractChunkArray(guiIds, "guiids", true);
    ReadGuiIds(guiIds);
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void TextDatabase::ReadGuiIds(const v3d_CUtilQlmChunkArray& chunks) {
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        v3d_CUtilQlmExtract read(GetMsgHandler(), chunk);
        // -1 stands for "not given" in both fields: as a number it fails the range check below and
        // the chunk is passed over, as an id it leaves the number unmapped.
        const int number = read.ExtractInt("enum", true, -1);
        const int id = read.ExtractInt("id", true, -1);
        read.Finish();
        // A number listed twice keeps its last id, and one that no chunk names keeps the entry it
        // had.
        if (number >= 0 && number < kGuiTextCount) State().guiIds[static_cast<std::size_t>(number)] = id;
    }
}

void TextDatabase::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<TextDatabase, const v3d_CUtilStr&> kRows[] = {
        {"select_id", [](TextDatabase& self, v3d_FrmCaller,
                         const v3d_CUtilStr& id) { self.m_selectedId = world::Identity::FromName(id).Get(); }},
    };
    // A command that is not in the table goes on to the base actor.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

v3d_CUtilStr TextDatabase::strCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<TextDatabase, v3d_CUtilStr> kRows[] = {
        {"get_text", [](TextDatabase& self, v3d_FrmCaller) { return v3d_CUtilStr(GetTextById(self.m_selectedId)); }},
    };
    // The id remembered by "select_id" is looked up only now, so the answer follows a language
    // change made in between.
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

std::string_view TextDatabase::GetText(int number) noexcept {
    if (number < 0 || number >= kGuiTextCount) return {};
    // With number 0 mapped to id 100000, `GetText(0)` finds -1 or more here and answers text
    // 100000. A negative entry gives the empty text.
    const int id = State().guiIds[static_cast<std::size_t>(number)];
    return id < 0 ? std::string_view() : GetTextById(id);
}

std::string_view TextDatabase::GetTextById(int id) noexcept {
    return State().texts.Find(id);
}

bool TextDatabase::SelectLanguage(std::string_view code) {
    TextState& state = State();
    // Tested before the database, so an empty or current code answers true even when there is
    // none, and the file is not read again.
    if (code.empty() || code == state.language) return true;
    if (state.database == nullptr || FindLanguage(code) == nullptr) return false;
    // Must be set before the read, which looks the language up by this stored code. The true
    // answer says that the code is listed, whatever the read then finds.
    state.language = code;
    ReadTextData();
    return true;
}

void TextDatabase::ReadTextData() {
    TextState& state = State();
    if (state.database == nullptr) return;
    const v3d_CUtilPtr<v3d_CUtilStream> stream = OpenFile(*state.database, state.database->m_file);
    const TextLanguage* language = FindLanguage(state.language);
    if (!stream || language == nullptr) return;
    // A failed read leaves the table as it was, which after a switch means the previous language's
    // texts. Clearing it makes look-ups answer the empty text instead of a text in the wrong
    // language.
    if (!state.texts.Read(*stream, *language, state.database->GetMsgHandler(), state.database->m_file)) {
        state.texts.Clear();
    }
    stream->Close();
}

const std::string* TextDatabase::GetLanguageName(std::string_view code) noexcept {
    const TextLanguage* language = FindLanguage(code);
    return language != nullptr ? &language->name : nullptr;
}

const std::string& TextDatabase::GetLanguage() noexcept {
    return State().language;
}

const std::string& TextDatabase::GetDefaultTextLanguage() noexcept {
    return State().defaultText;
}

const std::string& TextDatabase::GetDefaultVoiceLanguage() noexcept {
    return State().defaultVoice;
}

const std::vector<TextLanguage>& TextDatabase::GetLanguages() noexcept {
    return State().languages;
}

TextDatabase* TextDatabase::Get() noexcept {
    return State().database;
}

void TextDatabase::Reset() noexcept {
    base::GamePort<base::TextPort>::Clear(&s_port);
    // A database actor that is still alive no longer matches the state after this, so its
    // destructor leaves the state and the port alone.
    State() = TextState();
}

}  // namespace gui
