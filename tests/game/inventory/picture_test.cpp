// The ring display, the lock-pick and the symbol puzzle drawn through the interface renderer into a
// recording graphics driver: their quads are painted into pictures (inventory_ring.png, lockpick.png
// and symbol_puzzle.png in the working folder, for looking at) and their places checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/base/globals.h"
#include "game/focus/gui_picture_fixture.h"
#include "game/gui/hacking.h"
#include "game/gui/lockpick.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_render.h"
#include "platform/random.h"
#include "support/png_file.h"

namespace {

/// One drawn quad in display pixels, corners in paint order.
struct PixelQuad {
    // Paint order runs round the outline, so corner k and corner (k + 1) % 4 share an edge; the
    // fill in Write depends on that.
    float x[4], y[4];
    std::uint32_t argb;
    // The bounds take the least and greatest of all four corners, so they hold whichever corner
    // comes first and also for a turned quad, where they give the surrounding upright box.
    float Left() const { return *std::min_element(x, x + 4); }
    float Right() const { return *std::max_element(x, x + 4); }
    float Top() const { return *std::min_element(y, y + 4); }
    float Bottom() const { return *std::max_element(y, y + 4); }
    float Width() const { return Right() - Left(); }
};

// Fixture for the three picture tests. A test sets up its display, steps it, calls Drawn() to get
// the quads of one drawing in pixels, hands them to Write() for the picture and then checks the
// same list.
class PictureTest : public GuiPictureTest {
protected:
    PictureTest() { Make("mod_engobj_zantor.guirender", "name \"guirender\" gfxenv \"gfxenv\" state_world \"world\""); }
    // The lock is ended here for every test, also for those that never started one.
    ~PictureTest() override { gui::Lockpick_Done(); }

    // Returns the quads in the order they were drawn, so the first is the one furthest back.
    std::vector<PixelQuad> Drawn() {
        std::vector<PixelQuad> quads;
        const float w = static_cast<float>(gfx->screenWidth);
        const float h = static_cast<float>(gfx->screenHeight);
        ForEachDrawnQuad([&](const DrawnCorners& q) {
            PixelQuad quad{};
            for (int k = 0; k < 4; ++k) {
                // Each corner holds three floats, x first and y second, as fractions of the
                // display: an x of 0.5 on a 640-pixel-wide display becomes 320. The third float is
                // not used.
                quad.x[k] = q.pos[3 * k] * w;
                quad.y[k] = q.pos[3 * k + 1] * h;
            }
            // Only the first corner's colour is kept, so a quad is painted in one flat colour.
            quad.argb = q.colour[0];
            quads.push_back(quad);
        });
        return quads;
    }

    /// The quads filled with their colours over a dark blue picture, blended by their alpha.
    void Write(const char* file, const std::vector<PixelQuad>& quads) const {
        const int w = gfx->screenWidth, h = gfx->screenHeight;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 0);
        // Each pixel starts as (0, 0, 60, 255). The blending below touches only the first three
        // bytes, so the picture stays opaque.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 2] = 60, rgba[i + 3] = 255;
        for (const PixelQuad& q : quads) {
            const float alpha = static_cast<float>(q.argb >> 24) / 255.0f;
            // The casts keep the low eight bits after each shift, which puts red, green and blue
            // in the byte order of the picture.
            const std::uint8_t c[3] = {static_cast<std::uint8_t>(q.argb >> 16), static_cast<std::uint8_t>(q.argb >> 8),
                                       static_cast<std::uint8_t>(q.argb)};
            // The bounds are clamped to the display, so a quad reaching past an edge never writes
            // outside the buffer; the + 1 takes in the last, partly covered pixel.
            for (int y = std::max(0, static_cast<int>(q.Top())); y < std::min(h, static_cast<int>(q.Bottom()) + 1); ++y)
                for (int x = std::max(0, static_cast<int>(q.Left())); x < std::min(w, static_cast<int>(q.Right()) + 1);
                     ++x) {
                    // Inside the convex quad: on the same side of all four edges.
                    int sign = 0;
                    bool inside = true;
                    for (int k = 0; k < 4 && inside; ++k) {
                        const int n = (k + 1) % 4;
                        // The cross product of the edge with the line from its start to the
                        // pixel's centre; its sign tells the side. Zero, a centre exactly on the
                        // edge, counts for neither side, and both winding directions work.
                        const float cross = (q.x[n] - q.x[k]) * (static_cast<float>(y) + 0.5f - q.y[k]) -
                                            (q.y[n] - q.y[k]) * (static_cast<float>(x) + 0.5f - q.x[k]);
                        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
                        if (s != 0 && sign != 0 && s != sign) inside = false;
                        if (s != 0) sign = s;
                    }
                    if (!inside) continue;
                    std::uint8_t* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
                    // Moves the old value towards the new by alpha: white at alpha 0.5 over the
                    // blue 60 gives 60 + 195 * 0.5 = 157 after truncation.
                    for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] + (c[k] - p[k]) * alpha);
                }
        }
        WritePngFile(file, w, h, rgba);
    }

    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    v3d_CUtilPtr<GfxEnvActor> gfxActor;
};

TEST_F(PictureTest, TheRingShowsFiveBoxesLargestInTheMiddle) {
    for (const int id : {100501, 100502, 100503})
        Make("mod_engobj_zantor.inventoryitem",
             "id " + std::to_string(id) + " name_id 100800 legal_in \"\" mesh \"\" it_res \"\"");
    // The cast gives null for any other class, and the assertions below stop the test before the
    // pointer is used.
    auto* render =
        dynamic_cast<inventory::InventoryRender*>(Make("mod_engobj_zantor.inventoryrender", "name \"inv\"").Get());
    auto* inv = dynamic_cast<inventory::Inventory*>(
        Make("mod_engobj_zantor.inventory", "id 100600 items 100501 100502 100503").Get());
    ASSERT_NE(render, nullptr);
    ASSERT_NE(inv, nullptr);
    gui::GuiState().inputControl = true;
    render->SetInventory(inv);
    for (const int id : {100501, 100502, 100503}) inv->SetHasItem(id, true);
    inventory::InventoryRender::Open();
    Drawn();
    // Ten steps here and one below let 0.55 seconds pass; only the last drawing is measured, the
    // earlier lists are dropped.
    for (int f = 0; f < 10; ++f) render->Action(0.05f);
    Drawn();
    render->Action(0.05f);
    const std::vector<PixelQuad> quads = Drawn();
    Write("inventory_ring.png", quads);
    ASSERT_EQ(quads.size(), 5u) << "five visible slots; the hidden held entry draws nothing";
    std::vector<PixelQuad> boxes = quads;
    // Sorted from left to right, index 2 is the middle box, whatever order the boxes were drawn
    // in.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.Left() < b.Left(); });
    // Box sizes 0.06, 0.09, 0.12, 0.09, 0.06 of 640 canvas units on a 480-high display.
    EXPECT_NEAR(boxes[2].Width(), 76.8f, 0.5f);
    EXPECT_NEAR(boxes[1].Width(), 57.6f, 0.5f);
    EXPECT_NEAR(boxes[0].Width(), 38.4f, 0.5f);
    EXPECT_NEAR((boxes[2].Left() + boxes[2].Right()) / 2, 320.0f, 0.5f);
    EXPECT_EQ(boxes[2].argb, 0xFFFFFFFFu) << "an item's box";
    EXPECT_EQ(boxes[4].argb, 0xFFFFFFFFu) << "the third item to the right";
    EXPECT_EQ(boxes[0].argb, 0xFF595959u) << "a placeholder on the left is grey";
    // Half the display's height is 240, so the middle box is centred at 1.65 * 240 = 396 and ends
    // half its 76.8 size lower, at 434.4.
    EXPECT_NEAR(boxes[2].Bottom(), (1 + 0.65f) * 240 + 38.4f, 0.5f);
}

TEST_F(PictureTest, TheLockShowsFourWheelsOnItsPanel) {
    // Seeded before the lock starts, so that draws from the platform's random numbers repeat from
    // run to run.
    platform::SeedRandom(100200);
    gui::Lockpick_Start(0, 4, 4, 6);
    // The paint steps the lock with the renderer's last frame time.
    gui::GUIRender::Current()->Action(0.1f);
    for (int f = 0; f < 5; ++f) {
        Drawn();
        gui::GUIRender_Paint();
    }
    const std::vector<PixelQuad> quads = Drawn();
    Write("lockpick.png", quads);
    ASSERT_FALSE(quads.empty());
    const PixelQuad& panel = quads.front();
    EXPECT_NEAR(panel.Left(), 30.0f, 0.5f);
    EXPECT_NEAR(panel.Right(), 610.0f, 0.5f);
    // The panel's top is 380 units up from the bottom, while pixel rows count down from the top:
    // 480 - 380 = 100.
    EXPECT_NEAR(panel.Top(), 480.0f - 380.0f, 0.5f);
    // Each wheel's body: four 64-unit quarters about (128 (i + 1), 240).
    int bodies = 0;
    // A 64-pixel square turned by 45 degrees has an upright box about 90.5 wide, so the range
    // accepts a quarter at any angle and leaves out the 580-wide panel.
    for (const PixelQuad& q : quads)
        if (q.Width() > 60.0f && q.Width() < 100.0f) ++bodies;
    EXPECT_EQ(bodies, 16);
}

TEST_F(PictureTest, TheSymbolPuzzleShowsItsGridTimeBarAndCiphers) {
    auto* puzzle = dynamic_cast<gui::Hacking*>(Make("mod_engobj_zantor.hacking", "name \"hacking\"").Get());
    ASSERT_NE(puzzle, nullptr);
    platform::SeedRandom(100400);
    puzzle->params.fieldWidth = 6;
    puzzle->params.fieldHeight = 4;
    puzzle->call("t", nullptr, "show");
    Drawn();
    puzzle->Action(0.1f);
    const std::vector<PixelQuad> quads = Drawn();
    Write("symbol_puzzle.png", quads);
    // Time bar: 16 squares less the part of one used; grid lines; the glow; 3 layers per symbol.
    int squares = 0, cells = 0;
    for (const PixelQuad& q : quads) {
        // Squares of the bar and symbol layers are both 32 wide; the height at which they start
        // tells them apart.
        if (std::abs(q.Width() - 32.0f) < 0.5f && q.Top() > 35.0f && q.Top() < 37.0f) ++squares;
        if (std::abs(q.Width() - 32.0f) < 0.5f && q.Top() > 100.0f && q.Top() < 380.0f) ++cells;
    }
    EXPECT_EQ(squares, 16);
    int filled = 0;
    // The loops match the 6 by 4 field set above. A negative cell holds no symbol; a full grid of
    // 24 would give 72 layer quads.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) filled += puzzle->GetCell(c, r) >= 0 ? 1 : 0;
    EXPECT_EQ(cells, 3 * filled);
}

}  // namespace
