// Labels: how a text wraps into lines, and where and how the lines are drawn on any display.
#include "game/gui/label.h"

#include "game/gui/button.h"
#include "widget_fixture.h"

namespace {

using gui::Vec2;

// The first of three consecutive code points that MakeFont adds. In UTF-8 they are E4 B8 80, E4 B8
// 81 and E4 B8 82, the bytes spelled out in the wrapping test.
constexpr int kIdeograph = 0x4E00;

class LabelTest : public WidgetTest {
protected:
    /// Letters advance 10 units at 480 lines (8 drawn), the space and the marks 10 as well, the
    /// ideographs 40; every glyph is 10 pixels tall, so a line is 12 units.
    v3d_CUtilPtr<gui::Font> MakeFont(bool wide = false) {
        // The space has an advance but no drawn area, so it counts towards a line's width and
        // yields no quad when painted.
        std::vector<gui::FontGlyph> glyphs = {Glyph(' ', 10, 0, 0), Glyph('!', 10), Glyph('?', 10)};
        for (int c = 'a'; c <= 'z'; ++c) glyphs.push_back(Glyph(c, 10));
        for (int c = kIdeograph; c < kIdeograph + 3; ++c) glyphs.push_back(Glyph(c, 40, 36, 10));
        v3d_CUtilPtr<gui::Font> font = new gui::Font;
        // An ASSERT cannot be used here, since it returns without a value. A failed parse is
        // recorded and the font is still handed back.
        EXPECT_TRUE(font->Parse(FontBytes("body", 18, 1, glyphs), false));
        font->SetWideText(wide);
        return font;
    }

    v3d_CUtilPtr<gui::Label> MakeLabel(gui::Font* font, float maxWidth, int textAlign = gui::Align::kLeft) {
        v3d_CUtilPtr<gui::Label> label = new gui::Label({0, 0}, font, textAlign);
        // The limit is set before any text, because the lines are checked right after SetText and
        // depend on it.
        label->SetMaxSize({maxWidth, 480});
        return label;
    }

    // Copies the lines out so that a whole label can be compared with one expected vector, blank
    // lines included.
    static std::vector<std::string> Lines(const gui::Label& label) {
        std::vector<std::string> lines;
        for (int i = 0; i < label.GetLineCount(); ++i) lines.emplace_back(label.GetLine(i));
        return lines;
    }
    static std::vector<float> Widths(const gui::Label& label) {
        std::vector<float> widths;
        for (int i = 0; i < label.GetLineCount(); ++i) widths.push_back(label.GetLineSize(i).x);
        return widths;
    }
};

TEST_F(LabelTest, WrapsWordsIntoLinesNoWiderThanTheMaximum) {
    // The table below holds raw pointers from Get(), so these two locals must outlive the loop
    // over it.
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    const v3d_CUtilPtr<gui::Font> wideFont = MakeFont(true);
    const std::string ideographs = "\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x82";
    // With a limit of 100, "aaaa bbbb" takes 9 x 10 = 90 and " cccc" would make 140, so it breaks
    // there. "aaaaaaa bb" would fit at exactly 100, but " ?" would then be left alone on the next
    // line, so "bb" moves down with the mark. The space at a break belongs to neither line. A word
    // of 130 is not split: its line keeps the full width.
    const struct {
        const char* name;
        gui::Font* font;
        std::string text;
        std::vector<std::string> lines;
        std::vector<float> widths;
        float labelWidth;
    } cases[] = {
        {"three words", font.Get(), "aaaa bbbb cccc", {"aaaa bbbb", "cccc"}, {90, 40}, 90},
        {"a mark after a space stays", font.Get(), "aaaa bbbbbb !", {"aaaa", "bbbbbb !"}, {40, 80}, 80},
        {"a question too", font.Get(), "aaaaaaa bb ?", {"aaaaaaa", "bb ?"}, {70, 40}, 70},
        {"two breaks", font.Get(), "aa\n\nbb", {"aa", "", "bb"}, {20, 0, 20}, 20},
        {"carriage returns vanish", font.Get(), "a\r\nb", {"a", "b"}, {10, 10}, 10},
        {"a long word stands alone",
         font.Get(),
         "ab abcdefghijklm c",
         {"ab", "abcdefghijklm", "c"},
         {20, 130, 10},
         100},
        {"a broken first line widens the label", font.Get(), "abcdefg\nx", {"abcdefg", "x"}, {70, 10}, 70},
        {"ideographs wrap in a wide-text font",
         wideFont.Get(),
         ideographs,
         {"\xE4\xB8\x80\xE4\xB8\x81", "\xE4\xB8\x82"},
         {80, 40},
         80},
        {"and are one word in another", font.Get(), ideographs, {ideographs}, {120}, 100},
    };
    for (const auto& c : cases) {
        const auto label = MakeLabel(c.font, 100);
        // SetText wraps and sizes the label at once; no separate layout call is needed before the
        // checks.
        label->SetText(c.text);
        EXPECT_EQ(Lines(*label), c.lines) << c.name;
        EXPECT_EQ(Widths(*label), c.widths) << c.name;
        // The label is as wide as its widest line but stops at the maximum: the line of 130 still
        // gives 100.
        EXPECT_EQ(label->GetSize().x, c.labelWidth) << c.name;
        // A blank line counts in full: "aa\n\nbb" is three lines, so 36 units high.
        EXPECT_EQ(label->GetSize().y, 12.0f * static_cast<float>(c.lines.size())) << c.name;
        for (int i = 0; i < label->GetLineCount(); ++i) EXPECT_EQ(label->GetLineSize(i).y, 12.0f) << c.name;
    }
}

TEST_F(LabelTest, UnitsFollowTheDisplayHeightAndNoFontOrTextGivesNothing) {
    // The height has to be set before the text, since widths in units depend on it. The 19
    // characters take 190 pixels, now 95 units, which fits the limit of 100 on one line; the line
    // height halves from 12 to 6.
    painter.height = 960;  // a font pixel is half a unit
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    const auto label = MakeLabel(font.Get(), 100);
    label->SetText("aaaa bbbb cccc dddd");
    EXPECT_EQ(Lines(*label), (std::vector<std::string>{"aaaa bbbb cccc dddd"}));
    EXPECT_EQ(label->GetSize(), (Vec2{95, 6}));

    const auto none = MakeLabel(nullptr, 100);
    // A label without a font accepts text and painting, and its size stays zero.
    none->SetText("aaaa");
    EXPECT_EQ(none->GetSize(), (Vec2{0, 0}));
    none->Paint(0);
    label->ClearText();
    EXPECT_EQ(label->GetLineCount(), 0);
    label->Paint(0);
    // Covers both Paint calls above, the one without a font and the one without lines.
    EXPECT_TRUE(painter.quads.empty());
}

TEST_F(LabelTest, TextsComeByIdFromTheDatabaseAndAnUnknownIdIsEmpty) {
    MakeDatabase({{"en", "English", {{100500, "Hello"}}}});
    // The lookups below need a selected language, so the test stops here if selection fails.
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("en"));
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    const auto label = MakeLabel(font.Get(), 200);
    label->SetTextId(100500);
    EXPECT_EQ(label->GetText(), "Hello");
    // An unknown id replaces the previous text instead of leaving "Hello" in place, and the label
    // ends up with no lines rather than one blank line.
    label->SetTextId(100501);
    EXPECT_EQ(label->GetText(), "");
    EXPECT_EQ(label->GetLineCount(), 0);
}

TEST_F(LabelTest, LinesAreAlignedInsideTheRectangleAndKeptInTheCentredBandOnWideDisplays) {
    painter.textures = {"body_18_0.tga"};
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    const struct {
        int width, height;
        float aspect;
    } displays[] = {{640, 480, 4.0f / 3.0f}, {854, 480, 854.0f / 480.0f}};
    for (const auto& d : displays) {
        painter.width = d.width;
        painter.height = d.height;
        gui::GuiState().proj.aspect = d.aspect;
        // The painter collects quads across paints, so without this the second display would not
        // count 12.
        painter.quads.clear();
        // A label of 100 by 60 units at (100, 50), centred on both axes: two lines of 90 and 40.
        const auto label = MakeLabel(font.Get(), 100, gui::Align::kCentreX | gui::Align::kCentreY);
        label->SetPos({100, 50});
        label->SetText("aaaa bbbb cccc");
        // The text alone measures 90 x 24. Raising the label to 100 x 60 creates the spare room in
        // which centring can be seen.
        label->SetMinSize({100, 60});
        label->ClampSize();
        // Half of 255 is 127.5, cut down to 0x7F in the alpha byte of the expected colour; the
        // other three bytes pass through unchanged.
        label->SetAlpha(0.5f);
        label->SetColor(0xFF336699u);
        label->Paint(0);
        // Three words of four letters; the spaces draw nothing. The test must stop on a mismatch,
        // because quads 0 and 8 are indexed below.
        ASSERT_EQ(painter.quads.size(), 12u) << d.width;
        // Half the height less half the two lines, half a line, and a third of the pixel size.
        const float baseline0 = 50 + (30 - 12) + 6 + 6;
        // Quad 0 starts the first line and quad 8, after eight letters, the second. The values
        // come to x 105 with baseline 80, and x 130 with baseline 92.
        const struct {
            std::size_t quad;
            float x, baseline;
        } firsts[] = {{0, 100 + (50 - 45), baseline0}, {8, 100 + (50 - 20), baseline0 + 12}};
        for (const auto& f : firsts) {
            const DrawnQuad& q = painter.quads[f.quad];
            // Pulls x towards the centre by the ratio of 4:3 to the display's aspect. At 4:3 this
            // changes nothing; at 854 x 480, 105 becomes about 158.9, which is pixel 427 - 215 =
            // 212. The floor works on nearly whole numbers, so reordering this arithmetic can
            // shift the expected value by a pixel.
            const float narrowed = (f.x - 320) / d.aspect * (4.0f / 3.0f) + 320;
            const float pixel = static_cast<float>(d.width) / 640.0f;
            EXPECT_EQ(q.rect.x, std::floor(narrowed * pixel + 1)) << d.width << " quad " << f.quad;
            // Both displays have 480 lines, so vertical units are pixels and only x needs
            // converting.
            EXPECT_EQ(q.rect.y, f.baseline - 8) << d.width;
            // Glyphs keep their size in pixels: one texel a pixel.
            EXPECT_EQ(q.rect.width, 8.0f);
            EXPECT_EQ(q.rect.height, 10.0f);
            EXPECT_EQ(q.argb, 0x7F336699u);
        }
    }
}

TEST_F(LabelTest, LinesOutsideTheScreenAreSkipped) {
    painter.textures = {"body_18_0.tga"};
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    const auto label = MakeLabel(font.Get(), 100);
    // The four baselines fall at -18, -6, 6 and 18. The first is more than one line above the
    // screen and is dropped; the second is still drawn although its glyph starts at -14.
    label->SetPos({0, -30});
    label->SetText("a\nb\nc\nd");  // baselines at -30 + 6 + 6 + 12 i
    label->Paint(0);
    // -18 and -6 lie inside (-12, 492) only from the second line on.
    ASSERT_EQ(painter.quads.size(), 3u);
    // The first quad left belongs to "b", which shows that the top line is the one skipped.
    EXPECT_EQ(painter.quads[0].rect.y, std::floor(-6.0f - 8));
}

TEST_F(LabelTest, ALabelButtonSizesItselfToItsLabelAndKeepsOneLineWhenEmpty) {
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    v3d_CUtilPtr<gui::LabelButton> button = new gui::LabelButton(font.Get(), {0, 0}, {300, 100});
    // Layout replaces the 300 x 100 given to the constructor with the size derived from the label.
    button->Layout();
    // One line of 12 units and the label's margins of 4: (8, 6) more.
    EXPECT_EQ(button->GetLabel().GetSize(), (Vec2{0, 12}));
    EXPECT_EQ(button->GetSize(), (Vec2{8, 18}));
    button->SetText("abc de");
    // Six characters make 60, plus 8 for the margins. SetText lays the button out again by itself.
    EXPECT_EQ(button->GetSize(), (Vec2{68, 18}));
    // The label's position is the middle of the button, half of 68 x 18. Its screen rectangle
    // starts half a label before that: 34 - 30 = 4 and 9 - 6 = 3.
    EXPECT_EQ(button->GetLabel().GetPos(), (Vec2{34, 9}));
    EXPECT_EQ(button->GetLabel().GetScreenRect(), (Vec2{4, 3}));
    // The minimum applies to the label, not the button, so the margins are added on top: 100 + 8
    // and 30 + 6.
    button->SetMinSize({100, 30});
    button->Layout();
    EXPECT_EQ(button->GetSize(), (Vec2{108, 36}));
}

}  // namespace
