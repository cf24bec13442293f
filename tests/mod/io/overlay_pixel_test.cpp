// The information overlay on the real driver over an offscreen window: what the painter draws, as
// pixels of a screenshot file, and the graphics actor's counters of what it drew. Skipped only where
// no device can be made at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drv/d3d/gfx_eng.h"
#include "drv/d3d/module.h"
#include "drv/d3d/process.h"
#include "drv/winctx/module.h"
#include "mod/io/ctx.h"
#include "mod/io/gfx_eng.h"
#include "mod/io/info_msg.h"
#include "mod/io/overlay_fixture.h"
#include "platform/clock.h"
#include "platform/event_inject.h"
#include "platform/temp_dir.h"
#include "util/os/break_signal.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 64;
/// Layout: 16-pixel cells (each font pixel two by two), 4 pixels from the right and from the bottom.
constexpr int kCell = 16;
constexpr int kOffs = 4;

constexpr v3d_UtilMsgDef kFailed{"test/overlay.failed", "Disk [1] failed."};

void IgnoreAbort(v3d_CUtilMsgHandler*, const char*) {}

/// A 24-bit bottom-up bitmap file read into rows from the top, pixels as red, green, blue.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool Read(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(file), {}};
        auto u32 = [&b](std::size_t at) {
            return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                   std::uint32_t(b[at + 3]) << 24;
        };
        if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 24) return false;
        const std::size_t offset = u32(10);
        width = int(u32(18));
        height = int(u32(22));
        const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
        if (b.size() < offset + stride * std::size_t(height)) return false;
        rgb.resize(std::size_t(width) * std::size_t(height) * 3);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = &b[offset + stride * std::size_t(height - 1 - y)];
            for (int x = 0; x < width; ++x) {
                std::uint8_t* out = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
                out[0] = row[x * 3 + 2];
                out[1] = row[x * 3 + 1];
                out[2] = row[x * 3];
            }
        }
        return true;
    }
    const std::uint8_t* At(int x, int y) const {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
};

/// The box around the pixels that pass the test; empty (count 0) when none does.
struct Box {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

template <class Pred>
Box Find(const Shot& shot, Pred pred) {
    Box box;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            if (!pred(p[0], p[1], p[2])) continue;
            ++box.count;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

class OverlayPixelTest : public OverlayTest {
protected:
    OverlayPixelTest() {
        platform::inject::UseHeadlessVideo();
        v3d_UtilInstallBreakSignals();
        v3d_DrvD3dResetProcess();
        v3d_DrvD3dSetAbort(IgnoreAbort);
        platform::SetCalendarSource([] { return platform::CalendarTime{2026, 4, 18, 17, 5, 9, 250, 6}; });
        disp->Admit(rec.Handler(), "shell", "drv_winctx", v3d_DrvWinCtxEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "drv_d3d", v3d_DrvD3dEntry, nullptr);
        std::filesystem::remove_all(dir);
        Config("context { type \"drv_winctx.ctx\" param { screenshot_filepattern \"" + (dir / "shot##.bmp").string() +
               "\" } }\n"
               "gfx { type \"drv_d3d.gfxmgr\" param { } device \"\" width " +
               std::to_string(kWidth) + " height " + std::to_string(kHeight) +
               " depth 32 frequency 0 reportinfo 0 fullscreen 0 quality 0 singlebuffer 0 software 0 synch 0 "
               "noextensions 0 nostencil 0 nobatchobj 0 reportfullscr 0 }\n"
               "info { gfxbase 0 gfxstat 1 }\n"
               "layout { offs_x_pix 4.0 offs_y_pix 4.0 char_size_x_pix 16.0 char_size_y_pix 16.0 }\n"
               "msg { show 1 limit 4 alsoinfo 0 }\n");
        ctx = MakeAs<v3d_CModIoCtx>("mod_io.ctx",
                                    "name \"ctx\" src_actor \"\" src_cmd \"\" extconfig_actor \"config\" "
                                    "extconfig_entry_param \"context\"",
                                    "ctx");
        MakeOverlay("ctx");
        msg = Make("mod_io.infomsg",
                   "name \"msg\" infocollect \"info\" extconfig_actor \"config\" extconfig_entry_info \"msg.show\" "
                   "extconfig_entry_limit \"msg.limit\" extconfig_entry_alsoinfo \"msg.alsoinfo\"",
                   "msg");
        engine = dynamic_cast<v3d_CDrvD3dGfxEng*>(dynamic_cast<v3d_CModIoGfxEng&>(*gfxeng).GetEngine());
        ctx->Action(0);
    }
    ~OverlayPixelTest() override {
        if (engine) engine->Shutdown();
        engine = nullptr;
        paint = gfxenv = gfxeng = msg = nullptr;
        if (ctx && ctx->GetDriver()) ctx->GetDriver()->Done();
        ctx = nullptr;
        platform::SetCalendarSource(nullptr);
        v3d_DrvD3dSetAbort(nullptr);
        v3d_DrvD3dResetProcess();
    }
    bool HasDevice() const { return engine && engine->GetDevice() != nullptr; }
    /// One frame: a black target, the overlay, presented.
    void Frame() {
        engine->UpdateClientSize(0);
        engine->Clear({0, 0, 0, 1}, 1, 0);
        paint->call("t", nullptr, "paint");
        gfxeng->call("t", nullptr, "end_render");
        ctx->Action(0);
    }

    // A folder of this run alone: suites of other checkouts may run beside this one.
    const TempDir temp;
    const std::filesystem::path dir = temp.Root();
    v3d_CUtilPtr<v3d_CModIoCtx> ctx;
    v3d_FrmActorPtr msg;
    v3d_CUtilPtr<v3d_CDrvD3dGfxEng> engine;
};

#define DEVICE_OR_SKIP() \
    if (!HasDevice()) GTEST_SKIP() << "no device can be made here"

TEST_F(OverlayPixelTest, ALoggedErrorIsARedRightAlignedLineAboveTheGreenOne) {
    DEVICE_OR_SKIP();
    const int errorsBefore = rec.ErrorCount();
    rec.Handler()->Error(v3d_CUtilMsg(kFailed, "t", 3));
    msg->call("t", nullptr, "update");
    const std::string line = "2026-04-18T17:05:09,250 E Disk 3 failed.";
    ASSERT_EQ(Text().View(), "#r" + line + "\n");
    Text().Append("#gOK\n");
    Frame();
    EXPECT_EQ(Text().View(), "");
    gfxeng->call("t", nullptr, "store_next_screenshot");

    Shot shot;
    ASSERT_TRUE(shot.Read(dir / "shot00.bmp"));
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    const Box red = Find(shot, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
    const Box green = Find(shot, [](int r, int g, int b) { return g > 200 && r < 60 && b < 60; });
    const Box other = Find(shot, [](int r, int g, int b) {
        return (r > 60 || g > 60 || b > 60) && !(r > 200 && g < 60 && b < 60) && !(g > 200 && r < 60 && b < 60);
    });
    ASSERT_GT(red.count, 0);
    ASSERT_GT(green.count, 0);
    EXPECT_EQ(other.count, 0) << "nothing but the two colours on black";

    // The lower line "OK" fills the cells of the two rows of pixels above the bottom offset; the error
    // line the row of cells above it. Glyphs are 5 by 7 font pixels one font pixel in from the left of
    // their 8 by 8 cell, here two screen pixels each.
    const int right = kWidth - kOffs;
    const int bottom = kHeight - kOffs;
    const int length = int(line.size());
    EXPECT_EQ(green.y0, bottom - kCell);
    EXPECT_EQ(green.y1, bottom - kCell + 13);
    EXPECT_EQ(green.x0, right - 2 * kCell + 2) << "O starts one font pixel into its cell";
    EXPECT_EQ(green.x1, right - kCell + 11) << "K ends at the sixth font pixel of the last cell";
    EXPECT_EQ(red.y0, bottom - 2 * kCell);
    EXPECT_EQ(red.y1, bottom - 2 * kCell + 13);
    EXPECT_EQ(red.x0, right - length * kCell + 2) << "the line is right-aligned";
    // The last character is ".", lit in font columns 2 and 3 of its cell.
    EXPECT_EQ(red.x1, right - kCell + 7);
    EXPECT_EQ(rec.ErrorCount(), errorsBefore + 1) << "only the error reported here";
}

TEST_F(OverlayPixelTest, UpdateInfoPrintsTheCountersOfWhatWasDrawnAndZeroesThem) {
    DEVICE_OR_SKIP();
    Text().Append("#gOK\nABC\n");
    Frame();
    gfxeng->call("t", nullptr, "update_info");
    const std::string first(Text().View());
    Text().Reset();
    gfxeng->call("t", nullptr, "update_info");
    const std::string second(Text().View());
    // Five cells: 20 vertices and 10 triangles in one draw.
    EXPECT_NE(first.find(" vtx=20/"), std::string::npos) << first;
    EXPECT_NE(first.find(" prim=10/"), std::string::npos) << first;
    EXPECT_EQ(second, " tot/costly  bat=0/0 vtx=0/0 prim=0/0 pck=0/0 buf=0/0\n");
}

}  // namespace
