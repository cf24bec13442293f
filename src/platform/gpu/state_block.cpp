/*
 * Copies a device's state into plain arrays and object pointers, and later plays it back through
 * the matching setters. `Capture` and `Apply` walk the same states in the same sequence, so a
 * state added to one belongs in the other too. `m_device` marks the block as filled: it is set at
 * the end of a capture, and `Apply` does nothing without it. `Clear` gives back the references
 * that the getters handed out.
 */
#include "platform/gpu/state_block.h"

#include <utility>

namespace platform::gpu {

namespace {

// The pointer is nulled before the release, so a second drop of the same slot does nothing.
template <class T>
void Drop(T*& object) {
    if (object != nullptr) std::exchange(object, nullptr)->Release();
}

}  // namespace

bool DeviceStateBlock::Capture(IDirect3DDevice9* device) {
    // The getters overwrite the object pointers, so references from an earlier capture have to be
    // released first.
    Clear();
    if (device == nullptr) return false;
    bool ok = true;
    // One failure makes the whole capture fail, but the remaining getters still run, since each
    // call is evaluated before its result is looked at.
    auto read = [&ok](HRESULT result) { ok = ok && SUCCEEDED(result); };
    for (DWORD s = 0; s < D3DRS_COUNT; ++s) {
        read(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &m_renderStates[s]));
    }
    for (DWORD stage = 0; stage < kStages; ++stage) {
        for (DWORD t = 0; t < kStageStates; ++t) {
            read(device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t),
                                              &m_stageStates[stage][t]));
        }
        // Texture matrices are numbered consecutively: stage 3 reads D3DTS_TEXTURE0 + 3, which is
        // D3DTS_TEXTURE3.
        const auto kind = static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage);
        read(device->GetTransform(kind, &m_texMatrices[stage]));
    }
    for (DWORD sampler = 0; sampler < kSamplers; ++sampler) {
        for (DWORD t = 0; t < kSamplerStates; ++t) {
            read(device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(t), &m_samplerStates[sampler][t]));
        }
        read(device->GetTexture(sampler, &m_textures[sampler]));
    }
    read(device->GetTransform(D3DTS_WORLD, &m_world));
    read(device->GetTransform(D3DTS_VIEW, &m_view));
    read(device->GetTransform(D3DTS_PROJECTION, &m_projection));
    read(device->GetViewport(&m_viewport));
    read(device->GetMaterial(&m_material));
    for (DWORD i = 0; i < kLights; ++i) {
        read(device->GetLight(i, &m_lights[i]));
        read(device->GetLightEnable(i, &m_lightEnabled[i]));
    }
    read(device->GetClipPlane(0, m_clipPlane.data()));
    for (UINT i = 0; i < kStreams; ++i) {
        read(device->GetStreamSource(i, &m_streams[i].buffer, &m_streams[i].offset, &m_streams[i].stride));
    }
    read(device->GetIndices(&m_indices));
    read(device->GetVertexDeclaration(&m_declaration));
    read(device->GetVertexShader(&m_vertexShader));
    read(device->GetPixelShader(&m_pixelShader));
    // The count is in registers of four floats, so 256 registers fill the 1024 floats of
    // `m_vsConsts`.
    read(device->GetVertexShaderConstantF(0, m_vsConsts.data(), kVsConsts));
    read(device->GetPixelShaderConstantF(0, m_psConsts.data(), kPsConsts));
    m_device = device;
    // A partial capture may already hold references; clearing releases them and also resets
    // `m_device`, so `Apply` cannot play back half a state.
    if (!ok) Clear();
    return ok;
}

void DeviceStateBlock::Apply() {
    // The block takes no reference on the device, so the device has to be alive whenever a filled
    // block is applied.
    IDirect3DDevice9* device = m_device;
    if (device == nullptr) return;
    for (DWORD s = 0; s < D3DRS_COUNT; ++s)
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s), m_renderStates[s]);
    for (DWORD stage = 0; stage < kStages; ++stage) {
        for (DWORD t = 0; t < kStageStates; ++t) {
            device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t), m_stageStates[stage][t]);
        }
        device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m_texMatrices[stage]);
    }
    for (DWORD sampler = 0; sampler < kSamplers; ++sampler) {
        for (DWORD t = 0; t < kSamplerStates; ++t) {
            device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(t), m_samplerStates[sampler][t]);
        }
        // A slot that was empty at capture holds null, which unbinds whatever has been bound there
        // since.
        device->SetTexture(sampler, m_textures[sampler]);
    }
    device->SetTransform(D3DTS_WORLD, &m_world);
    device->SetTransform(D3DTS_VIEW, &m_view);
    device->SetTransform(D3DTS_PROJECTION, &m_projection);
    device->SetViewport(&m_viewport);
    device->SetMaterial(&m_material);
    for (DWORD i = 0; i < kLights; ++i) {
        // A light never set holds no valid type; the device refuses it and keeps its own.
        device->SetLight(i, &m_lights[i]);
        device->LightEnable(i, m_lightEnabled[i]);
    }
    device->SetClipPlane(0, m_clipPlane.data());
    for (UINT i = 0; i < kStreams; ++i) {
        device->SetStreamSource(i, m_streams[i].buffer, m_streams[i].offset, m_streams[i].stride);
    }
    device->SetIndices(m_indices);
    device->SetVertexDeclaration(m_declaration);
    device->SetVertexShader(m_vertexShader);
    device->SetPixelShader(m_pixelShader);
    device->SetVertexShaderConstantF(0, m_vsConsts.data(), kVsConsts);
    device->SetPixelShaderConstantF(0, m_psConsts.data(), kPsConsts);
}

// Only the objects, the stream entries and the device pointer are reset. The plain values stay in
// their arrays, unreachable through `Apply` until the next capture overwrites them.
void DeviceStateBlock::Clear() {
    for (IDirect3DBaseTexture9*& texture : m_textures) Drop(texture);
    for (Stream& stream : m_streams) {
        Drop(stream.buffer);
        stream = {};
    }
    Drop(m_indices);
    Drop(m_declaration);
    Drop(m_vertexShader);
    Drop(m_pixelShader);
    m_device = nullptr;
}

}  // namespace platform::gpu
