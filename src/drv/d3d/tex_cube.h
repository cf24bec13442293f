/// The cube texture of the Direct3D driver: six square faces of one edge length, made empty from
/// properties and formats (a render target for RenderTarget, mipmap chains for Mipmap) or around a
/// cube loaded from an image file. Faces are named in the engine's order (-x, +x, -y, +y, -z, +z)
/// and stored in the device's, each with row 0 at the top as the device sees it.
///
/// Ownership and failure as drv/d3d/tex_base.h says.
#pragma once

#include "drv/d3d/tex_base.h"

class v3d_CDrvD3dCubeTex final : public v3d_CDrvD3dTexBase {
public:
    v3d_CDrvD3dCubeTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, v3d_DrvGfxTexProp props,
                       const v3d_CDrvD3dTexFormats& formats, int edge);
    /// Takes over the reference of a cube made elsewhere.
    v3d_CDrvD3dCubeTex(v3d_CDrvD3dGfxEngTexEnv* env, platform::gpu::IDirect3DCubeTexture9* adopted);
    ~v3d_CDrvD3dCubeTex() override;

    void GetExtent(int& width, int& height, int& depth) override;
    platform::gpu::IDirect3DBaseTexture9* GetBaseTex() override { return m_tex.Get(); }
    platform::gpu::IDirect3DTexture9* GetD3dTex() override { return nullptr; }
    platform::gpu::IDirect3DCubeTexture9* GetCubeTex() const { return m_tex.Get(); }
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> GetTargetSurface(int face) override;
    bool Update(int face, int level, int width, int height, int depth, std::span<const std::uint32_t> pixels) override;
    void OnDeviceReset() override;

protected:
    int GetLevelCount() override;
    bool GetLevelExtent(int level, int& width, int& height, int& depth) override;
    platform::gpu::D3DFORMAT GetStorageFormat() override;
    bool LockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level, bool readOnly, Locked& out) override;
    void UnlockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level) override;
    platform::gpu::D3DCUBEMAP_FACES FaceOf(int engineFace) override;

private:
    bool Make();

    v3d_CDrvDxCom<platform::gpu::IDirect3DCubeTexture9> m_tex;
    int m_edge = 0;
    bool m_ownDesc = false;
};
