/// The group ("mod_engobj_zantor.group"): the game's container actor. It makes its children from
/// configuration in its scope, owns them through an actor manager and steps them every frame, each
/// child with the game's frame time (scaled by the delta-time modifier, stopped by the pause switch)
/// or, when its "special_delta" is set, with the real frame time of the shell, so that menus and the
/// like keep running while the game is paused or slowed.
///
///     type "mod_engobj_zantor.group"
///     param { children { type "mod_engobj_zantor.nullactor" param { name "a" } special_delta 1 } }
///
/// Only a child that ends its set-up in state 0 or 1 joins the manager and a step list; one that asks
/// at once to be released (state 2 or 3, as "initposition" and "variableinit" do) is let go with the
/// last reference. The step lists watch the children: a child that the manager no longer holds is
/// skipped. The group steps only its active children and never passes activation down; it answers no
/// commands of its own. Saved state: the scope, the manager, then both step lists.
///
/// Failure: the extractor reports missing and unknown keys, the factories a type that none knows;
/// set-up goes on with one child less.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/actor_mgr.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/cont/array.h"

class zt_Group final : public v3d_CFrmActor {
public:
    using StepList = v3d_CUtilArray<v3d_CUtilEye<v3d_CFrmActor>>;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    /// The active normal children with the frame time, then the active real-time children with the
    /// shell's real frame time (game/base/globals.h).
    void Action(float frameTime) override;

    v3d_CFrmActorMgr* GetMgr() const noexcept { return m_mgr.Get(); }
    const StepList& GetNormalChildren() const noexcept { return m_normal; }
    const StepList& GetRealTimeChildren() const noexcept { return m_realTime; }

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilPtr<v3d_CFrmActorMgr> m_mgr;
    StepList m_normal;
    StepList m_realTime;
};
