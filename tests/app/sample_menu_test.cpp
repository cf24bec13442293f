// The sample's way through its menus in the real program, in a window of an X server, driven by keys
// alone as a player drives it: a first start opens full screen at 1024 x 768 on the main menu over its
// moving scene; a new game fades into the courtyard; Escape opens the in-game menu; saving into the
// first slot writes a save with a thumbnail; "Main menu" goes back to the menu's location; the load
// screen lists the save with its thumbnail, and loading it brings the courtyard back; quitting from
// the in-game menu ends with exit code 0 and nothing reported. With VORAK_SHOT_DIR set the pictures
// are kept there.
#include <algorithm>
#include <cmath>

#include "game/world/save_file.h"
#include "game/world/save_slot.h"
#include "xvfb_fixture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

/// The logo's gold: bright, red over green over blue by a wide margin.
bool Gold(const std::array<int, 3>& c) {
    return c[0] > 170 && c[0] > c[1] + 10 && c[1] > c[2] + 40;
}

/// The spread of the pixels' brightness over a rectangle: near 0 for a flat box, large for a picture.
double Spread(const Bmp& bmp, int x0, int y0, int x1, int y1) {
    double sum = 0;
    double squares = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto c = bmp.At(x, y);
            const double v = (c[0] + c[1] + c[2]) / 3.0;
            sum += v;
            squares += v * v;
            ++n;
        }
    }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

double Brightness(const Bmp& bmp) {
    const auto mean = bmp.Mean(0, 0, bmp.width, bmp.height);
    return (mean[0] + mean[1] + mean[2]) / 3.0;
}

class SampleMenuTest : public XvfbTest {
protected:
    void TearDown() override {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Bmp Shot(const std::string& name) { return TakeShot(kRun, "menu_" + name); }
    /// A screenshot once the location has faded in from its loading screen: taken again each second
    /// while the picture is still dark, for up to a minute (a loaded machine builds the location slowly).
    Bmp FadedInShot(const std::string& name) {
        Bmp shot = Shot(name);
        for (int i = 0; i < 60 && shot.fault.empty() && Brightness(shot) <= 30.0; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            shot = Shot(name);
        }
        return shot;
    }
    void Keys(std::initializer_list<const char*> keys, int pauseMs = 1000) {
        for (const char* key : keys) {
            Xdo(std::string("key ") + key);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    }

    static constexpr const char* kRun = "menu";
    pid_t m_pid = -1;
};

TEST_F(SampleMenuTest, APlayerStartsSavesGoesBackToTheMenuLoadsAndQuitsWithKeysAlone) {
    InstallSample();
    // A first start: no "prefs.dat", so the defaults hold, full screen at 1024 x 768.
    fs::remove(home.Path("play/prefs.dat"));
    const pid_t pid = m_pid = StartOnDisplay(kRun);
    const std::string window = WaitForWindow();
    ASSERT_NE(window, "") << ReadAll(home.Path("menu.err"));
    Focus(window);
    ASSERT_TRUE(WaitForOutput(kRun, kMenuLocationBuilt, 120)) << ReadAll(home.Path("menu.out"));

    // The main menu: the start prompt under the logo, then Return shows the buttons, which fade in
    // over five seconds; all of it inside the picture.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Keys({"Return"}, 6000);
    const Bmp menu = Shot("main");
    ASSERT_EQ(menu.fault, "");
    EXPECT_EQ(menu.width, kWidth);
    EXPECT_EQ(menu.height, kHeight);
    EXPECT_GT(menu.Count(0, 0, kWidth, kHeight / 5, Gold), 5000) << "the logo across the top";
    EXPECT_EQ(menu.Count(0, 0, kWidth, 2, Gold), 0) << "the logo whole, below the top edge";
    EXPECT_EQ(menu.Count(0, kHeight - 2, kWidth, kHeight, Gold), 0) << "nothing cut at the bottom edge";
    EXPECT_GT(Spread(menu, kWidth / 4, kHeight / 2, 3 * kWidth / 4, kHeight), 10.0) << "the scene behind the menu";

    // New game: the first button (no save yet); the courtyard comes behind the loading screen.
    ASSERT_TRUE(NewGameFromMenu(kRun)) << ReadAll(home.Path("menu.out"));
    const Bmp courtyard = FadedInShot("courtyard");
    ASSERT_EQ(courtyard.fault, "");
    EXPECT_GT(Brightness(courtyard), 30.0) << "faded in";
    EXPECT_LT(courtyard.Count(0, 0, kWidth, kHeight / 5, Gold), 500) << "no menu over the game";

    // Escape: the in-game menu over the darkened, held game, on "Resume".
    Keys({"Escape"});
    const Bmp ingame = Shot("ingame");
    ASSERT_EQ(ingame.fault, "");
    EXPECT_LT(Brightness(ingame), 0.8 * Brightness(courtyard)) << "the game darkened under the menu";

    // "Save game", then the first slot, which is free: the save is written with its thumbnail, and
    // every screen closes.
    Keys({"Down", "Return"});
    const Bmp saveScreen = Shot("save");
    Keys({"Return"}, 3000);
    const std::string file = home.Path("play/saves/velmora_01.sav");
    world::SaveSlot slot;
    ASSERT_TRUE(world::SaveFile::ReadHeader(nullptr, file.c_str(), slot)) << file;
    ASSERT_TRUE(slot.hasThumbnail);
    const auto thumbnail =
        world::SaveFile::ReadThumbnail(nullptr, file.c_str(), slot.thumbnailWidth, slot.thumbnailHeight);
    ASSERT_TRUE(thumbnail);
    std::set<std::uint32_t> colours(thumbnail->GetPixels().begin(), thumbnail->GetPixels().end());
    EXPECT_GT(colours.size(), 100u) << "the thumbnail is a picture of the courtyard";

    // Back to the main menu: "Main menu" of the in-game menu, "Yes" (the second answer); the menu's
    // location is built again and its start prompt shows.
    InGameMenuButton(4);
    Keys({"Return", "Right", "Return"});
    ASSERT_TRUE(WaitForCount(kRun, kMenuLocationBuilt, 2, 120)) << ReadAll(home.Path("menu.out"));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Return passes the prompt; the focus is on "Continue", which a save makes the first button; down
    // twice is "Load game".
    Keys({"Return", "Down", "Down", "Return"}, 1500);
    const Bmp load = Shot("load");
    ASSERT_EQ(load.fault, "");

    // Return loads the save: the screen fades to black and the courtyard is built again.
    Keys({"Return"});
    ASSERT_TRUE(WaitForCount(kRun, kFirstLocationAsked, 2, 120)) << ReadAll(home.Path("menu.out"));
    const Bmp loaded = FadedInShot("loaded");
    ASSERT_EQ(loaded.fault, "");
    EXPECT_GT(Brightness(loaded), 30.0) << "faded in";

    QuitFromPlay();
    const Ended ended = Wait(pid, kRun, 60);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.code, 0) << "an error reported anywhere makes it 1\n" << ended.err;
    EXPECT_EQ(ended.err, "");
    EXPECT_NE(ended.out.find("Regular shutdown completed."), std::string::npos);
    EXPECT_TRUE(CrashReports().empty());

    // The save screen lists the free first slot; the load screen lists the save, its thumbnail a
    // picture beside its label (upper left of the list, where the free slot's box is flat).
    ASSERT_EQ(saveScreen.fault, "");
    const int x0 = kWidth * 140 / 1024;
    const int y0 = kHeight * 150 / 768;
    const int x1 = kWidth * 260 / 1024;
    const int y1 = kHeight * 240 / 768;
    EXPECT_GT(Spread(load, x0, y0, x1, y1), 2.0 * Spread(saveScreen, x0, y0, x1, y1) + 5.0)
        << "the save's thumbnail on the load screen";
}

}  // namespace
