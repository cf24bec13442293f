/*
 * Keeps one single-level device texture in the managed pool, whose size arrives only after
 * construction. SetSize makes it; until that succeeds the extent and level count read 0, and locks
 * and GetSurface give nothing. The constructor puts the object in the environment's list and the
 * destructor takes it out through the same pointer, so the environment must outlive the texture.
 */
#include "drv/d3d/tex_video.h"

#include <algorithm>

using namespace platform::gpu;

v3d_CDrvD3dVideoTex::v3d_CDrvD3dVideoTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name,
                                         const v3d_CDrvD3dTexFormats& formats, v3d_CDrvVideo* video)
    : v3d_CDrvD3dTexBase(env, name, v3d_DrvGfxTexProp::None, formats), m_video(video) {
    m_env->videoTextures.push_back(this);
}

v3d_CDrvD3dVideoTex::~v3d_CDrvD3dVideoTex() {
    std::erase(m_env->videoTextures, this);
}

// The old texture and size go first, so a failure leaves extent 0 and never a size without a
// texture behind it.
bool v3d_CDrvD3dVideoTex::SetSize(int width, int height) {
    m_tex.Reset();
    m_width = m_height = 0;
    if (Device() == nullptr || width < 1 || height < 1) return false;
    Dx("CreateTexture", [&] {
        return Device()->CreateTexture(UINT(width), UINT(height), 1, 0, m_formats.colour, D3DPOOL_MANAGED, m_tex.Out());
    });
    if (!m_tex) return false;
    m_width = width;
    m_height = height;
    return true;
}

v3d_CDrvDxCom<IDirect3DSurface9> v3d_CDrvD3dVideoTex::GetSurface() {
    v3d_CDrvDxCom<IDirect3DSurface9> surface;
    // GetSurfaceLevel adds a reference of its own, which the returned holder carries.
    if (m_tex && FAILED(Dx("GetSurfaceLevel", [&] { return m_tex->GetSurfaceLevel(0, surface.Out()); }))) {
        surface.Reset();
    }
    return surface;
}

void v3d_CDrvD3dVideoTex::GetExtent(int& width, int& height, int& depth) {
    width = m_width;
    height = m_height;
    depth = m_tex ? 1 : 0;
}

int v3d_CDrvD3dVideoTex::GetLevelCount() {
    return m_tex ? 1 : 0;
}

bool v3d_CDrvD3dVideoTex::GetLevelExtent(int level, int& width, int& height, int& depth) {
    if (level != 0 || !m_tex) return false;
    width = m_width;
    height = m_height;
    depth = 1;
    return true;
}

D3DFORMAT v3d_CDrvD3dVideoTex::GetStorageFormat() {
    return m_formats.colour;
}

// The face means nothing for a 2D texture. `out` is written only on success, and each successful
// lock needs its UnlockLevel with the same level.
bool v3d_CDrvD3dVideoTex::LockLevel(D3DCUBEMAP_FACES, int level, bool readOnly, Locked& out) {
    if (!m_tex) return false;
    D3DLOCKED_RECT locked;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    if (FAILED(Dx("LockRect", [&] { return m_tex->LockRect(UINT(level), &locked, nullptr, flags); }))) return false;
    out.bits = locked.pBits;
    out.pitch = locked.Pitch;
    return true;
}

void v3d_CDrvD3dVideoTex::UnlockLevel(D3DCUBEMAP_FACES, int level) {
    Dx("UnlockRect", [&] { return m_tex->UnlockRect(UINT(level)); });
}
