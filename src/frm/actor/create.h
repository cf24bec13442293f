/// Creating actors by type name: the one road from a configured type ("mod_core.dispatch") to a
/// named, set-up actor, and the actor factory that a type may name in place of an actor.
///
/// The created actor is answered counted, and it is held counted from its creation through its
/// `InitActor`, so a set-up that hands the actor around cannot destroy it. A failed creation answers
/// null after the reports of the factories and of this function; an empty type name, or an
/// environment without factory dispatcher, answers null silently.
#pragma once

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CFrmAdmin;
class v3d_CFrmEnv;
class v3d_CUtilQlmChunk;

/// A component that is not an actor itself but makes one; `v3d_FrmCreateActor` asks it for the actor
/// to use in its place and then lets it go.
class v3d_CFrmActorFactory : public v3d_CCompObj {
public:
    /// A set-up actor, or null. The factory does its own set-up: `v3d_FrmCreateActor` sets neither type
    /// strings nor name nor environment on what it answers.
    virtual v3d_FrmActorPtr CreateActor(v3d_CFrmEnv* env, const v3d_CUtilStr& info, v3d_CFrmAdmin* scope,
                                        v3d_CUtilQlmChunk* param) = 0;
};

/// Creates the component of the type through the environment's factory dispatcher with the build key.
/// An actor gets the type name and build key (from the environment's string pool), the environment,
/// the info text as its name, and then `InitActor(scope, param)`. An actor factory answers for itself.
/// Anything else is reported as "frm/actor/frm_actor.wrong_type" and released.
v3d_FrmActorPtr v3d_FrmCreateActor(v3d_CFrmEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                                   v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param);
