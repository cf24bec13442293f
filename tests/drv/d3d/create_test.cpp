/*
 * Builds the Direct3D 9 engine on the device double under varied caps, modes and settings, and
 * checks what is decided during construction. A test usually changes the double first and then
 * calls Make, because the engine makes its choices in its constructor. The results are read from
 * the engine's getters, the creation parameters in d3d->created, the messages in rec and the
 * recorded aborts. Within a test the messages pile up over several Make calls, while the engine is
 * replaced. One death test stands outside the fixture, whose abort only records and lets
 * construction run on.
 */
#include "drv/d3d/d3d_fixture.h"

#include <algorithm>

namespace {

using CreateTest = D3dFixture;

// Code and formatted text must match in the same entry, so the right text under another code does
// not count; an empty record gives false. The record also holds messages of earlier engines of the
// test, so a match does not tell which Make logged it.
bool HasInfo(const MsgRecorder& rec, std::string_view code, std::string_view text) {
    return std::any_of(rec.infos.begin(), rec.infos.end(),
                       [&](const MsgRecorder::Entry& e) { return e.msg.m_Code == code && e.msg.FormatText() == text; });
}

// Version 2.0 is expected to give 16 samplers, 1.4 gives 6, 1.1 and 1.3 give 4, and 1.0 gives 3,
// the texture count set in its row. The stages follow the blend stage cap up to 8: a cap of 12
// gives 8, a cap of 2 gives 2.
TEST_F(CreateTest, SamplersFollowThePixelShaderVersionAndStagesStopAtEight) {
    const struct {
        DWORD ps;
        DWORD maxTextures;
        DWORD stages;
        int samplers;
        int stageCount;
    } cases[] = {
        {D3DPS_VERSION(2, 0), 8, 12, 16, 8}, {D3DPS_VERSION(1, 4), 8, 8, 6, 8}, {D3DPS_VERSION(1, 1), 8, 4, 4, 4},
        {D3DPS_VERSION(1, 3), 8, 4, 4, 4},   {D3DPS_VERSION(1, 0), 3, 2, 3, 2},
    };
    for (const auto& c : cases) {
        d3d->caps.PixelShaderVersion = c.ps;
        d3d->caps.MaxSimultaneousTextures = c.maxTextures;
        d3d->caps.MaxTextureBlendStages = c.stages;
        v3d_CDrvD3dGfxEng& e = Make();
        EXPECT_EQ(e.GetSamplerCount(), c.samplers) << std::hex << c.ps;
        EXPECT_EQ(e.GetStageCount(), c.stageCount) << std::hex << c.ps;
    }
    // The 3 and the 2 come from the table's last row, so a change of that row needs a change of
    // this text.
    EXPECT_TRUE(HasInfo(rec, "drv_imp/directx/drv_d3d.vertexshader", "gfx: Direct3D: 3 SamplerCt and 2 TexCoordCt."));
}

// Version 0 stops the engine before it tries to create a device, so the double has no attempt on
// record. The constructor comes back here only because RecordAbort returns, which is why the
// engine can still be asked for its device.
TEST_F(CreateTest, WithoutPixelShadersNoDeviceIsMadeAndTheProcessWouldEnd) {
    d3d->caps.PixelShaderVersion = 0;
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(e.GetDevice(), nullptr);
    EXPECT_EQ(Aborts(), std::vector<std::string>{kDrvD3dNoDevice});
    EXPECT_TRUE(d3d->created.empty());
}

TEST_F(CreateTest, AFailedCreationIsTriedOnceMoreAt1024By768) {
    // The double fails this many creations. Failed attempts are recorded in created as well, so
    // one failure leaves two entries: the requested 800 by 600 with multisampling, then the retry
    // without it and with refresh rate 0.
    d3d->failCreates = 1;
    v3d_CDrvD3dGfxEng& e = Make("", v3d_DrvGfxFlag::Fullscreen, 800, 600, 4);
    ASSERT_NE(e.GetDevice(), nullptr);
    ASSERT_EQ(d3d->created.size(), 2u);
    EXPECT_EQ(d3d->created[0].BackBufferWidth, 800u);
    EXPECT_EQ(d3d->created[0].MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);
    EXPECT_EQ(d3d->created[1].BackBufferWidth, 1024u);
    EXPECT_EQ(d3d->created[1].BackBufferHeight, 768u);
    EXPECT_EQ(d3d->created[1].MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(d3d->created[1].FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(e.GetColorBits(), 32);
    EXPECT_EQ(rec.LastCode(), "drv_imp/directx/drv_d3d.dxerror.8876086a") << "the failed call is reported";
    EXPECT_TRUE(Aborts().empty());
    // Now the first attempt and the retry both fail. A third attempt would succeed and leave no
    // abort, so the single entry shows that the engine gives up after two.
    d3d->failCreates = 2;
    Make();
    EXPECT_EQ(Aborts(), std::vector<std::string>{kDrvD3dNoDevice});
}

TEST_F(CreateTest, NoModeEndsTheProcessBeforeAnyWindowIsMade) {
    d3d->modes.clear();
    v3d_CDrvD3dGfxEng& e = Make();
    // The whole list is compared, so the missing device must not add a second abort after the one
    // for the modes.
    EXPECT_EQ(Aborts(), std::vector<std::string>{kDrvD3dNoModes});
    EXPECT_EQ(rec.LastCode(), "drv/imp/directx/drv_d3d_eng.no_adapter_found");
    EXPECT_EQ(e.GetDevice(), nullptr);
    EXPECT_TRUE(ctx->calls.empty());
}

TEST_F(CreateTest, WithoutADeviceObjectTheDriverSaysSoAndEnds) {
    // Replaces the maker set in SetUp. The double itself stays alive through the fixture's own
    // reference, which TearDown releases.
    v3d_DrvD3dSetObjectMaker([] { return static_cast<IDirect3D9*>(nullptr); });
    Make();
    ASSERT_FALSE(rec.errors.empty());
    EXPECT_EQ(rec.errors.front().msg.m_Code, "drv_imp/directx/drv_d3d.created3d.");
    EXPECT_EQ(Aborts(), std::vector<std::string>{kDrvD3dNoModes});
}

// The fixture is not used, since its SetUp would install RecordAbort and the process would not
// end. In the threadsafe style the child process runs the test binary anew, so nothing left by
// earlier tests reaches it.
TEST(CreateDeathTest, AnEngineWithoutADeviceEndsTheProcessWithCode1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto makeWithout = [] {
        v3d_DrvD3dSetObjectMaker([] { return static_cast<IDirect3D9*>(nullptr); });
        v3d_CUtilPtr<FakeCtx> ctx = new FakeCtx;
        v3d_CDrvD3dGfxEng::Setup setup;
        setup.ctx = ctx.Get();
        MsgRecorder rec;
        setup.handler = rec.Handler();
        v3d_CUtilPtr<v3d_CDrvD3dGfxEng> eng = new v3d_CDrvD3dGfxEng(setup);
    };
    // The child must exit with code 1 and write the text to stderr; a lambda that simply returns
    // fails the test.
    EXPECT_EXIT(makeWithout(), ::testing::ExitedWithCode(1), "Aborting");
}

TEST_F(CreateTest, TextureExtentLimitsComeFromTheCapsAndTheSettings) {
    d3d->caps.MaxTextureWidth = 2048;
    d3d->caps.MaxTextureHeight = 0;
    d3d->caps.MaxVolumeExtent = 300;
    v3d_CDrvD3dGfxEng& e = Make("min_lb_tex_width 2 min_lb_vol_tex_ext 1");
    const v3d_CDrvD3dDeviceInfo& i = e.GetDeviceInfo();
    // The limits are base 2 logarithms, rounded down: 2048 is 2 to the power 11, and 300 lies
    // between 256 and 512 and gives 8. The height cap of 0 is expected to give 8 too, not 0.
    EXPECT_EQ(i.maxLbWidth, 11);
    EXPECT_EQ(i.maxLbHeight, 8);
    EXPECT_EQ(i.maxLbVolume, 8);
    EXPECT_EQ(i.minLbWidth, 2);
    EXPECT_EQ(i.minLbHeight, 0);
    EXPECT_EQ(i.minLbVolume, 1);
    EXPECT_EQ(i.maxVertexCount, 0x1000000);
}

TEST_F(CreateTest, FullScreenTakesTheArgumentsOrTheDisplayModeAndAWindowItsClientSize) {
    // Only the width is missing, yet the given height of 600 is dropped as well: both sizes come
    // from the display mode.
    v3d_CDrvD3dGfxEng& full = Make("", v3d_DrvGfxFlag::Fullscreen, 0, 600);
    EXPECT_EQ(d3d->created.back().BackBufferWidth, 1280u);
    EXPECT_EQ(d3d->created.back().BackBufferHeight, 1024u);
    EXPECT_EQ(d3d->created.back().Windowed, 0);
    EXPECT_EQ(full.GetDeviceInfo().displayFormat, D3DFMT_X8R8G8B8);
    // This call replaces the engine, so the reference full must not be used from here on.
    Make("faked_fullscreen 1", v3d_DrvGfxFlag::Fullscreen, 640, 480);
    EXPECT_EQ(d3d->created.back().Windowed, 1) << "faked full screen is a window";
    // The double's window has no client area: the requested size stands in for it.
    v3d_CDrvD3dGfxEng& window = Make("", v3d_DrvGfxFlag::None, 0, 0);
    EXPECT_EQ(d3d->created.back().BackBufferWidth, 1u) << "a back buffer is never empty";
    int w = 0;
    int h = 0;
    window.GetScreenSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

// D3dSetup asks for 32 bits each time, so the 16 shows that a window goes by the desktop format
// instead. For the full screen case the desktop is set back to 16 bits, so that the 32 can come
// only from the request.
TEST_F(CreateTest, AWindowTakesItsColourBitsFromTheDesktop) {
    d3d->desktop.Format = D3DFMT_R5G6B5;
    EXPECT_EQ(Make().GetColorBits(), 16);
    d3d->desktop.Format = D3DFMT_X8R8G8B8;
    EXPECT_EQ(Make().GetColorBits(), 32);
    d3d->desktop.Format = D3DFMT_R5G6B5;
    EXPECT_EQ(Make("", v3d_DrvGfxFlag::Fullscreen).GetColorBits(), 32) << "full screen takes the request";
}

TEST_F(CreateTest, MultisamplingIsClampedToWhatBothFormatsOffer) {
    d3d->colourLevels = 2;
    d3d->depthLevels = 3;
    v3d_CDrvD3dGfxEng& e = Make("", v3d_DrvGfxFlag::None, 320, 200, 4);
    // The request for 4 is cut to 2, the smaller of the two level counts. Qualities count from 0,
    // so the highest of two levels is 1.
    EXPECT_EQ(d3d->created.back().MultiSampleQuality, 1u);
    EXPECT_TRUE(e.IsMultisampled());
    EXPECT_EQ(e.ClampMultisample(1, 0, D3DDEVTYPE_HAL), 1);
    EXPECT_EQ(e.ClampMultisample(0, 0, D3DDEVTYPE_HAL), 0);
    // The engine exists already, so the next result shows that the clamp asks for the levels at
    // the time of the call. Without a depth level no multisampling is left.
    d3d->depthLevels = 0;
    EXPECT_EQ(e.ClampMultisample(4, 0, D3DDEVTYPE_HAL), 0);
    EXPECT_FALSE(Make("", v3d_DrvGfxFlag::None, 320, 200, 4).IsMultisampled());
}

// Rows of the same vendor differ in one input: the 0x1002 pair in the pixel shader version, the
// 0x10DE pair in the device id. Each pair thus shows what the answer depends on.
TEST_F(CreateTest, ChipWorkaroundsByVendorDeviceAndPixelShader) {
    const struct {
        DWORD vendor;
        DWORD device;
        DWORD ps;
        bool workaround;
    } cases[] = {
        {0x1002, 0x1234, D3DPS_VERSION(1, 4), true},  {0x1002, 0x1234, D3DPS_VERSION(2, 0), false},
        {0x1039, 0x0001, D3DPS_VERSION(2, 0), true},  {0x10DE, 0x01D7, D3DPS_VERSION(2, 0), true},
        {0x10DE, 0x0040, D3DPS_VERSION(2, 0), false}, {0, 0, D3DPS_VERSION(3, 0), false},
    };
    for (const auto& c : cases) {
        v3d_DrvD3dResetProcess();
        // The maker is set after the reset, in the order SetUp uses. It adds a reference for every
        // object it hands out, so that the fixture keeps its own until TearDown.
        v3d_DrvD3dSetObjectMaker([this] {
            d3d->AddRef();
            return static_cast<IDirect3D9*>(d3d);
        });
        d3d->vendorId = c.vendor;
        d3d->deviceId = c.device;
        d3d->caps.PixelShaderVersion = c.ps;
        v3d_CDrvGfxEng& made = Make();
        EXPECT_EQ(made.NeedsChipWorkaround(), c.workaround) << std::hex << c.vendor << " " << c.device;
        EXPECT_EQ(made.GetAdapterVendor(), c.vendor) << "the maker, through the driver's interface";
    }
}

TEST_F(CreateTest, BehaviourFlagsFollowTheCapsAndTheSettings) {
    const struct {
        const char* settings;
        DWORD devCaps;
        DWORD vs;
        // Read beside the flags column, 0x40 goes with HWVB, 0x20 with SWVB and 0x10 with PURE,
        // while 0x02 is missing only where disable_fpu_preserve is set. So 0x56 is 0x46 with the
        // pure bit added, and asking for a pure device without its cap leaves 0x46.
        DWORD behaviour;
        const char* flags;
    } cases[] = {
        {"", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), 0x46, "HWVB "},
        {"pure_device 1", D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, D3DVS_VERSION(2, 0), 0x56,
         "HWVB PURE "},
        {"pure_device 1", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), 0x46, "HWVB "},
        {"", 0, D3DVS_VERSION(2, 0), 0x26, "SWVB "},
        {"force_hw_vertexbuf 1", 0, D3DVS_VERSION(2, 0), 0x46, "HWVB "},
        {"force_sw_vertexbuf 1 disable_fpu_preserve 1", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), 0x24,
         "SWVB "},
        // A version requirement the device misses is not overridden.
        {"req_vert_shad_ver \"2x1\" force_hw_vertexbuf 1", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), 0x26,
         "SWVB "},
        {"req_vert_shad_ver \"1x1\" use_draw_indexed_primitive_up 1", D3DDEVCAPS_HWTRANSFORMANDLIGHT,
         D3DVS_VERSION(1, 1), 0x46, "HWVB (UP) "},
        {"req_vert_shad_ver \"odd\"", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 1), 0x46, "HWVB "},
    };
    for (const auto& c : cases) {
        d3d->caps.DevCaps = c.devCaps;
        d3d->caps.VertexShaderVersion = c.vs;
        v3d_CDrvD3dGfxEng& e = Make(c.settings);
        EXPECT_EQ(e.GetDeviceInfo().behaviour, c.behaviour) << c.settings;
        v3d_CUtilStrBuf flags;
        e.GetDescFlags(flags);
        // Each tag ends with a space, so the trailing space belongs to the expected text.
        EXPECT_EQ(flags.View(), c.flags) << c.settings;
    }
}

TEST_F(CreateTest, SoftwareProcessingNamesItsVertexCapabilityAs255x255) {
    d3d->caps.DevCaps = 0;
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_TRUE(HasInfo(rec, "drv_imp/directx/drv_d3d.vertexshader",
                        "gfx: Direct3D: Vertex shader capability 'd3d.vertprog.255x255'."));
    EXPECT_TRUE(HasInfo(rec, "drv_imp/directx/drv_d3d.pixexshader",
                        "gfx: Direct3D: Pixel shader capability 'd3d.pixprog.3x0'."));
    // Passes although processing is in software, because the capability named above, 255x255,
    // covers 3x0.
    EXPECT_TRUE(e.TestCap("d3d.vertprog.3x0"));
}

TEST_F(CreateTest, AnAdapterWithoutHardwareUsesTheReferenceDeviceAndSaysSo) {
    d3d->noHardware = true;
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(rec.LastCode(), "drv_imp/directx/drv_d3d.need_software");
    EXPECT_EQ(rec.errors.back().type, typeid(v3d_CDrvDxError));
    EXPECT_EQ(e.GetDeviceInfo().devType, D3DDEVTYPE_REF);
    v3d_CUtilStrBuf flags;
    e.GetDescFlags(flags);
    // Only the start is compared, as the tags for vertex processing follow.
    EXPECT_TRUE(flags.View().starts_with("REF ")) << flags.View();
}

TEST_F(CreateTest, TheCreationLogsTheCapsAndTheAlphakeyWorkaround) {
    d3d->caps.DevCaps = 0x1A2B;
    Make("alphakey_workaround 1");
    EXPECT_TRUE(HasInfo(rec, "drv_imp/directx/drv_d3d.device_caps.", "gfx: Direct3D: DeviceCaps=0x00001a2b."));
    EXPECT_TRUE(HasInfo(rec, "drv_imp/directx/drv_d3d.dxinfo.", "gfx: Direct3D: Alphakeying workaround enabled."));
}

TEST_F(CreateTest, TheWindowIsMadeBeforeTheDeviceAndToldOfIt) {
    Make("", v3d_DrvGfxFlag::Fullscreen, 800, 600);
    // The whole list is compared: exactly these two calls, in this order. The 32 is the depth that
    // D3dSetup fills in.
    EXPECT_EQ(ctx->calls, (Calls{"CreateWnd full 800x600x32", "NotifyWndCreated"}));
    EXPECT_EQ(Since(0).back(), SS(15, 8, 0));
    EXPECT_EQ(world.Count("BeginScene"), 1) << "the device starts inside a scene";
}

TEST_F(CreateTest, TheContextMustBeAWindowContext) {
    // PlainCtx derives from v3d_CDrvCtx alone and does not implement v3d_CDrvWin32CtxInterf. The
    // set-up is filled in by hand because Make always passes the FakeCtx.
    v3d_CUtilPtr<PlainCtx> plain = new PlainCtx;
    v3d_CDrvD3dGfxEng::Setup setup;
    setup.handler = rec.Handler();
    setup.info = "gfx";
    setup.ctx = plain.Get();
    eng = new v3d_CDrvD3dGfxEng(setup);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "gfx: Direct3D: No Win32 context.");
    EXPECT_EQ(rec.errors[0].type, typeid(v3d_CDrvDxError));
    EXPECT_TRUE(d3d->created.empty());
}

}  // namespace
