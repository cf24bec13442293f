// The standard render context over a real engine state and the recording driver: what it paints, in
// which order, with which view, and what a view port's render adds (extra passes, begin objects,
// outlines, pooled textures and their inspection).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/render_stat.h"
#include "frm/eng/render/extra_passes.h"
#include "frm/eng/render/render_ctx_std.h"
#include "frm/eng/render/render_overlays.h"
#include "frm/eng/render/render_scene.h"
#include "frm/eng/render/tex_pool.h"
#include "util/stream/msg_recorder.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;

// The kinds as plain integers, the form in which the shaders and pass lists below are given them.
constexpr auto kMain = static_cast<std::uint32_t>(v3d_EngKind::PaintMain);
constexpr auto kEarly = static_cast<std::uint32_t>(v3d_EngKind::PaintEarly);

/// Writes "begin <name>" to the driver when it begins.
class LogBegin final : public v3d_CEngRenderBegin {
public:
    // Keeps a reference to the driver, which must therefore outlive this object.
    LogBegin(v3d_CDrvGfxEng& gfx, std::string name) : m_gfx(gfx), m_name(std::move(name)) {}
    // Going through Command puts the marker into the same call list as the paints, so that a test
    // can compare their order.
    void Begin() override { m_gfx.Command("begin " + m_name); }

private:
    v3d_CDrvGfxEng& m_gfx;
    std::string m_name;
};

// Renders contexts over one scene into a recording driver. A test adds its instances, gets
// contexts from MakeCtx, renders with RenderAsViewPort and reads the result through Commands,
// Painted and Find. Those three see the last render alone, because the call list is emptied before
// each one.
class RenderCtxTest : public ::testing::Test {
protected:
    // The scene is built from the driver and the message handler, so msgs and gfx must stay
    // declared before it: members are constructed in the order of their declaration, not of this
    // list.
    RenderCtxTest() : gfx(new GfxRecorder), scene(gfx.Get(), msgs.Handler()) {}
    // The list of extra passes outlives the test, while the jobs queued in it are locals of the
    // test body. Without this, a test that stops early would leave the next one with pointers to
    // objects that are gone.
    ~RenderCtxTest() override { EngUtil_ExtraPasses().Clear(); }

    // Each context starts enabled and with access to the scene; a test that needs a disabled one
    // switches it off afterwards.
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> MakeCtx(const v3d_CEngViewRec& view, const char* name = "main") {
        v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> ctx(new v3d_CEngUtilStdRenderCtx(msgs.Handler(), name));
        ctx->SetViewCtx(scene.access.Get());
        ctx->SetEnabled(true);
        ctx->SetView(view);
        return ctx;
    }

    /// As the view port renders: a copy of the view made before the sizes are brought up to date.
    void RenderAsViewPort(v3d_CEngRenderCtx& ctx, v3d_CEngRenderBegin* begin = nullptr) {
        // Copied by value before the render, so sizes the context learns while rendering reach the
        // next frame's copy and not this one. The pixel threshold test relies on that delay.
        const v3d_CEngViewRec copy = ctx.GetView();
        gfx->calls.clear();
        // With no begin object given, mainBegin is used, which is why "begin main" leads most of
        // the expected command lists.
        ctx.RenderFramed(&copy, 0, begin != nullptr ? begin : &mainBegin);
    }

    /// The commands the passes and begin objects wrote, in order.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        // The recorded form is Command("text"): 9 characters come before the text and 2 after it,
        // hence the 11. For Command("begin main") that is 21 - 11 = 10 characters from position 9.
        for (const std::string& call : gfx->CallsStartingWith("Command(\""))
            out.push_back(call.substr(9, call.size() - 11));
        return out;
    }
    /// Painted "instance pass" texts, in order.
    std::vector<std::string> Painted() const {
        std::vector<std::string> out;
        // "paint " is 6 characters long, so "paint z10 even" becomes "z10 even"; the begin and
        // state lines are passed over.
        for (const std::string& c : Commands())
            if (c.starts_with("paint ")) out.push_back(c.substr(6));
        return out;
    }
    /// The index in the call list of the first call starting with prefix at or after from; -1 for none.
    int Find(std::string_view prefix, int from = 0) const {
        // The search includes from itself, so going on after a hit at i needs i + 1. A negative
        // from is raised to 0: handing on the -1 of a failed search starts again at the front,
        // which is why tests check an index before they build on it.
        for (int i = std::max(from, 0); i < static_cast<int>(gfx->calls.size()); ++i)
            if (std::string_view(gfx->calls[i]).starts_with(prefix)) return i;
        return -1;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<GfxRecorder> gfx;
    RenderScene scene;
    // Initialised from *gfx, so it has to stay below gfx in the class.
    LogBegin mainBegin{*gfx, "main"};
    // Group 2 is even, so instances painted with this list are drawn near to far.
    const PassList onePass{{{2, "p"}}};
};

// The group outranks the distance: everything in group 2 comes before group 3. Within group 2 the
// distances rise as 10, 20, 30, and within the odd group 3 they fall as 30, 20, 10.
TEST_F(RenderCtxTest, DrawOrderFollowsTheKeysAndOddGroupsDrawFarToNear) {
    // Both passes in the list's order: the odd group first, so that only the keys can order them.
    const PassList passes{{{3, "odd"}, {2, "even"}}};
    v3d_CEngShader* shader = scene.MakeShader();
    // The order 30, 10, 20 is neither of the two expected ones, so drawing in the order of
    // insertion cannot pass by chance.
    for (const int z : {30, 10, 20}) {
        const std::string name = "z" + std::to_string(z);
        scene.Paint(scene.AddInstAt(name, 0, 0, static_cast<float>(z), shader), name, passes);
    }
    auto ctx = MakeCtx(MakeView());
    RenderAsViewPort(*ctx);
    const std::vector<std::string> expected = {"z10 even", "z20 even", "z30 even", "z30 odd", "z20 odd", "z10 odd"};
    EXPECT_EQ(Painted(), expected);
    // One state block per change of pass: the three instances share each pass.
    const std::vector<std::string> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "state even"), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "state odd"), 1);
    EXPECT_EQ(commands.front(), "begin main");
    EXPECT_EQ(commands[1], "state even");
}

// Five instances, four of them with one reason each to be left out: z -10 is behind the camera, x
// 100 at depth 10 is far to the side, one shares a group bit with the exclude mask, and one is
// named by its position id. Only "front" remains.
TEST_F(RenderCtxTest, CulledExcludedAndHiddenInstancesAreNotPainted) {
    const PassList passes{{{2, "p"}}};
    v3d_CEngShader* shader = scene.MakeShader();
    const struct {
        const char* name;
        float x, z;
    } places[] = {{"front", 0, 10}, {"behind", 0, -10}, {"aside", 100, 10}, {"excluded", 0, 12}, {"hidden", 0, 14}};
    for (const auto& p : places) scene.Paint(scene.AddInstAt(p.name, p.x, 0, p.z, shader), p.name, passes);
    // Instances and positions are indexed in the order of the places above: 3 is "excluded" and 4
    // is "hidden". A place inserted before them shifts both numbers.
    scene.insts[3]->SetGroup(0x4);
    v3d_CEngViewRec view = MakeView();
    view.excludeMask = 0x4;
    view.hiddenPosId = scene.positions[4]->GetId();
    auto ctx = MakeCtx(view);
    RenderAsViewPort(*ctx);
    EXPECT_EQ(Painted(), std::vector<std::string>{"front p"});

    // Nothing else in the view changes, so "front" would still be painted without this flag and
    // the empty result is due to it alone.
    view.debugFlags = static_cast<std::uint32_t>(v3d_EngViewFlag::Hide);
    ctx->SetView(view);
    RenderAsViewPort(*ctx);
    EXPECT_TRUE(Painted().empty()) << "\"hide\" enlists nothing";
}

// State is set when a pass differs from the one performed just before it, not once for each
// distinct pass. The sequence a, a, b, a therefore gives three state blocks: n2 gets none, and n4
// needs its own because b came in between.
TEST_F(RenderCtxTest, EqualConsecutivePassesSetStateOnceUntilTheJobContextChanges) {
    const PassList shared{{{2, "a"}}};
    const PassList other{{{2, "b"}}};
    v3d_CEngShader* shader = scene.MakeShader();
    // The distances 10 to 13 in an even group fix the drawing order, and with it which passes are
    // neighbours.
    scene.Paint(scene.AddInstAt("n1", 0, 0, 10, shader), "n1", shared);
    scene.Paint(scene.AddInstAt("n2", 0, 0, 11, shader), "n2", shared);
    scene.Paint(scene.AddInstAt("n3", 0, 0, 12, shader), "n3", other);
    scene.Paint(scene.AddInstAt("n4", 0, 0, 13, shader), "n4", shared);
    auto ctx = MakeCtx(MakeView());
    RenderAsViewPort(*ctx);
    const std::vector<std::string> expected = {"begin main", "state a",    "paint n1 a", "paint n2 a",
                                               "state b",    "paint n3 b", "state a",    "paint n4 a"};
    EXPECT_EQ(Commands(), expected);
}

TEST_F(RenderCtxTest, ThePixelThresholdCullsNothingBeforeTheViewportSizeIsKnown) {
    // A size of 0.01 seen from 100 away is a ratio of 0.0001. Across 640 pixels that is about 0.06
    // of a pixel for an opening near 1, far below the limit of 4.
    v3d_CEngShader* tiny = scene.MakeShader(kMain, 0.01f);
    scene.Paint(scene.AddInstAt("speck", 0, 0, 100, tiny), "speck", onePass);
    v3d_CEngViewRec view = MakeView();
    view.renderCullPix = 4;
    auto ctx = MakeCtx(view);
    RenderAsViewPort(*ctx);
    EXPECT_EQ(Painted().size(), 1u) << "the first frame's copy has no size yet";
    RenderAsViewPort(*ctx);
    EXPECT_TRUE(Painted().empty()) << "under 4 of 640 pixels once the size is known";
}

// An extra pass's job has no job context, as the game's own render extensions make them.
class ExtraJob final : public v3d_CEngShaderJob {
public:
    explicit ExtraJob(v3d_CDrvGfxEng& gfx) : m_gfx(gfx) {}
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass&, v3d_EngPerformValue value) override {
        // The text names no instance and no pass, so Painted lists this job as plain "extra".
        m_gfx.Command("paint extra");
        // The value goes back unchanged, so a state block that follows this job is not caused by
        // anything it returned.
        return value;
    }

private:
    v3d_CDrvGfxEng& m_gfx;
};

// Renders three frames over one queued pass: a nested one that has to leave the queue alone, a
// view port render that draws and takes the pass, and a last one that finds nothing queued.
TEST_F(RenderCtxTest, AViewPortRenderDrawsTheExtraPassesOnceInKeyOrder) {
    const PassList passes{{{3, "a"}}};
    v3d_CEngShader* shader = scene.MakeShader();
    // Keys hold squared distances: 20 gives 400 and 10 gives 100. Falling order in the odd group
    // is then 400, 225, 100, with the extra pass in the middle.
    scene.Paint(scene.AddInstAt("far", 0, 0, 20, shader), "far", passes);
    scene.Paint(scene.AddInstAt("near", 0, 0, 10, shader), "near", passes);
    // The queue receives the addresses of these two locals, so both must live until a view port
    // render has taken the pass.
    v3d_CEngRenderJob extraJob;
    ExtraJob extra(*gfx);
    // Group 3 draws far to near; a squared distance of 225 puts it between the two instances.
    EngUtil_ExtraPasses().PushBack({v3d_CEngSortKey::Make(3, 225.0f, 0).Pack(), &extraJob, &extra});

    auto ctx = MakeCtx(MakeView());
    v3d_CEngViewRec nested = ctx->GetView();
    nested.recursionLevel = 1;
    // Cleared by hand because this render does not go through RenderAsViewPort.
    gfx->calls.clear();
    ctx->RenderFramed(&nested, 0, nullptr);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"far a", "near a"})) << "a nested render leaves them";

    RenderAsViewPort(*ctx);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"far a", "extra", "near a"}));
    // No driver switch for the extra pass, then a switch back and a fresh state for the next one.
    const int farAt = Find("Command(\"paint far");
    const int extraAt = Find("Command(\"paint extra");
    const int nearAt = Find("Command(\"paint near");
    ASSERT_TRUE(farAt != -1 && extraAt != -1 && nearAt != -1);
    // The first viewport call after "far" comes later than the extra pass, so the extra pass was
    // drawn with the driver as "far" had left it.
    EXPECT_GT(Find("SetViewport(", farAt), extraAt);
    const int switchBack = Find("SetViewport(", extraAt);
    EXPECT_TRUE(switchBack != -1 && switchBack < nearAt);
    // Both instances use pass a. Had the running value been carried over the extra pass, "near"
    // would have found its state already set and no second "state a" would appear.
    const int stateAgain = Find("Command(\"state a", extraAt);
    EXPECT_TRUE(stateAgain != -1 && stateAgain < nearAt) << "the running value restarted";

    RenderAsViewPort(*ctx);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"far a", "near a"})) << "taken once";
}

// An early pass pushes a begin object onto the frame's list, and that object begins before the
// main passes instead of mainBegin. Once the main pass pops it, mainBegin becomes the active one
// and begins, so "begin main" stands last here and not first.
TEST_F(RenderCtxTest, ABeginObjectAddedInTheEarlyPassRunsFirst) {
    const PassList early{{{1, "early", kEarly}}};
    const PassList main{{{2, "main"}}};
    auto ctx = MakeCtx(MakeView());
    // The frame's list is given the address of this object, so it has to outlive the render.
    LogBegin intoTexture(*gfx, "texture");
    PassShader& e = scene.Paint(scene.AddInstAt("e", 0, 0, 10, scene.MakeShader(kEarly)), "e", early);
    e.onPerform = [&](const v3d_CEngRenderPass& entry) {
        v3d_CEngRenderFrame& frame = *entry.job->jobCtx->frame;
        // A failed ASSERT returns from this lambda only. The render goes on, and the comparison at
        // the end of the test still runs.
        ASSERT_NE(frame.beginList, nullptr);
        frame.beginList->PushBack(*entry.job->jobCtx->memStack, &intoTexture);
    };
    PassShader& m = scene.Paint(scene.AddInstAt("m", 0, 0, 12, scene.MakeShader()), "m", main);
    m.onPerform = [&](const v3d_CEngRenderPass& entry) {
        v3d_CEngRenderFrame* frame = entry.job->jobCtx->frame;
        EXPECT_TRUE(ctx->IsActiveBegin(frame, &intoTexture));
        // The checks on both sides show what the pop does: the texture's begin object is active
        // before it and mainBegin after it.
        ctx->PopBegin(frame);
        EXPECT_TRUE(ctx->IsActiveBegin(frame, &mainBegin));
    };
    RenderAsViewPort(*ctx);
    const std::vector<std::string> expected = {"state early", "paint e early", "begin texture",
                                               "state main",  "paint m main",  "begin main"};
    EXPECT_EQ(Commands(), expected);
}

// The sky takes over the master's rotation but stays at the origin, and keeps its own depth range
// and fog. The turn carries (0, 0, 10) to (0, 10, 0), so the dome stands at (0, 10, 0) and the
// tower at (50, 10, 0), each straight ahead of one camera.
TEST_F(RenderCtxTest, ACoupledNextContextDrawsWithTheMastersRotationAtTheOrigin) {
    // The master looks along world +y from (50, 0, 0): a quarter turn about x carries camera z there.
    const v3d_CUtilQuat<float> turn = v3d_CUtilQuat<float>::FromAxisAngle({1, 0, 0}, -1.5707963f);
    v3d_CEngViewRec masterView = MakeView();
    masterView.camera = {{50, 0, 0}, turn};
    masterView.eyePoint = {50, 0, 0};
    v3d_CEngViewRec skyView = MakeView();
    // The near depth and the fog are expected to survive the coupling, while the clip plane is
    // expected to be dropped; each is given a distinctive value so the checks can tell.
    skyView.viewportMin.z = 0.9f;
    skyView.fogDensity = 0.5f;
    skyView.clipPlane = {0, 0, 1, -5};
    auto master = MakeCtx(masterView, "master");
    auto sky = MakeCtx(skyView, "sky");
    sky->SetCoupled(true);
    // The link is needed in both directions: SetNext makes the master's render go on to the sky,
    // and SetMaster gives the sky the view it derives its own from.
    master->SetNext(sky.Get());
    sky->SetMaster(master.Get());

    const PassList passes{{{2, "p"}}};
    v3d_CEngShader* shader = scene.MakeShader();
    const v3d_CUtilVec3<float> ahead = turn.RotateVector({0, 0, 10});
    // Ahead of the origin: seen by the sky only; ahead of the master's camera: by the master only.
    PassShader& dome = scene.Paint(scene.AddInstAt("dome", ahead.x, ahead.y, ahead.z, shader), "dome", passes);
    scene.Paint(scene.AddInstAt("tower", 50 + ahead.x, ahead.y, ahead.z, shader), "tower", passes);
    // Filled in while the pass runs, so that nothing reached through the job is read after the
    // render.
    Transf domeTransf;
    v3d_CEngViewRec domeView;
    dome.onPerform = [&](const v3d_CEngRenderPass& entry) {
        domeTransf = entry.job->transf;
        domeView = *entry.job->jobCtx->view;
    };

    RenderAsViewPort(*master);
    const std::vector<std::string> painted = Painted();
    // One paint each proves the two positions differ: a sky drawn from the master's place would
    // miss the dome and paint the tower a second time.
    EXPECT_EQ(std::count(painted.begin(), painted.end(), "dome p"), 1);
    EXPECT_EQ(std::count(painted.begin(), painted.end(), "tower p"), 1);
    // In camera space the dome lies at (0, 0, 10), its world position with the turn undone. With
    // the master's position taken over as well, x would be -50.
    EXPECT_NEAR(domeTransf.t.x, 0, 1e-4f);
    EXPECT_NEAR(domeTransf.t.y, 0, 1e-4f);
    EXPECT_NEAR(domeTransf.t.z, 10, 1e-4f);
    EXPECT_EQ(domeView.camera.t, (v3d_CUtilVec3<float>{0, 0, 0}));
    EXPECT_EQ(domeView.camera.q, turn);
    EXPECT_EQ(domeView.viewportMin.z, 0.9f);
    EXPECT_EQ(domeView.fogDensity, 0.5f);
    EXPECT_EQ(domeView.clipPlane, (v3d_CUtilVec4<float>{})) << "no clip plane";
    // The sky's depth range is set right before its passes.
    const int domeAt = Find("Command(\"paint dome");
    int rangeAt = -1;
    // Walks on to the last depth range set before the dome's paint; an earlier one may belong to
    // the master.
    for (int i = Find("SetDepthRange("); i != -1 && i < domeAt; i = Find("SetDepthRange(", i + 1)) rangeAt = i;
    ASSERT_NE(rangeAt, -1);
    EXPECT_EQ(gfx->calls[rangeAt], "SetDepthRange(0.9, 1)");
}

TEST_F(RenderCtxTest, SettingAViewInvalidatesTheContextsAfterIt) {
    v3d_CEngViewRec masterView = MakeView();
    auto master = MakeCtx(masterView, "master");
    auto sky = MakeCtx(MakeView(), "sky");
    sky->SetCoupled(true);
    master->SetNext(sky.Get());
    sky->SetMaster(master.Get());
    // This read makes the sky derive its view once. Without it, the check after SetView could not
    // show that an already derived view is thrown away.
    EXPECT_EQ(sky->GetView().camera.q, masterView.camera.q);
    masterView.camera.q = v3d_CUtilQuat<float>::FromAxisAngle({0, 0, 1}, 1.0f);
    master->SetView(masterView);
    EXPECT_EQ(sky->GetView().camera.q, masterView.camera.q) << "derived again";
}

// a leads to b and b back to a, so a walk that just follows the links would never end. Two paints
// show that both contexts are visited and that the walk stops on meeting a again.
TEST_F(RenderCtxTest, AChainOfNextContextsThatLoopsIsWalkedOnce) {
    scene.Paint(scene.AddInstAt("n", 0, 0, 10, scene.MakeShader()), "n", onePass);
    auto a = MakeCtx(MakeView(), "a");
    auto b = MakeCtx(MakeView(), "b");
    a->SetNext(b.Get());
    b->SetNext(a.Get());
    RenderAsViewPort(*a);
    EXPECT_EQ(Painted(), (std::vector<std::string>{"n p", "n p"})) << "each context once";
    EXPECT_EQ(gfx->CallsStartingWith("GetScreenSize(").size(), 2u);
}

// Two reasons for not painting the instance, with different effects on the queue: the camera's
// rotation stops the render before anything begins, so the extra pass stays queued, whereas a
// disabled context leaves out just the instances.
TEST_F(RenderCtxTest, NothingIsRenderedForACameraWithoutRotationNotEvenTheExtraPasses) {
    scene.Paint(scene.AddInstAt("n", 0, 0, 10, scene.MakeShader()), "n", onePass);
    v3d_CEngRenderJob extraJob;
    ExtraJob extra(*gfx);
    EngUtil_ExtraPasses().PushBack({0, &extraJob, &extra});
    v3d_CEngViewRec view = MakeView();
    view.camera.q = {};
    auto ctx = MakeCtx(view);
    RenderAsViewPort(*ctx);
    EXPECT_TRUE(Commands().empty());
    // The pass must still be queued here, since the second half of the test draws this very one.
    EXPECT_EQ(EngUtil_ExtraPasses().GetCount(), 1);

    ctx->SetView(MakeView());
    ctx->SetEnabled(false);
    RenderAsViewPort(*ctx);
    EXPECT_EQ(Painted(), std::vector<std::string>{"extra"}) << "a disabled context still draws them";
}

TEST_F(RenderCtxTest, AllOutlineKindsDraw) {
    const PassList passes{{{2, "p"}}};
    v3d_CEngShader* shader = scene.MakeShader();
    // One instance for each collision class: ilk 0x1, 0x2, 0x2 and 0x8, neither.
    for (const int ilk : {0x1, 0x2, 0xA, 0x0}) {
        const std::string name = "ilk" + std::to_string(ilk);
        // Gives x positions of -3, -2, 6 and -4 at depth 20: the boxes stand apart and all are
        // within view.
        const int id = scene.AddInstAt(name, static_cast<float>(ilk) - 4, 0, 20, shader);
        scene.Paint(id, name, passes);
        scene.Inst(id).SetIlkInt(ilk);
    }
    v3d_CEngViewRec view = MakeView();
    view.debugFlags = v3d_EngViewFlag::MeshWire | v3d_EngViewFlag::BoundWire;
    view.debugFlags |=
        static_cast<std::uint32_t>(v3d_EngViewFlag::CollWire) | static_cast<std::uint32_t>(v3d_EngViewFlag::FillWire);
    auto ctx = MakeCtx(view);
    RenderAsViewPort(*ctx);

    // Per kind its colour, then wire and filled draws of the instances it shows.
    std::vector<std::pair<std::string, int>> kinds;
    // Each draw is credited to the colour set last. A draw before the first colour belongs to no
    // kind and is not counted.
    for (const std::string& call : gfx->calls) {
        if (call.starts_with("SetMaterialColor(")) kinds.push_back({call, 0});
        if (call.starts_with("Paint(") && !kinds.empty()) ++kinds.back().second;
    }
    // The first two kinds show all four instances, each as wire and filled: 4 x 2 = 8. Each of the
    // other four is a collision class with a single instance, so 1 x 2 = 2.
    const std::vector<std::pair<std::string, int>> expected = {
        {"SetMaterialColor((1 0.5 0.25 0.15))", 8}, {"SetMaterialColor((0.25 0.5 1 0.07))", 8},
        {"SetMaterialColor((0.25 1 0.5 0.5))", 2},  {"SetMaterialColor((0.5 0.25 1 0.15))", 2},
        {"SetMaterialColor((1 0.25 0.5 0.15))", 2}, {"SetMaterialColor((0.25 0.25 0.5 0.15))", 2},
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_NE(Find("SetFillMode(1)"), -1);
    EXPECT_NE(Find("SetBlend(2, 3)"), -1) << "the first collision class fills with inverse alpha";
}

TEST_F(RenderCtxTest, AnInstanceAsksForItsOwnOutline) {
    v3d_CEngShader* shader = scene.MakeShader();
    const PassList passes{{{2, "p"}}};
    scene.Paint(scene.AddInstAt("plain", -2, 0, 20, shader), "plain", passes);
    const int asking = scene.AddInstAt("asking", 2, 0, 20, shader);
    scene.Paint(asking, "asking", passes);
    // The view has no debug flag set, so the request comes from this property alone and "plain"
    // gets no outline.
    scene.Inst(asking).SetProperty(static_cast<int>(v3d_EngOutlineFlag::Bound));
    auto ctx = MakeCtx(MakeView());
    RenderAsViewPort(*ctx);
    const int bound = Find("SetMaterialColor((0.25 0.5 1 0.07))");
    ASSERT_NE(bound, -1);
    EXPECT_EQ(gfx->CallsStartingWith("Paint(").size(), 1u) << "one wire box, no fill";
    EXPECT_GT(Find("Paint("), bound);
    // The next kind's colour is set although it draws nothing; if it were missing, Find would give
    // -1 and this check would fail. Together with the line above, it places the box under the
    // bounds colour.
    EXPECT_LT(Find("Paint("), Find("SetMaterialColor((0.25 1 0.5 0.5))"));
}

// Frame one takes two textures of the same size and the pool has to create both; frame two takes
// two again and must be served with those.
TEST_F(RenderCtxTest, TheSecondFrameCreatesNoPooledTexture) {
    v3d_CUtilPtr<v3d_CEngUtilStdTexPool> pool(new v3d_CEngUtilStdTexPool(msgs.Handler(), "targets"));
    v3d_CUtilPtr<v3d_CEngTexPoolGfx> side;
    pool->GetGfx(side, scene.env.Get());
    PassShader& glow = scene.Paint(scene.AddInstAt("glow", 0, 0, 10, scene.MakeShader()), "glow", onePass);
    glow.onPerform = [&](const v3d_CEngRenderPass& entry) {
        for (int i = 0; i < 2; ++i) {
            v3d_CUtilPtr<v3d_CEngTexPoolEntry> tex;
            side->Take(tex, v3d_DrvGfxTexProp::RenderTarget, 64, 32, 1);
            // The frame has to hold the texture, because tex lets go of it at the end of each
            // round. Otherwise the second Take could be given the first texture back, and the
            // inspection would have nothing to show.
            EngUtil_FrameKeepTex(*entry.job->jobCtx->frame, *entry.job->jobCtx->memStack, tex.Get());
        }
    };
    auto ctx = MakeCtx(MakeView());
    ctx->SetTexInspectScale(1, 1);
    RenderAsViewPort(*ctx);
    const std::vector<std::string> created = gfx->CallsStartingWith("CreateTex(");
    ASSERT_EQ(created.size(), 2u);
    // Kept as a copy, since the next render empties the call list it was read from.
    const std::vector<std::string> firstBinds = gfx->CallsStartingWith("SetTex(0, ");
    RenderAsViewPort(*ctx);
    EXPECT_TRUE(gfx->CallsStartingWith("CreateTex(").empty());
    EXPECT_TRUE(gfx->CallsStartingWith("DestroyTex(").empty());
    // The inspection shows both textures, in the order taken, the same in both frames.
    EXPECT_EQ(gfx->CallsStartingWith("SetTex(0, "), firstBinds);
    EXPECT_EQ(firstBinds.size(), 2u);
    // 64 of 640 pixels wide at scale 1: a tenth of the screen's width of 2, from the left edge.
    const int quad = Find("Paint(");
    ASSERT_NE(quad, -1);
    EXPECT_NE(gfx->calls[quad].find("name=main"), std::string::npos);
}

// Probes need both the view's flag and the driver's capability. The first render has the flag
// alone, the second has both.
TEST_F(RenderCtxTest, VisibilityProbesRunOnlyWithVisibTestAndADriverOfferingThem) {
    scene.Paint(scene.AddInstAt("n", 0, 0, 30, scene.MakeShader()), "n", onePass);
    v3d_CUtilPtr<v3d_CEngRenderStat> stat(new v3d_CEngRenderStat);
    v3d_CEngViewRec view = MakeView();
    view.stat = stat.Get();
    view.debugFlags = static_cast<std::uint32_t>(v3d_EngViewFlag::VisibTest);
    auto ctx = MakeCtx(view);
    RenderAsViewPort(*ctx);
    EXPECT_EQ(Find("BeginVisibTest()"), -1) << "the recorder offers no visibility tests";

    gfx->capFlags = v3d_DrvGfxCap::VisibTest | v3d_DrvGfxCap::Always;
    RenderAsViewPort(*ctx);
    const int probes = static_cast<int>(gfx->CallsStartingWith("BeginVisibTest()").size());
    // The exact number is left open; the checks below tie the ends and the judged results to
    // whatever it is.
    EXPECT_GT(probes, 0);
    EXPECT_EQ(gfx->CallsStartingWith("EndVisibTest()").size(), static_cast<std::size_t>(probes));
    EXPECT_EQ(stat->counters.visct, probes) << "every probe is judged once";
    EXPECT_EQ(stat->counters.visfail, 0);
    EXPECT_EQ(Painted(), std::vector<std::string>{"n p"}) << "what passes its probe is drawn";
    // Checked separately because a missing call gives -1, which would satisfy the order check that
    // follows.
    EXPECT_NE(Find("SetBlend(0, 1)"), -1);
    EXPECT_LT(Find("SetBlend(0, 1)"), Find("BeginVisibTest()")) << "probes leave the colours alone";
}

// The wall's scale lies in its quaternion: rotating with one of length sqrt(20) scales by the
// square of the length, 20.
TEST_F(RenderCtxTest, ScreenPointsOutsideTheViewportAreVisibleAndItsBorderIsInside) {
    // A box scaled by 20 around (0, 0, 30) fills the whole opening.
    const int wall = scene.AddInst("wall", {{0, 0, 30}, {0, 0, 0, std::sqrt(20.0f)}}, scene.MakeShader(kMain, 20));
    (void)wall;
    // The viewport is the middle half of the screen. 0.25 and 0.75 lie on its border and count as
    // inside, so the wall hides them; 0.2 and 0.8 lie outside, where points answer visible without
    // regard to the wall.
    v3d_CEngViewRec view = MakeView();
    view.viewportMin = {0.25f, 0.25f, 0};
    view.viewportMax = {0.75f, 0.75f, 1};
    auto ctx = MakeCtx(view);
    const struct {
        float x, y;
        bool visible;
    } cases[] = {
        {0.5f, 0.5f, false}, {0.25f, 0.5f, false}, {0.75f, 0.75f, false}, {0.2f, 0.5f, true}, {0.5f, 0.8f, true}};
    for (const auto& c : cases) EXPECT_EQ(ctx->TestScreenPointVisible(c.x, c.y), c.visible) << c.x << " " << c.y;
    // The same centre point was hidden a moment ago, so the change of answer is due to the switch
    // alone.
    ctx->SetEnabled(false);
    EXPECT_TRUE(ctx->TestScreenPointVisible(0.5f, 0.5f)) << "a disabled context hides nothing";
}

}  // namespace
