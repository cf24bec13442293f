/*
 * Gives the base class level extents and box locks over one volume texture. A volume built from a
 * description calls Make in the constructor, and again from Update and OnDeviceReset in case the
 * device object is still missing. An adopted one takes its size and format from level 0 and is
 * never remade, because m_ownDesc stays false. Without a device object the extents and the level
 * count are 0.
 */
#include "drv/d3d/tex_volume.h"

#include "drv/d3d/tex_pixels.h"

using namespace platform::gpu;

v3d_CDrvD3dVolumeTex::v3d_CDrvD3dVolumeTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name,
                                           v3d_DrvGfxTexProp props, const v3d_CDrvD3dTexFormats& formats, int width,
                                           int height, int depth)
    : v3d_CDrvD3dTexBase(env, name, props, formats), m_width(width), m_height(height), m_depth(depth), m_ownDesc(true) {
    Make();
}

v3d_CDrvD3dVolumeTex::v3d_CDrvD3dVolumeTex(v3d_CDrvD3dGfxEngTexEnv* env, IDirect3DVolumeTexture9* adopted)
    : v3d_CDrvD3dTexBase(env, {}, v3d_DrvGfxTexProp::Volume, {}) {
    m_tex.Adopt(adopted);
    D3DVOLUME_DESC desc;
    // Level 0 is the full-size volume. With a null pointer or a failed query the size stays 0 and
    // the formats keep their defaults.
    if (m_tex && SUCCEEDED(m_tex->GetLevelDesc(0, &desc))) {
        m_width = int(desc.Width);
        m_height = int(desc.Height);
        m_depth = int(desc.Depth);
        m_formats.colour = m_formats.load = desc.Format;
    }
}

v3d_CDrvD3dVolumeTex::~v3d_CDrvD3dVolumeTex() = default;

// An existing volume makes this return true at once, so repeated calls change nothing. With no
// device or a side below 1 it returns false without asking the device.
bool v3d_CDrvD3dVolumeTex::Make() {
    if (m_tex || Device() == nullptr || m_width < 1 || m_height < 1 || m_depth < 1) return bool(m_tex);
    // Zero levels asks Direct3D for the whole chain down to one texel: 16 by 8 by 4 gives 5
    // levels.
    const UINT levels = v3d_DrvGfxHas(m_props, v3d_DrvGfxTexProp::Mipmap) ? 0 : 1;
    Dx("CreateVolumeTexture", [&] {
        return Device()->CreateVolumeTexture(UINT(m_width), UINT(m_height), UINT(m_depth), levels, 0, m_formats.colour,
                                             D3DPOOL_MANAGED, m_tex.Out());
    });
    return bool(m_tex);
}

void v3d_CDrvD3dVolumeTex::GetExtent(int& width, int& height, int& depth) {
    // The members keep the requested size after a failed creation, since Make needs it for the
    // next try; callers see 0 meanwhile.
    const bool made = bool(m_tex);
    width = made ? m_width : 0;
    height = made ? m_height : 0;
    depth = made ? m_depth : 0;
}

v3d_CDrvDxCom<IDirect3DSurface9> v3d_CDrvD3dVolumeTex::GetTargetSurface(int) {
    return {};
}

int v3d_CDrvD3dVolumeTex::GetLevelCount() {
    return m_tex ? int(m_tex->GetLevelCount()) : 0;
}

bool v3d_CDrvD3dVolumeTex::GetLevelExtent(int level, int& width, int& height, int& depth) {
    if (level < 0 || level >= GetLevelCount()) return false;
    width = v3d_DrvD3dLevelExtent(m_width, level);
    height = v3d_DrvD3dLevelExtent(m_height, level);
    depth = v3d_DrvD3dLevelExtent(m_depth, level);
    return true;
}

D3DFORMAT v3d_CDrvD3dVolumeTex::GetStorageFormat() {
    return m_formats.colour;
}

bool v3d_CDrvD3dVolumeTex::LockLevel(D3DCUBEMAP_FACES, int level, bool readOnly, Locked& out) {
    if (!m_tex) return false;
    D3DLOCKED_BOX locked;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    if (FAILED(Dx("LockBox", [&] { return m_tex->LockBox(UINT(level), &locked, nullptr, flags); }))) return false;
    out.bits = locked.pBits;
    // Rows and slices may be padded, so texels must be reached through these pitches and not
    // through width times texel size.
    out.pitch = locked.RowPitch;
    out.slicePitch = locked.SlicePitch;
    return true;
}

void v3d_CDrvD3dVolumeTex::UnlockLevel(D3DCUBEMAP_FACES, int level) {
    Dx("UnlockBox", [&] { return m_tex->UnlockBox(UINT(level)); });
}

bool v3d_CDrvD3dVolumeTex::Update(int face, int level, int width, int height, int depth,
                                  std::span<const std::uint32_t> pixels) {
    // Making comes before the base call so that the pixels have a volume to go into. True tells
    // the caller that the device object is new, and says nothing about how the upload went.
    const bool replaced = !m_tex && m_ownDesc && Make();
    v3d_CDrvD3dTexBase::Update(face, level, width, height, depth, pixels);
    return replaced;
}

void v3d_CDrvD3dVolumeTex::OnDeviceReset() {
    // Managed volumes survive a device reset, so this creates something only where an earlier
    // attempt failed.
    if (m_ownDesc) Make();
}
