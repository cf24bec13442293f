// The device's shaders of the caller and their constant registers. The vertex and the pixel stage
// differ only in their stage, their slot and their constant block: each call is one shape for both.
#include "platform/gpu/device.h"

#include <cstring>

#include "platform/gpu/glsl.h"

namespace platform::gpu {

namespace {

// One register is four floats of four bytes each, so register 5 begins at byte 80 of its block.
constexpr std::size_t kRegisterBytes = 16;

// Subtracting instead of adding start and count keeps a huge count from wrapping past the limit.
// With 256 registers, start 250 allows a count of up to 6. The first test has to stay first,
// because it keeps the subtraction from going below zero. A count of zero passes, even when start
// equals the number of registers.
bool RegistersFit(int registers, UINT start, UINT count) {
    return start <= static_cast<UINT>(registers) && count <= static_cast<UINT>(registers) - start;
}

/// Equal values leave the block as it is, so that nothing is sent for them.
HRESULT SetConstants(UniformBlock& block, int registers, UINT start, const float* data, UINT count) {
    if (!data || !RegistersFit(registers, start, count)) return D3DERR_INVALIDCALL;
    block.Store(std::size_t{start} * kRegisterBytes, data, std::size_t{count} * kRegisterBytes);
    return D3D_OK;
}

// Reads back from the block's own memory, under the same range rule as SetConstants, so a refused
// call leaves the caller's array untouched.
HRESULT GetConstants(UniformBlock& block, int registers, UINT start, float* data, UINT count) {
    if (!data || !RegistersFit(registers, start, count)) return D3DERR_INVALIDCALL;
    std::memcpy(data, block.Data() + std::size_t{start} * kRegisterBytes, std::size_t{count} * kRegisterBytes);
    return D3D_OK;
}

// The slot holds the device's own shader class while the caller asks for an interface pointer,
// hence the separately deduced type of out.
template <class Shader>
HRESULT GetShader(const Ref<Shader>& slot, auto** out) {
    if (!out) return D3DERR_INVALIDCALL;
    slot.CopyTo(out);
    return D3D_OK;
}

}  // namespace

// Compiles the source and then links it once on its own, so that a shader that cannot link is
// refused here with its log, and not first at a draw.
template <class Interface, GLenum kType>
HRESULT GlDevice::CreateShaderOf(std::string_view glsl, Interface** out, std::string* errors) {
    constexpr bool kVertex = kType == GL_VERTEX_SHADER;
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Compiling and linking are OpenGL calls, which act on whichever context is current.
    MakeCurrent();
    std::string log;
    const GLuint shader = CompileShader(kType, kVertex ? UserVertexSource(glsl) : UserPixelSource(glsl), &log);
    if (!shader) {
        if (errors) *errors = log;
        return D3DERR_INVALIDCALL;
    }
    ProgramKey key;
    // A reference into the key: the number assigned next serves both the test link and the
    // finished shader object, while the other stage's serial keeps its initial value.
    std::uint32_t& serial = kVertex ? key.vertexSerial : key.pixelSerial;
    serial = m_programs.NextSerial();
    // The other stage is passed as 0, so only this shader takes part in the test.
    if (!m_programs.Get(key, kVertex ? shader : 0, kVertex ? 0 : shader, m_mirror, &log).linked) {
        // The test ran under this serial, so the program cache is told to forget it before the
        // shader's name is deleted.
        m_programs.ForgetShader(serial, m_mirror);
        V3D_GL(glDeleteShader(shader));
        if (errors) *errors = log;
        return D3DERR_INVALIDCALL;
    }
    *out = new GlShader<Interface, kType>(this, shader, serial);
    return D3D_OK;
}

// A null shader is valid and empties the slot. A shader of another class or of another device is
// refused, and the slot keeps what it had.
template <class Interface, GLenum kType>
HRESULT GlDevice::SetShaderOf(Ref<GlShader<Interface, kType>>& slot, Interface* given) {
    // The cast gives null both for a null argument and for a foreign object, so the next line
    // looks at given to tell them apart.
    auto* shader = dynamic_cast<GlShader<Interface, kType>*>(given);
    if (given && (!shader || shader->GetDevice() != this)) return D3DERR_INVALIDCALL;
    if (slot.Get() == shader) return D3D_OK;
    slot = shader;
    m_programDirty = true;
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexShader(std::string_view glsl, IDirect3DVertexShader9** ppShader, std::string* pErrors) {
    return CreateShaderOf<IDirect3DVertexShader9, GL_VERTEX_SHADER>(glsl, ppShader, pErrors);
}

HRESULT GlDevice::SetVertexShader(IDirect3DVertexShader9* pShader) {
    return SetShaderOf(m_vertexShader, pShader);
}

HRESULT GlDevice::GetVertexShader(IDirect3DVertexShader9** ppShader) {
    return GetShader(m_vertexShader, ppShader);
}

// Raises none of the device's dirty flags, unlike SetVertexShader: a change of constants lives in
// the block alone and needs no other program.
HRESULT GlDevice::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) {
    return SetConstants(m_vsConstBlock, kVsConstCount, StartRegister, pConstantData, Vector4fCount);
}

HRESULT GlDevice::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) {
    return GetConstants(m_vsConstBlock, kVsConstCount, StartRegister, pConstantData, Vector4fCount);
}

// GL_FRAGMENT_SHADER makes kVertex false in CreateShaderOf, which selects UserPixelSource and the
// pixel serial.
HRESULT GlDevice::CreatePixelShader(std::string_view glsl, IDirect3DPixelShader9** ppShader, std::string* pErrors) {
    return CreateShaderOf<IDirect3DPixelShader9, GL_FRAGMENT_SHADER>(glsl, ppShader, pErrors);
}

HRESULT GlDevice::SetPixelShader(IDirect3DPixelShader9* pShader) {
    return SetShaderOf(m_pixelShader, pShader);
}

HRESULT GlDevice::GetPixelShader(IDirect3DPixelShader9** ppShader) {
    return GetShader(m_pixelShader, ppShader);
}

HRESULT GlDevice::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) {
    return SetConstants(m_psConstBlock, kPsConstCount, StartRegister, pConstantData, Vector4fCount);
}

HRESULT GlDevice::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) {
    return GetConstants(m_psConstBlock, kPsConstCount, StartRegister, pConstantData, Vector4fCount);
}

}  // namespace platform::gpu
