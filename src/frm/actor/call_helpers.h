/// Calling an actor for an actor or an object, and the checked object call that also tests the class
/// of the answer.
///
/// Each helper holds the target counted for the length of the call and answers counted; a null target
/// answers null without a call. Only the checked call reports: an answer of the wrong class goes as
/// "frm/actor/frm_actor_util.call_obj_assert_type" to the given handler (thrown when it is null) and
/// is released.
#pragma once

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

/// `actorCall` of the target.
v3d_FrmActorPtr v3d_FrmCallActor(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_FrmActorPtr target,
                                 v3d_CFrmActor* sender, v3d_CFrmCmd cmd);
/// `actorCallAdmin` of the target.
v3d_FrmActorPtr v3d_FrmCallActorAdmin(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_FrmActorPtr target,
                                      v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CFrmAdmin* admin);
/// `objCall` of the target.
v3d_FrmObjPtr v3d_FrmCallObj(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_FrmActorPtr target,
                             v3d_CFrmActor* sender, v3d_CFrmCmd cmd);

/// Reports that the answer of cmd from the target cannot be cast to the class.
void v3d_FrmReportCallObjType(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CFrmActor* target,
                              v3d_CFrmCmd cmd, const v3d_CUtilStr& className);

/// `objCall` of the target, answered as a T: null for a null target or answer; an answer of another
/// class is reported (naming the target, the command and T) and released.
///
///     v3d_CUtilPtr<v3d_CFrmInfoCollect> collect =
///         FrmActorUtil_CallObj<v3d_CFrmInfoCollect>(handler, info, collector, this, "get_infocollectobj");
template <class T>
v3d_CUtilPtr<T> FrmActorUtil_CallObj(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_FrmActorPtr target,
                                     v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    v3d_FrmObjPtr answer = v3d_FrmCallObj(handler, info, target, sender, cmd);
    if (!answer) return nullptr;
    if (T* typed = dynamic_cast<T*>(answer.Get())) return typed;
    v3d_FrmReportCallObjType(handler, info, target.Get(), cmd, v3d_CompGetStaticTypeName<T>());
    return nullptr;
}
