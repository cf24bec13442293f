// Depth, stencil, blending, write masks and the alpha test, checked on read-back pixels against
// values worked out from the device's rules.
#include <algorithm>
#include <cmath>

#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

bool Compare(DWORD func, double a, double b) {
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return a < b;
        case D3DCMP_EQUAL: return a == b;
        case D3DCMP_LESSEQUAL: return a <= b;
        case D3DCMP_GREATER: return a > b;
        case D3DCMP_NOTEQUAL: return a != b;
        case D3DCMP_GREATEREQUAL: return a >= b;
        // The loops in this file run from D3DCMP_NEVER to D3DCMP_ALWAYS, so D3DCMP_ALWAYS is the
        // one value that ends up here.
        default: return true;
    }
}

using StateTest = GpuTest;

// For each function a blue strip lays down the stored depth, then three red rectangles test
// against it with a nearer, an equal and a farther depth. With D3DCMP_LESS, 0.25 turns red while
// 0.5 and 0.75 stay blue.
TEST_F(StateTest, DepthFunctionsCompareTheNewDepthWithTheStoredOne) {
    PlainStates();
    UseColourVertices();
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Depths that are exact in 24 bits, so that "equal" is really equal.
    const float stored = 0.5f;
    const float incoming[] = {0.25f, 0.5f, 0.75f};
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
        // The function under test in the last round is still set here. Without this line the strip
        // drawn after the D3DCMP_NEVER round would be rejected, and neither its colour nor its
        // depth would be stored.
        m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        DrawColourRect(-0.5f, -0.5f, 23.5f, 7.5f, Argb(0xFF, 0, 0, 0xFF), stored);
        m_device->SetRenderState(D3DRS_ZFUNC, func);
        for (int i = 0; i < 3; ++i) {
            // The rectangles lie side by side, columns 8i to 8i + 7, so each one meets the strip's
            // depth and not a depth written by its neighbour.
            DrawColourRect(i * 8 - 0.5f, -0.5f, i * 8 + 7.5f, 7.5f, Argb(0xFF, 0xFF, 0, 0), incoming[i]);
        }
        const std::vector<D3DCOLOR> pixels = ReadTarget();
        for (int i = 0; i < 3; ++i) {
            const bool pass = Compare(func, incoming[i], stored);
            EXPECT_EQ(pixels[3 * kWidth + i * 8 + 3], pass ? Argb(0xFF, 0xFF, 0, 0) : Argb(0xFF, 0, 0, 0xFF))
                << "function " << func << " depth " << incoming[i];
        }
    }
}

// Two separate checks share one frame: columns 0 to 7 show that a draw without depth writes leaves
// the cleared 1 in place, and columns 8 to 15 show the viewport's depth range at work.
TEST_F(StateTest, DepthWritesOffKeepTheStoredDepthAndTheViewportRangeScalesDepth) {
    PlainStates();
    UseColourVertices();
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // Red passes, as 0.25 < 1, and colours the pixels. Had it stored 0.25 as well, the green
    // rectangle at 0.75 would fail and red would remain.
    DrawColourRect(-0.5f, -0.5f, 7.5f, 7.5f, Argb(0xFF, 0xFF, 0, 0), 0.25f);
    // Writes must be on again before the blue rectangle, whose stored 0.25 is what the white one
    // has to fail against.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    // Nothing was written, so a farther rectangle still passes "less" against 1.
    DrawColourRect(-0.5f, -0.5f, 7.5f, 7.5f, Argb(0xFF, 0, 0xFF, 0), 0.75f);
    // Depth 0 in a viewport whose depth range starts at 0.5 lands at 0.5: behind the 0.25 written now.
    DrawColourRect(7.5f, -0.5f, 15.5f, 7.5f, Argb(0xFF, 0, 0, 0xFF), 0.25f);
    // The rectangle of the viewport is the whole target, so positions stay as they were and only
    // depth is remapped to 0.5 + z * 0.5. Unscaled, the white rectangle's 0 would be less than
    // 0.25 and would cover the blue.
    D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.5f, 1.0f};
    m_device->SetViewport(&viewport);
    DrawColourRect(7.5f, -0.5f, 15.5f, 7.5f, Argb(0xFF, 0xFF, 0xFF, 0xFF), 0.0f);
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    EXPECT_EQ(pixels[3 * kWidth + 3], Argb(0xFF, 0, 0xFF, 0));
    EXPECT_EQ(pixels[3 * kWidth + 11], Argb(0xFF, 0, 0, 0xFF));
}

// Models one operation on an 8-bit stencil value. The saturating pair stops at the ends (255 stays
// 255, 0 stays 0), while the plain pair wraps (255 becomes 0, 0 becomes 255). D3DSTENCILOP_KEEP
// takes the default.
int ApplyStencilOp(DWORD op, int value, int ref) {
    switch (op) {
        case D3DSTENCILOP_ZERO: return 0;
        case D3DSTENCILOP_REPLACE: return ref & 0xFF;
        case D3DSTENCILOP_INCRSAT: return std::min(value + 1, 255);
        case D3DSTENCILOP_DECRSAT: return std::max(value - 1, 0);
        // The complement of an int has its high bits set, so it is cut back to a byte: 5 becomes
        // 0xFA, which is 250.
        case D3DSTENCILOP_INVERT: return ~value & 0xFF;
        case D3DSTENCILOP_INCR: return (value + 1) & 0xFF;
        case D3DSTENCILOP_DECR: return (value - 1) & 0xFF;
        default: return value;
    }
}

/// Clockwise on screen: top left, top right, bottom right.
void ClockwiseTriangle(ColourVertex (&v)[3], float x0, float y0, float x1, float y1) {
    v[0] = {GpuTest::ClipX(x0), GpuTest::ClipY(y0), 0.5f, 0xFFFFFFFF};
    v[1] = {GpuTest::ClipX(x1), GpuTest::ClipY(y0), 0.5f, 0xFFFFFFFF};
    // With the bottom right as the third corner, the triangle fills the upper right half of its
    // box. The lower left half stays untouched, and the stencil test uses it as a control.
    v[2] = {GpuTest::ClipX(x1), GpuTest::ClipY(y1), 0.5f, 0xFFFFFFFF};
}

TEST_F(StateTest, TwoSidedStencilAppliesEveryOperationToItsOwnFaces) {
    // Clockwise faces take the first set, counter-clockwise ones the second; each operation is tried
    // as the pass, the fail and the depth-fail operation, from values that saturate and wrap.
    const WORD cw[] = {0, 1, 2};
    // Swapping the last two indices reverses the winding while the same three vertices, and so the
    // same pixels, are used.
    const WORD ccw[] = {0, 2, 1};
    // 0 and 255 are where the saturating and wrapping operations part; 5 is a value on which
    // neither limit acts.
    const int starts[] = {0, 5, 255};
    // 0x1A is 26, which no other operation yields from these starts, so a result of 26 can only
    // come from D3DSTENCILOP_REPLACE.
    const DWORD ref = 0x1A;
    for (DWORD op = D3DSTENCILOP_KEEP; op <= D3DSTENCILOP_DECR; ++op) {
        for (int start : starts) {
            for (int which = 0; which < 3; ++which) {
                m_device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1, DWORD(start));
                PlainStates();
                UseColourVertices();
                m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
                m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
                // The variable which picks the outcome being tested: 0 is pass, 1 is stencil fail,
                // 2 is depth fail. For 2 the stencil function passes and the depth function
                // rejects everything, which leads to the depth-fail operation.
                m_device->SetRenderState(D3DRS_ZFUNC, which == 2 ? D3DCMP_NEVER : D3DCMP_ALWAYS);
                m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
                m_device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
                m_device->SetRenderState(D3DRS_STENCILREF, ref);
                m_device->SetRenderState(D3DRS_STENCILMASK, 0xFF);
                m_device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
                // A stencil test that never passes leads to the fail operation, whatever the depth
                // function says.
                const DWORD func = which == 1 ? D3DCMP_NEVER : D3DCMP_ALWAYS;
                const D3DRENDERSTATETYPE front[] = {D3DRS_STENCILPASS, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL};
                const D3DRENDERSTATETYPE back[] = {D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFAIL,
                                                   D3DRS_CCW_STENCILZFAIL};
                // All six operations go back to D3DSTENCILOP_KEEP, so the one slot set below is
                // the only one that can change the buffer. An operation left over from an earlier
                // round could otherwise hide that the wrong slot was applied.
                for (int k = 0; k < 3; ++k) {
                    m_device->SetRenderState(front[k], D3DSTENCILOP_KEEP);
                    m_device->SetRenderState(back[k], D3DSTENCILOP_KEEP);
                }
                m_device->SetRenderState(D3DRS_STENCILFUNC, func);
                m_device->SetRenderState(D3DRS_CCW_STENCILFUNC, func);
                // The first set does the operation; the second inverts, so a mix-up of faces shows.
                m_device->SetRenderState(front[which], op);
                // From 5 this gives 250, which none of the other operations reaches from 5 (they
                // give 5, 0, 26, 6 or 4).
                m_device->SetRenderState(back[which], D3DSTENCILOP_INVERT);
                ColourVertex v[3];
                ClockwiseTriangle(v, -0.5f, -0.5f, 15.5f, 15.5f);
                m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, cw, D3DFMT_INDEX16, v, sizeof v[0]);
                // Moved 32 columns to the right, so the two triangles share no pixel and each
                // result comes from one face alone.
                ClockwiseTriangle(v, 31.5f, -0.5f, 47.5f, 15.5f);
                m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, ccw, D3DFMT_INDEX16, v, sizeof v[0]);
                m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
                const std::vector<int> stencil = ReadStencil();
                // Pixel (14, 2) lies inside each triangle's upper right half.
                EXPECT_EQ(stencil[2 * kWidth + 14], ApplyStencilOp(op, start, ref))
                    << "op " << op << " from " << start << " as operation " << which;
                EXPECT_EQ(stencil[2 * kWidth + 32 + 14], ApplyStencilOp(D3DSTENCILOP_INVERT, start, ref))
                    << "op " << op << " from " << start << " as operation " << which;
                // Pixel (2, 14) is in the lower left half of the first box, where no triangle
                // reaches, so it must still hold the cleared value.
                EXPECT_EQ(stencil[14 * kWidth + 2], start) << "outside both";
            }
        }
    }
}

// All three rectangles must leave the cleared 0x50 as it was, each for a different reason: the
// first two fail the stencil test, the third passes but its write is masked away.
TEST_F(StateTest, StencilReferenceAndMasksKeepToEightBits) {
    PlainStates();
    UseColourVertices();
    m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0x50);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
    // Replacing on a pass makes a wrongly passed test visible, since the reference would then
    // overwrite 0x50.
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // A reference of -1 is 255: "less" then never passes against any 8-bit value.
    m_device->SetRenderState(D3DRS_STENCILREF, 0xFFFFFFFFu);
    // Direct3D puts the reference on the left: 255 < 0x50 is false. If the reference were taken as
    // a signed -1, the test would pass and store 255.
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESS);
    DrawColourRect(-0.5f, -0.5f, 7.5f, 7.5f, 0);
    // The write mask keeps the high nibble; the read mask compares the low one only: 0x0 == 0x0.
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_device->SetRenderState(D3DRS_STENCILMASK, 0x0F);
    m_device->SetRenderState(D3DRS_STENCILREF, 0x3);
    DrawColourRect(7.5f, -0.5f, 15.5f, 7.5f, 0);
    m_device->SetRenderState(D3DRS_STENCILREF, 0xA0);
    // The test passes, as 0xA0 & 0x0F equals 0x50 & 0x0F. The stored value is then (0x50 & 0xF0) |
    // (0xA0 & 0x0F) = 0x50; a write without the mask would leave 0xA0.
    m_device->SetRenderState(D3DRS_STENCILWRITEMASK, 0x0F);
    DrawColourRect(15.5f, -0.5f, 23.5f, 7.5f, 0);
    m_device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    const std::vector<int> stencil = ReadStencil();
    EXPECT_EQ(stencil[3 * kWidth + 3], 0x50);
    EXPECT_EQ(stencil[3 * kWidth + 11], 0x50) << "0x50 & 0x0F is 0, not 3";
    EXPECT_EQ(stencil[3 * kWidth + 19], 0x50) << "0xA0 written through 0x0F leaves 0x50";
}

// Gives the blend factor for one channel, on values from 0 to 1 in the order red, green, blue,
// alpha. For channel 3 the colour factors yield the alpha itself, so the same function serves the
// alpha channel. The default is D3DBLEND_INVDESTCOLOR, the last value of the tested range.
double Factor(DWORD factor, const double s[4], const double d[4], int channel) {
    switch (factor) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 1;
        case D3DBLEND_SRCCOLOR: return s[channel];
        case D3DBLEND_INVSRCCOLOR: return 1 - s[channel];
        case D3DBLEND_SRCALPHA: return s[3];
        case D3DBLEND_INVSRCALPHA: return 1 - s[3];
        case D3DBLEND_DESTALPHA: return d[3];
        case D3DBLEND_INVDESTALPHA: return 1 - d[3];
        case D3DBLEND_DESTCOLOR: return d[channel];
        default: return 1 - d[channel];
    }
}

// Every pair of the ten factors gets a cell of its own, so all 100 blends are drawn first and read
// back once.
TEST_F(StateTest, BlendFactorsMixSourceAndDestinationIncludingDestinationAlpha) {
    PlainStates();
    UseColourVertices();
    const int source[4] = {200, 100, 40, 160};  // red, green, blue, alpha
    const int dest[4] = {60, 180, 250, 90};
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // 100 pairs in cells of 4 by 4 pixels: 16 across, 8 down would hold 128.
    struct Cell {
        DWORD src, dst;
        UINT x, y;
    };
    std::vector<Cell> cells;
    for (DWORD src = D3DBLEND_ZERO; src <= D3DBLEND_INVDESTCOLOR; ++src) {
        for (DWORD dst = D3DBLEND_ZERO; dst <= D3DBLEND_INVDESTCOLOR; ++dst) {
            const UINT index = UINT(cells.size());
            // Cells fill row by row: index 17 lands at (4, 4), and the last one, 99, at (12, 24).
            cells.push_back({src, dst, (index % 16) * 4, (index / 16) * 4});
        }
    }
    for (const Cell& c : cells) {
        const D3DRECT rect{LONG(c.x), LONG(c.y), LONG(c.x + 4), LONG(c.y + 4)};
        // Clearing just this cell sets its destination colour, alpha included, without touching
        // cells that are already blended.
        m_device->Clear(1, &rect, D3DCLEAR_TARGET, Argb(dest[3], dest[0], dest[1], dest[2]), 1, 0);
        m_device->SetRenderState(D3DRS_SRCBLEND, c.src);
        m_device->SetRenderState(D3DRS_DESTBLEND, c.dst);
        DrawColourRect(c.x - 0.5f, c.y - 0.5f, c.x + 3.5f, c.y + 3.5f,
                       Argb(source[3], source[0], source[1], source[2]));
    }
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    double s[4], d[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = source[i] / 255.0;
        d[i] = dest[i] / 255.0;
    }
    for (const Cell& c : cells) {
        // One pixel in from the cell's corner, away from its edges.
        const D3DCOLOR p = pixels[(c.y + 1) * kWidth + c.x + 1];
        // Unpacks the pixel into the same order as source and dest, so one channel index fits all
        // the arrays.
        const int got[4] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24)};
        for (int ch = 0; ch < 4; ++ch) {
            // Source alpha with its inverse gives red 200 * 160 / 255 + 60 * 95 / 255 = 147.8. One
            // with one gives 260, which the clamp brings down to 255, as an 8-bit target does.
            const double want =
                std::clamp(s[ch] * Factor(c.src, s, d, ch) + d[ch] * Factor(c.dst, s, d, ch), 0.0, 1.0) * 255.0;
            // A tolerance of 1 leaves room for how the 8-bit result is rounded.
            EXPECT_NEAR(got[ch], want, 1.0) << "source " << c.src << " dest " << c.dst << " channel " << ch;
        }
    }
}

TEST_F(StateTest, ColourWriteMasksKeepTheChannelsTheyLeaveOut) {
    PlainStates();
    UseColourVertices();
    // Bits 1, 2 and 4 stand for red, green and blue, and 8 for alpha: nothing, colour only, alpha
    // only, everything.
    const DWORD masks[] = {0x0, 0x7, 0x8, 0xF};
    for (int i = 0; i < 4; ++i) {
        const D3DRECT rect{i * 8, 0, i * 8 + 8, 8};
        // From the second round on, the previous round's mask is still set here. The second clear
        // runs under mask 0x0, so the alpha of 0x11 expected at column 11 also depends on Clear
        // ignoring the write mask.
        m_device->Clear(1, &rect, D3DCLEAR_TARGET, Argb(0x11, 0x22, 0x33, 0x44), 1, 0);
        m_device->SetRenderState(D3DRS_COLORWRITEENABLE, masks[i]);
        DrawColourRect(i * 8 - 0.5f, -0.5f, i * 8 + 7.5f, 7.5f, Argb(0xAA, 0xBB, 0xCC, 0xDD));
    }
    const std::vector<D3DCOLOR> pixels = ReadTarget();
    EXPECT_EQ(pixels[3 * kWidth + 3], Argb(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(pixels[3 * kWidth + 11], Argb(0x11, 0xBB, 0xCC, 0xDD));
    EXPECT_EQ(pixels[3 * kWidth + 19], Argb(0xAA, 0x22, 0x33, 0x44));
    EXPECT_EQ(pixels[3 * kWidth + 27], Argb(0xAA, 0xBB, 0xCC, 0xDD));
}

TEST_F(StateTest, AlphaTestComparesEightBitAlphaWithTheReference) {
    PlainStates();
    UseColourVertices();
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_device->SetRenderState(D3DRS_ALPHAREF, 128);
    // One below, equal to and one above the reference, so each pair of functions differs on at
    // least one of them.
    const int alphas[] = {127, 128, 129};
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        m_device->SetRenderState(D3DRS_ALPHAFUNC, func);
        for (int i = 0; i < 3; ++i)
            DrawColourRect(i * 4 - 0.5f, -0.5f, i * 4 + 3.5f, 3.5f, Argb(alphas[i], 0xFF, 0, 0));
        const std::vector<D3DCOLOR> pixels = ReadTarget();
        for (int i = 0; i < 3; ++i) {
            // The target was cleared to 0 and the rectangles are red, so a pixel that is not 0
            // means the fragment passed.
            EXPECT_EQ(pixels[kWidth + i * 4 + 1] != 0, Compare(func, alphas[i], 128))
                << "function " << func << " alpha " << alphas[i];
        }
    }
    // Off, everything passes whatever the function says.
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // The strictest case: a function that rejects everything and an alpha of 0. Rows 10 to 13 were
    // not drawn on since the last clear, so the red there can only come from this rectangle.
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
    DrawColourRect(-0.5f, 9.5f, 3.5f, 13.5f, Argb(0, 0xFF, 0, 0));
    EXPECT_NE(ReadTarget()[11 * kWidth + 1], 0u);
}

TEST_F(StateTest, CullModesRemoveClockwiseOrCounterClockwiseFacesAsSeenOnTheImage) {
    PlainStates();
    UseColourVertices();
    const WORD cw[] = {0, 1, 2};
    const WORD ccw[] = {0, 2, 1};
    const DWORD modes[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    for (DWORD mode : modes) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        m_device->SetRenderState(D3DRS_CULLMODE, mode);
        ColourVertex v[3];
        ClockwiseTriangle(v, -0.5f, -0.5f, 15.5f, 15.5f);
        m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, cw, D3DFMT_INDEX16, v, sizeof v[0]);
        ClockwiseTriangle(v, 31.5f, -0.5f, 47.5f, 15.5f);
        m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, ccw, D3DFMT_INDEX16, v, sizeof v[0]);
        const std::vector<D3DCOLOR> pixels = ReadTarget();
        // The clockwise triangle disappears only under D3DCULL_CW, and the other one, 32 columns
        // to the right, only under D3DCULL_CCW. With D3DCULL_NONE both must show.
        EXPECT_EQ(pixels[2 * kWidth + 14] != 0, mode != D3DCULL_CW) << mode;
        EXPECT_EQ(pixels[2 * kWidth + 46] != 0, mode != D3DCULL_CCW) << mode;
    }
}

}  // namespace
}  // namespace platform::gpu

namespace platform::gpu {
namespace {

TEST_F(StateTest, AStencilVolumeAndADestinationAlphaPassDarkenOnlyTheShadowedPixels) {
    PlainStates();
    UseColourVertices();
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1, 0);
    // The floor at depth 0.5.
    const D3DCOLOR floor = Argb(0xFF, 200, 100, 50);
    // Fills the whole target and stores the depth of 0.5 that the caps are tested against.
    DrawColourRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, floor, 0.5f);

    // Two volumes seen straight on: a clockwise front cap and a counter-clockwise back cap each. The
    // first reaches through the floor (0.3 to 0.7), the second lies wholly in front of it (0.1 to 0.3).
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
    m_device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    m_device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    // Front caps that pass the depth test add 1, back caps that pass take 1 away. The first volume
    // counts +1 only, as 0.7 lies behind the floor; the second counts +1 - 1 = 0. Since both
    // operations wrap, the order of the caps does not matter.
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    m_device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
    auto volume = [&](float x0, float x1, float nearZ, float farZ) {
        const float y0 = ClipY(3.5f), y1 = ClipY(19.5f), l = ClipX(x0), r = ClipX(x1);
        const ColourVertex v[8] = {{l, y0, nearZ, 0}, {r, y0, nearZ, 0}, {r, y1, nearZ, 0}, {l, y1, nearZ, 0},
                                   {l, y0, farZ, 0},  {r, y0, farZ, 0},  {r, y1, farZ, 0},  {l, y1, farZ, 0}};
        // Vertices 0 to 3 are the near cap and 4 to 7 the far one. The far cap's triangles list
        // their corners in reverse, which makes them counter-clockwise.
        const WORD caps[12] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
        ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 8, 4, caps, D3DFMT_INDEX16, v, sizeof v[0]),
                  D3D_OK);
    };
    volume(7.5f, 23.5f, 0.3f, 0.7f);
    volume(39.5f, 55.5f, 0.1f, 0.3f);

    // Where the stencil count is not 0, the destination alpha becomes the shadow's strength...
    m_device->SetRenderState(D3DRS_ZENABLE, 0);
    m_device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    m_device->SetRenderState(D3DRS_STENCILREF, 0);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // Only alpha is written, so the floor keeps its colours. Where the count is 0 its alpha stays
    // 0xFF.
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA);
    DrawColourRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, Argb(128, 0, 0, 0));
    // ...and one pass multiplies every colour by it.
    m_device->SetRenderState(D3DRS_STENCILENABLE, 0);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // The source counts for nothing and the destination is multiplied by its own alpha. Unshadowed
    // pixels have alpha 1 and keep their colour, which is why this pass needs no stencil.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA);
    DrawColourRect(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFFFFFFFF);

    const std::vector<D3DCOLOR> pixels = ReadTarget();
    const D3DCOLOR shadowed = Argb(128, 100, 50, 25);  // 200 * 128 / 255 = 100.4, and so on
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            // The first volume's box, columns 8 to 23 and rows 4 to 19. Columns 40 to 55, under
            // the second volume, must look like the bare floor.
            const bool inShadow = x >= 8 && x < 24 && y >= 4 && y < 20;
            EXPECT_EQ(pixels[y * kWidth + x], inShadow ? shadowed : floor) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace platform::gpu
