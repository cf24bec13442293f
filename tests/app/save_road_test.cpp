// The road of a save through the real program: the shell, its packs, factories and frame loop boot the
// sample with the game's managers at the root (the level manager, the game state, the position
// register and the object manager, saved in that order), and a small module of test objects. One
// process saves and quits; a new process switches to another level, loads, and finds everything back.
// Each of the two runs in a process of its own: this test program started again for that phase alone.

#include <cstdio>
#include <ctime>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "app/game/modules.h"
#include "comp/core/comp_table.h"
#include "eng/interf/eng_mode.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/world/data_object.h"
#include "game/world/game_state.h"
#include "game/world/level_manager.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "game/world/position_register.h"
#include "game/world/save_file.h"
#include "game/world/save_game.h"
#include "game/world/save_game_manager.h"
#include "mod/engbase/pos_base.h"
#include "own_managers.h"
#include "phase_process.h"
#include "platform/temp_dir.h"
#include "screenshot.h"

namespace {

namespace fs = std::filesystem;

/// What the test module's actors did, in order: "load 100100 7", "build_now <param>", ...
std::vector<std::string>& RoadLog() {
    static std::vector<std::string> log;
    return log;
}

/// A data object that saves "value" when it has one, and takes it back or returns to 0. Its id is the
/// "id" number, or the word of "word", as a game class that names its objects by words reads it.
class RoadObject : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
        SetActorState(v3d_FrmActorState::Active);
    }
    void InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) override {
        const v3d_CUtilStr word = fields.ExtractStr("word", false, {});
        if (word.IsEmpty()) return world::DataObjectBase::InitDataObject(scope, fields);
        RegisterDataObject(scope, world::Identity::FromName(word.View()), "RoadObject");
    }
    void Save(world::SaveGame& save) override {
        if (value != 0) save.SetInt("value", value);
    }
    void Load(world::SaveGame& save) override {
        value = 0;
        save.ReadInt("value", value);
        RoadLog().push_back("load " + std::to_string(GetIdentity().Get()) + " " + std::to_string(value));
    }

    int value = 0;
};

/// A data object standing on the position of its "selectpos_actor".
class RoadPositioned : public world::PositionBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
};

/// Builds levels by logging what the level manager sends.
class RoadWorld : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override {
        RoadLog().push_back(std::string(cmd.GetChars()) + " " + std::string(param.View()));
    }

private:
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kRoadComponents[] = {
    v3d_CompEntry<RoadObject>("object"),
    v3d_CompEntry<RoadPositioned>("positioned"),
    v3d_CompEntry<RoadWorld>("world"),
};

v3d_CCompModuleEntry* RoadModule(const char* buildTag) {
    static v3d_CCompTableModule module("road", kRoadComponents);
    return module.Admit(buildTag);
}

void OpenRoadPacks() {
    if (PackFile_ScanPacks() == 0) std::_Exit(1);
    zt_ConnectGamePorts();
}

/// The game's program with the test module added.
const v3d_AppProgram& RoadProgram() {
    static const std::vector<v3d_AppModule> modules = [] {
        std::vector<v3d_AppModule> all(App_StaticModules().begin(), App_StaticModules().end());
        all.push_back({"road", RoadModule});
        return all;
    }();
    static const v3d_AppProgram program{modules, {}, OpenRoadPacks};
    return program;
}

constexpr const char* kGameActors = R"(
    { type "mod_engobj_zantor.levelmanager" param { name "levelmanager" target "road_world"
        delayed_load_cmd "build" instant_load_cmd "build_now"
        levels { name 100301 id 100201 param "data/config/client/level.cdr" locenum "halde" }
               { name 100302 id 100202 param "data/levels/yard.cdr" locenum "meridel" } } }
    { type "road.world" param { name "road_world" } }
    { type "mod_engobj_zantor.gamestate" param { name "gamestate" } }
    { type "mod_engobj_zantor.positionregister" param { name "positionregister" } }
    # The object manager is the sample root's own, running from its set-up.
    { type "road.object" param { id 100100 } }
    { type "road.object" param { id 100101 } }
    { type "road.object" param { word "road_lamp" } }
    { type "mod_engobj.createpos" param { name "road_pos_e" state "state_world" transf_actor "" } }
    { type "mod_engobj.createpos" param { name "road_pos_a" state "state_world" transf_actor "" } }
    { type "mod_engobj.createpos" param { name "road_pos_b" state "state_world" transf_actor "" } }
    { type "mod_engobj.createpos" param { name "road_pos_c" state "state_world" transf_actor "" } }
    { type "mod_engobj.createpos" param { name "road_pos_d" state "state_world" transf_actor "" } }
    { type "mod_engobj.posparent" param { pos_actor "road_pos_d" pos_names "" parent_actor "road_pos_c"
        parent_name "" } }
    { type "road.positioned" param { id 100120 selectpos_actor "road_pos_a" } }
    { type "road.positioned" param { id 100121 selectpos_actor "road_pos_b" } }
    { type "road.positioned" param { id 100122 selectpos_actor "road_pos_c" } }
    { type "road.positioned" param { id 100123 selectpos_actor "road_pos_d" } }
    { type "mod_engobj.mode" param { name "road_mode" state "state_world" cyclic 1 vel 0.0 } }
    { type "mod_engobj_zantor.modebase" param { id 100130 mode_actor "road_mode" } }
    { type "mod_engobj_zantor.savegamemanager" param { name "savegame_manager" version 3 allowed_versions 3
        actors_paths "levelmanager" "gamestate" "positionregister" "objectmanager" } }
)";

constexpr world::Identity kStoryInt{100900};

class SaveRoadTest : public ::testing::Test {
protected:
    /// The phases' processes run the tests of the suite named only.
    explicit SaveRoadTest(const char* suite = "SaveRoadTest")
        : phases(suite, "VELMORA_ROAD_PHASE", "VELMORA_ROAD_FOLDER") {
        // The phases run two hours east of UTC, which the dates of the saves show.
        phases.SetEnv("TZ", "EET-2");
        if (phases.InPhase()) return;
        const fs::path stage = VELMORA_SAMPLE;
        in_process::PackFiles common = in_process::FolderFiles(stage / "common");
        EXPECT_TRUE(own_managers::Install(common["data/config/client/main.cdr"], kGameActors));
        const in_process::PackFiles level = in_process::FolderFiles(stage / "init");
        const in_process::PackFiles yard = {{"data/levels/yard.cdr", "actor_type \"mod_core.group\"\n"}};
        for (const auto& [name, files] :
             {std::pair{"common", common}, {"init", level}, {"level", level}, {"yard", yard}}) {
            std::string error;
            phases.Folder().WriteFile(std::string("bin/res/") + name + ".pak", in_process::PackBytes(files, &error));
            EXPECT_EQ(error, "") << name;
        }
    }

    /// Runs the phase in a new process of this test program, started as a player starts the game, and
    /// answers its exit code; in that process, runs it and ends there.
    int InNewProcess(const char* name, const Phase& phase) { return phases.InNewProcess(name, RoadProgram(), phase); }

    static RoadObject* Object(int id) {
        return dynamic_cast<RoadObject*>(world::ObjectManager::Find() ? world::ObjectManager::Find()->GetObject(id)
                                                                      : nullptr);
    }

    /// The engine objects of the road's positions and mode, and its positioned object a.
    struct Scene {
        v3d_CUtilPtr<v3d_CEngPos> a, b, c, d;
        v3d_CUtilPtr<v3d_CEngMode> mode;
        world::PositionBase* standing = nullptr;
        bool Complete() const { return a && b && c && d && mode && standing != nullptr; }
    };
    static Scene SceneOf(v3d_CFrmAdmin* scope, v3d_CFrmActor* requester) {
        Scene scene;
        scene.a = v3d_ModEngUtilGetPosObj("test", requester, Actor_FindByPath("road_pos_a", scope));
        scene.b = v3d_ModEngUtilGetPosObj("test", requester, Actor_FindByPath("road_pos_b", scope));
        scene.c = v3d_ModEngUtilGetPosObj("test", requester, Actor_FindByPath("road_pos_c", scope));
        scene.d = v3d_ModEngUtilGetPosObj("test", requester, Actor_FindByPath("road_pos_d", scope));
        scene.mode = v3d_ModEngUtilGetModeObj("test", requester, Actor_FindByPath("road_mode", scope));
        scene.standing = dynamic_cast<world::PositionBase*>(world::ObjectManager::Find()->GetObject(100120));
        return scene;
    }

    std::string Saves() const { return phases.Root() + "/saves"; }

    PhaseRuns phases;
};

/// The same road in a suite of its own, so that its phases' processes run its test alone.
class SaveWordsTest : public SaveRoadTest {
protected:
    SaveWordsTest() : SaveRoadTest("SaveWordsTest") {}
};

/// The local time of a date in the zone the phases run in (two hours east of UTC), from gmtime.
std::string EastDate(int date) {
    const std::time_t shifted = static_cast<std::time_t>(date) + 2 * 3600;
    std::tm parts{};
    gmtime_r(&shifted, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace

TEST_F(SaveRoadTest, ASaveMadeBeforeQuittingLoadsInANewProcessWithEverythingBack) {
    const int saved = InNewProcess("save", [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
        auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
        v3d_CFrmActor* gfx = Actor_FindByPath("/client/io/gfx", scope);
        RoadObject* kept = Object(100100);
        RoadObject* empty = Object(100101);
        if (saves == nullptr || gfx == nullptr || kept == nullptr || empty == nullptr) {
            check(false, "the tree lacks the manager, the graphics or the objects");
            return;
        }
        for (int frame = 0; frame < 30; ++frame) program.Frame();
        kept->value = 7;
        world::GameState::Get()->vars.SetInt(kStoryInt, 42);
        const Scene scene = SceneOf(scope, saves);
        if (!scene.Complete()) {
            check(false, "the tree lacks the road's positions, mode or positioned object");
            return;
        }
        check(scene.d->GetParentCount() == 1 && scene.d->GetParentAt(0) == scene.c.Get(), "d starts under c");
        scene.a->SetTransf({{5, 1, 0}, {0, 0, 0, 1}});
        scene.b->SetParentAt(0, scene.c.Get());
        scene.d->SetParentCount(0);
        scene.standing->SetAlpha(0.25f);
        scene.mode->JumpPhase(0.375f);
        world::GameState::Get()->vars.floats[v3d_CUtilStr(world::SaveFile::kChapter)] = 3.0f;

        saves->callInt("test", nullptr, "save", 3);
        const std::string file = Saves() + "/velmora_03.sav";
        for (int step = 1; step <= 6; ++step) {
            // The picture the capture of step 2 samples is the one presented in step 1: it is stored as
            // the window's screenshot before step 2 runs.
            if (step == 2) gfx->call("test", nullptr, "store_next_screenshot");
            program.Frame();
            check(fs::exists(file) == (step >= 5), "the file is written in step 5, not " + std::to_string(step));
            check(base::Globals().pause.SaveLoadPause == (step <= 5),
                  "the pause ends in step 6, not " + std::to_string(step));
        }
        saves->call("test", nullptr, "save_checkpoint");
        for (int frame = 0; frame < 6; ++frame) program.Frame();
        check(fs::exists(Saves() + "/checkpoint.sav"), "the checkpoint is written");
    });
    ASSERT_EQ(saved, 0);

    // The file is the chunk and the thumbnail behind it, and the thumbnail shows the screen upright:
    // the window's own screenshot of the same picture, sampled the same way.
    const std::string file = Saves() + "/velmora_03.sav";
    world::SaveSlot slot;
    ASSERT_TRUE(world::SaveFile::ReadHeader(nullptr, file.c_str(), slot));
    ASSERT_TRUE(slot.hasThumbnail);
    EXPECT_EQ(slot.version, 3);
    EXPECT_EQ(slot.chapter, 3.0f);
    EXPECT_EQ(slot.locationName, 100301);
    const auto thumbnail =
        world::SaveFile::ReadThumbnail(nullptr, file.c_str(), slot.thumbnailWidth, slot.thumbnailHeight);
    ASSERT_TRUE(thumbnail);
    std::string shotPath;
    for (const auto& entry : fs::recursive_directory_iterator(phases.Root()))
        if (entry.path().extension() == ".bmp") shotPath = entry.path().string();
    ASSERT_FALSE(shotPath.empty()) << "no screenshot was stored";
    const Shot shot = ReadShot(shotPath);
    ASSERT_GT(shot.width, 0);
    const auto difference = [&](bool flipped) {
        double sum = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const auto rgb = shot.At(x * shot.width / 256, (flipped ? 255 - y : y) * shot.height / 256);
                const std::uint32_t p = thumbnail->At(x, y);
                for (int c = 0; c < 3; ++c) sum += std::abs(rgb[c] - static_cast<int>(p >> (8 * c) & 0xFF));
            }
        }
        return sum / (256.0 * 256.0 * 3.0);
    };
    EXPECT_LT(difference(false), 2.0) << "the thumbnail is the screen's picture";
    EXPECT_GT(difference(true), 4.0 * std::max(difference(false), 1.0)) << "and not upside down";
    if (const char* keep = std::getenv("VELMORA_KEEP_THUMBNAIL")) {
        std::FILE* out = std::fopen(keep, "wb");
        ASSERT_NE(out, nullptr) << keep;
        std::fprintf(out, "P6\n256 256\n255\n");
        for (const std::uint32_t p : thumbnail->GetPixels()) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p >> 16)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }

    const int loaded = InNewProcess("load", [&](in_process::Program& program, v3d_CFrmAdmin* scope,
                                                PhaseChecks& check) {
        auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
        auto* levels = dynamic_cast<world::LevelManager*>(Actor_FindByPath("levelmanager", scope));
        RoadObject* kept = Object(100100);
        RoadObject* empty = Object(100101);
        if (saves == nullptr || levels == nullptr || kept == nullptr || empty == nullptr) {
            check(false, "the tree lacks the managers or the objects");
            return;
        }
        for (int frame = 0; frame < 10; ++frame) program.Frame();

        // The list shows the slot and the checkpoint with their dates in local time, in the sample's
        // English texts.
        std::vector<world::SaveSlot> list;
        saves->ListSaves(list);
        check(list.size() == 2, "two saves listed, not " + std::to_string(list.size()));
        for (world::SaveSlot& entry : list) {
            const std::string label(saves->FormatSlotLabel(entry).View());
            const std::string expected = entry.kind == world::SaveKind::Checkpoint
                                             ? "Chapter 3  -  Checkpoint\n" + EastDate(entry.date)
                                             : "Chapter 3\n" + EastDate(entry.date);
            check(label.ends_with(expected), "label \"" + label + "\" ends in \"" + expected + "\"");
        }

        // Elsewhere, with everything changed, the load builds the saved level first, then loads.
        levels->callInt("test", nullptr, "activate_level", 1);
        check(levels->GetCurrent() == 1, "the yard is current");
        kept->value = 1;
        empty->value = 5;
        world::GameState::Get()->vars.SetInt(kStoryInt, 0);
        const Scene scene = SceneOf(scope, saves);
        if (!scene.Complete()) {
            check(false, "the tree lacks the road's positions, mode or positioned object");
            return;
        }
        scene.a->SetTransf({{0, 0, 0}, {0, 0, 0, 1}});
        scene.b->SetParentCount(0);
        scene.d->SetParentAt(0, scene.c.Get());
        scene.standing->SetAlpha(1.0f);
        scene.mode->JumpPhase(0.875f);
        RoadLog().clear();
        saves->callInt("test", nullptr, "load", 3);
        for (int frame = 0; frame < 6; ++frame) program.Frame();
        check(kept->value == 7, "the saved value is back, not " + std::to_string(kept->value));
        check(empty->value == 0, "an object that saved nothing is reset, not " + std::to_string(empty->value));
        int story = -1;
        world::GameState::Get()->vars.ints.Get(kStoryInt, story);
        check(story == 42, "the game variable is back, not " + std::to_string(story));
        check(levels->GetCurrent() == 0, "the saved level is current again");
        const v3d_EngTranslQuatf moved = scene.a->GetTransf();
        check(moved.t.x == 5 && moved.t.y == 1, "the moved position is back");
        check(scene.b->GetParentCount() == 1 && scene.b->GetParentAt(0) == scene.c.Get(), "the re-parented one too");
        check(scene.d->GetParentCount() == 0, "the detached one stays detached");
        check(scene.standing->GetAlpha() == 0.25f, "the alpha is back");
        check(scene.mode->GetPhase() == 0.375f,
              "the mode's phase is back, not " + std::to_string(scene.mode->GetPhase()));
        const auto& log = RoadLog();
        const auto built = std::find(log.begin(), log.end(), "build_now data/config/client/level.cdr");
        const auto objects = std::find(log.begin(), log.end(), "load 100100 7");
        check(built != log.end() && objects != log.end() && built < objects,
              "the level is built before the objects load");

        // Within the same level the load builds nothing, and still resets what saved nothing.
        RoadLog().clear();
        empty->value = 9;
        saves->callInt("test", nullptr, "load", 3);
        for (int frame = 0; frame < 6; ++frame) program.Frame();
        check(empty->value == 0, "reset within the level too");
        check(std::find_if(RoadLog().begin(), RoadLog().end(),
                           [](const std::string& line) { return line.starts_with("build"); }) == RoadLog().end(),
              "nothing is built for the current level");
    });
    EXPECT_EQ(loaded, 0);
}

// Two runs as an author's level makes them: run A names variables, an object and a position by
// words and saves; run B meets words in another order before it loads (its own "ferry_paid" first,
// before the program even starts), and every value comes back under its own name. The same with
// numbers above 100,000, and with a save written before saves kept their words, which loads as
// saves always did when the words come in the same order.
TEST_F(SaveWordsTest, IdentitiesNamedByWordsKeepTheirMeaningInARunThatMetTheWordsInAnotherOrder) {
    const struct Case {
        const char* name;
        bool words;         // variables, object and position named by words, else by numbers
        bool withoutNames;  // the file as saves were written before they kept their words
        bool otherOrder;    // run B interns its own words first
    } cases[] = {
        {"words", true, false, true},
        {"numbers", false, false, true},
        {"old_save", true, true, false},
    };
    for (const Case& c : cases) {
        const std::string lantern = c.words ? "lantern_count" : "100950";
        const std::string door = c.words ? "door_open" : "100951";
        // Words are met in the phases, after the program has started.
        const auto gateId = [&] { return c.words ? world::Identity::FromName("road_gate") : world::Identity(100960); };
        const auto object = [&] { return Object(c.words ? world::Identity::FromName("road_lamp").Get() : 100100); };
        const auto gate = [](v3d_CFrmAdmin* scope, v3d_CFrmActor* requester) {
            return v3d_ModEngUtilGetPosObj("test", requester, Actor_FindByPath("road_pos_e", scope));
        };
        const std::string save = std::string("ids_save_") + c.name;
        const int saved =
            InNewProcess(save.c_str(), [&](in_process::Program& program, v3d_CFrmAdmin* scope, PhaseChecks& check) {
                auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
                auto* state = Actor_FindByPath("gamestate", scope);
                RoadObject* lamp = object();
                const v3d_CUtilPtr<v3d_CEngPos> pos = gate(scope, saves);
                if (saves == nullptr || state == nullptr || lamp == nullptr || !pos) {
                    check(false, "the tree lacks the manager, the game state, the object or the position");
                    return;
                }
                for (int frame = 0; frame < 10; ++frame) program.Frame();
                state->callStr("test", nullptr, "setint", v3d_CUtilStr(lantern + "|41"));
                state->callStr("test", nullptr, "setbool", v3d_CUtilStr(door + "|1"));
                state->callStr("test", nullptr, "setstr", "ferry_note|paid at the jetty");
                world::PositionRegister::Get()->RegisterInitial(pos.Get(), gateId());
                pos->SetTransf({{3, 0, 2}, {0, 0, 0, 1}});
                lamp->value = 100777;
                saves->callInt("test", nullptr, "save", 3);
                for (int frame = 0; frame < 6; ++frame) program.Frame();
                check(fs::exists(Saves() + "/velmora_03.sav"), "slot 3 is written");
            });
        ASSERT_EQ(saved, 0) << c.name;

        const std::string file = Saves() + "/velmora_03.sav";
        if (!phases.InPhase()) {
            v3d_CUtilQlmChunkPtr chunk;
            ASSERT_EQ(world::SaveFile::LoadChunk(nullptr, file.c_str(), chunk), world::SaveFileLoad::Read) << c.name;
            const v3d_CUtilQlmField* names = chunk->FindField(world::SaveFile::kIdNames);
            if (c.words) {
                ASSERT_NE(names, nullptr) << c.name;
                EXPECT_EQ(chunk->m_Fields.GetAt(chunk->m_Fields.GetCount() - 1)->m_Name, world::SaveFile::kIdNames)
                    << "the words are the last field";
                ASSERT_EQ(names->m_Strs.GetCount(), 1) << "the words are one string, each ended by a newline";
                std::set<std::string> words;
                std::string_view all = names->m_Strs[0].View();
                for (std::size_t end; (end = all.find('\n')) != std::string_view::npos; all.remove_prefix(end + 1))
                    words.emplace(all.substr(0, end));
                for (const char* word : {"lantern_count", "door_open", "road_lamp", "road_gate"})
                    EXPECT_TRUE(words.contains(word)) << c.name << ": " << word;
            }
            if (c.withoutNames) {
                world::SaveSlot slot;
                ASSERT_TRUE(world::SaveFile::ReadHeader(nullptr, file.c_str(), slot));
                const auto thumbnail =
                    world::SaveFile::ReadThumbnail(nullptr, file.c_str(), slot.thumbnailWidth, slot.thumbnailHeight);
                for (int i = chunk->m_Fields.GetCount() - 1; i >= 0; --i)
                    if (chunk->m_Fields.GetAt(i)->m_Name == world::SaveFile::kIdNames) chunk->m_Fields.RemoveAt(i);
                ASSERT_TRUE(world::SaveFile::Write(nullptr, file.c_str(), *chunk, thumbnail.Get()));
            }
        }

        const std::string load = std::string("ids_load_") + c.name;
        // Only the process of this load interns B's words before the program starts.
        if (const char* phase = std::getenv("VELMORA_ROAD_PHASE"); c.otherOrder && phase != nullptr && load == phase) {
            for (const char* word : {"ferry_paid", "road_b_only_word", "door_open_b"}) world::Identity::FromName(word);
        }
        const int loaded = InNewProcess(load.c_str(), [&](in_process::Program& program, v3d_CFrmAdmin* scope,
                                                          PhaseChecks& check) {
            auto* saves = dynamic_cast<world::SaveGameManager*>(Actor_FindByPath("savegame_manager", scope));
            auto* state = Actor_FindByPath("gamestate", scope);
            RoadObject* lamp = object();
            const v3d_CUtilPtr<v3d_CEngPos> pos = gate(scope, saves);
            if (saves == nullptr || state == nullptr || lamp == nullptr || !pos) {
                check(false, "the tree lacks the manager, the game state, the object or the position");
                return;
            }
            for (int frame = 0; frame < 10; ++frame) program.Frame();
            if (c.otherOrder) {
                state->callStr("test", nullptr, "setbool", "ferry_paid|1");
            } else {
                // The words in the order run A met them.
                world::Identity::FromName(lantern);
                world::Identity::FromName(door);
            }
            world::PositionRegister::Get()->RegisterInitial(pos.Get(), gateId());
            lamp->value = 5;
            saves->callInt("test", nullptr, "load", 3);
            for (int frame = 0; frame < 6; ++frame) program.Frame();

            world::VariableSet& vars = world::GameState::Get()->vars;
            const int* count = vars.ints.FindValue(world::Identity::FromName(lantern));
            check(count != nullptr && *count == 41, "the int is back under its own name");
            int holders = 0;
            for (const auto& [id, value] : vars.ints) holders += value == 41 ? 1 : 0;
            check(holders == 1, "and under no other: " + std::to_string(holders));
            bool open = false;
            check(vars.GetBool(world::Identity::FromName(door), open) && open, "the bool is back under its own name");
            check(!vars.HasBool(world::Identity::FromName("ferry_paid")), "B's own word took nothing from the save");
            v3d_CUtilStr note;
            check(vars.GetString("ferry_note", note) && note == "paid at the jetty", "the string is back");
            check(lamp->value == 100777, "the object's value is back, not " + std::to_string(lamp->value));
            const v3d_EngTranslQuatf moved = pos->GetTransf();
            check(moved.t.x == 3 && moved.t.z == 2, "the position is back where run A moved it");
        });
        EXPECT_EQ(loaded, 0) << c.name;
    }
}
