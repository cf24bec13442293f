/// The response registry of an engine state, and the position watch through which watchers announce
/// that positions enter or leave something.
///
/// Responders register (position, actor) pairs; a watcher's notification for a position calls every
/// responder registered under that position's id that answers `HasCmd(kind)`. Each registration is an
/// entry of its own, held counted by the registry and living exactly as long as both its position and
/// its actor: when either dies, the entry unlinks and frees itself. Entries of one id keep the order in
/// which they were registered. A position of another engine state is reported ("state_mismatch") and
/// not registered. Notifications hold every entry they call, so responders may die inside the calls.
///
/// The position watch is a plain record inside the watching actor; it remembers which positions are
/// "in" (one current position, or a list) and turns changes into enter and leave notifications to its
/// target actor and to the registry. Destroying it sends nothing: owners call `Clear` or
/// `ClearCurrent` first where leaving must be announced. Positions that die while watched stay in the
/// list and get no leave. Main thread only.
#pragma once

#include <span>

#include "comp/core/comp_obj.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/tree.h"

class v3d_CCompSerCtx;
class v3d_CEngAccessInt;
class v3d_CModEngUtilResp;
class v3d_CUtilMsgHandler;

/// One registration: a position (by the id it had when registered) and a responding actor, both
/// watched. It is released from its registry as soon as either dies.
class v3d_CModEngUtilRespEntry : public v3d_CCompObj, public v3d_CUtilTreeNode {
public:
    v3d_CModEngUtilRespEntry(v3d_CModEngUtilResp* registry, int posId, v3d_CEngPos* pos, v3d_CFrmActor* actor);

    int GetPosId() const noexcept { return m_posId; }
    v3d_CEngPos* GetPos() const noexcept { return m_pos.Get(); }
    v3d_CFrmActor* GetActor() const noexcept { return m_actor.Get(); }
    /// Clears both references and drops the registry's reference (which may destroy this entry).
    void Detach();

private:
    v3d_CModEngUtilResp* m_registry;
    int m_posId;
    v3d_CUtilEyeNotify<v3d_CEngPos, v3d_CModEngUtilRespEntry> m_pos;
    v3d_CUtilEyeNotify<v3d_CFrmActor, v3d_CModEngUtilRespEntry> m_actor;
};

class v3d_CModEngUtilResp : public v3d_CCompObj {
public:
    v3d_CModEngUtilResp() = default;
    v3d_CModEngUtilResp(const v3d_CModEngUtilResp&) = delete;
    v3d_CModEngUtilResp& operator=(const v3d_CModEngUtilResp&) = delete;
    /// Releases every entry.
    ~v3d_CModEngUtilResp() override;

    void SetState(v3d_CEngState* state);
    v3d_CEngState* GetState() const noexcept { return m_state.Get(); }

    /// Registers the pair under the position's id; nothing for a null position or actor. A position of
    /// another state is reported to the handler (thrown when it is null) with info as argument 0.
    void AddEntry(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CEngPos* pos, v3d_CFrmActor* actor);
    /// `call(info, sender, cmd)` to every live responder of the position's id that answers
    /// `HasCmd(kind)`, in registration order; nothing for a null position, an empty kind or command.
    void Notify(v3d_CEngPos* pos, const v3d_CUtilStr& kind, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                const v3d_CUtilStr& cmd);
    /// The entries under the id, counted, in registration order.
    v3d_CUtilArray<v3d_CUtilPtr<v3d_CModEngUtilRespEntry>> GetEntries(int posId) const;
    /// The live responders under the id, counted, in registration order.
    v3d_CUtilArray<v3d_FrmActorPtr> GetActors(int posId) const;
    int GetEntryCount() const noexcept { return m_entries.GetCount(); }

    /// The state reference, then the pairs; pairs read go through `AddEntry` with the context's
    /// handler, so those of another state are reported and dropped.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    friend class v3d_CModEngUtilRespEntry;

    /// Unlinks the entry and drops the registry's reference.
    void Remove(v3d_CModEngUtilRespEntry* entry);

    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilTree m_entries;
};

/// A registry held by a record: a sub-object element, the registry's content at its first occurrence.
void v3d_CompSerRespObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CModEngUtilResp>& held);

class v3d_CModEngUtilPosWatch {
public:
    v3d_CModEngUtilPosWatch() = default;
    v3d_CModEngUtilPosWatch(const v3d_CModEngUtilPosWatch&) = delete;
    v3d_CModEngUtilPosWatch& operator=(const v3d_CModEngUtilPosWatch&) = delete;

    /// Stores the seven values, replacing earlier ones.
    void Init(v3d_CModEngUtilResp* registry, v3d_CFrmActor* sender, const v3d_CUtilStr& enterCmd,
              const v3d_CUtilStr& leaveCmd, const v3d_CUtilStr& info, v3d_CFrmActor* target, const v3d_CUtilStr& kind);

    /// `callObj(info, sender, enter command, pos)` to the target (when alive and the command is not
    /// empty), then the registry's `Notify`; nothing for null.
    void Enter(v3d_CEngPos* pos);
    void Leave(v3d_CEngPos* pos);

    // Single form.
    /// Nothing for the current position; else leave the current one (when alive), then enter the new.
    void SetCurrent(v3d_CEngPos* pos);
    void ClearCurrent();
    v3d_CEngPos* GetCurrent() const noexcept { return m_current.Get(); }

    // List form.
    /// Leaves (and drops) every watched position whose id is not in ids, visiting from the last; then
    /// enters (and appends) the position of each non-zero id not yet watched. Dead entries stay.
    void Update(std::span<const int> ids);
    /// Leave for every watched position in list order, then the list is emptied.
    void Clear();
    int GetCount() const noexcept { return static_cast<int>(m_list.GetCount()); }
    v3d_CEngPos* GetAt(int i) const { return m_list[i].Get(); }

    v3d_CModEngUtilResp* GetRegistry() const noexcept { return m_registry.Get(); }
    v3d_CFrmActor* GetTarget() const noexcept { return m_target.Get(); }
    v3d_CFrmActor* GetSender() const noexcept { return m_sender.Get(); }

    /// The fixed part, then the current position.
    void SerializeCurrent(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);
    /// The fixed part, then the count and each watched position.
    void SerializeList(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    void Send(v3d_CEngPos* pos, const v3d_CUtilStr& cmd);
    void SerializeFixed(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

    v3d_CUtilPtr<v3d_CModEngUtilResp> m_registry;
    v3d_CUtilEye<v3d_CFrmActor> m_sender;
    v3d_CUtilStr m_enterCmd;
    v3d_CUtilStr m_leaveCmd;
    v3d_CUtilStr m_info;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_kind;
    v3d_CUtilEye<v3d_CEngPos> m_current;
    v3d_CUtilArray<v3d_CUtilEye<v3d_CEngPos>> m_list;
};

/// Appends the position id of each instance id through the query interface's `GetInstPos`.
void v3d_ModEngUtilInstPosIds(v3d_CUtilArray<int>& posIds, v3d_CEngAccessInt& query, std::span<const int> instIds);
