/// The volume texture of the Direct3D driver: width by height by depth texels, slices from the front,
/// made empty from properties and formats (mipmap chains for Mipmap) or around a volume loaded from
/// an image file. Volumes are never render targets.
///
/// Ownership and failure as drv/d3d/tex_base.h says.
#pragma once

#include "drv/d3d/tex_base.h"

class v3d_CDrvD3dVolumeTex final : public v3d_CDrvD3dTexBase {
public:
    v3d_CDrvD3dVolumeTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, v3d_DrvGfxTexProp props,
                         const v3d_CDrvD3dTexFormats& formats, int width, int height, int depth);
    /// Takes over the reference of a volume made elsewhere.
    v3d_CDrvD3dVolumeTex(v3d_CDrvD3dGfxEngTexEnv* env, platform::gpu::IDirect3DVolumeTexture9* adopted);
    ~v3d_CDrvD3dVolumeTex() override;

    void GetExtent(int& width, int& height, int& depth) override;
    platform::gpu::IDirect3DBaseTexture9* GetBaseTex() override { return m_tex.Get(); }
    platform::gpu::IDirect3DTexture9* GetD3dTex() override { return nullptr; }
    platform::gpu::IDirect3DVolumeTexture9* GetVolumeTex() const { return m_tex.Get(); }
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> GetTargetSurface(int face) override;
    bool Update(int face, int level, int width, int height, int depth, std::span<const std::uint32_t> pixels) override;
    void OnDeviceReset() override;

protected:
    int GetLevelCount() override;
    bool GetLevelExtent(int level, int& width, int& height, int& depth) override;
    platform::gpu::D3DFORMAT GetStorageFormat() override;
    bool LockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level, bool readOnly, Locked& out) override;
    void UnlockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level) override;

private:
    bool Make();

    v3d_CDrvDxCom<platform::gpu::IDirect3DVolumeTexture9> m_tex;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    bool m_ownDesc = false;
};
