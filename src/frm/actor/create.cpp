/*
 * Makes a component from a type name and sorts it by dynamic cast: an actor is set up here, an
 * actor factory is asked for the actor in its place.
 */
#include "frm/actor/create.h"

#include "comp/core/factory.h"
#include "frm/actor/env.h"

namespace {

constexpr v3d_UtilMsgDef kWrongType{"frm/actor/frm_actor.wrong_type",
                                    "[0:]Object \"[1]\" is no actor and no actor factory. "};

}  // namespace

v3d_FrmActorPtr v3d_FrmCreateActor(v3d_CFrmEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                                   v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    if (env == nullptr || env->GetFactoryDisp() == nullptr || typeName.IsEmpty()) return nullptr;
    const v3d_CUtilPtr<v3d_CCompObj> component =
        v3d_CompCreate(env->GetMsgHandler(), info, env->GetFactoryDisp(), typeName, v3d_CompBuildKey);
    if (v3d_FrmActorPtr actor = dynamic_cast<v3d_CFrmActor*>(component.Get())) {
        // Type strings, environment and name are in place before `InitActor` runs, so the set-up
        // may read them.
        actor->SetCompType(env->GetShared(typeName), env->GetShared(v3d_CompBuildKey));
        actor->SetEnv(env);
        actor->SetName(env->GetShared(info));
        actor->InitActor(scope, param);
        return actor;
    }
    if (auto* factory = dynamic_cast<v3d_CFrmActorFactory*>(component.Get())) {
        return factory->CreateActor(env, info, scope, param);
    }
    // A null component fails both casts too, so a creation that gave nothing also ends in this
    // report.
    v3d_UtilMsgError(env->GetMsgHandler(), kWrongType, info, typeName);
    return nullptr;
}
