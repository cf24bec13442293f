/// Four small building blocks of location and character configurations:
///
/// - `CreatePosition` ("createposition") makes one engine position in a world state, switches it on or
///   off, places it, and then serves as a position actor for it, so that others attach to it or move it.
///
///       param { name "door_pos" enable 1 posrot 1 2 0  0 0 0 1 state "world" }
///
///   "enable", "posrot" (seven floats: translation, then the rotation quaternion x, y, z, w) and
///   "state" (the actor whose "get_stateobj" answers the world state) must all be there; fields it
///   does not know are not reported. A missing or malformed field, or no world state, is reported and
///   leaves the actor without position, which makes its position commands do nothing.
/// - `InitPosition` ("initposition") places the position actor "target" once, at "xpos", "ypos",
///   "zpos" with the absolute rotations "xrot", "yrot", "zrot" (all 0 by default), and asks its owner to
///   release it (state 3). Without its target it places nothing and still goes.
/// - `Nullactor` ("nullactor", and the development tools that this build leaves out) registers under
///   its "name" when it has one, answers every value call with the zero of its type (all-zero
///   quaternions and transforms, not the identity) and ignores every command without a report.
/// - `Bookmark` ("bookmark") is a positioned game data object with nothing of its own: an identified
///   place in the world that scripts look up by its `Identity`.
#pragma once

#include "eng/interf/eng_pos.h"
#include "frm/actor/admin.h"
#include "game/world/position_base.h"
#include "mod/engbase/pos_base.h"
#include "util/base/ptr.h"

namespace world {

class CreatePosition final : public v3d_CModEngUtilPosBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The position made at set-up, or null.
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    /// The position base part, the registration and the position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
};

class InitPosition final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class Nullactor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)

private:
    v3d_CFrmAdminEntry m_entry;
};

class Bookmark final : public PositionBase {
public:
    /// Exactly what a positioned object reads; unknown fields are reported.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

}  // namespace world
