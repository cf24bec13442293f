/// The attribute channels of `eng_attrchan_std`: the texture-coordinate stream (and texture matrix) of
/// one stage of a paint pass.
///
/// Components and their parameter keys:
/// - "model_coords": the coordinates of the drawn model's texture layer "layer" [0]; -1 takes the
///   light-map layer. Two floats per vertex (element type 6, stride 8), with the model's identity so
///   that batches keep them; no texture matrix.
/// - "given_attr": entry "index" [0] of the job's given attribute channels (a wrapping shader's), whose
///   texture matrix and stream it hands on.
///
/// Ownership: counted; streams point into the model's arrays or the given channel's, which outlive the
/// draw. Failure: field errors are reported to the environment's message handler; a layer the model
/// lacks or a missing given channel leaves the stream absent and the matrix the identity. Main thread
/// only.
#pragma once

#include "eng/interf/channel.h"

class v3d_CEngAttrChanStdCoordsDef final : public v3d_CEngAttrChanDef {
public:
    void Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
              v3d_CUtilQlmChunk* params) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngAttrChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;

    int layer = 0;
};

class v3d_CEngAttrChanStdGivenDef final : public v3d_CEngAttrChanDef {
public:
    void Init(v3d_CEngShaderEnv* env, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
              v3d_CUtilQlmChunk* params) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngAttrChanGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;

    int index = 0;
};
