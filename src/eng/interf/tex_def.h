/// A texture definition: what a texture handle of the engine state names, made by the texture factory
/// from a texture name and shared by every instance that uses the texture. Each graphics environment
/// makes its own graphics object of it (`v3d_CEngTexGfx`), which owns the driver texture.
///
/// Counted engine objects; results carry one reference for the caller. Nothing here fails: a texture
/// whose file cannot be read has the extent 0, 0, 0, and its graphics object no driver texture.
#pragma once

#include "eng/interf/eng_obj.h"
#include "util/base/ptr.h"

class v3d_CEngGfxEnv;
class v3d_CEngTexGfx;

class v3d_CEngTexDef : public v3d_CEngObj {
public:
    ~v3d_CEngTexDef() override = default;

    /// True when the texture must not be shared between handles (a playing medium).
    virtual bool IsUnique() = 0;
    virtual void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& result, v3d_CEngGfxEnv* gfxEnv) = 0;
    /// Pixels; a flat texture has depth 1, a texture without data 0, 0, 0.
    virtual void GetExtent(int& width, int& height, int& depth) = 0;
    /// Seconds that a playing texture lasts; 0 for a still one.
    virtual float GetLength() = 0;
    /// The medium behind a playing texture; null for every other kind.
    virtual v3d_CCompObj* GetAux() = 0;
};
