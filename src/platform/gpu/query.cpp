/*
 * Maps Direct3D's begin, end and poll calls onto one OpenGL query object. `Issue` has the device
 * start and stop the counting, and `GetData` fetches the count once and keeps it for later calls.
 * Both go by `m_state`, and without a device both refuse.
 */
#include "platform/gpu/query.h"

#include "platform/gpu/device.h"

namespace platform::gpu {

GlQuery::~GlQuery() {
    if (GlDevice* device = GetDevice()) {
        device->EndOcclusion(this);
        device->MakeCurrent();
        V3D_GL(glDeleteQueries(1, &m_name));
    }
}

void GlQuery::FreeGl() {
    if (m_name) V3D_GL(glDeleteQueries(1, &m_name));
    m_name = 0;
}

HRESULT GlQuery::Issue(DWORD dwIssueFlags) {
    GlDevice* device = GetDevice();
    if (!device) return D3DERR_INVALIDCALL;
    if (dwIssueFlags & D3DISSUE_BEGIN) {
        device->BeginOcclusion(this);
        m_state = State::Building;
        return D3D_OK;
    }
    if (dwIssueFlags & D3DISSUE_END) {
        // An end with no begin before it stops nothing: a signaled query has its result set to 0,
        // an issued one stays pending.
        if (m_state == State::Building) {
            device->EndOcclusion(this);
            m_state = State::Issued;
        } else if (m_state == State::Signaled) {
            m_result = 0;
        }
        return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT GlQuery::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) {
    GlDevice* device = GetDevice();
    if (!device || (pData && dwSize < sizeof(DWORD))) return D3DERR_INVALIDCALL;
    if (m_state == State::Building) return S_FALSE;
    if (m_state == State::Issued) {
        device->MakeCurrent();
        GLuint available = 0;
        V3D_GL(glGetQueryObjectuiv(m_name, GL_QUERY_RESULT_AVAILABLE, &available));
        // Reading the result before it is available would block until the GPU catches up, so the
        // caller gets S_FALSE and asks again.
        if (!available) {
            if (dwGetDataFlags & D3DGETDATA_FLUSH) V3D_GL(glFlush());
            return S_FALSE;
        }
        GLuint samples = 0;
        V3D_GL(glGetQueryObjectuiv(m_name, GL_QUERY_RESULT, &samples));
        m_result = samples;
        m_state = State::Signaled;
    }
    if (pData) *static_cast<DWORD*>(pData) = m_result;
    return D3D_OK;
}

}  // namespace platform::gpu
