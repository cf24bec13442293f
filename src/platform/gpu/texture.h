/// Textures and surfaces of the graphics layer. Internal to src/platform/gpu.
///
/// A texture keeps its levels in OpenGL and, unless it is a render target, also in processor memory,
/// which the locks hand out; an unlock sends the level to OpenGL. Surfaces of a texture are made on
/// first request, live as long as the texture and count on it.
#pragma once

#include <memory>
#include <vector>

#include "platform/gpu/formats.h"
#include "platform/gpu/objects.h"

namespace platform::gpu {

class TextureStorage;

enum class SurfaceKind {
    /// A level (or face level) of a texture.
    TextureLevel,
    /// An OpenGL render buffer: the back buffer, depth-stencil surfaces and render targets.
    Renderbuffer,
    /// Processor memory only.
    Memory,
};

class GlSurface final : public IDirect3DSurface9, public DeviceChild {
public:
    GlSurface(TextureStorage* storage, RefCounted* container, UINT face, UINT level);
    /// A render buffer; a container (the device for its own) takes the counting over.
    GlSurface(GlDevice* device, RefCounted* container, const FormatInfo* format, UINT width, UINT height, int samples,
              DWORD usage);
    GlSurface(GlDevice* device, const FormatInfo* format, UINT width, UINT height, D3DPOOL pool);
    ~GlSurface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    void FreeGl() override;
    /// False when OpenGL refused the storage.
    bool Allocate();
    /// New size and samples for the device's own surfaces; the contents are lost.
    bool Reallocate(UINT width, UINT height, int samples);

    SurfaceKind GetKind() const { return m_kind; }
    UINT GetWidth() const { return m_width; }
    UINT GetHeight() const { return m_height; }
    const FormatInfo& GetFormat() const { return *m_format; }
    int GetSamples() const { return m_samples; }
    GLuint GetRenderbuffer() const { return m_renderbuffer; }
    TextureStorage* GetStorage() const { return m_storage; }
    UINT GetFace() const { return m_face; }
    UINT GetLevel() const { return m_level; }
    std::vector<std::uint8_t>& GetMemory() { return m_memory; }
    std::size_t GetPitch() const { return RowPitch(*m_format, m_width); }

private:
    SurfaceKind m_kind;
    RefCounted* m_container = nullptr;
    ULONG m_refs = 1;
    const FormatInfo* m_format = nullptr;
    UINT m_width = 0;
    UINT m_height = 0;
    int m_samples = 0;
    DWORD m_usage = 0;
    D3DPOOL m_pool = D3DPOOL_DEFAULT;
    GLuint m_renderbuffer = 0;
    TextureStorage* m_storage = nullptr;
    UINT m_face = 0;
    UINT m_level = 0;
    std::vector<std::uint8_t> m_memory;
    bool m_locked = false;
};

/// The levels of one texture of any kind.
class TextureStorage final : public DeviceChild {
public:
    TextureStorage(GlDevice* device, RefCounted* owner, D3DRESOURCETYPE type, const FormatInfo* format, UINT width,
                   UINT height, UINT depth, UINT levels, DWORD usage, D3DPOOL pool);
    ~TextureStorage() override;

    /// False when OpenGL refused the storage.
    bool Allocate();
    void FreeGl() override;

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) const;
    HRESULT GetSurface(UINT face, UINT level, IDirect3DSurface9** out);
    HRESULT Lock(UINT face, UINT level, const D3DBOX* box, DWORD flags, INT* rowPitch, INT* slicePitch, void** bits);
    HRESULT Unlock(UINT face, UINT level);

    D3DRESOURCETYPE GetType() const { return m_type; }
    GLenum GetTarget() const { return m_target; }
    GLenum GetFaceTarget(UINT face) const;
    GLuint GetName() const { return m_name; }
    const FormatInfo& GetFormat() const { return *m_format; }
    UINT GetLevels() const { return m_levels; }
    UINT GetFaces() const { return m_faces; }
    UINT GetWidth(UINT level) const { return LevelExtent(m_width, level); }
    UINT GetHeight(UINT level) const { return LevelExtent(m_height, level); }
    UINT GetDepth(UINT level) const { return m_type == D3DRTYPE_VOLUMETEXTURE ? LevelExtent(m_depth, level) : 1; }
    DWORD GetUsage() const { return m_usage; }
    bool IsRenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }

private:
    std::size_t Index(UINT face, UINT level) const { return std::size_t{face} * m_levels + level; }
    std::size_t SliceSize(UINT level) const { return LevelSize(*m_format, GetWidth(level), GetHeight(level)); }
    void Upload(UINT face, UINT level);

    RefCounted* m_owner;
    D3DRESOURCETYPE m_type;
    const FormatInfo* m_format;
    UINT m_width;
    UINT m_height;
    UINT m_depth;
    UINT m_levels;
    UINT m_faces;
    DWORD m_usage;
    D3DPOOL m_pool;
    GLenum m_target;
    GLuint m_name = 0;
    std::vector<std::vector<std::uint8_t>> m_memory;
    std::vector<char> m_locked;
    std::vector<std::unique_ptr<GlSurface>> m_surfaces;
};

/// What the device needs of any texture kind.
class TextureAccess {
public:
    virtual TextureStorage& GetStorage() = 0;

protected:
    ~TextureAccess() = default;
};

class GlTexture final : public Counted<IDirect3DTexture9>, public TextureAccess {
public:
    GlTexture(GlDevice* device, const FormatInfo* format, UINT width, UINT height, UINT levels, DWORD usage,
              D3DPOOL pool)
        : m_storage(device, this, D3DRTYPE_TEXTURE, format, width, height, 1, levels, usage, pool) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return m_storage.GetLevels(); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override { return m_storage.GetLevelDesc(Level, pDesc); }
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override {
        return m_storage.GetSurface(0, Level, ppSurfaceLevel);
    }
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override { return m_storage.Unlock(0, Level); }
    TextureStorage& GetStorage() override { return m_storage; }

private:
    TextureStorage m_storage;
};

class GlCubeTexture final : public Counted<IDirect3DCubeTexture9>, public TextureAccess {
public:
    GlCubeTexture(GlDevice* device, const FormatInfo* format, UINT edge, UINT levels, DWORD usage, D3DPOOL pool)
        : m_storage(device, this, D3DRTYPE_CUBETEXTURE, format, edge, edge, 1, levels, usage, pool) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return m_storage.GetLevels(); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override { return m_storage.GetLevelDesc(Level, pDesc); }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) override {
        return m_storage.GetSurface(FaceType, Level, ppCubeMapSurface);
    }
    HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override { return m_storage.Unlock(FaceType, Level); }
    TextureStorage& GetStorage() override { return m_storage; }

private:
    TextureStorage m_storage;
};

class GlVolumeTexture final : public Counted<IDirect3DVolumeTexture9>, public TextureAccess {
public:
    GlVolumeTexture(GlDevice* device, const FormatInfo* format, UINT width, UINT height, UINT depth, UINT levels,
                    DWORD usage, D3DPOOL pool)
        : m_storage(device, this, D3DRTYPE_VOLUMETEXTURE, format, width, height, depth, levels, usage, pool) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return m_storage.GetLevels(); }
    HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) override { return m_storage.GetLevelDesc(Level, pDesc); }
    HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
    HRESULT UnlockBox(UINT Level) override { return m_storage.Unlock(0, Level); }
    TextureStorage& GetStorage() override { return m_storage; }

private:
    TextureStorage m_storage;
};

/// What the device needs of a texture of the layer's own, of any kind; null for any other object.
inline TextureAccess* TextureAccessOf(IDirect3DBaseTexture9* texture) {
    if (auto* flat = OwnObject<GlTexture>(texture)) return flat;
    if (auto* cube = OwnObject<GlCubeTexture>(texture)) return cube;
    return OwnObject<GlVolumeTexture>(texture);
}

}  // namespace platform::gpu
