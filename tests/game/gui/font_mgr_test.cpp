// The font manager: sizes for the display, colours, the font and colour tables from configuration,
// and the language switch that refills fonts already handed out.
#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "util/stream/byte_order.h"

namespace {

// The configured size is scaled by height / 480, and the largest available file size that does not
// exceed the result is taken. Size 24 on 768 lines gives 38.4, so the 38 file; 19 on 480 lines
// gives 18, because 20 would already be too large. Below the range the answer stays at 18, above
// it at 72. The last row multiplies to 4 x 10^18, which does not fit in 32 bits and still has to
// end at 72.
TEST(FontSizeTest, PicksTheLargestFileSizeNotAboveTheScaledSize) {
    const struct {
        int size, height, expected;
    } cases[] = {
        {24, 768, 38},
        {24, 600, 30},
        {24, 480, 24},
        {16, 480, 18},
        {19, 480, 18},
        {20, 480, 20},
        {36, 1080, 72},
        {100, 2160, 72},
        {0, 480, 18},
        {-5, 480, 18},
        {2000000000, 2000000000, 72},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gui::PixelSizeFor(c.size, c.height), c.expected) << c.size << " on " << c.height;
    }
}

// The text carries alpha last and the result carries it first, so "FF800080" becomes 0x80FF8000.
// Six digits or fewer leave alpha at FF, which makes an empty text opaque black and "12" a very
// dark blue. Ten digits exceed 32 bits and come out as all ones.
TEST(ParseColorTest, ReadsRgbAndRrggbbaa) {
    const struct {
        const char* text;
        std::uint32_t argb;
    } cases[] = {
        {"0xFF8000", 0xFFFF8000u}, {"FF800080", 0x80FF8000u}, {"0xff800080", 0x80FF8000u},
        {"0XFF80", 0xFF000000u},  // only a lower-case prefix is skipped; "X" stops the digits
        {"", 0xFF000000u},         {"12", 0xFF000012u},       {"FFFFFFFFFF", 0xFFFFFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(gui::ParseColor(c.text), c.argb) << c.text;
}

// Both slash directions count as folder separators, and only the last dot starts the extension, so
// "menu.big.ttf" keeps its inner dot.
TEST(FontBaseNameTest, DropsFolderAndExtension) {
    EXPECT_EQ(gui::FontBaseName("fonts/menu.ttf"), "menu");
    EXPECT_EQ(gui::FontBaseName("a\\b.c\\menu.big.ttf"), "menu.big");
    EXPECT_EQ(gui::FontBaseName("plain"), "plain");
}

class FontMgrTest : public GuiTest {
protected:
    // The font has the single glyph "A". Its advance identifies the file, so a test can tell from
    // Measure("A") which file filled a font.
    void PutFont(const std::string& file, int advanceOfA, int pixelSize = 24) {
        resMgr->files[file] = FontBytes("menu", pixelSize, 1, {Glyph('A', advanceOfA)});
    }

    // The tables live in a resource of their own that the manager's configuration names, so the
    // resource is stored before the actor is made. Font files and the painter's height must also
    // be in place by then, because the fonts are looked up while the manager is set up.
    gui::FontMgr* MakeManager(std::string_view fonts, std::string_view colors = {}) {
        resMgr->Put("fonts.cdr", "fonts " + std::string(fonts) + " colors " + std::string(colors));
        return Make<gui::FontMgr>("gui.fontmgr", "name \"fontmgr\" defer_textures 1 config \"fonts.cdr\"");
    }

    std::vector<TextFileLanguage> EnglishAndGerman() {
        return {{"en", "English", {{100120, "Start"}}}, {"de", "Deutsch", {{100120, "Los"}}}};
    }
};

TEST_F(FontMgrTest, FillsTheTablesFromItsConfiguration) {
    // This is the one font file that exists. No language has been chosen, and the name then uses
    // "en"; at the painter's default height of 480 the size stays 24.
    PutFont("art/gui/font/menu_en_24.dat", 9);
    gui::FontMgr* manager = MakeManager(
        "{ type 1 name \"fonts/menu.ttf\" size 24 } { type 2 name \"missing.ttf\" size 24 } "
        "{ type 0 name \"menu\" size 24 } { type 5 name \"menu\" size 24 } { type 3 name \"menu\" size 24 }",
        "{ type 1 color \"FFFFFF\" } { type 7 color \"0x11223344\" } { type 0 color \"FF\" } { type 8 color \"FF\" }");
    ASSERT_NE(manager, nullptr);
    // Neither the missing font nor the out-of-range types 0, 5 and 8 count as errors. The streamed
    // text is evaluated only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(rec.errors.empty()) << Codes().front();
    ASSERT_NE(gui::GetFontOfType(1), nullptr);
    EXPECT_EQ(gui::GetFontOfType(1)->GetBaseName(), "menu");
    EXPECT_EQ(gui::GetFontOfType(1)->GetConfiguredSize(), 24);
    EXPECT_EQ(gui::GetFontOfType(2), nullptr);
    EXPECT_EQ(gui::GetFontOfType(3), gui::GetFontOfType(1)) << "one name and size share one font";
    EXPECT_EQ(gui::GetFontOfType(4), nullptr);
    EXPECT_EQ(manager->GetFontCount(), 1);
    for (const int type : {-1, 0, 5}) EXPECT_EQ(gui::GetFontOfType(type), nullptr) << type;
    EXPECT_EQ(gui::GetColorOfType(1), 0xFFFFFFFFu);
    EXPECT_EQ(gui::GetColorOfType(7), 0x44112233u);
    for (const int type : {0, 2, 6, 8}) EXPECT_EQ(gui::GetColorOfType(type), 0u) << type;

    actors.clear();
    EXPECT_EQ(gui::GetFontOfType(1), nullptr) << "the manager's fonts go with it";
}

TEST_F(FontMgrTest, SizesFontsForTheDisplayAndRefusesDamagedFiles) {
    painter.height = 768;
    PutFont("art/gui/font/menu_en_38.dat", 9, 38);
    // One byte after the last glyph is enough for refusal: the length must match exactly what the
    // header announces.
    resMgr->files["art/gui/font/menu_en_38.dat"].push_back(0);  // 15,501 bytes
    MakeManager("{ type 1 name \"menu\" size 24 }");
    EXPECT_EQ(gui::GetFontOfType(1), nullptr);
    EXPECT_EQ(resMgr->requests.back(), "art/gui/font/menu_en_38.dat");
    ASSERT_FALSE(rec.errors.empty());
    EXPECT_EQ(rec.errors.back().msg.m_Code, gui::FontMgr::kBadFont.code);

    // A glyph as high as no screen is (the line height would overflow): refused, and the report names
    // the file.
    actors.clear();
    // The first half left its own report behind. Without this the count of exactly one error below
    // would not hold.
    rec.errors.clear();
    painter.height = 480;
    resMgr->files["art/gui/font/menu_en_24.dat"] = FontBytes("menu", 24, 1, {Glyph('A', 9)});
    // Four bytes of the first glyph record are overwritten in place, so the file keeps its correct
    // length and only the check of the glyph's height can refuse it.
    v3d_UtilEncodeU32LE(&resMgr->files["art/gui/font/menu_en_24.dat"][gui::FontFileData::kHeaderSize + 32],
                        0x7FFFFFFFu);
    MakeManager("{ type 1 name \"menu\" size 24 }");
    EXPECT_EQ(gui::GetFontOfType(1), nullptr);
    ASSERT_EQ(rec.errors.size(), 1u);
    const std::string text(rec.errors.back().msg.FormatText().View());
    EXPECT_NE(text.find("art/gui/font/menu_en_24.dat"), std::string::npos) << text;
    EXPECT_NE(text.find("height"), std::string::npos) << text;
}

TEST_F(FontMgrTest, ALanguageSwitchRefillsTheFontsAlreadyHandedOut) {
    // Interface number 3 is mapped to text id 100120, which both languages define, so GetText(3)
    // shows which language is active.
    MakeDatabase(EnglishAndGerman(), "guiids { enum 3 id 100120 }");
    ASSERT_TRUE(gui::SwitchLanguage("en"));
    PutFont("art/gui/font/menu_en_24.dat", 9);
    PutFont("art/gui/font/menu_de_24.dat", 12);
    resMgr->files["art/gui/font/menu_tw_24.dat"] = FontBytes("menu", 24, 1, {Glyph(0x4E2D, 24)});
    MakeManager("{ type 1 name \"menu\" size 24 }");
    gui::Font* shown = gui::GetFontOfType(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Measure("A"), 9.0f);
    EXPECT_EQ(gui::TextDatabase::GetText(3), "Start");

    ASSERT_TRUE(gui::SwitchLanguage("de"));
    EXPECT_EQ(gui::TextDatabase::GetText(3), "Los");
    // Callers keep the raw pointer across a switch, so the font object must stay the same and only
    // its contents may change: the advance of "A" goes from 9 to 12.
    EXPECT_EQ(gui::GetFontOfType(1), shown);
    EXPECT_EQ(shown->Measure("A"), 12.0f);
    EXPECT_EQ(shown->GetBaseName(), "menu");
    EXPECT_FALSE(shown->IsWideText());

    // "fr" is not among the database's languages. The switch fails as a whole and the German
    // glyphs stay.
    EXPECT_FALSE(gui::SwitchLanguage("fr"));
    EXPECT_EQ(shown->Measure("A"), 12.0f);

    // A damaged file for the next language leaves the font as it was.
    resMgr->files["art/gui/font/menu_en_24.dat"].resize(100);
    // The switch still reports success and the texts change to English, although the font cannot
    // follow. The advance of 12 shows that the German glyphs were kept instead of a half-read
    // file.
    ASSERT_TRUE(gui::SwitchLanguage("en"));
    EXPECT_EQ(gui::TextDatabase::GetText(3), "Start");
    EXPECT_EQ(shown->Measure("A"), 12.0f);
    EXPECT_EQ(gui::GetFontOfType(1), shown);
}

TEST_F(FontMgrTest, WideTextFollowsTheLanguageCodeTw) {
    MakeDatabase({{"en", "English", {}}, {"tw", "Chinese", {}}}, "guiids { enum 0 id 1 }");
    PutFont("art/gui/font/menu_en_24.dat", 9);
    resMgr->files["art/gui/font/menu_tw_24.dat"] = FontBytes("menu", 24, 1, {Glyph(0x4E2D, 24)});
    ASSERT_TRUE(gui::SwitchLanguage("en"));
    // The manager is made while English is active, so the wide flag tested below has to come from
    // the later switch and not from set-up.
    MakeManager("{ type 2 name \"menu\" size 24 }");
    ASSERT_TRUE(gui::SwitchLanguage("tw"));
    gui::Font* font = gui::GetFontOfType(2);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsWideText());
    // The three bytes are the UTF-8 form of U+4E2D, the only glyph in the "tw" file.
    EXPECT_EQ(font->Measure("\xE4\xB8\xAD"), 24.0f);
}

}  // namespace
