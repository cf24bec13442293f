/*
 * Forwards actor and object calls to a target that may be null, and builds the report for an
 * answer of the wrong class. The checked template in the header calls the object helper first and
 * the report only after its cast fails.
 */
#include "frm/actor/call_helpers.h"

namespace {

constexpr v3d_UtilMsgDef kCallObjAssertType{"frm/actor/frm_actor_util.call_obj_assert_type",
                                            "[0:]Call to \"[1]\": Cannot cast result of \"[2]\" to \"[3]\""};

}  // namespace

v3d_FrmActorPtr v3d_FrmCallActor(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_FrmActorPtr target,
                                 v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    return target ? target->actorCall(info, sender, cmd) : nullptr;
}

v3d_FrmActorPtr v3d_FrmCallActorAdmin(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_FrmActorPtr target,
                                      v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CFrmAdmin* admin) {
    // The admin is passed on untested, null included.
    return target ? target->actorCallAdmin(info, sender, cmd, admin) : nullptr;
}

v3d_FrmObjPtr v3d_FrmCallObj(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_FrmActorPtr target,
                             v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    return target ? target->objCall(info, sender, cmd) : nullptr;
}

void v3d_FrmReportCallObjType(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CFrmActor* target,
                              v3d_CFrmCmd cmd, const v3d_CUtilStr& className) {
    // The arguments fill [0] to [3] in this order: target "door", command "get_x" and class "T"
    // give: Call to "door": Cannot cast result of "get_x" to "T".
    v3d_UtilMsgError(handler, kCallObjAssertType, info, v3d_FrmGetActorName(target), cmd.GetChars(), className);
}
