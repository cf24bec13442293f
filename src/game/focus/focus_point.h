/// `FocusPoint` ("mod_engobj_zantor.focuspoint"): a fixed engine position that stands wherever a
/// position actor is expected (a character's camera look-at point, for one).
///
///     type "mod_engobj_zantor.focuspoint"
///     param { state "/client/state_world" name "door_look" transl 1 2 1.5 }
///
/// "state" names the actor of the engine state, "transl" the position. With "transl" not exactly three
/// floats the point has no position and the rest of the set-up, the final check of unknown keys
/// included, is skipped. "get_posobj" answers the position (null without one); "select_pos" is taken
/// and ignored. Main thread only.
#pragma once

#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"

namespace focus {

class FocusPoint final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    v3d_CEngPos* GetPos() const noexcept { return m_pos.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
};

}  // namespace focus
