/*
 * Drives the engine against a fake Direct3D device that logs its calls as text, and checks what
 * happens around a frame rather than inside a draw. A test makes an engine through the fixture,
 * performs one operation and compares the logged calls, in order, with an expected list; calls to
 * the window context and reported messages are recorded apart from these. Several tests clear a
 * record or take a mark first, because making the engine already leaves entries behind. Textures
 * come from MakeTex and are handed to the engine, which then knows them by id.
 */
#include "drv/d3d/d3d_fixture.h"

namespace {

using FrameTest = D3dFixture;

/// A 2D texture around a device texture made by the test.
class TestTex final : public v3d_CDrvD3dTex {
public:
    // MakeTex does not release its own pointer, so the reference from CreateTexture has to end up
    // in m_texture. The shutdown test counts live objects and would notice one left over.
    TestTex(IDirect3DTexture9* texture, int width, int height) : m_width(width), m_height(height) {
        m_texture.Adopt(texture);
    }
    void GetExtent(int& width, int& height, int& depth) override {
        width = m_width;
        height = m_height;
        depth = 1;
    }
    IDirect3DBaseTexture9* GetBaseTex() override { return m_texture.Get(); }
    IDirect3DTexture9* GetD3dTex() override { return m_texture.Get(); }
    void OnDeviceReset() override { ++resets; }

    // Counts the reset notices, so that the mode test can tell one notice from none or two.
    int resets = 0;

private:
    v3d_CDrvDxCom<IDirect3DTexture9> m_texture;
    int m_width;
    int m_height;
};

// One mip level in the default pool, where Direct3D requires render targets to live; the same
// texture can therefore serve as target and as copy destination.
TestTex* MakeTex(v3d_CDrvD3dGfxEng& e, int width, int height) {
    IDirect3DTexture9* texture = nullptr;
    e.GetDevice()->CreateTexture(UINT(width), UINT(height), 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                 &texture);
    return new TestTex(texture, width, height);
}

TEST_F(FrameTest, EndRenderPresentsBetweenScenesAndLetsTheContextStoreAScreenshot) {
    v3d_CDrvD3dGfxEng& e = Make();
    ctx->calls.clear();
    // Direct3D wants Present outside a scene, so the open scene is closed first and a new one is
    // begun at once, ready for the next frame's draws.
    EXPECT_EQ(CallsOf([&] { e.EndRender(); }), (Calls{"EndScene", "Present", "BeginScene"}));
    EXPECT_EQ(ctx->calls, Calls{"StoreScreenshotIfDue"});
    EXPECT_EQ(e.GetDeviceInfo().frameCount, 1);
    e.StoreNextScreenshot();
    EXPECT_EQ(ctx->calls.back(), "StoreScreenshot");
}

TEST_F(FrameTest, UpdateClientSizeMakesTheBackBufferCurrentAndTheViewportWhole) {
    v3d_CDrvD3dGfxEng& e = Make("", v3d_DrvGfxFlag::None, 320, 200);
    // With no current target the size reads 0 by 0, so the size found below must come from
    // UpdateClientSize.
    e.EndTarget();
    const Calls calls = CallsOf([&] { e.UpdateClientSize(0); });
    EXPECT_EQ(calls, (Calls{"SetRenderTarget back", "SetDepthStencilSurface backdepth", "Viewport 0 0 320 200",
                            "SetCursorProperties 4 7"}));
    int w = 0;
    int h = 0;
    e.GetTargetSize(w, h);
    // Packs both sizes into one number: 320 * 1000 + 200 = 320200.
    EXPECT_EQ(w * 1000 + h, 320200);
    // Clip space is 2 units across, so half of one of 320 pixels is 1/320. The signs differ
    // because y points up there: the shift goes left and up.
    EXPECT_FLOAT_EQ(e.GetTransforms().halfPixelX, -1.0f / 320);
    EXPECT_FLOAT_EQ(e.GetTransforms().halfPixelY, 1.0f / 200);
}

TEST_F(FrameTest, RenderingIntoATextureUsesAGrowingDepthSurfaceAndForgetsTheTexture) {
    v3d_CDrvD3dGfxEng& e = Make();
    TestTex* tex = MakeTex(e, 64, 32);
    const int id = e.StoreTex(tex);
    const v3d_CDrvGfxTexTarget target{id, -1};
    EXPECT_EQ(CallsOf([&] { e.BeginTarget(64, 32, std::span(&target, 1)); }),
              (Calls{"CreateDepthStencilSurface 64x32", "SetRenderTarget tex", "SetDepthStencilSurface depth64x32",
                     "Viewport 0 0 64 32", "SetCursorProperties 4 7"}));
    int w = 0;
    int h = 0;
    e.GetTargetSize(w, h);
    EXPECT_EQ(w * 1000 + h, 64032);
    // A smaller target keeps the surface; a larger one grows it in both directions.
    EXPECT_EQ(world.CountPrefix("CreateDepthStencilSurface"), 1);
    // 16x16 fits into the 64x32 surface both ways, so the count of creations stays at 1.
    e.BeginTarget(16, 16, std::span(&target, 1));
    EXPECT_EQ(world.CountPrefix("CreateDepthStencilSurface"), 1);
    e.BeginTarget(32, 128, std::span(&target, 1));
    // A BeginTarget that has to create the surface logs five calls, creation first, hence the
    // fifth entry from the end. The new size takes the larger value of each direction: 64 from the
    // old surface, 128 from the request.
    EXPECT_EQ(world.log[world.log.size() - 5], "CreateDepthStencilSurface 64x128");
    e.EndTarget();
    e.GetTargetSize(w, h);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(CallsOf([&] { e.SetViewport(0, 0, 1, 1); }), Calls{}) << "the target stays bound: no size, no viewport";
    // Nothing for an empty list, an unknown texture or a size below one pixel.
    const v3d_CDrvGfxTexTarget unknown{id + 1, -1};
    EXPECT_EQ(CallsOf([&] {
                  e.BeginTarget(64, 32, {});
                  e.BeginTarget(64, 32, std::span(&unknown, 1));
                  e.BeginTarget(0, 32, std::span(&target, 1));
              }),
              Calls{});
}

TEST_F(FrameTest, TheCurrentTargetIsCopiedIntoATextureByPoint) {
    v3d_CDrvD3dGfxEng& e = Make();
    const int id = e.StoreTex(MakeTex(e, 32, 32));
    // The 1 ending the entry is the filter, D3DTEXF_POINT.
    EXPECT_EQ(CallsOf([&] { e.CopyTargetToTex({id, -1}); }), Calls{"StretchRect back tex 1"});
    EXPECT_EQ(CallsOf([&] { e.CopyTargetToTex({id + 3, -1}); }), Calls{});
    int w = 0;
    int h = 0;
    int d = 0;
    e.GetTexExtent(id, w, h, d);
    // Extent 32, 32, 1 packs to 320000 + 320 + 1.
    EXPECT_EQ(w * 10000 + h * 10 + d, 320321);
    // An unknown id overwrites the outputs with zeros; the values of the call before must not
    // survive.
    e.GetTexExtent(id + 3, w, h, d);
    EXPECT_EQ(w + h + d, 0);
}

TEST_F(FrameTest, SetModeResetsTheDeviceAndKeepsItsIds) {
    v3d_CDrvD3dGfxEng& e = Make();
    TestTex* tex = MakeTex(e, 8, 8);
    const int texId = e.StoreTex(tex);
    // Makes an id before the reset, to be asked about after it.
    e.BeginVisibTest();
    const int testId = e.EndVisibTest();
    // The last part of the test sets this same value again. That call reaches the device only if
    // SetMode has made the engine forget what it had set.
    e.SetCullMode(v3d_DrvGfxCull::Clockwise);
    ctx->calls.clear();
    const std::size_t mark = Mark();
    ASSERT_TRUE(e.SetMode(0, v3d_DrvGfxFlag::Fullscreen | v3d_DrvGfxFlag::Synch, 800, 600, 32, 75, 2));
    const Calls calls = Since(mark);
    EXPECT_EQ(ctx->calls, Calls{"SetDisplayMode full 800x600x32"});
    ASSERT_GE(calls.size(), 2u);
    // The scene must be closed before Reset and be open again at the end. What lies between is
    // state being set up again and is left unchecked here.
    EXPECT_EQ(calls[0], "EndScene");
    EXPECT_EQ(calls[1], "Reset 800x600 ms1.1");
    EXPECT_EQ(calls.back(), "BeginScene");
    // Synch turns into the interval, 75 into the refresh rate, and Fullscreen clears Windowed.
    EXPECT_EQ(Dev().present.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(Dev().present.FullScreen_RefreshRateInHz, 75u);
    EXPECT_EQ(Dev().present.Windowed, 0);
    EXPECT_EQ(tex->resets, 1);
    EXPECT_EQ(e.FindTex(texId), tex);
    int w = 0;
    int h = 0;
    e.GetScreenSize(w, h);
    EXPECT_EQ(w * 1000 + h, 800600);
    e.GetTargetSize(w, h);
    EXPECT_EQ(w * 1000 + h, 800600);
    Dev().queries[0]->pixels = 0;
    EXPECT_FALSE(e.GetVisibTestResult(testId, false)) << "a test id survives the mode change";
    // The states were re-issued: the cull mode goes through again.
    EXPECT_EQ(CallsOf([&] { e.SetCullMode(v3d_DrvGfxCull::Clockwise); }), Calls{RS(D3DRS_CULLMODE, D3DCULL_CW)});
    // A failing reset is answered false.
    Dev().resetResult = D3DERR_INVALIDCALL;
    EXPECT_FALSE(e.SetMode(0, v3d_DrvGfxFlag::None, 640, 480, 32, 0, 0));
    // Even after a failed reset a scene is begun, so the EndScene of the next frame has its
    // partner.
    EXPECT_EQ(world.log.back(), "BeginScene");
}

TEST_F(FrameTest, ProgramParametersAreCopied) {
    v3d_CDrvD3dGfxEng& e = Make();
    std::vector<v3d_CUtilVec4<float>> values(20, {1, 2, 3, 4});
    values[19] = {5, 6, 7, 8};
    e.SetProgParam(values);
    // Overwrites the caller's array after the call; the 8 read below can only come from the
    // engine's own copy.
    values[19] = {0, 0, 0, 0};
    ASSERT_EQ(e.GetProgParams().size(), 20u);
    EXPECT_EQ(e.GetProgParams()[19].w, 8);
    e.SetProgParam({});
    EXPECT_TRUE(e.GetProgParams().empty());
}

TEST_F(FrameTest, ShutdownTellsTheWindowAndReleasesEveryDeviceObject) {
    v3d_CDrvD3dGfxEng& e = Make();
    e.StoreTex(MakeTex(e, 8, 8));
    // Relies on the first texture stored in a new engine getting id 1.
    const v3d_CDrvGfxTexTarget target{1, -1};
    e.BeginTarget(8, 8, std::span(&target, 1));
    e.BeginVisibTest();
    e.EndVisibTest();
    // Left without its end on purpose: Shutdown has to cope with a running test, a finished one
    // and a bound texture target together.
    e.BeginVisibTest();
    ctx->calls.clear();
    e.Shutdown();
    EXPECT_EQ(ctx->calls, Calls{"NotifyWndDestroyed"});
    EXPECT_EQ(e.GetDevice(), nullptr);
    EXPECT_EQ(e.GetD3d(), nullptr);
    EXPECT_EQ(e.FindTex(1), nullptr);
    EXPECT_EQ(d3d->device->Refs(), 1u) << "only the double holds the device";
    // Once the double lets its device go, only its adapter object is left.
    d3d->device->Release();
    // The Release above gave up the last reference, so the pointer must not be used again.
    d3d->device = nullptr;
    EXPECT_EQ(world.live, 1);
    e.Shutdown();
    EXPECT_EQ(ctx->calls.size(), 1u) << "a second shutdown does nothing";
}

TEST_F(FrameTest, DeviceErrorsAreReportedWithTheirPlaceAndName) {
    v3d_CDrvD3dGfxEng& e = Make("log_dx_calls 1");
    Dev().renderStateResult = D3DERR_INVALIDCALL;
    // Making the engine may already have logged messages, so the traced pair is looked for from
    // this count on.
    const int infos = int(rec.infos.size());
    e.SetCullMode(v3d_DrvGfxCull::Clockwise);
    ASSERT_EQ(rec.ErrorCount(), 1);
    const v3d_CUtilMsg& error = rec.errors[0].msg;
    EXPECT_EQ(rec.errors[0].type, typeid(v3d_CDrvDxError));
    // The code ends in the HRESULT as lower-case hex without a prefix, while argument 1 carries it
    // with 0x.
    EXPECT_EQ(error.m_Code, "drv_imp/directx/drv_d3d.dxerror.8876086c");
    EXPECT_TRUE(error.GetArg(0).View().starts_with("drv/imp/directx/d3d/drv_d3d_eng|")) << error.GetArg(0).View();
    EXPECT_TRUE(error.GetArg(0).View().ends_with(": SetRenderState")) << error.GetArg(0).View();
    EXPECT_EQ(error.GetArg(1), "0x8876086c");
    EXPECT_EQ(error.GetArg(2), "D3DERR_INVALIDCALL");
    // Traced: announced, then its result.
    ASSERT_EQ(int(rec.infos.size()), infos + 2);
    EXPECT_EQ(rec.infos[std::size_t(infos)].msg.m_Code, "drv_imp/directx/drv_d3d.CallBegin");
    EXPECT_EQ(rec.infos[std::size_t(infos) + 1].msg.m_Code, "drv_imp/directx/drv_d3d.CallEnd_dxresult");
    // The setter went on: its shadow holds the value.
    EXPECT_EQ(e.GetRenderShadow().cull, 1);
}

}  // namespace
