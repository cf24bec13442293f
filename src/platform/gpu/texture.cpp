/*
 * Implements surfaces and the storage behind flat, cube and volume textures. A texture that is not
 * a render target keeps a copy of each level in memory: `Lock` hands out a pointer into that copy,
 * and `Unlock` sends the level to OpenGL through `Upload` if it was locked for writing. A surface
 * is a view of one texture level, a renderbuffer or a plain block of memory, and `m_kind` decides
 * which path its calls take. `Allocate` has to run before a storage can be locked, because it
 * creates the copies and the lock flags.
 */
#include "platform/gpu/texture.h"

#include <cstring>

#include "platform/gpu/device.h"
#include "platform/gpu/dxt.h"

namespace platform::gpu {

namespace {

/// A rectangle as a box one slice deep; null for the whole surface.
bool RectToBox(const RECT* rect, D3DBOX& box) {
    // `box` is left untouched here, so a caller can fill it with the whole surface beforehand.
    if (!rect) return false;
    // Signs are checked before the conversion to UINT, where a left edge of -1 would wrap to
    // 4294967295.
    if (rect->left < 0 || rect->top < 0 || rect->right < rect->left || rect->bottom < rect->top) {
        box = D3DBOX{1, 1, 0, 0, 0, 1};  // refused by the lock as inverted
        return true;
    }
    box = D3DBOX{static_cast<UINT>(rect->left),
                 static_cast<UINT>(rect->top),
                 static_cast<UINT>(rect->right),
                 static_cast<UINT>(rect->bottom),
                 0,
                 1};
    return true;
}

// Empty and inverted boxes are refused. Only the origin has to lie on a block boundary: with 4x4
// blocks a left edge of 8 passes and 6 does not, while the right and bottom edges may end inside a
// block.
bool BoxFits(const D3DBOX& box, UINT width, UINT height, UINT depth, int blockSize) {
    if (box.Left >= box.Right || box.Top >= box.Bottom || box.Front >= box.Back) return false;
    if (box.Right > width || box.Bottom > height || box.Back > depth) return false;
    return box.Left % blockSize == 0 && box.Top % blockSize == 0;
}

}  // namespace

// A view of one level of a texture. It has no pixels of its own and reaches them through
// `m_storage`, so it must not outlive the storage.
GlSurface::GlSurface(TextureStorage* storage, RefCounted* container, UINT face, UINT level)
    : DeviceChild(storage->GetDevice()),
      m_kind(SurfaceKind::TextureLevel),
      m_container(container),
      m_format(&storage->GetFormat()),
      m_width(storage->GetWidth(level)),
      m_height(storage->GetHeight(level)),
      m_usage(storage->GetUsage()),
      m_pool(storage->IsRenderTarget() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED),
      m_storage(storage),
      m_face(face),
      m_level(level) {}

GlSurface::GlSurface(GlDevice* device, RefCounted* container, const FormatInfo* format, UINT width, UINT height,
                     int samples, DWORD usage)
    : DeviceChild(device),
      m_kind(SurfaceKind::Renderbuffer),
      m_container(container),
      m_format(format),
      m_width(width),
      m_height(height),
      m_samples(samples),
      m_usage(usage) {}

// A surface in system memory only, with no OpenGL object and no container; its own reference count
// decides when it is deleted.
GlSurface::GlSurface(GlDevice* device, const FormatInfo* format, UINT width, UINT height, D3DPOOL pool)
    : DeviceChild(device),
      m_kind(SurfaceKind::Memory),
      m_format(format),
      m_width(width),
      m_height(height),
      m_pool(pool),
      m_memory(LevelSize(*format, width, height)) {}

GlSurface::~GlSurface() {
    if (GlDevice* device = GetDevice()) {
        // The device drops its record of this surface before the renderbuffer is deleted.
        device->ForgetSurface(this);
        if (m_renderbuffer) {
            device->MakeCurrent();
            V3D_GL(glDeleteRenderbuffers(1, &m_renderbuffer));
        }
    }
}

// A surface with a container has no count of its own: references go to the container, so holding a
// texture's level keeps the whole texture alive. Such a surface never deletes itself; its
// container's side owns it, as `m_surfaces` does for texture levels.
ULONG GlSurface::AddRef() {
    if (m_container) return m_container->AddRef();
    return ++m_refs;
}

ULONG GlSurface::Release() {
    if (m_container) return m_container->Release();
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DSURFACE_DESC{};
    pDesc->Format = m_format->format;
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Usage = m_usage;
    pDesc->Pool = m_pool;
    pDesc->MultiSampleType = m_samples > 1 ? D3DMULTISAMPLE_NONMASKABLE : D3DMULTISAMPLE_NONE;
    pDesc->Width = m_width;
    pDesc->Height = m_height;
    return D3D_OK;
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (!pLockedRect) return D3DERR_INVALIDCALL;
    // Starts as the whole surface, which is what remains when `pRect` is null.
    D3DBOX box{0, 0, m_width, m_height, 0, 1};
    RectToBox(pRect, box);
    if (m_kind == SurfaceKind::TextureLevel) {
        INT slicePitch = 0;
        return m_storage->Lock(m_face, m_level, &box, Flags, &pLockedRect->Pitch, &slicePitch, &pLockedRect->pBits);
    }
    // Renderbuffers have no memory to point at and cannot be locked. A memory surface takes one
    // lock at a time.
    if (m_kind != SurfaceKind::Memory || m_locked) return D3DERR_INVALIDCALL;
    if (!BoxFits(box, m_width, m_height, 1, m_format->blockSize)) return D3DERR_INVALIDCALL;
    const std::size_t pitch = GetPitch();
    pLockedRect->Pitch = static_cast<INT>(pitch);
    // Offsets count blocks, not pixels. With 4x4 blocks of 8 bytes and a pitch of 32, left 8 and
    // top 4 give 1 * 32 + 2 * 8 = 48 bytes.
    pLockedRect->pBits = m_memory.data() + (box.Top / m_format->blockSize) * pitch +
                         (box.Left / m_format->blockSize) * m_format->bytesPerBlock;
    m_locked = true;
    return D3D_OK;
}

HRESULT GlSurface::UnlockRect() {
    if (m_kind == SurfaceKind::TextureLevel) return m_storage->Unlock(m_face, m_level);
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

void GlSurface::FreeGl() {
    if (m_renderbuffer) V3D_GL(glDeleteRenderbuffers(1, &m_renderbuffer));
    m_renderbuffer = 0;
}

// Gives the renderbuffer storage of the current size and sample count. An existing name is reused,
// so attachments made by name stay meaningful, but the old contents are lost. The other kinds have
// nothing to allocate and succeed at once.
bool GlSurface::Allocate() {
    if (m_kind != SurfaceKind::Renderbuffer) return true;
    GetDevice()->MakeCurrent();
    // Errors left over from earlier calls are drained, so that the check at the end reports this
    // allocation alone.
    while (V3D_GL(glGetError()) != GL_NO_ERROR) {
    }
    if (!m_renderbuffer) V3D_GL(glGenRenderbuffers(1, &m_renderbuffer));
    V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer));
    if (m_samples > 1) {
        V3D_GL(
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, m_format->internalFormat, m_width, m_height));
    } else {
        V3D_GL(glRenderbufferStorage(GL_RENDERBUFFER, m_format->internalFormat, m_width, m_height));
    }
    V3D_GL(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    return V3D_GL(glGetError()) == GL_NO_ERROR;
}

// The device forgets the surface first, since whatever it keeps for it was made with the old size
// and sample count. The new values stay in place even if the allocation fails.
bool GlSurface::Reallocate(UINT width, UINT height, int samples) {
    GetDevice()->ForgetSurface(this);
    m_width = width;
    m_height = height;
    m_samples = samples;
    return Allocate();
}

// Only records the description; the OpenGL texture and the memory copies come with `Allocate`. A
// cube has six faces, and the other types count as one face so that the same face and level loops
// serve all of them.
TextureStorage::TextureStorage(GlDevice* device, RefCounted* owner, D3DRESOURCETYPE type, const FormatInfo* format,
                               UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DPOOL pool)
    : DeviceChild(device),
      m_owner(owner),
      m_type(type),
      m_format(format),
      m_width(width),
      m_height(height),
      m_depth(depth),
      m_levels(levels),
      m_faces(type == D3DRTYPE_CUBETEXTURE ? 6 : 1),
      m_usage(usage),
      m_pool(pool),
      m_target(type == D3DRTYPE_CUBETEXTURE     ? GL_TEXTURE_CUBE_MAP
               : type == D3DRTYPE_VOLUMETEXTURE ? GL_TEXTURE_3D
                                                : GL_TEXTURE_2D) {}

TextureStorage::~TextureStorage() {
    // Surfaces go first, while the storage they point to is still whole.
    m_surfaces.clear();
    if (GlDevice* device = GetDevice(); device && m_name) {
        device->MakeCurrent();
        V3D_GL(glDeleteTextures(1, &m_name));
        // OpenGL may give a deleted name to a later texture, so the device must not go on treating
        // the old one as known.
        device->ForgetTexture(m_name);
    }
}

void TextureStorage::FreeGl() {
    if (m_name) V3D_GL(glDeleteTextures(1, &m_name));
    m_name = 0;
}

// OpenGL numbers the cube faces consecutively in the same order as Direct3D: face 2 is +Y in both.
// Other textures have a single target for binding and upload.
GLenum TextureStorage::GetFaceTarget(UINT face) const {
    return m_target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : m_target;
}

bool TextureStorage::Allocate() {
    GlDevice* device = GetDevice();
    device->MakeCurrent();
    while (V3D_GL(glGetError()) != GL_NO_ERROR) {
    }
    V3D_GL(glGenTextures(1, &m_name));
    device->GetMirror().BindTextureForEdit(m_target, m_name);
    V3D_GL(glTexParameteri(m_target, GL_TEXTURE_BASE_LEVEL, 0));
    // Without it OpenGL counts a chain shorter than the full one as incomplete and samples black.
    V3D_GL(glTexParameteri(m_target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels) - 1));
    V3D_GL(glTexParameteriv(m_target, GL_TEXTURE_SWIZZLE_RGBA, m_format->swizzle));
    // A DXT format goes to OpenGL compressed only where S3TC is usable. Otherwise the level gets
    // ordinary storage and `Upload` decodes the blocks.
    const bool compressed = m_format->compressedFormat != 0 && UseS3tc();
    // Render targets are drawn by the GPU and get no memory copy. `Lock` and `Unlock` recognise
    // them by the empty `m_memory`.
    const bool keepMemory = !IsRenderTarget();
    // One flag per face and level, so different levels can be locked at the same time.
    m_locked.assign(std::size_t{m_faces} * m_levels, 0);
    if (keepMemory) m_memory.resize(std::size_t{m_faces} * m_levels);
    for (UINT face = 0; face < m_faces; ++face) {
        for (UINT level = 0; level < m_levels; ++level) {
            const GLsizei w = static_cast<GLsizei>(GetWidth(level));
            const GLsizei h = static_cast<GLsizei>(GetHeight(level));
            const GLsizei d = static_cast<GLsizei>(GetDepth(level));
            const std::size_t size = SliceSize(level) * d;
            if (keepMemory) m_memory[Index(face, level)].assign(size, 0);
            const GLenum target = GetFaceTarget(face);
            if (compressed && m_target == GL_TEXTURE_3D) {
                V3D_GL(glCompressedTexImage3D(target, level, m_format->compressedFormat, w, h, d, 0,
                                              static_cast<GLsizei>(size), nullptr));
            } else if (compressed) {
                V3D_GL(glCompressedTexImage2D(target, level, m_format->compressedFormat, w, h, 0,
                                              static_cast<GLsizei>(size), nullptr));
            } else if (m_target == GL_TEXTURE_3D) {
                V3D_GL(glTexImage3D(target, level, m_format->internalFormat, w, h, d, 0, m_format->uploadFormat,
                                    m_format->uploadType, nullptr));
            } else {
                V3D_GL(glTexImage2D(target, level, m_format->internalFormat, w, h, 0, m_format->uploadFormat,
                                    m_format->uploadType, nullptr));
            }
            // Storage created from a null pointer has undefined contents; sending the zeroed copy
            // makes both sides agree from the start.
            if (keepMemory) Upload(face, level);
        }
    }
    if (IsRenderTarget()) m_surfaces.resize(std::size_t{m_faces} * m_levels);
    return V3D_GL(glGetError()) == GL_NO_ERROR;
}

// Sends one whole level of one face from the memory copy, however small the locked box was. The
// level's storage must already exist, because only its contents are replaced.
void TextureStorage::Upload(UINT face, UINT level) {
    GlDevice* device = GetDevice();
    device->MakeCurrent();
    device->GetMirror().BindTextureForEdit(m_target, m_name);
    const std::vector<std::uint8_t>& data = m_memory[Index(face, level)];
    const GLsizei w = static_cast<GLsizei>(GetWidth(level));
    const GLsizei h = static_cast<GLsizei>(GetHeight(level));
    const GLsizei d = static_cast<GLsizei>(GetDepth(level));
    const GLenum target = GetFaceTarget(face);
    const void* pixels = data.data();
    if (m_format->compressedFormat != 0) {
        if (UseS3tc()) {
            if (m_target == GL_TEXTURE_3D) {
                V3D_GL(glCompressedTexSubImage3D(target, level, 0, 0, 0, w, h, d, m_format->compressedFormat,
                                                 static_cast<GLsizei>(data.size()), pixels));
            } else {
                // Small levels can be 2 or 1 pixels wide, less than a block. OpenGL accepts such
                // sizes here because the update reaches the edge of the level.
                V3D_GL(glCompressedTexSubImage2D(target, level, 0, 0, w, h, m_format->compressedFormat,
                                                 static_cast<GLsizei>(data.size()), pixels));
            }
            return;
        }
        const std::size_t slice = SliceSize(level);
        // Decoded pixels take four bytes each, so a 64x32 slice needs 8192 bytes.
        const std::size_t decodedSlice = std::size_t(w) * h * 4;
        std::vector<std::uint8_t>& decoded = device->GetScratch(decodedSlice * d);
        // Each slice of a volume is compressed separately. For an 8x8x2 DXT1 level a slice is 32
        // bytes: the second is read from byte 32 and written from byte 256.
        for (GLsizei z = 0; z < d; ++z) {
            DecodeDxt(m_format->format, std::span(data).subspan(z * slice, slice), w, h,
                      decoded.data() + z * decodedSlice, std::size_t(w) * 4);
        }
        pixels = decoded.data();
    }
    if (m_target == GL_TEXTURE_3D) {
        V3D_GL(glTexSubImage3D(target, level, 0, 0, 0, w, h, d, m_format->uploadFormat, m_format->uploadType, pixels));
    } else {
        V3D_GL(glTexSubImage2D(target, level, 0, 0, w, h, m_format->uploadFormat, m_format->uploadType, pixels));
    }
}

HRESULT TextureStorage::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    if (!desc || level >= m_levels) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = m_format->format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = GetWidth(level);
    desc->Height = GetHeight(level);
    return D3D_OK;
}

HRESULT TextureStorage::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) const {
    if (!desc || level >= m_levels) return D3DERR_INVALIDCALL;
    *desc = D3DVOLUME_DESC{};
    desc->Format = m_format->format;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = GetWidth(level);
    desc->Height = GetHeight(level);
    desc->Depth = GetDepth(level);
    return D3D_OK;
}

// Surfaces are made on first request and kept in `m_surfaces`, so asking again for the same face
// and level returns the same pointer. Volume textures have no surfaces.
HRESULT TextureStorage::GetSurface(UINT face, UINT level, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!GetDevice() || m_type == D3DRTYPE_VOLUMETEXTURE || face >= m_faces || level >= m_levels) {
        return D3DERR_INVALIDCALL;
    }
    if (m_surfaces.empty()) m_surfaces.resize(std::size_t{m_faces} * m_levels);
    auto& surface = m_surfaces[Index(face, level)];
    if (!surface) surface = std::make_unique<GlSurface>(this, m_owner, face, level);
    // This reference lands on the owning texture, and the caller's `Release` takes it back from
    // there. The surface itself belongs to the `m_surfaces` slot.
    surface->AddRef();
    *out = surface.get();
    return D3D_OK;
}

// Points the caller into the memory copy; OpenGL is not involved until `Unlock`. A level that is
// already locked is refused, and so is a texture without memory copies. Once the arguments pass
// the first check, `*bits` is null on every failure.
HRESULT TextureStorage::Lock(UINT face, UINT level, const D3DBOX* box, DWORD flags, INT* rowPitch, INT* slicePitch,
                             void** bits) {
    if (!bits || !rowPitch || !slicePitch || !GetDevice()) return D3DERR_INVALIDCALL;
    *bits = nullptr;
    if (m_memory.empty() || face >= m_faces || level >= m_levels || m_locked[Index(face, level)]) {
        return D3DERR_INVALIDCALL;
    }
    // The members run left, top, right, bottom, front, back, so the far corner doubles as the
    // level's size in the check below.
    const D3DBOX whole{0, 0, GetWidth(level), GetHeight(level), 0, GetDepth(level)};
    const D3DBOX& b = box ? *box : whole;
    if (!BoxFits(b, whole.Right, whole.Bottom, whole.Back, m_format->blockSize)) return D3DERR_INVALIDCALL;
    const std::size_t pitch = RowPitch(*m_format, GetWidth(level));
    const std::size_t slice = SliceSize(level);
    *rowPitch = static_cast<INT>(pitch);
    *slicePitch = static_cast<INT>(slice);
    *bits = m_memory[Index(face, level)].data() + b.Front * slice + (b.Top / m_format->blockSize) * pitch +
            (b.Left / m_format->blockSize) * m_format->bytesPerBlock;
    // 1 means the level may be written, 2 that it is only read; `Unlock` uploads only after 1.
    m_locked[Index(face, level)] = (flags & D3DLOCK_READONLY) ? 2 : 1;
    return D3D_OK;
}

HRESULT TextureStorage::Unlock(UINT face, UINT level) {
    if (face >= m_faces || level >= m_levels || m_memory.empty()) return D3DERR_INVALIDCALL;
    char& locked = m_locked[Index(face, level)];
    if (!locked) return D3DERR_INVALIDCALL;
    const bool written = locked == 1;
    // The flag is cleared before the upload and even without a device, so a level never stays
    // locked.
    locked = 0;
    if (written && GetDevice()) Upload(face, level);
    return D3D_OK;
}

HRESULT GlTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (!pLockedRect) return D3DERR_INVALIDCALL;
    D3DBOX box;
    const bool part = RectToBox(pRect, box);
    INT slicePitch = 0;
    // Null stands for the whole level, whose size only the storage knows. An out-of-range level is
    // refused there too.
    return m_storage.Lock(0, Level, part ? &box : nullptr, Flags, &pLockedRect->Pitch, &slicePitch,
                          &pLockedRect->pBits);
}

HRESULT GlCubeTexture::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                DWORD Flags) {
    if (!pLockedRect) return D3DERR_INVALIDCALL;
    D3DBOX box;
    const bool part = RectToBox(pRect, box);
    INT slicePitch = 0;
    // The face value serves directly as the face index, and the storage refuses values of 6 and
    // above.
    return m_storage.Lock(FaceType, Level, part ? &box : nullptr, Flags, &pLockedRect->Pitch, &slicePitch,
                          &pLockedRect->pBits);
}

// The box passes through unchanged: its members are unsigned, so the sign check that rectangles
// need does not apply, and `BoxFits` does the rest.
HRESULT GlVolumeTexture::LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) {
    if (!pLockedVolume) return D3DERR_INVALIDCALL;
    return m_storage.Lock(0, Level, pBox, Flags, &pLockedVolume->RowPitch, &pLockedVolume->SlicePitch,
                          &pLockedVolume->pBits);
}

}  // namespace platform::gpu
