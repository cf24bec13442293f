/*
 * Sends "get_stateobj" to the state actor on behalf of self, so a wrong answer is reported under
 * self's name.
 */
#include "mod/engobj/actor_refs.h"

#include "frm/actor/call_helpers.h"

v3d_CUtilPtr<v3d_CEngState> v3d_ModEngObjStateOf(v3d_CFrmActor& self, const v3d_CUtilStr& info,
                                                 v3d_CFrmActor* stateActor) {
    return FrmActorUtil_CallObj<v3d_CEngState>(self.GetMsgHandler(), info, stateActor, &self, "get_stateobj");
}
