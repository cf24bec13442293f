/*
 * Builds the graphics environment record in one pass: keys are read first, then the driver is
 * fetched and the external settings are read, and only then is the record filled. The features
 * come last because their expressions are evaluated against the record itself, through
 * `AddFeature`. Everything before that is kept in locals, so a missing driver leaves no
 * half-filled record.
 */
#include "mod/engbase/gfx_env_actor.h"

#include <cmath>

#include "frm/actor/config.h"
#include "frm/eng/paint/cap_check.h"
#include "mod/engbase/ext_config.h"

void v3d_CModEngBaseGfxEnv::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr gfxPath, gfxInfo, extName, extInfo, modeEntry, scaleEntry, compressEntry, userEntry;
    v3d_CUtilQlmChunkArray features;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(gfxPath, gfxInfo, "gfxeng", true, {});
    cfg.Require("feature_array", features);
    cfg.ExtractStr(extName, extInfo, "extconfig_actor", true, {});
    // Can only be built once "extconfig_actor" has been extracted. The entry names it will be
    // asked for are extracted after it, so no value is read before `Finish`.
    const v3d_CModEngBaseExtConfig ext(*this, scope, extInfo, extName);
    cfg.Require("extconfig_entry_gfxmodepat", modeEntry)
        .Require("extconfig_entry_texscale", scaleEntry)
        .Require("extconfig_entry_texcompress", compressEntry)
        .Get("extconfig_entry_userparam", userEntry)
        .Finish();
    cfg.Register(m_entry);
    const v3d_CUtilPtr<v3d_CDrvGfxEng> gfxEng =
        v3d_ModEngBaseFetchObj<v3d_CDrvGfxEng>(*this, scope, gfxInfo, gfxPath, "get_gfxengobj");

    v3d_CUtilStr modePattern;
    // These defaults stay in force when the configuration actor is absent, since the whole block
    // below is then skipped.
    float texScale = 0.0F;
    bool texCompress = false;
    v3d_CUtilQlmChunkPtr userParams;
    if (ext.Exists()) {
        modePattern = ext.Str(modeEntry);
        texScale = ext.Float(scaleEntry);
        // Texture extents are scaled and converted to integers; a scale without value would make them
        // undefined.
        if (!std::isfinite(texScale)) {
            ReportError(kTexScaleNotFinite, extInfo, scaleEntry);
            texScale = 0.0F;
        }
        texCompress = ext.Int(compressEntry) != 0;
        // An entry left unnamed is not asked for: the optional key would otherwise be reported missing.
        if (!userEntry.IsEmpty()) userParams = ext.Chunk(userEntry);
    }
    // Tested after the external settings have been read, so a bad texture scale is reported even
    // when there is no driver.
    if (!gfxEng) return;

    m_obj = new v3d_CEngGfxEnv;
    m_obj->msgHandler = GetMsgHandler();
    m_obj->gfxEng = gfxEng;
    m_obj->gfxModePattern = modePattern;
    m_obj->texScale = texScale;
    m_obj->texCompress = texCompress;
    m_obj->nameScope = scope;
    m_obj->userParams = userParams;
    // Has to follow the assignments above, because a capability expression may look at the driver
    // and at flags set by earlier chunks. With "bump" first and "shvol" second, the expression of
    // "shvol" sees the "bump" flag already stored.
    for (const v3d_CUtilQlmChunkPtr& feature : features) AddFeature(feature.Get());
}

// Needs `m_obj` to exist, as it both evaluates against the record and writes the flag into it.
void v3d_CModEngBaseGfxEnv::AddFeature(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilStr name, expression, expressionInfo;
    v3d_CUtilQlmExtract fields(GetMsgHandler(), chunk);
    fields.Require("feature", name);
    fields.ExtractStr(expression, expressionInfo, "cap_exp", true, {});
    fields.Finish();
    m_obj->SetFeature(name.View(), EngUtil_CapCheck(GetMsgHandler(), expressionInfo, m_obj.Get(), expression.View()));
}
