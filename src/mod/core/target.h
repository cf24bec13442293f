/// How the actors of this module send a command to a target that is held for the length of the call;
/// they find the target through the scope's reporting look-up, `v3d_FrmFindActorReq`
/// (frm/actor/admin.h).
///
/// A target may destroy itself, or the sender, while it handles the command; the hold keeps it alive
/// until the call returns.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/str.h"

/// `call` of the target, held for the call; nothing for a null target.
/// info and cmd are copied first, so that the call may change what they came from.
void v3d_ModCoreSendCall(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd);
