/// Occlusion queries. Internal to src/platform/gpu.
#pragma once

#include "platform/gpu/gl_api.h"
#include "platform/gpu/objects.h"

namespace platform::gpu {

// Owns the OpenGL query name it is built with, which goes in the destructor or in `FreeGl`.
class GlQuery final : public Counted<IDirect3DQuery9>, public DeviceChild {
public:
    GlQuery(GlDevice* device, GLuint name) : DeviceChild(device), m_name(name) {}
    ~GlQuery() override;
    void FreeGl() override;

    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_OCCLUSION; }
    DWORD GetDataSize() override { return sizeof(DWORD); }
    HRESULT Issue(DWORD dwIssueFlags) override;
    HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;

    GLuint GetName() const { return m_name; }
    /// The device ended the counting because another query began.
    void EndedByDevice() { m_state = State::Issued; }

private:
    // Issued means counting has ended but the result is not yet read; Signaled means `m_result`
    // holds the answer. A new query is Signaled with 0, so `GetData` succeeds before any begin.
    enum class State { Signaled, Building, Issued };

    GLuint m_name;
    State m_state = State::Signaled;
    DWORD m_result = 0;
};

}  // namespace platform::gpu
