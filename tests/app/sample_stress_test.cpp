// The whole program in this process under many frames of random input, on the sample's staged packs
// and on the smallest tree that draws (with the input actors added): the heap in use at the end is
// what it was after the first thousand frames, within a small bound, and nothing is reported.
//
// The suite runs VORAK_STRESS_FRAMES frames (3,000 by default, which the sanitizers make slow);
// tests/app/stress.sh runs the full 20,000.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
};

std::vector<Subject> Subjects() {
    const fs::path stage = VELMORA_SAMPLE;
    return {
        {"the sample", in_process::FolderFiles(stage / "common"), in_process::FolderFiles(stage / "init")},
        {"the smallest tree", {}, smallest_tree::PackFiles(smallest_tree::SmallestTreeRoot(kSmallestTreeInput))},
    };
}

/// Heap growth allowed between frame 1,000 and the last. The frames before the first reading fill the
/// caches that have a size limit (the pack cache, the driver's buffers, the input devices' tables).
/// The sharp measure is the count of live blocks: anything that keeps a block per frame keeps 2,000
/// and more in the frames after the first reading, and anything that keeps one per event keeps
/// hundreds. The slack varies from run to run with the same input: in the courtyard mostly 8 to 58 blocks
/// over 2,000 to 8,000 frames (one run of 8,000 kept 1,061, which is not explained yet), in the smallest
/// tree none. In bytes the slack is larger: the software
/// rasteriser keeps each data block of 1 MiB that its scene bins once needed, and a frame with many
/// events may need one more; the bound in bytes allows one such block.
constexpr long long kFlatBlocks = 256;
constexpr long long kFlatBytes = 1536 * 1024;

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
        std::size_t atThousand = 0;
        std::size_t atEnd = 0;
        long long blocksAtThousand = in_process::LiveHeapBlocks();
        long long blocksAtEnd = 0;
        int ran = 0;
        {
            in_process::Program program(folder.Root());
            const bool hasPad = program.AttachPad() >= 0;
            ASSERT_TRUE(program.Start()) << program.Err();
            platform::Window* window = program.Window();
            ASSERT_NE(window, nullptr);
            in_process::RandomPlayer player(20261229, window->GetClientRect().Width(),
                                            window->GetClientRect().Height());
            for (ran = 1; ran <= frames; ++ran) {
                player.Play(window, program.Pads());
                if (!program.Frame()) break;
                if (ran == 1000) {
                    atThousand = in_process::HeapInUse();
                    blocksAtThousand = in_process::LiveHeapBlocks();
                }
            }
            player.ReleaseAll(window);
            program.Frame();
            atEnd = in_process::HeapInUse();
            blocksAtEnd = in_process::LiveHeapBlocks();
            EXPECT_EQ(ran, frames + 1) << "the program quit in frame " << ran;
            EXPECT_TRUE(hasPad) << "no virtual pad";
            program.FlushLog();
            EXPECT_EQ(program.ErrorCount(), 0) << program.Err();
            EXPECT_EQ(program.Stop(), 0) << program.Err();
        }
        const long long growth = static_cast<long long>(atEnd) - static_cast<long long>(atThousand);
        const long long blocks = blocksAtEnd - blocksAtThousand;
        std::printf("%s: heap %zu bytes at frame 1000, %zu at frame %d (%+lld bytes, %+lld live blocks)\n",
                    subject.name, atThousand, atEnd, frames, growth, blocks);
        EXPECT_LT(growth, kFlatBytes) << atThousand << " bytes at frame 1000, " << atEnd << " at frame " << frames;
        if (in_process::CanCountLiveBlocks()) {
            EXPECT_LT(blocks, kFlatBlocks) << "live heap blocks";
        }
    }
}

}  // namespace
