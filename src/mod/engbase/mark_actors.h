/// The mark actors: with smart update a server image sends its client only what was marked, and these
/// decide what. "mod_engbase.markpos" marks one position; "mod_engbase.markposregion" marks it and the
/// instances and boxes within "range" of it (on each axis) that are at least "prec" times their
/// distance in size, and the sounds whose bounds hold its point.
///
///     type "mod_engbase.markposregion" param { name "mark" state_name "world" range 50.0 prec 0.01 }
///
/// Both act on `call` "perform_mark", whose sender must be a server link actor: they select their
/// state there ("select_state") and mark on the server image it answers ("state_get_servimageobj");
/// `callInt` "set_posid" chooses the position (0, the start, marks nothing), and the region actor's
/// `callFloat` "set_range" and "set_prec" change the region. A sender that is not a server link, an
/// unknown state or answers of the wrong class are reported by those calls and mark nothing. Every
/// key is required. The actors keep their construction state. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/str.h"

class v3d_CModEngBaseMarkPos final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int value)) override;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_stateName;
    int m_posId = 0;
};

class v3d_CModEngBaseMarkPosRegion final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int value)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float value)) override;

private:
    void Mark(v3d_CFrmActor* sender);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_stateName;
    int m_posId = 0;
    float m_range = 0.0F;
    float m_prec = 0.0F;
};
