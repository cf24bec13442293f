/*
 * Moves pixels between the engine's 32-bit words and the levels of a device texture, always a
 * whole level at a time. `Update` merges the given block into an image of the level, hands it to
 * `WriteLevel` and, for the top level, has the lower ones made from it; `GetBitmap` goes the other
 * way through `ReadLevel`. Images in between are tightly packed, row after row and slice after
 * slice, and each successful lock is paired with an unlock.
 */
#include "drv/d3d/tex_base.h"

#include <algorithm>

#include "drv/d3d/tex_pixels.h"
#include "util/cont/bitmap.h"

using namespace platform::gpu;

v3d_CDrvD3dTexBase::v3d_CDrvD3dTexBase(v3d_CDrvD3dGfxEngTexEnv* env, const v3d_CUtilStr& name, v3d_DrvGfxTexProp props,
                                       const v3d_CDrvD3dTexFormats& formats)
    : m_env(env), m_name(name), m_props(props), m_formats(formats) {}

v3d_CDrvD3dTexBase::~v3d_CDrvD3dTexBase() = default;

D3DCUBEMAP_FACES v3d_CDrvD3dTexBase::FaceOf(int) {
    return D3DCUBEMAP_FACE_POSITIVE_X;
}

// An empty result means failure. The format and extent are checked before the lock, so no early
// return leaves the level locked.
std::vector<std::uint32_t> v3d_CDrvD3dTexBase::ReadLevel(D3DCUBEMAP_FACES face, int level) {
    int w = 0;
    int h = 0;
    int d = 0;
    const D3DFORMAT format = GetStorageFormat();
    if (!v3d_DrvD3dPixelsSupported(format) || !GetLevelExtent(level, w, h, d)) return {};
    Locked locked;
    if (!LockLevel(face, level, true, locked)) return {};
    const std::size_t slice = std::size_t(w) * std::size_t(h);
    std::vector<std::uint32_t> image(slice * std::size_t(d));
    for (int z = 0; z < d; ++z) {
        // Slices and rows in locked memory are stepped by the device's pitches, which may be
        // larger than the pixels need; the image has no such padding.
        const auto* from = static_cast<const std::uint8_t*>(locked.bits) + std::ptrdiff_t(z) * locked.slicePitch;
        v3d_DrvD3dReadPixels(format, w, h, from, locked.pitch, std::span(image).subspan(slice * std::size_t(z), slice));
    }
    UnlockLevel(face, level);
    return image;
}

bool v3d_CDrvD3dTexBase::WriteLevel(D3DCUBEMAP_FACES face, int level, std::span<const std::uint32_t> image) {
    int w = 0;
    int h = 0;
    int d = 0;
    const D3DFORMAT format = GetStorageFormat();
    if (!v3d_DrvD3dPixelsSupported(format) || !GetLevelExtent(level, w, h, d)) return false;
    const std::size_t slice = std::size_t(w) * std::size_t(h);
    // An image that is too short is refused before locking, so the level keeps its contents.
    if (image.size() < slice * std::size_t(d)) return false;
    Locked locked;
    if (!LockLevel(face, level, false, locked)) return false;
    for (int z = 0; z < d; ++z) {
        auto* to = static_cast<std::uint8_t*>(locked.bits) + std::ptrdiff_t(z) * locked.slicePitch;
        v3d_DrvD3dWritePixels(format, w, h, image.subspan(slice * std::size_t(z), slice), to, locked.pitch);
    }
    UnlockLevel(face, level);
    return true;
}

// Takes the image by value because it is used up: each level is halved from the one before, not
// from the top.
void v3d_CDrvD3dTexBase::MakeLowerLevels(D3DCUBEMAP_FACES face, std::vector<std::uint32_t> image) {
    int w = 0;
    int h = 0;
    int d = 0;
    if (!GetLevelExtent(0, w, h, d)) return;
    std::vector<std::uint32_t> smaller;
    for (int level = 1; level < GetLevelCount(); ++level) {
        smaller.assign(std::size_t(v3d_DrvD3dLevelExtent(w, 1)) * std::size_t(v3d_DrvD3dLevelExtent(h, 1)) *
                           std::size_t(v3d_DrvD3dLevelExtent(d, 1)),
                       0);
        v3d_DrvD3dHalveVolume(w, h, d, image, smaller);
        // The halved image becomes the source of the next round and the old buffer is reused. The
        // extents may shrink only after the halving, which needs those of the larger image.
        image.swap(smaller);
        w = v3d_DrvD3dLevelExtent(w, 1);
        h = v3d_DrvD3dLevelExtent(h, 1);
        d = v3d_DrvD3dLevelExtent(d, 1);
        if (!WriteLevel(face, level, image)) return;
    }
}

// Returns false on every path, since the device texture is written in place and never replaced;
// the result does not tell whether anything was written.
bool v3d_CDrvD3dTexBase::Update(int face, int level, int width, int height, int depth,
                                std::span<const std::uint32_t> pixels) {
    level = std::max(level, 0);
    width = std::max(width, 1);
    height = std::max(height, 1);
    depth = std::max(depth, 1);
    int w = 0;
    int h = 0;
    int d = 0;
    if (!GetLevelExtent(level, w, h, d)) return false;
    if (pixels.size() < std::size_t(width) * std::size_t(height) * std::size_t(depth)) return false;
    const D3DCUBEMAP_FACES deviceFace = FaceOf(face);
    std::vector<std::uint32_t> image;
    // A block that covers the level needs no read. A smaller one, say 4 by 4 in a 16 by 16 level,
    // is laid over the current pixels so that the rest survives; if they cannot be read, nothing
    // is written.
    if (width >= w && height >= h && depth >= d) {
        image.resize(std::size_t(w) * std::size_t(h) * std::size_t(d));
    } else {
        image = ReadLevel(deviceFace, level);
        if (image.empty()) return false;
    }
    const int cw = std::min(width, w);
    const int ch = std::min(height, h);
    for (int z = 0; z < std::min(depth, d); ++z) {
        for (int y = 0; y < ch; ++y) {
            // The source steps by the caller's extents and the target by the level's: for 8 pixels
            // wide into a level 4 wide, row 1 starts at 8 in `pixels` and at 4 in `image`, and 4
            // pixels are copied.
            const std::size_t from = (std::size_t(z) * std::size_t(height) + std::size_t(y)) * std::size_t(width);
            const std::size_t to = (std::size_t(z) * std::size_t(h) + std::size_t(y)) * std::size_t(w);
            std::copy_n(pixels.begin() + std::ptrdiff_t(from), cw, image.begin() + std::ptrdiff_t(to));
        }
    }
    if (!WriteLevel(deviceFace, level, image)) return false;
    if (level == 0 && GetLevelCount() > 1) MakeLowerLevels(deviceFace, std::move(image));
    return false;
}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CDrvD3dTexBase::GetBitmap(int part) {
    int w = 0;
    int h = 0;
    int d = 0;
    if (!GetLevelExtent(0, w, h, d)) return {};
    const bool volume = d > 1;
    const std::vector<std::uint32_t> image = ReadLevel(volume ? D3DCUBEMAP_FACE_POSITIVE_X : FaceOf(part), 0);
    if (image.empty()) return {};
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(w, h);
    const std::size_t slice = std::size_t(w) * std::size_t(h);
    // For a volume `part` is a slice, clamped to the range: 9 in a depth of 4 gives slice 3. With
    // depth 1 it has already served to pick the face.
    const int z = volume ? std::clamp(part, 0, d - 1) : 0;
    std::copy_n(image.begin() + std::ptrdiff_t(slice * std::size_t(z)), slice, bitmap->GetPixels().begin());
    return bitmap;
}
