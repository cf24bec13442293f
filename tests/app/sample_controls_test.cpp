// The sample's controls as a player's devices drive them, in the real program in this process
// (sample_run.h): made-up mouse motion through the window system's queue and virtual pads plugged in
// before the start, so that the input driver finds and names them as it would real ones and the
// bindings (sample/common/.../bindings.qlm) are matched against those names. The keys are the
// measure: they walk the character relative to the camera, a stick pushed fully runs it, and the
// mouse and the right stick turn the camera about it. A pad pulled out in play leaves the keys working.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "drv/winctx/ctx.h"
#include "game/base/globals.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_render.h"
#include "game/gui/gui_tex.h"
#include "mod/io/ctx.h"
#include "moving.h"
#include "platform/event_inject.h"
#include "sample_run.h"

namespace {

using namespace sample_run;
namespace inject = platform::inject;

/// The figure's heading: radians from +y towards -x, as `Place` takes it.
float Heading(const TQ& at) {
    return 2 * std::atan2(at.q.z, at.q.w);
}
/// The angle from a to b, in (-pi, pi].
float Turn(float a, float b) {
    return std::remainder(b - a, 2 * kPi);
}
/// How the figure went from one transform to another: along the ground, and turned (radians,
/// positive to the left).
struct Went {
    float x, y, turn;
};
Went Between(const TQ& a, const TQ& b) {
    return {b.t.x - a.t.x, b.t.y - a.t.y, Turn(Heading(a), Heading(b))};
}
bool Moved(const TQ& a, const TQ& b, float by) {
    const Went went = Between(a, b);
    return std::hypot(went.x, went.y) > by || std::fabs(went.turn) > by;
}

class SampleControlsTest : public Fixture {
protected:
    static void SetUpTestSuite() { s_packs = new SamplePacks(); }
    static void TearDownTestSuite() {
        delete s_packs;
        s_packs = nullptr;
    }
    ~SampleControlsTest() override {
        Stop();
        if (m_pad >= 0) inject::DetachVirtualPad(m_pad);
    }
    bool Start() { return Fixture::Start(*s_packs); }

    platform::Window* Window() {
        auto* holder = dynamic_cast<v3d_CModIoCtx*>(Actor("/client/io/ctx"));
        auto* ctx = holder != nullptr ? dynamic_cast<v3d_CDrvWinCtxCtx*>(holder->GetDriver()) : nullptr;
        return ctx != nullptr ? ctx->GetWindow() : nullptr;
    }
    /// Frames until `done` holds, at most `limit`. A pad is read on a thread of the input driver, so
    /// what it does reaches the program some frames later, in real time: the frames wait a little.
    template <class Done>
    bool FramesUntil(Done done, int limit = 150) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frames(1);
        }
        return done();
    }
    /// How a bound key moves the figure in 50 frames from (0, -4) facing +y, once it is under way.
    Went KeyRun(const char* key) {
        Place(0, -4, 0);
        const TQ from = Figure();
        Press(key, 1);
        FramesUntil([&] { return Moved(from, Figure(), 1e-4f); });
        const TQ moving = Figure();
        Frames(50);
        Press(key, 0);
        const TQ to = Figure();
        Frames(5);
        return Between(moving, to);
    }
    /// The same for a pad's axis held at the value, and then let go; the figure must come to rest.
    Went StickRun(int axis, int value) {
        Place(0, -4, 0);
        const TQ from = Figure();
        inject::SetPadAxis(m_pad, axis, value);
        EXPECT_TRUE(FramesUntil([&] { return Moved(from, Figure(), 1e-4f); })) << "axis " << axis;
        const TQ moving = Figure();
        Frames(50);
        const TQ to = Figure();
        inject::SetPadAxis(m_pad, axis, 0);
        EXPECT_TRUE(FramesUntil([&] {
            const TQ before = Figure();
            Frames(1);
            return !Moved(before, Figure(), 1e-5f);
        })) << "let go, axis "
            << axis << " stops it";
        return Between(moving, to);
    }

    static inline SamplePacks* s_packs = nullptr;
    int m_pad = -1;
};

// One pad per pattern of the bindings. A pad that the system knows as a game controller is listed
// under the driver's standard name and layout, whatever its own name; one it does not know keeps its
// name and lists its axes in order, the right stick's x third ("Z Axis"). The virtual pad named as
// the Xbox 360 pad is laid out as that pad's own driver lays it out: the left trigger is its third
// axis and the right stick's x its fourth.
struct PadCase {
    const char* name;
    bool standard;
    int rightX;  // the virtual pad's axis of the right stick's x, or -1 where no axis of it turns
};
const PadCase kPads[] = {
    {"Xbox 360 Controller", true, 3},
    {"Logitech Gamepad", false, 2},
    {"Generic USB Joystick", false, -1},
};

class SamplePadTest : public SampleControlsTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(SamplePadTest, ItsLeftStickWalksAndRunsTheCharacterItsRightStickTurnsTheCamera) {
    const PadCase& pad = GetParam();
    inject::VirtualPad virtualPad;
    virtualPad.standard = pad.standard;
    virtualPad.axes = 4;
    virtualPad.buttons = 10;
    virtualPad.name = pad.name;
    m_pad = inject::AttachVirtualPad(virtualPad);
    ASSERT_GE(m_pad, 0);
    ASSERT_TRUE(Start());

    // What the keys do over 50 frames, once under way, facing +y with the camera behind: W walks 2 m
    // forwards, D to the right.
    const Went walk = KeyRun("w");
    ASSERT_NEAR(walk.y, kWalkSpeed, 0.05f);
    ASSERT_NEAR(walk.x, 0, 1e-3f);
    EXPECT_GT(KeyRun("d").x, 1.0f);

    // Plugged in and untouched, the pad moves nothing.
    Place(0, -4, 0);
    const TQ still = Figure();
    Frames(30);
    EXPECT_FALSE(Moved(still, Figure(), 1e-4f));

    // The left stick pushed fully forwards (up is negative) runs forwards, at up to 4 m/s, twice the
    // walk, and pulled back, backwards, towards the camera; its x, fully right, goes to the right.
    const Went forwards = StickRun(inject::kLeftY, -32768);
    EXPECT_GT(forwards.y, 1.8f * walk.y);
    EXPECT_LT(forwards.y, 2.05f * walk.y);
    // A centimetre of sideways drift over the run: frames are timed by the clock, so on a busy machine
    // the turn back from facing right to facing forwards takes a longer step or two.
    EXPECT_NEAR(forwards.x, 0, 0.01f);
    EXPECT_LT(StickRun(inject::kLeftY, 32767).y, -1.8f * walk.y);
    EXPECT_GT(StickRun(inject::kLeftX, 32767).x, 1.0f);
    // The right stick's x turns the camera about the character, which stays.
    if (pad.rightX >= 0) {
        Place(0, -4, 0);
        Frames(10);
        const TQ at = Figure();
        const TQ eye = Transf("/client/action_camera");
        inject::SetPadAxis(m_pad, pad.rightX, 32767);
        EXPECT_TRUE(FramesUntil([&] {
            const TQ now = Transf("/client/action_camera");
            return std::hypot(now.t.x - eye.t.x, now.t.y - eye.t.y) > 0.5f;
        })) << "the camera went round";
        inject::SetPadAxis(m_pad, pad.rightX, 0);
        EXPECT_FALSE(Moved(at, Figure(), 1e-4f));
    }

    // The first button is no jump: the game's character walks, and stays on the floor.
    Place(0, -4, 0);
    inject::SetPadButton(m_pad, inject::kButtonA, true);
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frames(1);
        ASSERT_NEAR(Figure().t.z, 0, 0.02f) << "frame " << i;
    }
    inject::SetPadButton(m_pad, inject::kButtonA, false);
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

INSTANTIATE_TEST_SUITE_P(ByName, SamplePadTest, ::testing::ValuesIn(kPads), [](const auto& param) {
    std::string name;
    for (const char* c = param.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
    }
    return name;
});

TEST_F(SampleControlsTest, APadUnpluggedInPlayLeavesTheGameGoingAndTheKeysWalking) {
    inject::VirtualPad virtualPad;
    virtualPad.standard = true;
    virtualPad.axes = 4;
    virtualPad.buttons = 10;
    virtualPad.name = "Xbox 360 Controller";
    m_pad = inject::AttachVirtualPad(virtualPad);
    ASSERT_GE(m_pad, 0);
    ASSERT_TRUE(Start());
    const float walked = KeyRun("w").y;

    // Pulled out while its stick runs the figure forwards: the run stops, and nothing is reported.
    Place(0, -4, 0);
    const TQ from = Figure();
    inject::SetPadAxis(m_pad, inject::kLeftY, -32768);
    ASSERT_TRUE(FramesUntil([&] { return Moved(from, Figure(), 0.5f); })) << "the stick runs the figure";
    inject::DetachVirtualPad(m_pad);
    m_pad = -1;
    EXPECT_TRUE(FramesUntil([&] {
        const TQ before = Figure();
        Frames(1);
        return !Moved(before, Figure(), 1e-5f);
    })) << "a stick that is gone runs nothing";
    const std::uint32_t clock = g_clock;
    Frames(100);
    EXPECT_GT(g_clock, clock);
    EXPECT_EQ(m_rec.ErrorCount(), 0);

    // Unless the game holds for the lost controller (when the loss reaches the pause actor), it plays
    // on: the keys walk the figure on.
    if (base::Globals().pause.ControllerLostPause) {
        Actor("pause_switch")->call("test", nullptr, "set_value_off");
        Frames(2);
    }
    EXPECT_FALSE(base::Globals().pause.Any());
    EXPECT_GT(KeyRun("w").y, 0.9f * walked);
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleControlsTest, TheHintsShowThePadsButtonForTheInteractionUntilTheMouseMovesThenItsKey) {
    ASSERT_TRUE(Start());
    Frames(5);
    // How the interface's texts show "{input:interaction}", as the story's first hint has it.
    const auto shown = [] {
        std::vector<gui::InputDisplayItem> items;
        gui::InputDisplay& display = gui::GetInputDisplay();
        v3d_CUtilStr input;
        for (int i = 0; display.GetBoundInput("interaction", i, input); ++i) {
            const gui::InputDisplayItem item = display.GetItem(input);
            if (item.kind != gui::InputDisplayItem::Kind::None) items.push_back(item);
        }
        return items;
    };
    gui::Font* font = gui::GetFontOfType(1);
    ASSERT_NE(font, nullptr);
    const float space = font->Measure("press  to talk");

    // A first start plays with the pad: the hint shows the pad's button bound to the interaction.
    EXPECT_EQ(base::Globals().prefs.controller, 0);
    std::vector<gui::InputDisplayItem> items = shown();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, gui::InputDisplayItem::Kind::Icon);
    EXPECT_GT(font->Measure("press {input:interaction} to talk"), space + 5) << "the icon takes its room";

    // A slight stir of the mouse is not yet its use; moving it is, and the hint names the key.
    Move("pre_move_cursor_x", 0.01f);
    Frames(1);
    EXPECT_EQ(base::Globals().prefs.controller, 0);
    Move("pre_move_cursor_y", -0.1f);
    Frames(1);
    EXPECT_EQ(base::Globals().prefs.controller, 1);
    items = shown();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, gui::InputDisplayItem::Kind::KeyName);
    EXPECT_EQ(items[0].keyName.View(), "E");
    EXPECT_FLOAT_EQ(font->Measure("press {input:interaction} to talk"), font->Measure("press E to talk"));
    EXPECT_EQ(m_rec.ErrorCount(), 0);
}

TEST_F(SampleControlsTest, TheMenuPointerIsTheCursorActorWhichTheInterfaceMovesAndAsks) {
    ASSERT_TRUE(Start());
    Frames(5);
    // Played with the mouse, a menu asks for the pointer every frame it shows it; the interface moves
    // it, asks where it is and has it updated and painted.
    base::Globals().prefs.controller = 1;
    gui::GUIRender_WarpCursor(-0.5f, 0.25f);
    float x = 0, y = 0;
    gui::GUIRender_GetCursorPos(x, y);
    EXPECT_FLOAT_EQ(x, -0.5f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    for (int frame = 0; frame < 3; ++frame) {
        Actor("/client/mousecursor")->call("test", nullptr, "show_mouse");
        Frames(1);
        EXPECT_FALSE(base::Globals().cursorRequest) << "the interface took the request";
    }
    EXPECT_EQ(m_rec.ErrorCount(), 0) << "every question and command reaches an actor that answers it";
}

TEST_F(SampleControlsTest, TheMenuPointerIsDrawnWithItsTipWhereTheInterfacePutIt) {
    // Screenshots take the first free name: a folder of its own keeps older ones from being read.
    const InFolder folder;
    ASSERT_TRUE(Start());
    FadeIn();
    base::Globals().prefs.controller = 1;
    // The action camera settles behind the character over its first frames.
    Frames(200);
    v3d_CFrmActor* pointer = Actor("/client/mousecursor");
    const Shot hidden = Screenshot("pointer_hidden");
    // The interface's pointer runs from -1 at the left and top to 1 at the right and bottom.
    gui::GUIRender_WarpCursor(-0.5f, -0.5f);
    // The keys that started the game from the main menu hid the pointer until the mouse moves.
    pointer->callFloat("test", nullptr, "move_cursor_x", 0.01f);
    // A menu asks for the pointer every frame; the screenshot is of the frame presented last.
    for (int frame = 0; frame < 2; ++frame) {
        pointer->call("test", nullptr, "show_mouse");
        Frames(1);
    }
    const Shot shown = Screenshot("pointer_shown");
    ASSERT_EQ(shown.width, hidden.width);
    ASSERT_EQ(shown.height, hidden.height);
    const int w = shown.width, h = shown.height;
    // The sprite is 0.08 by 0.1067 of the screen, its tip at the pointer, its body below and right.
    const int x0 = w / 4, y0 = h / 4, x1 = x0 + w * 4 / 100, y1 = y0 + h * 53 / 1000;
    const auto white = [](const std::array<int, 3>& c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; };
    const int area = (x1 - x0) * (y1 - y0);
    // The arrowhead's white body fills about a tenth of its square.
    EXPECT_GT(shown.Count(x0, y0, x1, y1, white), area / 16) << "the pointer is drawn";
    EXPECT_LT(hidden.Count(x0, y0, x1, y1, white), area / 50) << "not there without the pointer";
    // Its tip, rimmed dark, is in the top left corner; the bottom right corner is left as it was.
    const auto changed = [&](int xa, int ya, int xb, int yb) {
        int n = 0;
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x) n += shown.At(x, y) != hidden.At(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(changed(x0, y0, x0 + 6, y0 + 6), 4);
    EXPECT_EQ(changed(x1 - 6, y1 - 6, x1, y1), 0);
    // Nothing up and left of the tip, nor where a picture turned over would put the sprite.
    EXPECT_EQ(shown.Count(x0 - 20, y0 - 20, x0 - 2, y0 - 2, white),
              hidden.Count(x0 - 20, y0 - 20, x0 - 2, y0 - 2, white));
    EXPECT_EQ(shown.Count(x0, h - y1, x1, h - y0, white), hidden.Count(x0, h - y1, x1, h - y0, white));
    EXPECT_EQ(m_rec.ErrorCount(), 0);
}

TEST_F(SampleControlsTest, TheInterfaceTakesItsSharedTexturesFromTheWorldStateAtSetUp) {
    ASSERT_TRUE(Start());
    for (int i = 0; i < gui::kSharedTexCount; ++i) {
        EXPECT_NE(gui::GetSharedTex(static_cast<gui::SharedTex>(i)), nullptr) << gui::SharedTexName(gui::SharedTex(i));
    }
}

TEST_F(SampleControlsTest, TheMouseTurnsTheCameraAboutTheCharacterWhichStays) {
    ASSERT_TRUE(Start());
    platform::Window* window = Window();
    ASSERT_NE(window, nullptr);
    Place(0, -4, 0);
    Frames(10);
    // The camera's heading about the character: radians from +y towards -x of the way it looks.
    const auto cameraHeading = [&] {
        const TQ eye = Transf("/client/action_camera");
        const TQ at = Figure();
        return std::atan2(-(at.t.x - eye.t.x), at.t.y - eye.t.y);
    };
    float first = 0;
    for (const int dx : {100, -250}) {
        const TQ figure = Figure();
        const float before = cameraHeading();
        inject::MouseMotion(window, 400, 300, dx, 0);
        Frames(10);
        const float turned = Turn(before, cameraHeading());
        // A move to one side turns the camera one way about the character, to the other side the
        // other way.
        EXPECT_GT(std::fabs(turned), 0.01f) << dx;
        if (dx > 0) {
            first = turned;
        } else {
            EXPECT_LT(turned * first, 0) << dx;
        }
        EXPECT_FALSE(Moved(figure, Figure(), 1e-5f)) << "the character stays as it stood";
    }
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleControlsTest, TheKeysPressedInTheWindowWalkTheCharacterRelativeToTheCamera) {
    ASSERT_TRUE(Start());
    platform::Window* window = Window();
    ASSERT_NE(window, nullptr);
    // Keys by their usage ids: 26 W, 7 D, 44 Space. Each is taken a frame or two after its press.
    const auto held = [&](int usage, int frames) {
        Place(0, -4, 0);
        inject::Key(window, usage, true);
        Frames(2);
        const TQ from = Figure();
        Frames(frames);
        const TQ to = Figure();
        inject::Key(window, usage, false);
        Frames(5);
        return Between(from, to);
    };
    const Went walk = held(26, 50);
    EXPECT_NEAR(walk.y, kWalkSpeed, 0.05f);
    EXPECT_NEAR(walk.x, 0, 1e-3f);
    // D goes to the right of the camera's view.
    EXPECT_GT(held(7, 50).x, 1.0f);

    // Space held down, its key repeating, is no jump: the game's character stays on the floor.
    Place(0, -4, 0);
    inject::Key(window, 44, true);
    for (int i = 0; i < 60; ++i) {
        if (i % 10 == 5) inject::Key(window, 44, true, true);
        Frames(1);
        ASSERT_NEAR(Figure().t.z, 0, 0.02f) << "frame " << i;
    }
    inject::Key(window, 44, false);
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

}  // namespace
