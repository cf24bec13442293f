// The interaction menu drawn through the interface renderer into a recording graphics driver: its
// quads are painted into a picture (focus_menu.png in the working folder, for looking at) and their
// places checked against the cross of icons round the button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/globals.h"
#include "game/focus/gui_picture_fixture.h"
#include "game/focus/interaction_manager.h"
#include "game/focus/interaction_menu.h"
#include "support/png_file.h"

namespace {

/// One drawn quad in display pixels.
struct PixelQuad {
    float x0, y0, x1, y1;
    float u0, u1;
    std::uint32_t argb;
    float Width() const { return x1 - x0; }
    float CentreX() const { return (x0 + x1) / 2; }
    float CentreY() const { return (y0 + y1) / 2; }
};

class MenuPictureTest : public GuiPictureTest {
protected:
    /// Every quad listed since the last look, in paint order.
    std::vector<PixelQuad> Drawn() {
        std::vector<PixelQuad> quads;
        const float w = static_cast<float>(gfx->screenWidth);
        const float h = static_cast<float>(gfx->screenHeight);
        ForEachDrawnQuad([&](const DrawnCorners& q) {
            quads.push_back({q.pos[0] * w, q.pos[1] * h, q.pos[6] * w, q.pos[7] * h, q.uv[0], q.uv[4], q.colour[0]});
        });
        return quads;
    }
};

/// The quads painted over a dark picture: the button grey, glows blue, icons green, arrows red by
/// quarter of the arrow sheet, each blended by its colour's alpha.
std::vector<std::uint8_t> Paint(const std::vector<PixelQuad>& quads, int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (const PixelQuad& q : quads) {
        std::uint8_t c[3] = {90, 90, 90};
        if (q.Width() < 22) {
            c[0] = 255, c[1] = static_cast<std::uint8_t>(255 * q.u0), c[2] = 0;
        } else if (q.Width() < 30) {
            c[0] = 0, c[1] = 220, c[2] = 0;
        } else if (q.Width() < 60) {
            c[0] = 40, c[1] = 80, c[2] = 255;
        }
        const float alpha = static_cast<float>(q.argb >> 24) / 255.0f;
        for (int y = std::max(0, static_cast<int>(q.y0)); y < std::min(h, static_cast<int>(q.y1)); ++y) {
            for (int x = std::max(0, static_cast<int>(q.x0)); x < std::min(w, static_cast<int>(q.x1)); ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
                for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] + (c[k] - p[k]) * alpha);
            }
        }
    }
    return rgba;
}

TEST_F(MenuPictureTest, ThePadMenuShowsEachChoiceAsAnIconOfTheCrossRoundTheButton) {
    Make("mod_engobj_zantor.guirender", "name \"guirender\" gfxenv \"gfxenv\" state_world \"world\"");
    ASSERT_EQ(render::GuiGfx_GetDriver(), gfx.Get());
    PutTable("door.it", R"(interactiontable
        { actionscript 100401 actiondesc 100900 visualres "art/gui/textures/actionicons/icon_open.png" category "use" }
        { actionscript 100402 actiondesc 100900 visualres "art/gui/textures/actionicons/icon_talk.png" category "talk" })");
    MakeField();
    MakeCharacter();
    Make("mod_engobj_zantor.interactionmanager",
         "name \"interactions\" dispatcher \"imenu\" focusfield \"focusfield\"");
    Make("mod_engobj_zantor.interactionmenu",
         "name \"imenu\" dispatcher \"interactions\" categorylist \"talk\" \"use\" slots { categories \"use\" } { "
         "categories \"talk\" } { } { }");
    auto* menu = dynamic_cast<focus::InteractionMenu*>(made.back().Get());
    ASSERT_NE(menu, nullptr);
    MakeItem(100301, {0, 3, 1}, "door.it");
    Update();
    ASSERT_NE(field->GetFocus(), nullptr);
    // The manager was made before the menu: its rebuild is driven here as the dispatcher would.
    for (const focus::InteractionEntry& e : field->GetFocus()->GetInteractions().GetEntries()) {
        menu->callInt("t", nullptr, "imenu_new", e.id);
        menu->callStr("t", nullptr, "imenu_category", e.category);
        menu->callStr("t", nullptr, "imenu_icon", e.visualRes);
    }
    menu->call("t", nullptr, "imenu_enable");
    Drawn();
    menu->Action(0.5f);
    const std::vector<PixelQuad> quads = Drawn();
    WritePngFile("focus_menu.png", gfx->screenWidth, gfx->screenHeight,
                 Paint(quads, gfx->screenWidth, gfx->screenHeight));

    // Each shown slot's icon is the texture its choice names, loaded when first shown.
    const auto iconName = [&](int slot) {
        const v3d_CEngTex* texture = menu->GetActionIcon(slot).GetIcon().texture.Get();
        return texture != nullptr ? std::string(texture->GetName().View()) : std::string();
    };
    EXPECT_EQ(iconName(0), "art/gui/textures/actionicons/icon_open.png");
    EXPECT_EQ(iconName(1), "art/gui/textures/actionicons/icon_talk.png");

    // The button, then per shown slot its glow, icon and arrow: two slots of four.
    ASSERT_EQ(quads.size(), 7u);
    const PixelQuad& button = quads[0];
    EXPECT_FLOAT_EQ(button.Width(), 70.0f);
    const PixelQuad& downIcon = quads[2];
    const PixelQuad& leftIcon = quads[5];
    EXPECT_FLOAT_EQ(downIcon.Width(), 25.0f);
    EXPECT_FLOAT_EQ(leftIcon.Width(), 25.0f);
    // Slot 0 stands 30 below the button's centre, slot 1 30 to its left.
    EXPECT_NEAR(downIcon.CentreX(), button.CentreX(), 1e-3);
    EXPECT_NEAR(downIcon.CentreY() - button.CentreY(), 30.0f, 1e-3);
    EXPECT_NEAR(button.CentreX() - leftIcon.CentreX(), 30.0f, 1e-3);
    EXPECT_NEAR(leftIcon.CentreY(), button.CentreY(), 1e-3);
    // Each arrow shows its quarter of the sheet, pulled towards the centre.
    EXPECT_FLOAT_EQ(quads[3].u0, 0.5f);
    EXPECT_FLOAT_EQ(quads[6].u0, 0.0f);
    EXPECT_LT(quads[3].CentreY(), downIcon.CentreY());
    EXPECT_GT(quads[6].CentreX(), leftIcon.CentreX());
}

TEST_F(MenuPictureTest, TheMouseSchemeShowsOneChoiceAsAPulsingIconAndSeveralAsOneMark) {
    Make("mod_engobj_zantor.guirender", "name \"guirender\" gfxenv \"gfxenv\"");
    Make("mod_engobj_zantor.interactionmenu",
         "name \"imenu\" dispatcher \"interactions\" categorylist \"use\" slots { categories \"use\" } { }");
    auto* menu = dynamic_cast<focus::InteractionMenu*>(made.back().Get());
    ASSERT_NE(menu, nullptr);
    base::Globals().prefs.controller = 1;
    const auto offer = [&](int count) {
        menu->call("t", nullptr, "imenu_clear");
        for (int id = 0; id < count; ++id) {
            menu->callInt("t", nullptr, "imenu_new", id);
            menu->callStr("t", nullptr, "imenu_category", "use");
        }
        menu->call("t", nullptr, "imenu_enable");
        Drawn();
    };
    offer(1);
    std::vector<std::uint32_t> glowAlpha;
    for (int frame = 0; frame < 3; ++frame) {
        menu->Action(1.0f);
        const std::vector<PixelQuad> quads = Drawn();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_FLOAT_EQ(quads[0].Width(), 56.0f);
        EXPECT_FLOAT_EQ(quads[1].Width(), 32.0f);
        EXPECT_EQ(quads[1].argb, 0xFFFFFFFFu);
        glowAlpha.push_back(quads[0].argb >> 24);
    }
    // The phase grows by half the frame time: alpha (1 - 0.4 |sin 0.5|) x 255, then at 1.0 and 1.5.
    EXPECT_EQ(glowAlpha, (std::vector<std::uint32_t>{static_cast<std::uint32_t>((1 - 0.4f * std::sin(0.5f)) * 255),
                                                     static_cast<std::uint32_t>((1 - 0.4f * std::sin(1.0f)) * 255),
                                                     static_cast<std::uint32_t>((1 - 0.4f * std::sin(1.5f)) * 255)}));
    offer(2);
    for (int frame = 0; frame < 2; ++frame) {
        menu->Action(1.0f);
        const std::vector<PixelQuad> quads = Drawn();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].Width(), 64.0f);
        EXPECT_EQ(quads[0].argb, 0xFFFFFFFFu);
    }
    offer(0);
    menu->Action(1.0f);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(MenuPictureTest, TheFocusedObjectIsMarkedAtItsFourCornersAndOthersOnlyInSearchMode) {
    Make("mod_engobj_zantor.guirender", "name \"guirender\" gfxenv \"gfxenv\"");
    PutTable("door.it", OneInteraction(100401));
    MakeField();
    MakeCharacter();
    focus::FocusBase* nearItem = MakeItem(100301, {0, 3, 1.5f}, "door.it");
    focus::FocusBase* farItem = MakeItem(100302, {1, 5, 1.5f}, "door.it");
    Drawn();
    // A frame time that makes |sin(4 t)| 0: the focused marks stand at their plain places.
    const float still = std::numbers::pi_v<float> / 4;
    Update(still);
    ASSERT_EQ(field->GetFocus(), nearItem);
    std::vector<PixelQuad> quads = Drawn();
    // The near object lies on the camera's axis at the picture's centre: four marks round it, the
    // texture mirrored to each corner.
    ASSERT_EQ(quads.size(), 4u);
    const float m = 0.02f * 640;
    const float cx = 320, cy = 240;
    const PixelQuad expected[] = {{cx - 1.5f * m, cy - 1.5f * m, cx - 0.5f * m, cy - 0.5f * m, 0, 1, 0xFF5AF09Au},
                                  {cx + 0.5f * m, cy - 1.5f * m, cx + 1.5f * m, cy - 0.5f * m, 1, 0, 0xFF5AF09Au},
                                  {cx + 0.5f * m, cy + 0.5f * m, cx + 1.5f * m, cy + 1.5f * m, 1, 0, 0xFF5AF09Au},
                                  {cx - 1.5f * m, cy + 0.5f * m, cx - 0.5f * m, cy + 1.5f * m, 0, 1, 0xFF5AF09Au}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(quads[i].x0, expected[i].x0, 0.02f) << i;
        EXPECT_NEAR(quads[i].y0, expected[i].y0, 0.02f) << i;
        EXPECT_NEAR(quads[i].x1, expected[i].x1, 0.02f) << i;
        EXPECT_FLOAT_EQ(quads[i].u0, expected[i].u0) << i;
        EXPECT_EQ(quads[i].argb, expected[i].argb) << i;
    }
    // In search mode the other candidate is marked too, in the plain colour.
    field->call("t", nullptr, "set_mode_search");
    Update(still);
    quads = Drawn();
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [](const PixelQuad& q) { return q.argb == 0x7FFFFFFFu; }), 4);
    EXPECT_TRUE(farItem->highlighted);
}

}  // namespace
