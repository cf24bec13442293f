// The sample's controls as a player's devices drive them, in the real program in this process
// (sample_run.h): made-up mouse motion through the window system's queue and virtual pads plugged in
// before the start, so that the input driver finds and names them as it would real ones and the
// bindings (sample/common/.../bindings.qlm) are matched against those names. The keys are the
// measure: a stick pushed fully walks and turns as W and D do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "drv/winctx/ctx.h"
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
float Distance(const TQ& a, const TQ& b) {
    return std::hypot(a.t.x - b.t.x, a.t.y - b.t.y);
}
/// The angle from a to b, in (-pi, pi].
float Turn(float a, float b) {
    return std::remainder(b - a, 2 * kPi);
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
    /// Where a bound key leaves the figure after `frames` frames from (x, y, heading), once moving.
    TQ KeyRun(const char* key, float x, float y, float heading, int frames) {
        Place(x, y, heading);
        Press(key, 1);
        const TQ from = Figure();
        FramesUntil([&] {
            return Distance(Figure(), from) > 1e-4f || std::fabs(Turn(Heading(from), Heading(Figure()))) > 1e-4f;
        });
        const TQ moving = Figure();
        Frames(frames);
        Press(key, 0);
        const TQ to = Figure();
        Frames(5);
        return {{to.t.x - moving.t.x, to.t.y - moving.t.y, 0}, {0, 0, Turn(Heading(moving), Heading(to)), 0}};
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

TEST_P(SamplePadTest, ItsSticksWalkAndTurnTheFigureAsTheKeysDoAndItsFirstButtonJumps) {
    const PadCase& pad = GetParam();
    inject::VirtualPad virtualPad;
    virtualPad.standard = pad.standard;
    virtualPad.axes = 4;
    virtualPad.buttons = 10;
    virtualPad.name = pad.name;
    m_pad = inject::AttachVirtualPad(virtualPad);
    ASSERT_GE(m_pad, 0);
    ASSERT_TRUE(Start());

    // What the keys do over 50 frames, once under way: W walks 2 m, D turns 2.2 radians.
    const TQ walk = KeyRun("w", 0, -4, 0, 50);
    const TQ turn = KeyRun("d", 0, -4, 0, 50);
    ASSERT_NEAR(walk.t.y, kWalkSpeed, 0.05f);
    ASSERT_NEAR(turn.q.z, -2.2f, 0.05f);

    // Plugged in and untouched, the pad moves nothing.
    Place(0, -4, 0);
    const TQ still = Figure();
    Frames(30);
    EXPECT_LT(Distance(Figure(), still), 1e-4f);
    EXPECT_NEAR(Figure().t.z, 0, 0.02f) << "no jump at start";

    const auto stickRun = [&](int axis, int value) {
        Place(0, -4, 0);
        const TQ from = Figure();
        inject::SetPadAxis(m_pad, axis, value);
        EXPECT_TRUE(FramesUntil([&] {
            return Distance(Figure(), from) > 1e-4f || std::fabs(Turn(Heading(from), Heading(Figure()))) > 1e-4f;
        })) << "axis "
            << axis;
        const TQ moving = Figure();
        Frames(50);
        const TQ to = Figure();
        inject::SetPadAxis(m_pad, axis, 0);
        EXPECT_TRUE(FramesUntil([&] {
            const TQ before = Figure();
            Frames(1);
            return Distance(Figure(), before) < 1e-5f && std::fabs(Turn(Heading(before), Heading(Figure()))) < 1e-5f;
        })) << "the stick let go stops it, axis "
            << axis;
        return TQ{{to.t.x - moving.t.x, to.t.y - moving.t.y, 0}, {0, 0, Turn(Heading(moving), Heading(to)), 0}};
    };
    // The left stick pushed fully forwards (up is negative) walks forwards as W does.
    const TQ forwards = stickRun(inject::kLeftY, -32768);
    EXPECT_NEAR(forwards.t.y, walk.t.y, 0.03f);
    EXPECT_NEAR(forwards.t.x, 0, 1e-3f);
    // Pulled back, it walks backwards.
    const TQ back = stickRun(inject::kLeftY, 32767);
    EXPECT_NEAR(back.t.y, -walk.t.y, 0.03f);
    // Its x, fully right, turns to the right as D does; so does the right stick's.
    EXPECT_NEAR(stickRun(inject::kLeftX, 32767).q.z, turn.q.z, 0.03f);
    if (pad.rightX >= 0) {
        EXPECT_NEAR(stickRun(pad.rightX, 32767).q.z, turn.q.z, 0.03f);
    }

    // The first button jumps on its press: up to about v^2 / 2g = 0.8 m and down again; its
    // release does not jump.
    Place(0, -4, 0);
    inject::SetPadButton(m_pad, inject::kButtonA, true);
    ASSERT_TRUE(FramesUntil([&] { return Figure().t.z > 0.05f; }));
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        peak = std::max(peak, Figure().t.z);
    }
    EXPECT_NEAR(peak, 4.0f * 4.0f / (2 * 9.81f), 0.1f);
    EXPECT_NEAR(Figure().t.z, 0, 0.02f) << "landed";
    inject::SetPadButton(m_pad, inject::kButtonA, false);
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frames(1);
        ASSERT_NEAR(Figure().t.z, 0, 0.02f) << "frame " << i << " after the release";
    }
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

INSTANTIATE_TEST_SUITE_P(ByName, SamplePadTest, ::testing::ValuesIn(kPads), [](const auto& param) {
    std::string name;
    for (const char* c = param.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
    }
    return name;
});

TEST_F(SampleControlsTest, TheMouseTurnsTheFigureByAFewThousandthsOfARadianAPixel) {
    ASSERT_TRUE(Start());
    platform::Window* window = Window();
    ASSERT_NE(window, nullptr);
    Place(0, -4, 0);
    for (const int dx : {100, -250}) {
        const float before = Heading(Figure());
        inject::MouseMotion(window, 400, 300, dx, 0);
        Frames(3);
        const float turned = Turn(before, Heading(Figure()));
        // To the right (clockwise seen from above) for a move to the right.
        EXPECT_LT(turned * static_cast<float>(dx), 0) << dx;
        EXPECT_GT(std::fabs(turned), 0.0015f * std::fabs(static_cast<float>(dx))) << dx;
        EXPECT_LT(std::fabs(turned), 0.003f * std::fabs(static_cast<float>(dx))) << dx;
    }
    // An up and down move does not turn it.
    const float before = Heading(Figure());
    inject::MouseMotion(window, 400, 300, 0, 120);
    Frames(3);
    EXPECT_NEAR(Turn(before, Heading(Figure())), 0, 1e-5f);
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

}  // namespace
