/// The graphics access and the view context: how the renderer reaches the per-device objects of one
/// client image on one graphics driver.
///
/// A view context hangs the shader, shader-instance and texture graphics managers of one graphics
/// environment onto its client image's command distributor, and answers through
/// `v3d_CEngAccessGfxInt` for the shader objects, shader instances and texture objects they hold, the
/// temporary allocator and the image's query interface. Everything answered is borrowed and valid
/// while the view context and its image's state stay; without an attached state there are no
/// managers, and the per-object operations answer null or 0. Nothing is reported. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"

class v3d_CEngAccessBase;
class v3d_CEngClientImage;
class v3d_CEngGfxEnv;
class v3d_CEngShaderGfx;
class v3d_CEngShaderInst;
class v3d_CEngTexGfx;
class v3d_CUtilMemStack;
class v3d_CUtilMsgHandler;

class v3d_CEngAccessGfxInt {
public:
    virtual ~v3d_CEngAccessGfxInt() = default;

    /// The client image's query object, read through a weak reference: null once it is gone.
    virtual v3d_CEngAccessBase* GetAccess() = 0;
    virtual v3d_CUtilMsgHandler* GetMsgHandler() = 0;
    virtual v3d_CUtilMemStack* GetMemStack() = 0;
    /// The graphics environment, whose driver the texture objects live on.
    virtual v3d_CEngGfxEnv* GetGfxEnv() = 0;
    virtual v3d_CEngShaderGfx* GetShaderGfx(int shaderId) = 0;
    virtual v3d_CEngTexGfx* GetTexGfx(int texId) = 0;
    virtual v3d_CEngShaderInst* GetShaderInst(int instId) = 0;
    /// Prepares the instance's draw batches: each mesh of its model instance is skinned and handed to
    /// its shader instance. Does nothing while either is missing.
    virtual void UpdateInstQueries(int instId) = 0;
    /// The driver texture id of the default texture (half grey); 0 without a texture manager.
    virtual int GetWhiteTex() = 0;
    /// One more than the highest texture id with an entry since the texture manager was made.
    virtual int GetTexGfxCount() = 0;
};

/// What weak references from shader objects point at.
class v3d_CEngAccessGfxBase : public v3d_CUtilEyeBase, public virtual v3d_CEngAccessGfxInt {};

/// A counted graphics access.
class v3d_CEngAccessGfxObj : public v3d_CCompObj, public v3d_CEngAccessGfxBase {};

/// Made by a client image for a graphics environment with a driver; listed in the image while it
/// lives and rebound whenever the image's state changes.
class v3d_CEngViewCtx : public v3d_CEngAccessGfxObj {
public:
    /// The client image, borrowed: the view context holds it.
    virtual v3d_CEngClientImage* GetImage() = 0;
};
