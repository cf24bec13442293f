/// The texture channels of `eng_texchan_std`: where a paint pass's sampler takes its texture from.
///
/// Components and their parameter keys:
/// - "inst_tex": the instance's own textures (asks the pass to fetch them, `v3d_EngChanNeedsTextures`).
///   "slot" [-1]: with a slot of 0 or more, that texture of the instance for every draw group; below 0,
///   each draw group takes the slot its family names in texture layer "layer" [0] (-1: the light-map
///   layer). A slot the instance lacks binds the job context's default texture.
/// - "named_tex": one texture by name, "name" (required), made through the shader environment's texture
///   factory.
/// - "given_tex": a channel handed over at draw time. "frame" [0]: 0 takes entry "index" [0] of the job's
///   given texture channels (a wrapping shader's); 1 takes the frame texture "index" places below the top
///   of the job context's frame-texture stack (0 is the top).
///
/// Ownership: definitions and graphics sides are counted; "named_tex" holds its texture definition and
/// each graphics side the texture's device side. Bindings point into the job's texture list, the model's
/// family table or the channel itself, all of which outlive the draw. Failure: field errors are reported
/// to the environment's message handler; without a texture factory, texture or given channel the binding
/// stays empty and the pass binds the default texture. Main thread only.
#pragma once

#include "eng/interf/channel.h"
#include "eng/interf/tex.h"
#include "util/base/ptr.h"

class v3d_CEngTexChanStdInstDef final : public v3d_CEngTexChanDef {
public:
    void Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
              v3d_CUtilQlmChunk* params) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;

    int slot = -1;
    int layer = 0;
};

class v3d_CEngTexChanStdNamedDef final : public v3d_CEngTexChanDef {
public:
    void Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
              v3d_CUtilQlmChunk* params) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;

    v3d_CUtilStr name;
    /// Null without a texture factory or when the factory made none.
    v3d_CUtilPtr<v3d_CEngTexDef> tex;
};

class v3d_CEngTexChanStdGivenDef final : public v3d_CEngTexChanDef {
public:
    void Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
              v3d_CUtilQlmChunk* params) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;

    int index = 0;
    bool frame = false;
};
