/// The bag: an actor that holds an actor manager and passes on to all its members what it receives.
///
/// The plain command (`call`) goes to every member through the manager's `CallAll`; every typed
/// command goes as an actor job (job.h) through the manager's `ForEach`; each member gets the info
/// text and the sender that the bag received, in insertion order. `Action`, `SetActive` and
/// `DoneActor` go to the manager (`DoneActor` clears it). The bag answers no value call and does not
/// broadcast transforms (`callTranslquatf`): those get the actor's not-understood report. Without a
/// manager everything that would be passed on is dropped.
///
/// The bag holds its manager counted; the manager is set by the bag's owner or replaced when the bag
/// is read from stored state. Each pass holds the manager for its own length, so a member may replace
/// the bag's manager, or start another broadcast through the bag, while it handles one. The `mod_core`
/// containers build on the bag with the member operations below. A bag is not storable on its own;
/// derived actors store it with `SerializeBase`.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/actor_mgr.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CFrmActorMgrBag : public v3d_CFrmActor {
public:
    v3d_CFrmActorMgrBag() noexcept;
    ~v3d_CFrmActorMgrBag() override;

    void DoneActor() override;
    void Action(float frameTime) override;
    void SetActive(bool active) override;

    V3D_FRM_COMMAND_CALLS(V3D_FRM_DECLARE_OVERRIDE)

    void SetActorMgr(v3d_CFrmActorMgr* mgr) { m_mgr = mgr; }
    v3d_CFrmActorMgr* GetActorMgr() const noexcept { return m_mgr.Get(); }

    // The manager's member operations; each does nothing, or answers null, without a manager.

    /// Inserts the actor into the manager (reporting an actor that already has an id).
    void InsertActor(const v3d_CUtilStr& info, v3d_CFrmActor* actor);
    /// Puts the active and deactive members among those that the next `Action` removes.
    void DestroyAll();
    /// Sets every member in the recycle state to the destroy state.
    void DestroyRecycled();
    /// The manager's dump, one line per member.
    void DumpMembers(v3d_FrmLines& lines);
    /// The members' ids as decimal texts.
    void GetMemberNames(v3d_FrmLines& lines);
    /// The member whose id the text gives.
    v3d_CFrmActor* FindMember(const v3d_CUtilStr& name);

    /// The first step of a derived actor's `Serialize`: the actor base, then the manager as a strong
    /// sub-object, with the actor's name as info; reading replaces the manager.
    void SerializeBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    v3d_CUtilPtr<v3d_CFrmActorMgr> m_mgr;
};
