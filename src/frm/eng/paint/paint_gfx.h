/// The per-device side of paint definitions: for one graphics environment, each pass's shader program
/// and the graphics sides of its texture and attribute channels. A shader definition makes one per
/// graphics environment (in its `CreateGfx`) and every instance of the shader on that environment
/// draws through it (paint_inst.h).
///
/// Ownership: all counted; each holds its definition, its environment and what it made, and never
/// changes after construction. Failure: a channel whose definition made no graphics side is null in a
/// sampler (which then binds the job context's default texture) and left out of the attribute
/// channels (so the array may be shorter than the definition's); a program that failed stays and makes
/// the variant invalid. Nothing is reported here. Main thread only.
#pragma once

#include <vector>

#include "eng/interf/channel.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/shader_prog.h"
#include "frm/eng/paint/paint_def.h"
#include "util/base/ptr.h"

class v3d_CUtilNotifyStore;

class v3d_CEngUtilPaintSamplerGfx : public v3d_CUtilPtrBase {
public:
    v3d_CEngUtilPaintSamplerGfx(v3d_CEngGfxEnv* gfxEnv, v3d_CEngUtilPaintSamplerDef* def);

    v3d_CUtilPtr<v3d_CEngUtilPaintSamplerDef> def;
    v3d_CUtilPtr<v3d_CEngTexChanGfx> texChannel;
};

class v3d_CEngUtilPaintPassGfx : public v3d_CUtilPtrBase {
public:
    /// changes: what the shader definition's `CreateGfx` received, handed to the program factory.
    v3d_CEngUtilPaintPassGfx(v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv, v3d_CEngUtilPaintPassDef* def);

    /// The driver's program id; 0 without a program.
    int GetProgId() const;

    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv;
    v3d_CUtilPtr<v3d_CEngUtilPaintPassDef> def;
    /// Made whenever the definition has a program factory: a pass without a program name gets the
    /// factory's program of id 0.
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog;
    /// One per sampler definition; sampler i is stage i.
    std::vector<v3d_CUtilPtr<v3d_CEngUtilPaintSamplerGfx>> samplers;
    /// Channel i takes texture matrix i and texture-coordinate set i.
    std::vector<v3d_CUtilPtr<v3d_CEngAttrChanGfx>> attrChannels;
};

class v3d_CEngUtilPaintVariantGfx : public v3d_CUtilPtrBase {
public:
    v3d_CEngUtilPaintVariantGfx(v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv,
                                v3d_CEngUtilPaintVariantDef* def);

    /// Whether the device can draw every pass: each program that exists is valid and the driver has
    /// at least as many samplers as the pass uses. False without a driver for a pass with samplers.
    bool IsValid() const;

    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> def;
    std::vector<v3d_CUtilPtr<v3d_CEngUtilPaintPassGfx>> passes;
};
