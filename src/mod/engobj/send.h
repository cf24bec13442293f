/// How the actors of this module send to the actors their configuration names: each target is held
/// for the length of the call, so that it may destroy itself or the sender meanwhile, and a null
/// target is skipped without a report. info and cmd are copied before the call.
#pragma once

#include "comp/core/comp_obj.h"
#include "comp/state/ser_ctx.h"
#include "frm/actor/actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

void v3d_ModEngObjSendCall(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd);
void v3d_ModEngObjSendActor(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                            v3d_CFrmActor* param);
void v3d_ModEngObjSendObj(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                          v3d_CCompObj* param);

/// A counted object element read as a T: an object of another class is reported to the context's
/// handler as the wrong type and answered as null (the caller keeps what it held).
v3d_CUtilPtr<v3d_CCompSerObj> v3d_ModEngObjReadObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
template <class T>
v3d_CUtilPtr<T> v3d_ModEngObjReadObjAs(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    const v3d_CUtilPtr<v3d_CCompSerObj> read = v3d_ModEngObjReadObj(ctx, info);
    return v3d_CompObjCast<T>(ctx.GetMsgHandler(), info, read.Get());
}
