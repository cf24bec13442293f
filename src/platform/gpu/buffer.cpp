/*
 * Keeps a processor copy of each buffer beside its OpenGL object and sends over what a lock has
 * changed. Allocate must create the object before an unlock can upload to it; Lock then hands out
 * memory and records the range, and Unlock transfers that range. StreamBuffer keeps no copy and
 * appends the bytes of each draw to one shared buffer. Uploads bind through the mirror, which has
 * to be told when a buffer name is deleted in the destructor or in StreamBuffer::Free.
 */
#include "platform/gpu/buffer.h"

#include <algorithm>

#include "platform/gpu/device.h"

namespace platform::gpu {

BufferStorage::BufferStorage(GlDevice* device, UINT length, DWORD usage)
    : DeviceChild(device), m_usage(usage), m_memory(length) {}

BufferStorage::~BufferStorage() {
    // The device may already be gone, in which case there is no context to delete the name in.
    if (GlDevice* device = GetDevice(); device && m_name) {
        device->MakeCurrent();
        V3D_GL(glDeleteBuffers(1, &m_name));
        device->ForgetBuffer(m_name);
    }
}

// Does not make the context current, so the caller must have done so. The zeroed name keeps the
// destructor from deleting it again; the processor copy stays.
void BufferStorage::FreeGl() {
    if (m_name) V3D_GL(glDeleteBuffers(1, &m_name));
    m_name = 0;
}

bool BufferStorage::Allocate() {
    GetDevice()->MakeCurrent();
    // Drains errors left by earlier calls, so that the check at the end speaks only for this
    // allocation, for example when memory runs out.
    while (V3D_GL(glGetError()) != GL_NO_ERROR) {
    }
    V3D_GL(glGenBuffers(1, &m_name));
    GetDevice()->GetMirror().BindCopyWriteBuffer(m_name);
    V3D_GL(glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_memory.size()), m_memory.data(),
                        (m_usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
    return V3D_GL(glGetError()) == GL_NO_ERROR;
}

HRESULT BufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (!GetDevice() || m_locked || offset > m_memory.size()) return D3DERR_INVALIDCALL;
    // Size 0 means the rest of the buffer: with 100 bytes and offset 40 it becomes 60, while an
    // explicit 61 is refused. Comparing with the remainder avoids an overflow in offset plus size.
    if (size == 0) size = static_cast<UINT>(m_memory.size()) - offset;
    if (size > m_memory.size() - offset) return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    *data = m_memory.data() + offset;
    return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    GlDevice* device = GetDevice();
    // A read-only or empty lock changes nothing, so it ends without touching OpenGL.
    if (!device || (m_lockFlags & D3DLOCK_READONLY) || m_lockSize == 0) return D3D_OK;
    device->MakeCurrent();
    device->GetMirror().BindCopyWriteBuffer(m_name);
    if (m_lockFlags & D3DLOCK_DISCARD) {
        // Fresh storage: draws still reading the old contents keep them and nobody waits.
        V3D_GL(glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_memory.size()), nullptr,
                            (m_usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
    }
    V3D_GL(glBufferSubData(GL_COPY_WRITE_BUFFER, m_lockOffset, m_lockSize, m_memory.data() + m_lockOffset));
    return D3D_OK;
}

HRESULT GlVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DVERTEXBUFFER_DESC{};
    pDesc->Usage = m_storage.GetUsage();
    pDesc->Pool = m_pool;
    pDesc->Size = m_storage.GetLength();
    pDesc->FVF = m_fvf;
    return D3D_OK;
}

HRESULT GlIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DINDEXBUFFER_DESC{};
    pDesc->Format = m_format;
    pDesc->Usage = m_storage.GetUsage();
    pDesc->Pool = m_pool;
    pDesc->Size = m_storage.GetLength();
    return D3D_OK;
}

void StreamBuffer::Free(GlMirror& mirror) {
    if (m_name) {
        V3D_GL(glDeleteBuffers(1, &m_name));
        mirror.ForgetBuffer(m_name);
    }
    // A capacity of zero makes the next write that carries data allocate storage again.
    m_name = 0;
    m_capacity = 0;
    m_used = 0;
}

// The offset must be used in a draw before the next write, since a write that starts over replaces
// the storage.
std::uintptr_t StreamBuffer::Write(GlMirror& mirror, std::span<const std::uint8_t> data) {
    constexpr std::size_t kAlign = 16;
    constexpr std::size_t kMinimum = std::size_t{1} << 20;
    if (!m_name) V3D_GL(glGenBuffers(1, &m_name));
    mirror.BindCopyWriteBuffer(m_name);
    // Rounds up to a multiple of 16: after 20 used bytes the next data starts at 32.
    const std::size_t start = (m_used + kAlign - 1) / kAlign * kAlign;
    if (start + data.size() > m_capacity) {
        // The capacity does not shrink here, and it is at least twice the data: 700000 bytes ask
        // for 1400000, more than the minimum of 1048576.
        m_capacity = std::max({m_capacity, kMinimum, data.size() * 2});
        V3D_GL(glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_capacity), nullptr, GL_STREAM_DRAW));
        m_used = 0;
        V3D_GL(glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(data.size()), data.data()));
        m_used = data.size();
        return 0;
    }
    V3D_GL(glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(data.size()),
                           data.data()));
    m_used = start + data.size();
    return start;
}

}  // namespace platform::gpu
