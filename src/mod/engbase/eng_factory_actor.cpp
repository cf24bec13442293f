/*
 * Resolves configured factories into held pointers at set-up and makes engine states from them on
 * request. One actor creates a factory component from its type name; the other fetches such a
 * factory and six resource factories from the actors its keys name, which must therefore be found
 * in the scope when its `InitActor` runs. After that `objCall` leads to `CreateState`, which
 * passes the held pointers on to the engine factory.
 */
#include "mod/engbase/eng_factory_actor.h"

#include "comp/core/factory.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"

void v3d_CModEngBaseEngFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr type, typeInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(type, typeInfo, "factory_type", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    const v3d_CFrmEnv* env = GetEnv();
    // The message handler and the factory dispenser both come from the environment, so without one
    // no component is created.
    if (env == nullptr) return;
    m_obj = v3d_CompCreateTyped<v3d_CEngFactory>(env->GetMsgHandler(), typeInfo, env->GetFactoryDisp(), type,
                                                 v3d_CompBuildKey);
}

void v3d_CModEngBaseStateFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // The numeric indices in the fetches below depend on this row order: `keys[3]` has to stay
    // "physfactory", because its answer goes into `m_physFactory`. Inserting a row in the middle
    // means renumbering the fetches after it.
    Key keys[] = {{"engfactory", {}, {}},  {"modelfactory", {}, {}},  {"posgenfactory", {}, {}},
                  {"physfactory", {}, {}}, {"shaderfactory", {}, {}}, {"texfactory", {}, {}},
                  {"wavefactory", {}, {}}};
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    for (Key& key : keys) cfg.ExtractStr(key.path, key.info, key.name, true, {});
    cfg.Finish();
    cfg.Register(m_entry);

    m_engFactory = Fetch<v3d_CEngFactory>(scope, keys[0], "get_engfactoryobj");
    m_modelFactory = Fetch<v3d_CEngObjFactory>(scope, keys[1], "get_objfactoryobj");
    m_posGenFactory = Fetch<v3d_CEngObjFactory>(scope, keys[2], "get_objfactoryobj");
    m_physFactory = Fetch<v3d_CEngPhysFactory>(scope, keys[3], "get_physfactoryobj");
    m_shaderFactory = Fetch<v3d_CEngShaderFactory>(scope, keys[4], "get_shaderfactoryobj");
    m_texFactory = Fetch<v3d_CEngTexFactory>(scope, keys[5], "get_texfactoryobj");
    m_waveFactory = Fetch<v3d_CEngWaveFactory>(scope, keys[6], "get_wavefactoryobj");
}

v3d_FrmObjPtr v3d_CModEngBaseStateFactory::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseStateFactory;
    // The answer is built from the temporary pointer before that temporary ends, so the new state
    // outlives the return. This actor keeps no pointer to it, and asking twice runs `CreateState`
    // twice.
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"create_stateobj", [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.CreateState().Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

v3d_CUtilPtr<v3d_CEngState> v3d_CModEngBaseStateFactory::CreateState() const {
    const v3d_CFrmEnv* env = GetEnv();
    if (!m_engFactory || env == nullptr) return nullptr;
    return m_engFactory->CreateState(env->GetMsgHandler(), GetName(), env->GetMemStack(), env->GetStorageMgr(),
                                     env->GetResMgr(), GetDefFactories());
}

// A factory that was not fetched appears as null in the record. The pointers are borrowed from the
// members, so the record must not outlive this actor's hold on them.
v3d_CEngDefFactories v3d_CModEngBaseStateFactory::GetDefFactories() const noexcept {
    v3d_CEngDefFactories out;
    out.model = m_modelFactory.Get();
    out.posGen = m_posGenFactory.Get();
    out.phys = m_physFactory.Get();
    out.shader = m_shaderFactory.Get();
    out.tex = m_texFactory.Get();
    out.wave = m_waveFactory.Get();
    return out;
}
