/*
 * Runs the interface renderer against a recording graphics driver and checks the quads,
 * projections and pointer calls that come out. Drawing calls only add passes to a global list;
 * Drawn() later performs these in key order and reads positions, colours and texture coordinates
 * back from the vertex streams. Stub actors stand for the graphics environment, cursor, viewports
 * and engine states and must be registered before the renderer looks them up. The renderer keeps
 * its state in globals, so the fixture resets them before and after each test and releases the
 * handles while the driver still exists.
 */
#include "game/gui/gui_render.h"

#include <cmath>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/render_math.h"
#include "eng/interf/shader.h"
#include "eng/state/state_imp.h"
#include "frm/eng/render/extra_passes.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/singletons.h"
#include "game/gui/font.h"
#include "game/render/gui_gfx.h"
#include "game/render/paint_quad.h"
#include "game/world/save_game.h"
#include "gui_fixture.h"

namespace {

/// An actor that answers one object and records the matrices and floats it is sent.
class StubActor final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd.View() == answerCmd) return answer;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    void callMat4x4f(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, const v3d_FrmMat4x4f& m) override {
        if (cmd == "set_proj") projections.push_back(m);
    }
    float floatCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        // The two axes get different values, so a mix-up of x and y would show.
        return cmd == "get_cursor_x" ? 0.25f : -0.5f;
    }
    void callFloat(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, float v) override {
        floats.emplace_back(std::string(cmd.View()), v);
    }
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override { cmds.emplace_back(cmd.View()); }

    std::string answerCmd;
    v3d_FrmObjPtr answer;
    std::vector<v3d_FrmMat4x4f> projections;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::string> cmds;
    // The entry registers the actor under its name in the scope and is kept inside the stub, so
    // the two live equally long.
    v3d_CFrmAdminEntry entry;
};

// The client area of 200 by 100 is deliberately not square, so scaling an axis by the wrong side
// gives a wrong result. Calls are logged and do not move x and y.
class FakePointer final : public gui::SystemPointer {
public:
    bool GetClientPos(int& px, int& py, int& w, int& h) override {
        px = x, py = y, w = width, h = height;
        return true;
    }
    void WarpClient(int px, int py) override { warps.emplace_back(px, py); }
    void SetShown(bool shown) override { shownCalls.push_back(shown); }

    int x = 0, y = 0, width = 200, height = 100;
    std::vector<std::pair<int, int>> warps;
    std::vector<bool> shownCalls;
};

// Two opposite corners describe the quad in fractions of the screen; the colour is taken from its
// first vertex.
struct Quad {
    int priority;
    int texId;
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    std::uint32_t argb;
};

class GuiRenderTest : public GuiTest {
protected:
    GuiRenderTest() {
        // The base constructor has already set the recording painter. The renderer puts its own
        // painter in that port when it is made, so tests here go through the real one.
        gui::ResetGuiRender();
        gfx->screenWidth = 1280;
        gfx->screenHeight = 720;
        gfxEnv->gfxEng = gfx;
        // The renderer finds its driver by asking this actor for the environment object, so the
        // stub and the screen size are set before any renderer is made.
        AddStub("gfxenv", "get_gfxenvobj", gfxEnv.Get());
        cursor = AddStub("cursor", "", nullptr);
        base::GamePort<gui::SystemPointer>::Set(&pointer);
    }
    ~GuiRenderTest() override {
        // This body runs before the fixture's members are destroyed, so the renderer lets go of
        // the driver while it still exists. The batches and the pass list are global and would
        // otherwise carry quads into the next test.
        base::ReleaseGameSingletons();
        gui::ResetGuiRender();
        render::PaintQuadBatch_ResetAll();
        EngUtil_ExtraPasses().Clear();
    }

    StubActor* AddStub(const char* name, const char* answerCmd, v3d_CCompObj* answer) {
        auto* stub = new StubActor;
        stub->answerCmd = answerCmd;
        stub->answer = answer;
        // The vector owns the stub, and the returned pointer is valid as long as the fixture. A
        // stub may be added after the renderer is made, which the tests of lazy lookup use.
        stubs.emplace_back(stub);
        scope->Register("test", stub->entry, name, stub);
        return stub;
    }

    gui::GUIRender* MakeRender(const std::string& infoCollect = "") {
        return Make<gui::GUIRender>("gui.guirender", "name \"guirender\" gfxenv \"gfxenv\" infocollect \"" +
                                                         infoCollect + "\" cursor \"cursor\"");
    }

    /// Every quad listed, drawn through the recorder in key order.
    std::vector<Quad> Drawn() {
        std::vector<Quad> quads;
        // The list is copied and then emptied, so a second call returns only what was drawn since
        // the first.
        v3d_CUtilArray<v3d_CEngRenderPass> list = EngUtil_ExtraPasses();
        EngUtil_ExtraPasses().Clear();
        // The sort is stable: quads of equal priority keep the order in which they were drawn, and
        // the tests index them on that basis.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        int texId = 0;
        int priority = 0;
        gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
            const auto* pos = static_cast<const float*>(rec->streams[0].data);
            const auto* col = static_cast<const std::uint32_t*>(rec->streams[1].data);
            const auto* uv = static_cast<const float*>(rec->streams[2].data);
            // Each quad has four vertices. Vertices 0 and 2 are opposite corners; positions take
            // three floats per vertex and texture coordinates two.
            for (int q = 0; q < rec->vertexRange.count / 4; ++q) {
                const int v = 4 * q;
                quads.push_back({priority, texId, pos[3 * v], pos[3 * v + 1], pos[3 * (v + 2)], pos[3 * (v + 2) + 1],
                                 uv[2 * v], uv[2 * v + 1], uv[2 * (v + 2)], uv[2 * (v + 2) + 1], col[v]});
            }
        };
        for (const v3d_CEngRenderPass& pass : list) {
            // The priority is the top 16 bits of the key. It is set before the pass is performed
            // because the callback reads it while the quads are being painted.
            priority = int(pass.key >> 48);
            const std::size_t before = gfx->calls.size();
            pass.shaderJob->Perform(pass, nullptr);
            for (std::size_t i = before; i < gfx->calls.size(); ++i)
                if (gfx->calls[i].rfind("SetTex(0, ", 0) == 0) texId = std::stoi(gfx->calls[i].substr(10));
            (void)texId;
        }
        // The callback refers to local variables of this function and must not remain set after
        // the return.
        gfx->onPaint = nullptr;
        return quads;
    }

    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    std::vector<v3d_CUtilPtr<StubActor>> stubs;
    StubActor* cursor = nullptr;
    FakePointer pointer;
};

TEST_F(GuiRenderTest, SetUpPublishesTheDisplayAndReportsWhatIsMissing) {
    ASSERT_NE(MakeRender("info"), nullptr);
    EXPECT_EQ(render::GuiGfx_GetDriver(), gfx.Get());
    // The fixture's recording painter reports 640 by 480, so 1280 by 720 shows that the renderer
    // has put its own painter in the port.
    EXPECT_EQ(base::GamePort<gui::Painter>::Get().GetDisplayWidth(), 1280);
    EXPECT_EQ(base::GamePort<gui::Painter>::Get().GetDisplayHeight(), 720);
    // "infocollect" names no actor: reported, and set-up goes on.
    EXPECT_FALSE(rec.errors.empty());

    // Releasing must take back both the driver and the painter, so that later drawing cannot reach
    // a renderer that is gone.
    base::ReleaseGameSingletons();
    EXPECT_EQ(render::GuiGfx_GetDriver(), nullptr);
    EXPECT_FALSE(base::GamePort<gui::Painter>::IsSet());
}

TEST_F(GuiRenderTest, RectanglesMapReferenceUnitsToScreenFractions) {
    MakeRender();
    gui::GuiRenderState& gs = gui::GuiState();
    // The aspect is set by hand because no step has run that would work it out.
    gs.proj.aspect = 16.0f / 9.0f;
    // Units are fractions of 640 by 480: x runs from 64 / 640 = 0.1 to (64 + 320) / 640 = 0.6, and
    // y likewise from 48 / 480 to 288 / 480. The priority argument of 0 comes out as 31000.
    gui::GUIRender_DrawTexturedRect(nullptr, 64, 48, 320, 240, 0, 0, 1, 1, 0xFF112233u, 0);
    gui::GUIRender_DrawAspectRect(nullptr, 0, 0, 640, 480, 0x80FFFFFFu, 0, true);
    gui::GUIRender_DrawAspectRect(nullptr, 0, 0, 640, 480, 0x80FFFFFFu, 0, false);
    const std::vector<Quad> q = Drawn();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].priority, 31000);
    EXPECT_FLOAT_EQ(q[0].x0, 0.1f);
    EXPECT_FLOAT_EQ(q[0].y0, 0.1f);
    EXPECT_FLOAT_EQ(q[0].x1, 0.6f);
    EXPECT_FLOAT_EQ(q[0].y1, 0.6f);
    EXPECT_EQ(q[0].argb, 0xFF112233u);
    // 640 wide on a 853.33 wide display: centred from 106.67 / 853.33.
    EXPECT_NEAR(q[1].x0, 0.125f, 1e-6);
    EXPECT_NEAR(q[1].x1, 0.875f, 1e-6);
    // With the last argument false the same rectangle is stretched over the full width instead of
    // being centred.
    EXPECT_FLOAT_EQ(q[2].x0, 0.0f);
    EXPECT_FLOAT_EQ(q[2].x1, 1.0f);
}

TEST_F(GuiRenderTest, ClippingCutsPositionsAndTextureCoordinatesTogether) {
    MakeRender();
    gui::GuiRenderState& gs = gui::GuiState();
    // The numbers are edges, not a size: the first quad reaches down to 250 and is cut at 200.
    gs.clip = {true, 100, 100, 300, 200};
    gs.drawPriority = 39006;
    gui::GUIRender_DrawClippedRect(nullptr, 50, 150, 100, 100, 0, 0, 1, 1, 0xFFFFFFFFu);  // left and bottom cut
    gui::GUIRender_DrawClippedRect(nullptr, 400, 150, 10, 10, 0, 0, 1, 1, 0xFFFFFFFFu);   // wholly outside
    gui::GUIRender_DrawClippedRect(nullptr, 120, 120, 20, 20, 0.5f, 0.5f, 0.75f, 0.75f, 0xFFFFFFFFu);  // inside
    const std::vector<Quad> q = Drawn();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].priority, 39006);
    EXPECT_FLOAT_EQ(q[0].x0, 100.0f / 640);
    EXPECT_FLOAT_EQ(q[0].x1, 150.0f / 640);
    EXPECT_FLOAT_EQ(q[0].y0, 150.0f / 480);
    EXPECT_FLOAT_EQ(q[0].y1, 200.0f / 480);
    // The quad spans 50 to 150 and loses everything left of 100, half of its width, so u starts at
    // 0.5. Cutting the position alone would squeeze the whole picture into the remaining half.
    EXPECT_FLOAT_EQ(q[0].u0, 0.5f);
    EXPECT_FLOAT_EQ(q[0].u1, 1.0f);
    EXPECT_FLOAT_EQ(q[0].v0, 0.0f);
    EXPECT_FLOAT_EQ(q[0].v1, 0.5f);
    // The quad that lies inside keeps its texture rectangle. The one outside left no entry at all,
    // so this is already index 1.
    EXPECT_FLOAT_EQ(q[1].u0, 0.5f);
    EXPECT_FLOAT_EQ(q[1].v1, 0.75f);
}

TEST_F(GuiRenderTest, ThePainterDrawsDisplayPixelsAndConvertsTheClipRectangle) {
    MakeRender();
    gui::GuiState().clip = {true, 0, 0, 320, 480};  // the left half of the virtual screen: 640 display pixels
    NamedTex page("page");
    gui::Painter& painter = base::GamePort<gui::Painter>::Get();
    // The quad spans display pixels 600 to 680 and the clip edge lies at 640, so half of it
    // remains and u ends at 0.5. Comparing the pixels directly with the virtual edge of 320 would
    // have dropped it completely.
    painter.DrawClippedRect(&page, {600, 360, 80, 36}, {0, 0, 1, 1}, 0xFFFFFFFFu);
    painter.DrawClippedRect(nullptr, {0, 0, 10, 10}, {0, 0, 1, 1}, 0xFFFFFFFFu);  // no texture: nothing
    const std::vector<Quad> q = Drawn();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].priority, 39002);
    EXPECT_FLOAT_EQ(q[0].x0, 600.0f / 1280);
    EXPECT_FLOAT_EQ(q[0].x1, 0.5f);
    EXPECT_FLOAT_EQ(q[0].y0, 0.5f);
    EXPECT_FLOAT_EQ(q[0].y1, 396.0f / 720);
    EXPECT_FLOAT_EQ(q[0].u1, 0.5f);
}

TEST_F(GuiRenderTest, TheStepMovesTheFadersAndDrawsLetterboxAndSceneFade) {
    gui::GUIRender* render = MakeRender();
    base::GameGlobals& g = base::Globals();
    // The two values are level and speed: 0.25 + 0.5 x 0.5 seconds gives the expected 0.5.
    g.SceneFader = {0.25f, 0.5f};
    gui::GuiState().letterboxHeight = 0.1f;
    render->Action(0.5f);
    EXPECT_FLOAT_EQ(g.SceneFader.level, 0.5f);
    const std::vector<Quad> q = Drawn();
    ASSERT_EQ(q.size(), 3u);
    // The letterbox bars cover the top and bottom tenth at priority 31000, and the fade lies over
    // them at 37005.
    EXPECT_EQ(q[0].priority, 31000);
    EXPECT_FLOAT_EQ(q[0].y1, 0.1f);
    EXPECT_FLOAT_EQ(q[1].y0, 0.9f);
    EXPECT_EQ(q[1].argb, 0xFF000000u);
    EXPECT_EQ(q[2].priority, 37005);
    // A level of 0.5 gives 127.5 of 255, which is cut down to 127 in the alpha byte over black.
    EXPECT_EQ(q[2].argb, 127u << 24);

    // A level far below the range is brought back to 0 even when no time passes.
    g.SceneFader = {-1000.0f, 0.0f};
    render->Action(0.0f);
    EXPECT_EQ(g.SceneFader.level, 0.0f);

    // When the screen fade is complete, the front end is asked for something only if no save is
    // selected (-1). With save 3 selected the request stays None.
    const struct {
        int selectedSave;
        base::FrontEndCode request;
    } cases[] = {{-1, static_cast<base::FrontEndCode>(5)}, {3, base::FrontEndCode::None}};
    for (const auto& c : cases) {
        // The step changes these values, so each case sets them anew.
        g.frontEnd.FrontEndRequest = base::FrontEndCode::None;
        g.selectedSave = c.selectedSave;
        g.pause.PlayerPause = true;
        g.ScreenFader = {0.9f, 1.0f};
        // The screen fade runs on real time: 0.9 + 1.0 x 0.2 passes 1, so the level stops at 1 and
        // the speed becomes 0. With the step's own time of 0 it would stand still and the pause
        // would never end.
        g.realFrameTime = 0.2f;  // the scaled frame time of the paused game is 0
        render->Action(0.0f);
        EXPECT_EQ(g.frontEnd.FrontEndRequest, c.request) << c.selectedSave;
        EXPECT_FALSE(g.pause.PlayerPause);
        EXPECT_EQ(g.ScreenFader.level, 1.0f);
        EXPECT_EQ(g.ScreenFader.speed, 0.0f);
    }
}

TEST_F(GuiRenderTest, TheHardwarePointerIsReadAndWarpedInTheWindowsClientArea) {
    MakeRender();
    base::Globals().prefs.hardwareMouse = true;
    pointer.x = 150;
    pointer.y = 25;
    // The starting values lie outside the range of -1 to 1, so an output that was not written
    // would be noticed.
    float x = 9, y = 9;
    gui::GUIRender_GetCursorPos(x, y);
    // Client pixels map to -1 to 1: 150 of 200 gives 0.5, and 25 of 100 gives -0.5. Warping runs
    // the other way, so (1, 0) becomes pixel (200, 50).
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, -0.5f);
    gui::GUIRender_WarpCursor(-1, -1);
    gui::GUIRender_WarpCursor(1, 0);
    EXPECT_EQ(pointer.warps, (std::vector<std::pair<int, int>>{{0, 0}, {200, 50}}));

    base::Globals().prefs.hardwareMouse = false;
    gui::GUIRender_GetCursorPos(x, y);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, -0.5f);
    // Without the hardware pointer the position belongs to the cursor actor, which takes and
    // returns the -1 to 1 range without conversion.
    gui::GUIRender_WarpCursor(0.5f, 0.75f);
    EXPECT_EQ(cursor->floats,
              (std::vector<std::pair<std::string, float>>{{"set_cursor_x", 0.5f}, {"set_cursor_y", 0.75f}}));
}

TEST_F(GuiRenderTest, PaintShowsTheSystemPointerOnlyWhileAskedForAndOtherwisePaintsTheCursorActor) {
    gui::GUIRender* render = MakeRender();
    base::GameGlobals& g = base::Globals();
    g.prefs.controller = 1;
    g.prefs.hardwareMouse = true;
    g.cursorRequest = true;
    render->call("test", nullptr, "paint");
    // A request lasts for one paint and has to be renewed. The second paint finds the pointer
    // already shown and makes no call; the third has no request and hides it, which gives exactly
    // two calls.
    g.cursorRequest = true;
    render->call("test", nullptr, "paint");
    render->call("test", nullptr, "paint");
    EXPECT_EQ(pointer.shownCalls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(cursor->cmds.empty());

    g.prefs.hardwareMouse = false;
    g.cursorRequest = true;
    render->call("test", nullptr, "paint");
    // The order matters to the cursor: it is updated first and then painted. The request is used
    // up on this path as well.
    EXPECT_EQ(cursor->cmds, (std::vector<std::string>{"update", "paint"}));
    EXPECT_FALSE(g.cursorRequest);
}

TEST_F(GuiRenderTest, AWideDisplaySendsBothProjectionsAndA4To3OneSendsNone) {
    // Both viewports must be registered under the names the renderer looks for, since the
    // projection is sent to them by name.
    StubActor* world = AddStub("viewport_world", "", nullptr);
    StubActor* display = AddStub("viewport_display", "", nullptr);
    gfx->screenWidth = 640;
    gfx->screenHeight = 480;
    gui::GUIRender* render = MakeRender();
    EXPECT_TRUE(world->projections.empty());

    base::Globals().prefs.aspect = 2;  // 16:9 chosen on a 4:3 screen
    render->Action(0);
    ASSERT_EQ(world->projections.size(), 1u);
    ASSERT_EQ(display->projections.size(), 1u);
    const gui::GuiProjParams& proj = gui::GuiState().proj;
    // The horizontal angle stays at 80 degrees and the vertical one follows from the ratio: 2 x
    // atan(tan(40°) x 9 / 16) is about 50.53.
    EXPECT_NEAR(proj.fovYDegrees, 50.53f, 0.01f);
    EXPECT_FLOAT_EQ(proj.fovScale, 1.15f);
    EXPECT_TRUE(gui::GUIRender_IsWideScreen());
    const float pi = 3.14159265f;
    // The widening factor of 1.15 is applied to the whole angle before it is halved for the
    // tangent. Scaling the tangent instead would give another matrix.
    const v3d_CUtilMat4x4<float> expected =
        v3d_EngMakeProjMatrix(false, std::tan(80 * pi / 180 * 1.15f / 2),
                              std::tan(proj.fovYDegrees * pi / 180 * 1.15f / 2), 0, 0, 0.05f, 1000.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(world->projections[0].m[i], expected.m[i], 1e-4) << i;
    render->Action(0);
    EXPECT_EQ(world->projections.size(), 1u);  // unchanged aspect: nothing sent again
}

TEST_F(GuiRenderTest, TheAspectSettingChoosesTheRatioAndAutomaticTakesTheNearestOfThreeToTheScreen) {
    AddStub("viewport_world", "", nullptr);
    AddStub("viewport_display", "", nullptr);
    gui::GUIRender* render = MakeRender();
    struct Case {
        int aspect, width, height;
        float expected;
    };
    // Setting 0 takes the nearest ratio: 1280 by 1024 is 1.25 and goes to 4:3, while 1366 by 768
    // is about 1.779 and goes to 16:9. Settings 1, 2 and 3 force 4:3, 16:9 and 16:10 whatever the
    // screen is.
    const Case cases[] = {
        {0, 1280, 1024, 4.0f / 3.0f},  {0, 1440, 900, 1.6f},  {0, 1366, 768, 16.0f / 9.0f},
        {2, 1280, 1024, 16.0f / 9.0f}, {3, 1920, 1080, 1.6f}, {1, 1920, 1080, 4.0f / 3.0f},
        {0, 800, 600, 4.0f / 3.0f},    {0, 1920, 1200, 1.6f},
    };
    for (const Case& c : cases) {
        base::Globals().prefs.aspect = c.aspect;
        gfx->screenWidth = c.width;
        gfx->screenHeight = c.height;
        // One renderer goes through the whole table, so a changed setting or screen size has to
        // take effect at the next step without a new set-up.
        render->Action(0);
        EXPECT_FLOAT_EQ(gui::GuiState().proj.aspect, c.expected) << c.aspect << " " << c.width << "x" << c.height;
        // A ratio of exactly 1.6 already counts as wide.
        EXPECT_EQ(gui::GUIRender_IsWideScreen(), c.expected >= 1.6f) << c.aspect << " " << c.width << "x" << c.height;
    }
}

TEST_F(GuiRenderTest, EffectParametersRoundTripAndMissingFieldsFallBackOrKeep) {
    // This is a reference to the global values, so clearing and loading them below is seen through
    // it directly.
    base::ScreenEffectParams& e = base::Globals().effects;
    e.glowLevel = 0.75f;
    e.contrastLevel = 0.9f;
    e.saturationColor[1] = 0.25f;
    world::SaveGame save(1);
    gui::GUIRender_SaveEffectParams(save);
    base::Globals().effects = {};
    gui::GUIRender_LoadEffectParams(save);
    EXPECT_EQ(e.glowLevel, 0.75f);
    EXPECT_EQ(e.contrastLevel, 0.9f);
    EXPECT_EQ(e.saturationColor[1], 0.25f);

    // An empty save: required values stay, the others take their stated defaults.
    e.glowLevel = 0.3f;
    e.contrastLevel = 0.1f;
    world::SaveGame empty(1);
    gui::GUIRender_LoadEffectParams(empty);
    EXPECT_EQ(e.glowLevel, 0.3f);
    EXPECT_EQ(e.contrastLevel, 0.5f);
    EXPECT_EQ(e.saturationColor[1], 1.0f);
}

TEST_F(GuiRenderTest, TheDisplayStateIsFoundLazilyAndBringsTheMarkerAndTheCentrepiece) {
    // The call comes before any renderer exists. It must not record the attempt as done, or the
    // same call further down could not succeed.
    gui::GUIRender_LoadDialogCentrepiece();  // no state yet: nothing, and a later call may still make it
    EXPECT_FALSE(gui::GUIRender_HasDialogCentrepiece());

    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<FakeObjFactory> objs = new FakeObjFactory;
    v3d_CUtilPtr<FakeShaderFactory> shaders = new FakeShaderFactory;
    v3d_CUtilPtr<FakeTexFactory> texs = new FakeTexFactory;
    v3d_CEngDefFactories f;
    f.model = objs.Get();
    f.posGen = objs.Get();
    f.shader = shaders.Get();
    f.tex = texs.Get();
    v3d_CUtilPtr<v3d_CEngImpState> state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, f);
    Make<gui::GUIRender>("gui.guirender",
                         "name \"guirender\" gfxenv \"gfxenv\" infocollect \"\" cursor \"\" "
                         "state_display \"display\"");
    EXPECT_FALSE(gui::GUIRender_LoadTexture(v3d_CUtilStr("a.png")));  // the state's actor is not there yet
    // The stub appears only after a failed load. The next load must look the actor up again, so
    // the earlier failure may not be remembered.
    AddStub("display", "get_stateobj", state.Get());
    const v3d_CUtilPtr<v3d_CEngTex> tex = gui::GUIRender_LoadTexture(v3d_CUtilStr("a.png"));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetState(), state.Get());
    gui::GUIRender_LoadDialogCentrepiece();
    EXPECT_TRUE(gui::GUIRender_HasDialogCentrepiece());
    // The release is made here because the fixture's own comes only after this test's local
    // pointers have been destroyed.
    base::ReleaseGameSingletons();  // the handles go before the state
    EXPECT_FALSE(gui::GUIRender_HasDialogCentrepiece());
}

TEST_F(GuiRenderTest, AChildReloadFreesTheWorldStatesSpareNodesUntilTheRendererIsReleased) {
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<FakeObjFactory> objs = new FakeObjFactory;
    v3d_CEngDefFactories f;
    f.model = objs.Get();
    f.posGen = objs.Get();
    v3d_CUtilPtr<v3d_CEngImpState> state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, f);
    AddStub("world", "get_stateobj", state.Get());
    // The hook list is global, so the test compares with the count found at the start instead of
    // assuming an empty list.
    const int before = base::ChildReloadHooks().GetCount();
    Make<gui::GUIRender>("gui.guirender",
                         "name \"guirender\" gfxenv \"gfxenv\" infocollect \"\" cursor \"\" state_world \"world\"");
    EXPECT_EQ(base::ChildReloadHooks().GetCount(), before + 1);
    base::ChildReloadHooks().Run();  // before the state is resolved: nothing to free
    // The state is resolved explicitly, so the next run of the hooks has a state to work on.
    gui::GUIRender_ResolveStates();
    base::ChildReloadHooks().Run();
    base::ReleaseGameSingletons();
    EXPECT_EQ(base::ChildReloadHooks().GetCount(), before) << "no hook outlives the renderer";
    state.Reset();
    // With the renderer released and the test's own pointer to the state given up, running the
    // hooks must still be harmless, which holds because the renderer's hook has been removed.
    base::ChildReloadHooks().Run();
}

}  // namespace
