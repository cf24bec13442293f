/*
 * Holds a two-dimensional Direct3D 9 texture, either created from a stored description or adopted
 * ready made. The base class does the shared loading and reading through the lock and extent
 * methods given here. Creation runs through Make, which the constructor, an update and a device
 * reset each call, and which leaves an existing texture alone. Render targets refuse locks, so
 * their pixels are fetched through a copy in system memory.
 */
#include "drv/d3d/tex_std.h"

#include "drv/d3d/tex_pixels.h"
#include "util/cont/bitmap.h"

using namespace platform::gpu;

v3d_CDrvD3dStdTex::v3d_CDrvD3dStdTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, v3d_DrvGfxTexProp props,
                                     const v3d_CDrvD3dTexFormats& formats, int width, int height)
    : v3d_CDrvD3dTexBase(env, name, props, formats), m_width(width), m_height(height), m_ownDesc(true) {
    // Creation may fail here without the object becoming invalid: the texture stays empty, the
    // extent reads as 0, and Update or a device reset tries again.
    Make();
}

v3d_CDrvD3dStdTex::v3d_CDrvD3dStdTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, IDirect3DTexture9* adopted)
    : v3d_CDrvD3dTexBase(env, name, v3d_DrvGfxTexProp::None, {}) {
    m_tex.Adopt(adopted);
    D3DSURFACE_DESC desc;
    // An adopted texture describes itself: extent and format come from its top level. If that
    // query fails, these members are left as they were.
    if (m_tex && SUCCEEDED(m_tex->GetLevelDesc(0, &desc))) {
        m_width = int(desc.Width);
        m_height = int(desc.Height);
        m_formats.colour = m_formats.load = desc.Format;
    }
}

v3d_CDrvD3dStdTex::~v3d_CDrvD3dStdTex() = default;

bool v3d_CDrvD3dStdTex::IsRenderTarget() const {
    return v3d_DrvGfxHas(m_props, v3d_DrvGfxTexProp::RenderTarget);
}

bool v3d_CDrvD3dStdTex::Make() {
    // Repeated calls are harmless, as an existing texture is kept and reported as success. Without
    // a device or a valid extent there is nothing to create.
    if (m_tex || Device() == nullptr || m_width < 1 || m_height < 1) return bool(m_tex);
    const bool target = IsRenderTarget();
    // Zero asks Direct3D for the full mipmap chain down to 1 by 1.
    const UINT levels = v3d_DrvGfxHas(m_props, v3d_DrvGfxTexProp::Mipmap) ? 0 : 1;
    DWORD usage = target ? D3DUSAGE_RENDERTARGET : 0;
    D3DFORMAT format = m_formats.colour;
    // A depth format takes precedence: it replaces both the colour format and the render-target
    // usage.
    if (m_formats.depth != D3DFMT_UNKNOWN) {
        usage = D3DUSAGE_DEPTHSTENCIL;
        format = m_formats.depth;
    }
    // Direct3D 9 demands the default pool for render targets and depth textures, and that pool
    // must be released before a reset. Managed textures survive one, as the runtime keeps a copy
    // in system memory.
    const D3DPOOL pool = target || usage == D3DUSAGE_DEPTHSTENCIL ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    Dx("CreateTexture", [&] {
        return Device()->CreateTexture(UINT(m_width), UINT(m_height), levels, usage, format, pool, m_tex.Out());
    });
    return bool(m_tex);
}

void v3d_CDrvD3dStdTex::GetExtent(int& width, int& height, int& depth) {
    const bool made = bool(m_tex);
    width = made ? m_width : 0;
    height = made ? m_height : 0;
    depth = made ? 1 : 0;
}

int v3d_CDrvD3dStdTex::GetLevelCount() {
    return m_tex ? int(m_tex->GetLevelCount()) : 0;
}

bool v3d_CDrvD3dStdTex::GetLevelExtent(int level, int& width, int& height, int& depth) {
    // Without a texture the level count is 0, so every level is refused. For 256 by 64, level 7 is
    // 2 by 1, each extent stopping at 1.
    if (level < 0 || level >= GetLevelCount()) return false;
    width = v3d_DrvD3dLevelExtent(m_width, level);
    height = v3d_DrvD3dLevelExtent(m_height, level);
    depth = 1;
    return true;
}

D3DFORMAT v3d_CDrvD3dStdTex::GetStorageFormat() {
    return m_formats.colour;
}

bool v3d_CDrvD3dStdTex::LockLevel(D3DCUBEMAP_FACES, int level, bool readOnly, Locked& out) {
    // Render targets in the default pool cannot be locked; GetBitmap takes another way for them.
    // On failure out is left untouched.
    if (!m_tex || IsRenderTarget()) return false;
    D3DLOCKED_RECT locked;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    if (FAILED(Dx("LockRect", [&] { return m_tex->LockRect(UINT(level), &locked, nullptr, flags); }))) return false;
    out.bits = locked.pBits;
    out.pitch = locked.Pitch;
    return true;
}

void v3d_CDrvD3dStdTex::UnlockLevel(D3DCUBEMAP_FACES, int level) {
    Dx("UnlockRect", [&] { return m_tex->UnlockRect(UINT(level)); });
}

bool v3d_CDrvD3dStdTex::Update(int face, int level, int width, int height, int depth,
                               std::span<const std::uint32_t> pixels) {
    // Creation has to precede the base class's update, which needs a texture to write to. The
    // result is true just when this call made the texture, not when pixels were merely written.
    const bool replaced = !m_tex && m_ownDesc && Make();
    v3d_CDrvD3dTexBase::Update(face, level, width, height, depth, pixels);
    return replaced;
}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CDrvD3dStdTex::GetBitmap(int part) {
    if (!IsRenderTarget() || !m_tex) return v3d_CDrvD3dTexBase::GetBitmap(part);
    // A render target only lives on the device: it is copied into processor memory first.
    v3d_CDrvDxCom<IDirect3DSurface9> level;
    v3d_CDrvDxCom<IDirect3DSurface9> copy;
    // The steps run in order, and the first failure skips the rest and gives an empty pointer.
    // GetRenderTargetData needs its destination in system memory, hence the pool of the copy.
    if (FAILED(Dx("GetSurfaceLevel", [&] { return m_tex->GetSurfaceLevel(0, level.Out()); })) ||
        FAILED(Dx("CreateOffscreenPlainSurface",
                  [&] {
                      return Device()->CreateOffscreenPlainSurface(UINT(m_width), UINT(m_height), D3DFMT_A8R8G8B8,
                                                                   D3DPOOL_SYSTEMMEM, copy.Out());
                  })) ||
        FAILED(Dx("GetRenderTargetData", [&] { return Device()->GetRenderTargetData(level.Get(), copy.Get()); }))) {
        return {};
    }
    D3DLOCKED_RECT locked;
    if (FAILED(Dx("LockRect", [&] { return copy->LockRect(&locked, nullptr, D3DLOCK_READONLY); }))) return {};
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(m_width, m_height);
    // Must happen while the lock is held. The pitch is taken from the lock because rows may be
    // padded beyond four bytes per pixel.
    v3d_DrvD3dReadPixels(D3DFMT_A8R8G8B8, m_width, m_height, locked.pBits, locked.Pitch, bitmap->GetPixels());
    Dx("UnlockRect", [&] { return copy->UnlockRect(); });
    return bitmap;
}

void v3d_CDrvD3dStdTex::OnDeviceReset() {
    // An adopted texture has no description to be created from, so it is left out. For the others
    // Make acts only if the texture is gone.
    if (m_ownDesc) Make();
}
