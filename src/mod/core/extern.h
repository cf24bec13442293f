/// The "extern" actor: keeps one child actor described by a separate resource, and swaps it at run
/// time.
///
/// The resource is a Quilm chunk (text or binary) with "actor_type" and "actor_param". The Extern
/// builds the child from it at set-up; on command it unloads the child and builds it again from the
/// same or another resource, in its next `Action` or in the one after it for the delayed forms (a
/// newer request replaces a pending one), or at once for "load_perform". A companion delegate
/// (`v3d_CModCoreExternDel`, "extern_del") stands under "deleg_name" and forwards everything to the
/// current child, so the tree reaches whatever is loaded under one stable name. Around each swap in
/// `Action` it sends "notify_cmd_pre" and "notify_cmd_post" to "notify_target"; when the resource
/// manager reports a change of the loaded resource it sends "watch_cmd" to "watch_target" (and
/// reloads nothing itself).
///
/// Configuration: "name", "res" (required), "notify_target", "notify_cmd_pre", "notify_cmd_post",
/// "deleg_name", "ignore_no_target" (default false), "activate_now" (default true), "watch_target",
/// "watch_cmd". Commands: `call` "delete", "delete_delayed", "reload", "load", "reload_delayed",
/// "load_delayed", "activate", "deactivate"; `callStr` "load", "load_delayed", "load_perform";
/// `strCall` "get_res_name"; `actorCall` "get_child".
///
/// Ownership: the Extern holds its scope, the delegate and the child counted and watches the two
/// targets. Steps, activation and tear-down go to the child; "activate" and "deactivate" set only the
/// Extern's own state. The swapped-in child gets no `SetActive`.
///
/// Extending: a derived extern whose child leaves state outside the tree (a whole location does)
/// drops it in `OnChildUnloaded`, which a swap calls between unloading the old child and loading the
/// new one, and never at set-up or for "load_perform".
///
/// Failure: a load while a child exists is "cannot_load_now" and changes nothing; a resource the
/// manager does not deliver leaves no child (the manager decides whether the miss is reported); bad
/// resource content is reported by the extractor and the factories. Missing targets are reported once,
/// at set-up, and are then left out.
#pragma once

#include "frm/actor/admin.h"
#include "mod/core/companion.h"
#include "util/cont/notify.h"

class v3d_CModCoreExternDel final : public v3d_CModCoreCompanionDeleg {};

class v3d_CModCoreExtern : public v3d_CFrmActor {
public:
    v3d_CModCoreExtern() noexcept;
    ~v3d_CModCoreExtern() override;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void Action(float frameTime) override;
    void SetActive(bool active) override;

    v3d_CUtilStr strCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_FrmActorPtr actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override;

    /// Builds the child from the resource, ending any pending request; refused while a child exists.
    void LoadRes();
    /// Tears the child down and releases it, and stops watching the resource.
    void UnloadChild();
    /// The resource manager's change notice.
    void OnResChanged();

    v3d_CFrmActor* GetChild() const noexcept { return m_child.Get(); }
    v3d_CModCoreExternDel* GetDeleg() const noexcept { return m_deleg.Get(); }
    const v3d_CUtilStr& GetResName() const noexcept { return m_resName; }
    const v3d_CUtilStr& GetResInfo() const noexcept { return m_resInfo; }
    bool IsRequestPending() const noexcept { return m_pending; }

protected:
    /// Called by a swap once the old child is released and before the new one is loaded.
    virtual void OnChildUnloaded() {}

private:
    /// Replaces the resource (name and requester) and asks for a swap after delay further steps.
    void Request(const v3d_CUtilStr& name, v3d_CFrmActor* sender, int delay);
    void Request(int delay);
    /// The change observer while watching is configured, else null.
    v3d_CUtilNotify* Watcher() noexcept;
    void Send(const v3d_CUtilEye<v3d_CFrmActor>& target, const v3d_CUtilStr& cmd);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CModCoreExternDel> m_deleg;
    v3d_CFrmAdminEntry m_delegEntry;
    v3d_CUtilStr m_resName;
    v3d_CUtilStr m_resInfo;
    bool m_pending = false;
    int m_delay = 0;
    v3d_CUtilEye<v3d_CFrmActor> m_notifyTarget;
    v3d_CUtilStr m_notifyCmdPre;
    v3d_CUtilStr m_notifyCmdPost;
    v3d_FrmActorPtr m_child;
    v3d_CUtilEye<v3d_CFrmActor> m_watchTarget;
    v3d_CUtilStr m_watchCmd;
    v3d_CUtilNotifyObj<v3d_CModCoreExtern> m_observer;
};
