/// The "evtmgr" actor: owns an event manager (frm/actor/evt_mgr.h), steps it with the frame time and
/// hands it to other actors, which insert their delayed commands and arm their signals with it.
///
/// Configuration: "name" (required); "extconfig_actor" (required), a Quilm data actor asked once, at
/// set-up, for the int field named by "extconfig_entry_log" (required): non-zero turns the manager's
/// trace on. The actor is active after set-up; the manager lives as long as the actor, and its
/// reports carry the position of the "name" field.
///
/// Commands: `objCall` "get_evtmgrobj" answers the manager counted; `call` "reset" drops its events
/// and disarms its signals. Every other command goes to the actor base, which reports it. A missing
/// configuration actor is reported by the scope and leaves the trace off.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/evt_mgr.h"

class v3d_CModCoreEvtMgr final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void Action(float frameTime) override;

    v3d_FrmObjPtr objCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;

    v3d_CFrmEvtMgr* GetEvtMgr() const noexcept { return m_evtMgr.Get(); }

private:
    /// The log flag of the configuration actor, read through its field commands.
    bool ReadLogFlag(v3d_CFrmActor* config, const v3d_CUtilStr& configInfo, const v3d_CUtilStr& entry,
                     const v3d_CUtilStr& entryInfo);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmEvtMgr> m_evtMgr;
};
