// The sample's figure, door and platform in the real program, in this process: the program's modules
// and pack manager, the sample's packs as the build step makes them, and a level of test geometry in
// place of the courtyard (a floor, walls with the side room's doorway, the steps and the terrace).
// The clock is the test's: every frame is 20 ms. Input arrives as the bound commands reach the
// level's converter, and what moved is read from the actors by their paths.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/pack/pack_file.h"
#include "app/shell/app_globals.h"
#include "app/shell/app_player.h"
#include "app/shell/app_setup.h"
#include "app/shell/program.h"
#include "frm/actor/actor_path.h"
#include "mesh_kit.h"
#include "model_builder.h"
#include "pack_writer.h"
#include "platform/clock.h"
#include "platform/temp_dir.h"
#include "util/stream/msg_recorder.h"

namespace {

namespace fs = std::filesystem;
using TQ = v3d_FrmTranslQuatf;

constexpr std::uint32_t kFrameMs = 20;
constexpr float kPi = 3.14159265f;

std::uint32_t g_sampleClock = 0;
std::uint32_t SampleClock() {
    return g_sampleClock;
}

std::string& PackDir() {
    static std::string dir;
    return dir;
}
void OpenTestPacks() {
    PackFile_ScanPacksIn(PackDir());
}

/// The courtyard's solid parts that the figure meets, as collision geometry only.
std::vector<std::uint8_t> GroundModels() {
    std::vector<ModelSource> models;
    const auto block = [&](const char* name, Vec3 lo, Vec3 hi) {
        ModelSource model = MeshKit_Model(name, "", 0x8 | 0x10);
        model.hasCoords = false;
        MeshKit_AddBox(model, lo, hi, {});
        models.push_back(model);
    };
    block("floor", {-16, -12, -0.2f}, {12, 12, 0});
    block("wall_n", {-10.4f, 10, 0}, {10.4f, 10.4f, 4});
    block("wall_s", {-10.4f, -10.4f, 0}, {10.4f, -10, 4});
    block("wall_e", {10, -10, 0}, {10.4f, 10, 4});
    block("wall_w1", {-10.4f, -10, 0}, {-10, -0.8f, 4});
    block("wall_w2", {-10.4f, 0.8f, 0}, {-10, 10, 4});
    block("lintel", {-10.4f, -0.8f, 2.4f}, {-10, 0.8f, 4});
    block("terrace", {7, -4, 0}, {10, 4, 1});
    for (int k = 0; k < 5; ++k) {
        const std::string name = "step" + std::to_string(k);
        block(name.c_str(), {5 + 0.4f * static_cast<float>(k), -2, 0}, {7, 2, 0.2f * static_cast<float>(k + 1)});
    }
    const ModelBuild build = ModelBuilder_Build(models);
    EXPECT_EQ(build.error, "");
    return build.chunk ? ModelBuilder_Store(build.chunk.Get(), false) : std::vector<std::uint8_t>{};
}

std::string GroundTree() {
    std::string tree = "format \"vorak3d_std_inst_3x0\"\ndata { root { name \"ground\" child_array\n";
    for (const char* name : {"floor", "wall_n", "wall_s", "wall_e", "wall_w1", "wall_w2", "lintel", "terrace", "step0",
                             "step1", "step2", "step3", "step4"}) {
        tree += std::string("  { name \"") + name + "\" model \"" + name + "\" }\n";
    }
    return tree + "} }\n";
}

constexpr const char* kTestLevel = R"(actor_type "mod_core.group"
actor_param { children
  { type "mod_engobj.loadtree" param { name "ground" state "state_world" tree "data/test/ground.tre"
      model_prefix "eng_model_std.modelfactory|$.smr#" } }
  { type "mod_core.extern" param { name "moving_ext" res "data/config/client/moving/moving.cdr" } }
}
)";

/// The packs of the sample with the test level in place of its own, written once for the binary.
class SamplePacks {
public:
    SamplePacks() {
        const fs::path sample = VELMORA_SAMPLE;
        m_error = PackWriter_WriteFolder(sample / "common", m_dir.Path("common.pak"));
        PackWriter init;
        for (const auto& entry : fs::recursive_directory_iterator(sample / "init")) {
            if (!entry.is_regular_file()) continue;
            const std::string name = fs::relative(entry.path(), sample / "init").generic_string();
            if (name == "data/config/client/level.cdr") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            init.Add(name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        }
        init.Add("data/config/client/level.cdr", Bytes(kTestLevel));
        init.Add("data/test/ground.tre", Bytes(GroundTree()));
        init.Add("data/test/ground.smr", GroundModels());
        const PackImage image = init.Build();
        if (m_error.empty()) m_error = image.error;
        m_dir.WriteFile("init.pak", std::string(image.bytes.begin(), image.bytes.end()));
    }
    std::string Dir() const { return m_dir.Root(); }
    const std::string& Error() const { return m_error; }

private:
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    TempDir m_dir;
    std::string m_error;
};

/// What one run of a scripted player records: the figure's transform after every frame.
struct Track {
    std::vector<TQ> figure;
};

class SampleMovingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_packs = new SamplePacks; }
    static void TearDownTestSuite() {
        delete s_packs;
        s_packs = nullptr;
    }

    SampleMovingTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        App_ResetGlobals();
        g_sampleClock = 1000;
        platform::SetTickSource(SampleClock);
        PackDir() = s_packs->Dir();
        m_program.modules = App_StaticModules();
        m_program.openPacks = OpenTestPacks;
    }
    ~SampleMovingTest() override {
        Stop();
        platform::SetTickSource(nullptr);
    }

    /// Builds the sample's tree; false when it did not come up or reported an error.
    bool Start() {
        if (!s_packs->Error().empty()) {
            ADD_FAILURE() << s_packs->Error();
            return false;
        }
        m_player = std::make_unique<v3d_CAppPlayer>(m_program);
        m_player->m_msgHandler = m_rec.Handler();
        AppLogger = new v3d_CUtilStdIo;
        AppLogger->SetConsole(&m_out, &m_err);
        m_player->m_logger = AppLogger.Get();
        m_player->m_msgHandler->AddEval(m_player->m_logger);
        SetupAppConfig(*m_player);
        EXPECT_EQ(m_rec.ErrorCount(), 0) << m_out.str();
        return m_player->m_root && !m_player->m_quit && m_rec.ErrorCount() == 0;
    }
    /// The regular shutdown; answers the program's exit code.
    int Stop() {
        if (!m_player) return 0;
        const int code = App_Shutdown(*m_player);
        m_player.reset();
        App_ResetGlobals();
        return code;
    }

    v3d_CFrmActor* Actor(const char* path) {
        v3d_CFrmActor* actor = Actor_FindByPath(path, m_player->m_root->GetInner()->GetScope());
        EXPECT_NE(actor, nullptr) << path;
        return actor;
    }
    /// A bound command as the input actor sends it to the converter: a button's state or an axis value.
    void Press(const char* cmd, int state) { Actor("/client/converter")->callInt("test", nullptr, cmd, state); }
    void Move(const char* cmd, float value) { Actor("/client/converter")->callFloat("test", nullptr, cmd, value); }

    void Frames(int count, Track* track = nullptr) {
        for (int i = 0; i < count; ++i) {
            g_sampleClock += kFrameMs;
            App_MainLoopFrame(*m_player);
            if (track != nullptr) track->figure.push_back(Figure());
        }
    }
    TQ Transf(const char* path) { return Actor(path)->translquatfCall("test", nullptr, "get_totaltransf"); }
    TQ Figure() { return Transf("/client/player"); }
    /// Puts the figure at (x, y, z) facing the angle (radians from +y towards -x).
    void Place(float x, float y, float heading, float z = 0.02f) {
        const TQ at{{x, y, z}, {0, 0, std::sin(heading / 2), std::cos(heading / 2)}};
        Actor("/client/player")->callTranslquatf("test", nullptr, "update_transf", at);
        Frames(5);
    }
    TQ Part(const char* name) {
        v3d_CFrmActor* scene = Actor("/client/moving_scene");
        scene->callStr("test", nullptr, "select_pos", name);
        return scene->translquatfCall("test", nullptr, "get_totaltransf");
    }
    float Phase(const char* mode) { return Actor(mode)->floatCall("test", nullptr, "get_phase"); }

    /// A walk with turns, a jump and a climb of the steps, the figure's transform after every frame.
    Track ScriptedRun() {
        Track track;
        Place(3, 0, -kPi / 4);
        Press("w", 1);
        Frames(60, &track);
        Press("d", 1);
        Frames(20, &track);
        Press("d", 0);
        Press("Space", 1);
        Frames(1, &track);
        Press("Space", 0);
        Frames(80, &track);
        Press("a", 1);
        Move("pre_move_cursor_x", -35);
        Frames(55, &track);
        Press("a", 0);
        Frames(120, &track);
        Press("w", 0);
        Frames(30, &track);
        return track;
    }

    static inline SamplePacks* s_packs = nullptr;
    v3d_AppProgram m_program;
    MsgRecorder m_rec;
    std::ostringstream m_out;
    std::ostringstream m_err;
    std::unique_ptr<v3d_CAppPlayer> m_player;
};

TEST_F(SampleMovingTest, WalkingToTheDoorOpensItAndWalkingAwayClosesIt) {
    ASSERT_TRUE(Start());
    const TQ start = Figure();
    EXPECT_NEAR(start.t.x, -3, 1e-4f);
    EXPECT_NEAR(start.t.y, 0, 1e-4f);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-5f);

    // Standing: the idle clip alone.
    Frames(10);
    EXPECT_NEAR(Phase("/client/idle_fade"), 1, 1e-5f);
    EXPECT_NEAR(Phase("/client/walk_fade"), 0, 1e-5f);

    // W walks towards the door (-x) at the walking speed; the walk fades in within a quarter second.
    Press("w", 1);
    Frames(50);
    const TQ walked = Figure();
    EXPECT_NEAR(walked.t.x, -3 - 2.0f * 0.98f, 0.05f) << "2 m/s from the second frame on";
    EXPECT_NEAR(walked.t.y, 0, 1e-3f);
    EXPECT_NEAR(walked.t.z, 0, 0.02f) << "on the floor";
    EXPECT_NEAR(Phase("/client/walk_fade"), 1, 1e-5f);
    EXPECT_NEAR(Phase("/client/idle_fade"), 0, 1e-5f);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-5f) << "more than 3 m from the doorway the door stays shut";
    Frames(75);
    EXPECT_GT(Part("door").t.y, 0.1f) << "within 3 m of the doorway the door slides open";

    // Through the open doorway into the side room.
    Frames(125);
    EXPECT_NEAR(Part("door").t.y, 1.6f, 1e-4f);
    EXPECT_LT(Figure().t.x, -11.5f) << "the figure went through the doorway";

    // Back out and away: the door closes once the figure is more than 3 m from it.
    Press("w", 0);
    Press("s", 1);
    Frames(250);
    Press("s", 0);
    Frames(80);
    EXPECT_GT(Figure().t.x, -7.0f);
    EXPECT_NEAR(Part("door").t.y, 0, 1e-4f) << "closed again";
    EXPECT_NEAR(Phase("/client/walk_fade"), 0, 1e-5f) << "standing again";

    // The closed door stops the figure: it stays on this side of the doorway.
    Press("w", 1);
    Place(-8.0f, 0, kPi / 2);
    // A door that cannot open.
    Actor("/client/door_mode")->callFloat("test", nullptr, "set_vel", 0);
    Actor("/client/door_mode")->call("test", nullptr, "jump_phase_start");
    Frames(100);
    Press("w", 0);
    EXPECT_GT(Figure().t.x, -10.14f) << "in front of the door, not through it";
    EXPECT_LT(Figure().t.x, -9.5f);
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleMovingTest, TheFigureClimbsTheStepsSlidesAlongAWallAndJumps) {
    ASSERT_TRUE(Start());
    // From the floor east onto the terrace, up five steps of 0.2 m.
    Place(3, 0, -kPi / 2);
    Press("w", 1);
    Frames(150);
    Press("w", 0);
    Frames(20);
    TQ at = Figure();
    EXPECT_GT(at.t.x, 7.5f) << "on the terrace";
    EXPECT_NEAR(at.t.z, 1.0f, 0.03f) << "standing on its top";

    // Walking at 45 degrees into the north wall: the wall stops the figure's northing and it slides east.
    Place(-4, 8, -kPi / 4);
    Press("w", 1);
    Frames(100);
    Press("w", 0);
    at = Figure();
    EXPECT_LT(at.t.y, 10 - 0.3f) << "held off the wall by the collision box";
    EXPECT_GT(at.t.y, 9.4f) << "against the wall";
    EXPECT_GT(at.t.x, -4 + 2.0f) << "sliding along it";
    EXPECT_NEAR(at.t.z, 0, 0.02f);

    // Space jumps: up to about v^2 / 2g = 0.8 m, and back on the floor.
    Place(0, 0, 0);
    float top = 0;
    Press("Space", 1);
    Frames(1);
    Press("Space", 0);
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        top = std::max(top, Figure().t.z);
    }
    EXPECT_NEAR(top, 4.0f * 4.0f / (2 * 9.81f), 0.1f);
    EXPECT_NEAR(Figure().t.z, 0, 0.02f) << "landed";

    // The mouse turns the figure (to the right for a move to the right).
    const TQ before = Figure();
    Move("pre_move_cursor_x", 200);
    Frames(2);
    const TQ after = Figure();
    EXPECT_LT(after.q.z * before.q.w - after.q.w * before.q.z, -0.05f) << "turned clockwise seen from above";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleMovingTest, ThePlatformCarriesTheFigureUpToTheTerraceAndTheCameraStopsAtWalls) {
    ASSERT_TRUE(Start());
    // On the platform at the bottom of its round: 4 s up, 2 s at the top.
    Place(8.25f, 4.95f, 0, 0.3f);
    const float phase = Phase("/client/platform_mode");
    ASSERT_LT(phase, 0.05f);
    Frames(250);  // 5 s
    TQ at = Figure();
    EXPECT_NEAR(Part("platform").t.z, 0.8f, 1e-4f) << "at the top";
    EXPECT_NEAR(at.t.z, 1.0f, 0.025f) << "standing on the platform's top at the terrace's height";
    EXPECT_NEAR(at.t.x, 8.25f, 0.02f) << "carried straight up";
    EXPECT_NEAR(at.t.y, 4.95f, 0.02f);
    Frames(300);  // down again and a while at the bottom
    EXPECT_NEAR(Figure().t.z, 0.2f, 0.025f);

    // With its back to the south wall the camera, 4 m behind the figure, stays inside the courtyard.
    Place(0, -9, 0);
    Frames(30);
    const TQ camera = Actor("/client/player_camera")->translquatfCall("test", nullptr, "get_transf");
    EXPECT_GT(camera.t.y, -10.0f) << "short of the wall";
    EXPECT_LT(camera.t.y, -9.0f) << "but behind the figure";
    // In the open it is the full distance behind: 3.8 m back along the figure's facing.
    Place(0, 0, 0);
    Frames(30);
    const TQ free = Actor("/client/player_camera")->translquatfCall("test", nullptr, "get_transf");
    EXPECT_NEAR(free.t.y, -3.82f, 0.05f);
    EXPECT_NEAR(free.t.z, 2.42f, 0.05f) << "above the figure's head";
    EXPECT_EQ(Stop(), 0) << m_out.str();
}

TEST_F(SampleMovingTest, TwoRunsWithTheSameInputGiveTheSameTransforms) {
    std::vector<Track> runs;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(Start());
        runs.push_back(ScriptedRun());
        ASSERT_EQ(Stop(), 0) << m_out.str();
    }
    ASSERT_EQ(runs[0].figure.size(), runs[1].figure.size());
    const TQ& last = runs[0].figure.back();
    EXPECT_GT(std::hypot(last.t.x - 3, last.t.y), 3.0f) << "the script went somewhere";
    for (std::size_t i = 0; i < runs[0].figure.size(); ++i) {
        ASSERT_EQ(std::memcmp(&runs[0].figure[i], &runs[1].figure[i], sizeof(TQ)), 0) << "frame " << i;
    }
}

}  // namespace
