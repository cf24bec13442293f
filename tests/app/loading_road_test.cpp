// A slow level load in the real program: the sample with a level manager whose second level is built
// by a test world that reads a large file of that level's package while the clock runs on, as a slow
// disk would make it. The loading screen draws and presents itself from inside the pack reads, at most
// every 40 ms, its pictures turning; once the load is done and the loading screen hidden (as the
// location's set-up does at "init_done"), the game fades in over one second. The program's own
// screenshots are read back (VORAK_SHOT_DIR keeps copies to look at).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/pack/pack_file.h"
#include "app/shell/program.h"
#include "comp/core/comp_table.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/frontend/loading_screen.h"
#include "game/world/level_manager.h"
#include "in_process.h"
#include "own_managers.h"
#include "platform/clock.h"
#include "platform/temp_dir.h"
#include "screenshot.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBigFile = "data/levels/far_terrain.bin";
/// 96 blocks of the pack reader: every block read calls the loading screen.
constexpr std::size_t kBigSize = 96 * 131072;
/// How long each look at the clock takes while the far level loads: the slow disk.
constexpr std::uint32_t kSlowTick = 4;

/// What the loading screen did from inside the reads of the far level's build.
struct LoadRecord {
    bool building = false;
    int hookCalls = 0;
    std::vector<std::uint32_t> draws;
};

LoadRecord& Record() {
    static LoadRecord record;
    return record;
}

/// The program's hook for pack reads, counting what the loading screen draws from them.
void CountingProgress() {
    LoadRecord& r = Record();
    const std::uint32_t before = frontend::LoadingScreen_LastDraw();
    frontend::LoadingScreen_DrawFromRead();
    if (!r.building) return;
    ++r.hookCalls;
    if (frontend::LoadingScreen_LastDraw() != before) r.draws.push_back(frontend::LoadingScreen_LastDraw());
}

/// While the far level builds, every look at the clock finds it a little later.
std::uint32_t SlowClock() {
    return in_process::Clock() += kSlowTick;
}

/// Builds the levels the level manager asks for; the far one slowly, from its large file, with a
/// screenshot asked for before each half of the read.
class SlowWorld final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
        m_scope = scope;
    }
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override {
        if (cmd != "build" || param.View() != "data/levels/far.cdr") return;
        v3d_CFrmActor* gfx = Actor_FindByPath("/client/io/gfx/gfxeng", m_scope);
        Record().building = true;
        platform::SetTickSource(SlowClock);
        v3d_CUtilPtr<v3d_CUtilStream> stream;
        if (PackFile_OpenStream(stream, kBigFile) && stream) {
            std::vector<char> half(kBigSize / 2);
            for (int part = 0; part < 2; ++part) {
                if (gfx != nullptr) gfx->call("test", nullptr, "store_next_screenshot");
                stream->Read(static_cast<int>(half.size()), half.data());
            }
            read = static_cast<std::size_t>(stream->GetPos());
        }
        platform::SetTickSource(in_process::ReadClock);
        Record().building = false;
    }

    std::size_t read = 0;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdmin* m_scope = nullptr;
};

constexpr v3d_CompTableEntry kSlowComponents[] = {v3d_CompEntry<SlowWorld>("world")};

v3d_CCompModuleEntry* SlowModule(const char* buildTag) {
    static v3d_CCompTableModule module("slowload", kSlowComponents);
    return module.Admit(buildTag);
}

const v3d_AppProgram& SlowProgram() {
    static const std::vector<v3d_AppModule> modules = [] {
        std::vector<v3d_AppModule> all(App_StaticModules().begin(), App_StaticModules().end());
        all.push_back({"slowload", SlowModule});
        return all;
    }();
    static const v3d_AppProgram program = [] {
        v3d_AppHooks hooks = App_GameProgram().hooks;
        hooks.loadingProgress = CountingProgress;
        return v3d_AppProgram{modules, hooks, App_GameProgram().openPacks};
    }();
    return program;
}

constexpr const char* kLevelActors = R"(
    { type "slowload.world" param { name "slow_world" } }
    { type "mod_engobj_zantor.levelmanager" param { name "levelmanager" target "slow_world"
        delayed_load_cmd "build" instant_load_cmd "build_now"
        levels { name 100301 id 100201 param "data/config/client/level.cdr" locenum "halde" }
               { name 100302 id 100202 param "data/levels/far.cdr" locenum "meridel" } } }
)";

class LoadingRoadTest : public ::testing::Test {
protected:
    LoadingRoadTest() {
        Record() = {};
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        EXPECT_TRUE(own_managers::Install(common["data/config/client/main.cdr"], kLevelActors));
        std::string big(kBigSize, '\0');
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 9));
        const in_process::PackFiles far = {{"data/levels/far.cdr", "actor_type \"mod_core.group\"\n"}, {kBigFile, big}};
        for (const auto& [name, files] :
             {std::pair{"common", common}, {"init", in_process::FolderFiles(stage / "init")}, {"far", far}}) {
            std::string error;
            folder.WriteFile(std::string("bin/res/") + name + ".pak", in_process::PackBytes(files, &error));
            EXPECT_EQ(error, "") << name;
        }
    }

    v3d_CFrmActor* Actor(const char* path) {
        v3d_CFrmActor* actor = Actor_FindByPath(path, program->Player()->m_root->GetInner()->GetScope());
        EXPECT_NE(actor, nullptr) << path;
        return actor;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) program->Frame(20);
    }
    /// The screenshots stored since the last call, oldest first, copied to VORAK_SHOT_DIR when set.
    std::vector<Shot> Stored(const std::string& name) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Root())) {
            if (entry.path().extension() == ".bmp") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end(),
                  [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
        std::vector<Shot> shots;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
                fs::copy_file(files[i], fs::path(dir) / ("loading_" + name + std::to_string(i) + ".bmp"),
                              fs::copy_options::overwrite_existing);
            }
            shots.push_back(ReadShot(files[i].string()));
            fs::remove(files[i]);
        }
        return shots;
    }
    Shot Screenshot(const std::string& name) {
        Frames(2);
        Actor("/client/io/gfx/gfxeng")->call("test", nullptr, "store_next_screenshot");
        Frames(2);
        std::vector<Shot> shots = Stored(name);
        return shots.empty() ? Shot{} : shots.back();
    }
    static int Changed(const Shot& a, const Shot& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
        return n;
    }
    static int Dark(const Shot& shot, int x0, int y0, int x1, int y1) {
        return shot.Count(x0, y0, x1, y1, [](const std::array<int, 3>& c) { return c[0] + c[1] + c[2] < 30; });
    }
    static int Bright(const Shot& shot, int x0, int y0, int x1, int y1) {
        return shot.Count(x0, y0, x1, y1, [](const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200; });
    }

    TempDir folder;
    std::unique_ptr<in_process::Program> program;
};

TEST_F(LoadingRoadTest, ASlowLevelLoadPresentsTheLoadingScreenFromInsideItsReadsThenTheGameFadesIn) {
    program = std::make_unique<in_process::Program>(folder.Root(), SlowProgram());
    ASSERT_TRUE(program->Start()) << program->Err();
    auto* levels = dynamic_cast<world::LevelManager*>(Actor("levelmanager"));
    auto* world = dynamic_cast<SlowWorld*>(Actor("slow_world"));
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(world, nullptr);
    // The first level comes with the start and sets the loading screen up; nothing is shown yet.
    levels->callInt("test", nullptr, "activate_level", 0);
    EXPECT_FALSE(base::LoadingScreen().IsShown());
    Frames(10);
    const Shot before = Screenshot("before");
    ASSERT_EQ(before.width, 800);

    // The far level: the loading screen goes up, and the build reads for a while.
    const std::uint32_t start = in_process::Clock();
    levels->callInt("test", nullptr, "activate_level", 1);
    const std::uint32_t spent = in_process::Clock() - start;
    EXPECT_EQ(levels->GetCurrent(), 1);
    EXPECT_EQ(world->read, kBigSize) << "the whole file was read";
    EXPECT_TRUE(base::LoadingScreen().IsShown());
    const LoadRecord& r = Record();
    EXPECT_GE(r.hookCalls, 96) << "every block of the read reached the loading screen";
    // At most one draw, each presented, in every 40 ms of the load, and not far fewer.
    ASSERT_GE(r.draws.size(), 2u);
    for (std::size_t i = 1; i < r.draws.size(); ++i) EXPECT_GT(r.draws[i] - r.draws[i - 1], 40u) << i;
    EXPECT_LE(r.draws.size(), spent / 40 + 1);
    EXPECT_GE(r.draws.size(), spent / 60);
    // Both halves of the read presented a frame, and the screenshot of each is the loading screen:
    // the logo's letters in the middle, black all round, the planes turned between them.
    const std::vector<Shot> loading = Stored("during");
    ASSERT_EQ(loading.size(), 2u);
    for (const Shot& shot : loading) {
        ASSERT_EQ(shot.width, 800);
        EXPECT_GT(Bright(shot, 200, 250, 600, 350), 500);
        EXPECT_GT(Dark(shot, 0, 0, 800, 40), 800 * 40 * 9 / 10);
    }
    EXPECT_GT(Changed(loading[0], loading[1]), 1000) << "the pictures turn while the level loads";

    // Until the location's set-up is done the loading screen stays; then the game fades in.
    Frames(3);
    EXPECT_EQ(base::Globals().ScreenFader.level, 1.0f);
    base::LoadingScreen().Hide();
    Frames(25);
    EXPECT_NEAR(base::Globals().ScreenFader.level, 0.5f, 0.05f);
    const Shot half = Screenshot("half");
    Frames(30);
    EXPECT_EQ(base::Globals().ScreenFader.level, 0.0f);
    const Shot after = Screenshot("after");
    EXPECT_GT(Changed(half, after), 10000);
    EXPECT_LT(Dark(after, 0, 0, 800, 40), 800 * 40 / 2) << "the scene shows again";
    program->FlushLog();
    EXPECT_EQ(program->ErrorCount(), 0) << program->Err();
}

}  // namespace
