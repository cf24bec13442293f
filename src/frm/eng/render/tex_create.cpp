/*
 * Turns option and image flags into driver properties, then sizes, creates and fills textures
 * through the environment's driver. EngFrm_CreateTex settles the extents and returns a texture id;
 * EngFrm_UploadBitmap and EngFrm_FillTexWhite take that id and ask the driver for the size again,
 * since it may differ from the bitmap's. No state is kept between calls: the id is all that links
 * them, and an id of 0 makes the later steps return early.
 */
#include "frm/eng/render/tex_create.h"

#include <algorithm>
#include <cmath>

#include "drv/interf/gfx_eng.h"

namespace {

bool Has(int bits, v3d_EngFrmTexOption option) {
    return (bits & static_cast<int>(option)) != 0;
}

// A tiny scale still leaves one texel, a huge one stays within what an int and any driver hold; the
// driver then fits the extent to its own limits.
int Scaled(int extent, float scale) {
    // Extents of zero or below pass through unscaled, so they aren't raised to 1.
    if (extent <= 0) return extent;
    // Rounds to the nearest texel, halves upwards: 5 at scale 0.5 gives floor(2.5 + 0.5) = 3,
    // while 1 at 0.25 gives floor(0.75) = 0, which the next check raises to 1.
    const double scaled = std::floor(static_cast<double>(extent) * static_cast<double>(scale) + 0.5);
    if (!(scaled >= 1.0)) return 1;
    // The limit must come before the cast, because converting a double beyond the range of int is
    // undefined.
    return static_cast<int>(std::min(scaled, 65536.0));
}

v3d_CDrvGfxEng* DriverOf(v3d_CEngGfxEnv* env) {
    return env != nullptr ? env->gfxEng.Get() : nullptr;
}

}  // namespace

// Both flags start out true and a pixel can only clear them: alpha 0 clears the first, alpha 0x80
// clears both. A bitmap without pixels therefore keeps both.
int EngFrm_ImageFlagsOf(const v3d_CUtilBitmap& bitmap) {
    bool full = true;
    bool mask = true;
    for (const std::uint32_t& pixel : bitmap.GetPixels()) {
        // Bytes red, green, blue, alpha in memory order.
        const std::uint8_t alpha = reinterpret_cast<const std::uint8_t*>(&pixel)[3];
        full = full && alpha == 0xFF;
        mask = mask && (alpha == 0xFF || alpha == 0);
    }
    return (full ? static_cast<int>(v3d_EngFrmImageFlag::NoAlpha) : 0) |
           (mask ? static_cast<int>(v3d_EngFrmImageFlag::AlphaIsMask) : 0);
}

v3d_DrvGfxTexProp EngFrm_TexProps(const v3d_CEngGfxEnv& env, int options, int imageFlags) {
    using P = v3d_DrvGfxTexProp;
    P props = P::None;
    if (Has(options, v3d_EngFrmTexOption::Rect)) props |= P::Rect;
    if (Has(options, v3d_EngFrmTexOption::Cube)) props |= P::Cube;
    if (Has(options, v3d_EngFrmTexOption::Mipmap)) props |= P::Mipmap;
    // The environment has the last word on compression: the option alone doesn't set the property.
    if (Has(options, v3d_EngFrmTexOption::Compress) && env.texCompress) props |= P::Compress;
    if (Has(options, v3d_EngFrmTexOption::Dynamic)) props |= P::Dynamic;
    if (Has(options, v3d_EngFrmTexOption::Signed)) props |= P::Signed;
    // Exactly one component count is set. If the options name several, the smallest wins, and the
    // image flags are then ignored.
    if (Has(options, v3d_EngFrmTexOption::OneComp)) {
        props |= P::Comp1;
    } else if (Has(options, v3d_EngFrmTexOption::TwoComp)) {
        props |= P::Comp2;
    } else if (Has(options, v3d_EngFrmTexOption::ThreeComp)) {
        props |= P::Comp3;
    } else if (Has(options, v3d_EngFrmTexOption::FourComp)) {
        props |= P::Comp4;
    } else {
        // Without a count the pixels decide: image flags 0 give Comp4, NoAlpha gives Comp3. An
        // opaque bitmap carries both image flags and so gets Comp3 together with AlphaIsMask.
        props |= (imageFlags & static_cast<int>(v3d_EngFrmImageFlag::NoAlpha)) != 0 ? P::Comp3 : P::Comp4;
        if ((imageFlags & static_cast<int>(v3d_EngFrmImageFlag::AlphaIsMask)) != 0) props |= P::AlphaIsMask;
    }
    return props;
}

int EngFrm_CreateTex(v3d_CEngGfxEnv* env, const v3d_CUtilStr& name, int options, int sizeArg, int imageFlags, int width,
                     int height, int depth) {
    v3d_CDrvGfxEng* gfx = DriverOf(env);
    if (gfx == nullptr) return 0;
    const float scale = env->texScale;
    if (Has(options, v3d_EngFrmTexOption::Scalable) && scale > 0 && scale != 1) {
        width = Scaled(width, scale);
        height = Scaled(height, scale);
        depth = Scaled(depth, scale);
    }
    const v3d_DrvGfxTexProp props = EngFrm_TexProps(*env, options, imageFlags);
    // Runs after scaling and after the properties are known, as the driver needs both; it changes
    // the three extents in place, and the texture is created with the result.
    gfx->AdjustTexSize(width, height, depth, props, sizeArg);
    return gfx->CreateTex(name, props, width, height, depth);
}

void EngFrm_FillTexWhite(v3d_CEngGfxEnv* env, int texId, int face) {
    v3d_CDrvGfxEng* gfx = DriverOf(env);
    if (gfx == nullptr || texId <= 0) return;
    int width = 0;
    int height = 0;
    int depth = 0;
    gfx->GetTexExtent(texId, width, height, depth);
    // The extents start at 0, so a texture for which the driver fills in nothing is skipped here
    // as well.
    if (depth != 1 || width <= 0 || height <= 0) return;
    v3d_CUtilBitmap white(width, height);
    white.Fill(0xFFFFFFFFu);
    gfx->UpdateTex(texId, face, -1, width, height, 1, white.GetPixels());
}

void EngFrm_UploadBitmap(v3d_CEngGfxEnv* env, int texId, int face, const v3d_CUtilBitmap* bitmap) {
    if (bitmap == nullptr) return EngFrm_FillTexWhite(env, texId, face);
    v3d_CDrvGfxEng* gfx = DriverOf(env);
    if (gfx == nullptr || texId <= 0) return;
    int width = 0;
    int height = 0;
    int depth = 0;
    gfx->GetTexExtent(texId, width, height, depth);
    if (depth != 1 || width <= 0 || height <= 0) return;
    // A bitmap of the texture's own size is uploaded directly, without a scaled copy.
    if (bitmap->GetWidth() == width && bitmap->GetHeight() == height) {
        gfx->UpdateTex(texId, face, -1, width, height, 1, bitmap->GetPixels());
        return;
    }
    v3d_CUtilBitmap scaled(width, height);
    scaled.CopyScaled(*bitmap);
    gfx->UpdateTex(texId, face, -1, width, height, 1, scaled.GetPixels());
}

int EngFrm_CreateTexFromStream(v3d_CEngGfxEnv* env, v3d_CUtilStream* stream) {
    v3d_CDrvGfxEng* gfx = DriverOf(env);
    if (gfx == nullptr || stream == nullptr) return 0;
    return gfx->CreateTexStream(stream->GetName(), stream);
}
