// The loading screen through a recording driver: its throttle and presentation while loading, the
// draws outside loading, the fader's part, the pictures it reads and what it gives back.
#include "game/frontend/loading_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/gui/gui_render.h"
#include "game/render/render_fixture.h"
#include "platform/clock.h"
#include "support/byte_stream.h"

namespace {

// Drives the loading screen with a hand-set tick counter and an in-memory file table, then judges
// it by the calls the recording driver has logged. The fixture installs both sources and connects
// the screen; a test then calls Init to load the pictures, and Show, Draw or a read to cause
// draws. Time moves only when a test changes the counter, so the intervals are exact.
std::uint32_t g_ticks = 0;
std::uint32_t Ticks() {
    return g_ticks;
}

// Shared by all tests in the file, so the fixture clears and refills it for each one.
std::map<std::string, std::vector<std::uint8_t>>& Files() {
    static std::map<std::string, std::vector<std::uint8_t>> files;
    return files;
}

// A name not in the table returns false and leaves the stream as it was; the caption takes this
// path.
bool OpenFile(v3d_CUtilPtr<v3d_CUtilStream>& stream, std::string_view name) {
    const auto found = Files().find(std::string(name));
    if (found == Files().end()) return false;
    stream = new ByteStream(found->second);
    return true;
}

class LoadingScreenTest : public RenderFixture {
protected:
    LoadingScreenTest() {
        g_ticks = 100000;
        platform::SetTickSource(Ticks);
        Files().clear();
        for (const char* name : {"art/gui/loadingscreen/velmora_logo.png", "art/gui/loadingscreen/plane1.png",
                                 "art/gui/loadingscreen/plane2.png"})
            Files()[name] = {1, 2, 3};
        frontend::LoadingScreen_SetFileSource(OpenFile);
        frontend::LoadingScreen_Connect();
    }
    // Runs before the base fixture is destroyed, so the screen is reset while the recording driver
    // still exists.
    ~LoadingScreenTest() override {
        frontend::LoadingScreen_Reset();
        platform::SetTickSource(nullptr);
    }

    int Count(std::string_view prefix) const { return static_cast<int>(gfx->CallsStartingWith(prefix).size()); }
    // Each presented frame logs one EndRender and each draw one SetViewport, so comparing the two
    // counts tells drawing from presenting.
    int Presents() const { return Count("EndRender("); }
    int Draws() const { return Count("SetViewport("); }
};

TEST_F(LoadingScreenTest, ThrottlesItsDrawsWhileLoadingAndPresentsEachOne) {
    base::LoadingScreen().Init();
    EXPECT_EQ(Count("CreateTexStream("), 3) << "the caption's file is missing";
    EXPECT_EQ(Draws(), 0) << "set-up draws nothing";
    base::LoadingScreen().Show();
    EXPECT_TRUE(base::LoadingScreen().IsShown());
    EXPECT_EQ(base::Globals().ScreenFader.level, 1.0f);
    EXPECT_EQ(base::Globals().ScreenFader.speed, 0.0f);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(Presents(), 1);
    EXPECT_EQ(Count("Paint("), 5) << "the veil and four pictures";

    // Each step is added to the previous tick, not to the last draw. A draw needs more than 40 ms
    // since the last one: 40 is refused, 1 more makes 41 and draws, 41 draws, 39 is refused, 2
    // more makes 41 and draws. A refused call must not restart the interval.
    const struct {
        std::uint32_t step;
        bool drawn;
    } steps[] = {{40, false}, {1, true}, {41, true}, {39, false}, {2, true}};
    int draws = 1;
    for (const auto& s : steps) {
        g_ticks += s.step;
        frontend::LoadingScreen_DrawFromRead();
        if (s.drawn) ++draws;
        EXPECT_EQ(Draws(), draws) << "after " << s.step << " ms";
        EXPECT_EQ(Presents(), draws);
    }
}

TEST_F(LoadingScreenTest, OutsideLoadingEveryCallDrawsWithoutPresentingAndKeepsTheDriversState) {
    base::LoadingScreen().Init();
    base::Globals().ScreenFader.level = 0.5f;
    base::LoadingScreen().Draw();
    base::LoadingScreen().Draw();
    EXPECT_EQ(Draws(), 2);
    EXPECT_EQ(Presents(), 0);
    // A read outside loading may come in the middle of another render: it draws too, inside a pair
    // that keeps that render's state.
    const std::size_t mark = gfx->calls.size();
    frontend::LoadingScreen_DrawFromRead();
    EXPECT_EQ(Draws(), 3);
    EXPECT_EQ(Presents(), 0);
    EXPECT_EQ(gfx->calls[mark], "SaveState()");
    EXPECT_EQ(gfx->calls.back(), "RestoreState()");
    EXPECT_EQ(gfx->calls[gfx->calls.size() - 2], "SetDepthTest(true)");
    EXPECT_EQ(Count("SaveState()"), 3);
    EXPECT_EQ(Count("RestoreState()"), 3);
    EXPECT_EQ(gfx->CallsStartingWith("SetMaterialColor(").front(), "SetMaterialColor((0 0 0 0.5))");

    // A clear fader draws nothing, also while loading.
    g_ticks += 100;
    // Show sets the level to 1 and makes the fourth draw, so the level can be cleared only after
    // it. The further 100 ms rule out the throttle as the reason nothing more is drawn.
    base::LoadingScreen().Show();
    base::Globals().ScreenFader.level = 0.0f;
    g_ticks += 100;
    frontend::LoadingScreen_DrawFromRead();
    base::LoadingScreen().Draw();
    EXPECT_EQ(Draws(), 4);
}

TEST_F(LoadingScreenTest, HidingFadesTheFaderOutOverOneSecond) {
    base::LoadingScreen().Init();
    base::LoadingScreen().Show();
    base::LoadingScreen().Hide();
    EXPECT_FALSE(base::LoadingScreen().IsShown());
    EXPECT_EQ(base::Globals().ScreenFader.level, 1.0f);
    // Hide leaves the level at 1 and only sets the speed; at -1 per second the level reaches 0
    // after one second.
    EXPECT_EQ(base::Globals().ScreenFader.speed, -1.0f);
}

TEST_F(LoadingScreenTest, TheThrottleAndTheAngleSurviveTheTickCounterWrapping) {
    base::LoadingScreen().Init();
    g_ticks = 0xFFFFFFF0u;
    base::LoadingScreen().Show();
    // Unsigned subtraction carries across the wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms, and 0x19
    // gives 0x29, or 41 ms.
    g_ticks = 0x10u;  // 32 ms later
    frontend::LoadingScreen_DrawFromRead();
    EXPECT_EQ(Draws(), 1);
    g_ticks = 0x19u;  // 41 ms later
    frontend::LoadingScreen_DrawFromRead();
    EXPECT_EQ(Draws(), 2);
    EXPECT_EQ(frontend::LoadingScreen_LastDraw(), 0x19u);
}

TEST_F(LoadingScreenTest, ThePlanesGoOnTurningSmoothlyAfterWeeksOfUptime) {
    base::LoadingScreen().Init();
    base::Globals().ScreenFader.level = 1.0f;
    const auto firstPlaneAt = [&](std::uint32_t ticks) {
        g_ticks = ticks;
        // Clearing the log makes index 0 the first plane of this draw rather than of an earlier
        // one.
        gfx->calls.clear();
        base::LoadingScreen().Draw();
        return gfx->CallsStartingWith("SetTransf(1, 0")[0];
    };
    const std::uint32_t weeks = 0x80000000u;  // about 25 days
    // 0x80000000 is 2147483648, which leaves 13648 after division by 26000, so both ticks must
    // give the same matrix text.
    EXPECT_EQ(firstPlaneAt(weeks), firstPlaneAt(weeks % 26000u)) << "the turn repeats every 26 s";
    // Near 2^31 a float can only step by 256, so ticks converted to float before the remainder is
    // taken would lose these 41 ms and the planes would turn in jerks.
    EXPECT_NE(firstPlaneAt(weeks), firstPlaneAt(weeks + 41)) << "a frame 41 ms later shows a new angle";
}

TEST_F(LoadingScreenTest, PlacesThePicturesForTheAspectRatioAndDrawsAMissingOnePlain) {
    gui::GuiState().proj.aspect = 16.0f / 9.0f;
    base::LoadingScreen().Init();
    g_ticks = 0;  // angle 0: no turn and no pulse
    base::Globals().ScreenFader.level = 1.0f;
    base::LoadingScreen().Draw();
    const std::vector<std::string> transforms = gfx->CallsStartingWith("SetTransf(1, 0");
    // Must stop the test on failure, since the lines below index up to element 3.
    ASSERT_EQ(transforms.size(), 4u) << "the veil's view is reset, each picture sets its own";
    // Rows of the planes' scale 0.5 with x narrowed by 9/16, the logo's 0.8 and 0.15, the caption's
    // 0.3 and 0.075 moved 0.65 along y.
    EXPECT_EQ(transforms[0], "SetTransf(1, 0, [0.28125 -0 0 0 0 0.5 0 0 0 0 1 0 0 0 0 1])");
    // The match is on exact text, so 0.8 * 9/16 appears with its float rounding as 0.45000002.
    EXPECT_EQ(transforms[2], "SetTransf(1, 0, [0.45000002 0 0 0 0 0.15 0 0 0 0 1 0 0 0 0 1])");
    EXPECT_EQ(transforms[3], "SetTransf(1, 0, [0.16875 0 0 0 0 0.075 0 0.65 0 0 1 0 0 0 0 1])");
    // The veil and the caption go without a texture.
    EXPECT_EQ(Count("SetTex("), 3);
    EXPECT_EQ(Count("ResetTex(0)"), 2);
}

TEST_F(LoadingScreenTest, GivesItsTexturesAndBatchBackBeforeTheDriversGo) {
    base::LoadingScreen().Init();
    base::LoadingScreen().Init();
    EXPECT_EQ(Count("CreateBatch("), 1) << "made once for the driver";
    // The release comes while the driver is still recording, so the destroy calls can be counted.
    // Two Inits still end in three textures and one batch given back.
    base::ReleaseGameSingletons();
    EXPECT_EQ(Count("DestroyTex("), 3);
    EXPECT_EQ(Count("DestroyBatch("), 1);
    // With the fader opaque, a clear level can't be what keeps the next Draw from drawing.
    base::Globals().ScreenFader.level = 1.0f;
    base::LoadingScreen().Draw();
    EXPECT_EQ(Draws(), 0) << "nothing to draw once given back";
}

}  // namespace
