/*
 * Builds a texture from a stream by looking at its first four bytes and handing it to one of two
 * loaders. DDS data is read whole into scratch memory and given to D3DX, which creates the 2D,
 * volume or cube texture that is then wrapped. Normal maps are read level by level, each level
 * header being checked against the file header before its data is decoded into a locked level.
 * Both loaders use the same rule for leaving out large levels of 2D textures, and both return null
 * on failure.
 */
#include "drv/d3d/tex_load.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "drv/d3d/tex_cube.h"
#include "drv/d3d/tex_nrm.h"
#include "drv/d3d/tex_std.h"
#include "drv/d3d/tex_volume.h"
#include "platform/gpu/d3dx9.h"
#include "util/mem/mem_stack.h"
#include "util/stream/byte_order.h"
#include "util/stream/stream.h"

using namespace platform::gpu;

namespace {

constexpr std::uint32_t kDdsMagic = 0x20534444;  // "DDS "
/// The hints sit in the header's reserved bytes.
constexpr std::size_t kDdsSkipRequestAt = 32;
constexpr std::size_t kDdsNoDropAt = 34;
/// Extents beyond any device's limit; a header claiming more is damaged.
constexpr int kMaxExtent = 1 << 15;

/// Memory for the length of a load: from the memory stack inside a frame, or from the heap.
class Scratch {
public:
    explicit Scratch(v3d_CUtilMemStack* stack) : m_stack(stack) {
        // The frame exists only with a stack, and its end gives back what Get took, so pointers
        // from Get must not outlive this object.
        if (m_stack != nullptr) m_frame.emplace(*m_stack);
    }

    // Growing the outer heap list moves the inner vectors but not their bytes, so pointers handed
    // out earlier stay valid.
    std::uint8_t* Get(int size) {
        if (m_stack != nullptr) return static_cast<std::uint8_t*>(m_stack->Alloc(std::max(size, 1)));
        m_heap.emplace_back(std::size_t(std::max(size, 1)));
        return m_heap.back().data();
    }

private:
    v3d_CUtilMemStack* m_stack;
    std::optional<v3d_CUtilMemStackFrame> m_frame;
    std::vector<std::vector<std::uint8_t>> m_heap;
};

/// Exactly size bytes from the stream's position; false when fewer are left.
bool ReadExact(v3d_CUtilStream& stream, void* to, std::int64_t size) {
    // The size is checked before reading, so a stream that is too short keeps its position. The
    // upper bound keeps the casts to int exact.
    if (size < 0 || size > INT_MAX || stream.GetRemain() < size) return false;
    return stream.ReadPartial(int(size), to) == int(size);
}

template <class T>
auto Dx(const v3d_CDrvD3dTexLoad& load, std::string_view call, T&& body, int line = __builtin_LINE()) {
    return v3d_DrvD3dCall(load.env->trace, call, std::forward<T>(body), line);
}

v3d_CUtilPtr<v3d_CDrvD3dTex> LoadDds(const v3d_CDrvD3dTexLoad& load, const v3d_CUtilStr& name,
                                     v3d_CUtilStream& stream) {
    const std::int64_t size = stream.GetSize();
    if (size <= 0 || size > INT_MAX) return {};
    Scratch scratch(load.memStack);
    std::uint8_t* file = scratch.Get(int(size));
    // The caller has already read the magic, and D3DX needs the file from its first byte.
    stream.SetPos(0);
    if (!ReadExact(stream, file, size)) return {};
    D3DXIMAGE_INFO info;
    if (FAILED(Dx(load, "D3DXGetImageInfoFromFileInMemory",
                  [&] { return D3DXGetImageInfoFromFileInMemory(file, UINT(size), &info); }))) {
        return {};
    }
    IDirect3DDevice9* device = load.env->device.Get();
    v3d_CUtilPtr<v3d_CDrvD3dTex> tex;
    switch (info.ResourceType) {
        case D3DRTYPE_TEXTURE: {
            // The hints are read only from a file long enough to hold both; a shorter one skips no
            // levels.
            const int skip = size >= 36
                                 ? v3d_DrvD3dSkipLevels(load.quality, file[kDdsSkipRequestAt], int(info.Width),
                                                        int(info.Height), file[kDdsNoDropAt] != 0, int(info.MipLevels))
                                 : 0;
            IDirect3DTexture9* made = nullptr;
            Dx(load, "D3DXCreateTextureFromFileInMemoryEx", [&] {
                // The skip count travels inside the mip filter argument, and D3DX_DEFAULT_NONPOW2
                // keeps extents that are not powers of two from being rounded.
                return D3DXCreateTextureFromFileInMemoryEx(
                    device, file, UINT(size), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, info.MipLevels, 0,
                    info.Format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_SKIP_DDS_MIP_LEVELS(DWORD(skip), D3DX_FILTER_BOX),
                    0, nullptr, &made);
            });
            if (made != nullptr) tex = new v3d_CDrvD3dStdTex(load.env, name, made);
            break;
        }
        case D3DRTYPE_VOLUMETEXTURE: {
            IDirect3DVolumeTexture9* made = nullptr;
            Dx(load, "D3DXCreateVolumeTextureFromFileInMemory",
               [&] { return D3DXCreateVolumeTextureFromFileInMemory(device, file, UINT(size), &made); });
            if (made != nullptr) tex = new v3d_CDrvD3dVolumeTex(load.env, made);
            break;
        }
        case D3DRTYPE_CUBETEXTURE: {
            IDirect3DCubeTexture9* made = nullptr;
            Dx(load, "D3DXCreateCubeTextureFromFileInMemory",
               [&] { return D3DXCreateCubeTextureFromFileInMemory(device, file, UINT(size), &made); });
            if (made != nullptr) tex = new v3d_CDrvD3dCubeTex(load.env, made);
            break;
        }
        default: break;
    }
    return tex;
}

bool ReadLevelHeader(v3d_CUtilStream& stream, v3d_CDrvD3dNrmLevelHeader& out) {
    std::array<std::uint8_t, kDrvD3dNrmLevelHeaderBytes> bytes{};
    if (!ReadExact(stream, bytes.data(), bytes.size())) return false;
    out = v3d_DrvD3dNrmParseLevelHeader(bytes);
    return true;
}

/// A level header that is what the chain of the full extents holds at that level.
bool IsChainLevel(const v3d_CDrvD3dNrmLevelHeader& level, const v3d_CDrvD3dNrmHeader& file, int index) {
    // A side stops at 1 while the other still shrinks: 256 by 4 at level 3 is 32 by 1.
    const int width = std::max(file.width >> index, 1);
    const int height = std::max(file.height >> index, 1);
    return level.width == width && level.height == height &&
           level.endpointLength == v3d_DrvD3dNrmEndpointLength(width) &&
           level.dataSize == v3d_DrvD3dNrmLevelBytes(width, height);
}

int ChainLength(int width, int height) {
    int levels = 1;
    // Counts the halvings of the larger side: 256 by 64 takes 8 to reach 1, giving 9 levels.
    for (int largest = std::max(width, height); largest > 1; largest >>= 1) ++levels;
    return levels;
}

/// Decodes a level into the locked level of the texture, which must have the level's extent.
bool DecodeIntoLevel(const v3d_CDrvD3dTexLoad& load, IDirect3DTexture9* texture, int index,
                     const v3d_CDrvD3dNrmLevelHeader& level, std::span<const std::uint8_t> data) {
    D3DSURFACE_DESC desc;
    // Decoding goes by the extent in the level header, so a device level of another size is
    // refused before it is locked.
    if (FAILED(Dx(load, "GetLevelDesc", [&] { return texture->GetLevelDesc(UINT(index), &desc); })) ||
        int(desc.Width) != level.width || int(desc.Height) != level.height) {
        return false;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(Dx(load, "LockRect", [&] { return texture->LockRect(UINT(index), &locked, nullptr, 0); }))) return false;
    // The outcome is kept so that the level is unlocked after a failed decode too.
    const bool decoded = v3d_DrvD3dNrmDecodeLevel(data, level.width, level.height, locked.pBits, locked.Pitch);
    Dx(load, "UnlockRect", [&] { return texture->UnlockRect(UINT(index)); });
    return decoded;
}

v3d_CUtilPtr<v3d_CDrvD3dTex> LoadNormals(const v3d_CDrvD3dTexLoad& load, const v3d_CUtilStr& name,
                                         v3d_CUtilStream& stream) {
    Scratch scratch(load.memStack);
    std::array<std::uint8_t, kDrvD3dNrmHeaderBytes> headerBytes{};
    if (!ReadExact(stream, headerBytes.data(), headerBytes.size())) return {};
    const v3d_CDrvD3dNrmHeader file = v3d_DrvD3dNrmParseHeader(headerBytes);
    if (file.formatId != kDrvD3dNrmFormatId || file.version != kDrvD3dNrmVersion) return {};
    // The tests run left to right, so ChainLength sees only extents from 1 to 32768. That caps the
    // levels at 16 and the later shifts by a level index at 15.
    if (file.width < 1 || file.height < 1 || file.width > kMaxExtent || file.height > kMaxExtent || file.levels < 1 ||
        file.levels > ChainLength(file.width, file.height)) {
        return {};
    }
    // At most levels - 1 are skipped, so the second loop runs at least once and makes the texture.
    const int skip = v3d_DrvD3dSkipLevels(load.quality, file.skipHint, file.width, file.height, false, file.levels);
    v3d_CDrvD3dNrmLevelHeader level;
    for (int index = 0; index < skip; ++index) {
        // Skipped levels are checked like kept ones, because the position of the next header
        // depends on their dataSize.
        if (!ReadLevelHeader(stream, level) || !IsChainLevel(level, file, index) ||
            stream.GetRemain() < level.dataSize) {
            return {};
        }
        stream.SetPos(stream.GetPos() + level.dataSize);
    }
    v3d_CUtilPtr<v3d_CDrvD3dStdTex> tex;
    std::uint8_t* buffer = nullptr;
    int bufferSize = 0;
    for (int index = skip; index < file.levels; ++index) {
        // Sizes come from the stream before anything is allocated for them.
        if (!ReadLevelHeader(stream, level) || !IsChainLevel(level, file, index) ||
            stream.GetRemain() < level.dataSize) {
            return {};
        }
        // The first level kept is the largest, so the texture takes its extents, and the one
        // buffer sized for it serves the smaller levels too.
        if (tex == nullptr) {
            IDirect3DTexture9* made = nullptr;
            Dx(load, "D3DXCreateTexture", [&] {
                return D3DXCreateTexture(load.env->device.Get(), UINT(level.width), UINT(level.height),
                                         UINT(file.levels - skip), 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made);
            });
            if (made == nullptr) return {};
            tex = new v3d_CDrvD3dStdTex(load.env, name, made);
            bufferSize = level.dataSize;
            buffer = scratch.Get(bufferSize);
        }
        // The order matters: the size is compared with the buffer before the read fills it, and
        // decoding needs the bytes read. Device levels count from 0, hence index - skip.
        if (level.dataSize > bufferSize || !ReadExact(stream, buffer, level.dataSize) ||
            !DecodeIntoLevel(load, tex->GetD3dTex(), index - skip, level,
                             std::span<const std::uint8_t>(buffer, std::size_t(level.dataSize)))) {
            return {};
        }
    }
    return tex;
}

}  // namespace

int v3d_DrvD3dSkipLevels(int quality, int request, int width, int height, bool noDrop, int levels) {
    if (quality == -1 || noDrop) return 0;
    const std::int64_t base = request != 0 ? std::int64_t(request) - 1 : (width >= 1024 && height >= 1024 ? 3 : 2);
    // The division rounds down the part taken off. A 512 by 512 texture with 10 levels and no
    // request has base 2, so qualities 0 to 3 skip 2, 2, 1 and 0 levels. A request of 1 gives base
    // 0 and skips nothing.
    const std::int64_t skip = base - quality * base / 3;
    // The inner max keeps the upper bound from falling below 0, as clamp needs bounds in order.
    return int(std::clamp<std::int64_t>(skip, 0, std::max(levels - 1, 0)));
}

v3d_CUtilPtr<v3d_CDrvD3dTex> v3d_DrvD3dLoadTex(const v3d_CDrvD3dTexLoad& load, const v3d_CUtilStr& name,
                                               v3d_CUtilStream& stream) {
    if (load.env == nullptr || !stream.IsOpen()) return {};
    stream.SetPos(0);
    std::uint8_t magicBytes[4] = {};
    if (!ReadExact(stream, magicBytes, 4)) return {};
    const std::uint32_t magic = v3d_UtilDecodeU32LE(magicBytes);
    v3d_CUtilPtr<v3d_CDrvD3dTex> tex;
    if (magic == kDdsMagic) {
        tex = LoadDds(load, name, stream);
    } else if (magic == kDrvD3dNrmMagic) {
        // The stream now stands just behind the magic, which is where LoadNormals starts reading
        // its header.
        tex = LoadNormals(load, name, stream);
    }
    if (tex != nullptr && load.preload) tex->Preload();
    return tex;
}
