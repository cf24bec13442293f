// The device's stored states: transforms, viewport, material and lights, render, stage and sampler
// states, textures, vertex streams and indices. Each is kept as given; a value equal to the stored
// one changes nothing, and a new one only marks what the next draw must turn into OpenGL.
#include "platform/gpu/device.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/gpu/glsl.h"

namespace platform::gpu {

// World, view and projection have one slot each, and the texture matrices have one per stage. Each
// case compares before it stores, because afterwards the old value is gone and the change could no
// longer be seen.
HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is what skips a repeated set
    auto same = [pMatrix](const D3DMATRIX& stored) { return std::memcmp(&stored, pMatrix, sizeof stored) == 0; };
    switch (State) {
        case D3DTS_WORLD:
            if (same(m_world)) return D3D_OK;
            m_world = *pMatrix;
            m_transformsDirty = true;
            return D3D_OK;
        case D3DTS_VIEW:
            if (same(m_view)) return D3D_OK;
            m_view = *pMatrix;
            // Lights are given in world space, so their place relative to the camera changes with
            // the view. A new world matrix moves only the geometry and leaves the lighting flag
            // alone.
            m_transformsDirty = m_lightingDirty = true;
            return D3D_OK;
        case D3DTS_PROJECTION:
            if (same(m_projection)) return D3D_OK;
            m_projection = *pMatrix;
            // The projection goes into the uniform block at once, while world and view are only
            // kept and flagged here.
            m_transformBlock.StoreValue(offsetof(TransformBlockData, projection), *pMatrix);
            m_transformsDirty = m_commonDirty = true;
            return D3D_OK;
        default: break;
    }
    // The eight texture states are consecutive values, so the distance from the first one is the
    // stage: D3DTS_TEXTURE2 gives stage 2.
    if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7) {
        const int stage = State - D3DTS_TEXTURE0;
        if (same(m_texMatrices[stage])) return D3D_OK;
        m_texMatrices[stage] = *pMatrix;
        // Matrices are 64 bytes each, so stage 2 lands 128 bytes into the texture array of the
        // block. The block takes the value directly, and no dirty flag is raised.
        m_transformBlock.StoreValue(offsetof(TransformBlockData, texture) + stage * sizeof(D3DMATRIX), *pMatrix);
        return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

// Answers from the stored matrices and not from the uniform block, so world and view are current
// even while their flag is still waiting for a draw.
HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    switch (State) {
        case D3DTS_WORLD: *pMatrix = m_world; return D3D_OK;
        case D3DTS_VIEW: *pMatrix = m_view; return D3D_OK;
        case D3DTS_PROJECTION: *pMatrix = m_projection; return D3D_OK;
        default: break;
    }
    if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7) {
        *pMatrix = m_texMatrices[State - D3DTS_TEXTURE0];
        return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = *pViewport;
    // The sums are made in 64 bits: in 32 bits, X of 4294967295 plus Width of 2 would wrap to 1
    // and pass. The depth tests are written as negated ranges so that a NaN, which fails each
    // comparison, is refused too. MinZ and MaxZ are not compared with each other.
    if (v.Width == 0 || v.Height == 0 || std::uint64_t{v.X} + v.Width > m_target->GetWidth() ||
        std::uint64_t{v.Y} + v.Height > m_target->GetHeight() || !(v.MinZ >= 0 && v.MinZ <= 1) ||
        !(v.MaxZ >= 0 && v.MaxZ <= 1)) {
        return D3DERR_INVALIDCALL;
    }
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is what skips a repeated set
    if (std::memcmp(&m_viewport, &v, sizeof v) == 0) return D3D_OK;
    m_viewport = v;
    m_commonDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = m_viewport;
    return D3D_OK;
}

// The material reaches the shaders as values only, so a new one marks the lighting and leaves the
// program as it is.
HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is what skips a repeated set
    if (std::memcmp(&m_material, pMaterial, sizeof m_material) == 0) return D3D_OK;
    m_material = *pMaterial;
    m_lightingDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetMaterial(D3DMATERIAL9* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = m_material;
    return D3D_OK;
}

HRESULT GlDevice::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
    // Point, spot and directional are the values 1 to 3, so a structure filled with zeros is
    // refused for its type.
    if (!pLight || Index >= kLightCount || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL) {
        return D3DERR_INVALIDCALL;
    }
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is what skips a repeated set
    if (std::memcmp(&m_lights[Index], pLight, sizeof *pLight) == 0) return D3D_OK;
    // Has to run before the light is overwritten, since it needs the old type. Turning a point
    // light into a spot light marks the program, while a new colour or position marks only the
    // lighting values. The type counts even while the light is disabled.
    if (m_lights[Index].Type != pLight->Type) m_programDirty = true;
    m_lights[Index] = *pLight;
    m_lightingDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetLight(DWORD Index, D3DLIGHT9* pLight) {
    if (!pLight || Index >= kLightCount) return D3DERR_INVALIDCALL;
    *pLight = m_lights[Index];
    return D3D_OK;
}

// Enable is reduced to true or false before the comparison, so passing 2 for a light that is
// already on changes nothing.
HRESULT GlDevice::LightEnable(DWORD Index, BOOL Enable) {
    if (Index >= kLightCount) return D3DERR_INVALIDCALL;
    if (m_lightEnabled[Index] == (Enable != 0)) return D3D_OK;
    m_lightEnabled[Index] = Enable != 0;
    // Switching a light affects both the choice of program and the lighting values, so both flags
    // go up.
    m_programDirty = m_lightingDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetLightEnable(DWORD Index, BOOL* pEnable) {
    if (!pEnable || Index >= kLightCount) return D3DERR_INVALIDCALL;
    *pEnable = m_lightEnabled[Index] ? 1 : 0;
    return D3D_OK;
}

// Only plane 0 exists here, given as four floats; a higher index is refused.
HRESULT GlDevice::SetClipPlane(DWORD Index, const float* pPlane) {
    if (!pPlane || Index != 0) return D3DERR_INVALIDCALL;
    // Compares as numbers and not as bits, unlike the matrices: 0 and -0 count as equal, and a
    // plane holding a NaN is stored and marked on each call.
    if (std::equal(pPlane, pPlane + 4, m_clipPlane.begin())) return D3D_OK;
    std::copy(pPlane, pPlane + 4, m_clipPlane.begin());
    m_commonDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetClipPlane(DWORD Index, float* pPlane) {
    if (!pPlane || Index != 0) return D3DERR_INVALIDCALL;
    std::copy(m_clipPlane.begin(), m_clipPlane.end(), pPlane);
    return D3D_OK;
}

// Stores the value first and then sorts the state by what depends on it: the program, the lighting
// values or the common values.
HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    if (State >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    DWORD& stored = m_renderStates[State];
    if (stored == Value) return D3D_OK;
    stored = Value;
    switch (State) {
        case D3DRS_LIGHTING:
        case D3DRS_LOCALVIEWER:
        case D3DRS_NORMALIZENORMALS:
        case D3DRS_COLORVERTEX:
        case D3DRS_DIFFUSEMATERIALSOURCE:
        case D3DRS_SPECULARMATERIALSOURCE:
        case D3DRS_AMBIENTMATERIALSOURCE:
        case D3DRS_EMISSIVEMATERIALSOURCE:
        // These states pick the program, so even a switch such as D3DRS_LIGHTING going from 1 to 0
        // asks for another look at which one is needed.
        case D3DRS_SPECULARENABLE: m_programDirty = true; break;
        // The ambient colour is just a value for the lighting, so the program can stay.
        case D3DRS_AMBIENT: m_lightingDirty = true; break;
        case D3DRS_FOGENABLE:
        case D3DRS_FOGCOLOR:
        case D3DRS_FOGTABLEMODE:
        case D3DRS_FOGVERTEXMODE:
        case D3DRS_FOGSTART:
        case D3DRS_FOGEND:
        case D3DRS_FOGDENSITY:
        case D3DRS_ALPHATESTENABLE:
        case D3DRS_ALPHAFUNC:
        case D3DRS_ALPHAREF:
        // Fog, alpha test and clip plane settings mark the common values and not the program. A
        // state that is to affect the program as well would need its own case above.
        case D3DRS_CLIPPLANEENABLE: m_commonDirty = true; break;
        // Other states are stored without raising a flag here.
        default: break;
    }
    return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (!pValue || State >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    *pValue = m_renderStates[State];
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
    if (Stage >= kSamplerCount) return D3DERR_INVALIDCALL;
    // Comes before the lookup of the storage, so binding the same texture again costs one
    // comparison. It also means that the code below never sees null replacing null.
    if (m_textures[Stage].Get() == pTexture) return D3D_OK;
    TextureStorage* storage = nullptr;
    if (pTexture) {
        TextureAccess* access = TextureAccessOf(pTexture);
        // The texture must offer its storage and belong to this device. Refusing happens before
        // anything is assigned, so the stage keeps its old texture.
        if (!access || access->GetStorage().GetDevice() != this) return D3DERR_INVALIDCALL;
        storage = &access->GetStorage();
    }
    // The generated programs know a stage's kind of texture, not which one it is.
    const TextureStorage* previous = m_textureStorage[Stage];
    // Replacing one 2D texture with another keeps the program. Going to or from an empty stage, or
    // to another type of texture, marks it.
    if (!previous || !storage || previous->GetType() != storage->GetType()) m_programDirty = true;
    m_textures[Stage] = pTexture;
    // Set together with the texture above, so that the storage entry always belongs to the bound
    // texture, or is null with it.
    m_textureStorage[Stage] = storage;
    // One bit per stage, so stage 3 adds the value 8 and the other stages' bits stay as they are.
    m_texturesDirty |= 1u << Stage;
    return D3D_OK;
}

HRESULT GlDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
    if (!ppTexture || Stage >= kSamplerCount) return D3DERR_INVALIDCALL;
    m_textures[Stage].CopyTo(ppTexture);
    return D3D_OK;
}

// Stage states feed the choice of program, so any changed value marks it, whichever type it has.
// Types 0 to 31 are accepted, including numbers that name no state.
HRESULT GlDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    if (Stage >= kStageCount || Type >= 32) return D3DERR_INVALIDCALL;
    DWORD& stored = m_stageStates[Stage][Type];
    if (stored == Value) return D3D_OK;
    stored = Value;
    m_programDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (!pValue || Stage >= kStageCount || Type >= 32) return D3DERR_INVALIDCALL;
    *pValue = m_stageStates[Stage][Type];
    return D3D_OK;
}

// Sampler states leave the program alone and mark only their own sampler: a change on sampler 2
// sets the bit of value 4.
HRESULT GlDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
    if (Sampler >= kSamplerCount || Type >= 16) return D3DERR_INVALIDCALL;
    DWORD& stored = m_samplerStates[Sampler][Type];
    if (stored == Value) return D3D_OK;
    stored = Value;
    m_samplersDirty |= 1u << Sampler;
    return D3D_OK;
}

HRESULT GlDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
    if (!pValue || Sampler >= kSamplerCount || Type >= 16) return D3DERR_INVALIDCALL;
    *pValue = m_samplerStates[Sampler][Type];
    return D3D_OK;
}

// Only remembers the choice, with any nonzero value counting as true; no flag is raised.
HRESULT GlDevice::SetSoftwareVertexProcessing(BOOL bSoftware) {
    m_softwareProcessing = bSoftware != 0;
    return D3D_OK;
}

HRESULT GlDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
    if (pDecl == m_declaration.Get()) return D3D_OK;
    // A null result can mean a null argument or an object that is not the device's own kind, and
    // the next line refuses only the second. Null itself clears the declaration.
    auto* decl = OwnObject<GlDeclaration>(pDecl);
    if (pDecl && !decl) return D3DERR_INVALIDCALL;
    m_declaration = decl;
    // The declaration says which vertex elements exist, so it bears on the attribute setup and on
    // the program alike.
    m_attributesDirty = m_programDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
    if (!ppDecl) return D3DERR_INVALIDCALL;
    m_declaration.CopyTo(ppDecl);
    return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                  UINT Stride) {
    if (StreamNumber >= kStreamCount) return D3DERR_INVALIDCALL;
    StreamSource& stream = m_streams[StreamNumber];
    // All three values must match to skip the work: the same buffer with a new offset still needs
    // its attributes set up again.
    if (pStreamData == stream.buffer.Get() && stream.offset == OffsetInBytes && stream.stride == Stride) return D3D_OK;
    auto* buffer = OwnObject<GlVertexBuffer>(pStreamData);
    // Checked before any field is written, so a refused call cannot leave a new buffer paired with
    // the old offset and stride. A null buffer is accepted and stored with the offset and stride
    // given.
    if (pStreamData && (!buffer || buffer->GetStorage().GetDevice() != this)) return D3DERR_INVALIDCALL;
    stream.buffer = buffer;
    stream.offset = OffsetInBytes;
    stream.stride = Stride;
    m_attributesDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                  UINT* pStride) {
    // All three outputs are required, and nothing is written unless all are present.
    if (StreamNumber >= kStreamCount || !ppStreamData || !pOffsetInBytes || !pStride) return D3DERR_INVALIDCALL;
    const StreamSource& stream = m_streams[StreamNumber];
    stream.buffer.CopyTo(ppStreamData);
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    return D3D_OK;
}

HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
    if (pIndexData == m_indices.Get()) return D3D_OK;
    auto* buffer = OwnObject<GlIndexBuffer>(pIndexData);
    if (pIndexData && (!buffer || buffer->GetStorage().GetDevice() != this)) return D3DERR_INVALIDCALL;
    // Raises no dirty flag, unlike SetStreamSource, so the change shows only in m_indices itself.
    m_indices = buffer;
    return D3D_OK;
}

HRESULT GlDevice::GetIndices(IDirect3DIndexBuffer9** ppIndexData) {
    if (!ppIndexData) return D3DERR_INVALIDCALL;
    m_indices.CopyTo(ppIndexData);
    return D3D_OK;
}

}  // namespace platform::gpu
