/// How the actors of this module reach the actors their configuration names: a reporting look-up in
/// the name scope, and a command sent to a target that is held for the length of the call.
///
/// A target may destroy itself, or the sender, while it handles the command; the hold keeps it alive
/// until the call returns. Reports come from the scope's look-up (frm/actor/admin.h).
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/str.h"

/// The actor under the name, through the scope's reporting look-up at info; null without a scope,
/// and silently for an empty name.
v3d_CFrmActor* v3d_ModCoreFindTarget(const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& name);

/// `call` of the target, held for the call; nothing for a null target.
/// info and cmd are copied first, so that the call may change what they came from.
void v3d_ModCoreSendCall(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd);
