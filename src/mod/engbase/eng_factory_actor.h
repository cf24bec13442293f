/// The engine factory actor and the state factory actor: configuration's way to the engine module's
/// factory and to new engine states.
///
///     type "mod_engbase.engfactory"   param { name "eng" factory_type "eng_imp.eng_factory" }
///     type "mod_engbase.statefactory" param { name "sf" engfactory "eng" modelfactory "obj"
///                                             posgenfactory "obj" physfactory "" shaderfactory "shm"
///                                             texfactory "tex" wavefactory "" }
///
/// The engine factory actor creates the component "factory_type" once in `InitActor` and answers it on
/// "get_engfactoryobj". The state factory actor collects, once in `InitActor`, the engine factory and
/// the six resource factories from the actors its keys name (the object calls "get_engfactoryobj",
/// "get_objfactoryobj" for both model and position generators, "get_physfactoryobj",
/// "get_shaderfactoryobj", "get_texfactoryobj" and "get_wavefactoryobj"), and answers every object
/// call "create_stateobj" with a new engine state made from them, which belongs to the asker; without
/// an engine factory it answers none.
///
/// Every key is required. A missing key, an actor that is not found (an empty path finds nothing,
/// silently), a component or answer of the wrong class is reported with the key's position and leaves
/// that object none. Neither actor changes its state or has per-frame work.
#pragma once

#include "eng/interf/eng_factory.h"
#include "eng/interf/phys_world.h"
#include "eng/interf/shader.h"
#include "eng/interf/wave_data.h"
#include "mod/engbase/obj_actor.h"

class v3d_CModEngBaseEngFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFactory> {
public:
    v3d_CModEngBaseEngFactory() noexcept : v3d_CModEngBaseObjActor("get_engfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngBaseStateFactory final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;

    /// A new state from the factories held; null without an engine factory.
    v3d_CUtilPtr<v3d_CEngState> CreateState() const;

    v3d_CEngFactory* GetEngFactory() const noexcept { return m_engFactory.Get(); }
    /// The resource factories as the state gets them.
    v3d_CEngDefFactories GetDefFactories() const noexcept;

private:
    /// A key naming an actor, with its position.
    struct Key {
        const char* name;
        v3d_CUtilStr path;
        v3d_CUtilStr info;
    };

    template <class T>
    v3d_CUtilPtr<T> Fetch(const v3d_CFrmAdmin* scope, const Key& key, v3d_CFrmCmd cmd) {
        return v3d_ModEngBaseFetchObj<T>(*this, scope, key.info, key.path, cmd);
    }

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngFactory> m_engFactory;
    v3d_CUtilPtr<v3d_CEngObjFactory> m_modelFactory;
    v3d_CUtilPtr<v3d_CEngObjFactory> m_posGenFactory;
    v3d_CUtilPtr<v3d_CEngPhysFactory> m_physFactory;
    v3d_CUtilPtr<v3d_CEngShaderFactory> m_shaderFactory;
    v3d_CUtilPtr<v3d_CEngTexFactory> m_texFactory;
    v3d_CUtilPtr<v3d_CEngWaveFactory> m_waveFactory;
};
