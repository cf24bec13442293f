/*
 * Binds the shader instance and model instance of each scene instance as commands arrive. Shader
 * and model may be set in either order: both commands end in UpdateInst, which joins whatever
 * exists at that moment and leaves hooks that call it again. CreateInst must come first, since the
 * other commands find no record without it.
 */
#include "eng/view/shader_inst_mgr.h"

#include "eng/interf/model.h"

v3d_CEngEmpShaderInstMgr::~v3d_CEngEmpShaderInstMgr() = default;

v3d_CEngShaderInst* v3d_CEngEmpShaderInstMgr::GetAt(int id) const {
    const Record* record = Find(id);
    return record != nullptr ? record->shaderInst.Get() : nullptr;
}

void v3d_CEngEmpShaderInstMgr::CreateInst(int id, const v3d_CUtilStr& /*context*/, const v3d_CUtilStr& /*name*/) {
    m_records.SetAtGrow(id, new Record(this, &v3d_CEngEmpShaderInstMgr::UpdateInst, id));
}

// The model id is unused because UpdateInst looks the model instance up by scene instance id.
void v3d_CEngEmpShaderInstMgr::SetInstModel(int id, int /*modelId*/) {
    UpdateInst(id);
}

void v3d_CEngEmpShaderInstMgr::SetInstShader(int id, int shaderId) {
    v3d_CUtilPtr<v3d_CEngShaderInst> shaderInst;
    if (v3d_CEngShaderGfx* shader = m_shaders ? m_shaders->GetAt(shaderId) : nullptr)
        shader->CreateInst(shaderInst, id);
    if (Record* record = Find(id)) record->shaderInst = shaderInst;
    UpdateInst(id);
}

void v3d_CEngEmpShaderInstMgr::NotifyInstShader(int id) {
    Record* record = Find(id);
    if (record == nullptr) return;
    if (v3d_CEngModelInst* modelInst = FindModelInst(id)) modelInst->Restart();
    if (record->shaderInst) record->shaderInst->Restart();
}

void v3d_CEngEmpShaderInstMgr::UpdateInst(int id) {
    Record* record = Find(id);
    if (record == nullptr) return;
    // The record may go while the shader or the view answers.
    const v3d_CUtilPtr<Record> keep(record);
    const v3d_CUtilPtr<v3d_CEngModelInst> modelInst(FindModelInst(id));
    // Counted copy: a nested SetInstShader may replace the record's pointer while the calls below
    // still use this instance.
    const v3d_CUtilPtr<v3d_CEngShaderInst> shaderInst = record->shaderInst;
    if (modelInst) modelInst->AddNotify(record->modelHook);
    if (shaderInst) {
        shaderInst->AddNotify(&record->shaderHook);
        shaderInst->SetModelInst(modelInst.Get());
    }
    if (v3d_CEngAccessGfxBase* access = m_shaders ? m_shaders->GetAccess() : nullptr) access->UpdateInstQueries(id);
    if (modelInst && shaderInst && shaderInst->NeedsModelData() && m_load) modelInst->ReleaseSource();
}
