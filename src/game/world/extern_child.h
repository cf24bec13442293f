/// The external child ("mod_engobj_zantor.extern"): loads one child actor, typically a whole location,
/// from a resource file of its own, steps it every frame and replaces it at run time.
///
///     type "mod_engobj_zantor.extern"
///     param { name "location" res "levels/yard.qlm" deleg_name "location_del"
///             notify_target "levelmanager" notify_cmd_pre "unloading" notify_cmd_post "loaded" }
///
/// The resource is a Quilm chunk with "actor_type" and "actor_param". Commands request a reload of the
/// current resource, of another one or of none (a delete); the request is carried out in the next
/// `Action`, or in the one after it for the delayed forms, with a newer request replacing a pending
/// one. A reload tells the notify target its pre-command, tears down and releases the child, then drops
/// what the old location leaves process-wide (the environment's shared strings, the
/// `ChildReloadHooks` of game/base/hooks.h: spare spatial nodes, camera, and the location's model block,
/// which models made from it keep alive for as long as they hold it), loads the new
/// child and tells the notify target its post-command. "load_perform" loads at once and is refused while
/// a child exists. A companion delegate (`zt_ExternDel`, "extern_del") stands under "deleg_name" and
/// forwards every call to the current child. When the resource manager reports a change of the loaded
/// file, "watch_cmd" goes to "watch_target".
///
/// Ownership: the extern holds its scope, the delegate and the child counted, and holds the child once
/// more for the length of each step, so that a command from inside the child that deletes it at once
/// ("delete_immediately") cannot destroy it under its own feet. It watches the two targets. Its
/// tear-down and activation are the actor base's: nothing is passed down to the child.
///
/// Failure: a load while a child exists is reported ("cannot_load_now") and changes nothing; a resource
/// that cannot be read or holds no chunk leaves no child, and the delegate without target; bad resource
/// content is reported by the extractor and the factories.
#pragma once

#include "frm/actor/admin.h"
#include "mod/core/companion.h"
#include "util/cont/notify.h"

class zt_ExternDel final : public v3d_CModCoreCompanionDeleg {};

class zt_Extern final : public v3d_CFrmActor {
public:
    zt_Extern() noexcept;
    ~zt_Extern() override;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    v3d_CFrmActor* GetChild() const noexcept { return m_child.Get(); }
    zt_ExternDel* GetDeleg() const noexcept { return m_deleg.Get(); }
    const v3d_CUtilStr& GetResName() const noexcept { return m_resName; }
    bool IsReloadPending() const noexcept { return m_pending; }

private:
    /// Builds the child from the resource, ending any pending request; refused while a child exists.
    void LoadRes();
    /// Tears the child down and releases it, and stops watching the resource.
    void UnloadChild();
    /// The reload of a due request: notifications around unloading, the process-wide drops and loading.
    void Reload();
    void OnResChanged();
    /// Replaces the resource and its requester and asks for a reload after delay further steps.
    void Request(const v3d_CUtilStr& name, v3d_CFrmActor* sender, int delay);
    void Request(int delay);
    /// The change observer while watching is configured, else null.
    v3d_CUtilNotify* Watcher() noexcept;
    void Send(const v3d_CUtilEye<v3d_CFrmActor>& target, const v3d_CUtilStr& cmd);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<zt_ExternDel> m_deleg;
    v3d_CFrmAdminEntry m_delegEntry;
    v3d_CUtilStr m_resName;
    v3d_CUtilStr m_requester;
    bool m_pending = false;
    int m_delay = 0;
    v3d_CUtilEye<v3d_CFrmActor> m_notifyTarget;
    v3d_CUtilStr m_notifyCmdPre;
    v3d_CUtilStr m_notifyCmdPost;
    v3d_FrmActorPtr m_child;
    v3d_CUtilEye<v3d_CFrmActor> m_watchTarget;
    v3d_CUtilStr m_watchCmd;
    v3d_CUtilNotifyObj<zt_Extern> m_observer;
};
