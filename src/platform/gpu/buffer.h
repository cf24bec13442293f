/// Vertex and index buffers, and the stream buffers that draws from memory go through. Internal to
/// src/platform/gpu.
///
/// A buffer keeps a processor copy that the locks hand out; an unlock sends the locked bytes to
/// OpenGL, into fresh storage for D3DLOCK_DISCARD. Uploads bind on a target no draw uses, so the
/// device's vertex array is never disturbed.
#pragma once

#include <span>
#include <vector>

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_mirror.h"
#include "platform/gpu/objects.h"

namespace platform::gpu {

class BufferStorage : public DeviceChild {
public:
    BufferStorage(GlDevice* device, UINT length, DWORD usage);
    ~BufferStorage() override;
    bool Allocate();
    void FreeGl() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    GLuint GetName() const { return m_name; }
    UINT GetLength() const { return static_cast<UINT>(m_memory.size()); }
    DWORD GetUsage() const { return m_usage; }

private:
    GLuint m_name = 0;
    DWORD m_usage;
    std::vector<std::uint8_t> m_memory;
    bool m_locked = false;
    UINT m_lockOffset = 0;
    UINT m_lockSize = 0;
    DWORD m_lockFlags = 0;
};

class GlVertexBuffer final : public Counted<IDirect3DVertexBuffer9> {
public:
    GlVertexBuffer(GlDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : m_storage(device, length, usage), m_fvf(fvf), m_pool(pool) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override {
        return m_storage.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
    }
    HRESULT Unlock() override { return m_storage.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;
    BufferStorage& GetStorage() { return m_storage; }

private:
    BufferStorage m_storage;
    DWORD m_fvf;
    D3DPOOL m_pool;
};

class GlIndexBuffer final : public Counted<IDirect3DIndexBuffer9> {
public:
    GlIndexBuffer(GlDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : m_storage(device, length, usage), m_format(format), m_pool(pool) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override {
        return m_storage.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
    }
    HRESULT Unlock() override { return m_storage.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
    BufferStorage& GetStorage() { return m_storage; }
    D3DFORMAT GetFormat() const { return m_format; }

private:
    BufferStorage m_storage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
};

/// A ring that draws from memory write into: data goes behind what earlier draws used, and when the
/// ring is full it starts again in fresh storage, so no draw waits for an earlier one.
class StreamBuffer {
public:
    void Free(GlMirror& mirror);
    /// Copies the bytes in (the context must be current) and answers their offset in the buffer.
    std::uintptr_t Write(GlMirror& mirror, std::span<const std::uint8_t> data);
    GLuint GetName() const { return m_name; }

private:
    GLuint m_name = 0;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
};

}  // namespace platform::gpu
