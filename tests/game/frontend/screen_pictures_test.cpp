// The radial menu, the mouse interaction menu and the mobile screen drawn with the sample's own fonts
// at 4:3, 16:9 and 16:10 into pictures (PNG files in the working folder, for looking at), each checked
// for what would show as cut off or overlapping: every quad on the display, buttons apart from each
// other, the device's pages inside its body. Also the text page's scrolling over entries of several
// text lines, which only a font can lay out.
#include <filesystem>

#include "game/frontend/mouse_interaction_menu.h"
#include "game/gui/radial_menu.h"
#include "mobile_fixture.h"
#include "support/png_file.h"

namespace {

struct Display {
    const char* name;
    int width, height;
};
constexpr Display kDisplays[] = {{"4x3", 640, 480}, {"16x9", 854, 480}, {"16x10", 768, 480}};

struct Rect {
    float x0, y0, x1, y1;
};

Rect RectOf(gui::Widget& widget) {
    const gui::Vec2 c = widget.GetScreenRect();
    const gui::Vec2 s = widget.GetSize();
    return {c.x, c.y, c.x + s.x, c.y + s.y};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

class PictureTest : public MobileTest {
protected:
    PictureTest() : MobileTest(true) {}

    void SetDisplay(const Display& d) {
        guiGfx->screenWidth = d.width;
        guiGfx->screenHeight = d.height;
        gui::GuiState().proj.aspect = static_cast<float>(d.width) / static_cast<float>(d.height);
    }
    /// The device's picture sheet, which the interface renderer cannot load here, as a plain texture on
    /// the tabs, the arrows and the line boxes, so that the picture shows them.
    void ShowDeviceSheet() {
        gui::MobileDeviceTexture() = new PageTex("sheet");
        mobile->gui::Screen::SetStyle(frontend::TextPage::kDeviceStyle);
        for (gui::GfxButton* button :
             {&mobile->GetTab(0), &mobile->GetTab(1), &mobile->GetTab(2), &mobile->GetExitButton()}) {
            button->SetTexture(gui::MobileDeviceTexture().Get(), gui::kNormalImage, 0xFFA0A6F1u);
            button->SetTexture(gui::MobileDeviceTexture().Get(), gui::kFocusImage, 0xFFFFD070u);
        }
    }
    /// Draws what was painted since the last call into the file and checks that it lies on the display.
    void Picture(const std::string& name, const Display& d) {
        const std::vector<PictureQuad> quads = DrawnPictureQuads(*guiGfx);
        EXPECT_GT(quads.size(), 8u) << name;
        for (const PictureQuad& q : quads) {
            EXPECT_GE(std::min(q.x0, q.x1), -0.5f) << name;
            EXPECT_GE(std::min(q.y0, q.y1), -0.5f) << name;
            EXPECT_LE(std::max(q.x0, q.x1), static_cast<float>(d.width) + 0.5f) << name;
            EXPECT_LE(std::max(q.y0, q.y1), static_cast<float>(d.height) + 0.5f) << name;
        }
        const std::filesystem::path path = std::filesystem::current_path() / (name + "_" + d.name + ".png");
        WritePngFile(path, d.width, d.height, PaintPicture(quads, d.width, d.height));
    }
};

TEST_F(PictureTest, TheTextPageScrollsOverEntriesOfSeveralTextLines) {
    if (!sampleLoaded) GTEST_SKIP() << "the sample is not staged in " << VORAK_SAMPLE_STAGE;
    Become(frontend::MobileCharacter::kFirst);
    story::JournalInfo& journal = Journal(frontend::MobileCharacter::kFirst, 3, 0);
    journal.entries.back() = world::Identity(100900);  // three text lines
    ASSERT_TRUE(Open());
    frontend::JournalView& view = mobile->GetJournalView();
    // The last entry scrolls until its last text line is at the top.
    view.firstEntry = 2;
    Frame();
    EXPECT_EQ(view.GetLine(0).GetLabel().GetLineCount(), 3);
    view.pendingScroll = 5.0f;
    for (int frame = 0; frame < 20; ++frame) Frame();
    EXPECT_EQ(view.firstEntry, 2);
    EXPECT_EQ(view.offset, 2.0f);
    EXPECT_EQ(view.pendingScroll, 0.0f);
    EXPECT_EQ(view.GetDownArrow().GetAlpha(), 0.3f);
    // The column is pushed up by the scrolled part of the first entry.
    const gui::LabelButton& first = view.GetLine(0);
    const float unit = (first.GetSize().y + first.GetMargins(gui::Side::kTop | gui::Side::kBottom).y) / 3.0f;
    EXPECT_NEAR(view.GetSizer().GetPos().y, -unit * 2.0f, 1e-3f);

    // Back across the boundary from entry 3 of five: the offset counts from near the end of entry 2.
    journal.entries.emplace_back(100104);
    journal.entries.emplace_back(100105);
    view.entryCount = 5;
    view.firstEntry = 3;
    view.offset = 0.2f;
    Frame();
    view.pendingScroll = -1.25f;  // a step of -0.5 at dt 0.1
    Frame();
    EXPECT_EQ(view.firstEntry, 2);
    EXPECT_NEAR(view.offset, 3.0f - 0.3f, 1e-5f);
    // A remainder below 0.0001 is taken at once.
    view.pendingScroll = 0.00005f;
    Frame();
    EXPECT_EQ(view.pendingScroll, 0.0f);
}

TEST_F(PictureTest, EachScreenFitsTheDisplayAtEveryAspect) {
    if (!sampleLoaded) GTEST_SKIP() << "the sample is not staged in " << VORAK_SAMPLE_STAGE;
    Become(frontend::MobileCharacter::kMessages);
    story::JournalInfo& journal = Journal(frontend::MobileCharacter::kMessages, 6, 3);
    journal.entries[4] = world::Identity(100900);
    story::StoryGlobals::Get().messages = {{world::Identity(100201), world::Identity(100301), false}};
    const v3d_FrmActorPtr radialActor =
        Make("mod_engobj_zantor.radialmenu",
             "name \"radialmenu\" radial_font \"verdana\" radial_fontsize 18 dispatcher \"frontend\"", "radial");
    auto* radial = dynamic_cast<gui::RadialActor*>(radialActor.Get());
    ASSERT_NE(radial, nullptr);
    const char* keywords[8] = {"Ask about the gate", "Leave", "The old well", "Who are you?",
                               "Show the key",       "Trade", "The guards",   "Goodbye"};

    for (const Display& d : kDisplays) {
        SetDisplay(d);
        DrawnPictureQuads(*guiGfx);

        // The mobile screen on its journal, then on the open message.
        base::Globals().activeWorld = 2;
        journal.read = 3;
        ASSERT_TRUE(Open()) << d.name;
        mobile->ShowView(frontend::MobileScreen::kJournal);
        ShowDeviceSheet();
        Frame();
        Picture("mobile_journal", d);
        const Rect body = RectOf(mobile->GetBackground());
        EXPECT_TRUE(Inside(body, {0, 0, 640, 480})) << d.name;
        for (frontend::TextPage* page : {static_cast<frontend::TextPage*>(&mobile->GetJournalView())}) {
            EXPECT_TRUE(Inside(RectOf(*page), body)) << d.name;
            for (int k = 0; k < frontend::TextPage::kLineCount; ++k) {
                if (!page->GetLine(k).IsVisible()) continue;
                EXPECT_FALSE(Overlap(RectOf(page->GetLine(k)), RectOf(page->GetUpArrow()))) << d.name << " line " << k;
                EXPECT_FALSE(Overlap(RectOf(page->GetLine(k)), RectOf(page->GetDownArrow()))) << d.name;
            }
        }
        std::vector<Rect> row;
        for (int view = 0; view < 2; ++view) row.push_back(RectOf(mobile->GetTab(view)));
        row.push_back(RectOf(mobile->GetExitButton()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_TRUE(Inside(row[i], body)) << d.name << " tab " << i;
            for (std::size_t j = i + 1; j < row.size(); ++j) EXPECT_FALSE(Overlap(row[i], row[j])) << d.name;
        }
        Request(frontend::FrontEndRequestCode::kCloseTop);
        base::Globals().activeWorld = 1;
        ASSERT_TRUE(Open()) << d.name;
        ShowDeviceSheet();
        Frame();
        Picture("mobile_message", d);
        EXPECT_TRUE(Inside(RectOf(mobile->GetMessageView().GetOkButton()), body));
        story::StoryGlobals::Get().messages[0].read = false;
        Request(frontend::FrontEndRequestCode::kCloseTop);

        // The radial menu with eight options.
        for (const char* keyword : keywords) {
            radial->callStr("t", nullptr, "radial_addkeyword", v3d_CUtilStr(keyword));
            radial->callStr("t", nullptr, "radial_addcmd", v3d_CUtilStr("pick"));
        }
        radial->call("t", nullptr, "radial_enable");
        Frame();
        ASSERT_TRUE(frontEnd->IsOnStack(frontend::ScreenId::kRadial)) << d.name;
        Frame();
        Picture("radial", d);
        gui::RadialScreen& screen = *radial->GetScreen();
        for (int i = 0; i < 8; ++i) {
            const Rect a = RectOf(screen.GetButton(i));
            EXPECT_TRUE(Inside(a, {0, 0, 640, 480})) << d.name << " option " << i;
            EXPECT_LE(screen.GetButton(i).GetLabel().GetExtent().x, a.x1 - a.x0) << d.name << " option " << i;
            for (int j = i + 1; j < 8; ++j)
                EXPECT_FALSE(Overlap(a, RectOf(screen.GetButton(j)))) << d.name << " options " << i << ", " << j;
        }
        radial->call("t", nullptr, "radial_disable");
        Frame();

        // The mouse interaction menu with all four buttons, at the centre and against the right edge.
        const v3d_CUtilPtr<frontend::MouseInteractionMenu> menu =
            new frontend::MouseInteractionMenu(scope.Get(), frontEndActor.Get());
        constexpr std::uint32_t kIconColours[] = {0xFFD04040u, 0xFF40A040u, 0xFF4060D0u, 0xFFD0A020u};
        for (int slot = 0; slot < frontend::MouseInteractionMenu::kSlotCount; ++slot) {
            menu->GetIcon(slot).SetColor(kIconColours[slot]);
            menu->GetIcon(slot).SetVisible(true);
            menu->GetButton(slot).SetVisible(true);
        }
        for (const gui::Vec2 at : {gui::Vec2{320, 240}, gui::Vec2{700, 470}}) {
            menu->PlaceAt(at);
            menu->gui::Window::Show(true);
            menu->Paint(0.1f);
            EXPECT_TRUE(Inside(RectOf(*menu), {0, 0, 640, 480})) << d.name;
            for (int i = 0; i < frontend::MouseInteractionMenu::kSlotCount; ++i) {
                EXPECT_TRUE(Inside(RectOf(menu->GetIcon(i)), RectOf(*menu))) << d.name << " icon " << i;
                EXPECT_TRUE(Inside(RectOf(menu->GetButton(i)), {0, 0, 640, 480})) << d.name << " button " << i;
            }
        }
        Picture("mouse_menu", d);
    }
}

}  // namespace
