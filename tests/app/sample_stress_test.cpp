// The whole program in this process under many frames of random input, on the sample's staged packs
// and on the smallest tree that draws (with the input actors added): the heap in use at the end is
// what it was after the first thousand frames, within a small bound, and nothing is reported.
//
// The sample plays from a new game in the courtyard, changes level to the gatehouse halfway and plays
// on there. The suite runs VORAK_STRESS_FRAMES frames (3,000 by default, which the sanitizers make
// slow); tests/app/stress.sh runs the full 100,000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "frm/actor/actor_path.h"
#include "game/base/ports.h"
#include "game/location/location_init.h"
#include "heap_census.h"
#include "in_process.h"
#include "platform/temp_dir.h"
#include "smallest_tree.h"

namespace {

namespace fs = std::filesystem;

/// The input actors of the program's own tree, over a converter that takes every bound command.
constexpr const char* kSmallestTreeInput =
    "{ type \"mod_core.dispatch\" param { name \"converter\" ignore_unknown 1\n"
    "    entries { cmds \"store_next_screenshot\" targets \"gfxeng\" } } }\n"
    "{ type \"mod_core.dispatch\" param { name \"input_found\" entries { cmds \"configure_dev\" targets "
    "\"inputcfg\" } } }\n"
    "{ type \"mod_io.input\" param { name \"input\" ctx \"ctx\" extconfig_actor \"cfg\" extconfig_entry_driverlist "
    "\"input.driverlist\" found_target \"input_found\" found_cmd \"configure_dev\" lost_target \"\" lost_cmd \"\" "
    "char_target \"\" char_cmd \"\" } }\n"
    "{ type \"mod_io.inputcfg\" param { name \"inputcfg\" input \"input\" target \"converter\" extconfig_actor "
    "\"cfg\" extconfig_entry_mapping \"mapping\" } }\n"
    "{ type \"mod_core.onaction\" param { target \"input\" cmd \"update\" } }\n";

int StressFrames() {
    const char* text = std::getenv("VORAK_STRESS_FRAMES");
    const int frames = text != nullptr ? std::atoi(text) : 0;
    return frames > 1000 ? frames : 3000;
}

struct Subject {
    const char* name;
    in_process::PackFiles common;
    in_process::PackFiles init;
    /// The sample opens at its main menu and plays from a new game; the smallest tree has no menus.
    bool opensAtMenu;
};

std::vector<Subject> Subjects() {
    const fs::path stage = VELMORA_SAMPLE;
    return {
        {"the sample", in_process::FolderFiles(stage / "common"), in_process::FolderFiles(stage / "init"), true},
        {"the smallest tree", {}, smallest_tree::PackFiles(smallest_tree::SmallestTreeRoot(kSmallestTreeInput)), false},
    };
}

/// The door's two sounds (moving_sound.cdr), the only sounds of the courtyard that wait for their first
/// play: each then loads its wave, 60 KiB, which stays with the sound for the level's life and serves
/// every later play. The random player opens the door in some runs and not in others, early or late;
/// played here, before the census, they are loaded as the other sounds are, with the level.
void PlayTheDoorsSoundsOnce(in_process::Program& program) {
    v3d_CFrmActor* door = Actor_FindByPath("door_state", program.Player()->m_root->GetInner()->GetScope());
    ASSERT_NE(door, nullptr) << "the door's sound switch";
    door->call("test", nullptr, "set_value_on");
    program.Frame();
    door->call("test", nullptr, "set_value_off");
    program.Frame();
}

/// How the heap may change after frame 1,000; the frames before it fill the caches that have a size
/// limit (the pack cache, the driver's buffers, the input devices' tables, the door's sounds). The
/// census (heap_census.h) records every block taken from frame 1,000 on and, at the end, sorts those
/// still alive by whose they are and by the stretch of frames they were taken in.
///
/// Our own code keeps few: 13 to 45 blocks (under 6 KiB) in runs of 3,000 to 20,000 frames in the
/// courtyard, 4 to 6 in the smallest tree. They are of two kinds. The blocks of the frames still in
/// flight (the window's event queue, the input events), all in the last stretch. And the texture
/// pool's render targets for the courtyard's mirror, 8 blocks of ours and 5 of the driver's each:
/// the pool keeps a free texture for each size the mirror has been drawn at, and the figure's
/// roaming brings up a new size a few times a run (1 to 5 in the runs measured, in one to three of
/// the stretches; none after frame 5,750 in a run of 20,000). A leak of one block a frame or an
/// event keeps thousands; one every 100 frames keeps blocks from every stretch, which no group of
/// ours may do, and the report names it.
///
/// The driver's share is larger and uneven. The frames in flight hold megabytes of it (the software
/// rasteriser's scene data, in blocks of 64 KiB, and its bins), all in the last stretch. The mirror's
/// textures add up to 30 blocks and 350 KiB to a stretch. And in two runs of nine (one of 9,000
/// frames, one of 20,000) the random input reached a state that needed a fixed-function vertex
/// shader not needed before: our program cache compiled and linked it in the same stretch, and the
/// driver kept what it built, 985 blocks and 1.4 MiB, the same in both runs. So the driver's
/// survivors are bounded in the stretch that kept the fewest (0 in eight stretches, 9 in four): a
/// cache keeps some in a few stretches, a steady leak (a block every ten frames or more often) keeps
/// its share of every one.
constexpr int kStretches = 8;
constexpr long long kOursKept = 128;
constexpr long long kOursBytesKept = 64 * 1024;
constexpr long long kForeignFewestKept = 16;
constexpr long long kForeignFewestBytesKept = 256 * 1024;
/// Without the census (no address sanitizer), the heap in use is the measure: a shader program
/// compiled late costs the driver 1.4 MiB, and a frame with many events one more data block of the
/// rasteriser's scene.
constexpr long long kFlatBytes = 4 * 1024 * 1024;

/// What the census found over a leg of the run, in one location, from the leg's frame 1,000 on.
struct Census {
    std::size_t heapAtThousand = 0;
    std::size_t heapAtEnd = 0;
    long long blocksAtThousand = 0;
    long long blocksAtEnd = 0;
    heap_census::Survivors survivors;
    std::vector<long long> recorded;  // the census's live blocks at the start of each stretch after the first
};

/// Random input for the frames, the census taken from the 1,000th of them on; answers the frames run
/// (one more than asked when the program went on to the end).
int PlayLeg(in_process::Program& program, in_process::RandomPlayer& player, int frames, Census& census) {
    platform::Window* window = program.Window();
    census.recorded.reserve(kStretches);
    census.blocksAtThousand = in_process::LiveHeapBlocks();
    const int stretch = (frames - 1000) / kStretches;
    int ran = 1;
    for (; ran <= frames; ++ran) {
        player.Play(window, program.Pads());
        if (!program.Frame()) break;
        if (ran == 1000) {
            census.heapAtThousand = in_process::HeapInUse();
            census.blocksAtThousand = in_process::LiveHeapBlocks();
            heap_census::Begin();
        } else if (ran > 1000 && (ran - 1000) % stretch == 0 && ran < 1000 + kStretches * stretch) {
            census.recorded.push_back(heap_census::Mark());
        }
    }
    player.ReleaseAll(window);
    program.Frame();
    census.heapAtEnd = in_process::HeapInUse();
    census.blocksAtEnd = in_process::LiveHeapBlocks();
    census.survivors = heap_census::End();
    return ran;
}

void ExpectFlat(const char* where, int frames, const Census& census) {
    SCOPED_TRACE(where);
    const long long growth = static_cast<long long>(census.heapAtEnd) - static_cast<long long>(census.heapAtThousand);
    const long long blocks = census.blocksAtEnd - census.blocksAtThousand;
    std::printf("%s: heap %zu bytes at frame 1000, %zu at frame %d (%+lld bytes, %+lld live blocks)\n", where,
                census.heapAtThousand, census.heapAtEnd, frames, growth, blocks);
    EXPECT_LT(growth, kFlatBytes) << census.heapAtThousand << " bytes at frame 1000, " << census.heapAtEnd
                                  << " at frame " << frames;
    if (!heap_census::Available()) return;
    const heap_census::Survivors& survivors = census.survivors;
    std::string marks;
    for (long long n : census.recorded) marks += " " + std::to_string(n);
    // The census goes with a failure only: a passing run prints none of it.
    const std::string report =
        "census: blocks taken since frame 1000 alive at the marks:" + marks + "; at the end:\n" + survivors.Text();
    EXPECT_FALSE(survivors.overflowed);
    EXPECT_LE(survivors.oursBlocks, kOursKept) << report;
    EXPECT_LE(survivors.oursBytes, kOursBytesKept) << report;
    for (const heap_census::Group& steady : survivors.Steady(true)) {
        ADD_FAILURE() << "our own code kept blocks from every stretch: " << steady.where << "\n" << report;
    }
    const auto fewest = [](const std::vector<long long>& byStretch) {
        return *std::min_element(byStretch.begin(), byStretch.end() - 1);
    };
    EXPECT_LE(fewest(survivors.foreignByStretch), kForeignFewestKept) << report;
    EXPECT_LE(fewest(survivors.foreignBytesByStretch), kForeignFewestBytesKept) << report;
}

/// From the courtyard to the gatehouse as the level manager changes levels, behind the loading screen,
/// the random input going on meanwhile; false when the gatehouse did not come within 200 frames.
bool ToTheGatehouse(in_process::Program& program, in_process::RandomPlayer& player) {
    v3d_CFrmAdmin* scope = program.Player()->m_root->GetInner()->GetScope();
    v3d_CFrmActor* level = Actor_FindByPath("location", scope);
    if (level == nullptr) return false;
    base::LoadingScreen().Show();
    level->callStr("test", nullptr, "load", "data/config/client/gatehouse.cdr");
    for (int frame = 0; frame < 200; ++frame) {
        player.Play(program.Window(), program.Pads());
        if (!program.Frame()) return false;
        // The gatehouse's set-up has one starting point, the courtyard's two.
        const auto* set = dynamic_cast<location::LocationInit*>(Actor_FindByPath("locationinit", scope));
        if (!base::LoadingScreen().IsShown() && set != nullptr && set->GetPointCount() == 1) return true;
    }
    return false;
}

TEST(SampleStressTest, RandomInputForManyFramesLeavesTheHeapFlatAndReportsNothing) {
    const int frames = StressFrames();
    for (const Subject& subject : Subjects()) {
        SCOPED_TRACE(subject.name);
        ASSERT_FALSE(subject.init.empty()) << "nothing staged";
        TempDir folder;
        folder.MakeDir("bin/res");
        for (const auto& [pack, files] :
             {std::pair{"common.pak", &subject.common}, std::pair{"init.pak", &subject.init}}) {
            if (files->empty()) continue;
            std::string error;
            const std::string bytes = in_process::PackBytes(*files, &error);
            ASSERT_EQ(error, "");
            folder.WriteFile(std::string("bin/res/") + pack, bytes);
        }
        // The sample's frames are shared between its two locations, each with a census of its own: the
        // level change keeps the new location's blocks alive, which are no leak.
        const int legFrames = subject.opensAtMenu ? std::max(frames / 2, 1500) : frames;
        Census courtyard;
        Census gatehouse;
        {
            in_process::Program program(folder.Root());
            const bool hasPad = program.AttachPad() >= 0;
            ASSERT_TRUE(program.Start()) << program.Err();
            if (subject.opensAtMenu) {
                ASSERT_TRUE(program.NewGame()) << program.Err();
                PlayTheDoorsSoundsOnce(program);
                if (HasFatalFailure()) return;
            }
            platform::Window* window = program.Window();
            ASSERT_NE(window, nullptr);
            in_process::RandomPlayer player(20261229, window->GetClientRect().Width(),
                                            window->GetClientRect().Height());
            int ran = PlayLeg(program, player, legFrames, courtyard);
            EXPECT_EQ(ran, legFrames + 1) << "the program quit in frame " << ran;
            if (subject.opensAtMenu && ran == legFrames + 1) {
                ASSERT_TRUE(ToTheGatehouse(program, player)) << program.Err();
                ran = PlayLeg(program, player, legFrames, gatehouse);
                EXPECT_EQ(ran, legFrames + 1) << "the program quit in the gatehouse's frame " << ran;
            }
            EXPECT_TRUE(hasPad) << "no virtual pad";
            program.FlushLog();
            EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
            EXPECT_EQ(program.Stop(), 0) << program.Err();
        }
        ExpectFlat(subject.opensAtMenu ? "the courtyard" : "the smallest tree", legFrames, courtyard);
        if (subject.opensAtMenu) ExpectFlat("the gatehouse", legFrames, gatehouse);
    }
}

/// A block taken here and held by the caller.
void Keep(std::vector<std::unique_ptr<char[]>>& kept, std::size_t size) {
    kept.emplace_back(new char[size]);
}

TEST(HeapCensusTest, NamesTheBlocksKeptSinceItBeganByWhereAndStretchAndForgetsThoseGivenBack) {
    if (!heap_census::Available()) GTEST_SKIP() << "no address sanitizer";
    std::vector<std::unique_ptr<char[]>> kept;
    kept.reserve(8);
    heap_census::Begin();
    for (int i = 0; i < 3; ++i) Keep(kept, 100);
    delete[] new char[1000];
    heap_census::Mark();
    Keep(kept, 10);
    Keep(kept, 10);
    kept.pop_back();
    heap_census::Mark();
    kept.emplace_back(new char[7]);
    const heap_census::Survivors survivors = heap_census::End();
    kept.clear();

    const heap_census::Group* keep = nullptr;
    const heap_census::Group* body = nullptr;
    for (const heap_census::Group& g : survivors.groups) {
        if (g.where.compare(0, 5, "Keep ") == 0) keep = &g;
        if (g.where.compare(0, 9, "TestBody ") == 0) body = &g;
    }
    ASSERT_NE(keep, nullptr) << survivors.Text();
    ASSERT_NE(body, nullptr) << survivors.Text();
    EXPECT_TRUE(keep->ours);
    EXPECT_NE(keep->where.find("sample_stress_test.cpp:"), std::string::npos) << keep->where;
    EXPECT_EQ(keep->blocks, 4);
    EXPECT_EQ(keep->bytes, 310);
    EXPECT_EQ(keep->byStretch, (std::vector<long long>{3, 1, 0}));
    EXPECT_EQ(body->blocks, 1) << "the block given back at once is not counted";
    EXPECT_EQ(body->byStretch, (std::vector<long long>{0, 0, 1}));
    const std::vector<heap_census::Group> steady = survivors.Steady(true);
    ASSERT_EQ(steady.size(), 1u) << survivors.Text();
    EXPECT_EQ(steady[0].where, keep->where) << "kept from every stretch before the last";
    EXPECT_FALSE(survivors.overflowed);
}

}  // namespace
