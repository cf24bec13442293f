/*
 * Checks which device calls the engine's stage, light and material setters make, and what they
 * leave in the engine's own records. Tests run setters inside CallsOf and compare the calls with
 * an exact, ordered list; an empty list means the value was already there. Steps inside a test
 * build on the state left by earlier ones, so their order matters.
 */
#include "drv/d3d/d3d_fixture.h"

namespace {

using StagesTest = D3dFixture;

TEST_F(StagesTest, EachStageSetterSendsColourAndAlphaOnceUntilTheValueChanges) {
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(CallsOf([&] { e.SetStageOp(3, D3DTOP_MODULATE); }), (Calls{TSS(3, 1, 4), TSS(3, 4, 4)}));
    EXPECT_EQ(CallsOf([&] { e.SetStageOp(3, D3DTOP_MODULATE); }), Calls{});
    EXPECT_EQ(CallsOf([&] { e.SetStageArg2(3, int(D3DTA_DIFFUSE)); }), (Calls{TSS(3, 3, 0), TSS(3, 6, 0)}));
    // 258 is 2 | 256: the coordinate count and the projected flag travel in one value, so one call
    // goes out, not a colour and alpha pair.
    EXPECT_EQ(CallsOf([&] { e.SetStageTexTransfFlags(3, D3DTTFF_COUNT2 | D3DTTFF_PROJECTED); }),
              Calls{TSS(3, 24, 258)});
    EXPECT_EQ(CallsOf([&] { e.SetStageTexTransfFlags(3, D3DTTFF_COUNT2 | D3DTTFF_PROJECTED); }), Calls{});
    // Another stage has its own entries.
    EXPECT_EQ(CallsOf([&] { e.SetStageOp(4, D3DTOP_MODULATE); }), (Calls{TSS(4, 1, 4), TSS(4, 4, 4)}));
}

TEST_F(StagesTest, LightingIsCachedAndClearLightsOnlySwitchesItOff) {
    v3d_CDrvD3dGfxEng& e = Make();
    EXPECT_EQ(CallsOf([&] { e.ClearLights(); }), Calls{RS(D3DRS_LIGHTING, 0)});
    EXPECT_EQ(CallsOf([&] { e.ClearLights(); }), Calls{});
}

TEST_F(StagesTest, LightsBecomeDeviceLightsUpToTheDeviceLimit) {
    d3d->caps.MaxActiveLights = 2;
    v3d_CDrvD3dGfxEng& e = Make();
    e.ClearLights();
    const v3d_CDrvGfxLight lights[] = {
        {{1, 2, 3}, {0.5f, 0.25f, 1}, 10, 3, {0, 0, 0}, 0},  // point
        {{0, 0, 0}, {1, 1, 1}, 0, 2, {0, 0, 1}, 0},          // directional, unlimited
        {{0, 0, 0}, {1, 1, 1}, 0, 1, {0, 0, 0}, 0},          // beyond the device's two
    };
    EXPECT_EQ(
        CallsOf([&] { e.SetLights(lights); }),
        (Calls{RS(D3DRS_LIGHTING, 1), "SetLight 0 type 1", "LightEnable 0 1", "SetLight 1 type 3", "LightEnable 1 1"}));
    const D3DLIGHT9& point = Dev().lights[0];
    EXPECT_EQ(point.Position.z, 3);
    EXPECT_EQ(point.Diffuse.g, 0.25f);
    EXPECT_EQ(point.Range, 10);
    EXPECT_FLOAT_EQ(point.Phi, 3.14159265f);
    EXPECT_GT(Dev().lights[1].Range, 1e18f);
    EXPECT_TRUE(e.GetLighting().lightsChanged);
    // Fewer lights switch the rest off.
    EXPECT_EQ(CallsOf([&] { e.SetLights(std::span(lights, 1)); }), (Calls{"SetLight 0 type 1", "LightEnable 1 0"}));
    EXPECT_EQ(e.GetLighting().lightCount, 1);
}

TEST_F(StagesTest, MaterialIsRecordedOnlyWhenItChanges) {
    v3d_CDrvD3dGfxEng& e = Make();
    e.SetMaterial({0.1f, 0.2f, 0.3f}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 4, 0.5f);
    EXPECT_TRUE(e.GetLighting().materialChanged);
    EXPECT_EQ(e.GetLighting().material[13], 0.5f);
    e.SetMaterialColor({0.25f, 0.5f, 0.75f, 1});
    EXPECT_EQ(e.GetLighting().materialColor.y, 0.5f);
    // The log ended with a sampler state when Make returned, so it must still do so after both
    // setters.
    EXPECT_TRUE(world.log.back().starts_with("SS ")) << "material and colour are only recorded";
}

}  // namespace
