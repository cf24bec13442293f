/// What the bag and the pool share: a set of run-time actors kept in an actor manager, reached
/// through a companion bag manager registered under a name of its own.
///
/// The container owns its bag manager (class Mgr, a `v3d_CFrmActorMgrBag`), which owns the actor
/// manager, which owns the members. At set-up the container registers itself under "name" and the bag
/// manager under "deleg_name" in the scope it was given, so that commands sent to the manager's name
/// reach every member. The companion is made directly, typed as the container's own type name with
/// "_mgr" appended, so that stored state re-creates it through the module factory. `DoneActor` tears
/// the members down through the bag manager; the destructor releases them without it. Activation is
/// not passed on to the members. Stored state holds the scope, both registrations and the bag manager
/// with its members; a stored manager of another class is refused with the wrong-type message.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/actor_mgr.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/bag.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

template <class Mgr>
class v3d_CModCoreContainer : public v3d_CFrmActor {
public:
    void DoneActor() override {
        if (const v3d_CUtilPtr<Mgr> mgr = m_mgr) mgr->DoneActor();
    }
    void DumpInfo(v3d_FrmLines& lines) override {
        if (m_mgr) m_mgr->DumpMembers(lines);
    }
    void GetChildNames(v3d_FrmLines& lines) override {
        if (m_mgr) m_mgr->GetMemberNames(lines);
    }
    /// The member whose id the name gives in decimal.
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override { return m_mgr ? m_mgr->FindMember(name) : nullptr; }

    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        static constexpr v3d_FrmValueRow<v3d_CModCoreContainer, int> kRows[] = {
            {"is_empty", [](v3d_CModCoreContainer& self, v3d_FrmCaller) { return self.IsEmpty() ? 1 : 0; }},
        };
        int answer = 0;
        if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
        return v3d_CFrmActor::intCall(info, sender, cmd);
    }
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        static constexpr v3d_FrmCmdRow<v3d_CModCoreContainer> kRows[] = {
            {"destroy_all",
             [](v3d_CModCoreContainer& self, v3d_FrmCaller) {
                 if (self.m_mgr) self.m_mgr->DestroyAll();
             }},
        };
        if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
    }

    /// Without a bag manager (before set-up) or without members.
    bool IsEmpty() const noexcept {
        const v3d_CFrmActorMgr* members = m_mgr ? m_mgr->GetActorMgr() : nullptr;
        return members == nullptr || members->IsEmpty();
    }
    Mgr* GetMgr() const noexcept { return m_mgr.Get(); }
    v3d_CFrmAdmin* GetScope() const noexcept { return m_scope.Get(); }

protected:
    /// The first keys of the configuration, shared by both containers.
    void ReadKeys(v3d_CFrmConfig& cfg) {
        cfg.Name();
        cfg.ExtractStr(m_mgrName, m_mgrNameInfo, "deleg_name", true, {});
        cfg.Get("activate_now", m_activateNow, true);
    }

    /// After the configuration has been read and finished: the actor manager, the bag manager and
    /// both registrations.
    void SetUp(v3d_CFrmAdmin* scope, v3d_CFrmConfig& cfg) {
        m_scope = scope;
        v3d_CFrmEnv* env = scope != nullptr && scope->GetEnv() != nullptr ? scope->GetEnv() : GetEnv();
        const v3d_CUtilPtr<v3d_CFrmActorMgr> members = new v3d_CFrmActorMgr;
        members->SetEnv(env);
        m_mgr = new Mgr;
        m_mgr->SetCompType(Shared(GetTypeName() + "_mgr"), GetTypeVersion());
        m_mgr->SetActorMgr(members.Get());
        m_mgr->SetName(m_mgrNameInfo);
        m_mgr->SetEnv(GetEnv());
        cfg.Register(m_entry);
        if (scope != nullptr) scope->Register(m_mgrNameInfo, m_mgrEntry, m_mgrName, m_mgr.Get());
    }

    /// The last step of set-up.
    void Activate() {
        if (m_activateNow) SetActorState(v3d_FrmActorState::Active);
    }

    void SerializeContainer(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_mgrEntry, m_mgr);
    }

private:
    v3d_CUtilStr Shared(const v3d_CUtilStr& text) const { return GetEnv() ? GetEnv()->GetShared(text) : text; }

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdminEntry m_mgrEntry;
    v3d_CUtilPtr<Mgr> m_mgr;
    // Set-up only; not stored.
    v3d_CUtilStr m_mgrName;
    v3d_CUtilStr m_mgrNameInfo;
    bool m_activateNow = true;
};
