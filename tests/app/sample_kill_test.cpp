// The real program killed while it saves, as a power cut or a crash would stop it: a player starts a
// new game, saves into the first slot through the in-game menu, and from then on, start after start,
// continues the save, saves over it again and is killed at a random moment of that save, from the key
// that asks for it to well after the file is written. After each kill the first slot on disk must be
// whole, read by the game's own save reader: the earlier save or the new one, never a part of either.
// A kill that finds the save's temporary file beside it fell inside the write.
//
// VELMORA_SAVE_KILLS sets the number of kills (tools/kill_saves.sh runs 1,000 on the optimised build);
// the sample's play on the optimised build (.ci/play_sample) makes two, so that the road stays open. The
// sanitized build leaves it out: its program, several times slower to start, missed the window's two
// minutes after a kill beside a loaded suite.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "game/world/save_file.h"
#include "game/world/save_slot.h"
#include "sample_play_steps.h"

namespace {

/// The first row of the save screen's list, a light bar, at its right end clear of its label.
constexpr Region kFirstRowEnd{kWidth / 2, kHeight / 5, kWidth * 3 / 16, kHeight / 10};

constexpr char kStartShot[] = "start";
template <const char* kUnder>
bool MenuOver(const Bmp& b, const PlayRun& run) {
    return Brightness(b) < 0.8 * Brightness(run.Kept(kUnder));
}
const ScreenTest kInGameMenu{"the in-game menu over the darkened game", MenuOver<kStartShot>};
const ScreenTest kSaveList{"the save screen's list",
                           [](const Bmp& b, const PlayRun&) { return Brightness(b, kFirstRowEnd) > 120; }};

std::string SlotFile(const PlayRun& run) {
    return run.PlayerFile("saves/velmora_01.sav");
}
/// Whether the file is a whole save as the game reads it: its header, its thumbnail and its content.
bool WholeSave(const std::string& file) {
    world::SaveSlot slot;
    if (!world::SaveFile::ReadHeader(nullptr, file.c_str(), slot) || !slot.hasThumbnail) return false;
    if (!world::SaveFile::ReadThumbnail(nullptr, file.c_str(), slot.thumbnailWidth, slot.thumbnailHeight)) return false;
    v3d_CUtilQlmChunkPtr chunk;
    return world::SaveFile::LoadChunk(nullptr, file.c_str(), chunk) == world::SaveFileLoad::Read;
}
const RunTest kFirstSaved{"the first slot's save written whole",
                          [](const PlayRun& run) { return WholeSave(SlotFile(run)); }};

// clang-format off
/// Up to "Resume", where up stays, then "Save game" one down, and its list.
const PlayStep kToTheSaveScreen[] = {
    {"Escape's in-game menu, on its Save game", Tap("Escape Up Up Up Up Up Down"), {.screen = &kInGameMenu}, 60},
    {"its save screen", Tap("Return"), {.screen = &kSaveList}, 60},
};
const PlayStep kFirstSave[] = {
    {"a save into the free first slot", Tap("Return"), {.check = &kFirstSaved}, 60},
};
/// The list opens on its first row, a new slot; the first slot's save is the row below. Return there
/// asks whether to replace it, on "Cancel"; "Replace" is to its left. The Return that answers is the
/// killer's to send.
const PlayStep kReplaceAsked[] = {
    {"the replace question, on its Replace", Tap("Down Return Left"), {}, 60},
};
// clang-format on

/// The save's temporary files beside the first slot, "velmora_01.sav~<8 hex digits>.tmp": one that a
/// kill leaves stays until the save screen next lists the folder.
int Temporaries(const std::string& folder) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        count += name.starts_with("velmora_01.sav~") && name.ends_with(".tmp");
    }
    return count;
}

class SampleKillTest : public PlayTest {
protected:
    /// Kills the program and waits until it is gone, leaving it for the harness to collect.
    bool KillProgram() {
        if (Program() <= 0 || ::kill(Program(), SIGKILL) != 0) return false;
        siginfo_t gone{};
        return waitid(P_PID, static_cast<id_t>(Program()), &gone, WEXITED | WNOWAIT) == 0;
    }

    /// The first slot's bytes before the kill, to tell the earlier save from the new one.
    std::string earlier;
};

TEST_F(SampleKillTest, KilledAtAnyMomentOfASaveTheFirstSlotHoldsTheEarlierSaveOrTheNewOneWhole) {
#ifndef NDEBUG
    GTEST_SKIP() << "the kills are made on the optimised program: .ci/play_sample and tools/kill_saves.sh";
#endif
    const char* asked = std::getenv("VELMORA_SAVE_KILLS");
    const int kills = asked != nullptr ? std::max(1, std::atoi(asked)) : 2;
    InstallSample();
    const Setup setup{.prefix = "kill", .width = kWidth, .height = kHeight};
    ASSERT_TRUE(Play(setup, {kOpening, kToTheSaveScreen, kFirstSave}));
    // That save is whole; its program's end is none of the count.
    ASSERT_TRUE(KillProgram());
    const std::string slotFile = home.Path("play/saves/velmora_01.sav");
    const std::string saves = home.Path("play/saves");

    std::mt19937 random(20261230);
    int insideWrite = 0;
    int earlierKept = 0;
    int newKept = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kills; ++kill) {
        // Screenshots and logs of the runs before would fill the disk over a thousand runs.
        fs::remove_all(home.Path("play/screenshot"));
        home.MakeDir("play/screenshot");
        earlier = ReadAll(slotFile);
        // A start continues the newest save: Return on the prompt, then on "Continue".
        ASSERT_TRUE(Play(setup, {kOpening, kToTheSaveScreen, kReplaceAsked})) << "kill " << kill;
        ASSERT_EQ(ReadAll(slotFile), earlier) << "kill " << kill << ": the slot changed before the save";
        // Half the kills land anywhere in the 0.8 s from the key on, which holds the save's frames; the
        // other half as soon as the write has begun, after a few hundred microseconds more.
        const bool atTheWrite = random() % 2 == 0;
        const auto moment = std::chrono::microseconds(random() % 800000);
        const auto spare = std::chrono::microseconds(random() % 400);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const int before = Temporaries(saves);
        Xdo("key Return");
        const auto sent = std::chrono::steady_clock::now();
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (!atTheWrite && now - sent >= moment) break;
            if (atTheWrite && (Temporaries(saves) > before || now >= limit)) {
                std::this_thread::sleep_for(spare);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_GT(Program(), 0) << "kill " << kill << ": the program ended before its kill";
        ASSERT_TRUE(KillProgram());

        insideWrite += Temporaries(saves) > before;
        for (const auto& entry : fs::directory_iterator(saves)) {
            ASSERT_FALSE(entry.path().extension() == ".sav" && entry.path().filename() != "velmora_01.sav")
                << "kill " << kill << ": a save went elsewhere, " << entry.path().filename();
        }
        const std::string now = ReadAll(slotFile);
        if (now == earlier) {
            ++earlierKept;
        } else {
            ASSERT_TRUE(WholeSave(slotFile)) << "kill " << kill << " left a part of a save in the first slot";
            ++newKept;
        }
        // The next start continues whatever the slot holds and clears away an interrupted write's
        // temporary file; the log of this run is not kept.
        fs::remove(home.Path("kill" + std::to_string(kill + 2) + ".out"));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << kills << " kills, " << insideWrite << " inside a write, " << earlierKept << " left the earlier save, "
              << newKept << " the new one; " << seconds / kills << " s a kill\n";
    if (kills >= 20) {
        EXPECT_GT(earlierKept, 0) << "no kill fell before a save was written";
        EXPECT_GT(newKept, 0) << "no kill fell after a save was written";
    }
}

}  // namespace
