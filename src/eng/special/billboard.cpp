#include "eng/special/billboard.h"

#include "eng/special/special_child.h"
#include "eng/special/special_math.h"

namespace {

class BillboardInst final : public v3d_CEngSpecialWrapInst {
public:
    BillboardInst(v3d_CEngShaderInst* child, std::uint32_t flags) : v3d_CEngSpecialWrapInst(child), m_flags(flags) {}

    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override {
        v3d_CEngShaderJob* childJob = CreateChildJob(job);
        if (job != nullptr) job->transf.q = EngSpecial_BillboardTurn(m_flags, job->transf.t, job->transf.q);
        return childJob;
    }

private:
    std::uint32_t m_flags;
};

class BillboardGfx final : public v3d_CEngShaderGfx {
public:
    BillboardGfx(v3d_CEngShaderGfx* child, std::uint32_t flags) : m_child(child), m_flags(flags) {}

    void AddNotify(v3d_CUtilNotify* notice) override {
        if (m_child) m_child->AddNotify(notice);
    }
    bool IsValid() override { return m_child && m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override {
        result = new BillboardInst(EngSpecial_ChildInst(m_child.Get(), instId).Get(), m_flags);
    }

private:
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
    std::uint32_t m_flags;
};

}  // namespace

v3d_CEngShaderSpecialBillboardDef::v3d_CEngShaderSpecialBillboardDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                                     v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    m_child = EngSpecial_ReadChild(env, info, fields);
    if (fields.ExtractBool("axial", false, false)) m_flags |= static_cast<std::uint32_t>(v3d_EngBillboardFlag::Axial);
    if (fields.ExtractBool("viewpoint_oriented", false, false))
        m_flags |= static_cast<std::uint32_t>(v3d_EngBillboardFlag::ViewpointOriented);
    fields.Finish();
}

void v3d_CEngShaderSpecialBillboardDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderSpecialBillboardDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                                 v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    centre = {};
    halfExtents = {};
    if (!m_child) return;
    m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
    EngSpecial_BillboardBound(m_flags, centre, halfExtents);
}

std::uint32_t v3d_CEngShaderSpecialBillboardDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                               bool finalData) {
    const std::uint32_t child = m_child ? m_child->GetMethodMask(params, modelDef, finalData) : 0u;
    return child | static_cast<std::uint32_t>(v3d_EngKind::PaintMain) | EngSpecial_ModelMethods(modelDef, finalData);
}

void v3d_CEngShaderSpecialBillboardDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result,
                                                  v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv) {
    result = new BillboardGfx(EngSpecial_ChildGfx(m_child.Get(), changes, gfxEnv).Get(), m_flags);
}
