/// The mark ("mark"): a transformation holder that either remembers an actor, whose total
/// transformation it then reports, or holds a fixed transformation. Through the transformation base it
/// answers the whole transformation vocabulary on that basis; any change ("set_transf", "update_transf",
/// "add_motion", ...) forgets the actor and fixes the transformation.
///
///     type "mod_entity.mark"  param { name "spot" }
///
/// `actorCall` "get_actor" answers the remembered actor (null when none or gone); `callActor`
/// "set_actor" remembers an actor (null allowed) and zeroes the fixed transformation,
/// "set_actor_by_actor" remembers what the given actor answers to "get_actor", and "send_actor_to"
/// sends the given actor `callActor` "set_actor" with the remembered one. A new mark answers the
/// all-zero transformation. Marks that remember each other (or one itself) would ask each other for
/// ever: a query that arrives while the mark's own question is under way answers the all-zero
/// transformation. Not active; no step.
#pragma once

#include "mod/engbase/transf_base.h"
#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"

class v3d_CModEntityMark final : public v3d_CModEntityActor<v3d_CModEngUtilTransfBase> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// The name registration, the remembered actor and the fixed transformation.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester) override { return GetTransf(requester); }
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;
    v3d_FrmTranslQuatf GetMotionTransf(v3d_CFrmActor* requester) override { return GetTransf(requester); }

private:
    void SetActor(v3d_CFrmActor* actor);

    v3d_CUtilEye<v3d_CFrmActor> m_actor;
    v3d_FrmTranslQuatf m_transf{};
    bool m_asking = false;
};
