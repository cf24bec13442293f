/// Paint definitions: how a shader draws the geometry of an instance, read once from the shader's
/// chunks when its definition is made. A variant is an ordered list of passes; each pass fixes the
/// complete driver state of one drawing (fill, culling, depth and alpha tests, blending, fog, constant
/// colour, material, program and its parameters, samplers with their texture channels, attribute
/// channels with texture matrices and extra streams). paint_gfx.h turns a definition into per-device
/// and per-instance objects that draw it.
///
/// Pass chunk keys, read in this order (defaults in brackets): "method_mask" [1], "key_group"
/// (required), "paint_mode" [fill], "paint_ext" [0], "cull_mode" [back], "depth_test" [less_equal],
/// "depth_write" [1], "alpha_write" [0], "depth_enable" [1], "yuv_mode" (read, ignored), "depth_bias"
/// [0], "fog_enable" [0], "fog_black" [0], "blend_mode_src" [one], "blend_mode_dest" [zero], "alpha"
/// [1], "color" [1 1 1], "alpha_param_slot" [-1], "color_param_slot" [-1], "alpha_test" [always],
/// "alpha_ref" [0], "light_param_slot" [-1], "material" [none], "use_vertex_normals" [0],
/// "use_vertex_colors" [0], "shaderprog" [""], "prog_param_slot_array" [empty], "tmu_channels" (when
/// present, instead of) "samplers" (required), "attr_channels" (required). Samplers: "tex_channel_type"
/// and "tex_channel_param" (required), "filter_mode_min" and "filter_mode_mag" [linear_mip_linear],
/// "wrap_mode_x/y/z" [repeat]. Attribute channels: "type" and "param" (required). Material: "enable" [1],
/// "ambient", "diffuse", "specular", "emission" [0 0 0], "specexp" [0].
///
/// Ownership: every class here is counted, immutable once constructed and shared by the objects made
/// from it; fields are public for reading only. Failure: nothing throws of its own; missing and unknown
/// fields, wrong kinds and unknown keywords are reported to the shader environment's message handler
/// and read as their defaults, and a channel that cannot be made is null (its sampler still occupies
/// its stage). A throwing handler ends the construction at the first report. Main thread only.
#pragma once

#include <vector>

#include "drv/interf/gfx_types.h"
#include "eng/interf/channel.h"
#include "eng/interf/shader_prog.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/vec.h"

class v3d_CCompFactoryDisp;
class v3d_CEngShaderEnv;
class v3d_CUtilQlmChunk;
class v3d_CUtilQlmChunkArray;
class v3d_CUtilQlmExtract;

/// What the running value of `Perform` names (eng/interf/render_job.h): the pass whose state block
/// the driver holds.
struct v3d_CEngPassDef {};

/// The fixed-function material of a pass.
class v3d_CEngUtilMaterial : public v3d_CUtilPtrBase {
public:
    /// A new material from the chunk, or null for a null chunk.
    static void Read(v3d_CUtilPtr<v3d_CEngUtilMaterial>& out, v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk);

    /// A disabled material paints unlit, as no material does.
    bool enabled = true;
    v3d_CUtilVec3<float> ambient;
    v3d_CUtilVec3<float> diffuse;
    v3d_CUtilVec3<float> specular;
    v3d_CUtilVec3<float> emission;
    float specularExp = 0;
};

class v3d_CEngUtilPaintSamplerDef : public v3d_CUtilPtrBase {
public:
    /// defInfo: the enclosing shader definition's source, handed on to the channel for its reports.
    v3d_CEngUtilPaintSamplerDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo, v3d_CUtilQlmChunk* chunk);

    /// The chunk's position, for messages.
    v3d_CUtilStr info;
    /// Null when the channel could not be made: the stage binds the job context's default texture.
    v3d_CUtilPtr<v3d_CEngTexChanDef> texChannel;
    v3d_DrvGfxFilter minFilter = v3d_DrvGfxFilter::LinearMipLinear;
    v3d_DrvGfxFilter magFilter = v3d_DrvGfxFilter::LinearMipLinear;
    v3d_DrvGfxAddress wrap[3] = {v3d_DrvGfxAddress::Repeat, v3d_DrvGfxAddress::Repeat, v3d_DrvGfxAddress::Repeat};
};

class v3d_CEngUtilPaintPassDef : public v3d_CUtilPtrBase, public v3d_CEngPassDef {
public:
    v3d_CEngUtilPaintPassDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo, v3d_CUtilQlmChunk* chunk);

    v3d_CUtilStr info;
    /// The environment's, kept to make the pass's program per device; null without one.
    v3d_CUtilPtr<v3d_CEngShaderProgFactory> progFactory;
    /// The render methods the pass takes part in (`v3d_EngKind::PaintMain` for the main paint).
    int methodMask = 1;
    /// Of the pass's render-list entries.
    int keyGroup = 0;
    v3d_DrvGfxFill fillMode = v3d_DrvGfxFill::Fill;
    /// Line width or point size, for the line and point fill modes.
    float paintExt = 0;
    v3d_DrvGfxCull cullMode = v3d_DrvGfxCull::Clockwise;
    v3d_DrvGfxCompare depthFunc = v3d_DrvGfxCompare::LessEqual;
    bool depthWrite = true;
    bool alphaWrite = false;
    bool depthTest = true;
    /// Added to the view's depth-bias offset.
    int depthBias = 0;
    /// Fog when the view has it; black instead of the view's colour.
    bool fogEnabled = false;
    bool fogBlack = false;
    v3d_DrvGfxBlend blendSrc = v3d_DrvGfxBlend::One;
    v3d_DrvGfxBlend blendDest = v3d_DrvGfxBlend::Zero;
    /// The constant paint colour.
    float alpha = 1;
    v3d_CUtilVec3<float> colour{1, 1, 1};
    /// Indices into the render job's parameter vectors that replace alpha (fourth component) and colour
    /// (first three); -1 for none.
    int alphaParamSlot = -1;
    int colourParamSlot = -1;
    v3d_DrvGfxCompare alphaTestFunc = v3d_DrvGfxCompare::Always;
    float alphaRef = 0;
    /// The one job light to use; -1 uses all.
    int lightParamSlot = -1;
    /// Null: unlit.
    v3d_CUtilPtr<v3d_CEngUtilMaterial> material;
    bool useVertexNormals = false;
    bool useVertexColours = false;
    /// Empty for none.
    v3d_CUtilStr progName;
    v3d_CUtilStr progInfo;
    /// For each program parameter, the index of the job's parameter vector it takes.
    std::vector<int> progParamSlots;
    /// Whether drawing reads the job's parameters: program slots, or an alpha or colour slot.
    bool usesParams = false;
    /// Sampler i is driver stage i.
    std::vector<v3d_CUtilPtr<v3d_CEngUtilPaintSamplerDef>> samplers;
    /// Null entries are channels that could not be made; they take no texture-matrix or stream index.
    std::vector<v3d_CUtilPtr<v3d_CEngAttrChanDef>> attrChannels;

private:
    void ReadStates(v3d_CUtilQlmExtract& fields);
    void ReadAttrChannel(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo, v3d_CUtilQlmChunk* element);
};

class v3d_CEngUtilPaintVariantDef : public v3d_CUtilPtrBase {
public:
    /// From the chunks of a "passes" field, in order.
    v3d_CEngUtilPaintVariantDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo,
                                const v3d_CUtilQlmChunkArray& passChunks);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> msgHandler;
    /// The OR of the passes' method masks.
    int methodMask = 0;
    /// A pass's index here is the user id of its render-list entries.
    std::vector<v3d_CUtilPtr<v3d_CEngUtilPaintPassDef>> passes;
};

/// The code version that channel components are created with.
inline constexpr const char* v3d_EngChanCodeVersion = "cvsds5o_h82m9b";

/// A texture channel definition of the component type, or null: an empty type or missing dispatcher
/// silently, an unknown type as the factories report it, a component of another class reported as
/// the wrong type.
void EngUtil_FindTexChanDef(v3d_CUtilPtr<v3d_CEngTexChanDef>& out, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factoryDisp, const v3d_CUtilStr& typeName,
                            const v3d_CUtilStr& codeVersion);
void EngUtil_FindAttrChanDef(v3d_CUtilPtr<v3d_CEngAttrChanDef>& out, v3d_CUtilMsgHandler* handler,
                             const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factoryDisp, const v3d_CUtilStr& typeName,
                             const v3d_CUtilStr& codeVersion);
