#include "eng/shader_std/paint_light_shader.h"

#include "eng/interf/shader_env.h"
#include "util/quilm/extract.h"

v3d_CEngShaderStdPaintLightDef::v3d_CEngShaderStdPaintLightDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& resBase,
                                                               v3d_CEngShaderFactory* childFactory,
                                                               const v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), const_cast<v3d_CUtilQlmChunk*>(params));
    m_methodMask = fields.ExtractInt("method_mask", false, 0);
    m_capExpPaint = fields.ExtractStr("cap_exp_paint", false, v3d_CUtilStr());
    m_keyGroup = fields.ExtractInt("key_group", false, 0);
    m_methodPaint = fields.ExtractInt("method_paint", false, 0);
    v3d_CUtilStr childType;
    v3d_CUtilStr childInfo;
    fields.ExtractStr(childType, childInfo, "child_type", true, v3d_CUtilStr());
    const v3d_CUtilQlmChunkPtr childParams = fields.ExtractChunk("child_param", true);
    fields.Finish();
    if (childType.IsEmpty()) return;
    if (childFactory != nullptr)
        childFactory->CreateDef(m_child, childInfo, resBase, childType, childFactory, childParams.Get());
    else
        env->CreateShaderDef(m_child, childInfo, childType, childParams.Get());
}

void v3d_CEngShaderStdPaintLightDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderStdPaintLightDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                              v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    centre = {};
    halfExtents = {};
    if (m_child) m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t v3d_CEngShaderStdPaintLightDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                            bool finalData) {
    return m_child ? m_child->GetMethodMask(params, modelDef, finalData) : 0;
}

void v3d_CEngShaderStdPaintLightDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                               v3d_CEngGfxEnv* gfxEnv) {
    result = nullptr;
    if (m_child) m_child->CreateGfx(result, changes, gfxEnv);
}
