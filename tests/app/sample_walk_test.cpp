// The sample as it is staged, its own courtyard level, walked through in the real program in this
// process (sample_run.h). Where the figure ends up follows from the courtyard's geometry
// (tools/sample/world): the figure's collision box is 0.7 m across and 1.8 m high on its feet, so a
// wall holds its centre 0.35 m off; it walks at 2 m/s, relative to the camera, from the frame of a
// press on, the frame's input being read before anything moves. Positions are checked to 2 cm where a
// surface holds the figure (a few collision steps of the character's motion manager) and to 1 cm where
// the walking speed alone puts it (one frame is 4 cm, so a frame late or early shows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frm/actor/actor_path.h"
#include "game/action/fsm_actors.h"
#include "game/frontend/pause.h"
#include "game/nav/navigation_graph_actor.h"
#include "game/world/level_manager.h"
#include "game/world/save_game_manager.h"
#include "heap_census.h"
#include "in_process.h"
#include "mod/core/dispatch.h"
#include "mod/core/evt_mgr_actor.h"
#include "mod/engbase/state_actor.h"
#include "mod/engbase/view_port.h"
#include "mod/io/gfx_eng.h"
#include "mod/io/input.h"
#include "mod/quilm/data.h"
#include "moving.h"
#include "platform/event_inject.h"
#include "platform/temp_dir.h"
#include "sample_courtyard.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

constexpr float kRadius = 0.35f;  // half the figure's collision box, across

template <class Actor>
bool Is(v3d_CFrmActor* actor) {
    return dynamic_cast<Actor*>(actor) != nullptr;
}

class SampleWalkTest : public Fixture {
protected:
    /// The courtyard without its story, whose lock keeps the side room's door shut until it is picked.
    static void SetUpTestSuite() {
        const std::string level = "data/config/client/level.cdr";
        s_packs = new SamplePacks({{level, Bytes(WithoutStory(SampleText(level)))}});
    }
    static void TearDownTestSuite() {
        delete s_packs;
        s_packs = nullptr;
    }
    bool Start() { return Fixture::Start(*s_packs); }

    static inline SamplePacks* s_packs = nullptr;
};

TEST_F(SampleWalkTest, FromTheStartTheFigureWalksThroughTheOpeningDoorIntoTheSideRoom) {
    ASSERT_TRUE(Start());
    const TQ start = Figure();
    EXPECT_NEAR(start.t.x, -3, 1e-4f);
    EXPECT_NEAR(start.t.y, 0, 1e-4f);
    EXPECT_NEAR(start.t.z, 0, 0.02f) << "on the paving";
    EXPECT_NEAR(start.q.z, std::sin(kPi / 4), 1e-4f) << "facing -x, towards the door";
    EXPECT_NEAR(start.q.w, std::cos(kPi / 4), 1e-4f);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-5f) << "the door shut";
    // Untouched, it stands: the controls bound at set-up do not make it jump.
    for (int frame = 1; frame <= 30; ++frame) {
        Frames(1);
        ASSERT_NEAR(Figure().t.z, 0, 0.02f) << "frame " << frame;
    }

    Press("w", 1);
    bool opened = false;
    for (int frame = 1; frame <= 250; ++frame) {
        Frames(1);
        const TQ at = Figure();
        // Straight on at the walking speed: nothing in the courtyard, nor the door, holds it up.
        ASSERT_NEAR(at.t.x, -3 - kWalkSpeed * kFrameMs / 1000.0f * static_cast<float>(frame), 0.01f)
            << "frame " << frame;
        ASSERT_NEAR(at.t.y, 0, 1e-3f);
        ASSERT_NEAR(at.t.z, 0, 0.02f) << "on the floor, the doorway's sill and the room's floor";
        const float door = Part("door").t.y;
        if (std::hypot(at.t.x + 10.2f, at.t.y) > 3.05f) {
            EXPECT_NEAR(door, 0, 1e-5f) << "frame " << frame;
        }
        opened = opened || door > 0.1f;
    }
    EXPECT_TRUE(opened);
    EXPECT_LT(Figure().t.x, -12.5f) << "in the side room";
    EXPECT_NEAR(Part("door").t.y, kDoorOpenSlide, 1e-4f) << "open, in the wall";

    // On to the room's far wall at x = -16, which stops it.
    Frames(150);
    const TQ end = Figure();
    EXPECT_NEAR(end.t.x, -16 + kRadius, 0.02f);
    EXPECT_NEAR(end.t.y, 0, 1e-3f);
    Press("w", 0);
    Frames(150);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-4f) << "more than 3 m away the door closes behind it";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleWalkTest, TheFigureClimbsTheStepsOntoTheTerraceAndDoesNotJump) {
    ASSERT_TRUE(Start());
    // East up five steps of 0.2 m from x = 5 to 7, onto the terrace (top at 1 m) and to the east wall.
    Place(3, 0, -kPi / 2);
    Press("w", 1);
    float lowest = 0, highest = 0;
    for (int i = 0; i < 200; ++i) {
        const float before = Figure().t.z;
        Frames(1);
        const TQ at = Figure();
        lowest = std::min(lowest, at.t.z - before);
        highest = std::max(highest, at.t.z);
    }
    Press("w", 0);
    Frames(20);
    const TQ top = Figure();
    EXPECT_NEAR(top.t.z, 1.0f, 0.02f) << "standing on the terrace";
    EXPECT_NEAR(top.t.x, 10 - kRadius, 0.02f) << "against the east wall";
    EXPECT_NEAR(top.t.y, 0, 1e-3f);
    EXPECT_GT(lowest, -0.02f) << "never dropping back down a step on the way up";
    EXPECT_LT(highest, 1.03f);

    // Space is no jump: the game's character stays on the paving, and on the terrace.
    Place(0, 0, 0);
    float peak = 0;
    Trigger("Space");
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        peak = std::max(peak, Figure().t.z);
    }
    EXPECT_LT(peak, 0.03f);
    Place(8.5f, -2, 0, 1.02f);
    Trigger("Space");
    Frames(60);
    EXPECT_NEAR(Figure().t.z, 1.0f, 0.02f);
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleWalkTest, TheFigureSlidesAlongTheNorthWallAndAColumnHoldsItOff) {
    ASSERT_TRUE(Start());
    // North-east, at 45 degrees, behind the colonnade into the north wall at y = 10: held off it, it
    // slides east along it, at up to the walking speed.
    Place(-4, 8.5f, -kPi / 4);
    Press("w", 1);
    Frames(100);
    TQ at = Figure();
    EXPECT_NEAR(at.t.y, 10 - kRadius, 0.02f) << "against the wall";
    EXPECT_GT(at.t.x, -4 + 1.2f) << "sliding along it";
    EXPECT_LT(at.t.x, -4 + kWalkSpeed * 2 + 0.05f) << "no faster than it walks";
    EXPECT_NEAR(at.t.z, 0, 0.02f);
    Press("w", 0);

    // North, 30 degrees east of it, into the column at (-4.5, 7): its shaft, 0.21 m to its flats, holds
    // the figure's box off.
    const float cx = -4.5f, cy = 7;
    Place(-5.0f, 5.0f, -kPi / 6);
    Press("w", 1);
    float nearest = 10;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        at = Figure();
        nearest = std::min(nearest, std::hypot(at.t.x - cx, at.t.y - cy));
    }
    Press("w", 0);
    EXPECT_GT(nearest, 0.21f + kRadius - 0.02f) << "never inside the column";
    EXPECT_LT(nearest, 0.32f * std::sqrt(2.0f) + kRadius * std::sqrt(2.0f)) << "but it did meet it";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleWalkTest, TheFigureWalksRoundThePoolAndTheCypressNeverAcrossOrIntoThem) {
    ASSERT_TRUE(Start());
    struct Walk {
        const char* what;
        float x, y;
        // Where the figure's centre stops, walking south: the obstacle's north side, held off by its radius.
        float stop;
    };
    // The pool with its rim reaches y = -1.2; the cypress's body is about 0.6 m to its flats where the
    // figure is widest, 0.9 m up. The keys walk relative to the camera, which goes behind the character
    // only when it is put down farther than the camera's "mindist" (3 m) from where it stood: each walk
    // starts that far from the last, so that W walks south.
    const Walk walks[] = {{"the pool", -4.0f, 3.5f, -1.2f + kRadius},
                          {"the cypress", -8.4f, -5.0f, -8.4f + 0.6f + kRadius}};
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.what);
        Place(w.x, w.y, kPi);
        Press("w", 1);
        Frames(150);
        Press("w", 0);
        const TQ at = Figure();
        EXPECT_GT(at.t.y, w.stop - 0.1f) << "held off";
        EXPECT_LT(at.t.y, w.stop + 0.1f) << "but it walked up to it";
        EXPECT_NEAR(at.t.z, 0, 0.02f) << "on the paving, not on top";
    }
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleWalkTest, ThePlatformCarriesTheFigureUpToTheTerracesHeight) {
    ASSERT_TRUE(Start());
    // Just above the platform (its top 0.2 m above its place) as it starts to rise: 4 s up, 2 s at the
    // top (1 m). Put down 1.5 cm above it, the figure settles on it at once and rides it up with its
    // feet on it, within the motion server's contact margin (1.8 mm): it does not hover.
    ASSERT_LT(Phase("/client/platform_mode"), 0.05f);
    Place(8.25f, 4.95f, 0, Part("platform").t.z + 0.2f + 0.015f);
    float low = 1, high = -1;
    for (int frame = 0; frame < 245; ++frame) {
        Frames(1);
        const float gap = Figure().t.z - (Part("platform").t.z + 0.2f);
        low = std::min(low, gap);
        high = std::max(high, gap);
    }
    EXPECT_GT(low, -1e-3f) << "never sunk into it";
    EXPECT_LT(high, 2e-3f) << "never above it";
    const TQ up = Figure();
    EXPECT_NEAR(Part("platform").t.z, 0.8f, 1e-4f) << "at the top";
    EXPECT_NEAR(up.t.z, 1.0f, 2e-3f) << "standing on it level with the terrace";
    EXPECT_NEAR(up.t.x, 8.25f, 0.02f) << "carried straight up";
    EXPECT_NEAR(up.t.y, 4.95f, 0.02f);

    // From the raised platform south onto the terrace, whose north edge is at y = 4.
    Press("s", 1);
    Frames(40);
    Press("s", 0);
    Frames(10);
    const TQ off = Figure();
    EXPECT_LT(off.t.y, 4.0f) << "over the terrace";
    EXPECT_NEAR(off.t.z, 1.0f, 2e-3f) << "on it, at the same height";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleWalkTest, TheGamesPathsReachTheirActorsInTheSampleTree) {
    ASSERT_TRUE(Start());
    const struct {
        const char* path;
        bool (*kind)(v3d_CFrmActor*);
    } paths[] = {
        {"/client/dispatch", Is<v3d_CModCoreDispatch>},
        {"/client/pause_switch", Is<frontend::Pause>},
        {"/client/savegame_manager", Is<world::SaveGameManager>},
        {"/client/frontend_fsm", Is<zt_CModFSM>},
        {"/client/state_display", Is<v3d_CModEngBaseState>},
        {"levelmanager", Is<world::LevelManager>},
        {"levelmgr", Is<v3d_CModCoreDispatch>},
        {"/root/client/config", Is<v3d_CModQlmData>},
        {"/client/evtmgr", Is<v3d_CModCoreEvtMgr>},
        {"/client/io/gfx/gfxeng", Is<v3d_CModIoGfxEng>},
        {"/client/io/input", Is<v3d_CModIoInput>},
        {"/root/client/io/gfx/viewport_world", Is<v3d_CModEngBaseViewPort>},
        {"/client/state_world", Is<v3d_CModEngBaseState>},
        {"/client/play_fsm", Is<zt_CModFSM>},
        {"/client/wait_for_skip_fsm", Is<zt_CModFSM>},
        {"/client/dispatch_input", Is<v3d_CModCoreDispatch>},
        {"/client/navgraph", Is<nav::NavigationGraphActor>},
    };
    for (const auto& [path, kind] : paths) {
        v3d_CFrmActor* actor = Actor(path);
        EXPECT_TRUE(actor != nullptr && kind(actor)) << path << " is not the actor the game expects there";
    }
    EXPECT_EQ(Actor("/client/io/gfx/viewport_world"), Actor("/root/client/io/gfx/viewport_world"));
    EXPECT_NE(Actor("/client/state_world")->objCall("test", nullptr, "get_stateobj"), nullptr)
        << "the state holds the scene";

    // The play states the game sets and reads, free play first; the skip prompt starts off.
    auto* play = dynamic_cast<zt_CModFSM*>(Actor("/client/play_fsm"));
    auto* skip = dynamic_cast<zt_CModFSM*>(Actor("/client/wait_for_skip_fsm"));
    ASSERT_TRUE(play != nullptr && skip != nullptr);
    EXPECT_EQ(std::string(play->GetFSM().GetCurrentName().View()), "normal");
    EXPECT_EQ(std::string(skip->GetFSM().GetCurrentName().View()), "off");
    for (const char* state : {"focus", "normal", "combat", "normal", "cinematic", "conversation", "normal"}) {
        play->callStr("test", nullptr, "set_state", state);
        EXPECT_EQ(std::string(play->GetFSM().GetCurrentName().View()), state);
    }
    skip->callStr("test", nullptr, "set_state", "on");
    EXPECT_EQ(std::string(skip->GetFSM().GetCurrentName().View()), "on");
    // The focus's search request reaches the play state through the input dispatch.
    Actor("/client/dispatch_input")->call("test", nullptr, "set_focus_on");
    EXPECT_EQ(std::string(play->GetFSM().GetCurrentName().View()), "focus");

    // The walkers' graph holds the paving, and the scene's nodes carry the collision kinds the
    // game's world queries read.
    auto* graph = dynamic_cast<nav::NavigationGraphActor*>(Actor("/client/navgraph"));
    ASSERT_NE(graph, nullptr);
    EXPECT_NE(graph->GetGraph().FindNodeNear({0, 0, 0}), nullptr);
    EXPECT_NE(graph->GetGraph().FindNodeNear({8.5f, 0, 1}), nullptr) << "the terrace";
    const struct {
        const char* tree;
        const char* node;
        int kind;
    } kinds[] = {
        {"/client/courtyard", "floor", 0x1},      {"/client/courtyard", "steps", 0x11},
        {"/client/courtyard", "terrace", 0x1},    {"/client/courtyard", "walls", 0xA},
        {"/client/courtyard", "column_3", 0xA},   {"/client/courtyard", "pool_rim", 0xA},
        {"/client/courtyard", "room_floor", 0x1}, {"/client/moving_scene", "platform", 0x1},
        {"/client/moving_scene", "door", 0xA},
    };
    for (const auto& k : kinds) {
        v3d_CFrmActor* tree = Actor(k.tree);
        ASSERT_NE(tree, nullptr) << k.tree;
        tree->callStr("test", nullptr, "select_inst", k.node);
        EXPECT_EQ(tree->intCall("test", nullptr, "get_inst_ilkint"), k.kind) << k.node;
    }
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

/// The figure's transform after each of `frames` frames of 20 ms in a new game (the sample opens at its
/// main menu, where the movement keys do not reach the figure), W held from the eleventh frame on:
/// pressed on the keyboard through the window system's queue or, with `onKeyboard` false, its bound
/// command handed to the converter directly, which the figure's controls read in the same frame.
std::vector<TQ> WalkFromTheStart(bool onKeyboard, int frames) {
    std::vector<TQ> track;
    const fs::path stage = VELMORA_SAMPLE;
    TempDir folder;
    for (const char* pack : {"common", "init"}) {
        std::string error;
        const std::string bytes = in_process::PackBytes(in_process::FolderFiles(stage / pack), &error);
        EXPECT_EQ(error, "");
        folder.WriteFile(std::string("bin/res/") + pack + ".pak", bytes);
    }
    in_process::Program program(folder.Root());
    if (!program.Start() || !program.NewGame(kFrameMs)) {
        ADD_FAILURE() << program.Err();
        return track;
    }
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    v3d_CFrmActor* figure = Actor_FindByPath("/client/player", scope);
    v3d_CFrmActor* converter = Actor_FindByPath("/client/converter", scope);
    platform::Window* window = program.Window();
    if (figure == nullptr || converter == nullptr || window == nullptr) {
        ADD_FAILURE() << "no figure, converter or window";
        return track;
    }
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame == 11) {
            if (onKeyboard) {
                platform::inject::Key(window, 26, true);  // W
            } else {
                converter->callInt("test", nullptr, "w", 1);
            }
        }
        program.Frame(kFrameMs);
        track.push_back(figure->translquatfCall("test", nullptr, "get_totaltransf"));
    }
    if (onKeyboard) platform::inject::Key(window, 26, false);
    program.Frame(kFrameMs);
    program.FlushLog();
    EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
    EXPECT_EQ(program.Stop(), 0) << program.Err();
    return track;
}

TEST(SampleKeyTest, TheFigureMovesInTheFirstFrameAfterAKeyIsPressed) {
    // The window's messages and the input are taken before the figure moves, each frame: a key
    // pressed before a frame moves the figure exactly as its command handed on before that frame does,
    // not one frame later.
    const std::vector<TQ> command = WalkFromTheStart(false, 20);
    const std::vector<TQ> key = WalkFromTheStart(true, 20);
    ASSERT_EQ(command.size(), 20u);
    ASSERT_EQ(key.size(), 20u);
    EXPECT_NEAR(key[9].t.x, -3, 1e-4f) << "standing before the press";
    // At the walking speed from the frame of the press on.
    EXPECT_NEAR(key[10].t.x, -3 - kWalkSpeed * kFrameMs / 1000.0f, 0.005f) << "walking in the press's frame";
    for (std::size_t i = 0; i < key.size(); ++i) {
        EXPECT_NEAR(key[i].t.x, command[i].t.x, 1e-5f) << "frame " << i + 1;
        EXPECT_NEAR(key[i].t.y, command[i].t.y, 1e-5f) << "frame " << i + 1;
    }
}

TEST_F(SampleWalkTest, TwoRunsWithTheSameInputGiveTheSameTransformsAndLeaveNothingBehind) {
    std::vector<Track> runs(2);
    for (Track& run : runs) run.figure.reserve(1000);
    long long blocksBefore = 0;
    for (int run = 0; run < 2; ++run) {
        // The second run starts from where the first left the heap: whatever is built once for the
        // process (the first run's) is there already, so a run that leaks shows as blocks left over.
        blocksBefore = in_process::LiveHeapBlocks();
        heap_census::Begin();  // of the last run, whose survivors it names
        ASSERT_TRUE(Start());
        ScriptedRun(runs[static_cast<std::size_t>(run)]);
        ASSERT_EQ(Stop(), 0) << m_out.str();
        m_rec.infos.clear();
        m_rec.infos.shrink_to_fit();
        m_out.str("");
        m_err.str("");
    }
    // A run of 300 frames that leaked in its frames would leave hundreds of blocks. The second run
    // leaves two, neither of them ours (the census names them): LLVM, which the software rasteriser
    // compiles its shaders with, keeps a set of the extended value types its instruction selection
    // has met for the whole process, and each run's new GL context brings new types, so every run
    // adds one entry; and SDL keeps one block (272 bytes) the second time
    // its video starts and none after (a third and a fourth run leave one block each). What our own
    // code keeps past a run (the pack index's and the pack folder's storage, which `PackFile_Reset`
    // empties and the next run's packs replace) is given back by the next run. The sanitizer's check
    // at exit finds any block that nothing holds.
    const long long left = in_process::LiveHeapBlocks() - blocksBefore;
    const heap_census::Survivors survivors = heap_census::End();
    if (in_process::CanCountLiveBlocks()) {
        EXPECT_LE(left, 2) << "heap blocks left by a whole run; of those it took:\n" << survivors.Text();
    }
    ASSERT_EQ(runs[0].figure.size(), runs[1].figure.size());
    const TQ& last = runs[0].figure.back();
    EXPECT_GT(std::hypot(last.t.x - 3, last.t.y), 3.0f) << "the script went somewhere";
    for (std::size_t i = 0; i < runs[0].figure.size(); ++i) {
        ASSERT_EQ(std::memcmp(&runs[0].figure[i], &runs[1].figure[i], sizeof(TQ)), 0) << "frame " << i;
    }
}

}  // namespace
