// The heads-up texts and the letterbox: the label's layout and placement, the subtitle's showings,
// the on-screen text's fade, save and language switch, the information toggle and the letterbox's
// bars, all through the fonts and texts as configuration makes them and a recording painter.
#include <gtest/gtest.h>

#include <cmath>

#include "frm/actor/config.h"
#include "game/gui/fade_mode.h"
#include "game/gui/font_mgr.h"
#include "game/gui/label.h"
#include "game/gui/label_follower.h"
#include "game/gui/letterbox.h"
#include "game/gui/onscreen_text.h"
#include "game/gui/subtitle.h"
#include "game/world/save_game.h"
#include "gui_fixture.h"

namespace {

// Hand-counted glyph widths let the tests work out quads, sizes and colours on paper. The fixture
// sets up a component module, a two-language text database and the fonts; a test then makes an
// actor from a configuration string, sends it commands or direct calls and steps it with Action,
// which draws into the recording painter. The aspect ratio reaches the actors through
// gui::GuiState(), and the letterbox height and draw priority come back the same way. This text is
// four letters in English and eight in German, so the quad count tells the language.
constexpr int kTextId = 100010;

/// An actor that writes down every command it is sent.
class CommandRecorder final : public v3d_CFrmActor {
public:
    // The name is read before Register, because the information toggle looks this actor up by the
    // name in its own configuration.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name();
        cfg.Finish();
        cfg.Register(m_entry);
    }
    // Copies the command's text into a string of its own and ignores the sender, so a test can
    // compare the whole sequence in order.
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override { commands.emplace_back(cmd.View()); }

    std::vector<std::string> commands;

private:
    // Lives as long as the actor, so the registration made in InitActor is held for the same time.
    v3d_CFrmAdminEntry m_entry;
};

/// A component object of another class than `SaveGame`.
class OtherObject final : public v3d_CCompObj {};

// These names follow the module's name and a dot in the types given to Make, as in
// "onscreen.letterbox".
constexpr v3d_CompTableEntry kOnscreenComponents[] = {
    v3d_CompEntry<gui::Letterbox>("letterbox"),     v3d_CompEntry<gui::Subtitle>("subtitle"),
    v3d_CompEntry<gui::DisplayText>("displaytext"), v3d_CompEntry<gui::InfoToggle>("infotoggle"),
    v3d_CompEntry<CommandRecorder>("recorder"),
};

// The module is a function-local static: it is built at the first call and the same one is
// admitted again for each later test of the run.
v3d_CCompModuleEntry* OnscreenModule(const char* buildTag) {
    static v3d_CCompTableModule module("onscreen", kOnscreenComponents);
    return module.Admit(buildTag);
}

/// Glyphs of 10 pixels' advance for the letters, the space and the marks; the texture's u0 tells the
/// font (and the letter) that drew a quad.
std::vector<gui::FontGlyph> Glyphs(float u0) {
    std::vector<gui::FontGlyph> glyphs;
    for (int c = 'a'; c <= 'z'; ++c) glyphs.push_back(Glyph(c, 10, 8, 10, u0));
    // Each capital gets its own u0, 0.01 apart, so a drawn quad can be traced to its letter: K is
    // 0.10 and L 0.11 above the font's base. Small letters share the base itself. With bases 0.0
    // and 0.5 the ranges of the two fonts do not meet.
    for (int c = 'A'; c <= 'Z'; ++c) glyphs.push_back(Glyph(c, 10, 8, 10, u0 + 0.01f * static_cast<float>(c - 'A')));
    // The space advances the pen but has no size, so it widens a line without adding a quad.
    glyphs.push_back(Glyph(' ', 10, 0, 0, u0));
    glyphs.push_back(Glyph('!', 10, 8, 10, u0));
    return glyphs;
}

class OnscreenTest : public GuiTest {
protected:
    // The order matters: the database must exist before a language can be chosen, and the font
    // files and fonts.cdr must be in the resource manager before the font manager that reads them
    // is made.
    OnscreenTest() {
        gui::ResetGuiRender();
        disp->Admit(rec.Handler(), "shell", "onscreen", OnscreenModule, nullptr);
        // One page texture is enough for both languages, as both font files carry the same face
        // name and size and differ in their glyphs' u0.
        painter.textures = {"body_20_0.tga"};
        MakeDatabase({{"en", "English", {{kTextId, "abcd"}}}, {"de", "Deutsch", {{kTextId, "efgh ijkl"}}}},
                     "guiids { enum 0 id 100010 }");
        EXPECT_TRUE(gui::SwitchLanguage("en"));
        resMgr->files["art/gui/font/body_en_20.dat"] = FontBytes("body", 20, 1, Glyphs(0.0f));
        resMgr->files["art/gui/font/body_de_20.dat"] = FontBytes("body", 20, 1, Glyphs(0.5f));
        // Type 3 is left out. Colour 1 is the subtitle's, 5 the on-screen text's and 6 that of an
        // on-screen text in font type 4; the three values differ, so an expected colour also
        // proves which entry was used.
        resMgr->Put("fonts.cdr",
                    "fonts { type 1 name \"body.ttf\" size 20 } { type 2 name \"body.ttf\" size 20 } "
                    "{ type 4 name \"body.ttf\" size 20 } "
                    "colors { type 1 color \"E0E0E0\" } { type 5 color \"FFFFFF\" } { type 6 color \"FFD070\" }");
        Make<gui::FontMgr>("gui.fontmgr", "name \"fontmgr\" defer_textures 1 config \"fonts.cdr\"");
    }
    // Tests leave a changed aspect ratio or letterbox height in the shared gui state, so it is
    // reset on both sides of a test to keep one from steering the next.
    ~OnscreenTest() override { gui::ResetGuiRender(); }

    // The caller picks the id, since several texts can live at once within a test, while the text
    // itself is the same for all. Passing `more` replaces the font type and colour together, so
    // both keys have to be given again.
    gui::DisplayText* MakeText(int id, std::string_view more = "font_type 1 font_color \"\"") {
        return Make<gui::DisplayText>("onscreen.displaytext", "id " + std::to_string(id) + " textid " +
                                                                  std::to_string(kTextId) + " " + std::string(more));
    }

    /// The quads of one step of the actor.
    std::vector<DrawnQuad> Step(v3d_CFrmActor& actor, float dt) {
        painter.quads.clear();
        actor.Action(dt);
        return painter.quads;
    }
};

// At 10 units a character "abcd efgh" is 90 wide and a third word would pass 100, so it wraps and
// the space at the break is dropped. "abcd !" would be 60 but the mark may not leave its word, so
// the line stays whole and the width is cut to 50. Twelve letters without a space cannot break
// either: 120 becomes 100. An empty line between two newlines still counts for the height, 3 x 12
// = 36, while an empty text has no lines at all.
TEST_F(OnscreenTest, LabelsWrapAtSpacesKeepMarksWithTheirWordAndClampToTheMaximum) {
    const struct {
        const char* text;
        float maxWidth;
        std::vector<std::string> lines;
        float width;
    } cases[] = {
        {"abcd efgh ijkl", 100, {"abcd efgh", "ijkl"}, 90},
        {"abcd !", 50, {"abcd !"}, 50},
        {"ab\n\ncd", 100, {"ab", "", "cd"}, 20},
        {"abcdefghijkl", 100, {"abcdefghijkl"}, 100},
        {"ab cd", 100, {"ab cd"}, 50},
        {"", 100, {}, 0},
    };
    for (const auto& c : cases) {
        const v3d_CUtilPtr<gui::Label> label = new gui::Label({0, 0}, gui::GetFontOfType(1), gui::Align::kLeft);
        label->SetMaxSize({c.maxWidth, 480});
        label->SetText(c.text);
        std::vector<std::string> lines;
        for (int i = 0; i < label->GetLineCount(); ++i) lines.emplace_back(label->GetLine(i));
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(label->GetSize().x, c.width) << c.text;
        EXPECT_EQ(label->GetSize().y, 12.0f * static_cast<float>(c.lines.size())) << "lines of 10 + 2 pixels";
    }
    // Type 7 has no font. A label without one takes a text but lays out no lines, and the
    // follower's update has to cope with it as well.
    gui::LabelFollower noneType(7);
    const v3d_CUtilPtr<gui::Label> none = new gui::Label({0, 0}, noneType.GetFont(), gui::Align::kLeft);
    none->SetText("abcd");
    noneType.Update(*none);
    EXPECT_EQ(none->GetFont(), nullptr);
    EXPECT_EQ(none->GetLineCount(), 0);
}

TEST_F(OnscreenTest, TheSubtitleIsCentredAboveTheBottomAndFollowsTheAspectRatio) {
    auto* subtitle = Make<gui::Subtitle>("onscreen.subtitle", "name \"subtitle\" max_width 544.0");
    ASSERT_NE(subtitle, nullptr);
    // Making the actor is enough to become the current subtitle; nothing else sets it here.
    EXPECT_EQ(gui::Subtitle::Current(), subtitle);
    gui::Subtitle_Show(subtitle, "abcd efgh", -1);
    std::vector<DrawnQuad> quads = Step(*subtitle, 0.1f);
    ASSERT_EQ(quads.size(), 8u) << "eight letters; the space has no quad";
    // 90 units wide centred on 320: the pen starts at 275, each glyph one pixel in; the baseline is
    // half a line (6) plus a third of the pixel size below the corner, 470 - 12.
    EXPECT_EQ(quads.front().rect.x, 276.0f);
    EXPECT_EQ(quads.back().rect.x, 276.0f + 80.0f);
    // Glyphs land on whole pixels: the pen is floored.
    EXPECT_EQ(quads.front().rect.y + 8.0f, std::floor(458.0f + 6.0f + 20.0f / 3.0f));
    EXPECT_EQ(quads.front().argb, 0xFFE0E0E0u) << "text colour 1";
    EXPECT_EQ(gui::GuiState().drawPriority, 39002);

    // At 16:9 the virtual x narrows towards the centre by 3/4.
    gui::GuiState().proj.aspect = 16.0f / 9.0f;
    quads = Step(*subtitle, 0.1f);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.front().rect.x, std::floor(320.0f - 45.0f * 0.75f) + 1.0f);
}

// Every showing gets a number, and hiding by number takes effect when that number is still the one
// shown. This lets a caller withdraw its own line late without wiping a newer one.
TEST_F(OnscreenTest, SubtitleShowingsExpireAndAreTakenAwayOnlyByTheirOwnNumber) {
    auto* subtitle = Make<gui::Subtitle>("onscreen.subtitle", "name \"subtitle\" max_width 544.0");
    ASSERT_NE(subtitle, nullptr);
    const int first = gui::Subtitle_Show(subtitle, "abcd", -1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(subtitle->GetDisplayTime(), 20.0f) << "-1 keeps the display time";
    const int second = gui::Subtitle_Show(subtitle, "efgh", 0.3f);
    gui::Subtitle_HideIfCurrent(subtitle, first);
    EXPECT_TRUE(subtitle->GetLabel()->IsVisible()) << "an older number leaves the newer text";
    for (int i = 0; i < 2; ++i) Step(*subtitle, 0.1f);
    EXPECT_TRUE(subtitle->GetLabel()->IsVisible());
    Step(*subtitle, 0.1f);
    // Three steps add up to 0.3 s on paper; the fourth allows for float rounding that may leave a
    // tiny rest after the third.
    Step(*subtitle, 0.1f);
    EXPECT_FALSE(subtitle->GetLabel()->IsVisible()) << "0.3 s have run out";
    EXPECT_TRUE(subtitle->GetLabel()->GetText().empty());
    EXPECT_TRUE(Step(*subtitle, 0.1f).empty());

    // Display time 0 stays until taken away; -1 always takes it away.
    gui::Subtitle_Show(subtitle, "ijkl", 0.0f);
    // Fifty seconds go well past the default display time of 20, so a 0 mistaken for the default
    // would show up here.
    for (int i = 0; i < 50; ++i) Step(*subtitle, 1.0f);
    EXPECT_TRUE(subtitle->GetLabel()->IsVisible());
    // `second` is out of date by now, because the showing above took a newer number.
    gui::Subtitle_HideIfCurrent(subtitle, second);
    EXPECT_TRUE(subtitle->GetLabel()->IsVisible());
    gui::Subtitle_HideIfCurrent(subtitle, -1);
    EXPECT_FALSE(subtitle->GetLabel()->IsVisible());

    // "reset", and the port.
    base::Subtitles().ShowSubtitle("mnop", 5.0f, 0x11223344u);
    EXPECT_EQ(base::Subtitles().GetShownSubtitle(), subtitle->GetShowNumber());
    EXPECT_EQ(subtitle->GetLabel()->GetColor(), 0x44112233u) << "RRGGBBAA given, ARGB drawn";
    subtitle->call("test", nullptr, "reset");
    EXPECT_EQ(base::Subtitles().GetShownSubtitle(), 0);
    // A missing subtitle answers 0, the same number that stands for nothing shown.
    EXPECT_EQ(gui::Subtitle_Show(nullptr, "x", 1), 0);
}

TEST_F(OnscreenTest, TheStatusTextStaysUntilTakenAwayAndLeavesTheDisplayTime) {
    auto* subtitle = Make<gui::Subtitle>("onscreen.subtitle", "name \"subtitle\" max_width 544.0");
    ASSERT_NE(subtitle, nullptr);
    base::Subtitles().ShowStatus("saving");
    // Thirty seconds outlast the display time of 20, so the status cannot be running on that
    // timer. The time is checked afterwards to be unchanged for ordinary lines.
    for (int i = 0; i < 30; ++i) Step(*subtitle, 1.0f);
    EXPECT_EQ(subtitle->GetLabel()->GetText(), "saving");
    EXPECT_EQ(subtitle->GetDisplayTime(), 20.0f);
    // An empty status is the request to take the status away.
    base::Subtitles().ShowStatus({});
    EXPECT_FALSE(subtitle->GetLabel()->IsVisible());
    // A line shown after it is not taken away with the status.
    base::Subtitles().ShowStatus("loading");
    gui::Subtitle_Show(subtitle, "abcd", -1);
    base::Subtitles().ShowStatus({});
    EXPECT_TRUE(subtitle->GetLabel()->IsVisible());
}

TEST_F(OnscreenTest, AnOnScreenTextFadesInAtItsVelocityAndHidesItselfOnceFadedOut) {
    gui::DisplayText* text = MakeText(100501);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(rec.errors.empty()) << testing::PrintToString(Codes())
                                    << (rec.errors.empty() ? "" : rec.errors.front().msg.FormatText().View());
    EXPECT_TRUE(Step(*text, 0.1f).empty()) << "hidden until shown";
    text->FadeIn(0, 0, 0.5f);
    // The third argument of FadeIn is a duration: 0.5 s gives a velocity of 2 per second, so each
    // step of 0.1 adds 0.2 to the phase, or 51 to the alpha. The fifth step reaches 255 and the
    // sixth shows that it stays there.
    const std::uint32_t alphas[] = {51, 102, 153, 204, 255, 255};
    for (const std::uint32_t alpha : alphas) {
        const std::vector<DrawnQuad> quads = Step(*text, 0.1f);
        ASSERT_EQ(quads.size(), 4u);
        EXPECT_EQ(quads.front().argb, (alpha << 24) | 0xFFFFFFu) << "colour 5 at the fade's alpha";
    }
    EXPECT_EQ(text->GetFade().phase, 1.0f);
    text->FadeOut(0.5f);
    // Five steps cover the way back; the sixth absorbs rounding. The phase must then be exactly 0,
    // and reaching it is what hides the label.
    for (int i = 0; i < 6; ++i) Step(*text, 0.1f);
    EXPECT_EQ(text->GetFade().phase, 0.0f);
    EXPECT_FALSE(text->GetLabel()->IsVisible());

    // Shown elsewhere: each coordinate that is not 0 moves it.
    text->FadeIn(100, 0, 1.0f);
    EXPECT_EQ(text->GetLabel()->GetPos().x, 100.0f);
    // The 0 given for y leaves it at 240, where the text stood without a configured position.
    EXPECT_EQ(text->GetLabel()->GetPos().y, 240.0f);
    gui::DisplayText_SetY(*text, 50);
    EXPECT_EQ(text->GetLabel()->GetPos().x, 100.0f);
    EXPECT_EQ(text->GetLabel()->GetPos().y, 50.0f);
}

TEST_F(OnscreenTest, AFontTypeOutsideOneToFourDrawsNothing) {
    for (const int type : {0, 5, -1, 1000000}) {
        gui::DisplayText* text =
            MakeText(100600 + (type & 0xFF), "font_type " + std::to_string(type) + " font_color \"\"");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLabel()->GetFont(), nullptr) << type;
        // The text is faded in first, so that no quads means no font and not merely a hidden
        // label.
        text->FadeIn(0, 0, 0.1f);
        EXPECT_TRUE(Step(*text, 0.1f).empty()) << type;
    }
    // Font type 4 takes on-screen colour 6; a configured colour wins.
    EXPECT_EQ(MakeText(100700, "font_type 4 font_color \"\"")->GetLabel()->GetColor(), 0xFFFFD070u);
    // The configured value is RRGGBBAA, so its last byte, 40, moves to the front as the alpha.
    // Without it font type 1 would take colour 5, which is white.
    EXPECT_EQ(MakeText(100701, "font_type 1 font_color \"0x10203040\"")->GetLabel()->GetColor(), 0x40102030u);
}

TEST_F(OnscreenTest, TheFadeAndTheVisibilitySurviveSavingAndLoading) {
    gui::DisplayText* shown = MakeText(100501);
    // A fade over 2 s has velocity 0.5, so half a second brings the phase to 0.25, caught halfway
    // with the target still at 1.
    shown->FadeIn(0, 0, 2.0f);
    Step(*shown, 0.5f);
    world::SaveGame save(3);
    shown->Save(save);
    // The fade goes into a chunk of its own, while the label's visibility is the "enable" at the
    // top level.
    ASSERT_NE(save.ReadChunk("mode"), nullptr);
    int enable = 0;
    ASSERT_TRUE(save.ReadInt("enable", enable));
    EXPECT_EQ(enable, 1);

    gui::DisplayText* loaded = MakeText(100502);
    // The state is loaded into a text with another id, so nothing in the save ties it to the text
    // that wrote it.
    loaded->Load(save);
    EXPECT_EQ(loaded->GetFade().phase, 0.25f);
    EXPECT_EQ(loaded->GetFade().target, 1.0f);
    EXPECT_EQ(loaded->GetFade().velocity, 0.5f);
    EXPECT_TRUE(loaded->GetLabel()->IsVisible());

    // The older layout keeps the fade's fields at the top level.
    world::SaveGame older(3);
    older.SetFloat("phase", 0.5f);
    older.SetFloat("target", 0.0f);
    older.SetInt("enable", 1);
    older.SetFloat("velocity", 2.0f);
    gui::DisplayText* old = MakeText(100503);
    old->Load(older);
    EXPECT_EQ(old->GetFade().phase, 0.5f);
    EXPECT_EQ(old->GetFade().target, 0.0f);
    EXPECT_EQ(old->GetFade().velocity, 2.0f);
    EXPECT_TRUE(old->GetLabel()->IsVisible());

    // A phase without a usable target rests on the phase; missing fields keep their values.
    world::SaveGame partial(3);
    partial.SetFloat("phase", 0.3f);
    // A string where a number is expected counts as no target. The fade takes the loaded phase as
    // its target and so does not start moving by itself.
    partial.SetStr("target", "none");
    gui::DisplayText* part = MakeText(100504);
    part->Load(partial);
    EXPECT_EQ(part->GetFade().phase, 0.3f);
    EXPECT_EQ(part->GetFade().target, 0.3f);
    EXPECT_EQ(part->GetFade().velocity, 1.0f);
    EXPECT_TRUE(part->GetFade().enable);
    EXPECT_FALSE(part->GetLabel()->IsVisible());

    // Nothing saved: hidden.
    world::SaveGame empty(3);
    // This text was visible from the first load. A save without "enable" hides it, unlike the
    // fade's fields, which stay as they were when missing.
    loaded->Load(empty);
    EXPECT_FALSE(loaded->GetLabel()->IsVisible());
}

TEST_F(OnscreenTest, ALanguageSwitchChangesTheTextAndTheGlyphsOfATextAlreadyShown) {
    gui::DisplayText* text = MakeText(100501);
    // The fade is so short that the first step completes it, which leaves the text at rest before
    // the language changes.
    text->FadeIn(0, 0, 0.001f);
    std::vector<DrawnQuad> quads = Step(*text, 0.1f);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads.front().uv.u0, 0.0f);
    ASSERT_TRUE(gui::SwitchLanguage("de"));
    // Nothing shows the text again after the switch; the next step alone has to pick up the new
    // text and the new font.
    quads = Step(*text, 0.1f);
    ASSERT_EQ(quads.size(), 8u) << "efgh ijkl";
    for (const DrawnQuad& q : quads) EXPECT_EQ(q.uv.u0, 0.5f) << "the German font's glyphs";
    // Centred again for the new width: 90 units about 320.
    EXPECT_EQ(quads.front().rect.x, 276.0f);
}

TEST_F(OnscreenTest, AShownSubtitleIsLaidOutAgainForANewDisplayHeight) {
    auto* subtitle = Make<gui::Subtitle>("onscreen.subtitle", "name \"subtitle\" max_width 544.0");
    ASSERT_NE(subtitle, nullptr);
    gui::Subtitle_Show(subtitle, "abcd efgh", 0);
    ASSERT_FALSE(Step(*subtitle, 0.1f).empty());
    // Nine characters of 10 units, with one display pixel to a virtual unit.
    EXPECT_EQ(subtitle->GetLabel()->GetSize().x, 90.0f);
    // Twice the pixels: the same glyphs cover half the virtual width and height.
    painter.height *= 2;
    ASSERT_FALSE(Step(*subtitle, 0.1f).empty());
    EXPECT_EQ(subtitle->GetLabel()->GetSize().x, 45.0f);
    // One line of 12 pixels, which is now 6 virtual units.
    EXPECT_EQ(subtitle->GetLabel()->GetSize().y, 6.0f);
}

TEST_F(OnscreenTest, InputMarkupShowsTheKeyBoundAtTheTimeOfDrawing) {
    auto* subtitle = Make<gui::Subtitle>("onscreen.subtitle", "name \"subtitle\" max_width 544.0");
    ASSERT_NE(subtitle, nullptr);
    gui::InputDisplayItem k;
    k.kind = gui::InputDisplayItem::Kind::KeyName;
    k.keyName = "K";
    gui::InputDisplayItem l = k;
    l.keyName = "L";
    inputs.items = {{"key_k", k}, {"key_l", l}};
    inputs.bindings["jump"] = {"key_k"};
    // The markup goes from the action "jump" to the bound "key_k" and on to its item's name "K",
    // which is drawn as one letter. The label keeps the markup and not the resolved name, so the
    // later change of binding shows without a new call of Subtitle_Show.
    gui::Subtitle_Show(subtitle, "{input:jump}", 0);
    std::vector<DrawnQuad> quads = Step(*subtitle, 0.1f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads.front().uv.u0, 0.01f * ('K' - 'A'));
    inputs.bindings["jump"] = {"key_l"};
    quads = Step(*subtitle, 0.1f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads.front().uv.u0, 0.01f * ('L' - 'A'));
}

TEST_F(OnscreenTest, InfoToggleSendsEnableThenDisableAndSkipsActorsItCannotFind) {
    auto* target = Make<CommandRecorder>("onscreen.recorder", "name \"overlay\"");
    // The first entry names an actor that does not exist and must not stop the second from being
    // served. The key "extra" is one that the toggle does not know.
    auto* toggle = Make<gui::InfoToggle>(
        "onscreen.infotoggle",
        "name \"infotoggle\" entries { actor_name \"missing\" info_enable \"a\" info_disable \"b\" } "
        "{ actor_name \"overlay\" info_enable \"show_info\" info_disable \"hide_info\" extra 1 }");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(rec.errors.empty()) << "keys of the entries are not reported: " << testing::PrintToString(Codes());
    EXPECT_FALSE(toggle->IsOn());
    toggle->call("test", nullptr, "toggle_info");
    toggle->call("test", nullptr, "toggle_info");
    // Comparing the full list also proves that nothing beyond these two commands reached the
    // actor.
    EXPECT_EQ(target->commands, (std::vector<std::string>{"show_info", "hide_info"}));
    EXPECT_FALSE(toggle->IsOn());
}

class LetterboxTest : public OnscreenTest {
protected:
    // The normal and wide heights differ and the xbox ones are 0, so the published height tells
    // which setting was chosen.
    gui::Letterbox* MakeLetterbox() {
        return Make<gui::Letterbox>("onscreen.letterbox",
                                    "name \"letterbox\" pc_normal_screen 0.1 pc_wide_screen 0.2 xbox_normal_screen 0.0 "
                                    "xbox_wide_screen 0.0");
    }
};

TEST_F(LetterboxTest, ShowGrowsTheBarsToTheDisplaysHeightAndHideReversesFromWhereTheyAre) {
    gui::Letterbox* box = MakeLetterbox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(rec.errors.empty()) << testing::PrintToString(Codes())
                                    << (rec.errors.empty() ? "" : rec.errors.front().msg.FormatText().View());
    box->call("test", nullptr, "show");
    // Showing runs at 0.3 per second, 0.03 a step: 33 steps make 0.99, and the 34th would
    // overshoot and is held at 1.
    for (int i = 0; i < 33; ++i) box->Action(0.1f);
    EXPECT_LT(box->GetFade().phase, 1.0f);
    box->Action(0.1f);
    EXPECT_EQ(box->GetFade().phase, 1.0f) << "the 34th step ends on the target";
    EXPECT_EQ(gui::GuiState().letterboxHeight, 0.1f) << "the normal height below 1.6:1";

    // At rest a change of aspect publishes nothing until the fade moves.
    gui::GuiState().proj.aspect = 16.0f / 9.0f;
    box->Action(0.1f);
    EXPECT_EQ(gui::GuiState().letterboxHeight, 0.1f);
    box->call("test", nullptr, "hide");
    box->Action(0.1f);
    // Hiding is three times as fast as showing, 0.9 per second, so one step takes 0.09 off. The
    // height now follows the new aspect too, 0.91 of the wide 0.2, because a moving fade publishes
    // again.
    EXPECT_FLOAT_EQ(box->GetFade().phase, 0.91f);
    EXPECT_FLOAT_EQ(gui::GuiState().letterboxHeight, 0.91f * 0.2f);
    box->call("test", nullptr, "show");
    // The bars turn round at 0.91 and do not start from 0: one step of showing adds 0.03.
    box->Action(0.1f);
    EXPECT_FLOAT_EQ(box->GetFade().phase, 0.94f);
}

TEST_F(LetterboxTest, TheFadeSurvivesSavingAndLoadingAndOtherObjectsDoNothing) {
    gui::Letterbox* box = MakeLetterbox();
    box->call("test", nullptr, "show");
    box->Action(1.0f);
    // The save travels as the object of a command, so it is a counted object held by a pointer
    // here and not a local as in the text's test.
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
    box->callObj("test", nullptr, "save", save.Get());
    float phase = 0, target = 0, velocity = 0;
    int enable = 0;
    ASSERT_TRUE(save->ReadFloat("phase", phase) && save->ReadFloat("target", target) &&
                save->ReadInt("enable", enable) && save->ReadFloat("velocity", velocity));
    EXPECT_FLOAT_EQ(phase, 0.3f);
    EXPECT_EQ(target, 1.0f);
    EXPECT_EQ(enable, 1);
    EXPECT_FLOAT_EQ(velocity, 0.3f);

    // Loaded into another letterbox, the height is published at once, without a step.
    gui::GuiState().letterboxHeight = 0;
    v3d_CUtilPtr<world::SaveGame> half = new world::SaveGame(3);
    half->SetFloat("phase", 0.5f);
    half->SetFloat("target", 0.5f);
    gui::Letterbox* other = MakeLetterbox();
    other->callObj("test", nullptr, "load", half.Get());
    EXPECT_EQ(gui::GuiState().letterboxHeight, 0.05f);
    EXPECT_EQ(other->GetFade().velocity, 1.0f) << "a missing field keeps its value";

    // The letterbox has to check the class of the object it is handed; another class or null must
    // leave both the phase and the published height alone.
    v3d_CUtilPtr<OtherObject> foreign = new OtherObject;
    other->callObj("test", nullptr, "load", foreign.Get());
    other->callObj("test", nullptr, "save", foreign.Get());
    other->callObj("test", nullptr, "load", nullptr);
    EXPECT_EQ(other->GetFade().phase, 0.5f);
    EXPECT_EQ(gui::GuiState().letterboxHeight, 0.05f);
}

TEST_F(OnscreenTest, DamagedConfigurationIsReportedAtItsPositionAndEveryActorSurvives) {
    const struct {
        const char* type;
        const char* wrongType;
    } cases[] = {
        {"onscreen.letterbox", "name \"lb\" pc_normal_screen \"tall\" pc_wide_screen { }"},
        {"onscreen.subtitle", "name \"st\" max_width \"wide\""},
        {"onscreen.displaytext", "id 100900 textid \"x\" font_type 1.5 font_color 3"},
        {"onscreen.infotoggle", "name \"it\" entries 5"},
    };
    for (const auto& c : cases) {
        // Each actor is made twice, from an empty configuration where every key is missing and
        // from one whose values have the wrong type. Both must report errors and still give an
        // actor.
        for (const std::string& config : {std::string(), std::string(c.wrongType)}) {
            // The error list gathers over the whole test, so it is emptied to judge this actor by
            // its own errors.
            rec.errors.clear();
            v3d_CFrmActor* actor = Make<v3d_CFrmActor>(c.type, config);
            ASSERT_NE(actor, nullptr) << c.type;
            EXPECT_GT(rec.ErrorCount(), 0) << c.type << " " << config;
            // The first argument of an error is its position, which has to begin with the name of
            // the configuration it was found in.
            for (const auto& e : rec.errors) EXPECT_EQ(e.msg.GetArg(0).View().substr(0, 7), "cfg.qlm") << c.type;
            const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
            // All commands go to all types, so every actor also receives some that it does not
            // know.
            for (const char* cmd : {"show", "hide", "reset", "toggle_info"}) actor->call("t", nullptr, cmd);
            for (int i = 0; i < 3; ++i) actor->Action(0.5f);
            actor->callObj("t", nullptr, "save", save.Get());
            actor->callObj("t", nullptr, "load", save.Get());
            // An actor that is also a DataObjectBase has a second way of saving, by direct call;
            // for the others the cast gives null and the step is skipped.
            if (auto* object = dynamic_cast<world::DataObjectBase*>(actor)) {
                object->Save(*save);
                object->Load(*save);
            }
        }
    }
    // Dropped inside the test, so that letting go of the actors made from damaged configuration is
    // part of what is tried.
    actors.clear();
}

}  // namespace
