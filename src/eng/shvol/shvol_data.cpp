/*
 * Turns the parameter chunk of a shadow-volume shader into a counted data record, pulling one key
 * after another from an extractor the caller has opened. The functions that make a record store
 * the chunk's info text first and leave the extractor finished, so whatever belongs to a wrapped
 * child must be read beforehand with ShVol_ReadChild. Colour and blend keys go through shared
 * helpers that are handed the value to fall back on. The batch-valid flag is not read from the
 * chunk and starts out false.
 */
#include "eng/shvol/shvol_data.h"

#include "frm/eng/paint/paint_keywords.h"

namespace {

// The colour passed in doubles as the default, its first three components for "color" and its
// fourth for "alpha", so it must hold a value before the call. Starting from {1, 1, 1, 1} with
// only "alpha" given as 0.5, the result is {1, 1, 1, 0.5}.
void ReadColour(v3d_CUtilQlmExtract& fields, bool required, v3d_CUtilVec4<float>& colour) {
    const v3d_CUtilVec3<float> rgb =
        fields.ExtractVec3f("color", required, v3d_CUtilVec3<float>{colour.x, colour.y, colour.z});
    const float alpha = fields.ExtractFloat("alpha", required, colour.w);
    colour = {rgb.x, rgb.y, rgb.z, alpha};
}

}  // namespace

v3d_DrvGfxBlend ShVol_ReadBlend(v3d_CUtilQlmExtract& fields, const char* name, v3d_DrvGfxBlend fallback) {
    v3d_CUtilStr value;
    v3d_CUtilStr info;
    // With the empty default a missing key is first reported by the extractor and then reaches the
    // parser as an empty string, which ends as the fallback. The info text read along with the
    // value ties a complaint about an unknown keyword to this key.
    fields.ExtractStr(value, info, name, true, v3d_CUtilStr());
    return EngUtil_ParseBlendMode(fields.GetMsgHandler(), info, value, fallback);
}

v3d_CUtilPtr<v3d_CEngShaderDef> ShVol_ReadChild(v3d_CUtilQlmExtract& fields, const v3d_CUtilStr& resBase,
                                                v3d_CEngShaderFactory* childFactory) {
    v3d_CUtilStr type;
    v3d_CUtilStr typeInfo;
    fields.ExtractStr(type, typeInfo, "child_type", true, v3d_CUtilStr());
    const v3d_CUtilQlmChunkPtr params = fields.ExtractChunk("child_param", true);
    // The factory is passed twice: to make the child itself, and as the one the child uses for a
    // child of its own, so wrapped shaders can nest.
    return v3d_EngCreateShaderDef(childFactory, typeInfo, resBase, type, childFactory, params.Get());
}

v3d_CUtilPtr<v3d_CEngShaderShVolLightData> ShVol_ReadLight(v3d_CUtilQlmExtract& fields) {
    v3d_CUtilPtr<v3d_CEngShaderShVolLightData> d = new v3d_CEngShaderShVolLightData;
    d->info = fields.GetInfo();
    d->methodMask = fields.ExtractInt("method_mask", true, 0);
    fields.ExtractStr(d->capPaint, d->capPaintInfo, "cap_exp_paint", true, v3d_CUtilStr());
    fields.ExtractStr(d->capShVol, d->capShVolInfo, "cap_exp_shvol", true, v3d_CUtilStr());
    d->keyGroup = fields.ExtractInt("key_group", true, 0);
    v3d_CUtilStr absInfo;
    v3d_CUtilStr relInfo;
    // Both lengths are read with their own info text, so that the reports below point at the key
    // and not at the whole chunk.
    fields.ExtractFloat(d->maxAbsLength, absInfo, "max_abs_length", true, 0);
    fields.ExtractFloat(d->maxRelLength, relInfo, "max_rel_length", true, 0);
    // The only one of the four pass methods that may be left out; it is then 0.
    d->methodPre = fields.ExtractInt("method_pre", false, 0);
    d->methodMark = fields.ExtractInt("method_mark", true, 0);
    d->methodUnmark = fields.ExtractInt("method_unmark", true, 0);
    d->methodPaint = fields.ExtractInt("method_paint", true, 0);
    d->visibTest = fields.ExtractBool("visibtest", false, false);
    fields.Finish();
    // The negated comparison also catches a NaN, which "<= 0" would let through. A missing length
    // keeps its default 0 and is therefore reported here as well.
    if (!(d->maxAbsLength > 0)) v3d_UtilMsgError(fields.GetMsgHandler(), v3d_EngShVolMsgNoMaxAbsLength, absInfo);
    if (!(d->maxRelLength > 0)) v3d_UtilMsgError(fields.GetMsgHandler(), v3d_EngShVolMsgNoMaxRelLength, relInfo);
    return d;
}

v3d_CUtilPtr<v3d_CEngShaderShVolOccluderData> ShVol_ReadOccluder(v3d_CUtilQlmExtract& fields) {
    v3d_CUtilPtr<v3d_CEngShaderShVolOccluderData> d = new v3d_CEngShaderShVolOccluderData;
    d->info = fields.GetInfo();
    d->precFac = fields.ExtractFloat("prec_fac", false, 0);
    d->posParamSlot = fields.ExtractInt("pos_param_slot", true, 0);
    d->lengthParamSlot = fields.ExtractInt("length_param_slot", true, 0);
    d->quick = fields.ExtractBool("quick", false, false);
    d->shrink = fields.ExtractFloat("shrink", false, 0);
    d->gap = fields.ExtractFloat("gap", false, 0);
    d->backface = fields.ExtractBool("backface", false, false);
    d->methodMaskMark = fields.ExtractInt("method_mask_mark", true, 0);
    d->methodMaskUnmark = fields.ExtractInt("method_mask_unmark", true, 0);
    fields.ExtractStr(d->shaderProg, d->shaderProgInfo, "shaderprog", false, v3d_CUtilStr());
    fields.Finish();
    return d;
}

v3d_CUtilPtr<v3d_CEngShaderShVolRegionData> ShVol_ReadRegion(v3d_CUtilQlmExtract& fields) {
    v3d_CUtilPtr<v3d_CEngShaderShVolRegionData> d = new v3d_CEngShaderShVolRegionData;
    d->info = fields.GetInfo();
    d->methodMask = fields.ExtractInt("method_mask", true, 0);
    d->keyGroupMark = fields.ExtractInt("key_group_mark", true, 0);
    d->keyGroupDraw = fields.ExtractInt("key_group_draw", true, 0);
    // ReadColour takes its defaults from the colour it is given, and this record's colour has no
    // initialiser of its own.
    d->colour = {0, 0, 0, 0};
    ReadColour(fields, true, d->colour);
    d->blendSrc = ShVol_ReadBlend(fields, "blend_mode_src", v3d_DrvGfxBlend::One);
    d->blendDest = ShVol_ReadBlend(fields, "blend_mode_dest", v3d_DrvGfxBlend::Zero);
    fields.ExtractStr(d->shaderProg, d->shaderProgInfo, "shaderprog", false, v3d_CUtilStr());
    fields.Finish();
    return d;
}

v3d_CUtilPtr<v3d_CEngShaderShVolSimpleData> ShVol_ReadSimple(v3d_CUtilQlmExtract& fields) {
    v3d_CUtilPtr<v3d_CEngShaderShVolSimpleData> d = new v3d_CEngShaderShVolSimpleData;
    d->info = fields.GetInfo();
    d->methodMask = fields.ExtractInt("method_mask", true, 0);
    // This also finishes the extractor, so nothing can be read from it afterwards.
    ShVol_ReadSimpleShadow(fields, *d);
    return d;
}

void ShVol_ReadSimpleShadow(v3d_CUtilQlmExtract& fields, v3d_CEngShaderShVolSimpleData& d) {
    d.methodEffects = fields.ExtractInt("method_effects", false, 0);
    d.entireEffects = fields.ExtractBool("entire_effects", false, false);
    d.keyGroupMark = fields.ExtractInt("key_group_mark", true, 0);
    d.keyGroupDraw = fields.ExtractInt("key_group_draw", true, 0);
    d.precFac = fields.ExtractFloat("prec_fac", false, 0);
    d.quick = fields.ExtractBool("quick", false, false);
    d.shrink = fields.ExtractFloat("shrink", false, 0);
    d.gap = fields.ExtractFloat("gap", false, 0);
    d.backface = fields.ExtractBool("backface", false, false);
    d.length = fields.ExtractFloat("length", true, 0);
    // Optional here, unlike in a region: a missing colour leaves what d already holds, which is
    // opaque white in a fresh record.
    ReadColour(fields, false, d.colour);
    d.blendSrc = ShVol_ReadBlend(fields, "blend_mode_src", v3d_DrvGfxBlend::One);
    d.blendDest = ShVol_ReadBlend(fields, "blend_mode_dest", v3d_DrvGfxBlend::Zero);
    fields.ExtractStr(d.shaderProg, d.shaderProgInfo, "shaderprog", false, v3d_CUtilStr());
    fields.Finish();
}
