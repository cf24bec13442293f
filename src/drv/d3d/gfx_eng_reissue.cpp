// The full re-issue of device state after a device creation or reset: every shadow into a known
// state, then a fixed list of states to the device, so that both agree on every value held as known.
#include <algorithm>
#include <bit>
#include <cmath>

#include "drv/d3d/gfx_eng.h"

using namespace platform::gpu;

namespace {

// An identity matrix reads the same in the engine's form and in the device's row-vector form, so
// it can be stored or sent as it is, without Transposed.
constexpr D3DMATRIX kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

struct StateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Sent in this order after every reset; the shadows hold the known ones among them.
constexpr StateValue kFirstStates[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_ALPHATESTENABLE, 0},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CW},
    {D3DRS_ZFUNC, D3DCMP_ALWAYS},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, 0},
    {D3DRS_ALPHABLENDENABLE, 0},
    {D3DRS_FOGENABLE, 0},
    {D3DRS_SPECULARENABLE, 1},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_RANGEFOGENABLE, 0},
    {D3DRS_STENCILENABLE, 0},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0},
    {D3DRS_STENCILWRITEMASK, 0},
    {D3DRS_CLIPPING, 1},
};

}  // namespace

// Needs m_info filled in first, because its stage and sampler counts size the shadows here. The
// shadows must be emptied and sized before anything is sent: SetStageOp and its siblings refuse a
// stage beyond m_stages and skip a value that the shadow already holds. Without a device only the
// engine's own records are reset.
void v3d_CDrvD3dGfxEng::ResetDeviceState() {
    // States kept before a reset describe a device that is gone.
    m_saved.kept = false;
    // The depth counter is left alone, so a RestoreState still to come counts down as usual, finds
    // kept false and puts nothing back.
    m_saved.device.Clear();
    ResetShadows();
    m_samplers.Clear();
    m_samplers.SetCount(m_info.samplerCount);
    m_stages.Clear();
    m_stages.SetCount(m_info.stageCount);
    // Without a device there is no program context yet.
    if (m_progs.ctx != nullptr) m_progs.ctx->ClearKnownFlags();
    ResetTransforms();
    ResetResourceCaches();
    if (m_device) {
        SendRenderStates();
        SendStageStates();
    }
    if (m_progs.ctx != nullptr) m_progs.ctx->ClearConstFlags();
}

// Replaces m_rs by its default values and carries two members across. No device call is made here;
// SendRenderStates brings the device into line afterwards.
void v3d_CDrvD3dGfxEng::ResetShadows() {
    // Whether fog is allowed belongs to the caller, and the viewport is set whole on every change.
    const bool fogAllowed = m_rs.fogAllowed;
    const D3DVIEWPORT9 viewport = m_rs.viewport;
    m_rs = {};
    m_rs.fogAllowed = fogAllowed;
    m_rs.viewport = viewport;
}

// Leaves the changed flags raised, so that the matrices count as not yet handed over, whatever the
// device held before.
void v3d_CDrvD3dGfxEng::ResetTransforms() {
    m_transf.projection = kIdentity;
    m_transf.projectionSent = kIdentity;
    m_transf.projectionChanged = true;
    m_transf.view = kIdentity;
    m_transf.viewChanged = true;
    m_transf.texMatrices.Clear();
    m_transf.texMatrices.SetCount(m_info.stageCount);
    m_transf.texMatricesSent.Clear();
    m_transf.texMatricesSent.SetCount(m_info.stageCount);
    for (int stage = 0; stage < m_info.stageCount; ++stage) {
        m_transf.texMatrices[stage] = kIdentity;
        // The sent copy may say identity because the same matrix goes to the device just below.
        m_transf.texMatricesSent[stage] = kIdentity;
        if (m_device) {
            // The texture transform states are numbered consecutively, so stage 2 gives
            // D3DTS_TEXTURE2.
            const auto state = static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage);
            Dx("SetTransform", [&] { return m_device->SetTransform(state, &kIdentity); });
        }
    }
    m_transf.texChanged = true;
    m_transf.changed = true;
}

void v3d_CDrvD3dGfxEng::ResetResourceCaches() {
    m_progs.current.Reset();
    // An all-zero plane means no clipping. It matches the D3DRS_CLIPPLANEENABLE of 0 in
    // SendRenderStates, and lets SetClipPlane see the first real plane as a switch from off to on.
    m_transf.clipPlane = {0, 0, 0, 0};
    m_textures.changedFixed = true;
    m_textures.changedProg = true;
    m_textures.enabledFixedStages = 0;
    m_textures.requested.Clear();
    m_textures.requested.SetCount(m_info.samplerCount);
    m_textures.onDevice.Clear();
    m_textures.onDevice.SetCount(m_info.samplerCount);
    v3d_CDrvD3dLighting& l = m_lighting;
    // Four times atan(1) is pi, about 3.14159. SetLights copies this angle into the Phi of each
    // light it builds.
    l.outerCone = 4.0f * std::atan(1.0f);
    // An ordinary material has no components of -1, so the first SetMaterial after a reset differs
    // from this record and is taken as a change.
    std::fill(std::begin(l.material), std::end(l.material), -1.0f);
    l.materialChanged = false;
    l.lightCount = 0;
    // Counts the lights switched on at the device. SetLights sends LightEnable only for indices
    // from this count upward, so a stale number would leave lights dark after a reset.
    l.lightsEnabled = 0;
    l.lights.Reset();
    l.lightsChanged = false;
    l.materialSent = {};
    l.lightingForDraw = false;
}

void v3d_CDrvD3dGfxEng::SendRenderStates() {
    // SetRenderState goes straight to the device and neither reads nor writes m_rs, so the whole
    // list is sent whatever the shadows say.
    for (const StateValue& entry : kFirstStates) SetRenderState(entry.state, entry.value);
    // The setter skips a value equal to its shadow. Setting the shadow to the opposite first
    // forces the call through.
    m_rs.normalizeNormals = true;
    SetNormalizeNormals(false);
    // Taken from the shadow, so that SetLighting can later skip an unchanged value rightly.
    SetRenderState(D3DRS_LIGHTING, m_rs.lighting ? 1 : 0);
    SetRenderState(D3DRS_AMBIENT, 0);
    SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    SetRenderState(D3DRS_COLORVERTEX, 0);
    SetRenderState(D3DRS_LOCALVIEWER, 1);
    SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2);
    SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    if (!m_param.forceSwVertexBuf) {
        Dx("SetSoftwareVertexProcessing", [&] { return m_device->SetSoftwareVertexProcessing(false); });
    }
    SetRenderState(D3DRS_POINTSPRITEENABLE, 0);
    SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, m_info.multisampled ? 1 : 0);
    SetRenderState(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu);
    SetRenderState(D3DRS_DEBUGMONITORTOKEN, D3DDMT_DISABLE);
    SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
    // Bit 0x8 is alpha and 0x7 is the three colours. m_rs.colorMask is not written here.
    SetRenderState(D3DRS_COLORWRITEENABLE, m_rs.alphaWrite ? 0xF : 0x7);
}

void v3d_CDrvD3dGfxEng::SendStageStates() {
    m_textures.changedFixed = true;
    m_textures.changedProg = true;
    m_textures.enabledFixedStages = 0;
    for (int stage = 0; stage < m_info.stageCount; ++stage) {
        // Stage n reads texture coordinate set n.
        SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, DWORD(stage));
        SetStageOp(stage, D3DTOP_DISABLE);
        SetStageArg1(stage, int(D3DTA_TEXTURE));
        SetStageArg2(stage, int(D3DTA_CURRENT));
        // The device holds these now, but the drawing must not rely on it: the next set goes through.
        v3d_CDrvD3dStageShadow& shadow = m_stages[stage];
        shadow.op = kDrvD3dUnset;
        shadow.arg1 = kDrvD3dUnset;
        shadow.arg2 = kDrvD3dUnset;
    }
    for (int sampler = 0; sampler < m_info.samplerCount; ++sampler) {
        // The device takes this float as its raw bit pattern in a DWORD, hence the cast of bits
        // instead of a conversion to an integer.
        SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, std::bit_cast<DWORD>(0.0f));
    }
}
