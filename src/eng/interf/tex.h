/// Texture definitions and their graphics objects: what a texture of the scene is (a still image, a
/// numbered animation, a cube map, a video, a pooled render target) and, per graphics environment, the
/// driver textures that show it.
///
/// A texture factory (eng/interf/eng_obj.h) makes a definition from a texture name; the state's texture
/// definition manager holds it per texture id, and each graphics environment gets its graphics object
/// from it (`CreateGfx`). The renderer asks the graphics object for the driver texture at the phase of
/// the instance's texture mode. The texture commands that move an animation reach the graphics objects
/// as `Goto` and `PlayFrom`.
///
/// Ownership: both are counted, born with count 0 and handed out through counted results. A graphics
/// object owns its driver textures and destroys them when it dies or reloads; it holds its graphics
/// environment. Textures that may be shared are cached by the pools and factories; a unique one
/// (`IsUnique`) is handed out as made. Failure: a texture whose file is missing has no driver texture
/// (id 0, extent 0), and the renderer then binds its default texture; load errors go to the
/// definition's message handler. Main thread only; reloads arrive through the resource manager's step.
#pragma once

#include "eng/interf/eng_obj.h"
#include "util/base/ptr.h"

class v3d_CEngGfxEnv;

class v3d_CEngTexGfx : public v3d_CUtilPtrBase {
public:
    ~v3d_CEngTexGfx() override = default;

    /// True when the texture must not be shared, such as a video.
    virtual bool IsUnique() = 0;
    /// In pixels; all 0 without a driver texture.
    virtual void GetExtent(int& width, int& height, int& depth) = 0;
    /// Seconds of a playing texture; 0 for still ones.
    virtual float GetLength() = 0;
    /// Frames of an animated texture; 1 for a still texture.
    virtual int GetFrameCount() = 0;
    /// The driver texture to bind at a phase from 0 to 1 of the animation (a still texture answers its
    /// one id for every phase); 0 for none.
    virtual int GetTexId(float phase) = 0;
    /// Stops a playing medium at the position, in seconds; nothing for still and numbered textures.
    virtual void Goto(float pos) = 0;
    /// Plays a medium from the position, in seconds; nothing for still and numbered textures.
    virtual void PlayFrom(float pos) = 0;
};

class v3d_CEngTexDef : public v3d_CEngObj {
public:
    ~v3d_CEngTexDef() override = default;

    /// True when the texture must not be shared, such as a video.
    virtual bool IsUnique() = 0;
    /// The graphics object for the environment, or null when it cannot be made.
    virtual void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) = 0;
    /// The image's extent in pixels, depth 1 for a flat image; all 0 where the definition cannot tell
    /// without a driver.
    virtual void GetExtent(int& width, int& height, int& depth) = 0;
    /// Seconds of a playing texture; 0 for still ones.
    virtual float GetLength() = 0;
    /// The medium behind a playing texture; null for every other kind.
    virtual v3d_CCompObj* GetAux() = 0;
};

/// `CreateTexDef` through a factory that may be null.
inline v3d_CUtilPtr<v3d_CEngTexDef> v3d_EngCreateTexDef(v3d_CEngTexFactory* factory, const v3d_CUtilStr& info,
                                                        const v3d_CUtilStr& resBase, const v3d_CUtilStr& name) {
    v3d_CUtilPtr<v3d_CEngTexDef> result;
    if (factory != nullptr) factory->CreateTexDef(result, info, resBase, name);
    return result;
}

/// `CreateGfx` of a definition that may be null.
inline v3d_CUtilPtr<v3d_CEngTexGfx> v3d_EngCreateTexGfx(v3d_CEngTexDef* def, v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngTexGfx> result;
    if (def != nullptr) def->CreateGfx(result, gfxEnv);
    return result;
}
