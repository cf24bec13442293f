/// What the Direct3D driver's texture kinds share: the environment, the name, the properties and
/// formats a texture was made with, and the one way pixels are written into a level and read out of
/// it, so that each kind only says how its levels are locked.
///
/// Writing a level: the pixels given are laid over the level from its top left corner; where they
/// do not cover it the level's old contents are read first and kept, so block formats are always
/// written whole. A write to the top level of a texture with more levels makes every lower level
/// from it with the box filter of drv/d3d/tex_pixels.h. Levels that cannot be locked (render
/// targets) or formats that cannot be converted take no pixels and read as nothing.
///
/// Ownership and failure as drv/d3d/tex.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "drv/d3d/tex.h"

class v3d_CDrvD3dTexBase : public v3d_CDrvD3dTex {
public:
    ~v3d_CDrvD3dTexBase() override;

    bool Update(int face, int level, int width, int height, int depth, std::span<const std::uint32_t> pixels) override;
    v3d_CUtilPtr<v3d_CUtilBitmap> GetBitmap(int part) override;

    const v3d_CUtilStr& GetName() const { return m_name; }
    v3d_DrvGfxTexProp GetProps() const { return m_props; }
    const v3d_CDrvD3dTexFormats& GetFormats() const { return m_formats; }

protected:
    /// Locked memory of one level: rows pitch bytes apart, slices slicePitch apart.
    struct Locked {
        void* bits = nullptr;
        std::ptrdiff_t pitch = 0;
        std::ptrdiff_t slicePitch = 0;
    };

    v3d_CDrvD3dTexBase(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, v3d_DrvGfxTexProp props,
                       const v3d_CDrvD3dTexFormats& formats);

    template <class F>
    auto Dx(std::string_view call, F&& body, int line = __builtin_LINE()) const {
        return v3d_DrvD3dCall(m_env->trace, call, std::forward<F>(body), line);
    }
    platform::gpu::IDirect3DDevice9* Device() const { return m_env->device.Get(); }

    /// Levels of the device object; 0 without one.
    virtual int GetLevelCount() = 0;
    /// Extents of a level; false for a level that does not exist.
    virtual bool GetLevelExtent(int level, int& width, int& height, int& depth) = 0;
    /// The device format the levels are stored in.
    virtual platform::gpu::D3DFORMAT GetStorageFormat() = 0;
    /// Locks a level of a face (the device's face for cubes, 0 otherwise); false when it cannot be.
    virtual bool LockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level, bool readOnly, Locked& out) = 0;
    virtual void UnlockLevel(platform::gpu::D3DCUBEMAP_FACES face, int level) = 0;
    /// The face updates and read-backs address; cubes turn the engine's face into the device's.
    virtual platform::gpu::D3DCUBEMAP_FACES FaceOf(int engineFace);

    /// The level's pixels, rows from the top and slices from the front; empty when it cannot be read.
    std::vector<std::uint32_t> ReadLevel(platform::gpu::D3DCUBEMAP_FACES face, int level);

    v3d_CUtilPtr<v3d_CDrvD3dGfxEngTexEnv> m_env;
    v3d_CUtilStr m_name;
    v3d_DrvGfxTexProp m_props = v3d_DrvGfxTexProp::None;
    v3d_CDrvD3dTexFormats m_formats;

private:
    /// Writes a whole level; false when it cannot be locked or converted.
    bool WriteLevel(platform::gpu::D3DCUBEMAP_FACES face, int level, std::span<const std::uint32_t> image);
    /// Makes every level below the top from the top's image.
    void MakeLowerLevels(platform::gpu::D3DCUBEMAP_FACES face, std::vector<std::uint32_t> image);
};
