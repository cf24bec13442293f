// The sample's own fonts and texts, as the build stages them for the packs: every font type has its
// font and pages for both languages on every display, and the interface texts and textures are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/gui/gui_tex.h"
#include "gui_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks real staged files against the code that loads them, not made-up data. Files are copied
// from the stage into the in-memory resource manager under the names the configuration uses, and
// page textures are made known to the painter by name alone. The tests then build a text database
// or a font manager from those files and look up each font, text or texture. Staging must come
// before the actor that reads the files is made.
class SampleDataTest : public GuiTest {
protected:
    SampleDataTest() {
        for (const char* file :
             {"data/gui/fonts.cdr", "data/config/client/gui/textdatabase.cdr", "data/text/texts.dat"}) {
            Stage(file);
        }
    }

    /// Copies a staged file of the pack "common" into the resources; false when it is not there.
    bool Stage(const std::string& name) {
        // Opened as binary, so that no byte of a font or texture is translated. A missing file
        // returns before `files` is touched and leaves no empty entry behind.
        std::ifstream in(fs::path(VORAK_SAMPLE_STAGE) / "common" / name, std::ios::binary);
        if (!in) return false;
        resMgr->files[name].assign(std::istreambuf_iterator<char>(in), {});
        return true;
    }

    /// Every resource asked for that is not staged yet, and the page textures, come from the stage.
    void StageFontsFor(int height) {
        for (const std::string language : {"en", "de"}) {
            for (const int size : {18, 20, 24, 30, 34, 38, 42, 48, 56, 72}) {
                const std::string base = "art/gui/font/body_" + language + "_" + std::to_string(size);
                // The result is ignored on purpose here: a size that is needed but absent shows up
                // later as a null font.
                Stage(base + ".dat");
                for (int page = 0; page < 8; ++page) {
                    const std::string name = base + "_" + std::to_string(page) + ".tga";
                    if (fs::exists(fs::path(VORAK_SAMPLE_STAGE) / "common" / name)) painter.textures.insert(name);
                }
            }
        }
        painter.height = height;
        // Multiplied before dividing, as these are integers: 480 gives 853, whereas 16 / 9 first
        // would give 1.
        painter.width = height * 16 / 9;
    }
};

TEST_F(SampleDataTest, EveryFontTypeHasItsFontAndPagesInBothLanguagesOnEveryDisplay) {
    const std::string config(resMgr->files["data/config/client/gui/textdatabase.cdr"].begin(),
                             resMgr->files["data/config/client/gui/textdatabase.cdr"].end());
    // Looking up a file that was not staged yields an empty one, so this stops with a clear
    // message before anything is built from it.
    ASSERT_FALSE(config.empty()) << "the sample has not been staged in " << VORAK_SAMPLE_STAGE;
    ASSERT_NE(Make<gui::TextDatabase>("gui.textdatabase", config), nullptr);
    ASSERT_TRUE(gui::SwitchLanguage("en"));
    for (const int height : {480, 600, 720, 768, 900, 1024, 1080, 1200, 1440, 2160}) {
        StageFontsFor(height);
        painter.loads.clear();
        Make<gui::FontMgr>("gui.fontmgr", "name \"fontmgr\" config \"data/gui/fonts.cdr\"");
        // German comes first because English is the current language, so both calls really switch,
        // and each round ends in English as it began.
        for (const std::string language : {"de", "en"}) {
            ASSERT_TRUE(gui::SwitchLanguage(language));
            for (int type = 1; type <= 4; ++type) {
                gui::Font* font = gui::GetFontOfType(type);
                ASSERT_NE(font, nullptr) << "type " << type << " in " << language << " on " << height << " lines";
                for (int page = 0; page < font->GetPageCount(); ++page) {
                    EXPECT_NE(font->GetPage(page), nullptr) << font->GetFaceName() << " page " << page;
                }
                // A width above 0 shows that the font has glyphs for a real text in the current
                // language.
                EXPECT_GT(font->Measure(gui::TextDatabase::GetText(35)), 0.0f);
            }
        }
        for (int type = 1; type <= 7; ++type) EXPECT_EQ(gui::GetColorOfType(type) >> 24, 0xFFu) << type;
        // Removes this round's font manager, the last actor made, and keeps the text database
        // below it. Another Make inside the loop would break this.
        actors.pop_back();
    }
    // The message is evaluated only on failure, when there is at least one code for front() to
    // return.
    EXPECT_TRUE(rec.errors.empty()) << Codes().front();
}

TEST_F(SampleDataTest, InterfaceTextsExistInBothLanguagesWithTheirFormats) {
    const std::string config(resMgr->files["data/config/client/gui/textdatabase.cdr"].begin(),
                             resMgr->files["data/config/client/gui/textdatabase.cdr"].end());
    ASSERT_NE(Make<gui::TextDatabase>("gui.textdatabase", config), nullptr);
    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(gui::TextDatabase::SelectLanguage(language));
        for (int n = 0; n <= 187; ++n) EXPECT_FALSE(gui::TextDatabase::GetText(n).empty()) << language << " " << n;
        EXPECT_NE(gui::TextDatabase::GetText(87).find("%d"), std::string_view::npos);
        for (const int n : {136, 158, 159, 160})
            EXPECT_NE(gui::TextDatabase::GetText(n).find("%s"), std::string_view::npos);
    }
    // The loop ends with German selected, which these texts rely on.
    EXPECT_EQ(gui::TextDatabase::GetText(2), "Neues Spiel");
    EXPECT_EQ(*gui::TextDatabase::GetLanguageName("de"), "Deutsch");
}

TEST_F(SampleDataTest, EveryInterfaceTextureTheWidgetsNameIsAStagedTexture) {
    std::vector<std::string> names;
    for (int i = 0; i < gui::kSharedTexCount; ++i)
        names.emplace_back(gui::SharedTexName(static_cast<gui::SharedTex>(i)));
    for (const char* piece : {"nw", "n", "ne", "e", "se", "s", "sw", "w"})
        names.push_back(std::string("art/gui/textures/final_gui/gui_frame01_") + piece + ".png");
    names.emplace_back("art/gui/textures/final_gui/gui_backgrnd_box02.png");
    // Eight frame pieces and one background leave 45 shared textures; the fixed total catches a
    // list that shrinks unnoticed.
    ASSERT_EQ(names.size(), 54u);
    for (const std::string& name : names) {
        ASSERT_TRUE(Stage(name)) << name;
        const std::vector<std::uint8_t>& bytes = resMgr->files[name];
        // A DDS file starts with a four-byte mark and a 124-byte header, so more than 128 bytes
        // means there is pixel data. The names end in .png all the same. Checking the size first
        // also keeps the read of four bytes in range.
        ASSERT_GT(bytes.size(), 128u) << name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DDS ") << name;
    }
}

}  // namespace
