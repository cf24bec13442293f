/// Texture and surface loading from image files held in memory, beside the graphics device
/// (platform/gpu/d3d9.h).
///
/// Files: DDS (2D with its mipmap levels, cube maps with all six faces, volume textures; formats
/// DXT1, DXT3, DXT5, A8R8G8B8, X8R8G8B8, 24-bit R8G8B8 (loaded as X8R8G8B8), L8 and A8) and, for
/// surfaces and 2D textures, PNG. Rows of every file come out with row 0 at the top.
///
/// Failure: a file that is cut short, contradicts itself or holds a format the device does not take
/// answers D3DXERR_INVALIDDATA, and nothing is created; the caller's data is never read past its size.
#pragma once

#include "platform/gpu/d3d9.h"

namespace platform::gpu {

inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
inline constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
inline constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;
inline constexpr D3DFORMAT D3DFMT_FROM_FILE = static_cast<D3DFORMAT>(0xFFFFFFFDu);

inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
inline constexpr DWORD D3DX_FILTER_BOX = 5;
/// A mip filter that also leaves out the file's first `levels` levels (DDS only).
inline constexpr DWORD D3DX_SKIP_DDS_MIP_LEVELS(DWORD levels, DWORD filter) {
    return ((levels & 0x1F) << 26) | filter;
}

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4
};

struct D3DXIMAGE_INFO {
    UINT Width = 0;
    UINT Height = 0;
    UINT Depth = 0;
    UINT MipLevels = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_DDS;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo);

/// A 2D texture from a DDS or PNG file. Width, height, levels and format are taken from the file
/// (D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, D3DFMT_FROM_FILE and 0 all mean that; other
/// values must agree with the file, where an extent may be the file's or the one left after skipped
/// levels, and fewer levels than the file has are allowed). The
/// skip count of `MipFilter` drops the largest levels, always keeping at least one. Colour keys are
/// not applied; filters are not used, as nothing is resized.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture);
HRESULT D3DXCreateVolumeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                                IDirect3DVolumeTexture9** ppVolumeTexture);
/// `CreateTexture` in the managed pool (the default pool for render targets); levels 0 or D3DX_DEFAULT
/// make the whole chain.
HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture);
/// Writes the first image of a PNG or DDS file into a lockable D3DFMT_A8R8G8B8 surface (or the
/// rectangle of it), scaled by point sampling when sizes differ; pixels whose colour equals a
/// non-zero ColorKey (alpha included) become transparent black. A null source rectangle: the whole
/// image.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* pDestSurface, const RECT* pDestRect, const void* pSrcData,
                                        UINT SrcDataSize, const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo);

}  // namespace platform::gpu
