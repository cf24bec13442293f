// The texture-stage cache, the lighting switch and the fixed-function lights.
#include <algorithm>
#include <cmath>
#include <limits>

#include "drv/d3d/gfx_eng.h"

using namespace platform::gpu;

namespace {

// The direction alone picks the type: (0, 0, 0) gives a point light, anything else a directional
// one. No spot light is ever made, and Falloff, Theta and Phi matter to the device for spot lights
// only.
D3DLIGHT9 DeviceLight(const v3d_CDrvGfxLight& light, float outerCone) {
    D3DLIGHT9 out;
    const v3d_CUtilVec3<float>& dir = light.direction;
    out.Type = dir.x == 0 && dir.y == 0 && dir.z == 0 ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
    out.Diffuse = {light.colour.x, light.colour.y, light.colour.z, 1};
    out.Specular = out.Diffuse;
    out.Ambient = {0, 0, 0, 0};
    out.Position = {light.position.x, light.position.y, light.position.z};
    out.Direction = {dir.x, dir.y, dir.z};
    // An unlimited light reaches as far as the device can measure.
    out.Range = light.range > 0 ? light.range : std::sqrt(std::numeric_limits<float>::max());
    out.Falloff = 1;
    out.Attenuation0 = 1;
    out.Theta = 0;
    out.Phi = outerCone;
    return out;
}

}  // namespace

// One value serves both the colour and the alpha operation, so a single shadow covers two device
// states. A stage out of range is ignored, and the shadow is updated even when there is no device.
void v3d_CDrvD3dGfxEng::SetStageOp(int stage, int op) {
    if (stage < 0 || stage >= m_stages.GetCount() || m_stages[stage].op == op) return;
    m_stages[stage].op = op;
    SetTextureStageState(stage, D3DTSS_COLOROP, DWORD(op));
    SetTextureStageState(stage, D3DTSS_ALPHAOP, DWORD(op));
}

void v3d_CDrvD3dGfxEng::SetStageArg1(int stage, int value) {
    if (stage < 0 || stage >= m_stages.GetCount() || m_stages[stage].arg1 == value) return;
    m_stages[stage].arg1 = value;
    SetTextureStageState(stage, D3DTSS_COLORARG1, DWORD(value));
    SetTextureStageState(stage, D3DTSS_ALPHAARG1, DWORD(value));
}

void v3d_CDrvD3dGfxEng::SetStageArg2(int stage, int value) {
    if (stage < 0 || stage >= m_stages.GetCount() || m_stages[stage].arg2 == value) return;
    m_stages[stage].arg2 = value;
    SetTextureStageState(stage, D3DTSS_COLORARG2, DWORD(value));
    SetTextureStageState(stage, D3DTSS_ALPHAARG2, DWORD(value));
}

void v3d_CDrvD3dGfxEng::SetStageTexTransfFlags(int stage, int flags) {
    if (stage < 0 || stage >= m_stages.GetCount() || m_stages[stage].texTransfFlags == flags) return;
    m_stages[stage].texTransfFlags = flags;
    SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, DWORD(flags));
}

void v3d_CDrvD3dGfxEng::SetLighting(bool on) {
    if (on == m_rs.lighting) return;
    m_rs.lighting = on;
    SetRenderState(D3DRS_LIGHTING, on ? 1 : 0);
}

// Only the lighting switch goes off. The lights stay recorded and enabled on the device, and
// lightsEnabled stays true to that, so the next SetLights can go on from there.
void v3d_CDrvD3dGfxEng::ClearLights() {
    SetLighting(false);
}

// Lights beyond the device's MaxActiveLights are dropped from the end of the list. An empty list
// leaves lighting on with no light enabled.
void v3d_CDrvD3dGfxEng::SetLights(std::span<const v3d_CDrvGfxLight> lights) {
    SetLighting(true);
    v3d_CDrvD3dLighting& l = m_lighting;
    const int count = std::min(static_cast<int>(lights.size()), static_cast<int>(m_info.caps.MaxActiveLights));
    l.lights.SetCount(count);
    for (int i = 0; i < count; ++i) {
        l.lights[i] = DeviceLight(lights[std::size_t(i)], l.outerCone);
        if (!m_device) continue;
        const D3DLIGHT9& light = l.lights[i];
        Dx("SetLight", [&] { return m_device->SetLight(DWORD(i), &light); });
        // Only lights above the earlier count need switching on. Going from 1 light to 3 enables
        // indices 1 and 2; going from 3 to 1 enables none, and the loop below disables 1 and 2.
        if (i >= l.lightsEnabled) Dx("LightEnable", [&] { return m_device->LightEnable(DWORD(i), true); });
    }
    for (int i = count; i < l.lightsEnabled && m_device; ++i) {
        Dx("LightEnable", [&] { return m_device->LightEnable(DWORD(i), false); });
    }
    // Without a device nothing was enabled, so the count stays 0 and a later call with a device
    // enables them all.
    l.lightsEnabled = m_device ? count : 0;
    l.lightCount = count;
    l.lightsChanged = true;
}
