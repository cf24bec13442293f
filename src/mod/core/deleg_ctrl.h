/// The "deleg" actor: makes a delegate under a second name and switches it by command, so that the
/// tree can re-route everything sent to one name at run time.
///
/// Configuration: "name" and "deleg_name" (required), the names of this actor and of its delegate
/// in the scope; "deleg_target" (optional), the actor the delegate forwards to, looked up once;
/// "enable" (default 1) and "ignore_no_target" (default 0), the delegate's two flags. The delegate
/// (`v3d_CModCoreDelegDel`, "deleg_del", a companion of this actor) is held counted and lives as long
/// as this actor. The target commands change only where forwarded calls go; dumps and child look-ups
/// keep going to the configured target.
///
/// Commands: `intCall` "get_enable", `actorCall` "get_deleg_target", `call` "set_deleg_target_none",
/// "set_enable_off", "set_enable_on", `callActor` "set_deleg_target". Every other command goes to the
/// actor base, which reports it; a target name that finds nothing is reported by the scope.
#pragma once

#include "frm/actor/admin.h"
#include "mod/core/companion.h"

class v3d_CModCoreDelegDel final : public v3d_CModCoreCompanionDeleg {};

class v3d_CModCoreDeleg final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DumpInfo(v3d_FrmLines& lines) override;

    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_FrmActorPtr actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CFrmActor* param) override;

    v3d_CModCoreDelegDel* GetDeleg() const noexcept { return m_deleg.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdminEntry m_delegEntry;
    v3d_CUtilPtr<v3d_CModCoreDelegDel> m_deleg;
};
