// The sample's player as the game's character, in the real program in this process (sample_run.h):
// the bound keys reach the game's command converter and the character's motion input as the input
// actor sends them, and what a player sees is read from the actors by their paths. The courtyard's
// geometry is tools/sample/world's: the floor's top at z = 0, walls at x and y of +-10 (from 10 to
// 10.4), five steps of 0.2 m up from x = 5 (y in [-2, 2]) to the terrace, 1 m high over x in [7, 10]
// and y in [-4, 4], the side room beyond the west wall. The character's box is 0.7 m across.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/base/ports.h"
#include "game/camera/action_camera.h"
#include "game/character/character.h"
#include "game/character/motion_manager.h"
#include "game/character/move_to.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/world/object_manager.h"
#include "sample_courtyard.h"
#include "sample_run.h"

namespace {

using namespace sample_run;
using Vec3 = v3d_FrmVec3f;

constexpr int kPlayerId = 550869452;
constexpr int kIlsaId = 731001;
/// The two ends of Ilsa's round.
constexpr float kWestEnd[2] = {-8.5f, 8.5f};
constexpr float kEastEnd[2] = {8.5f, 8.5f};

float Flat(const Vec3& v) {
    return std::hypot(v.x, v.y);
}
/// The horizontal unit direction of v.
Vec3 FlatDir(const Vec3& v) {
    const float l = Flat(v);
    return l > 0 ? Vec3{v.x / l, v.y / l, 0} : Vec3{0, 0, 0};
}
float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
/// The heading of a horizontal direction: radians from +y towards -x.
float HeadingOf(const Vec3& d) {
    return std::atan2(-d.x, d.y);
}

class SampleCharacterTest : public Fixture {
protected:
    static void SetUpTestSuite() { s_packs = new SamplePacks(); }
    static void TearDownTestSuite() {
        delete s_packs;
        s_packs = nullptr;
    }
    bool Start() { return Fixture::Start(*s_packs); }

    /// The active meta states of the player's character, one a line.
    std::string Dump() {
        return std::string(Actor("/client/avatar_metastate")->strCall("test", nullptr, "get_dump_string").View());
    }
    TQ Camera() { return Transf("/client/action_camera"); }
    /// Where the camera looks along the ground: from its eye towards the character.
    Vec3 CameraForward() { return FlatDir(Figure().t - Camera().t); }
    /// The character's move over the frames with the key held.
    Vec3 MoveWith(const char* key, int frames) {
        Press(key, 1);
        Frames(3);
        const Vec3 from = Figure().t;
        Frames(frames);
        const Vec3 to = Figure().t;
        Press(key, 0);
        Frames(20);
        return to - from;
    }
    /// Frames while `step` is called after each; answers the frames run.
    template <class Step>
    void Each(int frames, Step step) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            step(i);
        }
    }

    static SamplePacks* s_packs;
};
SamplePacks* SampleCharacterTest::s_packs = nullptr;

TEST_F(SampleCharacterTest, TheFigureIsTheMainCharacterAndTheActionCameraShowsIt) {
    ASSERT_TRUE(Start());
    Frames(60);
    auto* player =
        dynamic_cast<character::Character*>(world::ObjectManager::Get()->GetObject(world::Identity(kPlayerId)));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(base::MainCharacter().GetMainCharacter(), player);
    ASSERT_NE(player->GetMotionServer(), nullptr);
    EXPECT_FALSE(player->GetMotionServer()->IsNpc());
    // The action camera stands behind and above the figure, within its band of 3 to 3.5 m.
    const Vec3 eye = Camera().t;
    const Vec3 at = Figure().t;
    EXPECT_GT(eye.z, at.z + 1.0f);
    EXPECT_GT(Flat(eye - at), 2.5f);
    EXPECT_LT(Flat(eye - at), 3.6f);
    // The view port shows what the action camera sees.
    const TQ view = Transf("/client/io/gfx/viewport_world");
    EXPECT_NEAR(view.t.x, eye.x, 1e-4f);
    EXPECT_NEAR(view.t.y, eye.y, 1e-4f);
    EXPECT_NEAR(view.t.z, eye.z, 1e-4f);
    // Standing, the character is stopped and idle, and the idle clip plays.
    EXPECT_NE(Dump().find("Stopped"), std::string::npos) << Dump();
    EXPECT_GT(ClipWeight(kIdleClip), 0.9f);
}

TEST_F(SampleCharacterTest, KeysMoveTheCharacterRelativeToTheCameraWhichTheMouseTurnsAboutIt) {
    InFolder folder;
    ASSERT_TRUE(Start());
    Place(0, -4, 0);
    for (int turn = 0; turn < 2; ++turn) {
        const Vec3 forward = CameraForward();
        const Vec3 right{forward.y, -forward.x, 0};
        const Vec3 w = MoveWith("w", 10);
        EXPECT_GT(Dot(FlatDir(w), forward), 0.97f) << "turn " << turn;
        // 2 m/s: the keys walk.
        EXPECT_NEAR(Flat(w), 0.4f, 0.01f) << "turn " << turn;
        const Vec3 s = MoveWith("s", 10);
        EXPECT_LT(Dot(FlatDir(s), CameraForward()), -0.9f) << "turn " << turn;
        const Vec3 forwardNow = CameraForward();
        const Vec3 d = MoveWith("d", 6);
        EXPECT_GT(Dot(FlatDir(d), Vec3{forwardNow.y, -forwardNow.x, 0}), 0.9f) << "turn " << turn;
        const Vec3 a = MoveWith("a", 6);
        const Vec3 forwardThen = CameraForward();
        EXPECT_GT(Dot(FlatDir(a), Vec3{-forwardThen.y, forwardThen.x, 0}), 0.85f) << "turn " << turn;
        (void)right;
        if (turn == 1) break;
        // The mouse, pushed left for half a second, turns the camera about the standing character;
        // the character stays where it is.
        const Vec3 before = Figure().t;
        const float headingBefore = HeadingOf(CameraForward());
        for (int i = 0; i < 25; ++i) {
            Move("pre_move_cursor_x", -0.05f);
            Frames(1);
        }
        Frames(40);
        const float turned = std::remainder(HeadingOf(CameraForward()) - headingBefore, 2 * kPi);
        EXPECT_GT(std::fabs(turned), 0.5f) << "the camera turned about the character";
        EXPECT_LT(Flat(Figure().t - before), 0.01f);
        const float band = Flat(Camera().t - Figure().t);
        EXPECT_GT(band, 2.5f);
        EXPECT_LT(band, 3.6f);
    }
    Screenshot("character_walk");
}

TEST_F(SampleCharacterTest, TheCharacterClimbsTheStepsAsStairsAndStopsAtTheTerracesLedge) {
    InFolder folder;
    ASSERT_TRUE(Start());
    // Facing east, the camera behind: W walks up the steps.
    Place(3, 0, -kPi / 2);
    Frames(20);
    Press("w", 1);
    bool stairs = false, ascending = false;
    float highest = 0;
    Each(220, [&](int) {
        const std::string dump = Dump();
        const TQ at = Figure();
        if (at.t.x > 5.0f && at.t.x < 7.0f) {
            stairs = stairs || dump.find("slopetype_stairs") != std::string::npos;
            ascending = ascending || dump.find("slope_ascend") != std::string::npos;
        }
        highest = std::max(highest, at.t.z);
    });
    Press("w", 0);
    Frames(10);
    EXPECT_TRUE(stairs) << "the steps are stairs";
    EXPECT_TRUE(ascending) << "climbing them goes up";
    const TQ top = Figure();
    EXPECT_GT(top.t.x, 7.3f) << "on the terrace";
    EXPECT_NEAR(top.t.z, 1.0f, 0.02f);
    EXPECT_LE(highest, 1.02f);
    EXPECT_NE(Dump().find("slopetype_normal"), std::string::npos) << "the terrace is no stairs";
    Screenshot("character_terrace");

    // North of the steps the terrace ends in a ledge at x = 7, a metre above the paving: walking
    // west off it, the character stops at the edge and stays up.
    Place(8.8f, 3.0f, kPi / 2, 1.02f);
    Frames(20);
    Press("w", 1);
    float lowest = 10;
    Each(150, [&](int) { lowest = std::min(lowest, Figure().t.z); });
    Press("w", 0);
    Frames(10);
    const TQ edge = Figure();
    EXPECT_NEAR(edge.t.z, 1.0f, 0.02f);
    EXPECT_GT(lowest, 0.98f);
    EXPECT_GT(edge.t.x, 6.9f) << "it stopped at the ledge";
    EXPECT_LT(edge.t.x, 7.5f) << "it walked up to it";
    Screenshot("character_ledge");
}

TEST_F(SampleCharacterTest, TheCharacterSlidesAlongAWallAndTheCameraPullsInBeforeIt) {
    InFolder folder;
    ASSERT_TRUE(Start());
    // Walking south-east into the south wall (its face at y = -10), the character slides east along it.
    Place(4, -8, -3 * kPi / 4);
    Frames(20);
    Press("w", 1);
    std::vector<TQ> track;
    Each(120, [&](int) { track.push_back(Figure()); });
    Press("w", 0);
    const TQ end = track.back();
    EXPECT_NEAR(end.t.y, -10 + 0.35f, 0.05f) << "against the wall";
    const auto touching = std::find_if(track.begin(), track.end(), [](const TQ& t) { return t.t.y < -9.6f; });
    ASSERT_NE(touching, track.end());
    EXPECT_GT(end.t.x - touching->t.x, 1.0f) << "on along the wall";
    for (const TQ& t : track) EXPECT_GE(t.t.y, -10 + 0.3f);

    // Standing with its back to the wall, the camera, which wants 3 m or more behind the character,
    // stays in front of the wall, in the courtyard.
    Place(0, -9.2f, 0);
    Frames(60);
    const Vec3 eye = Camera().t;
    EXPECT_GT(eye.y, -10.0f) << "the camera pulled in before the wall";
    EXPECT_LT(Flat(eye - Figure().t), 1.5f);
    Screenshot("character_wall");
}

TEST_F(SampleCharacterTest, ThePlatformCarriesTheCharacterUpToTheTerrace) {
    ASSERT_TRUE(Start());
    Place(8.25f, 4.95f, 0, 0.3f);
    float lowest = 10, highest = -10;
    Each(600, [&](int) {
        lowest = std::min(lowest, Figure().t.z);
        highest = std::max(highest, Figure().t.z);
    });
    EXPECT_LT(lowest, 0.35f);
    EXPECT_GT(highest, 0.95f) << "up to the terrace's height";
    const TQ at = Figure();
    EXPECT_NEAR(at.t.x, 8.25f, 0.05f);
    EXPECT_NEAR(at.t.y, 4.95f, 0.05f);
}

TEST_F(SampleCharacterTest, IlsaWalksHerRoundAlongTheGraphAndEndsItExactlyOnTheWestEnd) {
    ASSERT_TRUE(Start());
    auto* ilsa = dynamic_cast<character::Character*>(world::ObjectManager::Get()->GetObject(world::Identity(kIlsaId)));
    ASSERT_NE(ilsa, nullptr);
    ASSERT_NE(ilsa->GetMotionServer(), nullptr);
    EXPECT_TRUE(ilsa->GetMotionServer()->IsNpc());
    // A round: she walks east along the colonnade, behind its columns, turns at its east end and
    // comes back to stand exactly on the west end, free, until the next round.
    for (int round = 0; round < 1; ++round) {
        float farthest = -100, lowestY = 100, highestY = -100;
        int still = 0;
        bool moved = false;
        TQ last = Transf("/client/ilsa");
        for (int i = 0; i < 2000 && !(moved && still >= 50); ++i) {
            Frames(1);
            const TQ at = Transf("/client/ilsa");
            farthest = std::max(farthest, at.t.x);
            lowestY = std::min(lowestY, at.t.y);
            highestY = std::max(highestY, at.t.y);
            const bool same = at.t.x == last.t.x && at.t.y == last.t.y;
            if (!same) moved = true;
            still = same ? still + 1 : 0;
            last = at;
        }
        ASSERT_TRUE(moved) << "round " << round;
        ASSERT_GE(still, 50) << "round " << round;
        EXPECT_GT(farthest, kEastEnd[0] - 0.5f) << "round " << round;
        EXPECT_LE(farthest, kEastEnd[0] + 0.01f) << "round " << round;
        EXPECT_GT(lowestY, 7.0f + 0.32f + 0.35f) << "clear of the columns, round " << round;
        EXPECT_LT(highestY, 10.0f - 0.35f) << "clear of the wall, round " << round;
        EXPECT_EQ(last.t.x, kWestEnd[0]) << "round " << round;
        EXPECT_EQ(last.t.y, kWestEnd[1]) << "round " << round;
        EXPECT_TRUE(ilsa->IsFreeToAct()) << "round " << round;
        EXPECT_NE(
            std::string(Actor("/client/ilsa/avatar_metastate")->strCall("test", nullptr, "get_dump_string").View())
                .find("Stopped"),
            std::string::npos);
    }
    // Six seconds after she came back the next round starts.
    const TQ home = Transf("/client/ilsa");
    Frames(200);
    EXPECT_EQ(Transf("/client/ilsa").t.x, home.t.x) << "she waits";
    Frames(200);
    EXPECT_GT(Transf("/client/ilsa").t.x, home.t.x + 0.5f) << "and walks again";
}

/// Two things to look at by the west wall, added to the courtyard for the focus's test: one in the
/// courtyard before the doorway's north side, one beyond the wall in the side room, each 1 m up.
constexpr const char* kSeenItem = R"(
  { type "mod_engobj_zantor.createposition" param { name "seen_pos" enable 1 state "state_world"
      posrot -9.8 0.3 1.0 0.0 0.0 0.0 1.0 } }
  { type "mod_engobj_zantor.item" param { id 101201 selectpos_actor "seen_pos" focusfieldmanager "focusfield"
      it_res "data/test/look.qlm" } }
  { type "mod_engobj_zantor.createposition" param { name "hidden_pos" enable 1 state "state_world"
      posrot -10.8 -2.4 1.0 0.0 0.0 0.0 1.0 } }
  { type "mod_engobj_zantor.item" param { id 101202 selectpos_actor "hidden_pos" focusfieldmanager "focusfield"
      it_res "data/test/look.qlm" } }
)";
constexpr const char* kLookTable =
    R"(interactiontable { actionscript 101299 actiondesc 100200 visualres "" category "look" }
)";

/// The courtyard without its story, whose doorway and side room hold things to focus of their own, and
/// with the two things above.
Files FocusLevel() {
    std::string level = ReadFile(fs::path(VELMORA_SAMPLE) / "init" / "data/config/client/level.cdr");
    level = WithoutStory(level);
    const std::size_t end = level.rfind('}');
    level.insert(end, kSeenItem);
    return {{"data/config/client/level.cdr", Bytes(level)}, {"data/test/look.qlm", Bytes(kLookTable)}};
}

TEST_F(SampleCharacterTest, TheNearestVisibleObjectTakesTheFocusAndOneBehindAWallNever) {
    const SamplePacks packs(FocusLevel());
    ASSERT_TRUE(Fixture::Start(packs));
    focus::FocusFieldManager* field = focus::FocusFieldManager::GetInstance();
    ASSERT_NE(field, nullptr);
    const auto focused = [&]() -> long long {
        focus::FocusBase* focus = field->GetFocus();
        return focus != nullptr ? static_cast<long long>(focus->GetIdentity().Get()) : 0;
    };
    // Facing the west wall 2.6 m from the thing beyond it and 2.8 m from the one before the
    // doorway: the nearer one is behind the wall, so the farther one takes the focus.
    Place(-8.2f, -2.0f, kPi / 2);
    bool hidden = false;
    Each(30, [&](int) { hidden = hidden || focused() == 101202; });
    EXPECT_EQ(focused(), 101201);
    EXPECT_FALSE(hidden) << "the thing behind the wall never had the focus";
    // Close to the wall, the thing beyond it 1.5 m away and the other outside the field of view:
    // nothing has the focus.
    Place(-9.3f, -2.4f, kPi / 2);
    Each(30, [&](int) { hidden = hidden || focused() == 101202; });
    EXPECT_EQ(focused(), 0);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(m_rec.ErrorCount(), 0);
}

}  // namespace
