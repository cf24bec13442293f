/*
 * Compares the device calls that ResetDeviceState makes with a list written out call by call, then
 * checks what the engine remembers afterwards. CallsOf runs a piece of code and returns the calls
 * it caused, so an empty result from a setter means that the engine's shadow already held the
 * value. The later tests therefore follow one pattern: change some state, reset, then watch what
 * the next setters send or what the engine's own records hold.
 */
#include "drv/d3d/d3d_fixture.h"

namespace {

using ReissueTest = D3dFixture;

/// The re-issue as the device must see it, written out from the table of states and their order.
Calls ExpectedReissue(int stages, int samplers, bool softwareCall, bool multisampled) {
    Calls c;
    // One transform for each stage comes before any render state.
    for (int i = 0; i < stages; ++i) c.push_back(Transform(D3DTS_TEXTURE0 + i));
    const std::pair<DWORD, DWORD> first[] = {
        {7, 1},  {8, 3},  {9, 2},  {14, 1}, {15, 0}, {19, 2}, {20, 1}, {22, 2},  {23, 8},
        {24, 0}, {25, 8}, {26, 0}, {27, 0}, {28, 0}, {29, 1}, {35, 0}, {195, 0}, {48, 0},
        {52, 0}, {53, 1}, {54, 1}, {55, 1}, {56, 8}, {57, 0}, {58, 0}, {59, 0},  {136, 1},
    };
    // The lists are compared as a whole, so a call in the wrong place fails just as a missing one
    // does. The table is not in numeric order throughout: 195 stands between 35 and 48 and must
    // stay there.
    for (const auto& [state, value] : first) c.push_back(RS(state, value));
    c.push_back(RS(143, 0));  // normals not normalised
    const std::pair<DWORD, DWORD> second[] = {{137, 1}, {139, 0}, {140, 0}, {141, 0}, {142, 1}, {145, 1},
                                              {146, 2}, {147, 2}, {148, 0}, {151, 0}, {152, 0}};
    for (const auto& [state, value] : second) c.push_back(RS(state, value));
    // Expected unless the settings force software vertex buffers, and then only at this point,
    // between states 152 and 156.
    if (softwareCall) c.push_back("SoftwareVertexProcessing 0");
    c.push_back(RS(156, 0));
    c.push_back(RS(161, multisampled ? 1 : 0));
    c.push_back(RS(162, 0xFFFFFFFFu));
    c.push_back(RS(165, 1));
    c.push_back(RS(167, 0));
    c.push_back(RS(168, 0x7));
    // A stage gets all seven of its calls before the next stage begins; the first one carries the
    // stage's own index as its value.
    for (int i = 0; i < stages; ++i) {
        c.push_back(TSS(i, 11, i));
        c.push_back(TSS(i, 1, 1));
        c.push_back(TSS(i, 4, 1));
        c.push_back(TSS(i, 2, 2));
        c.push_back(TSS(i, 5, 2));
        c.push_back(TSS(i, 3, 1));
        c.push_back(TSS(i, 6, 1));
    }
    // Samplers are counted apart from stages. With 8 stages, 16 samplers and the software call,
    // the list has 8 + 27 + 1 + 11 + 1 + 6 + 56 + 16 = 126 calls.
    for (int s = 0; s < samplers; ++s) c.push_back(SS(s, 8, 0));
    return c;
}

TEST_F(ReissueTest, EveryStateIsSentInItsOrder) {
    const struct {
        const char* settings;
        int multisample;
        bool softwareCall;
    } cases[] = {
        {"", 0, true},
        {"force_sw_vertexbuf 1", 0, false},
        {"", 4, true},
    };
    for (const auto& c : cases) {
        v3d_CDrvD3dGfxEng& e = Make(c.settings, v3d_DrvGfxFlag::None, 320, 200, c.multisample);
        ASSERT_NE(e.GetDevice(), nullptr);
        // Only the calls made inside the callable are compared, so what creating the engine sent
        // does not count.
        EXPECT_EQ(CallsOf([&] { e.ResetDeviceState(); }), ExpectedReissue(8, 16, c.softwareCall, c.multisample > 0))
            << c.settings << " " << c.multisample;
    }
}

TEST_F(ReissueTest, ADeviceWithoutStagesOrSamplersGetsNoStageCalls) {
    // The capabilities are changed before Make, so that the engine is created on a device that
    // already reports them.
    d3d->caps.MaxTextureBlendStages = 0;
    d3d->caps.PixelShaderVersion = D3DPS_VERSION(1, 0);
    d3d->caps.MaxSimultaneousTextures = 0;
    v3d_CDrvD3dGfxEng& e = Make();
    ASSERT_NE(e.GetDevice(), nullptr);
    EXPECT_EQ(e.GetSamplerCount(), 0);
    EXPECT_EQ(CallsOf([&] { e.ResetDeviceState(); }), ExpectedReissue(0, 0, true, false));
}

TEST_F(ReissueTest, KnownShadowsAgreeWithTheDeviceAndUnsetOnesLetTheNextSetThrough) {
    v3d_CDrvD3dGfxEng& e = Make();
    // These three setters move the shadows away from their starting values, so that the checks
    // below show what the reset itself did to them.
    e.SetDepthWrite(false);
    e.SetCullMode(v3d_DrvGfxCull::Clockwise);
    e.SetStageOp(2, D3DTOP_DISABLE);
    e.ResetDeviceState();
    // Alpha writes are off after the re-issue, with colour on: switching them on sends the full mask.
    EXPECT_EQ(CallsOf([&] { e.SetAlphaWrite(true); }), Calls{RS(D3DRS_COLORWRITEENABLE, 0xF)});
    // The reset has sent depth writes as on and updated the shadow to match, although they were
    // switched off before it, so nothing is left to send.
    EXPECT_EQ(CallsOf([&] { e.SetDepthWrite(true); }), Calls{});
    // The device holds D3DCULL_CW already, but the shadow is unset, so the call goes through.
    EXPECT_EQ(CallsOf([&] { e.SetCullMode(v3d_DrvGfxCull::Clockwise); }), Calls{RS(D3DRS_CULLMODE, D3DCULL_CW)});
    // Setting a stage's operation sends two calls, one for colour and one for alpha. The device
    // already holds both values from the reset, but the shadow is unset, so they go out again.
    EXPECT_EQ(CallsOf([&] { e.SetStageOp(2, D3DTOP_DISABLE); }), (Calls{TSS(2, 1, 1), TSS(2, 4, 1)}));
    EXPECT_EQ(CallsOf([&] { e.SetStageArg1(2, int(D3DTA_TEXTURE)); }), (Calls{TSS(2, 2, 2), TSS(2, 5, 2)}));
    EXPECT_EQ(CallsOf([&] { e.SetLighting(true); }), Calls{});
    EXPECT_EQ(CallsOf([&] { e.SetNormalizeNormals(false); }), Calls{});
    EXPECT_EQ(CallsOf([&] {
                  e.SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0, v3d_DrvGfxStencilOp::Keep,
                               v3d_DrvGfxStencilOp::Keep, v3d_DrvGfxStencilOp::Keep, v3d_DrvGfxStencilOp::Keep,
                               v3d_DrvGfxStencilOp::Keep, v3d_DrvGfxStencilOp::Keep);
              }),
              Calls{});
}

TEST_F(ReissueTest, FogClearedByTheReissueCannotComeBack) {
    v3d_CDrvD3dGfxEng& e = Make();
    e.SetFog(0.5f, {1, 1, 1});
    e.ResetDeviceState();
    // The reset has dropped the fog that was set, so even a request to enable it sends the state
    // as off.
    EXPECT_EQ(CallsOf([&] { e.EnableFog(true); }), Calls{RS(D3DRS_FOGENABLE, 0)});
    EXPECT_EQ(CallsOf([&] { e.ClearFog(); }), Calls{});
    // New fog after the re-issue is sent in full.
    EXPECT_EQ(CallsOf([&] { e.SetFog(0.5f, {1, 1, 1}); }).size(), 4u);
}

TEST_F(ReissueTest, TransformsMaterialAndLightsAreForgottenButThePaletteStays) {
    v3d_CDrvD3dGfxEng& e = Make();
    // A scale by 2 with an x offset of 5. The offset stands in the last column here and in m[3][0]
    // of the device's form, where the checks below look for it.
    const v3d_CUtilMat4x4<float> m{{2, 0, 0, 5, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
    e.SetTransf(v3d_DrvGfxTransf::World, 3, m);
    e.SetTransf(v3d_DrvGfxTransf::View, 0, m);
    e.SetTransf(v3d_DrvGfxTransf::TexCoord, 1, m);
    e.SetMaterial({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 8, 1);
    const v3d_CDrvGfxLight light{{0, 0, 0}, {1, 1, 1}, 10, 1, {0, 0, 1}, 0};
    e.SetLights(std::span(&light, 1));
    e.SetClipPlane({1, 0, 0, 0});
    e.ResetDeviceState();
    const v3d_CDrvD3dTransforms& t = e.GetTransforms();
    EXPECT_EQ(t.view.m[3][0], 0);
    EXPECT_EQ(t.texMatrices[1].m[0][0], 1);
    // The projection was never set in this test, yet it is marked as changed too: the reset raises
    // all three flags whatever was touched before.
    EXPECT_TRUE(t.viewChanged && t.projectionChanged && t.texChanged);
    EXPECT_EQ(e.GetBoneMatrix(3).m[3][0], 5) << "the palette survives a reset";
    EXPECT_EQ(t.clipPlane.x, 0);
    EXPECT_EQ(e.GetLighting().lightCount, 0);
    // The old material is not queued to be sent again: its record is overwritten with -1 and the
    // change flag is off.
    EXPECT_FALSE(e.GetLighting().materialChanged);
    EXPECT_EQ(e.GetLighting().material[0], -1);
    EXPECT_FLOAT_EQ(e.GetLighting().outerCone, 3.14159265f);
}

}  // namespace
