#include "game/world/level_manager.h"

#include "game/world/saves_fixture.h"

namespace {

class LevelManagerTest : public SavesTest {
protected:
    // The log is cleared last, so that entries written while the actors are made do not mix with
    // those a test causes.
    world::LevelManager* Place() {
        levels = dynamic_cast<world::LevelManager*>(Hold("saves.levelmanager", kLevels).Get());
        builder = Hold("saves.builder", "name \"world\"");
        perform = Hold("saves.builder", "name \"perform_output\"");
        auto client = dynamic_cast<PathNode*>(Hold("saves.node", "name \"client\"").Get());
        // Hangs the perform_output actor under "client", where the second activation reaches it:
        // that is the source of the "perform_output deactivate" entry.
        client->children["perform_output"] = perform;
        WorldLog().clear();
        return levels;
    }

    v3d_FrmActorPtr perform;
};

}  // namespace

// The name is what follows the last slash, with its final three characters replaced by "pak". So
// "forest.cdr" gives "forest.pak", "abc" gives a bare "pak", and "ab" is too short and gives
// nothing.
TEST_F(LevelManagerTest, ThePackageIsTheParamsFileWithPakOrNothingForAShortName) {
    const struct {
        const char* param;
        const char* package;
    } cases[] = {
        {"data/levels/halde/forest.cdr", "forest.pak"},
        {"town.cdr", "town.pak"},
        {"a\\b/x.cdr", "x.pak"},
        {"lvl/abc", "pak"},
        {"lvl/ab", ""},
        {"lvl/", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(world::LevelManager::PackageName(c.param), c.package) << c.param;
}

TEST_F(LevelManagerTest, TheFirstActivationOnlyPreparesTheLoadingScreenAndLaterOnesShowIt) {
    Place();
    // With forest.pak as the one pack present, the first switch asks for a single package. The
    // second does not find menu.pak and goes on to ask for zerovude.der.
    packages.packs = {"forest.pak"};
    levels->callInt("test", nullptr, "activate_level", 1);
    EXPECT_EQ(WorldLog(), (std::vector<std::string>{"loading init", "package forest.pak",
                                                    "load_delayed data/levels/halde/forest.cdr"}));
    EXPECT_EQ(levels->GetCurrent(), 1);
    EXPECT_EQ(base::Globals().activeWorld, static_cast<int>(world::LocEnum::Halde));
    EXPECT_FALSE(base::Globals().menuLevel);
    EXPECT_EQ(levels->intCall("test", nullptr, "get_loc_name_id"), 100301);
    EXPECT_EQ(levels->strCall("test", nullptr, "get_loc_name"), "Forest");

    WorldLog().clear();
    // The id belongs to the menu level at index 0. This being the second activation,
    // perform_output is deactivated and the loading screen shown before the packages are
    // requested.
    levels->callInt("test", nullptr, "activate_levelid", 1202653835);
    EXPECT_EQ(WorldLog(), (std::vector<std::string>{"perform_output deactivate", "loading show", "package menu.pak",
                                                    "package zerovude.der", "load_delayed data/levels/menu.cdr"}));
    EXPECT_TRUE(base::Globals().menuLevel);
    EXPECT_EQ(base::Globals().activeWorld, static_cast<int>(world::LocEnum::Other));

    WorldLog().clear();
    // The configuration has two levels, so 2 is just past the end and -1 just before the start;
    // the id 5 matches neither level.
    for (int bad : {2, -1}) levels->callInt("test", nullptr, "activate_level", bad);
    levels->callInt("test", nullptr, "activate_levelid", 5);
    EXPECT_TRUE(WorldLog().empty()) << "not even the loading screen";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(LevelManagerTest, WithoutItsTargetTheCurrentLevelStays) {
    Place();
    // Both references to the target have to go for it to disappear. The erase comes first because
    // it uses builder to find the entry in held.
    std::erase(held, builder);
    builder.Reset();
    levels->callInt("test", nullptr, "activate_level", 1);
    EXPECT_EQ(levels->GetCurrent(), 0);
    EXPECT_TRUE(base::Globals().menuLevel) << "recomputed from the level that stays current";
}

TEST_F(LevelManagerTest, LoadingSwitchesToTheSavedLevelOrHidesTheLoadingScreen) {
    Place();
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
    levels->callObj("test", nullptr, "save", save.Get());
    int saved = 0;
    ASSERT_TRUE(save->ReadInt("level", saved));
    // The save holds the level's id, not its index: the current level is 0, yet 1202653835 is
    // written.
    EXPECT_EQ(saved, 1202653835);

    levels->callObj("test", nullptr, "load", save.Get());
    EXPECT_EQ(WorldLog(), std::vector<std::string>{"loading hide"}) << "the saved level is current";

    WorldLog().clear();
    // 100201 is the id of the forest level at index 1. Loading a game uses the instant command,
    // "load_now", where an activation uses "load_delayed".
    save->SetInt("level", 100201);
    levels->callObj("test", nullptr, "load", save.Get());
    EXPECT_EQ(WorldLog().back(), "load_now data/levels/halde/forest.cdr");
    EXPECT_EQ(levels->GetCurrent(), 1);

    // A level no level has, a "level" without an int and an object of another class do nothing.
    WorldLog().clear();
    save->SetInt("level", 4);
    levels->callObj("test", nullptr, "load", save.Get());
    save->SetStr("level", "forest");
    levels->callObj("test", nullptr, "load", save.Get());
    levels->callObj("test", nullptr, "load", builder.Get());
    levels->callObj("test", nullptr, "load", nullptr);
    EXPECT_TRUE(WorldLog().empty());
    EXPECT_EQ(levels->GetCurrent(), 1);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(LevelManagerTest, ALevelManagerWithoutLevelsIsReportedAndAnswersNoLocation) {
    // The configuration ends right after the word "levels", so the list is there but empty, and
    // the error can name its position.
    auto empty = dynamic_cast<world::LevelManager*>(
        Hold("saves.levelmanager", "name \"lm\" target \"world\" delayed_load_cmd \"a\" instant_load_cmd \"b\" levels")
            .Get());
    EXPECT_EQ(rec.LastCode(), world::LevelManager::kNoLevels.code);
    EXPECT_NE(std::string(rec.errors.back().msg.FormatText().View()).find("cfg"), std::string::npos)
        << "with the position of \"levels\"";
    EXPECT_EQ(empty->intCall("test", nullptr, "get_loc_name_id"), -1);
    EXPECT_EQ(empty->strCall("test", nullptr, "get_loc_name"), "");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(3);
    empty->callObj("test", nullptr, "save", save.Get());
    // With no current level there is no id to store, so the save gets no field at all.
    EXPECT_FALSE(save->HasFields());
    // Even index 0 is out of range here, and the call must simply return.
    empty->callInt("test", nullptr, "activate_level", 0);
}
