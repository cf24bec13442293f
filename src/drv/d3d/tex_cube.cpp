/*
 * Holds one Direct3D 9 cube texture and supplies the locking, extents and face numbers that the
 * base's shared writing and reading of levels asks for. A cube made from a description can be
 * created late: the constructor, a device reset and an update each try, and nothing happens while
 * a cube is already held. An adopted cube has no such description, so it is never created again.
 */
#include "drv/d3d/tex_cube.h"

#include "drv/d3d/tex_pixels.h"

using namespace platform::gpu;

v3d_CDrvD3dCubeTex::v3d_CDrvD3dCubeTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, v3d_DrvGfxTexProp props,
                                       const v3d_CDrvD3dTexFormats& formats, int edge)
    : v3d_CDrvD3dTexBase(env, name, props, formats), m_edge(edge), m_ownDesc(true) {
    Make();
}

v3d_CDrvD3dCubeTex::v3d_CDrvD3dCubeTex(v3d_CDrvD3dGfxEngTexEnv* env, IDirect3DCubeTexture9* adopted)
    : v3d_CDrvD3dTexBase(env, {}, v3d_DrvGfxTexProp::Cube, {}) {
    m_tex.Adopt(adopted);
    D3DSURFACE_DESC desc;
    if (m_tex && SUCCEEDED(m_tex->GetLevelDesc(0, &desc))) {
        m_edge = int(desc.Width);
        m_formats.colour = m_formats.load = desc.Format;
    }
}

v3d_CDrvD3dCubeTex::~v3d_CDrvD3dCubeTex() = default;

bool v3d_CDrvD3dCubeTex::Make() {
    // A cube already held counts as success, while a missing device or an edge below 1 leaves the
    // object empty for a later try.
    if (m_tex || Device() == nullptr || m_edge < 1) return bool(m_tex);
    const bool target = v3d_DrvGfxHas(m_props, v3d_DrvGfxTexProp::RenderTarget);
    // 0 asks Direct3D for the whole chain down to 1 by 1; an edge of 256 gives 9 levels.
    const UINT levels = v3d_DrvGfxHas(m_props, v3d_DrvGfxTexProp::Mipmap) ? 0 : 1;
    Dx("CreateCubeTexture", [&] {
        // Direct3D 9 accepts render-target usage only in the default pool. Other cubes go to the
        // managed pool, which can be locked and outlives a device reset.
        return Device()->CreateCubeTexture(UINT(m_edge), levels, target ? D3DUSAGE_RENDERTARGET : 0, m_formats.colour,
                                           target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, m_tex.Out());
    });
    return bool(m_tex);
}

void v3d_CDrvD3dCubeTex::GetExtent(int& width, int& height, int& depth) {
    const bool made = bool(m_tex);
    width = height = made ? m_edge : 0;
    depth = made ? 1 : 0;
}

v3d_CDrvDxCom<IDirect3DSurface9> v3d_CDrvD3dCubeTex::GetTargetSurface(int face) {
    v3d_CDrvDxCom<IDirect3DSurface9> surface;
    if (m_tex && FAILED(Dx("GetCubeMapSurface",
                           [&] { return m_tex->GetCubeMapSurface(v3d_DrvD3dCubeFace(face), 0, surface.Out()); }))) {
        surface.Reset();
    }
    return surface;
}

int v3d_CDrvD3dCubeTex::GetLevelCount() {
    return m_tex ? int(m_tex->GetLevelCount()) : 0;
}

bool v3d_CDrvD3dCubeTex::GetLevelExtent(int level, int& width, int& height, int& depth) {
    if (level < 0 || level >= GetLevelCount()) return false;
    width = height = v3d_DrvD3dLevelExtent(m_edge, level);
    depth = 1;
    return true;
}

D3DFORMAT v3d_CDrvD3dCubeTex::GetStorageFormat() {
    return m_formats.colour;
}

D3DCUBEMAP_FACES v3d_CDrvD3dCubeTex::FaceOf(int engineFace) {
    return v3d_DrvD3dCubeFace(engineFace);
}

bool v3d_CDrvD3dCubeTex::LockLevel(D3DCUBEMAP_FACES face, int level, bool readOnly, Locked& out) {
    // Render targets are turned away before the device is asked, so the base sees a level that
    // cannot be locked.
    if (!m_tex || v3d_DrvGfxHas(m_props, v3d_DrvGfxTexProp::RenderTarget)) return false;
    D3DLOCKED_RECT locked;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    if (FAILED(Dx("LockRect", [&] { return m_tex->LockRect(face, UINT(level), &locked, nullptr, flags); }))) {
        return false;
    }
    out.bits = locked.pBits;
    out.pitch = locked.Pitch;
    return true;
}

void v3d_CDrvD3dCubeTex::UnlockLevel(D3DCUBEMAP_FACES face, int level) {
    Dx("UnlockRect", [&] { return m_tex->UnlockRect(face, UINT(level)); });
}

bool v3d_CDrvD3dCubeTex::Update(int face, int level, int width, int height, int depth,
                                std::span<const std::uint32_t> pixels) {
    // The result tells whether this call created the cube, not whether the pixels were taken.
    const bool replaced = !m_tex && m_ownDesc && Make();
    v3d_CDrvD3dTexBase::Update(face, level, width, height, depth, pixels);
    return replaced;
}

void v3d_CDrvD3dCubeTex::OnDeviceReset() {
    if (m_ownDesc) Make();
}
