/*
 * Drives the speed trail module through its free functions, over a fake engine state, and checks
 * the entries it keeps and the geometry it paints. A test places positions, starts effects on
 * them, moves the ends and advances time with SpeedTrail_Update, which takes an end's speed from
 * the distance moved since the update before. Results come back through SpeedTrail_GetRibbon and
 * SpeedTrail_GetSprite, or from the recorded paint after RenderExtras. The entries live in the
 * module, so the order of starts, moves and updates decides what a check sees.
 */
#include "game/render/speed_trail.h"

#include <cmath>
#include <vector>

#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/state/state_imp.h"
#include "frm/actor/actor.h"
#include "game/render/render_fixture.h"
#include "util/mem/mem_stack.h"

using render::SpeedTrail_GetRibbon;
using render::SpeedTrail_GetSprite;
using render::SpeedTrail_Start;
using render::SpeedTrail_Update;

namespace {

/// The world view port as the trails read it: the whole target, a camera at the origin.
class ViewportStub final : public v3d_CFrmActor {
public:
    // The three target position queries give 1 and every other float query gives 0, so a further
    // query made by the trails reads 0 until it is named here.
    float floatCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        return cmd == "get_target_pos_x" || cmd == "get_target_pos_y" || cmd == "get_target_pos_z" ? 1.0f : 0.0f;
    }
    v3d_FrmTranslQuatf translquatfCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd) override {
        return {{0, 0, 0}, {0, 0, 0, 1}};
    }
    v3d_FrmMat4x4f mat4x4fCall(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd) override {
        return v3d_CUtilMat4x4<float>::Identity();
    }
};

class SpeedTrailTest : public RenderFixture {
protected:
    // The members are built before this body runs, so viewport is a live object when the module
    // gets its pointer.
    SpeedTrailTest() {
        render::GuiGfx_SetWorldViewport(viewport.Get());
        render::SpeedTrail_Init(nullptr, nullptr);
    }
    // The trails belong to the module and not to the fixture: they are cleared while their
    // positions still exist, and the next test starts again in entry 0.
    ~SpeedTrailTest() override { render::SpeedTrail_Clear(); }

    v3d_CUtilPtr<v3d_CEngImpState> MakeState() const {
        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texs.Get();
        f.wave = waves.Get();
        return new v3d_CEngImpState(nullptr, stack.Get(), nullptr, f);
    }

    v3d_CUtilPtr<v3d_CEngPos> NewPos(float x) {
        v3d_CUtilPtr<v3d_CEngPos> p = state->NewPos("test", v3d_CUtilStr("p" + std::to_string(++made)));
        p->SetEnable(true);
        MoveTo(*p, x);
        return p;
    }
    static void MoveTo(v3d_CEngPos& p, float x) { p.SetTransf({{x, 0, 0}, {0, 0, 0, 1}}); }

    /// A ribbon in entry 0 whose ends stand at 0 and at 1 (on the y axis), already watching.
    void StartWatching() {
        SpeedTrail_Start(1, a.Get(), b.Get());
        // The first update after a start takes in where the ends stand; a speed can be measured
        // from the second one on.
        SpeedTrail_Update(0.04f);
    }

    // Declaration order is construction order: the stack and the factories must come before state,
    // and state and made before a and b, whose NewPos calls use both.
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    v3d_CUtilPtr<v3d_CEngImpState> state = MakeState();
    v3d_CUtilPtr<ViewportStub> viewport{new ViewportStub};
    int made = 0;
    v3d_CUtilPtr<v3d_CEngPos> a = NewPos(0);
    v3d_CUtilPtr<v3d_CEngPos> b = NewPos(0);
};

TEST_F(SpeedTrailTest, StandingEndsNeverDrawAndTheRibbonEndsAfterThreeSeconds) {
    StartWatching();
    // After StartWatching, 74 steps of 0.04 make 2.96 seconds, and the next one reaches 3.00.
    for (int i = 0; i < 74; ++i) SpeedTrail_Update(0.04f);
    EXPECT_TRUE(SpeedTrail_GetRibbon(0).active);
    EXPECT_FALSE(render::SpeedTrail_IsListed());
    SpeedTrail_Update(0.04f);
    EXPECT_FALSE(SpeedTrail_GetRibbon(0).active);
}

TEST_F(SpeedTrailTest, AFastEndStartsTheTrailWithTheCurrentAndPreviousPositions) {
    StartWatching();
    MoveTo(*a, 0.1f);  // 2.5 units a second over 0.04 seconds
    SpeedTrail_Update(0.04f);
    const render::SpeedTrailRibbonInfo r = SpeedTrail_GetRibbon(0);
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.pointCount, 2);
    // The newest place comes first: 0.1 is where the end stands now, 0.0 where the previous update
    // found it.
    EXPECT_FLOAT_EQ(r.first[0].x, 0.1f);
    EXPECT_FLOAT_EQ(r.first[1].x, 0.0f);
    EXPECT_TRUE(render::SpeedTrail_IsListed());
}

TEST_F(SpeedTrailTest, SamplingTakesOnePointPer20MsSmoothsTheInnerOnesAndFadesWhenBothEndsSlow) {
    StartWatching();
    MoveTo(*a, 0.1f);
    SpeedTrail_Update(0.04f);  // trailing, timer 0.02
    MoveTo(*a, 0.2f);
    SpeedTrail_Update(0.035f);  // timer -0.015: one point, 3 points, point 1 smoothed
    render::SpeedTrailRibbonInfo r = SpeedTrail_GetRibbon(0);
    ASSERT_EQ(r.pointCount, 3);
    EXPECT_FLOAT_EQ(r.first[0].x, 0.2f);
    // 0.07 + 0.03 + 0 = 0.1: an inner point keeps 0.7 of itself and takes 0.15 of each neighbour,
    // while the two outer points stay as sampled.
    EXPECT_FLOAT_EQ(r.first[1].x, 0.7f * 0.1f + 0.15f * 0.2f + 0.15f * 0.0f);
    EXPECT_FLOAT_EQ(r.first[2].x, 0.0f);
    EXPECT_EQ(r.state, 1);

    MoveTo(*a, 0.3f);
    SpeedTrail_Update(0.05f);  // timer 0.005 - 0.05 = -0.045: three points, all at the current place
    r = SpeedTrail_GetRibbon(0);
    // Each sample adds 0.02 to the timer: -0.045, -0.025, -0.005, then 0.015. That makes three new
    // points on top of three.
    EXPECT_EQ(r.pointCount, 6);
    EXPECT_EQ(r.state, 1);

    // Both ends slower than 1.3 units a second at a sampling step: fading by 4 a second.
    SpeedTrail_Update(0.03f);
    // The timer went from 0.015 to -0.015, so this step samples, and the ends have not moved since
    // the last update, so their speed is 0.
    EXPECT_EQ(SpeedTrail_GetRibbon(0).state, 2);
    // Eight steps take 4 * 0.24 = 0.96 off a full alpha of 1; the ninth passes 1 and ends the
    // ribbon.
    for (int i = 0; i < 8; ++i) SpeedTrail_Update(0.03f);
    EXPECT_TRUE(SpeedTrail_GetRibbon(0).active);  // 0.24 seconds of fading
    SpeedTrail_Update(0.03f);
    EXPECT_FALSE(SpeedTrail_GetRibbon(0).active);
}

TEST_F(SpeedTrailTest, SpritesBurnOutAtTheirRateAndOnlyKindThreeFollows) {
    const struct {
        int kind;
        float life;  // seconds
        bool follows;
    } cases[] = {{2, 0.25f, false}, {3, 0.25f, true}, {4, 0.5f, false}};
    for (const auto& c : cases) {
        // Clearing puts each case in entry 0, the one read below, even if the sprite of the case
        // before outlived its time.
        render::SpeedTrail_Clear();
        MoveTo(*a, 1.0f);
        SpeedTrail_Start(c.kind, a.Get(), nullptr);
        MoveTo(*a, 2.0f);
        // The two steps straddle the lifetime: for 0.25 they end at 0.24 and 0.26.
        SpeedTrail_Update(c.life - 0.01f);
        EXPECT_EQ(SpeedTrail_GetSprite(0).kind, c.kind) << c.kind;
        EXPECT_FLOAT_EQ(SpeedTrail_GetSprite(0).pos.x, c.follows ? 2.0f : 1.0f) << c.kind;
        SpeedTrail_Update(0.02f);
        EXPECT_EQ(SpeedTrail_GetSprite(0).kind, 0) << c.kind;
    }
}

TEST_F(SpeedTrailTest, AnEleventhStartReplacesEntryNineAndTheRestGoOn) {
    // The vector keeps the positions alive, because an effect ends once its position is released.
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> ends;
    for (int i = 0; i < render::kSpeedTrailSlots; ++i) {
        ends.push_back(NewPos(float(i)));
        SpeedTrail_Start(1, ends.back().Get(), b.Get());
    }
    SpeedTrail_Update(0.04f);
    const v3d_CUtilPtr<v3d_CEngPos> late = NewPos(50);
    SpeedTrail_Start(1, late.Get(), b.Get());
    SpeedTrail_Update(0.04f);
    EXPECT_EQ(SpeedTrail_GetRibbon(8).pointCount, 1);
    EXPECT_FLOAT_EQ(SpeedTrail_GetRibbon(8).first[1].x, 8.0f);
    EXPECT_FLOAT_EQ(SpeedTrail_GetRibbon(9).first[1].x, 50.0f);
}

TEST_F(SpeedTrailTest, APausedStepChangesNothingAndANewRibbonWaitsForItsFirstPosition) {
    // Entry 9 of a full table is replaced just before a pause: it keeps the old ribbon's alpha and
    // points, which must not be drawn or stepped.
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> ends;
    for (int i = 0; i < render::kSpeedTrailSlots; ++i) {
        ends.push_back(NewPos(float(i)));
        SpeedTrail_Start(1, ends.back().Get(), b.Get());
    }
    SpeedTrail_Update(0.04f);
    const v3d_CUtilPtr<v3d_CEngPos> late = NewPos(50);
    SpeedTrail_Start(1, late.Get(), b.Get());
    for (int i = 0; i < 3; ++i) SpeedTrail_Update(0.0f);
    EXPECT_EQ(SpeedTrail_GetRibbon(9).pointCount, 0);
    EXPECT_EQ(SpeedTrail_GetRibbon(9).state, 0);
    EXPECT_FALSE(render::SpeedTrail_IsListed());
    SpeedTrail_Update(0.04f);
    EXPECT_EQ(SpeedTrail_GetRibbon(9).pointCount, 1);
    EXPECT_FLOAT_EQ(SpeedTrail_GetRibbon(9).first[1].x, 50.0f);

    // A trailing ribbon and a sprite keep their state through the pause and stay drawn.
    MoveTo(*ends[0], 0.3f);
    // 0.3 units in 0.04 seconds is 7.5 units a second, enough for ribbon 0 to start trailing while
    // the other ends stand still.
    SpeedTrail_Update(0.04f);
    SpeedTrail_Start(2, b.Get(), nullptr);
    const render::SpeedTrailRibbonInfo before = SpeedTrail_GetRibbon(0);
    ASSERT_EQ(before.state, 1);
    // Emptying the list leaves it to the paused update to enter the trails again.
    EngUtil_ExtraPasses().Clear();
    SpeedTrail_Update(0.0f);
    const render::SpeedTrailRibbonInfo r = SpeedTrail_GetRibbon(0);
    EXPECT_EQ(r.pointCount, before.pointCount);
    EXPECT_EQ(r.alpha, before.alpha);
    EXPECT_EQ(SpeedTrail_GetSprite(0).life, 1.0f);
    EXPECT_TRUE(render::SpeedTrail_IsListed());
}

TEST_F(SpeedTrailTest, AnEffectWhosePositionHasGoneEnds) {
    v3d_CUtilPtr<v3d_CEngPos> gone = NewPos(3);
    SpeedTrail_Start(1, gone.Get(), b.Get());
    SpeedTrail_Start(3, gone.Get(), nullptr);
    SpeedTrail_Update(0.04f);
    // Releasing the test's pointer must end both effects, so the trails may not keep a position
    // alive. The ribbon ends although its other end, b, still exists.
    gone.Reset();
    SpeedTrail_Update(0.04f);
    EXPECT_FALSE(SpeedTrail_GetRibbon(0).active);
    EXPECT_EQ(SpeedTrail_GetSprite(0).kind, 0);
}

TEST_F(SpeedTrailTest, TheEntryIsListedOnceAFrameAndEverythingDrawsInOnePaint) {
    StartWatching();
    MoveTo(*a, 0.1f);
    SpeedTrail_Update(0.04f);
    SpeedTrail_Start(4, b.Get(), nullptr);
    // Frames whose render never took the list in: still one entry.
    SpeedTrail_Update(0.01f);
    SpeedTrail_Update(0.01f);
    EXPECT_EQ(EngUtil_ExtraPasses().GetCount(), 1);

    int vertices = 0, indices = 0;
    // The callback writes to locals of this test and stays set on gfx, so nothing may paint after
    // the test returns. It keeps the counts of the last paint, which are the whole picture because
    // PaintCount is 1.
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        vertices = rec->vertexRange.count;
        indices = rec->indexRange.count;
    };
    RenderExtras();
    EXPECT_EQ(PaintCount(), 1);
    const int points = SpeedTrail_GetRibbon(0).pointCount;
    // Two vertices per ribbon point and four for the sprite; six indices per stretch between two
    // points and six for the sprite.
    EXPECT_EQ(vertices, 2 * points + 4);
    EXPECT_EQ(indices, 6 * (points - 1) + 6);
    EXPECT_EQ(gfx->CallsStartingWith("SetBlend(").back(), "SetBlend(2, 1)");
}

TEST_F(SpeedTrailTest, FullTablesFillTheVertexArraysExactly) {
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> ends;
    for (int i = 0; i < render::kSpeedTrailSlots; ++i) {
        ends.push_back(NewPos(0));
        SpeedTrail_Start(1, ends.back().Get(), b.Get());
        SpeedTrail_Start(4, b.Get(), nullptr);
    }
    SpeedTrail_Update(0.02f);
    // Twelve moving steps offer more samples than a ribbon holds, so the count has to stop at 10.
    for (int step = 1; step <= 12; ++step) {
        for (auto& e : ends) MoveTo(*e, 0.1f * float(step));  // 5 units a second
        SpeedTrail_Update(0.02f);
    }
    for (int i = 0; i < render::kSpeedTrailSlots; ++i) ASSERT_EQ(SpeedTrail_GetRibbon(i).pointCount, 10) << i;
    int vertices = 0, indices = 0;
    gfx->onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        vertices = rec->vertexRange.count;
        indices = rec->indexRange.count;
    };
    RenderExtras();
    // 10 ribbons * 10 points * 2 + 10 sprites * 4 = 240 vertices, and 10 * 9 * 6 + 10 * 6 = 600
    // indices.
    EXPECT_EQ(vertices, 240);
    EXPECT_EQ(indices, 600);
}

}  // namespace
