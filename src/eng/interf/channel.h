/// Texture and attribute channels: how a paint pass's sampler finds its texture and how a pass gets a
/// texture matrix and an extra vertex stream, without the pass knowing where they come from (a fixed
/// texture, an animated one, a texture a wrapping shader drew this frame, generated coordinates).
///
/// A paint definition names a channel definition by component type and reads it with its chunk
/// (`Init`); each graphics environment gets the channel's graphics side (`CreateGfx`), which the pass
/// asks per job while it draws. Wrapping shaders also hand channels of their own to their child's
/// passes through the render job's channel lists (eng/interf/render_job.h).
///
/// Ownership: definitions and graphics sides are counted components born with count 0 and handed out
/// through counted results. The records a graphics side fills belong to the caller and borrow what
/// they point to: texture lists and stream data must stay valid until the render ends. Failure: a
/// definition that cannot make its graphics side leaves the result null, and the pass then binds the
/// job context's default texture (or adds no stream and no texture matrix); reports go to the shader
/// environment's message handler. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "drv/interf/gfx_draw_rec.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/mat4x4.h"

class v3d_CEngGfxEnv;
class v3d_CEngRenderJob;
class v3d_CEngShaderEnv;
class v3d_CUtilQlmChunk;
struct v3d_CEngModelMesh;

/// The bit of `GetNeeds` asking the pass to fetch the instance's textures for the job first
/// (`v3d_CEngRenderJob::texIds`), once per job.
inline constexpr int v3d_EngChanNeedsTextures = 0x1;

class v3d_CEngTexChanGfx : public v3d_CCompObj {
public:
    ~v3d_CEngTexChanGfx() override = default;

    /// `v3d_EngChanNeedsTextures` or 0.
    virtual int GetNeeds() = 0;
    /// The texture of a channel that always gives the same one; 0 for channels that choose per job.
    virtual int GetFixedTexId() = 0;
    /// The sampler's texture for the job, into a binding the caller cleared.
    virtual void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob* job) = 0;
};

class v3d_CEngAttrChanGfx : public v3d_CCompObj {
public:
    ~v3d_CEngAttrChanGfx() override = default;

    /// `v3d_EngChanNeedsTextures` or 0.
    virtual int GetNeeds() = 0;
    /// The texture matrix of the channel's stage for the job; out holds the identity on entry, and a
    /// result equal to it resets the stage's matrix.
    virtual void GetTexMatrix(v3d_CUtilMat4x4<float>& out, v3d_CEngRenderJob* job) = 0;
    /// Fills the source, source key, type, stride and data of the stream for the model the pass draws;
    /// the pass sets semantic and set index itself. vertexCount is the model's, the element count of
    /// data a channel generates.
    virtual void GetStream(int vertexCount, v3d_CDrvGfxStream& out, v3d_CEngRenderJob* job,
                           const v3d_CEngModelMesh* model) = 0;
};

class v3d_CEngTexChanDef : public v3d_CCompObj {
public:
    ~v3d_CEngTexChanDef() override = default;

    /// Reads the channel's parameters. typeInfo: where its type was named; defInfo: the enclosing shader
    /// definition's, for reports.
    virtual void Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
                      v3d_CUtilQlmChunk* params) = 0;
    /// The graphics side for one graphics environment, or null.
    virtual void CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) = 0;
};

class v3d_CEngAttrChanDef : public v3d_CCompObj {
public:
    ~v3d_CEngAttrChanDef() override = default;

    /// As `v3d_CEngTexChanDef::Init`.
    virtual void Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
                      v3d_CUtilQlmChunk* params) = 0;
    virtual void CreateGfx(v3d_CUtilPtr<v3d_CEngAttrChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) = 0;
};
