/// Every state a caller can set on a device, kept and put back: render, texture-stage and sampler
/// states, transforms, viewport, material, lights, clip plane, bound textures, vertex streams,
/// indices, declaration, programs and program constants. Render targets are not part of it.
///
/// Works through the device interface alone (its getters to keep, its setters to put back), so it
/// serves any device; `Apply` changes only what differs, since the setters skip repeated values.
/// The block holds a reference to every object it keeps until `Clear` or its destruction. A value
/// the device refuses on `Apply` (a viewport larger than the target current by then) stays as the
/// device holds it. Main thread only, like the device.
#pragma once

#include <array>

#include "platform/gpu/d3d9.h"

namespace platform::gpu {

class DeviceStateBlock {
public:
    DeviceStateBlock() = default;
    DeviceStateBlock(const DeviceStateBlock&) = delete;
    DeviceStateBlock& operator=(const DeviceStateBlock&) = delete;
    ~DeviceStateBlock() { Clear(); }

    /// Reads every state of the device; false, with the block empty, when it cannot.
    bool Capture(IDirect3DDevice9* device);
    /// Sets the kept states on the device they came from; nothing when the block is empty.
    void Apply();
    /// Lets the kept objects go; the block is empty afterwards.
    void Clear();
    bool IsCaptured() const { return m_device != nullptr; }

    static constexpr int kStages = 8;
    static constexpr int kStageStates = 32;
    static constexpr int kSamplers = 16;
    static constexpr int kSamplerStates = 16;
    static constexpr int kLights = 8;
    static constexpr int kStreams = 16;
    static constexpr int kVsConsts = 256;
    static constexpr int kPsConsts = 224;

private:
    struct Stream {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };

    IDirect3DDevice9* m_device = nullptr;
    std::array<DWORD, D3DRS_COUNT> m_renderStates{};
    std::array<std::array<DWORD, kStageStates>, kStages> m_stageStates{};
    std::array<std::array<DWORD, kSamplerStates>, kSamplers> m_samplerStates{};
    D3DMATRIX m_world{};
    D3DMATRIX m_view{};
    D3DMATRIX m_projection{};
    std::array<D3DMATRIX, kStages> m_texMatrices{};
    D3DVIEWPORT9 m_viewport{};
    D3DMATERIAL9 m_material{};
    std::array<D3DLIGHT9, kLights> m_lights{};
    std::array<BOOL, kLights> m_lightEnabled{};
    std::array<float, 4> m_clipPlane{};
    std::array<IDirect3DBaseTexture9*, kSamplers> m_textures{};
    std::array<Stream, kStreams> m_streams{};
    IDirect3DIndexBuffer9* m_indices = nullptr;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
    IDirect3DVertexShader9* m_vertexShader = nullptr;
    IDirect3DPixelShader9* m_pixelShader = nullptr;
    std::array<float, 4 * kVsConsts> m_vsConsts{};
    std::array<float, 4 * kPsConsts> m_psConsts{};
};

}  // namespace platform::gpu
