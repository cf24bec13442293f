/// The video texture of the Direct3D driver: a 2D texture of one level that a video writes a frame
/// into whenever one is due, by locking its top-level surface. It is made without a size, for the
/// video it shows (none for the special video texture of the game's player), and gets its device
/// texture when it is given width and height.
///
/// Every video texture is in its environment's list of video textures while it lives. Ownership and
/// failure as drv/d3d/tex_base.h says; the video is held by a counted reference.
#pragma once

#include "drv/d3d/tex_base.h"
#include "drv/interf/video.h"

class v3d_CDrvD3dVideoTex final : public v3d_CDrvD3dTexBase {
public:
    v3d_CDrvD3dVideoTex(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, const v3d_CDrvD3dTexFormats& formats,
                        v3d_CDrvVideo* video);
    ~v3d_CDrvD3dVideoTex() override;

    /// Makes the device texture of that size in place of any earlier one; false when it cannot be made.
    bool SetSize(int width, int height);
    /// The top-level surface, for the video to lock and write; null without a device texture.
    v3d_CDrvDxCom<platform::gpu::IDirect3DSurface9> GetSurface();
    v3d_CDrvVideo* GetVideo() const { return m_video.Get(); }

    void GetExtent(int& width, int& height, int& depth) override;
    platform::gpu::IDirect3DBaseTexture9* GetBaseTex() override { return m_tex.Get(); }
    platform::gpu::IDirect3DTexture9* GetD3dTex() override { return m_tex.Get(); }

protected:
    int GetLevelCount() override;
    bool GetLevelExtent(int level, int& width, int& height, int& depth) override;
    platform::gpu::D3DFORMAT GetStorageFormat() override;
    bool LockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level, bool readOnly, Locked& out) override;
    void UnlockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level) override;

private:
    v3d_CUtilPtr<v3d_CDrvVideo> m_video;
    v3d_CDrvDxCom<platform::gpu::IDirect3DTexture9> m_tex;
    int m_width = 0;
    int m_height = 0;
};
