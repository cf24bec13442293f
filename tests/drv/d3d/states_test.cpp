/*
 * Checks how the engine turns its own render states into device calls: which call goes out, with
 * what value, in what order, and when none does. Tests run setters inside CallsOf and compare the
 * calls with an exact list, or read the test device's state through Dev(). Many expectations rest
 * on the shadow, the engine's copy of the last value set: a cached setter that finds its value
 * there sends nothing, so earlier steps decide what later ones may send. Device caps are changed
 * before Make builds the engine.
 */
#include "drv/d3d/d3d_fixture.h"

namespace {

using StatesTest = D3dFixture;

constexpr auto kKeep = v3d_DrvGfxStencilOp::Keep;

TEST_F(StatesTest, ARepeatedStateReachesTheDeviceOnce) {
    v3d_CDrvD3dGfxEng& e = Make();
    // Every setter with a shadow, called twice with the same values: only the first call may reach it.
    auto setAll = [&] {
        e.SetCullMode(v3d_DrvGfxCull::Clockwise);
        e.SetDepthFunc(v3d_DrvGfxCompare::LessEqual);
        e.SetDepthWrite(false);
        e.SetAlphaWrite(true);
        e.SetFillMode(v3d_DrvGfxFill::Line);
        e.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
        e.SetAlphaTest(v3d_DrvGfxCompare::Greater, 0.5f);
        e.SetStencil(0xFF, 1, v3d_DrvGfxCompare::Equal, v3d_DrvGfxCompare::Less, 0x0F, v3d_DrvGfxStencilOp::Zero,
                     v3d_DrvGfxStencilOp::IncrSat, v3d_DrvGfxStencilOp::Replace, v3d_DrvGfxStencilOp::Invert,
                     v3d_DrvGfxStencilOp::DecrWrap, v3d_DrvGfxStencilOp::IncrWrap);
        e.SetTexAddress(2, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat, v3d_DrvGfxAddress::Clamp);
        e.SetTexFilter(2, v3d_DrvGfxFilter::LinearMipLinear, v3d_DrvGfxFilter::Pick);
        e.SetFog(0.25f, {0.5f, 0.25f, 1.0f});
        e.SetClipPlane({0, 0, 1, -2});
        e.SetStageOp(1, D3DTOP_MODULATE);
        e.SetStageTexTransfFlags(1, D3DTTFF_COUNT2);
        e.SetLighting(false);
        e.SetVertexBlend(2);
        e.SetNormalizeNormals(true);
    };
    // Without this check the empty list below would also come from setters that never send
    // anything. It covers the batch as a whole, not each setter by itself.
    EXPECT_FALSE(CallsOf(setAll).empty());
    EXPECT_EQ(CallsOf(setAll), Calls{});
}

TEST_F(StatesTest, TwoCullModesOfOneValueMakeOneCall) {
    v3d_CDrvD3dGfxEng& e = Make();
    const Calls calls = CallsOf([&] {
        e.SetCullMode(v3d_DrvGfxCull::Clockwise);
        e.SetCullMode(v3d_DrvGfxCull::Clockwise);
        e.SetCullMode(v3d_DrvGfxCull::CounterClockwise);
        e.SetCullMode(v3d_DrvGfxCull::None);
        // Outside the table: stored, not sent; the next valid value then goes through.
        e.SetCullMode(static_cast<v3d_DrvGfxCull>(5));
        e.SetCullMode(v3d_DrvGfxCull::None);
    });
    // The repeated Clockwise is dropped. The last None is sent although the device already has it,
    // because the 5 has replaced None in the shadow and the comparison is with the shadow.
    EXPECT_EQ(calls, (Calls{RS(D3DRS_CULLMODE, D3DCULL_CW), RS(D3DRS_CULLMODE, D3DCULL_CCW),
                            RS(D3DRS_CULLMODE, D3DCULL_NONE), RS(D3DRS_CULLMODE, D3DCULL_NONE)}));
}

TEST_F(StatesTest, TablesTranslateEveryEngineValue) {
    v3d_CDrvD3dGfxEng& e = Make();
    // The device's numbers, in the order of the engine's values.
    const DWORD compare[] = {1, 3, 2, 4, 5, 7, 6, 8};
    // The device counts from 1 and swaps two pairs, so adding one is not enough: engine value 1
    // becomes 3 and 2 stays 2, then 5 becomes 7 and 6 stays 6.
    for (int f = 0; f < 8; ++f) {
        e.SetDepthFunc(static_cast<v3d_DrvGfxCompare>(f));
        EXPECT_EQ(Dev().renderStates[D3DRS_ZFUNC], compare[f]) << f;
    }
    const DWORD fill[] = {3, 2, 1};
    for (int m = 0; m < 3; ++m) {
        e.SetFillMode(static_cast<v3d_DrvGfxFill>(m));
        EXPECT_EQ(Dev().renderStates[D3DRS_FILLMODE], fill[m]) << m;
    }
    const DWORD stencilOp[] = {1, 2, 3, 6, 4, 5, 7, 8};
    for (int op = 0; op < 8; ++op) {
        const auto o = static_cast<v3d_DrvGfxStencilOp>(op);
        // Less is used rather than Always because Always with Keep switches the stencil off, and
        // for op 0, which is Keep, the operation would then not be sent.
        e.SetStencil(0, 0, v3d_DrvGfxCompare::Less, v3d_DrvGfxCompare::Less, 0, o, o, o, o, o, o);
        EXPECT_EQ(Dev().renderStates[D3DRS_STENCILPASS], stencilOp[op]) << op;
    }
    const DWORD blend[] = {1, 2, 5, 6, 3, 4, 7, 8, 9, 10};
    // The pair adds up to 9, so neither (zero, one) nor (one, zero), which have handling of their
    // own, comes up. Sources run from 2 to 9 and destinations from 7 down to 0, which covers all
    // ten values. For b = 2 the device gets blend[2] = 5 and blend[7] = 8.
    for (int b = 2; b < 10; ++b) {
        e.SetBlend(static_cast<v3d_DrvGfxBlend>(b), static_cast<v3d_DrvGfxBlend>(9 - b));
        EXPECT_EQ(Dev().renderStates[D3DRS_SRCBLEND], blend[b]) << b;
        EXPECT_EQ(Dev().renderStates[D3DRS_DESTBLEND], blend[9 - b]) << b;
    }
    const struct {
        v3d_DrvGfxFilter filter;
        DWORD minMag;
        DWORD mip;
    } filters[] = {
        {v3d_DrvGfxFilter::Pick, D3DTEXF_POINT, D3DTEXF_NONE},
        {v3d_DrvGfxFilter::Linear, D3DTEXF_LINEAR, D3DTEXF_NONE},
        {v3d_DrvGfxFilter::PickMipPick, D3DTEXF_POINT, D3DTEXF_POINT},
        {v3d_DrvGfxFilter::LinearMipPick, D3DTEXF_LINEAR, D3DTEXF_POINT},
        {v3d_DrvGfxFilter::PickMipLinear, D3DTEXF_POINT, D3DTEXF_LINEAR},
        {v3d_DrvGfxFilter::LinearMipLinear, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
        {v3d_DrvGfxFilter::AnisotropicMipLinear, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},
    };
    for (const auto& f : filters) {
        // One engine filter packs two choices that the device keeps apart: how to filter within a
        // mip level and how between levels. LinearMipPick becomes LINEAR for min and mag and POINT
        // for mip; a filter without a mip part gives NONE.
        e.SetTexFilter(3, f.filter, f.filter);
        EXPECT_EQ((Dev().samplerStates[{3, D3DSAMP_MINFILTER}]), f.minMag) << int(f.filter);
        EXPECT_EQ((Dev().samplerStates[{3, D3DSAMP_MAGFILTER}]), f.minMag) << int(f.filter);
        EXPECT_EQ((Dev().samplerStates[{3, D3DSAMP_MIPFILTER}]), f.mip) << int(f.filter);
    }
    // A filter outside the table changes nothing.
    EXPECT_EQ(CallsOf([&] { e.SetTexFilter(3, static_cast<v3d_DrvGfxFilter>(7), static_cast<v3d_DrvGfxFilter>(-1)); }),
              Calls{});
}

TEST_F(StatesTest, AddressingClampsOnlyForClampAndAsksForADevice) {
    v3d_CDrvD3dGfxEng& e = Make();
    const Calls calls = CallsOf([&] {
        // The value 7 is not Clamp and so becomes WRAP, like Repeat. The second call changes V
        // alone, so it adds only the fourth entry expected below: U and W match their shadows.
        e.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat, static_cast<v3d_DrvGfxAddress>(7));
        e.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, static_cast<v3d_DrvGfxAddress>(7));
        // Samplers outside the device's count are ignored.
        e.SetTexAddress(16, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp);
        e.SetTexAddress(-1, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp);
    });
    EXPECT_EQ(calls, (Calls{SS(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), SS(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
                            SS(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP), SS(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP)}));
}

TEST_F(StatesTest, ViewportsAreClampedIntoTheTarget) {
    v3d_CDrvD3dGfxEng& e = Make("", v3d_DrvGfxFlag::None, 100, 50);
    // Fractions of a 100 by 50 target. In the first case 0.9 to 1.2 is 90 to 120; it keeps its
    // width of 30 and moves left to 70. In the second, -1 to 1 is 200 wide and is cut to 100.
    // Equal edges give no width or height, which is raised to one pixel each way.
    const struct {
        float l, t, r, b;
        DWORD x, y, w, h;
    } cases[] = {
        {0.9f, 0, 1.2f, 1, 70, 0, 30, 50},  // pushed back inside
        {-1, -1, 1, 1, 0, 0, 100, 50},      // the whole target
        {0.25f, 0.5f, 0.75f, 1, 25, 25, 50, 25},
        {0.5f, 0.5f, 0.5f, 0.5f, 50, 25, 1, 1},  // never empty
        {0, 0, 3, 3, 0, 0, 100, 50},
    };
    for (const auto& c : cases) {
        e.SetViewport(c.l, c.t, c.r, c.b);
        const D3DVIEWPORT9& v = Dev().viewport;
        EXPECT_EQ(v.X, c.x);
        EXPECT_EQ(v.Y, c.y);
        EXPECT_EQ(v.Width, c.w);
        EXPECT_EQ(v.Height, c.h);
    }
    e.SetDepthRange(0.25f, 0.5f);
    EXPECT_EQ(Dev().viewport.MinZ, 0.25f);
    EXPECT_EQ(Dev().viewport.MaxZ, 0.5f);
    // Without a target size, viewports are not changed.
    e.EndTarget();
    // SetViewport takes fractions, and after EndTarget there is no size to multiply them by.
    EXPECT_EQ(CallsOf([&] { e.SetViewport(0, 0, 1, 1); }), Calls{});
}

TEST_F(StatesTest, ZeroOneBlendWritesOnlyAlphaWhenAlphaIsWritten) {
    v3d_CDrvD3dGfxEng& e = Make();
    e.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::InvSrcAlpha);
    e.SetAlphaWrite(true);
    // Factors (zero, one) leave the target's colour as it is, so the engine masks colour off
    // instead of blending. In the mask, 1, 2 and 4 are red, green and blue and 8 is alpha, which
    // makes 0x8 alpha alone.
    EXPECT_EQ(CallsOf([&] { e.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One); }),
              Calls{RS(D3DRS_COLORWRITEENABLE, 0x8)});
    // Blending and its factors stay as they were.
    EXPECT_EQ(Dev().renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(Dev().renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    // Only the alpha bit goes: 0x8 becomes 0. Going back to 0x7 would let a pass that is meant to
    // leave colour alone write it.
    e.SetAlphaWrite(false);
    EXPECT_EQ(Dev().renderStates[D3DRS_COLORWRITEENABLE], 0u) << "a pass writing alpha alone never writes colour";
    EXPECT_EQ(CallsOf([&] { e.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One); }), Calls{});
    // The next blend turns colour on again: (one, zero) is no blending and every channel but alpha.
    EXPECT_EQ(CallsOf([&] { e.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero); }),
              (Calls{RS(D3DRS_COLORWRITEENABLE, 0x7), RS(D3DRS_ALPHABLENDENABLE, 0)}));
}

TEST_F(StatesTest, AlphaWriteKeepsTheMaskShadowSoThatBlendSendsWhatIsNeeded) {
    v3d_CDrvD3dGfxEng& e = Make();
    e.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);  // mask 0x7
    // SetBlend and SetAlphaWrite both write this one mask, so both must keep its shadow current.
    // Here 0x7 | 0x8 = 0xF; with the shadow left at 0x7 the blend below would send 0xF a second
    // time.
    EXPECT_EQ(CallsOf([&] { e.SetAlphaWrite(true); }), Calls{RS(D3DRS_COLORWRITEENABLE, 0xF)});
    // With alpha writes now on, a (one, zero) blend wants 0xF, which the device already holds.
    EXPECT_EQ(CallsOf([&] { e.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero); }), Calls{});
    EXPECT_EQ(CallsOf([&] { e.SetAlphaWrite(false); }), Calls{RS(D3DRS_COLORWRITEENABLE, 0x7)});
    EXPECT_EQ(CallsOf([&] { e.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero); }), Calls{});
}

TEST_F(StatesTest, ZeroOneIsAnOrdinaryBlendWithoutColourWriteMasks) {
    // Clears every bit, the one for colour write masks included, before Make builds the engine.
    // Zero times the source plus one times the target then has to be done as real blending, which
    // leaves the same colour.
    d3d->caps.PrimitiveMiscCaps = 0;
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(
        CallsOf([&] { e.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One); }),
        (Calls{RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_SRCBLEND, D3DBLEND_ZERO), RS(D3DRS_DESTBLEND, D3DBLEND_ONE)}));
}

TEST_F(StatesTest, AlphaTestSwitchesOnForTheFirstFunctionAndSendsEveryReference) {
    v3d_CDrvD3dGfxEng& e = Make();
    // After the re-issue the test is off on the device, so the first comparing function switches it on.
    EXPECT_EQ(CallsOf([&] { e.SetAlphaTest(v3d_DrvGfxCompare::LessEqual, 0.5f); }),
              (Calls{RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL), RS(D3DRS_ALPHAREF, 128)}));
    // Always passes every pixel, so the test is switched off and neither function nor reference is
    // sent. References are scaled to 0..255: 0.5 x 255 = 127.5 gives 128 and 0.2 x 255 gives 51.
    EXPECT_EQ(CallsOf([&] { e.SetAlphaTest(v3d_DrvGfxCompare::Always, 0.9f); }), Calls{RS(D3DRS_ALPHATESTENABLE, 0)});
    EXPECT_EQ(CallsOf([&] { e.SetAlphaTest(v3d_DrvGfxCompare::Always, 0.1f); }), Calls{});
    EXPECT_EQ(CallsOf([&] { e.SetAlphaTest(v3d_DrvGfxCompare::LessEqual, 0.5f); }),
              (Calls{RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL), RS(D3DRS_ALPHAREF, 128)}));
    // "equal" compares with its own reference; "never" compares with none.
    EXPECT_EQ(CallsOf([&] { e.SetAlphaTest(v3d_DrvGfxCompare::Equal, 0.2f); }),
              (Calls{RS(D3DRS_ALPHAFUNC, D3DCMP_EQUAL), RS(D3DRS_ALPHAREF, 51)}));
    // Never rejects every pixel whatever the reference, so 0.7 is not sent. The test is already
    // on, which is why no enable call is expected either.
    EXPECT_EQ(CallsOf([&] { e.SetAlphaTest(v3d_DrvGfxCompare::Never, 0.7f); }),
              Calls{RS(D3DRS_ALPHAFUNC, D3DCMP_NEVER)});
}

TEST_F(StatesTest, TheAlphakeyWorkaroundScalesReferencesBy253) {
    v3d_CDrvD3dGfxEng& e = Make("alphakey_workaround 1");
    e.SetAlphaTest(v3d_DrvGfxCompare::Greater, 0.5f);
    EXPECT_EQ(Dev().renderStates[D3DRS_ALPHAREF], 127u);  // 253 x 0.5 = 126.5, rounded away from zero
}

TEST_F(StatesTest, EqualFrontAndBackStencilUsesOneSide) {
    v3d_CDrvD3dGfxEng& e = Make();
    using C = v3d_DrvGfxCompare;
    using O = v3d_DrvGfxStencilOp;
    // Different sides: two-sided on, then the back side and the front side.
    EXPECT_EQ(CallsOf([&] {
                  // Argument order: read mask, reference, front and back function, write mask,
                  // then fail, depth fail and pass for the front and the same three for the back.
                  // The sides differ only in depth fail, and that is enough for two-sided mode.
                  // IncrWrap and DecrWrap are the device's INCR and DECR; its INCRSAT and DECRSAT
                  // are the clamping ones.
                  e.SetStencil(0xFF, 3, C::Always, C::Always, 0xF0, O::Keep, O::IncrWrap, O::Keep, O::Keep, O::DecrWrap,
                               O::Keep);
              }),
              (Calls{RS(D3DRS_TWOSIDEDSTENCILMODE, 1), RS(D3DRS_STENCILENABLE, 1),
                     RS(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS), RS(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP),
                     RS(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_DECR), RS(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP),
                     RS(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), RS(D3DRS_STENCILREF, 3), RS(D3DRS_STENCILMASK, 0xFF),
                     RS(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP), RS(D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR),
                     RS(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP), RS(D3DRS_STENCILWRITEMASK, 0xF0)}));
    // Equal sides: two-sided off and only the front states that changed.
    EXPECT_EQ(CallsOf([&] {
                  // Against the state left above, the function goes from ALWAYS to EQUAL and depth
                  // fail from INCR to KEEP. Reference 3, both masks, fail and pass are unchanged
                  // and so not sent; neither are the back states, which the device does not use
                  // with two-sided mode off.
                  e.SetStencil(0xFF, 3, C::Equal, C::Equal, 0xF0, O::Keep, O::Keep, O::Keep, O::Keep, O::Keep, O::Keep);
              }),
              (Calls{RS(D3DRS_TWOSIDEDSTENCILMODE, 0), RS(D3DRS_STENCILFUNC, D3DCMP_EQUAL),
                     RS(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP)}));
}

TEST_F(StatesTest, StencilAlwaysWithKeepIsOffWhateverTheBackSays) {
    v3d_CDrvD3dGfxEng& e = Make();
    using C = v3d_DrvGfxCompare;
    using O = v3d_DrvGfxStencilOp;
    e.SetStencil(1, 1, C::Less, C::Less, 1, O::Zero, O::Zero, O::Zero, O::Zero, O::Zero, O::Zero);
    const Calls off = CallsOf(
        [&] { e.SetStencil(7, 7, C::Always, C::Never, 7, kKeep, kKeep, kKeep, O::Invert, O::Invert, O::Invert); });
    // Two-sided mode is still switched on because the sides differ, but Always with Keep on the
    // front settles the rest: the new reference, the masks and the back's Invert are not sent.
    EXPECT_EQ(off, (Calls{RS(D3DRS_TWOSIDEDSTENCILMODE, 1), RS(D3DRS_STENCILENABLE, 0)}));
}

TEST_F(StatesTest, TwoSidedStencilNeedsTheDeviceCap) {
    d3d->caps.StencilCaps = 0;
    v3d_CDrvD3dGfxEng& e = Make();
    using C = v3d_DrvGfxCompare;
    using O = v3d_DrvGfxStencilOp;
    const Calls calls = CallsOf(
        [&] { e.SetStencil(0, 0, C::Less, C::Greater, 0, O::Zero, O::Zero, O::Zero, O::Keep, O::Keep, O::Keep); });
    // Less against Greater would call for two-sided mode on a device with the cap. Without it
    // neither the mode nor the back function may go out, and the engine's own cap flags do not
    // offer it.
    EXPECT_EQ(world.Count(RS(D3DRS_TWOSIDEDSTENCILMODE, 1)), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), RS(D3DRS_CCW_STENCILFUNC, D3DCMP_GREATER)), 0);
    EXPECT_EQ(e.GetCapFlags() & v3d_DrvGfxCap::TwoSidedStencil, v3d_DrvGfxCap::None);
}

TEST_F(StatesTest, ClearResetsItsStatesAndClearsWhatItIsAskedFor) {
    v3d_CDrvD3dGfxEng& e = Make();
    e.SetAlphaWrite(true);
    e.SetDepthWrite(false);
    e.SetBlend(v3d_DrvGfxBlend::SrcAlpha, v3d_DrvGfxBlend::One);
    const Calls calls = CallsOf([&] { e.Clear({1.0f, 0.5f, 0.0f, 0.25f}, 1.0f, 0); });
    // Clear 7 is target 1 + depth 2 + stencil 4. The colour is in ARGB order with channels scaled
    // by 255 and rounded: 0.25 gives 64 (40), 1 gives ff and 0.5 gives 128 (80).
    const Calls expected{"Viewport 0 0 320 200",          "Viewport 0 0 320 200",        RS(D3DRS_ZWRITEENABLE, 1),
                         RS(D3DRS_COLORWRITEENABLE, 0x7), RS(D3DRS_ALPHABLENDENABLE, 0), "Clear 7 40ff8000 1 0"};
    EXPECT_EQ(calls, expected);
    // -1024 in the first colour component, the depth or the stencil leaves that part out. Flags 6
    // are depth and stencil, 1 is colour alone, 5 is colour and stencil, so a depth of -2000
    // counts as left out as well. The unused stencil still travels as a DWORD: 2^32 - 1024 =
    // 4294966272.
    const struct {
        v3d_CUtilVec4<float> colour;
        float depth;
        int stencil;
        const char* call;
    } cases[] = {
        {{-1024, 0, 0, 0}, 1, 0, "Clear 6 00000000 1 0"},
        {{0, 0, 1, 1}, -1024, -1024, "Clear 1 ff0000ff -1024 4294966272"},
        {{2, 0, 0, 1}, -2000, 5, "Clear 5 fffe0000 -2000 5"},  // 510 keeps its low 8 bits
    };
    for (const auto& c : cases) {
        const Calls one = CallsOf([&] { e.Clear(c.colour, c.depth, c.stencil); });
        ASSERT_FALSE(one.empty());
        EXPECT_EQ(one.back(), c.call);
    }
    // With all three parts left out, viewport or state calls may still be made, so only entries
    // that start with "Clear" are counted.
    const Calls none = CallsOf([&] { e.Clear({-1024, 0, 0, 0}, -1024, -1024); });
    EXPECT_EQ(std::count_if(none.begin(), none.end(), [](const std::string& s) { return s.starts_with("Clear"); }), 0);
}

TEST_F(StatesTest, FogFollowsItsFlagsAndClearFogRemovesIt) {
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(CallsOf([&] {
                  e.SetFog(0.5f, {1, 0, 0});
              }),
              (Calls{RS(D3DRS_FOGENABLE, 1), RS(D3DRS_FOGTABLEMODE, D3DFOG_EXP),
                     RS(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(0.5f)), RS(D3DRS_FOGCOLOR, 0xFFFF0000u)}));
    EXPECT_EQ(CallsOf([&] { e.SetFog(0.5f, {1, 0, 0}); }), Calls{});
    EXPECT_EQ(CallsOf([&] { e.EnableFog(false); }), Calls{RS(D3DRS_FOGENABLE, 0)});
    // Suppressed fog takes new parameters without being switched on.
    EXPECT_EQ(CallsOf([&] {
                  // The enable state is missing because fog is still suppressed, and the colour
                  // because it has not changed. The mode goes out with the new density even though
                  // it is the same.
                  e.SetFog(0.25f, {1, 0, 0});
              }),
              (Calls{RS(D3DRS_FOGTABLEMODE, D3DFOG_EXP), RS(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(0.25f))}));
    EXPECT_EQ(CallsOf([&] { e.EnableFog(true); }), Calls{RS(D3DRS_FOGENABLE, 1)});
    EXPECT_EQ(CallsOf([&] { e.ClearFog(); }), Calls{RS(D3DRS_FOGENABLE, 0)});
    EXPECT_EQ(CallsOf([&] { e.ClearFog(); }), Calls{});
    // Fog is on only when it has parameters and is not suppressed. After ClearFog it has none, so
    // lifting the suppression sends 0, even though the device already has 0.
    EXPECT_EQ(CallsOf([&] { e.EnableFog(true); }), Calls{RS(D3DRS_FOGENABLE, 0)}) << "cleared fog stays off";
}

TEST_F(StatesTest, ProjectionsTurnYOverAndMapDepthToZeroOne) {
    v3d_CDrvD3dGfxEng& e = Make();
    // Rows of an engine matrix m, column vectors: the device gets the transpose of m with row 1
    // negated and row 2 replaced by (row 2 + row 3) / 2.
    v3d_CUtilMat4x4<float> m{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    e.SetTransf(v3d_DrvGfxTransf::Projection, 0, m);
    const D3DMATRIX& p = e.GetTransforms().projection;
    // Engine row 1, (5, 6, 7, 8), becomes column 1 negated. Column 2 is the mean of rows 2 and 3:
    // (9 + 13) / 2 = 11, (10 + 14) / 2 = 12 and so on.
    const float expected[4][4] = {{1, -5, 11, 13}, {2, -6, 12, 14}, {3, -7, 13, 15}, {4, -8, 14, 16}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(p.m[r][c], expected[r][c]) << r << "," << c;
    // A point at engine depth -1 lands on device depth 0, one at +1 on 1, and y turns over.
    v3d_CUtilMat4x4<float> id = v3d_CUtilMat4x4<float>::Identity();
    e.SetTransf(v3d_DrvGfxTransf::Projection, 0, id);
    const D3DMATRIX& q = e.GetTransforms().projection;
    auto apply = [&](float x, float y, float z) {
        const float v[4] = {x, y, z, 1};
        float out[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) out[c] += v[r] * q.m[r][c];
        return std::array<float, 3>{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    };
    EXPECT_EQ(apply(0.5f, 0.25f, -1), (std::array<float, 3>{0.5f, -0.25f, 0}));
    EXPECT_EQ(apply(0, 0, 1), (std::array<float, 3>{0, 0, 1}));
}

TEST_F(StatesTest, TransformsOutsideTheirIndicesAreIgnored) {
    v3d_CDrvD3dGfxEng& e = Make();
    const v3d_CUtilMat4x4<float> m{{2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1}};
    // A copy, unlike after further down: with two references the comparisons could hold an object
    // against itself.
    const v3d_CDrvD3dTransforms before = e.GetTransforms();
    e.SetTransf(v3d_DrvGfxTransf::TexCoord, e.GetStageCount(), m);
    e.SetTransf(v3d_DrvGfxTransf::TexCoord, -1, m);
    e.SetTransf(v3d_DrvGfxTransf::World, 255, m);
    e.SetTransf(v3d_DrvGfxTransf::World, -1, m);
    e.SetTransf(static_cast<v3d_DrvGfxTransf>(9), 0, m);
    const v3d_CDrvD3dTransforms& after = e.GetTransforms();
    EXPECT_EQ(std::memcmp(&before.palette, &after.palette, sizeof before.palette), 0);
    for (int i = 0; i < e.GetStageCount(); ++i)
        EXPECT_EQ(std::memcmp(&before.texMatrices[i], &after.texMatrices[i], sizeof(D3DMATRIX)), 0);
    // In range: bone 254 is the last entry; its translation lands in the device's last row.
    e.SetTransf(v3d_DrvGfxTransf::World, 254, m);
    EXPECT_EQ(e.GetBoneMatrix(254).m[3][0], 1);
    EXPECT_EQ(e.GetBoneMatrix(254).m[3][2], 3);
    EXPECT_EQ(e.GetTransforms().paletteCount, 256);
    // Bones never set, and 255 and above, are the identity.
    for (int bone : {0, 255, 300}) {
        EXPECT_EQ(e.GetBoneMatrix(bone).m[0][0], 1) << bone;
        EXPECT_EQ(e.GetBoneMatrix(bone).m[3][0], 0) << bone;
    }
}

TEST_F(StatesTest, TheClipPlaneSwitchesClippingOnAndOffOnce) {
    v3d_CDrvD3dGfxEng& e = Make();
    // The first number of "ClipPlane 0 0 1 0 -2" is the plane's index, the rest its coefficients.
    // While clipping is on, a new plane sends just itself; an all-zero plane means no clipping, so
    // only the switch is sent.
    EXPECT_EQ(CallsOf([&] {
                  e.SetClipPlane({0, 1, 0, -2});
              }),
              (Calls{RS(D3DRS_CLIPPLANEENABLE, 1), "ClipPlane 0 0 1 0 -2"}));
    EXPECT_EQ(CallsOf([&] { e.SetClipPlane({0, 1, 0, -3}); }), Calls{"ClipPlane 0 0 1 0 -3"});
    EXPECT_EQ(CallsOf([&] { e.SetClipPlane({0, 1, 0, -3}); }), Calls{});
    EXPECT_EQ(CallsOf([&] { e.SetClipPlane({0, 0, 0, 0}); }), Calls{RS(D3DRS_CLIPPLANEENABLE, 0)});
}

TEST_F(StatesTest, DepthTestHasNoShadowAndDepthBiasIsOnlyKept) {
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(CallsOf([&] {
                  e.SetDepthTest(true);
                  e.SetDepthTest(true);
                  e.SetDepthBias(4);
              }),
              (Calls{RS(D3DRS_ZENABLE, 1), RS(D3DRS_ZENABLE, 1)}));
    EXPECT_EQ(e.GetRenderShadow().depthBias, 4);
}

TEST_F(StatesTest, VertexBlendingStaysBelowTheDeviceMatrices) {
    v3d_CDrvD3dGfxEng& e = Make();  // 3 matrices
    // With n weights the device blends n + 1 matrices, so three matrices allow two weights. The 3
    // is ignored and leaves no trace; the 0 then takes the device from 2WEIGHTS to off.
    EXPECT_EQ(CallsOf([&] {
                  e.SetVertexBlend(2);
                  e.SetVertexBlend(3);
                  e.SetVertexBlend(0);
              }),
              (Calls{RS(D3DRS_VERTEXBLEND, D3DVBF_2WEIGHTS), RS(D3DRS_VERTEXBLEND, D3DVBF_DISABLE)}));
}

TEST_F(StatesTest, WithoutADeviceSettersOnlyKeepTheirShadows) {
    // Declared before the engine, and so destroyed after it, because the setup passes the context
    // as a plain pointer.
    v3d_CUtilPtr<PlainCtx> plain = new PlainCtx;
    v3d_CDrvD3dGfxEng::Setup setup;
    setup.handler = rec.Handler();
    setup.ctx = plain.Get();
    v3d_CUtilPtr<v3d_CDrvD3dGfxEng> e = new v3d_CDrvD3dGfxEng(setup);
    EXPECT_EQ(rec.LastCode(), "drv_imp/directx/drv_d3d.wrong_context");
    EXPECT_EQ(e->GetDevice(), nullptr);
    e->SetCullMode(v3d_DrvGfxCull::Clockwise);
    e->SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::One);
    e->Clear({0, 0, 0, 0}, 1, 0);
    e->SetViewport(0, 0, 1, 1);
    e->SetStageOp(0, 1);
    e->SetLights(std::span<const v3d_CDrvGfxLight>{});
    e->EndRender();
    e->UpdateClientSize(0);
    // Clockwise is kept as 1: this setter records its value even without a device, whereas
    // SetBlend leaves its shadow at the unset value.
    EXPECT_EQ(e->GetRenderShadow().cull, 1);
    EXPECT_EQ(e->GetRenderShadow().blendEnable, kDrvD3dUnset) << "blend does nothing at all without a device";
    EXPECT_FALSE(e->SetMode(0, v3d_DrvGfxFlag::None, 640, 480, 32, 0, 0));
    EXPECT_TRUE(world.log.empty());
}

}  // namespace
