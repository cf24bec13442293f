/*
 * Turns the chunks of a shader's passes into paint definitions. The variant constructor makes one
 * pass definition per chunk; each reads its driver states first, then collects its sampler and
 * attribute channel chunks, and only then builds the channels from them. A channel is made in two
 * steps, creation by component type through the factory dispatcher and then Init with its
 * parameter chunk. The order of reading is also the order in which problems reach the message
 * handler, so moving a read changes the reports.
 */
#include "frm/eng/paint/paint_def.h"

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_keywords.h"
#include "util/quilm/extract.h"
#include "util/quilm/tree.h"

namespace {

v3d_CUtilMsgHandler* HandlerOf(v3d_CEngShaderEnv* env) {
    return env != nullptr ? env->GetMsgHandler() : nullptr;
}

// Without a dispatcher the channel lookups below give null and report nothing.
v3d_CCompFactoryDisp* FactoryDispOf(v3d_CEngShaderEnv* env) {
    return env != nullptr ? env->GetFactoryDisp() : nullptr;
}

// A keyword field: its text through the parser, reported at the field's own position.
template <class E>
E Keyword(v3d_CUtilQlmExtract& fields, const char* name, E fallback) {
    v3d_CUtilStr text;
    v3d_CUtilStr info;
    fields.ExtractStr(text, info, name, false, v3d_CUtilStr());
    return EngUtil_ParseKeyword(fields.GetMsgHandler(), info, text, fallback);
}

// The class wanted is deduced from the pointer passed in, so texture and attribute channels share
// one path and differ only in T.
template <class T>
void FindChanDef(v3d_CUtilPtr<T>& out, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                 v3d_CCompFactoryDisp* factoryDisp, const v3d_CUtilStr& typeName, const v3d_CUtilStr& codeVersion) {
    out = v3d_CompCreateTyped<T>(handler, info, factoryDisp, typeName, codeVersion);
}

}  // namespace

void EngUtil_FindTexChanDef(v3d_CUtilPtr<v3d_CEngTexChanDef>& out, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factoryDisp, const v3d_CUtilStr& typeName,
                            const v3d_CUtilStr& codeVersion) {
    FindChanDef(out, handler, info, factoryDisp, typeName, codeVersion);
}

void EngUtil_FindAttrChanDef(v3d_CUtilPtr<v3d_CEngAttrChanDef>& out, v3d_CUtilMsgHandler* handler,
                             const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factoryDisp, const v3d_CUtilStr& typeName,
                             const v3d_CUtilStr& codeVersion) {
    FindChanDef(out, handler, info, factoryDisp, typeName, codeVersion);
}

void v3d_CEngUtilMaterial::Read(v3d_CUtilPtr<v3d_CEngUtilMaterial>& out, v3d_CUtilMsgHandler* handler,
                                v3d_CUtilQlmChunk* chunk) {
    out = nullptr;
    if (chunk == nullptr) return;
    // Filled through a local pointer and handed over after Finish, so a handler that throws midway
    // leaves out null instead of half read.
    v3d_CUtilPtr<v3d_CEngUtilMaterial> material = new v3d_CEngUtilMaterial;
    const v3d_CUtilVec3<float> black;
    v3d_CUtilQlmExtract(handler, chunk)
        .Get("enable", material->enabled, true)
        .Get("ambient", material->ambient, black)
        .Get("diffuse", material->diffuse, black)
        .Get("specular", material->specular, black)
        .Get("emission", material->emission, black)
        .Get("specexp", material->specularExp, 0.0f)
        .Finish();
    out = material;
}

v3d_CEngUtilPaintSamplerDef::v3d_CEngUtilPaintSamplerDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo,
                                                         v3d_CUtilQlmChunk* chunk)
    : info(v3d_UtilQlmGetInfo(chunk)) {
    v3d_CUtilMsgHandler* handler = HandlerOf(env);
    v3d_CUtilQlmExtract fields(handler, chunk);
    v3d_CUtilStr type;
    v3d_CUtilStr typeInfo;
    fields.ExtractStr(type, typeInfo, "tex_channel_type", true, v3d_CUtilStr());
    const v3d_CUtilQlmChunkPtr param = fields.ExtractChunk("tex_channel_param", true);

    // typeInfo is the position of the type field, so a type that cannot be made is reported there
    // and not at the start of the sampler chunk.
    EngUtil_FindTexChanDef(texChannel, handler, typeInfo, FactoryDispOf(env), type, v3d_EngChanCodeVersion);
    if (texChannel) texChannel->Init(env, typeInfo, defInfo, param.Get());

    minFilter = Keyword(fields, "filter_mode_min", v3d_DrvGfxFilter::LinearMipLinear);
    magFilter = Keyword(fields, "filter_mode_mag", v3d_DrvGfxFilter::LinearMipLinear);
    wrap[0] = Keyword(fields, "wrap_mode_x", v3d_DrvGfxAddress::Repeat);
    wrap[1] = Keyword(fields, "wrap_mode_y", v3d_DrvGfxAddress::Repeat);
    wrap[2] = Keyword(fields, "wrap_mode_z", v3d_DrvGfxAddress::Repeat);
    // Must follow the last read: a field not yet taken by then would count as unknown.
    fields.Finish();
}

v3d_CEngUtilPaintPassDef::v3d_CEngUtilPaintPassDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo,
                                                   v3d_CUtilQlmChunk* chunk)
    : info(v3d_UtilQlmGetInfo(chunk)) {
    if (env != nullptr) progFactory = env->GetShaderProgFactory();
    v3d_CUtilQlmExtract fields(HandlerOf(env), chunk);
    ReadStates(fields);

    // The chunks come from one key or the other, never from both: when "tmu_channels" is present,
    // "samplers" is not read at all.
    v3d_CUtilQlmChunkArray samplerChunks;
    if (const v3d_CUtilQlmFieldPtr tmu = fields.ExtractField("tmu_channels", false))
        samplerChunks = tmu->m_Chunks;
    else
        fields.ExtractChunkArray(samplerChunks, "samplers", true);
    v3d_CUtilQlmChunkArray attrChunks;
    fields.ExtractChunkArray(attrChunks, "attr_channels", true);
    // The pass's own unknown fields are reported before anything its samplers and channels report.
    fields.Finish();

    // One entry per chunk, even when its channel is null, because the index is the driver stage:
    // if the second of three fails, the third still is stage 2.
    for (const v3d_CUtilQlmChunkPtr& samplerChunk : samplerChunks)
        samplers.push_back(new v3d_CEngUtilPaintSamplerDef(env, defInfo, samplerChunk.Get()));
    for (const v3d_CUtilQlmChunkPtr& attrChunk : attrChunks) ReadAttrChannel(env, defInfo, attrChunk.Get());

    // Needs the slots from ReadStates. Slot 0 is a valid index, hence the test against 0 and not
    // for a positive value. lightParamSlot is left out because it picks a light, not a parameter
    // vector.
    usesParams = !progParamSlots.empty() || alphaParamSlot >= 0 || colourParamSlot >= 0;
}

// Leaves the extraction open, since the constructor still takes the sampler and channel fields
// from it before it calls Finish.
void v3d_CEngUtilPaintPassDef::ReadStates(v3d_CUtilQlmExtract& fields) {
    fields.Get("method_mask", methodMask, 1).Require("key_group", keyGroup, 0);
    fillMode = Keyword(fields, "paint_mode", v3d_DrvGfxFill::Fill);
    fields.Get("paint_ext", paintExt, 0.0f);
    cullMode = Keyword(fields, "cull_mode", v3d_DrvGfxCull::Clockwise);
    depthFunc = Keyword(fields, "depth_test", v3d_DrvGfxCompare::LessEqual);
    // Taken only so that Finish does not report the key as unknown; the value is dropped.
    bool yuvMode = false;
    fields.Get("depth_write", depthWrite, true)
        .Get("alpha_write", alphaWrite, false)
        .Get("depth_enable", depthTest, true)
        .Get("yuv_mode", yuvMode, false)
        .Get("depth_bias", depthBias, 0)
        .Get("fog_enable", fogEnabled, false)
        .Get("fog_black", fogBlack, false);
    // One and Zero together overwrite the target: source 0.25 over 0.75 gives 0.25 * 1 + 0.75 * 0
    // = 0.25.
    blendSrc = Keyword(fields, "blend_mode_src", v3d_DrvGfxBlend::One);
    blendDest = Keyword(fields, "blend_mode_dest", v3d_DrvGfxBlend::Zero);
    fields.Get("alpha", alpha, 1.0f)
        .Get("color", colour, v3d_CUtilVec3<float>{1, 1, 1})
        .Get("alpha_param_slot", alphaParamSlot, -1)
        .Get("color_param_slot", colourParamSlot, -1);
    alphaTestFunc = Keyword(fields, "alpha_test", v3d_DrvGfxCompare::Always);
    fields.Get("alpha_ref", alphaRef, 0.0f).Get("light_param_slot", lightParamSlot, -1);

    const v3d_CUtilQlmChunkPtr materialChunk = fields.ExtractChunk("material", false);
    v3d_CEngUtilMaterial::Read(material, fields.GetMsgHandler(), materialChunk.Get());

    fields.Get("use_vertex_normals", useVertexNormals, false).Get("use_vertex_colors", useVertexColours, false);
    fields.ExtractStr(progName, progInfo, "shaderprog", false, v3d_CUtilStr());
    v3d_CUtilArray<int> slots;
    fields.ExtractIntArray(slots, "prog_param_slot_array", false);
    // The order must be kept, as the place in the list is the program parameter: slots 4 and 0
    // give parameter 0 the job's vector 4 and parameter 1 its vector 0.
    progParamSlots.assign(slots.begin(), slots.end());
}

void v3d_CEngUtilPaintPassDef::ReadAttrChannel(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo,
                                               v3d_CUtilQlmChunk* element) {
    v3d_CUtilMsgHandler* handler = HandlerOf(env);
    v3d_CUtilQlmExtract fields(handler, element);
    v3d_CUtilStr type;
    v3d_CUtilStr typeInfo;
    fields.ExtractStr(type, typeInfo, "type", true, v3d_CUtilStr());
    const v3d_CUtilQlmChunkPtr param = fields.ExtractChunk("param", true);
    // Closed before the channel is made, so the element's own unknown fields are reported ahead of
    // anything the channel reports.
    fields.Finish();

    v3d_CUtilPtr<v3d_CEngAttrChanDef> channel;
    EngUtil_FindAttrChanDef(channel, handler, typeInfo, FactoryDispOf(env), type, v3d_EngChanCodeVersion);
    if (channel) channel->Init(env, typeInfo, defInfo, param.Get());
    // Added even when null, so code that walks the list has to test each entry.
    attrChannels.push_back(channel);
}

v3d_CEngUtilPaintVariantDef::v3d_CEngUtilPaintVariantDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& defInfo,
                                                         const v3d_CUtilQlmChunkArray& passChunks)
    : msgHandler(HandlerOf(env)) {
    for (const v3d_CUtilQlmChunkPtr& passChunk : passChunks) {
        v3d_CUtilPtr<v3d_CEngUtilPaintPassDef> pass = new v3d_CEngUtilPaintPassDef(env, defInfo, passChunk.Get());
        // Passes with masks 1 and 4 give 5, so a method whose bit is missing here has no pass to
        // draw.
        methodMask |= pass->methodMask;
        passes.push_back(pass);
    }
}
