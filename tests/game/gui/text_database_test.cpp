// The text database actor: its configuration, language selection, look-ups by id and by interface
// number, its commands and the text port it serves.
#include <gtest/gtest.h>

#include <algorithm>

#include "frm/actor/actor.h"
#include "game/gui/utf8_text.h"
#include "gui_fixture.h"

namespace {

// German has no entry for 100136 while English has one, so the tests can tell an id absent from
// one language from a load that failed.
class TextDatabaseTest : public GuiTest {
protected:
    std::vector<TextFileLanguage> EnglishAndGerman() {
        return {{"en", "English", {{100087, "Slot %d"}, {100136, "Saved %s"}, {100500, "Hello"}}},
                {"de", "Deutsch", {{100087, "Platz %d"}, {100500, "Hallo"}}}};
    }

    // Counts the recorded requests for the text file. Callers compare two counts taken before and
    // after a step, so the reads made while the database was being set up do not matter.
    int FileReads() const {
        return static_cast<int>(std::count(resMgr->requests.begin(), resMgr->requests.end(), "texts.dat"));
    }
};

TEST_F(TextDatabaseTest, SelectsLanguagesFromTheFile) {
    MakeDatabase(EnglishAndGerman(), "guiids { enum 0 id 100087 } { enum 191 id 100500 } { enum 192 id 100136 }");
    // The streamed operand is evaluated only when the expectation fails, so front() is not called
    // on an empty list in a passing run.
    EXPECT_TRUE(rec.errors.empty()) << Codes().front();
    ASSERT_EQ(gui::TextDatabase::GetLanguages().size(), 2u);
    EXPECT_EQ(*gui::TextDatabase::GetLanguageName("de"), "Deutsch");
    EXPECT_EQ(gui::TextDatabase::GetLanguageName("fr"), nullptr);
    EXPECT_EQ(gui::TextDatabase::GetTextById(100087), "") << "nothing loads before a language is selected";

    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("de"));
    EXPECT_EQ(gui::TextDatabase::GetLanguage(), "de");
    EXPECT_EQ(gui::TextDatabase::GetTextById(100500), "Hallo");
    EXPECT_EQ(gui::TextDatabase::GetText(0), "Platz %d");
    EXPECT_EQ(gui::TextDatabase::GetText(191), "Hallo");
    // English has this id but German does not: a missing text reads empty and does not fall back
    // to another language.
    EXPECT_EQ(gui::TextDatabase::GetTextById(100136), "");

    // "fr" is not in the file, and "DE" shows that codes are compared with their case. A refused
    // selection keeps the German texts loaded, as the next look-up confirms.
    EXPECT_FALSE(gui::TextDatabase::SelectLanguage("fr"));
    EXPECT_FALSE(gui::TextDatabase::SelectLanguage("DE"));
    EXPECT_EQ(gui::TextDatabase::GetText(0), "Platz %d");
    const int reads = FileReads();
    EXPECT_TRUE(gui::TextDatabase::SelectLanguage("de"));
    EXPECT_TRUE(gui::TextDatabase::SelectLanguage(""));
    EXPECT_EQ(FileReads(), reads) << "the current language is not read again";
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("en"));
    EXPECT_EQ(base::Texts().GetText(100136), "Saved %s") << "the game's text port answers from the database";
    EXPECT_EQ(base::Texts().GetGuiText(0), "Slot %d");
}

TEST_F(TextDatabaseTest, InterfaceNumbersOutsideTheTableAreEmpty) {
    // Numbers -1 and 192 are mapped to 100087, which English does have, so their empty answers
    // come from the range of interface numbers and not from a missing text.
    MakeDatabase(EnglishAndGerman(), "guiids { enum 1 id 100500 } { enum -1 id 100087 } { enum 192 id 100087 }");
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("en"));
    // 0 and 2 are ordinary numbers without a mapping. The smallest int is written as -2147483647 -
    // 1 because the literal 2147483648 does not fit an int.
    const struct {
        int number;
        const char* text;
    } cases[] = {{1, "Hello"}, {0, ""}, {2, ""}, {-1, ""}, {192, ""}, {1000000, ""}, {-2147483647 - 1, ""}};
    for (const auto& c : cases) EXPECT_EQ(gui::TextDatabase::GetText(c.number), c.text) << c.number;
}

TEST_F(TextDatabaseTest, DefaultLanguageCodes) {
    Make<gui::TextDatabase>("gui.textdatabase", "name \"t1\" language \"de\" file \"none.dat\" guiids { enum 0 id 1 }");
    EXPECT_EQ(gui::TextDatabase::GetDefaultTextLanguage(), "de");
    // With one code given, it becomes the text language and the voice language stays at "en"; a
    // second code, as in the next database, sets the voice.
    EXPECT_EQ(gui::TextDatabase::GetDefaultVoiceLanguage(), "en");
    Make<gui::TextDatabase>("gui.textdatabase",
                            "name \"t2\" language \"fr\" \"it\" file \"none.dat\" guiids { enum 0 id 1 }");
    EXPECT_EQ(gui::TextDatabase::GetDefaultTextLanguage(), "fr");
    EXPECT_EQ(gui::TextDatabase::GetDefaultVoiceLanguage(), "it");
    EXPECT_TRUE(gui::TextDatabase::GetLanguages().empty()) << "a missing file lists no languages";
    // The default code does not make a language selectable; it has to be listed in the file.
    EXPECT_FALSE(gui::TextDatabase::SelectLanguage("fr"));
}

TEST_F(TextDatabaseTest, WithoutADatabaseNothingIsSelected) {
    EXPECT_FALSE(gui::TextDatabase::SelectLanguage("en"));
    EXPECT_TRUE(gui::TextDatabase::SelectLanguage(""));
    EXPECT_EQ(gui::TextDatabase::GetText(0), "");
    MakeDatabase(EnglishAndGerman(), "guiids { enum 0 id 100087 }");
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("en"));
    // Dropping the actors destroys the database, after which the static functions must answer
    // without one.
    actors.clear();
    EXPECT_EQ(gui::TextDatabase::Get(), nullptr);
    EXPECT_FALSE(gui::TextDatabase::SelectLanguage("de"));
    EXPECT_EQ(base::Texts().GetText(100087), "") << "the port is released with the database";
}

TEST_F(TextDatabaseTest, AnswersTheSelectedIdThroughItsCommands) {
    gui::TextDatabase* db = MakeDatabase(EnglishAndGerman(), "guiids { enum 0 id 100087 }");
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("en"));
    db->callStr("test", nullptr, "select_id", "100500");
    EXPECT_EQ(db->strCall("test", nullptr, "get_text"), "Hello");
    // No text has this id. Selecting it raises no error, and the text simply reads empty.
    db->callStr("test", nullptr, "select_id", "100501");
    EXPECT_EQ(db->strCall("test", nullptr, "get_text"), "");
    EXPECT_TRUE(rec.errors.empty());
    db->strCall("test", nullptr, "get_nothing");
    EXPECT_EQ(rec.ErrorCount(), 1) << "other commands go to the actor base";
}

TEST_F(TextDatabaseTest, ADamagedLanguageLeavesNoStaleTexts) {
    MakeDatabase(EnglishAndGerman(), "guiids { enum 0 id 100087 }");
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("en"));
    // The file shrinks behind the database's back: German now ends inside its blob.
    resMgr->files["texts.dat"].resize(resMgr->files["texts.dat"].size() - 3);
    // German is still found because the language list was read before the cut, so selection
    // succeeds although the texts can no longer be loaded.
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("de"));
    // Neither the English "Slot %d" nor part of the German blob may remain here.
    EXPECT_EQ(gui::TextDatabase::GetText(0), "");
    EXPECT_EQ(rec.LastCode(), "game/gui/text_file.texts_missing");
}

TEST(Utf8TextTest, CutsAtCodePointBoundaries) {
    const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a, é, €, an emoji, z
    // The five characters take 1, 2, 3, 4 and 1 bytes, so the prefixes end at 1, 3, 6, 10 and 11.
    // A count past the end gives the whole text, a negative one gives nothing.
    const struct {
        int count;
        std::size_t bytes;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {5, 11}, {99, 11}};
    for (const auto& c : cases) EXPECT_EQ(gui::Utf8Prefix(text, c.count).size(), c.bytes) << c.count;
    EXPECT_EQ(gui::Utf8Prefix("\xC3", 1).size(), 1u) << "a cut sequence counts as one invalid code point";
    std::size_t pos = 0;
    // The literal is split because a hex escape takes in following hex digits, and A is one. The
    // cut three-byte sequence yields -1 for 0xE2 and again for 0x82, and pos moves on by one byte
    // a time, so the A after it is not swallowed.
    EXPECT_EQ(gui::Utf8Next("\xE2\x82"
                            "A",
                            pos),
              -1);
    EXPECT_EQ(gui::Utf8Next("\xE2\x82"
                            "A",
                            pos),
              -1);
    EXPECT_EQ(gui::Utf8Next("\xE2\x82"
                            "A",
                            pos),
              'A');
}

}  // namespace
