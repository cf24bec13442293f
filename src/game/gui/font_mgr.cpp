/*
 * Builds the interface's fonts and colours from the configuration and publishes them in one
 * process-wide `FontTables`. The manager's list holds the references to the fonts; the table and
 * the callers of `GetFont` get plain pointers. A font is looked up by base name and file pixel
 * size, and loaded when that pair is not in the list. After a language change, `ReloadFonts`
 * refills the listed fonts in place and then resolves the table again from the remembered names
 * and sizes.
 */
#include "game/gui/font_mgr.h"

#include <algorithm>

#include "comp/core/res_mgr.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/base/singletons.h"
#include "game/gui/gui_ports.h"
#include "game/gui/text_database.h"
#include "util/quilm/load_store.h"

namespace gui {

namespace {

constexpr int kVirtualHeight = 480;
// Must stay in descending order, because `PixelSizeFor` takes the first entry that fits.
constexpr int kPixelSizes[] = {72, 56, 48, 42, 38, 34, 30, 24, 20};
constexpr int kSmallestPixelSize = 18;

// Reached through `Tables()`. The font pointers are borrowed from the manager's list, so they must
// be cleared before that list goes.
struct FontTables {
    std::array<Font*, kFontTypeCount> fonts{};
    std::array<std::uint32_t, kColorTypeCount> colors{};
    /// Borrowed: the manager clears it when it goes.
    FontMgr* manager = nullptr;
};

FontTables& Tables() {
    return base::GameValue<FontTables>();
}

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsWideLanguage(std::string_view code) noexcept {
    return code == "tw";
}

}  // namespace

// Types count from 1 and the array from 0, so type 1 reads slot 0, while 0 and 5 give null.
Font* GetFontOfType(int type) noexcept {
    return type >= 1 && type <= kFontTypeCount ? Tables().fonts[static_cast<std::size_t>(type - 1)] : nullptr;
}

std::uint32_t GetColorOfType(int type) noexcept {
    return type >= 1 && type <= kColorTypeCount ? Tables().colors[static_cast<std::size_t>(type - 1)] : 0;
}

// "FF8000" gives 0xFFFF8000. "0xFF800040" loses its prefix, leaving eight characters, and gives
// 0x40FF8000: the last byte moves to the top as alpha.
std::uint32_t ParseColor(std::string_view text) noexcept {
    if (text.starts_with("0x")) text.remove_prefix(2);
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) break;
        // The 64-bit value has room for one more digit before the clamp, so overlong input
        // saturates at 0xFFFFFFFF instead of wrapping round.
        value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFu);
    }
    const auto v = static_cast<std::uint32_t>(value);
    return text.size() == 8 ? (v >> 8) | (v << 24) : v | 0xFF000000u;
}

// A size of 16 on 1080 lines scales to 36 and takes 34. On 480 lines it stays 16, below the whole
// table, and takes 18, so the result can exceed the scaled size.
int PixelSizeFor(int configuredSize, int displayHeight) noexcept {
    const long long scaled = static_cast<long long>(configuredSize) * displayHeight / kVirtualHeight;
    for (const int size : kPixelSizes)
        if (size <= scaled) return size;
    return kSmallestPixelSize;
}

std::string FontBaseName(std::string_view name) {
    // Without a dot `rfind` answers `npos`, and the minimum then keeps the whole name.
    // "gui\\body.ttf" ends as "body".
    std::string base(name.substr(0, std::min(name.size(), name.rfind('.'))));
    std::replace(base.begin(), base.end(), '\\', '/');
    const std::size_t slash = base.rfind('/');
    return slash == std::string::npos ? base : base.substr(slash + 1);
}

FontMgr::FontMgr() {
    if (Tables().manager == nullptr) Tables().manager = this;
}

// Only the registered manager clears the font table; a second one leaves it alone. This runs
// before the members are destroyed, so the table never points at fonts already released. The
// colours stay.
FontMgr::~FontMgr() {
    if (Tables().manager == this) {
        Tables().manager = nullptr;
        Tables().fonts = {};
    }
}

FontMgr* FontMgr::Get() noexcept {
    return Tables().manager;
}

// The actor becomes active before the configuration is read, so a missing file, resource manager
// or root chunk leaves an active manager with nothing configured. `defer_textures` must be read
// before `InitFonts`, because `GetFont` passes it to every parse.
void FontMgr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Get("defer_textures", m_deferTextures, false);
    v3d_CUtilStr config;
    v3d_CUtilStr configInfo;
    cfg.ExtractStr(config, configInfo, "config", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);

    v3d_CDrvResMgr* resMgr = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    if (config.IsEmpty() || resMgr == nullptr) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    resMgr->GetResource(stream, final, nullptr, configInfo, config, true, v3d_DrvResGenerosity::WantFinal);
    if (!stream) return;
    const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(GetMsgHandler(), config, stream.Get(), true);
    // Closed before the root is tested, so that a failed load closes the stream too.
    stream->Close();
    if (!root) return;
    v3d_CUtilQlmExtract read(GetMsgHandler(), root);
    v3d_CUtilQlmChunkArray fonts;
    v3d_CUtilQlmChunkArray colors;
    read.ExtractChunkArray(fonts, "fonts", true);
    read.ExtractChunkArray(colors, "colors", true);
    read.Finish();
    InitFonts(fonts);
    InitColors(colors);
}

void FontMgr::InitFonts(const v3d_CUtilQlmChunkArray& chunks) {
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        v3d_CUtilQlmExtract read(GetMsgHandler(), chunk);
        const int type = read.ExtractInt("type", true, 0);
        const v3d_CUtilStr name = read.ExtractStr("name", true, {});
        const int size = read.ExtractInt("size", true, 0);
        read.Finish();
        if (type < 1 || type > kFontTypeCount) continue;
        const auto at = static_cast<std::size_t>(type - 1);
        // Name and size are kept even when `GetFont` answers null, so that a later `ReloadFonts`
        // can try this type again. A type listed twice takes its last entry.
        m_names[at] = name.View();
        m_sizes[at] = size;
        Tables().fonts[at] = GetFont(name, size);
    }
}

void FontMgr::InitColors(const v3d_CUtilQlmChunkArray& chunks) {
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        v3d_CUtilQlmExtract read(GetMsgHandler(), chunk);
        const int type = read.ExtractInt("type", true, 0);
        const v3d_CUtilStr color = read.ExtractStr("color", true, {});
        read.Finish();
        if (type >= 1 && type <= kColorTypeCount)
            Tables().colors[static_cast<std::size_t>(type - 1)] = ParseColor(color);
    }
}

// Configured sizes that round to the same pixel size share one font: on 720 lines, 16 and 17 scale
// to 24 and 25 and both use 24. The shared font keeps the configured size of the first request.
Font* FontMgr::GetFont(std::string_view name, int size) {
    const std::string base = FontBaseName(name);
    const int pixelSize = PixelSizeFor(size, GetPainter().GetDisplayHeight());
    for (const Loaded& loaded : m_fonts)
        if (loaded.pixelSize == pixelSize && loaded.font->GetBaseName() == base) return loaded.font.Get();

    const std::string& language = TextDatabase::GetLanguage();
    const v3d_CUtilPtr<v3d_CUtilStream> stream =
        Font::Load(GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr, language, base, pixelSize);
    if (!stream) return nullptr;
    const v3d_CUtilPtr<Font> font = new Font;
    const char* why = nullptr;
    const bool parsed = font->Parse(*stream, m_deferTextures, &why);
    stream->Close();
    if (!parsed) {
        ReportError(kBadFont, GetName(), Font::FileName(language, base, pixelSize), why);
        return nullptr;
    }
    font->SetWideText(IsWideLanguage(language));
    font->SetBaseName(base);
    font->SetConfiguredSize(size);
    // Only a parsed font enters the list, so a missing or refused file is tried again at the next
    // request.
    m_fonts.push_back({font, pixelSize});
    return font.Get();
}

void FontMgr::ReloadFonts() {
    Tables().fonts = {};
    const std::string& language = TextDatabase::GetLanguage();
    v3d_CDrvResMgr* resMgr = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    const int displayHeight = GetPainter().GetDisplayHeight();
    for (Loaded& loaded : m_fonts) {
        Font& font = *loaded.font;
        const int pixelSize = PixelSizeFor(font.GetConfiguredSize(), displayHeight);
        // Name and configured size are taken before `Parse`, which resets the font, and are set
        // again afterwards.
        const std::string base = font.GetBaseName();
        const int configuredSize = font.GetConfiguredSize();
        const v3d_CUtilPtr<v3d_CUtilStream> stream = Font::Load(resMgr, language, base, pixelSize);
        // A font whose file is missing or refused keeps its old glyphs, and its entry keeps the
        // old pixel size, so the lookup key still matches what the font holds.
        if (!stream) continue;
        const char* why = nullptr;
        const bool parsed = font.Parse(*stream, m_deferTextures, &why);
        stream->Close();
        if (!parsed) {
            ReportError(kBadFont, GetName(), Font::FileName(language, base, pixelSize), why);
            continue;
        }
        font.SetBaseName(base);
        font.SetWideText(IsWideLanguage(language));
        font.SetConfiguredSize(configuredSize);
        loaded.pixelSize = pixelSize;
    }
    // Runs after the refill so that `GetFont` compares the new pixel sizes. Two types that shared
    // a font may part here: 16 and 17 share 24 on 720 lines but need 34 and 38 on 1080, so the
    // second is loaded as a new font.
    for (std::size_t at = 0; at < m_names.size(); ++at) {
        if (!m_names[at].empty()) Tables().fonts[at] = GetFont(m_names[at], m_sizes[at]);
    }
}

bool SwitchLanguage(std::string_view code) {
    // A copy, taken before the selection, so that the comparison sees the old code. Choosing the
    // current language again succeeds without a reload.
    const std::string before = TextDatabase::GetLanguage();
    if (!TextDatabase::SelectLanguage(code)) return false;
    if (TextDatabase::GetLanguage() != before) {
        if (FontMgr* manager = FontMgr::Get()) manager->ReloadFonts();
    }
    return true;
}

// Fonts are not released here, as the manager's list holds them. With the manager forgotten, the
// next one constructed registers itself.
void ResetFontTables() noexcept {
    Tables() = FontTables();
}

}  // namespace gui
