/*
 * Turns DDS and PNG bytes held in memory into Direct3D 9 textures, cube maps, volume textures and
 * surface pixels. The DDS texture loaders parse with ReadDds, create a resource in the format the
 * parser reports, then lock one level at a time while CopyPiece moves the rows across. The surface
 * loader takes another path: DecodeFirstImage expands the first image to 32-bit pixels, which are
 * then point-sampled into the destination rectangle. No state is kept between calls, and each
 * loader parses the file before it creates or locks anything.
 */
#include "platform/gpu/d3dx9.h"

#include <cstring>

#include "platform/gpu/dds.h"
#include "platform/gpu/dxt.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/png_image.h"

namespace platform::gpu {

namespace {

// A null pointer gives an empty span whatever size came with it, so the parsers see a file of zero
// bytes and never read through the null.
std::span<const std::uint8_t> Bytes(const void* data, UINT size) {
    return {static_cast<const std::uint8_t*>(data), data ? size : 0};
}

// True for the values that mean "take it from the file". Zero is among them, so a level count that
// gets past this test is at least 1.
bool FromFile(UINT value) {
    return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2 || value == D3DX_FROM_FILE;
}

/// Copies one piece of a DDS file into locked memory, row by row, converting masked pixels.
void CopyPiece(const DdsImage& image, const FormatInfo& info, std::span<const std::uint8_t> piece, UINT width,
               UINT height, UINT depth, std::uint8_t* bits, std::size_t pitch, std::size_t slicePitch) {
    // The file's rows are packed without padding. With masks the stored pixel size counts, not
    // that of info, which describes the converted format: a 24-bit row of 5 pixels is 15 bytes
    // here and becomes 20 in the texture.
    const std::size_t sourcePitch =
        image.masks ? std::size_t{width} * image.masks->bytesPerPixel : RowPitch(info, width);
    // For the DXT formats a row is a row of 4x4 blocks, so an 8x8 DXT1 level is two rows of 16
    // bytes rather than eight rows of pixels.
    const UINT rows = RowCount(info, height);
    for (UINT z = 0; z < depth; ++z) {
        for (UINT y = 0; y < rows; ++y) {
            // Source slices follow each other directly, while the destination uses the pitches of
            // the lock. With 4 rows per slice, slice 1 row 2 starts at 6 times sourcePitch.
            // Callers with a depth of 1 pass a slicePitch of 0, as z then stays 0.
            const std::size_t at = (std::size_t{z} * rows + y) * sourcePitch;
            std::uint8_t* to = bits + z * slicePitch + y * pitch;
            if (image.masks) {
                ConvertMaskedPixels(*image.masks, piece.subspan(at, sourcePitch), to, width);
            } else {
                std::memcpy(to, piece.data() + at, sourcePitch);
            }
        }
    }
}

/// The first image of a PNG or DDS file as A8R8G8B8 pixels.
bool DecodeFirstImage(std::span<const std::uint8_t> file, PngImage& out, D3DXIMAGE_INFO& info) {
    // The info is filled in before the pixels are decoded, so it may be set even when the result
    // is false; callers use it after success.
    if (IsPng(file)) {
        if (!ReadPng(file, out)) return false;
        info = D3DXIMAGE_INFO{out.width, out.height, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_PNG};
        return true;
    }
    const auto dds = ReadDds(file);
    if (!dds) return false;
    info = D3DXIMAGE_INFO{dds->width, dds->height, dds->depth, dds->levels, dds->format, dds->type, D3DXIFF_DDS};
    out.width = dds->width;
    out.height = dds->height;
    // Pixels are four bytes in the order blue, green, red, alpha, with no padding between rows.
    // The buffer holds one width by height image, even when the file is a volume.
    out.bgra.assign(std::size_t{out.width} * out.height * 4, 0);
    // Face 0, level 0: the largest level, and for a cube map the first face.
    const std::span<const std::uint8_t> piece = dds->Piece(0, 0);
    const std::size_t pitch = std::size_t{out.width} * 4;
    switch (dds->format) {
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5: return DecodeDxt(dds->format, piece, out.width, out.height, out.bgra.data(), pitch);
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            if (dds->masks) {
                // The pixel count covers one slice, which keeps the write within the buffer when
                // the piece of a volume holds several.
                ConvertMaskedPixels(*dds->masks, piece, out.bgra.data(), std::size_t{out.width} * out.height);
            } else {
                // Copies as many bytes as the destination holds, again one slice. The piece is at
                // least that long, because ReadDds measured level 0 from the same width and
                // height.
                std::memcpy(out.bgra.data(), piece.data(), out.bgra.size());
            }
            // The fourth byte of an X8R8G8B8 pixel has no defined content. It is set to opaque
            // because the surface loader copies it as alpha and includes it in the colour key
            // comparison.
            if (dds->format == D3DFMT_X8R8G8B8) {
                for (std::size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 255;
            }
            return true;
        case D3DFMT_L8:
            for (std::size_t i = 0; i < piece.size(); ++i) {
                out.bgra[i * 4] = out.bgra[i * 4 + 1] = out.bgra[i * 4 + 2] = piece[i];
                out.bgra[i * 4 + 3] = 255;
            }
            return true;
        // A8 and the two-channel and signed formats that ReadDds accepts end here, so such a file
        // can become a texture but cannot be written to a surface.
        default: return false;
    }
}

}  // namespace

// Reads the description without creating a resource. A DDS file is not decoded to pixels, so
// formats that DecodeFirstImage turns down are still reported. On failure pSrcInfo is left as it
// was.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo) {
    if (!pSrcInfo) return D3DERR_INVALIDCALL;
    const auto file = Bytes(pSrcData, SrcDataSize);
    if (IsPng(file)) {
        PngImage png;
        // The PNG goes through the full reader, so a file the reader rejects fails here as well
        // instead of yielding a size.
        if (!ReadPng(file, png)) return D3DXERR_INVALIDDATA;
        *pSrcInfo = D3DXIMAGE_INFO{png.width, png.height, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_PNG};
        return D3D_OK;
    }
    const auto dds = ReadDds(file);
    if (!dds) return D3DXERR_INVALIDDATA;
    *pSrcInfo = D3DXIMAGE_INFO{dds->width, dds->height, dds->depth, dds->levels, dds->format, dds->type, D3DXIFF_DDS};
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, DWORD, DWORD MipFilter, D3DCOLOR, D3DXIMAGE_INFO* pSrcInfo,
                                            IDirect3DTexture9** ppTexture) {
    // Past this check the output pointer is cleared first and set last, so a failing call leaves
    // the caller with null, not a stale texture.
    if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const auto file = Bytes(pSrcData, SrcDataSize);
    if (IsPng(file)) {
        PngImage png;
        D3DXIMAGE_INFO info;
        if (!DecodeFirstImage(file, png, info)) return D3DXERR_INVALIDDATA;
        // Nothing is resized, so an explicit extent has to equal that of the image.
        if ((!FromFile(Width) && Width != png.width) || (!FromFile(Height) && Height != png.height)) {
            return D3DERR_INVALIDCALL;
        }
        if (pSrcInfo) *pSrcInfo = info;
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = pDevice->CreateTexture(png.width, png.height, 1, Usage, D3DFMT_A8R8G8B8, Pool, &texture);
        if (FAILED(hr)) return hr;
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
            for (unsigned y = 0; y < png.height; ++y) {
                // Rows are copied one by one because the pitch of the lock may be larger than
                // width times 4.
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                            png.bgra.data() + std::size_t{y} * png.width * 4, std::size_t{png.width} * 4);
            }
            texture->UnlockRect(0);
        }
        *ppTexture = texture;
        return D3D_OK;
    }
    const auto dds = ReadDds(file);
    if (!dds || dds->type != D3DRTYPE_TEXTURE) return D3DXERR_INVALIDDATA;
    if (pSrcInfo) {
        *pSrcInfo = D3DXIMAGE_INFO{dds->width, dds->height, 1, dds->levels, dds->format, dds->type, D3DXIFF_DDS};
    }
    // D3DX_DEFAULT has every bit set, so its skip field would read as 31 and drop all levels but
    // the last; hence the separate test. The subtraction cannot wrap, as ReadDds returns at least
    // one level. A 256x128 file with 9 levels and a skip of 2 gives a 64x32 texture with 7 levels.
    const UINT skip = MipFilter == D3DX_DEFAULT ? 0 : std::min((MipFilter >> 26) & 0x1F, dds->levels - 1);
    const UINT width = LevelExtent(dds->width, skip);
    const UINT height = LevelExtent(dds->height, skip);
    UINT levels = dds->levels - skip;
    // The count passed to CreateTexture is never 0, which Direct3D would take as a request for the
    // full chain, including levels the file may not hold.
    if (!FromFile(MipLevels)) levels = std::min(levels, MipLevels);
    // Any other format must match the one ReadDds chose, since pixels are not converted to a
    // requested format. A 24-bit file counts as X8R8G8B8 here.
    const bool formatFromFile = Format == D3DFMT_UNKNOWN || Format == D3DFMT_FROM_FILE || DWORD(Format) == D3DX_DEFAULT;
    // An extent given may be the file's own or the one left after the skipped levels.
    auto fits = [](UINT given, UINT full, UINT left) { return FromFile(given) || given == full || given == left; };
    if (!fits(Width, dds->width, width) || !fits(Height, dds->height, height) ||
        (!formatFromFile && Format != dds->format)) {
        return D3DERR_INVALIDCALL;
    }
    // Not null: ReadDds has already rejected formats that FindFormat does not know. The cube and
    // volume loaders rely on the same rule.
    const FormatInfo* info = FindFormat(dds->format);
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = pDevice->CreateTexture(width, height, levels, Usage, dds->format, Pool, &texture);
    if (FAILED(hr)) return hr;
    for (UINT level = 0; level < levels; ++level) {
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) continue;
        // The piece index counts from the file's largest level, the extents from the texture's.
        // With a skip of 2 on a file 256 wide, texture level 1 takes piece 3, and both are 32
        // wide.
        CopyPiece(*dds, *info, dds->Piece(0, skip + level), LevelExtent(width, level), LevelExtent(height, level), 1,
                  static_cast<std::uint8_t*>(locked.pBits), std::size_t(locked.Pitch), 0);
        texture->UnlockRect(level);
    }
    *ppTexture = texture;
    return D3D_OK;
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture) {
    if (!pDevice || !ppCubeTexture) return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    const auto dds = ReadDds(Bytes(pSrcData, SrcDataSize));
    if (!dds || dds->type != D3DRTYPE_CUBETEXTURE) return D3DXERR_INVALIDDATA;
    const FormatInfo* info = FindFormat(dds->format);
    IDirect3DCubeTexture9* cube = nullptr;
    const HRESULT hr = pDevice->CreateCubeTexture(dds->width, dds->levels, 0, dds->format, D3DPOOL_MANAGED, &cube);
    if (FAILED(hr)) return hr;
    // DDS stores the faces in the order of D3DCUBEMAP_FACES, from positive X to negative Z, so the
    // index converts directly.
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level = 0; level < dds->levels; ++level) {
            D3DLOCKED_RECT locked;
            const auto f = static_cast<D3DCUBEMAP_FACES>(face);
            if (FAILED(cube->LockRect(f, level, &locked, nullptr, 0))) continue;
            // One extent serves for both sides, because ReadDds refuses cube maps that are not
            // square.
            const UINT extent = LevelExtent(dds->width, level);
            CopyPiece(*dds, *info, dds->Piece(face, level), extent, extent, 1, static_cast<std::uint8_t*>(locked.pBits),
                      std::size_t(locked.Pitch), 0);
            cube->UnlockRect(f, level);
        }
    }
    *ppCubeTexture = cube;
    return D3D_OK;
}

HRESULT D3DXCreateVolumeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                                IDirect3DVolumeTexture9** ppVolumeTexture) {
    if (!pDevice || !ppVolumeTexture) return D3DERR_INVALIDCALL;
    *ppVolumeTexture = nullptr;
    const auto dds = ReadDds(Bytes(pSrcData, SrcDataSize));
    if (!dds || dds->type != D3DRTYPE_VOLUMETEXTURE) return D3DXERR_INVALIDDATA;
    const FormatInfo* info = FindFormat(dds->format);
    IDirect3DVolumeTexture9* volume = nullptr;
    const HRESULT hr = pDevice->CreateVolumeTexture(dds->width, dds->height, dds->depth, dds->levels, 0, dds->format,
                                                    D3DPOOL_MANAGED, &volume);
    if (FAILED(hr)) return hr;
    for (UINT level = 0; level < dds->levels; ++level) {
        D3DLOCKED_BOX locked;
        if (FAILED(volume->LockBox(level, &locked, nullptr, 0))) continue;
        // Depth shrinks with the level as width and height do, matching the size ReadDds used to
        // cut the piece. Both pitches come from the lock, as the device may pad rows and slices.
        CopyPiece(*dds, *info, dds->Piece(0, level), LevelExtent(dds->width, level), LevelExtent(dds->height, level),
                  LevelExtent(dds->depth, level), static_cast<std::uint8_t*>(locked.pBits),
                  std::size_t(locked.RowPitch), std::size_t(locked.SlicePitch));
        volume->UnlockBox(level);
    }
    *ppVolumeTexture = volume;
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture) {
    if (!pDevice) return D3DERR_INVALIDCALL;
    // CreateTexture expects 0 for the whole chain; passed on unchanged, D3DX_DEFAULT would be a
    // huge level count.
    if (MipLevels == D3DX_DEFAULT) MipLevels = 0;
    return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture);
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* pDestSurface, const RECT* pDestRect, const void* pSrcData,
                                        UINT SrcDataSize, const RECT* pSrcRect, DWORD, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo) {
    if (!pDestSurface) return D3DERR_INVALIDCALL;
    PngImage image;
    D3DXIMAGE_INFO info;
    // Decoding comes before any look at the surface, so pSrcInfo is filled even if the format or
    // rectangle checks below then fail.
    if (!DecodeFirstImage(Bytes(pSrcData, SrcDataSize), image, info)) return D3DXERR_INVALIDDATA;
    if (pSrcInfo) *pSrcInfo = info;
    D3DSURFACE_DESC desc;
    pDestSurface->GetDesc(&desc);
    // Both accepted formats have four-byte pixels, which the D3DCOLOR row pointer below depends
    // on.
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    const RECT src = pSrcRect ? *pSrcRect : RECT{0, 0, LONG(image.width), LONG(image.height)};
    const RECT dst = pDestRect ? *pDestRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    // Both rectangles must be non-empty, which keeps the scaling divisions away from zero. The
    // source must also lie inside the image; its left and top are tested for negatives first, so
    // the unsigned casts of right and bottom see positive values.
    if (src.left < 0 || src.top < 0 || src.right <= src.left || src.bottom <= src.top ||
        UINT(src.right) > image.width || UINT(src.bottom) > image.height || dst.right <= dst.left ||
        dst.bottom <= dst.top) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked;
    // The locked pointer addresses the top left corner of dst, so x and y below count from 0
    // within the rectangle.
    const HRESULT hr = pDestSurface->LockRect(&locked, &dst, 0);
    if (FAILED(hr)) return hr;
    const LONG w = dst.right - dst.left;
    const LONG h = dst.bottom - dst.top;
    for (LONG y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch);
        // Division rounds down, so the result stays below src.bottom. With source rows 10 to 14
        // spread over 8 destination rows, y = 5 gives 10 + 5 * 4 / 8 = 12.
        const LONG sy = src.top + y * (src.bottom - src.top) / h;
        for (LONG x = 0; x < w; ++x) {
            const LONG sx = src.left + x * (src.right - src.left) / w;
            D3DCOLOR c;
            // The bytes blue, green, red, alpha read as a little-endian word form 0xAARRGGBB, the
            // layout of D3DCOLOR, so the value can be compared with the key directly.
            std::memcpy(&c, image.bgra.data() + (std::size_t(sy) * image.width + std::size_t(sx)) * 4, 4);
            // The whole word is compared: a key of 0xFFFF00FF clears opaque magenta but leaves
            // half-transparent magenta alone.
            row[x] = ColorKey != 0 && c == ColorKey ? 0 : c;
        }
    }
    pDestSurface->UnlockRect();
    return D3D_OK;
}

}  // namespace platform::gpu
