/// Creating, filling and uploading textures through a graphics environment's driver, with the
/// environment's texture settings applied: what the texture outputs and the save-game picture share.
///
/// Option flags say what a texture is; image flags what a bitmap holds. Every helper does nothing (or
/// answers 0) without an environment, a driver or a texture, and fills or uploads only textures of
/// depth 1. Nothing reports.
#pragma once

#include <cstdint>

#include "eng/interf/gfx_env.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"
#include "util/stream/stream.h"

/// Option flags of `EngFrm_CreateTex`.
enum class v3d_EngFrmTexOption : int {
    Scalable = 0x1,  ///< the extents follow the environment's texture scale
    Rect = 0x2,
    Cube = 0x4,
    Mipmap = 0x8,
    Compress = 0x10,  ///< only while the environment allows compression
    Dynamic = 0x20,
    Signed = 0x40,
    OneComp = 0x80,
    TwoComp = 0x100,
    ThreeComp = 0x200,
    FourComp = 0x400,
};

/// Image flags: what a bitmap's pixels hold. Read only when no component count is among the options.
enum class v3d_EngFrmImageFlag : int {
    AlphaIsMask = 0x1,  ///< every alpha is 0 or full
    NoAlpha = 0x2,      ///< every alpha is full
};

/// The image flags of a bitmap's pixels.
int EngFrm_ImageFlagsOf(const v3d_CUtilBitmap& bitmap);

/// The driver properties of option and image flags.
v3d_DrvGfxTexProp EngFrm_TexProps(const v3d_CEngGfxEnv& env, int options, int imageFlags);

/// A texture of the options' kind; scalable extents become floor(extent x scale + 0.5) for a texture
/// scale above 0 other than 1, and then the driver adjusts them. 0 without a driver.
int EngFrm_CreateTex(v3d_CEngGfxEnv* env, const v3d_CUtilStr& name, int options, int sizeArg, int imageFlags, int width,
                     int height, int depth);

/// Fills face (the driver's target value) of a texture of depth 1 with opaque white.
void EngFrm_FillTexWhite(v3d_CEngGfxEnv* env, int texId, int face);

/// Writes the bitmap into the face of a texture of depth 1, scaled to the texture's size; a null bitmap
/// fills it white.
void EngFrm_UploadBitmap(v3d_CEngGfxEnv* env, int texId, int face, const v3d_CUtilBitmap* bitmap);

/// A texture from the image file the stream delivers, named after the stream; 0 without a driver or
/// stream, or when the driver cannot read it.
int EngFrm_CreateTexFromStream(v3d_CEngGfxEnv* env, v3d_CUtilStream* stream);
