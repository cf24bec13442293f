/// The box actor ("mod_engobj.box"): an engine box, a volume given by centre and half extents in the
/// frame of a position that another actor selects by name, tagged with an ilk (an int and a text) for
/// the scene queries.
///
///     type "mod_engobj.box"
///     param { name "door_zone" pos_actor "scene" pos_name "door" box_min -1 0 -2 box_max 1 2 2 ilk_int 3 }
///
/// The position vocabulary acts on the box's position; "set_posobj" moves the box to another one.
/// Without a selected position there is no box: "get_boxid" answers 0 and the commands act on nothing.
/// A maximum below the minimum gives a negative half extent, passed on as it is. Main thread only.
#pragma once

#include "eng/interf/eng_box.h"
#include "frm/actor/admin.h"
#include "mod/engbase/pos_base.h"
#include "util/base/ptr.h"

class v3d_CModEngObjBox final : public v3d_CModEngUtilPosBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    /// Attaches the box to the position; nothing without a box.
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;
    /// The position base part, the child scope (always none), the registration and the box.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_CEngBox* GetBox() const noexcept { return m_box.Get(); }

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_childScope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngBox> m_box;
};
