/// The "group" actor: builds any number of children from configuration in its own scope and holds
/// them in an actor manager, which steps and activates them with the group.
///
/// Configuration: "activate_now" (default true) and "children" (required), one chunk per child with
/// "type" and "param" (both required). A child that ends its set-up in state 0 or 1 joins the
/// manager; one in state 2 or 3 is let go at once. The children register their own names in the
/// group's scope; the group has no name of its own and is known only through whoever made it.
/// Children that set themselves to state 3 are removed after the step; `DoneActor` finishes and
/// releases them all.
///
/// Failure: no message of its own. Missing or unknown keys are reported by the extractor, failed
/// creations by the factories; set-up goes on with one child less.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/actor_mgr.h"
#include "frm/actor/admin.h"

class v3d_CModCoreGroup final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    void SetActive(bool active) override;

    v3d_CFrmActorMgr* GetMgr() const noexcept { return m_mgr.Get(); }

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilPtr<v3d_CFrmActorMgr> m_mgr;
};
