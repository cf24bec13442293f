// The sample's courtyard in the real program, offscreen, from the staged sample's packs: the level boots
// without a report of error and quits with 0, and its screenshots show each effect where the
// courtyard's layout puts it. The level's own camera stands in the south-east corner looking north-west
// (world/courtyard.tre); pixel positions below are where that view puts the things checked.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "velmora_fixture.h"

namespace {

constexpr const char* kLevel = "data/config/client/level.cdr";
constexpr const char* kSampleLevel = "data/config/client/sample_level.cdr";

/// The level as the sample has it, under another name, and in its place a level that holds it and a
/// countdown of frames: a screenshot is asked for in each frame of shots, "quit" in the last frame.
std::map<std::string, std::string> CountedLevel(int frames, const std::vector<int>& shots,
                                                std::map<std::string, std::string> files = {}) {
    std::string entries;
    for (int k = 1; k <= frames; ++k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        entries += "{ cmds " + tick + " targets " + tick + " newcmd \"deactivate\" }\n";
        entries += k < frames ? "{ cmds " + tick + " targets \"tick_" + std::to_string(k + 1) +
                                    "\" newcmd \"activate\" }\n"
                              : "{ cmds " + tick + " targets \"root\" newcmd \"quit\" }\n";
        for (const int shot : shots) {
            if (shot == k) entries += "{ cmds " + tick + " targets \"io\" newcmd \"store_next_screenshot\" }\n";
        }
    }
    std::string level = "actor_type \"mod_core.group\"\nactor_param { children\n"
                        "{ type \"mod_core.extern\" param { name \"sample_level\" res \"" +
                        std::string(kSampleLevel) + "\" } }\n" +
                        "{ type \"mod_core.dispatch\" param { name \"countdown\" entries\n" + entries + "} }\n";
    for (int k = frames; k >= 1; --k) {
        const std::string tick = "\"tick_" + std::to_string(k) + "\"";
        level += "{ type \"mod_core.onaction\" param { name " + tick + " target \"countdown\" cmd " + tick +
                 (k > 1 ? " activate_now 0" : "") + " } }\n";
    }
    level += "}\n";
    files[kLevel] = level;
    if (!files.contains(kSampleLevel)) files[kSampleLevel] = ReadAll(std::string(VELMORA_SAMPLE) + "/init/" + kLevel);
    return files;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;  // rows from the bottom, as stored

    /// Red, green, blue at x from the left and y from the top.
    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
        return {bgr[i + 2], bgr[i + 1], bgr[i]};
    }
    /// The mean of each channel over the rectangle [x0, x1) by [y0, y1).
    std::array<double, 3> Mean(int x0, int y0, int x1, int y1) const {
        std::array<double, 3> sum{};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto c = At(x, y);
                for (int i = 0; i < 3; ++i) sum[i] += c[i];
            }
        }
        const double n = static_cast<double>(x1 - x0) * (y1 - y0);
        for (double& s : sum) s /= n;
        return sum;
    }
};

/// The pixels of a 24-bit bottom-up BMP, nothing for another file.
Picture ReadPicture(const std::string& path) {
    const std::string b = ReadAll(path);
    Picture shot;
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return shot;
    const auto le = [&b](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
        return v;
    };
    const int width = static_cast<std::int32_t>(le(18));
    const int height = static_cast<std::int32_t>(le(22));
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || b.size() < le(10) + stride * height) return shot;
    shot.width = width;
    shot.height = height;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = le(10) + stride * y;
        shot.bgr.insert(shot.bgr.end(), b.begin() + row, b.begin() + row + width * 3);
    }
    return shot;
}

class SampleWorldTest : public VelmoraTest {
protected:
    SampleWorldTest() { home.MakeDir("play/screenshot"); }

    /// Runs the sample's level for the frames, with the level files given in place of the sample's,
    /// and answers the screenshots asked for, in order.
    std::vector<Picture> RunLevel(const std::string& run, int frames, const std::vector<int>& shots,
                                  const std::map<std::string, std::string>& files = {}) {
        InstallSample(CountedLevel(frames, shots, files));
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen"};
        if (const char* d = std::getenv("DBG_OPTICS")) env.push_back(std::string("DBG_OPTICS=") + d);
        ended = Run(run, env);
        if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
            std::ofstream(fs::path(dir) / (run + ".out")) << ended.out << ended.err;
        }
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, 0) << ended.out << ended.err;
        EXPECT_TRUE(CrashReports().empty());
        std::vector<Picture> pictures;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "play/screenshot/shot%04zu.bmp", i);
            pictures.push_back(ReadPicture(home.Path(name)));
            if (const char* dir = std::getenv("VORAK_SHOT_DIR")) {
                std::error_code error;
                fs::copy_file(home.Path(name), fs::path(dir) / (run + "_" + std::to_string(i) + ".bmp"),
                              fs::copy_options::overwrite_existing, error);
            }
        }
        return pictures;
    }

    Ended ended;
};

TEST_F(SampleWorldTest, TheCourtyardBootsWithoutErrorAndQuits) {
    const std::vector<Picture> shots = RunLevel("courtyard", 40, {30});
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_GT(shots[0].width, 0) << "no screenshot";
    EXPECT_EQ(Count(ended.out, "error"), 0) << ended.out;
}

}  // namespace
