// Changes of level in the real program, in this process, on the sample's staged packs: the courtyard
// and the small gatehouse, whose room comes from its model bundle, replace each other through the level's external
// child, the way the level manager has them loaded. Each change ends the loading screen through the location's
// "init_done"; after fifty of them the program keeps no more names, engine handles or heap than after the first two,
// while what lives outside the level (the figure) keeps its handles. A location that deletes itself from inside its own
// step is torn down safely, and a child on real time keeps running while the game is paused. The level manager, as the
// front end and the story ask it, changes between the main menu's location, the courtyard and the gatehouse behind the
// loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/location/location_init.h"
#include "game/world/level_manager.h"
#include "game/world/location_model.h"
#include "heap_census.h"
#include "in_process.h"
#include "mod/engbase/pos_base.h"
#include "mod/engobj/actor_refs.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCourtyard = "data/config/client/level.cdr";
constexpr const char* kGatehouse = "data/config/client/gatehouse.cdr";
/// Frames given to a change: the request is carried out in the step after it is made.
constexpr int kFramesPerChange = 6;

/// The program on the sample's packs, with files of the level's pack replaced or added.
class SampleLevels {
public:
    explicit SampleLevels(const std::map<std::string, std::string>& extra = {}) {
        const fs::path stage = VELMORA_SAMPLE;
        m_folder.MakeDir("bin/res");
        Write("common.pak", in_process::FolderFiles(stage / "common"), {});
        Write("init.pak", in_process::FolderFiles(stage / "init"), extra);
    }
    fs::path Root() const { return m_folder.Root(); }

private:
    void Write(const std::string& pack, in_process::PackFiles files, const std::map<std::string, std::string>& extra) {
        for (const auto& [name, text] : extra) files[name] = text;
        std::string error;
        const std::string bytes = in_process::PackBytes(files, &error);
        EXPECT_EQ(error, "") << pack;
        m_folder.WriteFile("bin/res/" + pack, bytes);
    }

    TempDir m_folder;
};

/// The live handles of the engine state's scene objects: positions, instances and boxes (ids are
/// handed out most recently freed first, so the live ones stay below the bound).
struct HandleCount {
    int positions = 0;
    int instances = 0;
    int boxes = 0;
    bool operator==(const HandleCount&) const = default;
};
HandleCount CountHandles(v3d_CEngState& state) {
    constexpr int kBound = 65536;
    HandleCount count;
    for (int id = 1; id < kBound; ++id) {
        count.positions += state.FindPos(id) != nullptr ? 1 : 0;
        count.instances += state.FindInst(id) != nullptr ? 1 : 0;
        count.boxes += state.FindBox(id) != nullptr ? 1 : 0;
    }
    return count;
}
std::ostream& operator<<(std::ostream& out, const HandleCount& c) {
    return out << c.positions << " positions, " << c.instances << " instances, " << c.boxes << " boxes";
}

/// What the changes may leave behind, once both locations have been loaded once. The census (heap_census.h)
/// records from there on; the blocks of the location loaded last are all taken in the last stretch of
/// changes, so only the earlier stretches show what a change leaves behind: a handful of blocks at most
/// (one each in two of the four in the runs measured), where a location kept alive would leave
/// thousands in each, and a leak of one block a change a few in every one, which `Steady` names.
constexpr long long kEarlierStretchesKept = 16;
constexpr long long kFlatBytes = 2 * 1024 * 1024;
constexpr int kChanges = 50;
constexpr int kStretches = 5;

}  // namespace

TEST(SampleLevelsTest, FiftyLevelChangesEndTheLoadingScreenAndLeaveNoTrace) {
    SampleLevels packs;
    in_process::Program program(packs.Root());
    ASSERT_TRUE(program.Start()) << program.Err();
    ASSERT_TRUE(program.NewGame()) << program.Err();
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(program.Frame());

    v3d_CFrmActor* level = Actor_FindByPath("location", scope);
    ASSERT_NE(level, nullptr);
    v3d_CFrmActor* stateActor = Actor_FindByPath("state_world", scope);
    ASSERT_NE(stateActor, nullptr);
    const v3d_CUtilPtr<v3d_CEngState> state = v3d_ModEngObjStateOf(*stateActor, "test", stateActor);
    ASSERT_TRUE(state);
    const v3d_CUtilPtr<v3d_CEngPos> figure =
        v3d_ModEngUtilGetPosObj("test", nullptr, Actor_FindByPath("player_scene", scope));
    ASSERT_TRUE(figure);
    auto* first = dynamic_cast<location::LocationInit*>(Actor_FindByPath("locationinit", scope));
    ASSERT_NE(first, nullptr) << "the courtyard has its set-up";
    EXPECT_EQ(first->GetPointCount(), 2);
    EXPECT_FALSE(base::LoadingScreen().IsShown()) << "the courtyard's \"init_done\" came with the new game";

    const auto change = [&](int k) {
        const bool toGatehouse = k % 2 == 0;
        // As the level manager does before it has a level loaded.
        base::LoadingScreen().Show();
        ASSERT_TRUE(base::LoadingScreen().IsShown());
        level->callStr("test", nullptr, "load", toGatehouse ? kGatehouse : kCourtyard);
        for (int frame = 0; frame < kFramesPerChange; ++frame) ASSERT_TRUE(program.Frame());
        EXPECT_FALSE(base::LoadingScreen().IsShown()) << "change " << k << ": the location's \"init_done\" ends it";
        const base::Fader& fader = base::Globals().ScreenFader;
        // The courtyard fades in over a second; the gatehouse's story fades in from the black of the
        // courtyard's way out over 1.6 s.
        EXPECT_FLOAT_EQ(fader.speed, toGatehouse ? -1.0f / 1.6f : -1.0f) << "change " << k << ": and it fades in";
        EXPECT_GT(fader.level, 0.5f) << "change " << k;
        EXPECT_LT(fader.level, 1.0f) << "change " << k;
        auto* set = dynamic_cast<location::LocationInit*>(Actor_FindByPath("locationinit", scope));
        ASSERT_NE(set, nullptr) << "change " << k;
        EXPECT_EQ(set->GetPointCount(), toGatehouse ? 1 : 2) << "change " << k;
        EXPECT_EQ(Actor_FindByPath(toGatehouse ? "world_scene" : "world_modes", scope) != nullptr, !toGatehouse)
            << "change " << k << ": only the new location's actors";
        EXPECT_EQ(world::LocationModel_GetBlock() != nullptr, toGatehouse)
            << "change " << k << ": the gatehouse's bundle gives it a model block, which each reload drops";
        EXPECT_TRUE(figure->IsValid()) << "change " << k << ": the figure outlives the level";
    };
    change(0);
    change(1);

    const HandleCount handlesBefore = CountHandles(*state);
    const int namesBefore = scope->GetCount();
    const std::size_t heapBefore = in_process::HeapInUse();
    heap_census::Begin();
    for (int k = 2; k < 2 + kChanges; ++k) {
        change(k);
        if (HasFatalFailure()) break;
        if ((k - 1) % (kChanges / kStretches) == 0 && k + 1 < 2 + kChanges) heap_census::Mark();
    }
    const heap_census::Survivors survivors = heap_census::End();
    const std::size_t heapAfter = in_process::HeapInUse();
    const HandleCount handlesAfter = CountHandles(*state);

    EXPECT_EQ(handlesAfter, handlesBefore) << "no engine handle of an old location stays";
    EXPECT_EQ(scope->GetCount(), namesBefore) << "no name of an old location stays";
    EXPECT_EQ(v3d_ModEngUtilGetPosObj("test", nullptr, Actor_FindByPath("player_scene", scope)).Get(), figure.Get());
    const long long growth = static_cast<long long>(heapAfter) - static_cast<long long>(heapBefore);
    std::printf(
        "%d level changes: heap %zu bytes before, %zu after (%+lld); %s; %d names\n", kChanges, heapBefore, heapAfter,
        growth,
        [&] {
            std::ostringstream text;
            text << handlesAfter;
            return text.str();
        }()
            .c_str(),
        scope->GetCount());
    EXPECT_LT(growth, kFlatBytes);
    if (heap_census::Available()) {
        // The census goes with a failure only: a passing run prints none of it.
        const std::string report = "census of the changes:\n" + survivors.Text();
        EXPECT_FALSE(survivors.overflowed);
        long long earlier = 0;
        for (std::size_t i = 0; i + 1 < survivors.oursByStretch.size(); ++i) earlier += survivors.oursByStretch[i];
        EXPECT_LE(earlier, kEarlierStretchesKept) << report;
        // The graphics driver keeps what it builds for a program that a change happens to compile
        // first (34 blocks, 1.3 MiB, in one stretch of one run): its share is bounded in the earlier
        // stretch that kept the fewest.
        const auto& foreign = survivors.foreignByStretch;
        EXPECT_LE(*std::min_element(foreign.begin(), foreign.end() - 1), kEarlierStretchesKept) << report;
        for (const heap_census::Group& steady : survivors.Steady(true))
            ADD_FAILURE() << "our own code kept blocks from every stretch of changes: " << steady.where << "\n"
                          << report;
    }
    program.FlushLog();
    EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
    EXPECT_EQ(program.Stop(), 0) << program.Err();
}

TEST(SampleLevelsTest, ALocationThatDeletesItselfFromInsideItsStepGoesSafely) {
    // The gatehouse, told by its own last actor, in its first step, to go at once.
    const std::string gatehouse = [] {
        std::string text = in_process::FolderFiles(fs::path(VELMORA_SAMPLE) / "init")[kGatehouse];
        const std::string last = "  { type \"mod_core.oninit\"";
        const std::size_t at = text.find(last);
        EXPECT_NE(at, std::string::npos);
        text.insert(at, "  { type \"mod_core.onaction\" param { target \"location\" cmd \"delete_immediately\" } }\n");
        return text;
    }();
    SampleLevels packs({{"data/config/client/doomed.cdr", gatehouse}});
    in_process::Program program(packs.Root());
    ASSERT_TRUE(program.Start()) << program.Err();
    ASSERT_TRUE(program.NewGame()) << program.Err();
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(program.Frame());
    v3d_CFrmActor* level = Actor_FindByPath("location", scope);
    ASSERT_NE(level, nullptr);

    level->callStr("test", nullptr, "load", "data/config/client/doomed.cdr");
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(program.Frame());
    EXPECT_EQ(level->actorCall("test", nullptr, "get_child").Get(), nullptr) << "it deleted itself";
    EXPECT_EQ(Actor_FindByPath("locationinit", scope), nullptr) << "and its set-up is gone with it";

    level->callStr("test", nullptr, "load", kCourtyard);
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(program.Frame());
    auto* set = dynamic_cast<location::LocationInit*>(Actor_FindByPath("locationinit", scope));
    ASSERT_NE(set, nullptr) << "the courtyard loads after it";
    EXPECT_EQ(set->GetPointCount(), 2);
    program.FlushLog();
    EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
    EXPECT_EQ(program.Stop(), 0) << program.Err();
}

TEST(SampleLevelsTest, AChildOnRealTimeKeepsRunningWhileTheGameIsPaused) {
    // A location whose group steps one clock setter on the game's time and one on the real time;
    // each setter puts the frame time it is stepped with into its mode's phase.
    const std::string clocks =
        "actor_type \"mod_engobj_zantor.group\"\nactor_param { children\n"
        "  { type \"mod_engobj.mode\" param { name \"game_clock\" state \"state_world\" } }\n"
        "  { type \"mod_engobj.mode\" param { name \"real_clock\" state \"state_world\" } }\n"
        "  { type \"mod_core.onaction\" param { target \"game_clock\" cmd \"update_phase\" supply_delta_time 1 } }\n"
        "  { type \"mod_core.onaction\" param { target \"real_clock\" cmd \"update_phase\" supply_delta_time 1 }\n"
        "    special_delta 1 }\n"
        "}\n";
    SampleLevels packs({{"data/config/client/clocks.cdr", clocks}});
    in_process::Program program(packs.Root());
    ASSERT_TRUE(program.Start()) << program.Err();
    ASSERT_TRUE(program.NewGame()) << program.Err();
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    // The pause holds nothing while the picture still fades in after the new game: wait until it has.
    for (int frame = 0; frame < 100 && base::Globals().ScreenFader.level > 0.0f; ++frame) ASSERT_TRUE(program.Frame());
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(program.Frame());
    v3d_CFrmActor* level = Actor_FindByPath("location", scope);
    v3d_CFrmActor* pause = Actor_FindByPath("pause_switch", scope);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(pause, nullptr);
    level->callStr("test", nullptr, "load", "data/config/client/clocks.cdr");
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(program.Frame(20));
    v3d_CFrmActor* game = Actor_FindByPath("game_clock", scope);
    v3d_CFrmActor* real = Actor_FindByPath("real_clock", scope);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_NEAR(game->floatCall("test", nullptr, "get_phase"), 0.02f, 1e-4f) << "running: both on 20 ms";
    EXPECT_NEAR(real->floatCall("test", nullptr, "get_phase"), 0.02f, 1e-4f);

    pause->call("test", nullptr, "set_value_on");
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(program.Frame(30));
    EXPECT_EQ(game->floatCall("test", nullptr, "get_phase"), 0.0f) << "paused: the game's time stands";
    EXPECT_NEAR(real->floatCall("test", nullptr, "get_phase"), 0.03f, 1e-4f) << "the real time goes on";

    pause->call("test", nullptr, "set_value_off");
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(program.Frame(20));
    EXPECT_NEAR(game->floatCall("test", nullptr, "get_phase"), 0.02f, 1e-4f);
    program.FlushLog();
    EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
    EXPECT_EQ(program.Stop(), 0) << program.Err();
}

TEST(SampleLevelsTest, TheLevelManagerChangesBetweenTheSamplesLocationsBehindTheLoadingScreen) {
    SampleLevels packs;
    in_process::Program program(packs.Root());
    ASSERT_TRUE(program.Start()) << program.Err();
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    ASSERT_TRUE(program.NewGame()) << program.Err();
    auto* levels = dynamic_cast<world::LevelManager*>(Actor_FindByPath("levelmanager", scope));
    ASSERT_NE(levels, nullptr);
    struct Change {
        const char* through;  // "levelmanager" with a level id, or "levelmgr" with a front end's command
        int id;
        const char* command;
        int points;         // the placement points of the location's set-up
        const char* actor;  // an actor that only this location has
        bool menuLevel;
    };
    const Change changes[] = {
        {"levelmanager", 100332, nullptr, 1, "gatehouse_tr", false},
        {"levelmanager", 100331, nullptr, 2, "world_video", false},
        {"levelmgr", 0, "goto_main_menu_location", 1, "menu_rig", true},
        {"levelmgr", 0, "goto_first_location", 2, "world_video", false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.command != nullptr ? c.command : std::to_string(c.id));
        if (c.command == nullptr) {
            levels->callInt("test", nullptr, "activate_levelid", c.id);
        } else {
            Actor_FindByPath(c.through, scope)->call("test", nullptr, c.command);
        }
        EXPECT_TRUE(base::LoadingScreen().IsShown()) << "from the change on";
        for (int frame = 0; frame < kFramesPerChange && base::LoadingScreen().IsShown(); ++frame)
            ASSERT_TRUE(program.Frame());
        EXPECT_FALSE(base::LoadingScreen().IsShown()) << "until the location's \"init_done\"";
        auto* set = dynamic_cast<location::LocationInit*>(Actor_FindByPath("locationinit", scope));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetPointCount(), c.points);
        EXPECT_NE(Actor_FindByPath(c.actor, scope), nullptr);
        EXPECT_EQ(base::Globals().menuLevel, c.menuLevel);
    }
    program.FlushLog();
    EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
    EXPECT_EQ(program.Stop(), 0) << program.Err();
}
