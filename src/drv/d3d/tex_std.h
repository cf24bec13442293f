/// The 2D texture of the Direct3D driver: made empty from its properties and formats (a render target
/// for RenderTarget, a whole mipmap chain for Mipmap), or around a device texture loaded from an
/// image file.
///
/// Render targets live in the device's default pool: they take no pixels and are read back through
/// the device. A texture whose device object could not be made tries again at its next update and
/// after a device reset, and reports the replacement then. Ownership and failure as
/// drv/d3d/tex_base.h says.
#pragma once

#include "drv/d3d/tex_base.h"

class v3d_CDrvD3dStdTex final : public v3d_CDrvD3dTexBase {
public:
    v3d_CDrvD3dStdTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, v3d_DrvGfxTexProp props,
                      const v3d_CDrvD3dTexFormats& formats, int width, int height);
    /// Takes over the reference of a texture made elsewhere.
    v3d_CDrvD3dStdTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name,
                      platform::gpu::IDirect3DTexture9* adopted);
    ~v3d_CDrvD3dStdTex() override;

    void GetExtent(int& width, int& height, int& depth) override;
    platform::gpu::IDirect3DBaseTexture9* GetBaseTex() override { return m_tex.Get(); }
    platform::gpu::IDirect3DTexture9* GetD3dTex() override { return m_tex.Get(); }
    bool Update(int face, int level, int width, int height, int depth, std::span<const std::uint32_t> pixels) override;
    v3d_CUtilPtr<v3d_CUtilBitmap> GetBitmap(int part) override;
    void OnDeviceReset() override;

protected:
    int GetLevelCount() override;
    bool GetLevelExtent(int level, int& width, int& height, int& depth) override;
    platform::gpu::D3DFORMAT GetStorageFormat() override;
    bool LockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level, bool readOnly, Locked& out) override;
    void UnlockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level) override;

private:
    bool Make();
    bool IsRenderTarget() const;

    v3d_CDrvDxCom<platform::gpu::IDirect3DTexture9> m_tex;
    int m_width = 0;
    int m_height = 0;
    /// Made from properties, so it can be made again.
    bool m_ownDesc = false;
};
