// Texture widgets, buttons, frames and the tutorial view: what they draw, and how buttons take input.
#include "game/gui/button.h"

#include <cmath>

#include "game/gui/frame.h"
#include "game/gui/gui_tex.h"
#include "widget_fixture.h"

namespace {

using gui::Vec2;

// Tests for the texture, button, frame and tutorial widgets, run by painting them and reading back
// the quads. A test sets a widget up, calls Paint with a time step and takes the result from
// Drawn(), which hands over the quads painted since its previous call. Textures come from a
// painter that loads just the names a test put in known, so a test can also see what a widget does
// when a texture is missing. Button input goes straight to OnInput, and the command it sends lands
// in the receiver below.
class Receiver final : public gui::Widget {
public:
    // Copies the command into a string, because a view need not outlive the call.
    bool OnCommand(std::string_view command, int value) override {
        received.emplace_back(std::string(command), value);
        return true;
    }
    std::vector<std::pair<std::string, int>> received;
};

/// The painter hands out textures with ids for the names it knows.
class TexturedTest : public WidgetTest {
protected:
    // Runs after the base fixture and the members are built, so texPainter exists when the port
    // takes its address.
    TexturedTest() { base::GamePort<gui::Painter>::Set(&texPainter); }
    // Clears the port while texPainter is still alive; members are destroyed after this body.
    ~TexturedTest() override { base::GamePort<gui::Painter>::Set(nullptr); }

    class TexPainter final : public gui::Painter {
    public:
        explicit TexPainter(TexturedTest& test) : m_test(test) {}
        // Logs the request before looking the name up, so misses count in loads too. An unknown
        // name gives an empty pointer.
        v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr& name) override {
            const std::string n(name.View());
            loads.push_back(n);
            return m_test.known.contains(n) ? m_test.Texture(n) : v3d_CUtilPtr<v3d_CEngTex>{};
        }
        std::vector<std::string> loads;

    private:
        // Read at each load, so a test may fill known at any time before the load it is meant for.
        TexturedTest& m_test;
    };

    // Asks for the texture again by name, so comparisons hold only while Texture gives one name
    // the same id every time.
    int IdOf(std::string_view name) { return Texture(std::string(name))->GetId(); }

    // Empty at the start of each test: every load misses until a name is put in.
    std::set<std::string> known;
    TexPainter texPainter{*this};
};

TEST_F(TexturedTest, ATextureWidgetDrawsOneQuadOrNineSlicesAndAFlatQuadWithoutTexture) {
    v3d_CUtilPtr<gui::Tex> tex = new gui::Tex({100, 50}, Texture("panel").Get(), {200, 100});
    // The order is u0, v0, u1, v1: the right half of the texture and its upper half.
    tex->SetTexRect(0.5f, 0.0f, 1.0f, 0.5f);
    tex->SetAlpha(0.5f);
    tex->SetColor(0xFF102030u);
    tex->Paint(0);
    std::vector<DrawnRect> q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texId, IdOf("panel"));
    EXPECT_FLOAT_EQ(q[0].X0(), 100);
    EXPECT_FLOAT_EQ(q[0].W(), 200);
    EXPECT_FLOAT_EQ(q[0].u0, 0.5f);
    EXPECT_FLOAT_EQ(q[0].v1, 0.5f);
    // Alpha 0.5 of 255 is 127.5, cut to 127 = 0x7F; the colour bits stay as set.
    EXPECT_EQ(q[0].argb, 0x7F102030u);

    tex->flags = gui::Tex::kNineSlice;
    tex->Paint(0);
    q = Drawn();
    ASSERT_EQ(q.size(), 9u);
    // Borders are 8 pixels on screen whatever part of the texture is used: 100 + 8 = 108 and 300 -
    // 8 = 292, and the same for y.
    const float xs[] = {100, 108, 292, 300};
    const float ys[] = {50, 58, 142, 150};
    // In the texture the cuts lie at 30% and 70% of the chosen rectangle: 0.5 + 0.3 * 0.5 = 0.65
    // and 0.5 + 0.7 * 0.5 = 0.85.
    const float us[] = {0.5f, 0.65f, 0.85f, 1.0f};
    const float vs[] = {0.0f, 0.15f, 0.35f, 0.5f};
    // Slices come row by row from the top left: i = 5 is row 1, column 2, so x runs 292 to 300 and
    // y 58 to 142.
    for (int i = 0; i < 9; ++i) {
        const int row = i / 3, col = i % 3;
        EXPECT_NEAR(q[i].X0(), xs[col], 1e-3) << i;
        EXPECT_NEAR(q[i].X0() + q[i].W(), xs[col + 1], 1e-3) << i;
        EXPECT_NEAR(q[i].Y0(), ys[row], 1e-3) << i;
        EXPECT_NEAR(q[i].Y0() + q[i].H(), ys[row + 1], 1e-3) << i;
        EXPECT_NEAR(q[i].u0, us[col], 1e-6) << i;
        EXPECT_NEAR(q[i].u1, us[col + 1], 1e-6) << i;
        EXPECT_NEAR(q[i].v0, vs[row], 1e-6) << i;
        EXPECT_NEAR(q[i].v1, vs[row + 1], 1e-6) << i;
    }
    EXPECT_EQ(paints, 1) << "nine slices of one texture are one run";

    // A texture widget with no texture still paints, with id 0, unlike a button image, which is
    // left out.
    v3d_CUtilPtr<gui::Tex> flat = new gui::Tex({0, 0}, nullptr, {10, 10});
    flat->Paint(0);
    q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texId, 0);
}

TEST_F(TexturedTest, ClippingCutsATexturesCoordinatesWithItsRectangle) {
    v3d_CUtilPtr<gui::Tex> tex = new gui::Tex({100, 100}, Texture("list").Get(), {200, 100});
    // The clip keeps x from 150 and y up to 175. The widget covers 100 to 300 and 100 to 200, so
    // 50 of 200 goes on the left (u0 = 0.25) and 25 of 100 at the bottom (v1 = 0.75).
    gui::GuiState().clip = {true, 150, 0, 640, 175};
    tex->Paint(0);
    const std::vector<DrawnRect> q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].X0(), 150);
    EXPECT_FLOAT_EQ(q[0].Y0() + q[0].H(), 175);
    EXPECT_FLOAT_EQ(q[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(q[0].u1, 1.0f);
    EXPECT_FLOAT_EQ(q[0].v0, 0.0f);
    EXPECT_FLOAT_EQ(q[0].v1, 0.75f);
}

TEST_F(TexturedTest, TheSharedTexturesLoadOnceInOrderAndAMissingOneStaysEmpty) {
    // With one known name the other loads fail, and all 45 requests must still be made: a miss
    // does not stop the ones after it.
    known = {std::string(gui::SharedTexName(gui::SharedTex::kButton))};
    gui::LoadSharedTextures();
    ASSERT_EQ(texPainter.loads.size(), 45u);
    EXPECT_EQ(texPainter.loads.front(), "art/gui/textures/inventory/examine.png");
    EXPECT_EQ(texPainter.loads[5], "art/gui/textures/final_gui/gui_frame02_nw.png");
    EXPECT_EQ(texPainter.loads.back(), "art/gui/textures/xbox_dpad.png");
    EXPECT_NE(gui::GetSharedTex(gui::SharedTex::kButton), nullptr);
    EXPECT_EQ(gui::GetSharedTex(gui::SharedTex::kTab), nullptr);
    gui::ReleaseSharedTextures();
    EXPECT_EQ(gui::GetSharedTex(gui::SharedTex::kButton), nullptr);
}

TEST_F(TexturedTest, AClickSendsTheCommandWithoutAPressAndAnUnclickableButtonSwallowsIt) {
    v3d_CUtilPtr<gui::GfxButton> button = new gui::GfxButton;
    v3d_CUtilPtr<Receiver> receiver = new Receiver;
    button->command = "start_game";
    button->commandValue = 2;
    // The button does not keep its target alive, which the reset at the end of this test relies
    // on.
    button->target = receiver.Get();
    EXPECT_TRUE(button->OnInput("lmb_release"));
    EXPECT_TRUE(button->OnInput("lmb_press"));
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(button->OnInput("frontend_click"));
    EXPECT_FALSE(button->IsPressed());
    // The release and the click sent one command each. The press sent none, as the unchanged count
    // after the next press confirms.
    EXPECT_EQ(receiver->received.size(), 2u);

    button->OnInput("lmb_press");
    // Losing focus in mid-press lifts the button without sending the command.
    button->KillFocus();
    EXPECT_FALSE(button->IsPressed());

    button->SetClickable(false);
    // True means the input is used up: an unclickable button still takes mouse input aimed at it
    // but neither presses nor sends.
    for (const char* input : {"lmb_press", "lmb_release", "frontend_click"}) EXPECT_TRUE(button->OnInput(input));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(receiver->received.size(), 2u);
    // An input the button has no use for is passed on with false.
    EXPECT_FALSE(button->OnInput("frontend_cancel"));

    button->SetClickable(true);
    receiver.Reset();  // a dead target receives nothing
    EXPECT_TRUE(button->OnInput("lmb_release"));
}

TEST_F(TexturedTest, AFocusedButtonDrawsItsBreathingFocusImageAndAPressedOneItsPressedImage) {
    v3d_CUtilPtr<gui::GfxButton> button = new gui::GfxButton;
    button->SetPos({100, 100});
    button->SetSize({80, 20});
    button->SetTexture(Texture("normal").Get(), gui::kNormalImage, 0xFFCCCCCCu);
    button->SetTexture(Texture("focus").Get(), gui::kFocusImage, 0xFFFFFFFFu);
    button->Paint(0.1f);
    std::vector<DrawnRect> q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texId, IdOf("normal"));

    // Focusing sets the pulse time to zero, so the 0.1 s painted before does not shift the peak.
    button->SetFocus();
    // Largest at a quarter period: pi / 2 / 2.4 = 0.654 s.
    const float peak = std::numbers::pi_v<float> / 2 / 2.4f;
    button->Paint(peak);
    q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texId, IdOf("focus"));
    // At the peak the image is 3 pixels larger on each side: 80 x 20 becomes 86 x 26. The centre
    // stays at x = 140, so the left edge is 140 - 43 = 97.
    EXPECT_NEAR(q[0].W(), 86, 1e-3);
    EXPECT_NEAR(q[0].H(), 26, 1e-3);
    EXPECT_NEAR(q[0].X0(), 100 + 40 - 43, 1e-3);  // centred on the button

    // Pressed wins over focused: the button still has a focus image but no longer draws it.
    button->OnInput("lmb_press");
    button->Paint(0.1f);
    q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texId, IdOf("normal")) << "without a pressed image the normal one stands in";

    button->SetFocus();
    EXPECT_EQ(button->GetPulseTime(), 0.0f);
    v3d_CUtilPtr<gui::GfxButton> bare = new gui::GfxButton;
    bare->Paint(0.1f);
    EXPECT_TRUE(Drawn().empty()) << "images without a texture are not drawn";
}

TEST_F(TexturedTest, StylesSkinButtonsFromTheSharedTextures) {
    // Just these four load. The right arrow is left out on purpose, for style 8 below.
    for (const auto name :
         {gui::SharedTex::kButton, gui::SharedTex::kMenuTextHighlight, gui::SharedTex::kTab, gui::SharedTex::kArrowUp})
        known.insert(std::string(gui::SharedTexName(name)));
    gui::LoadSharedTextures();
    v3d_CEngTex* button01 = gui::GetSharedTex(gui::SharedTex::kButton);
    gui::ButtonFocusColor() = 0xFFFFEE00u;

    v3d_CUtilPtr<gui::LabelButton> b = new gui::LabelButton(nullptr, {0, 0}, {300, 100});
    b->SetStyle(1);
    // Style 1 uses one texture for all three states and tells them apart by colour alone.
    for (int state : {gui::kNormalImage, gui::kPressedImage, gui::kFocusImage}) {
        EXPECT_EQ(b->GetImage(state).texture.Get(), button01);
        EXPECT_EQ(b->GetImage(state).flags, gui::Tex::kNineSlice);
    }
    EXPECT_EQ(b->GetImage(gui::kNormalImage).GetColor(), 0xFFCCCCCCu);
    EXPECT_EQ(b->GetImage(gui::kPressedImage).GetColor(), 0xFF7F7F7Fu);
    EXPECT_EQ(b->GetImage(gui::kFocusImage).GetColor(), 0xFFFFEE00u);

    // Changing style must also clear what the last one left: the normal and pressed textures go,
    // and the normal image loses its nine-slice flag.
    b->SetStyle(5);
    EXPECT_FALSE(b->GetImage(gui::kNormalImage).texture);
    EXPECT_FALSE(b->GetImage(gui::kPressedImage).texture);
    EXPECT_EQ(b->GetImage(gui::kFocusImage).texture.Get(), gui::GetSharedTex(gui::SharedTex::kTab));
    EXPECT_EQ(b->GetImage(gui::kFocusImage).flags, gui::Tex::kNineSlice);
    EXPECT_EQ(b->GetImage(gui::kNormalImage).flags, 0);

    b->SetStyle(4);
    EXPECT_EQ(b->GetImage(gui::kFocusImage).texture.Get(), gui::GetSharedTex(gui::SharedTex::kMenuTextHighlight));
    // The nine-slice flag that style 5 set on this image must be gone again.
    EXPECT_EQ(b->GetImage(gui::kFocusImage).flags, 0);

    // Has to be in place before SetStyle(13), which takes its texture from here.
    gui::MobileDeviceTexture() = Texture("mobile");
    b->SetStyle(13);
    EXPECT_EQ(b->GetImage(gui::kPressedImage).texture.Get(), Texture("mobile").Get());
    // Index 2 is u1. The value is 245 / 512, which a float holds exactly, so an exact comparison
    // works.
    EXPECT_EQ(b->GetImage(gui::kPressedImage).GetTexRect()[2], 0.478515625f);
    // The slot is shared, so it is emptied to keep the texture out of later tests.
    gui::MobileDeviceTexture().Reset();

    v3d_CUtilPtr<gui::GfxButton> arrow = new gui::GfxButton;
    arrow->SetStyle(8);  // the right arrow is missing: nothing changes
    EXPECT_FALSE(arrow->GetImage(gui::kNormalImage).texture);
    EXPECT_EQ(arrow->GetSize(), (Vec2{0, 0}));
    arrow->SetStyle(9);
    EXPECT_EQ(arrow->GetImage(gui::kFocusImage).texture.Get(), gui::GetSharedTex(gui::SharedTex::kArrowUp));
    // An arrow style sizes the button itself as well as its images, here from 0 x 0 to 20 x 20.
    EXPECT_EQ(arrow->GetSize(), (Vec2{20, 20}));
    EXPECT_EQ(arrow->GetImage(gui::kPressedImage).GetSize(), (Vec2{20, 20}));
}

TEST_F(TexturedTest, AFrameDrawsItsBackgroundThenEightPiecesOutsideItsRectangle) {
    // Counts on nine consecutive enum values from kFrameNW: the eight pieces and the background
    // box. One left out would give the null texture that the loop below dereferences.
    for (int i = 0; i < 9; ++i)
        known.insert(std::string(gui::SharedTexName(static_cast<gui::SharedTex>(int(gui::SharedTex::kFrameNW) + i))));
    gui::LoadSharedTextures();
    v3d_CUtilPtr<gui::Frame> frame = new gui::Frame;
    frame->SetPos({200, 100});
    frame->SetSize({100, 50});
    frame->SetStyle(1);
    frame->SetColor(0xFF00FF00u);
    frame->Paint(0);
    const std::vector<DrawnRect> q = Drawn();
    ASSERT_EQ(q.size(), 9u);
    // In drawing order: the background first, 6 pixels past the rectangle on each side (200 - 6 =
    // 194, 100 + 12 = 112), then the 8 pixel pieces clockwise from the north-west, so that they
    // lie over it.
    const struct {
        gui::SharedTex texture;
        float x, y, w, h;
    } expected[] = {
        {gui::SharedTex::kBackgroundBox, 194, 94, 112, 62}, {gui::SharedTex::kFrameNW, 192, 92, 8, 8},
        {gui::SharedTex::kFrameN, 200, 92, 100, 8},         {gui::SharedTex::kFrameNE, 300, 92, 8, 8},
        {gui::SharedTex::kFrameE, 300, 100, 8, 50},         {gui::SharedTex::kFrameSE, 300, 150, 8, 8},
        {gui::SharedTex::kFrameS, 200, 150, 100, 8},        {gui::SharedTex::kFrameSW, 192, 150, 8, 8},
        {gui::SharedTex::kFrameW, 192, 100, 8, 50},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(q[i].texId, gui::GetSharedTex(expected[i].texture)->GetId()) << i;
        EXPECT_NEAR(q[i].X0(), expected[i].x, 1e-3) << i;
        EXPECT_NEAR(q[i].Y0(), expected[i].y, 1e-3) << i;
        EXPECT_NEAR(q[i].W(), expected[i].w, 1e-3) << i;
        EXPECT_NEAR(q[i].H(), expected[i].h, 1e-3) << i;
        // The frame's colour tints the pieces only; the background stays white.
        EXPECT_EQ(q[i].argb, i == 0 ? 0xFFFFFFFFu : 0xFF00FF00u) << i;
    }
}

TEST_F(TexturedTest, TheSecondFrameSetLoadsWithStyleThreeAndGoesWithStyleFourteen) {
    known = {"art/gui/textures/final_gui/gui_frame01_nw.png", "art/gui/textures/final_gui/gui_backgrnd_box02.png"};
    v3d_CUtilPtr<gui::Frame> frame = new gui::Frame;
    frame->SetStyle(3);
    // Style 3 asks the painter for its own nine textures instead of using the shared ones. Seven
    // of them are missing here, which does not stop the rest.
    EXPECT_EQ(texPainter.loads.size(), 9u);
    EXPECT_EQ(frame->GetBorderSize(), (Vec2{16, 16}));
    EXPECT_EQ(frame->GetOverhang(), (Vec2{10, 10}));
    EXPECT_EQ(frame->GetPiece(gui::Frame::kNorthWest).texture.Get(),
              Texture("art/gui/textures/final_gui/gui_frame01_nw.png").Get());
    EXPECT_TRUE(frame->GetBackground().texture);
    frame->SetSize({10, 10});
    frame->Paint(0);
    EXPECT_EQ(Drawn().size(), 9u) << "a missing piece draws as a flat quad";
    frame->SetStyle(14);
    EXPECT_FALSE(frame->GetPiece(gui::Frame::kNorthWest).texture);
    EXPECT_FALSE(frame->GetBackground().texture);
    frame->SetStyle(3);
    // 9 + 9: style 14 dropped the textures and requested none, and nothing was kept for the second
    // style 3.
    EXPECT_EQ(texPainter.loads.size(), 18u) << "each style 3 loads again";
}

TEST_F(TexturedTest, TheTutorialFadesInAndHidesWhenAFadeOutReachesZero) {
    MakeDatabase({{"en", "English", {{100700, "Press jump"}}}});
    // The language must be selected first, since ShowText looks its text up by id.
    ASSERT_TRUE(gui::TextDatabase::SelectLanguage("en"));
    v3d_CUtilPtr<gui::TutorView> view = new gui::TutorView;
    EXPECT_FALSE(view->IsVisible());
    EXPECT_FALSE(view->IsShown());
    view->ShowText(100700);
    EXPECT_TRUE(view->IsVisible() && view->IsShown());
    EXPECT_EQ(view->GetLabel().GetText(), "Press jump");
    // Four steps of 1/3 s make 4/3 s; at 0.75 per second, the rate the fade-out shows below, that
    // is one full fade.
    for (int i = 0; i < 4; ++i) view->Paint(1.0f / 3.0f);
    EXPECT_NEAR(view->alphaNow, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(view->GetFrame().GetAlpha(), view->alphaNow);
    // Throws away the fade-in's quads, so the check after HideText sees only its own paint.
    Drawn();
    view->HideText();
    view->Paint(1.0f);
    // One second takes 0.75 off: 1 - 0.75 = 0.25. HideText only starts the fade, so the view is
    // still visible.
    EXPECT_FLOAT_EQ(view->alphaNow, 0.25f);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_FALSE(Drawn().empty());
    base::Globals().prefs.tutorial = false;
    // A zero time step leaves alpha at 0.25, so the empty result comes from the preference and not
    // from the fade.
    view->Paint(0.0f);
    EXPECT_TRUE(Drawn().empty()) << "the tutorial preference is off";
    base::Globals().prefs.tutorial = true;
    // 0.25 - 0.75 stops at exactly 0, and only then does the view hide and drop its text.
    view->Paint(1.0f);
    EXPECT_EQ(view->alphaNow, 0.0f);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(view->GetLabel().GetText(), "");
}

}  // namespace
