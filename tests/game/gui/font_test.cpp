// Measuring and drawing text with one font: where glyph quads land, which pages they use, and how the
// markup of bound inputs expands.
#include <gtest/gtest.h>

#include "game/gui/font.h"
#include "gui_fixture.h"

namespace {

class FontTest : public GuiTest {
protected:
    /// "A" advance 9, "B" advance 11, space advance 5 (not drawn), "é" on page 1, two records of "x".
    v3d_CUtilPtr<gui::Font> MakeFont(bool defer = false) {
        // The space has an advance but no area, which is why drawing skips it while the pen still
        // moves by 5.
        gui::FontGlyph space = Glyph(' ', 5, 0, 0);
        gui::FontGlyph accent = Glyph(0xE9, 7, 6, 12, 0.5f);
        accent.page = 1;
        // The two "x" records share a code point on purpose and differ in advance (4 and 3) and in
        // u0 (0 and 0.75). "B" is the tallest glyph and so sets the line height of 13.
        std::vector<gui::FontGlyph> glyphs = {Glyph('A', 9), Glyph('B', 11, 9, 13), space,
                                              accent,        Glyph('x', 4),         Glyph('x', 3, 2, 2, 0.75f)};
        v3d_CUtilPtr<gui::Font> font = new gui::Font;
        EXPECT_TRUE(font->Parse(FontBytes("body", 20, 2, glyphs), defer));
        return font;
    }
};

TEST_F(FontTest, DrawsEachGlyphAtTheFlooredPenAndAdvances) {
    painter.width = 1280;
    painter.height = 960;
    // The textures are listed before the font is made, because a font parsed without deferring
    // asks the painter for its pages at once.
    painter.textures = {"body_20_0.tga", "body_20_1.tga"};
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    // The pen starts at (10.25 x 2, 100 x 2) = (20.5, 200) display pixels.
    font->DrawText(10.25f, 100.0f, "A B?\xC3\xA9", 0x80FF0000u);
    ASSERT_EQ(painter.quads.size(), 3u);
    // Only the pen position is scaled by the display, here by 1280 / 640 and 960 / 480. Glyph
    // sizes, offsets and advances are already display pixels, so "A" stays 8 by 10. The offsets
    // come from Glyph(): left is 1 and top is the height less 2.
    const struct {
        const char* texture;
        float x, y, w, h;
    } expected[] = {
        {"body_20_0.tga", 21, 192, 8, 10},  // floor(20.5 + 1), floor(200 - 8)
        {"body_20_0.tga", 35, 189, 9, 13},  // pen 20.5 + 9 + 5: floor(34.5 + 1), floor(200 - 11)
        {"body_20_1.tga", 46, 190, 6, 12},  // "?" has no record: pen 45.5 stays
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const DrawnQuad& q = painter.quads[i];
        EXPECT_EQ(q.texture, expected[i].texture) << i;
        EXPECT_EQ(q.rect.x, expected[i].x) << i;
        EXPECT_EQ(q.rect.y, expected[i].y) << i;
        EXPECT_EQ(q.rect.width, expected[i].w) << i;
        EXPECT_EQ(q.rect.height, expected[i].h) << i;
        EXPECT_EQ(q.argb, 0x80FF0000u);
    }
    // The accent's u0 was set to 0.5, and the helper makes each glyph 0.0625 wide in the texture,
    // so the quad carries its own record's rectangle.
    EXPECT_EQ(painter.quads[2].uv.u0, 0.5f);
    EXPECT_EQ(painter.quads[2].uv.u1, 0.5625f);
}

TEST_F(FontTest, MeasuresAdvancesOfEveryRecordAndDrawsThemAll) {
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    EXPECT_EQ(font->Measure("AB"), 20.0f);
    EXPECT_EQ(font->Measure("A B"), 25.0f);
    // Both records of "x" count, 4 + 3, so that measuring agrees with drawing, which puts out two
    // quads.
    EXPECT_EQ(font->Measure("x"), 7.0f);
    EXPECT_EQ(font->Measure("\xC3\xA9\xFF?"), 7.0f);  // a stray byte and an unknown code point add nothing
    EXPECT_EQ(font->GetLineHeight(), 13);
    painter.textures = {"body_20_0.tga"};
    // The page did not exist when the font was parsed, so it is asked for again now that the
    // painter knows it.
    font->LoadPages();
    font->DrawText(0, 0, "x", 0xFFFFFFFFu);
    ASSERT_EQ(painter.quads.size(), 2u);
    EXPECT_EQ(painter.quads[0].uv.u0, 0.0f);
    EXPECT_EQ(painter.quads[1].uv.u0, 0.75f);
    EXPECT_EQ(painter.quads[1].rect.x, 5.0f);  // after the first record's advance of 4
}

TEST_F(FontTest, MissingPagesDrawNothingAndAreTriedAgainUntilOneLoads) {
    const v3d_CUtilPtr<gui::Font> deferred = MakeFont(true);
    EXPECT_TRUE(painter.loads.empty());
    // Each of the two draws asks for both pages again, since none has loaded so far. That gives
    // the four loads expected below.
    deferred->DrawText(0, 100, "AB", 0xFFFFFFFFu);
    deferred->DrawText(0, 100, "AB", 0xFFFFFFFFu);
    EXPECT_TRUE(painter.quads.empty());
    EXPECT_EQ(painter.loads,
              (std::vector<std::string>{"body_20_0.tga", "body_20_1.tga", "body_20_0.tga", "body_20_1.tga"}));
    painter.textures = {"body_20_1.tga"};
    painter.loads.clear();
    // The first of these draws asks for both pages and gets page 1. The second asks for nothing,
    // so page 0 stays missing and the count of loads remains 2. The accent lands at 9 + 1 = 10 in
    // both draws.
    deferred->DrawText(0, 100, "A\xC3\xA9", 0xFFFFFFFFu);
    deferred->DrawText(0, 100, "A\xC3\xA9", 0xFFFFFFFFu);
    EXPECT_EQ(painter.loads.size(), 2u) << "pages load once one of them has";
    ASSERT_EQ(painter.quads.size(), 2u) << "only the glyph on the page that loaded";
    EXPECT_EQ(painter.quads[0].rect.x, 10.0f) << "the glyph on the missing page still advances";
}

TEST_F(FontTest, ARefusedFileLeavesTheFontAsItWas) {
    painter.textures = {"body_20_0.tga"};
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    font->SetBaseName("body");
    // The refused file differs in face, size, page count and advance, so any field taken over
    // before the refusal would show up in the checks below.
    std::vector<std::uint8_t> bad = FontBytes("other", 30, 1, {Glyph('A', 40)});
    bad.push_back(0);
    EXPECT_FALSE(font->Parse(bad, false));
    // The same bytes go through the overload that reads a stream, which has to refuse them and
    // keep the old state just the same.
    ByteStream stream(bad);
    EXPECT_FALSE(font->Parse(stream, false));
    EXPECT_EQ(font->GetBaseName(), "body");
    EXPECT_EQ(font->GetPixelSize(), 20);
    EXPECT_EQ(font->Measure("A"), 9.0f);
    EXPECT_TRUE(font->ArePagesLoaded());
}

TEST_F(FontTest, MetricsInVirtualUnits) {
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    // Virtual units divide the display's height into 480, so 20 pixels on 960 lines are 10 units.
    EXPECT_EQ(font->GetSizeUnits(960), 10.0f);
    EXPECT_EQ(font->GetLineHeightUnits(960), 7.5f);  // (13 + 2) x 480 / 960
    EXPECT_EQ(gui::Font::FileName("de", "menu", 24), "art/gui/font/menu_de_24.dat");
    // An empty language code falls back to "en" in the file name.
    EXPECT_EQ(gui::Font::FileName("", "menu", 24), "art/gui/font/menu_en_24.dat");
}

class FixedTexts final : public base::TextPort {
public:
    // Number 12 has a text and other numbers give an empty one. "AA" measures 18, which sets it
    // apart from the other widths in the table.
    v3d_CUtilStr GetGuiText(int number) override { return number == 12 ? "AA" : ""; }
};

TEST_F(FontTest, MarkupExpandsBoundInputsIntoIconsAndTexts) {
    FixedTexts texts;
    base::GamePort<base::TextPort>::Set(&texts);
    painter.textures = {"body_20_0.tga"};
    gui::InputDisplayItem icon;
    icon.kind = gui::InputDisplayItem::Kind::Icon;
    icon.texture = new NamedTex("pad.tga");
    icon.uv = {0.25f, 0.5f, 0.5f, 0.75f};
    gui::InputDisplayItem key;
    key.kind = gui::InputDisplayItem::Kind::KeyName;
    key.keyName = "B";
    gui::InputDisplayItem text;
    text.kind = gui::InputDisplayItem::Kind::GuiText;
    text.guiText = 12;
    inputs.items = {{"ctrl_action_1", icon}, {"b", key}, {"Tab", text}};
    // "attack1" has three inputs, and the middle one has no display item. It must add nothing and
    // must not end the list, or the "B" behind it would be lost. "idle" is a known command with no
    // inputs.
    inputs.bindings = {{"attack1", {"ctrl_action_1", "unshown", "b"}}, {"idle", {}}};
    const v3d_CUtilPtr<gui::Font> font = MakeFont();

    // An "input" tag goes through the bindings of a command, while a "state" tag names the display
    // item directly.
    const struct {
        const char* text;
        float width;
    } widths[] = {
        {"{input:attack1}", 30.0f + 11.0f},  // an icon of 1.5 x 20 and "B"
        {"{input:idle}A", 9.0f},
        {"{input:unknown}", 0.0f},
        {"{state:Tab}", 18.0f},    // interface text 12, "AA"
        {"{bogus}", 0.0f},         // "{" dropped, "bogus}" has no glyphs
        {"{input:attack1", 0.0f},  // no "}": the "{" alone is dropped; "input:attack1" has no glyphs
        {"{AB", 20.0f},
    };
    for (const auto& w : widths) EXPECT_EQ(font->Measure(w.text), w.width) << w.text;

    // The pen runs 0, 9, 39, 50: "A" advances 9, the icon 30 and the key name 11. Glyph quads sit
    // one pixel right of the pen, the icon exactly on it.
    font->DrawText(0, 100, "A{input:attack1}B", 0x40102030u);
    ASSERT_EQ(painter.quads.size(), 4u);
    EXPECT_EQ(painter.quads[1].texture, "pad.tga");
    EXPECT_EQ(painter.quads[1].rect.x, 9.0f);
    EXPECT_FLOAT_EQ(painter.quads[1].rect.y, 100.0f - 21.0f);
    EXPECT_EQ(painter.quads[1].rect.width, 30.0f);
    // The icon and the key name replace the text's colour with white and grey but keep its alpha
    // of 0x40, so the whole line fades together.
    EXPECT_EQ(painter.quads[1].argb, 0x40FFFFFFu);
    EXPECT_EQ(painter.quads[1].uv.v0, 0.5f);
    EXPECT_EQ(painter.quads[2].rect.x, 40.0f) << "the key name follows the icon";
    EXPECT_EQ(painter.quads[2].argb, 0x40888888u);
    EXPECT_EQ(painter.quads[3].rect.x, 51.0f) << "the text goes on behind the key name";
    EXPECT_EQ(painter.quads[3].argb, 0x40102030u);
}

TEST_F(FontTest, ExpandedTextsAreNotExpandedAgain) {
    gui::InputDisplayItem self;
    self.kind = gui::InputDisplayItem::Kind::KeyName;
    // The key name contains the tag that produced it. Expanding it again would never end; taken as
    // plain text, only the "A" has a glyph, which leaves 9.
    self.keyName = "{state:loop}A";
    inputs.items = {{"loop", self}};
    const v3d_CUtilPtr<gui::Font> font = MakeFont();
    EXPECT_EQ(font->Measure("{state:loop}"), 9.0f);
}

}  // namespace
