// The smallest tree that draws, booted by the real program from its level package: the graphics
// actors, the factories, the engine state with its local image and view port, a scene of a lit box
// over a floor loaded from a tree file, a mode animating the box and a camera placed by the tree.
// The model file and the textures are made at test time; the run stores a screenshot and quits.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "screenshot.h"
#include "smallest_tree.h"
#include "velmora_fixture.h"

namespace {

/// Frames counted by a chain of ticks, each waking the next: the screenshot is asked for in frame
/// shotFrame and "quit" in frame frames; extra routes are dispatch entry bodies sent in the frame of their number.
std::string Countdown(int frames, int shotFrame, const std::multimap<int, std::string>& extra) {
    std::string entries;
    for (int k = 1; k <= frames; ++k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        entries += "{ cmds " + tick + " targets " + tick + " newcmd \"deactivate\" }\n";
        if (k < frames) {
            entries += "{ cmds " + tick + " targets \"tick_" + std::to_string(k + 1) + "\" newcmd \"activate\" }\n";
        } else {
            entries += "{ cmds " + tick + " targets \"root\" newcmd \"quit\" }\n";
        }
        if (k == shotFrame) entries += "{ cmds " + tick + " targets \"gfxeng\" newcmd \"store_next_screenshot\" }\n";
        const auto [from, to] = extra.equal_range(k);
        for (auto it = from; it != to; ++it) entries += "{ cmds " + tick + " " + it->second + " }\n";
    }
    std::string out = "{ type \"mod_core.dispatch\" param { name \"countdown\" entries\n" + entries + "} }\n";
    // A tick woken by the one listed after it runs in the next frame.
    for (int k = frames; k >= 1; --k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        out += "{ type \"mod_core.onaction\" param { name " + tick + " target \"countdown\" cmd " + tick +
               (k > 1 ? " activate_now 0" : "") + " } }\n";
    }
    return out;
}

std::string SmallestTree(int frames, int shotFrame, const std::multimap<int, std::string>& extra = {}) {
    return smallest_tree::SmallestTreeRoot(Countdown(frames, shotFrame, extra));
}

class SmallestTreeTest : public VelmoraTest {
protected:
    SmallestTreeTest() { home.MakeDir("play/screenshot"); }

    /// Runs the tree from its level package and answers the screenshot of the frame asked for.
    Shot RunTree(const std::string& run, int frames, int shotFrame, const std::multimap<int, std::string>& extra = {}) {
        const auto files = smallest_tree::PackFiles(SmallestTree(frames, shotFrame, extra));
        EXPECT_FALSE(files.at("s/a.smr").empty()) << "the model file could not be built";
        WritePack("init.pak", files);
        const Ended ended = Run(run, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, 0) << ended.out << ended.err;
        EXPECT_TRUE(CrashReports().empty());
        return ReadShot(home.Path("play/screenshot/shot0000.bmp"));
    }
};

TEST_F(SmallestTreeTest, AStateChangeShowsInTheFrameItIsMadeIn) {
    // The screenshot holds the frame presented last, the one before it is asked for: the box is
    // switched off in frame 4, after the state has advanced its clocks, and on again in frame 5, whose
    // request stores frame 4. A change that waited for the next clock step would still show the box.
    const Shot shot = RunTree("change", 8, 5,
                              {{4, "targets \"boxpos\" newcmd \"set_pos_enable_off\""},
                               {5, "targets \"boxpos\" newcmd \"set_pos_enable_on\""}});
    ASSERT_GT(shot.width, 0) << "no screenshot";
    int boxPixels = 0;
    int floorPixels = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const auto c = shot.At(x, y);
            boxPixels += c[0] > c[2] ? 1 : 0;
            floorPixels += c[2] > c[0] ? 1 : 0;
        }
    }
    EXPECT_EQ(boxPixels, 0);
    EXPECT_GT(floorPixels, shot.width * shot.height / 4);
}

TEST_F(SmallestTreeTest, BootsFromThePackWithNoErrorAndPaintsTheLitBoxOverTheFloor) {
    const Shot shot = RunTree("smallest", 8, 5);
    ASSERT_GT(shot.width, 0) << "no screenshot";
    if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
        fs::copy_file(home.Path("play/screenshot/shot0000.bmp"), fs::path(dir) / "smalltree.bmp",
                      fs::copy_options::overwrite_existing);
    }
    // The program's own configuration: 720 by 480.
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 480);
    // The box at the centre, in its texture's hue; its glow alone gives a red of 0.2 * 230 = 46, so
    // above 60 the lamp reaches it.
    const auto centre = shot.At(shot.width / 2, shot.height / 2);
    EXPECT_GT(centre[0], 60) << centre[0] << " " << centre[1] << " " << centre[2];
    EXPECT_GT(centre[0], centre[1]);
    EXPECT_GT(centre[1], centre[2]);
    // The floor below it: blue over red; the clear colour above the horizon.
    const auto below = shot.At(shot.width / 2, shot.height * 15 / 16);
    EXPECT_GT(below[2], below[0]) << below[0] << " " << below[1] << " " << below[2];
    EXPECT_GT(below[2], 20);
    const auto above = shot.At(shot.width / 2, shot.height / 16);
    EXPECT_EQ(above, (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
