/// What the scene-object actors share when they set themselves up: the checked fetch of the engine
/// state from a state actor. They reach the actors their configuration names through
/// `v3d_FrmFindActorReq` (frm/actor/admin.h).
///
/// Reports go through the requesting actor's message handler; nothing is kept.
#pragma once

#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// The actor's answer to "get_stateobj" as an engine state; null without actor, and reported (through
/// self's handler) for an answer of another class.
v3d_CUtilPtr<v3d_CEngState> v3d_ModEngObjStateOf(v3d_CFrmActor& self, const v3d_CUtilStr& info,
                                                 v3d_CFrmActor* stateActor);
