/*
 * Supplies the making step for each kind of definition. A create command hands the base class's
 * Create a callable, which runs only when no ready object came and a factory exists; the result is
 * stored under the id. Instances are built from the model manager's definitions, so a model has to
 * be created before SetInstModel names it.
 */
#include "eng/emp/def_mgr.h"

#include "comp/core/comp_obj.h"

namespace {

// A model or position-generator definition from an object factory; another class is reported.
template <class Def>
v3d_CUtilPtr<Def> MakeTyped(v3d_CUtilMsgHandler* handler, v3d_CEngObjFactory& factory, const v3d_CUtilStr& context,
                            const v3d_CUtilStr& resBase, const v3d_CUtilStr& name) {
    // The object factory makes objects of any class, so the cast decides whether this one fits.
    const v3d_CUtilPtr<v3d_CEngObj> made = v3d_EngCreateObj(&factory, context, resBase, name);
    return v3d_CompObjCast<Def>(handler, context, made);
}

}  // namespace

void v3d_CEngEmpShaderDefMgr::CreateShader(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                           v3d_CEngShaderDef* object) {
    // Capturing by reference is fine because Create runs the callable before it returns.
    Create(id, object, [&](v3d_CEngShaderFactory& factory) {
        return v3d_EngCreateShaderDef(&factory, context, GetResBase(), name, nullptr, nullptr);
    });
}

void v3d_CEngEmpTexDefMgr::CreateTex(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                     v3d_CEngTexDef* object) {
    Create(id, object, [&](v3d_CEngTexFactory& factory) {
        // Filled through the out parameter; if it stays null, the slot is stored empty.
        v3d_CUtilPtr<v3d_CEngTexDef> def;
        factory.CreateTexDef(def, context, GetResBase(), name);
        return def;
    });
}

void v3d_CEngEmpWaveDataMgr::CreateWave(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                        v3d_CEngWaveData* object) {
    Create(id, object, [&](v3d_CEngWaveFactory& factory) {
        v3d_CUtilPtr<v3d_CEngWaveData> data;
        factory.CreateWaveData(data, context, GetResBase(), name);
        return data;
    });
}

void v3d_CEngEmpModelDefMgr::CreateModel(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                         v3d_CEngModelDef* object) {
    Create(id, object, [&](v3d_CEngObjFactory& factory) {
        return MakeTyped<v3d_CEngModelDef>(GetHandler(), factory, context, GetResBase(), name);
    });
}

void v3d_CEngEmpPosGenDefMgr::CreatePosGen(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    Create(id, nullptr, [&](v3d_CEngObjFactory& factory) {
        return MakeTyped<v3d_CEngPosGenDef>(GetHandler(), factory, context, GetResBase(), name);
    });
}

void v3d_CEngEmpModelInstMgr::CreateInst(int id, const v3d_CUtilStr&, const v3d_CUtilStr&) {
    // Both texts are unused: the instance waits for SetInstModel, and creating a live id again
    // drops its model instance.
    m_insts.SetAtGrow(id, nullptr);
}

void v3d_CEngEmpModelInstMgr::SetInstModel(int id, int modelId) {
    v3d_CEngModelDef* def = m_modelDefs ? m_modelDefs->GetAt(modelId) : nullptr;
    // Built from the definition held at this moment; replacing that definition later does not
    // touch the instance until SetInstModel is called again.
    const v3d_CUtilPtr<v3d_CEngModelInst> inst = def != nullptr ? def->CreateInst() : nullptr;
    // Stored even when null, so naming a model without a definition removes the previous instance.
    m_insts.SetAtGrow(id, inst.Get());
}
