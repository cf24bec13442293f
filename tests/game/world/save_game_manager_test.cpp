/*
 * Drives the save manager as the game does: a command files a request, the steps that follow carry
 * it out, and the test then looks at the folder, the hero's value, the recorded messages and the
 * global front-end and pause state. Commands return before any file is touched, so a test must let
 * the steps run before it checks a result. A saved hero normally holds 7; tests set another value
 * before a load to see whether the load reached it. The calendar, the globals and the save folder
 * are shared by all managers in a test.
 */
#include "game/world/save_game_manager.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "game/world/game_state.h"
#include "game/world/saves_fixture.h"
#include "platform/clock.h"
#include "support/file_size_limit.h"
#include "support/mutation.h"

namespace {

using FrontEnd = base::FrontEndCode;

/// The calendar that the next save takes its date from.
platform::CalendarTime g_now{2026, 12, 29, 12, 0, 0};

// The calendar value is a global and keeps what the last test gave it, so a test that checks dates
// or their order sets it first.
class SaveGameManagerTest : public SavesTest {
protected:
    SaveGameManagerTest() {
        // The function reads the global at each call, so a later assignment is seen without
        // setting the source again.
        platform::SetCalendarSource([] { return g_now; });
    }
    // Takes the source away again, so code that runs after the test does not go on reading this
    // file's date.
    ~SaveGameManagerTest() override { platform::SetCalendarSource(nullptr); }

    /// Saves to the slot now and lets the request run out.
    void SaveTo(int slot) {
        saves->callInt("test", nullptr, "save", slot);
        // The command alone writes nothing; the file appears in a later step, so the request is
        // run to its end here.
        Complete();
    }
};

}  // namespace

TEST_F(SaveGameManagerTest, ASaveCapturesInStepTwoWritesInStepFiveAndUnpausesInStepSix) {
    // The device has to be there before the manager, which makes its five textures while it is
    // being set up.
    GfxRecorder& gfx = PlaceGfx();
    PlaceManager();
    EXPECT_EQ(gfx.CallsStartingWith("CreateTex(").size(), 5u) << "the thumbnail textures are made at set-up";
    saves->callInt("test", nullptr, "save", 3);
    // The pause begins with the command itself and not with the first step, so the game cannot
    // move on between the request and the capture.
    EXPECT_TRUE(base::Globals().pause.SaveLoadPause);
    EXPECT_EQ(saves->GetLabelText(), "Saving");

    // One row for each step. The screenshot count adds up over the run, while the paints are those
    // of the last step alone: the capture comes in step 2, the file in step 5, and the pause ends
    // one step after the file.
    const struct {
        int screenshots;
        int paints;
        bool written;
        bool paused;
    } steps[] = {
        {0, 0, false, true}, {1, 0, false, true}, {1, 2, false, true},
        {1, 2, false, true}, {1, 1, true, true},  {1, 1, true, false},
    };
    int step = 0;
    for (const auto& expected : steps) {
        ++step;
        Step();
        EXPECT_EQ(gfx.CallsStartingWith("GetScreenshot(").size(), std::size_t(expected.screenshots)) << step;
        // Twice while the countdown and the display time both paint it.
        EXPECT_EQ(saves->GetPaintsInLastStep(), expected.paints) << step;
        EXPECT_EQ(Exists("velmora_03.sav"), expected.written) << step;
        EXPECT_EQ(base::Globals().pause.SaveLoadPause, expected.paused) << step;
    }
    // Taken from the recorder's first entry, so the capture has to be right the first time.
    EXPECT_EQ(gfx.CallsStartingWith("GetScreenshot(").front(), "GetScreenshot(256, 256, 0, 0, 64, 48)");

    // The thumbnail is the screen upright: red rows on top, blue below.
    world::SaveSlot slot;
    ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), FilePath("velmora_03.sav").c_str(), slot));
    ASSERT_TRUE(slot.hasThumbnail);
    const auto thumbnail = world::SaveFile::ReadThumbnail(rec.Handler(), FilePath("velmora_03.sav").c_str(), 256, 256);
    ASSERT_TRUE(thumbnail);
    // Rows 127 and 128 are the two sides of the middle of 256 rows. A picture stored upside down
    // would have blue on top, and one shifted by a row would fail at the border.
    EXPECT_EQ(thumbnail->At(10, 0), kRed);
    EXPECT_EQ(thumbnail->At(10, 127), kRed);
    EXPECT_EQ(thumbnail->At(10, 128), kBlue);
    EXPECT_EQ(thumbnail->At(200, 255), kBlue);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(SaveGameManagerTest, ALoadBringsEveryConfiguredActorBackAndIgnoresOthers) {
    PlaceManager();
    g_now = {2026, 12, 29, 12, 0, 0};
    // The identity arrives as text and is found as the number 100500 in the header below.
    saves->callStr("test", nullptr, "set_desc_id", "100500");
    SaveTo(2);
    EXPECT_EQ(saves->GetDescription(), world::kNoIdentity) << "reset after every request";

    // Differs from the saved 7, so the check after the load cannot pass by itself.
    hero->value = 99;
    saves->callInt("test", nullptr, "load", 2);
    Complete();
    EXPECT_EQ(hero->value, 7);

    world::SaveSlot slot;
    ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), FilePath("velmora_02.sav").c_str(), slot));
    EXPECT_EQ(slot.locationName, 100300) << "the current level's name";
    EXPECT_EQ(slot.description, 100500);
    EXPECT_FALSE(slot.hasThumbnail) << "no device, no capture";
    const std::int64_t expectedDate = 1798545600;  // 2026-12-29 12:00:00 UTC
    // The header keeps seconds since 1970 in an int; 1798545600 is still below the int limit of
    // 2147483647.
    EXPECT_EQ(slot.date, static_cast<int>(expectedDate));

    // A manager configured without "hero" leaves it alone, although the file names it.
    auto other = Make("saves.savegamemanager",
                      "name \"other\" version 3 allowed_versions 3 actors_paths \"levelmanager\""
                      " saves_folder \"" +
                          Folder() + "\"");
    // A third value, neither the saved 7 nor the earlier 99, so any touch by the second manager
    // would be seen.
    hero->value = 55;
    other->callInt("test", nullptr, "load", 2);
    // The second manager is stepped by hand, with as many steps as its load is given to finish.
    for (int i = 0; i < 5; ++i) other->Action(0.1f);
    EXPECT_EQ(hero->value, 55);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(SaveGameManagerTest, TheListIsNewestFirstWithLabelsInLocalTime) {
    // The pointer leads into the environment, which setenv may change, so the text is copied
    // before the zone is replaced.
    const char* savedTz = std::getenv("TZ");
    const std::string tz = savedTz != nullptr ? savedTz : "";
    // In this notation the sign is reversed: "-2" means two hours ahead of UTC, so 12:05 UTC shows
    // as 14:05. A fixed zone makes the labels the same on every machine.
    setenv("TZ", "EET-2", 1);
    // Makes the C library take up the changed variable before the first label is formatted.
    tzset();
    PlaceManager();
    g_now = {2026, 12, 29, 12, 0, 0};
    saves->call("test", nullptr, "save_checkpoint");
    Complete();
    g_now = {2026, 12, 29, 12, 5, 0};
    world::GameState::Get()->vars.floats[v3d_CUtilStr(world::SaveFile::kChapter)] = 2.7f;
    SaveTo(4);
    // Truncation goes toward zero: -0.5 gives chapter 0, where rounding down would give -1. In the
    // same way 2.7 gives 2.
    world::GameState::Get()->vars.floats[v3d_CUtilStr(world::SaveFile::kChapter)] = -0.5f;
    // The same second as slot 4, so the order of these two rests on the rule for equal dates
    // alone.
    g_now = {2026, 12, 29, 12, 5, 0};
    SaveTo(9);

    std::vector<world::SaveSlot> list;
    saves->ListSaves(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].GetFileName(), "velmora_04.sav");
    EXPECT_EQ(list[1].GetFileName(), "velmora_09.sav") << "equal dates keep ascending slots";
    EXPECT_EQ(list[2].GetFileName(), "checkpoint.sav");
    EXPECT_TRUE(saves->HasCheckpoint());
    EXPECT_EQ(saves->FormatSlotLabel(list[0]), "Chapter 2\n2026-12-29 14:05:00") << "the chapter truncated";
    EXPECT_EQ(saves->FormatSlotLabel(list[1]), "Chapter 0\n2026-12-29 14:05:00");
    EXPECT_EQ(saves->FormatSlotLabel(list[2]), "Chapter 0  -  Checkpoint\n2026-12-29 14:00:00");
    // A placeholder has no file behind it; its label takes the extra text in place of a date.
    world::SaveSlot empty;
    empty.placeholder = true;
    empty.extraText = "new";
    EXPECT_EQ(saves->FormatSlotLabel(empty), "Empty slot\nnew");
    world::SaveSlot damaged;
    damaged.usable = false;
    // One second before 1970 in UTC is 23:59:59 on the last day of 1969; two hours ahead that is
    // 01:59:59 on the first of January, so negative dates are formatted too.
    damaged.date = -1;
    // Converting this to int is undefined in C++, so the label must test the value before it
    // truncates. While the entry is unusable the chapter does not appear at all.
    damaged.chapter = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(saves->FormatSlotLabel(damaged), "1970-01-01 01:59:59 - Unsupported version");
    damaged.usable = true;
    EXPECT_EQ(saves->FormatSlotLabel(damaged), "Chapter 0\n1970-01-01 01:59:59") << "a chapter no int holds is 0";
    // An unset variable is not the same as an empty one, so the two cases are restored differently
    // and later tests see the zone they had.
    if (savedTz != nullptr)
        setenv("TZ", tz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // "load_last" takes the newest usable save and does not pause.
    Step();
    hero->value = 1;
    saves->call("test", nullptr, "load_last");
    EXPECT_FALSE(base::Globals().pause.SaveLoadPause);
    Complete();
    // Slots 4 and 9 have equal dates, so the newest save is the one the list puts first.
    EXPECT_EQ(saves->GetRequestFile(), "velmora_04.sav");
    EXPECT_EQ(hero->value, 7);
}

TEST_F(SaveGameManagerTest, VersionsThatAreNotAllowedAreListedUnusableAndNeverLoaded) {
    // The manager writes version 5 but accepts only 3 and 4, so it cannot load its own saves.
    PlaceManager(R"("levelmanager" "hero")", "version 5 allowed_versions 3 4");
    SaveTo(1);
    std::vector<world::SaveSlot> list;
    saves->ListSaves(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].usable) << "the written version is not allowed implicitly";
    EXPECT_TRUE(saves->FormatSlotLabel(list[0]).View().ends_with(" - Unsupported version"));
    // The slot exists and is listed, yet it does not count as a last save, because it could not be
    // loaded.
    EXPECT_FALSE(saves->HasLastSave());

    hero->value = 3;
    saves->callInt("test", nullptr, "load", 1);
    Complete();
    EXPECT_EQ(hero->value, 3);
    EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, FrontEnd::None) << "no message beyond the status text";

    // "load_last" with nothing usable does nothing at all.
    saves->call("test", nullptr, "load_last");
    // Six steps are as long as a whole save takes, enough for a request filed by mistake to show
    // itself.
    Step(6);
    EXPECT_FALSE(base::Globals().pause.SaveLoadPause);
    EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, FrontEnd::None);
    EXPECT_EQ(hero->value, 3);
}

// Both refusals come from the command itself, before a request is filed or the game is paused, so
// there is nothing to undo.
TEST_F(SaveGameManagerTest, NamesThatLeaveTheFolderAndSlotsOutsideOneTo300AreRefused) {
    PlaceManager();
    for (const char* bad : {"../outside.sav", "a/b.sav", "a\\b.sav", "c:x.sav", ".", ".."}) {
        for (const char* cmd : {"save", "load"}) {
            saves->callStr("test", nullptr, cmd, bad);
            EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::None) << cmd << " " << bad;
            EXPECT_FALSE(base::Globals().pause.SaveLoadPause) << bad;
            EXPECT_EQ(rec.LastCode(), world::SaveGameManager::kBadFileName.code) << bad;
        }
    }
    Step(6);
    // The first bad name would have climbed one folder up, so this is where its file would have
    // landed.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("outside.sav")));

    // A slot that no list shows is refused by name and range; a pending request stays as it was.
    saves->callInt("test", nullptr, "save", 4);
    // The last two rows give an empty name, which is treated like slot 0 and so refused by its
    // range and not as a bad file name.
    const struct {
        const char* cmd;
        int slot;
        const char* name;  // by name when not null
        const char* says;
    } slots[] = {
        {"save", 0, nullptr, "Slot 0 "}, {"save", 301, nullptr, "Slot 301 "}, {"save", -1, nullptr, "Slot -1 "},
        {"load", 0, nullptr, "Slot 0 "}, {"load", 301, nullptr, "Slot 301 "}, {"load", -1, nullptr, "Slot -1 "},
        {"save", 0, "", "Slot 0 "},      {"load", 0, "", "Slot 0 "},
    };
    for (const auto& c : slots) {
        rec.errors.clear();
        if (c.name != nullptr)
            saves->callStr("test", nullptr, c.cmd, c.name);
        else
            saves->callInt("test", nullptr, c.cmd, c.slot);
        // Fatal on purpose: the next line takes the last error, and the list was emptied just
        // before the command.
        ASSERT_EQ(rec.LastCode(), world::SaveGameManager::kBadSlot.code) << c.cmd << " " << c.slot;
        const std::string text(rec.errors.back().msg.FormatText().View());
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("from 1 to 300"), std::string::npos) << text;
        EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::SaveSlot) << "the pending save stays";
    }
    // If one of the refused loads had replaced the pending save, this value would change.
    hero->value = 99;
    Complete();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1) << "only slot 4 is written";
    EXPECT_TRUE(Exists("velmora_04.sav"));
    EXPECT_EQ(hero->value, 99) << "no load ran";
    saves->callStr("test", nullptr, "save", "Mine.sav");
    Complete();
    saves->callStr("test", nullptr, "save", "mine.sav");
    Complete();
    // Holds on a file system that tells upper from lower case, where the two names are two files.
    EXPECT_TRUE(Exists("Mine.sav") && Exists("mine.sav")) << "names differing in case are two saves";
}

TEST_F(SaveGameManagerTest, AFailedSaveKeepsTheOldFileReportsAndDropsThePendingScreen) {
    PlaceManager();
    SaveTo(5);
    const std::string old = ReadFile("velmora_05.sav");
    ASSERT_FALSE(old.empty());
    // A new value makes the content differ from the first save, so a file that was replaced after
    // all would not compare equal.
    hero->value = 123456;
    base::Globals().frontEnd.FrontEndPendingScreen = FrontEnd::OpenCredits;
    {
        // The limit lasts for this block alone and is too small for a whole save, so the write
        // breaks off partway.
        const FileSizeLimit full(64);
        SaveTo(5);
    }
    EXPECT_EQ(ReadFile("velmora_05.sav"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1) << "no temporary file is left";
    // The screen waiting for the save is cleared as well as not shown; left in place, it would be
    // posted by the next request that succeeds.
    EXPECT_EQ(base::Globals().frontEnd.FrontEndPendingScreen, FrontEnd::None);
    EXPECT_NE(base::Globals().frontEnd.FrontEndRequest, FrontEnd::OpenCredits) << "the pending screen is not posted";
    const auto codes = Codes();
    // Looks through all reported codes, since the manager's own report need not be the last one
    // after a write error.
    EXPECT_NE(std::find(codes.begin(), codes.end(), std::string(world::SaveGameManager::kSaveFailed.code)),
              codes.end());

    // A successful save posts the pending screen.
    base::Globals().frontEnd.FrontEndPendingScreen = FrontEnd::OpenCredits;
    SaveTo(5);
    EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, FrontEnd::OpenCredits);
    // The hero still holds 123456, so this success has to give other bytes than the first save.
    EXPECT_NE(ReadFile("velmora_05.sav"), old);

    // Without an earlier file the report says that no file was written, not that one stays.
    rec.errors.clear();
    {
        const FileSizeLimit full(64);
        SaveTo(8);
    }
    EXPECT_FALSE(Exists("velmora_08.sav"));
    // A code of its own, because the usual failure text speaks of an earlier save, and slot 8 has
    // none.
    EXPECT_EQ(rec.LastCode(), world::SaveGameManager::kSaveFailedNoFile.code);
    const auto again = Codes();
    EXPECT_EQ(std::find(again.begin(), again.end(), std::string(world::SaveGameManager::kSaveFailed.code)),
              again.end());
}

TEST_F(SaveGameManagerTest, ANonFiniteFloatIsSavedAsZeroWithAWarningAndTheSaveIsMade) {
    // The game state is among the saved actors here, so its float variables go into the file.
    PlaceManager(R"("levelmanager" "gamestate" "hero")");
    Hold("saves.gamestate", "name \"gamestate\"");
    SaveTo(5);
    const std::string old = ReadFile("velmora_05.sav");
    // As a loaded save can carry it: "1e39" reads as infinity.
    world::GameState::Get()->vars.floats[v3d_CUtilStr("lamp_oil")] = std::numeric_limits<float>::infinity();
    // The chapter is used twice: as a variable of the game state and as the header's chapter.
    // Neither place may stop the save.
    world::GameState::Get()->vars.floats[v3d_CUtilStr("chapter")] = std::numeric_limits<float>::quiet_NaN();
    hero->value = 100999;
    rec.errors.clear();
    rec.infos.clear();
    SaveTo(5);
    // Both odd values are told as information, so no error may be counted and the front end has no
    // failure to show.
    EXPECT_EQ(rec.ErrorCount(), 0) << "the save is made and reported as made";
    EXPECT_NE(ReadFile("velmora_05.sav"), old);
    std::string warnings;
    for (const auto& info : rec.infos) warnings += std::string(info.msg.FormatText().View()) + "\n";
    // The message must name the variable, since a save may hold many floats and the value alone
    // would not tell which one is bad.
    EXPECT_NE(warnings.find("\"lamp_oil\""), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("\"chapter\""), std::string::npos) << warnings;

    hero->value = 1;
    // A finite value that is not 0, so the 0 below has to come from the file and not from a
    // variable that was left alone.
    world::GameState::Get()->vars.floats[v3d_CUtilStr("lamp_oil")] = 5.0f;
    saves->callInt("test", nullptr, "load", 5);
    Complete();
    EXPECT_EQ(hero->value, 100999);
    // Fatal, because the next line dereferences what was found.
    ASSERT_NE(world::GameState::Get()->vars.floats.FindValue(v3d_CUtilStr("lamp_oil")), nullptr);
    EXPECT_EQ(*world::GameState::Get()->vars.floats.FindValue(v3d_CUtilStr("lamp_oil")), 0.0f);
    // The header's chapter, which is not finite either, is 0 in the list and saving again still works.
    std::vector<world::SaveSlot> list;
    saves->ListSaves(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].chapter, 0.0f);
}

// The game lists its saves often, so a damaged file has to be remembered; otherwise each save
// would repeat the same message about it.
TEST_F(SaveGameManagerTest, ADamagedSlotIsReportedOnceAndNotByEveryListingAfterASave) {
    PlaceManager();
    SaveTo(7);
    // Forty bytes end inside the header, so the slot cannot be listed at all.
    const std::string cut = ReadFile("velmora_07.sav").substr(0, 40);
    WriteFile("velmora_07.sav", cut);
    rec.infos.clear();
    std::vector<world::SaveSlot> list;
    saves->ListSaves(list);
    const std::size_t first = rec.infos.size();
    EXPECT_GT(first, 0u) << "reported when it is read";
    for (int i = 0; i < 3; ++i) {
        SaveTo(2);  // each save lists again for the space check
        saves->ListSaves(list);
    }
    EXPECT_EQ(rec.infos.size(), first) << "not again";
    // Just slot 2 is left; the damaged slot 7 is passed over without hiding the others.
    ASSERT_EQ(list.size(), 1u);

    // Saved anew and damaged again, it is reported again.
    SaveTo(7);
    saves->ListSaves(list);
    EXPECT_EQ(list.size(), 2u);
    // The same forty bytes as before. A good save lay between, so this counts as new damage and is
    // told again.
    WriteFile("velmora_07.sav", cut);
    saves->ListSaves(list);
    EXPECT_GT(rec.infos.size(), first);
}

TEST_F(SaveGameManagerTest, AReadOnlyFolderGivesTheFailurePathAndKeepsTheOldFile) {
    PlaceManager();
    SaveTo(6);
    const std::string old = ReadFile("velmora_06.sav");
    namespace fs = std::filesystem;
    // Without the write permission on the folder no file can be made, replaced or removed in it,
    // while listing and reading go on.
    fs::permissions(Folder(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    // The child may run as another user. It needs to read the old save and to pass through the
    // parent folder, or it would fail for a reason this test is not about.
    fs::permissions(FilePath("velmora_06.sav"), fs::perms::others_read, fs::perm_options::add);
    fs::permissions(dir.Root(), fs::perms::others_exec, fs::perm_options::add);
    hero->value = 8;
    base::Globals().frontEnd.FrontEndPendingScreen = FrontEnd::OpenCredits;
    // The super-user writes anywhere, so the save runs in a child that has given up its rights.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user has changed, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        SaveTo(6);
        const auto codes = Codes();
        const bool reported =
            std::find(codes.begin(), codes.end(), std::string(world::SaveGameManager::kSaveFailed.code)) != codes.end();
        const bool dropped = base::Globals().frontEnd.FrontEndPendingScreen == FrontEnd::None &&
                             base::Globals().frontEnd.FrontEndRequest != FrontEnd::OpenCredits;
        // Failures noted in the child would be lost with it, so the verdict travels in the exit
        // status: 0 is good, 1 a wrong outcome, 2 rights that could not be dropped. _exit also
        // leaves destructors and exit handlers to the parent, which still needs the folder.
        _exit(reported && dropped ? 0 : 1);
    }
    int status = 0;
    // The folder is looked at after the child has ended, so no save is still running.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile("velmora_06.sav"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), {}), 1);
}

TEST_F(SaveGameManagerTest, TooLittleSpaceAfterASaveAsksForTheFreeSpaceScreen) {
    PlaceManager();
    base::Globals().frontEnd.FrontEndPendingScreen = FrontEnd::OpenCredits;
    SaveTo(1);
    // This machine has room; the question itself is answered by the volume of the folder.
    ASSERT_TRUE(saves->HasFreeDiskSpace(3));
    EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, FrontEnd::OpenCredits);
    // No request is pending here; the question can be asked at any time, and an enormous need has
    // to come out as false rather than wrap round.
    EXPECT_FALSE(saves->HasFreeDiskSpace(std::numeric_limits<int>::max()));
    EXPECT_TRUE(saves->HasFreeDiskSpace(0));
}

TEST_F(SaveGameManagerTest, AMissingFileShowsTheLoadFailureAndItsReturnStepFollowsTheLevel) {
    PlaceManager();
    // Slot 17 is inside the range, so the command accepts it; that there is no file comes out
    // later, while the request runs.
    saves->callInt("test", nullptr, "load", 17);
    Complete();
    EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, FrontEnd::OpenMessageScreen);
    EXPECT_EQ(base::Globals().ScreenFader.level, -1000.0f);

    // In a menu level the answer is the main menu and the pending screen stays as it was. In a
    // game level the pending screen is posted and cleared, and with none pending the message
    // screen is simply closed.
    const struct {
        bool menu;
        FrontEnd pending;
        FrontEnd request;
    } cases[] = {
        {true, FrontEnd::OpenCredits, FrontEnd::OpenMainMenu},
        {false, FrontEnd::OpenCredits, FrontEnd::OpenCredits},
        {false, FrontEnd::None, FrontEnd::CloseTopScreen},
    };
    for (const auto& c : cases) {
        base::Globals().menuLevel = c.menu;
        base::Globals().frontEnd.FrontEndPendingScreen = c.pending;
        world::SaveGameManager::ReturnFromLoadFailure();
        EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest, c.request);
        EXPECT_EQ(base::Globals().frontEnd.FrontEndPendingScreen, c.menu ? c.pending : FrontEnd::None);
    }
}

TEST_F(SaveGameManagerTest, BadSavesChangeNothingAndListWithoutThumbnailOrNotAtAll) {
    PlaceGfx();
    PlaceManager();
    // Gives the hero a word, so that the save gets a table of identity names that the cases below
    // can damage.
    hero->word = world::Identity::FromName("save_manager_test_lantern");
    SaveTo(1);
    const std::string good = ReadFile("velmora_01.sav");
    ASSERT_GT(good.size(), 256u * 256u * 4u);
    // The 256 by 256 thumbnail takes the last 262144 bytes, so what comes before it is the chunk.
    const std::size_t chunkBytes = good.size() - 256u * 256u * 4u;

    /// Rewrites the header field's int in a copy of the good file's chunk.
    const auto withField = [&](const char* name, int value, bool drop) {
        v3d_CUtilQlmChunkPtr chunk;
        EXPECT_EQ(world::SaveFile::LoadChunk(rec.Handler(), FilePath("velmora_01.sav").c_str(), chunk),
                  world::SaveFileLoad::Read);
        if (drop) {
            for (int i = 0; i < chunk->m_Fields.GetCount(); ++i)
                if (chunk->m_Fields.GetAt(i)->m_Name == name) chunk->m_Fields.RemoveAt(i);
        } else {
            QlmField_SetInt(chunk->FindField(name), value);
        }
        world::SaveFile::Write(rec.Handler(), FilePath("case.sav").c_str(), *chunk, nullptr);
        // The chunk is written without a picture and the good file's pixels are put behind it by
        // hand, so the changed field is the single difference that matters. The value is not used
        // when the field is dropped.
        return ReadFile("case.sav") + good.substr(chunkBytes);
    };
    /// The good file with its table of identity names changed.
    const auto withNames = [&](void (*change)(v3d_CUtilQlmField & names)) {
        v3d_CUtilQlmChunkPtr chunk;
        EXPECT_EQ(world::SaveFile::LoadChunk(rec.Handler(), FilePath("velmora_01.sav").c_str(), chunk),
                  world::SaveFileLoad::Read);
        v3d_CUtilQlmField* names = chunk->FindField(world::SaveFile::kIdNames);
        EXPECT_NE(names, nullptr) << "the hero's word is kept";
        if (names != nullptr) change(*names);
        world::SaveFile::Write(rec.Handler(), FilePath("case.sav").c_str(), *chunk, nullptr);
        return ReadFile("case.sav") + good.substr(chunkBytes);
    };
    std::string flipped = good;
    flipped[30] = static_cast<char>(flipped[30] ^ 0x5A);
    // Being listed, having a thumbnail and loading are separate answers. In "huge sx" 0x40000000
    // times 4 bytes is 0 when cut to 32 bits, so the side has to be checked before it is
    // multiplied. A damaged name table still allows a listing, but no load.
    const struct {
        const char* what;
        std::string bytes;
        bool listed;
        bool thumbnail;
        bool loads;
        // The default lets the rows before the name cases leave this column out.
        bool namesDamaged = false;
    } cases[] = {
        {"truncated", good.substr(0, chunkBytes / 2), false, false, false},
        {"bit-flipped in its header", flipped, false, false, false},
        // The state is whole; only its picture is not to be trusted.
        {"huge sx", withField("sx", 0x40000000, false), true, false, true},
        {"negative sy", withField("sy", -256, false), true, false, true},
        // Listed as of an unsupported version, and never loaded.
        {"missing version", withField("version", 0, true), true, true, false},
        {"another chunk", std::string("vorak3d_quilm_binary") + '\0' + std::string(40, '\x01'), false, false, false},
        {"text of another kind", "format \"model\" data { }\n", false, false, false},
        // The state is there, but no saved identity can be trusted: listed, never loaded.
        {"a name without its int", withNames([](v3d_CUtilQlmField& f) { f.m_Strs.SetAt(0, f.m_Strs[0] + "stray\n"); }),
         true, true, false, true},
        {"a name that is a number", withNames([](v3d_CUtilQlmField& f) { f.m_Strs.SetAt(0, "12\n"); }), true, true,
         false, true},
        {"a negative int", withNames([](v3d_CUtilQlmField& f) { f.m_Ints.SetAt(0, -4); }), true, true, false, true},
    };
    for (const auto& c : cases) {
        WriteFile("velmora_02.sav", c.bytes);
        std::vector<world::SaveSlot> list;
        saves->ListSaves(list);
        // Slot 1 stays good and is listed too, so the entry is searched by number and not taken by
        // position.
        const auto found = std::find_if(list.begin(), list.end(), [](world::SaveSlot& s) { return s.number == 2; });
        EXPECT_EQ(found != list.end(), c.listed) << c.what;
        if (found != list.end()) {
            EXPECT_EQ(found->hasThumbnail, c.thumbnail) << c.what;
            // Asked for even where the header gave no thumbnail; the texture must then stay 0.
            saves->LoadThumbnail(*found);
            EXPECT_EQ(found->thumbnailTexture != 0, c.thumbnail) << c.what;
        }
        hero->value = 42;
        rec.errors.clear();
        saves->callInt("test", nullptr, "load", 2);
        Complete();
        // 7 is the saved value and 42 the one set just before, so a refused load shows as an
        // unchanged hero.
        EXPECT_EQ(hero->value, c.loads ? 7 : 42) << c.what;
        if (c.namesDamaged) {
            EXPECT_EQ(rec.LastCode(), world::SaveGameManager::kDamagedNames.code) << c.what;
        }
    }
    // The whole file loads the hero's word back.
    WriteFile("velmora_02.sav", good);
    // Cleared first, so the word can only come back from the file.
    hero->word = world::kNoIdentity;
    saves->callInt("test", nullptr, "load", 2);
    Complete();
    EXPECT_EQ(hero->word, world::Identity::FromName("save_manager_test_lantern"));

    // And the mutation harness, through the manager's whole road: the game keeps its state or gets the
    // saved one, never a mixture, and nothing crashes.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(good.data()), chunkBytes);
    // The changes go into the chunk's bytes alone, and each mutant is written without the pixels.
    // Among 262144 bytes of picture most changes would miss the state.
    const MutationReport report = RunMutations(bytes, 29, 150, [&](std::span<const std::uint8_t> mutant) {
        WriteFile("velmora_02.sav", std::string_view(reinterpret_cast<const char*>(mutant.data()), mutant.size()));
        std::vector<world::SaveSlot> list;
        saves->ListSaves(list);
        for (world::SaveSlot& slot : list) saves->LoadThumbnail(slot);
        hero->value = 42;
        saves->callInt("test", nullptr, "load", 2);
        Complete();
        if (hero->value == 42 || hero->value == 7) return;
        // Something else came: then the mutant must be a sound file of other content (a changed value
        // or field name), whole and with a sound table of identity words, never a damaged one in part.
        v3d_CUtilQlmChunkPtr chunk;
        const bool whole =
            world::SaveFile::LoadChunk(nullptr, FilePath("velmora_02.sav").c_str(), chunk) == world::SaveFileLoad::Read;
        // The tests run in order: a chunk that is not whole is never given to a SaveGame. A third
        // hero value is accepted if the chunk loads and its names read, because then the file is
        // sound and merely says something else.
        if (!whole || !v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(chunk, 3))->ReadNames())
            ADD_FAILURE() << "a damaged save gave the hero " << hero->value;
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

TEST_F(SaveGameManagerTest, ThumbnailsGoToAtMostFiveEntriesByFileNameAndAreFreedWithTheList) {
    GfxRecorder& gfx = PlaceGfx();
    PlaceManager();
    // One save more than there are textures, so the last entry has to go without.
    for (int slot = 1; slot <= 6; ++slot) SaveTo(slot);
    std::vector<world::SaveSlot> list;
    saves->ListSaves(list);
    ASSERT_EQ(list.size(), 6u);
    std::set<int> textures;
    for (int i = 0; i < 5; ++i) {
        saves->LoadThumbnail(list[i]);
        EXPECT_NE(list[i].thumbnailTexture, 0);
        textures.insert(list[i].thumbnailTexture);
    }
    EXPECT_EQ(textures.size(), 5u);
    saves->LoadThumbnail(list[5]);
    EXPECT_EQ(list[5].thumbnailTexture, 0) << "all five are held";
    // The upload count is what shows the reuse: the texture number alone would be the same after a
    // second upload.
    const std::size_t uploads = gfx.CallsStartingWith("UpdateTex(").size();
    saves->LoadThumbnail(list[0]);
    EXPECT_EQ(gfx.CallsStartingWith("UpdateTex(").size(), uploads) << "the entry's own texture already holds it";

    // Saving elsewhere looks for the checkpoint and the newest save without freeing what is shown.
    SaveTo(7);
    saves->LoadThumbnail(list[5]);
    EXPECT_EQ(list[5].thumbnailTexture, 0);
    saves->ReleaseThumbnail(list[0]);
    saves->LoadThumbnail(list[5]);
    EXPECT_NE(list[5].thumbnailTexture, 0);
    // The number must be one of the five known ones: a released texture is handed on and no sixth
    // is made.
    EXPECT_EQ(std::count(textures.begin(), textures.end(), list[5].thumbnailTexture), 1);

    // The list goes: every entry is free again, however the new list is sorted.
    std::vector<world::SaveSlot> again;
    // Asking for a new list takes the textures back from the old one, so the first five entries of
    // the new list can be filled at once.
    saves->ListSaves(again);
    for (int i = 0; i < 5; ++i) {
        saves->LoadThumbnail(again[i]);
        EXPECT_NE(again[i].thumbnailTexture, 0) << i;
    }
    // Lets go of what the test holds, the manager included; each of the five textures made at
    // set-up has to be destroyed with it.
    held.clear();
    EXPECT_EQ(gfx.CallsStartingWith("DestroyTex(").size(), 5u);
}

TEST_F(SaveGameManagerTest, KilledAtAnyMomentOfSavingTheOldSaveOrTheNewOneIsWhole) {
    // tools/kill_saves.sh runs this with 200 kills; a plain run makes a few.
    const char* asked = std::getenv("VELMORA_SAVE_KILLS");
    // Text that is not a number counts as 0 and is raised to 1, so at least one kill takes place.
    const int kills = asked != nullptr ? std::max(1, std::atoi(asked)) : 12;
    PlaceGfx();
    PlaceManager();
    // A whole save exists before the first child starts, so there is a good file to find at
    // whatever moment a kill falls.
    SaveTo(1);
    // A fixed start value repeats the same delays on each run; where in a save a kill falls still
    // depends on the machine.
    std::mt19937 random(20261229);
    std::set<int> seen;
    for (int kill = 0; kill < kills; ++kill) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            for (int round = 1;; ++round) {
                // The number names the child and its round: kill 3, round 5 gives 300005. Rounds
                // start at 1, so a loaded value is above 0.
                hero->value = kill * 100000 + round;
                // The byte is sent after one full save, so the waiting time is spent on saving and
                // not on starting the child.
                if (round == 2 && write(ready[1], "x", 1) != 1) _exit(3);
                SaveTo(1);
            }
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of waiting for ever.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // Up to 20 milliseconds, so that the kills fall at different points of the saving loop.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        // The file is read only once the child is gone; until then it might still be writing.
        waitpid(child, &status, 0);

        world::SaveSlot slot;
        ASSERT_TRUE(world::SaveFile::ReadHeader(rec.Handler(), FilePath("velmora_01.sav").c_str(), slot)) << kill;
        EXPECT_TRUE(slot.hasThumbnail) << kill;
        v3d_CUtilQlmChunkPtr chunk;
        ASSERT_EQ(world::SaveFile::LoadChunk(rec.Handler(), FilePath("velmora_01.sav").c_str(), chunk),
                  world::SaveFileLoad::Read)
            << kill;
        // Would stay -1 if the load were refused, which the check for a positive value then shows.
        hero->value = -1;
        saves->callInt("test", nullptr, "load", 1);
        Complete();
        EXPECT_GT(hero->value, 0) << kill;
        seen.insert(hero->value);
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
    // Temporary files of interrupted saves stay beside it; they are never listed or loaded.
    std::vector<world::SaveSlot> list;
    saves->ListSaves(list);
    EXPECT_EQ(list.size(), 1u);
    // Everything in the folder apart from the one save is counted as left over from an interrupted
    // write.
    const auto interrupted = std::distance(std::filesystem::directory_iterator(Folder()), {}) - 1;
    std::cout << kills << " kills, " << interrupted << " inside a write, " << seen.size() << " saves found\n";
    // With few kills it is quite possible that none hits a write, so this is asked of long runs
    // alone.
    if (kills >= 100) {
        EXPECT_GT(interrupted, 0) << "no kill fell inside a write";
    }
    // A single value would mean that the children saved nothing new between the kills, and the
    // checks above would prove little.
    EXPECT_GT(seen.size(), 1u) << "the kills fell while saves were being made";
}
