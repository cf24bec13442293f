#include "drv/winctx/screenshot.h"

#include <set>
#include <string>
#include <vector>

#include "drv/support/window_fixture.h"
#include "platform/temp_dir.h"

namespace {

// A frame of 3 by 2 pixels, rows from the top, and its bitmap file worked out by hand: 54 header bytes,
// then rows of 3 x 3 = 9 bytes padded to 12, the bottom row first, each pixel blue, green, red.
const std::vector<std::uint8_t> kFrame = {
    255, 0,   0,   255, 0, 255, 0, 255, 0,  0,  255, 255,  // red, green, blue
    255, 255, 255, 255, 0, 0,   0, 255, 10, 20, 30,  255,  // white, black, (10, 20, 30)
};
const std::vector<std::uint8_t> kFile = {
    'B', 'M', 78,  0, 0,   0, 0,   0,  0,  0, 54, 0, 0, 0,                                  // file header
    40,  0,   0,   0, 3,   0, 0,   0,  2,  0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,  // info header
    0,   0,   0,   0, 0,   0, 0,   0,  0,  0, 0,  0, 0, 0, 0,  0,                           // resolution, colours
    255, 255, 255, 0, 0,   0, 30,  20, 10, 0, 0,  0,                                        // bottom row
    0,   0,   255, 0, 255, 0, 255, 0,  0,  0, 0,  0,                                        // top row
};

TEST(ScreenshotFileTest, AFrameBecomesABottomUpBitmapWithPaddedRows) {
    EXPECT_EQ(v3d_DrvWinCtxBitmapFile(3, 2, kFrame), kFile);
    EXPECT_TRUE(v3d_DrvWinCtxBitmapFile(3, 3, kFrame).empty()) << "too few pixels";
    EXPECT_TRUE(v3d_DrvWinCtxBitmapFile(0, 2, kFrame).empty());
}

TEST(ScreenshotFileTest, NamesCountPastTakenFilesInTheFirstRunOfHashes) {
    const auto numbered = [](const char* prefix, int from, int to, const char* suffix, int width) {
        std::set<std::string> names;
        for (int i = from; i < to; ++i) {
            std::string digits = std::to_string(i);
            digits.insert(0, static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0');
            names.insert(prefix + digits + suffix);
        }
        return names;
    };
    const struct {
        const char* pattern;
        int counter;
        std::set<std::string> taken;
        const char* name;
        int counterAfter;
    } cases[] = {
        {"shot.bmp", 4, {"shot.bmp"}, "shot.bmp", 4},
        {"a##b##.bmp", 0, {}, "a00b##.bmp", 0},
        {"a##b##.bmp", 0, {"a00b##.bmp"}, "a01b##.bmp", 1},
        {"s##.bmp", 0, numbered("s", 0, 100, ".bmp", 2), "s100.bmp", 100},
        {"screenshot/shot####.bmp", 0, numbered("screenshot/shot", 0, 5, ".bmp", 4), "screenshot/shot0005.bmp", 5},
        {"screenshot/shot####.bmp", 2, numbered("screenshot/shot", 0, 2, ".bmp", 4), "screenshot/shot0002.bmp", 2},
    };
    for (const auto& c : cases) {
        int counter = c.counter;
        const v3d_CUtilStr name = v3d_DrvWinCtxScreenshotName(
            c.pattern, counter, [&](const v3d_CUtilStr& n) { return c.taken.count(std::string(n.View())) != 0; });
        EXPECT_EQ(name, c.name) << c.pattern;
        EXPECT_EQ(counter, c.counterAfter) << c.pattern;
    }
}

class ScreenshotTest : public WindowFixture {
protected:
    void Configure(const std::string& extra) {
        InitCtx("screenshot_filepattern \"" + dir.Path("shots/s##.bmp") + "\" " + extra);
    }

    TempDir dir;
};

TEST_F(ScreenshotTest, StoringWritesTheLastPresentedFrameUnderTheNextFreeNumber) {
    Configure("");
    platform::Window* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    window->KeepPresentedFrame(3, 2, kFrame, 12, false);
    ctx->StoreScreenshotIfDue();
    EXPECT_FALSE(dir.List().count("shots")) << "automatic screenshots are off";
    ctx->StoreScreenshot();
    ctx->StoreScreenshot();
    EXPECT_EQ(dir.List("shots"), (std::set<std::string>{"s00.bmp", "s01.bmp"}));
    const std::string file = dir.ReadFile("shots/s01.bmp");
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.end()), kFile);
    EXPECT_EQ(ctx->GetScreenshotCounter(), 1);
    ASSERT_FALSE(rec.infos.empty());
    EXPECT_EQ(rec.infos.back().msg.m_Code, "drv_imp/win/drv_winctx.screenshot");
    EXPECT_EQ(rec.infos.back().msg.GetArg(0), dir.Path("shots/s01.bmp"));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ScreenshotTest, AutomaticScreenshotsFollowEachPresentAndNeedAFrame) {
    Configure("auto_screenshot 1");
    platform::Window* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ctx->StoreScreenshotIfDue();
    EXPECT_EQ(rec.infos.back().msg.m_Code, "drv_imp/win/drv_winctx.screenshot");
    EXPECT_FALSE(dir.List().count("shots")) << "nothing presented, nothing stored";
    window->KeepPresentedFrame(3, 2, kFrame, 12, false);
    ctx->StoreScreenshotIfDue();
    EXPECT_EQ(dir.List("shots"), (std::set<std::string>{"s00.bmp"}));
}

}  // namespace
