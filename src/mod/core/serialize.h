/// The state file actor ("mod_core.serialize"): owns a sub-tree of actors in a name scope of its own,
/// and writes the sub-tree's complete run-time state to a file or stream, or replaces the sub-tree by
/// state read back, without any `InitActor`.
///
/// The sub-tree sees the outside through one configured actor, registered in the inner scope under
/// "local_outside_name"; the outside reaches in through the companion delegate "mod_core.serialize_del"
/// under "export_deleg_name", which forwards to the configured actor inside. The environment, its
/// resource manager, the inner scope and the outside actor are not stored: the state names them by
/// fixed ids and a load binds them to the running program's.
///
/// A state block is the header "Vorak3D_Serialization", a 64-bit big-endian length and a checked
/// stream of 4096-byte blocks (util/stream/checked_stream.h) holding the build key, "ident", the
/// version "ser_version_id" and the component state (comp/state). Requests come by command and run in
/// the next `Action` (the "delayed" forms in the one after it), before the child is stepped; a newer
/// request replaces a pending one. The "perform" commands work at once, never destroy and refuse while
/// a child exists. A load from `Action` destroys the current child first, with the two delete
/// notifications, and "delete" does only that.
///
/// Failure: a wrong header or length, build key, ident or a too new version is reported and leaves
/// the child as it is. Errors of the checked stream and of the state (damaged blocks, unknown ids,
/// objects whose content was never written, a missing outside actor when storing) are thrown and end
/// the step; a store to a file that ends so leaves no file, and a load that ends so after the destroy
/// step leaves no child. The byte counts are reported only for a store that reached its stream whole
/// and a load that was carried out.
#pragma once

#include <cstdint>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CUtilStream;

/// The companion through which the outside reaches the sub-tree; its local target is the state file
/// actor, so paths through it continue with the names of the inner scope.
class v3d_CModCoreSerializeDel : public v3d_CFrmDeleg {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};

class v3d_CModCoreSerialize : public v3d_CFrmActor {
public:
    /// What heads every state block.
    static constexpr const char* kHeader = "Vorak3D_Serialization";

    v3d_CModCoreSerialize() noexcept;
    /// Releases the child without `DoneActor`.
    ~v3d_CModCoreSerialize() override;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void GetChildNames(v3d_FrmLines& lines) override;
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override;
    /// Carries out a due request, then steps the child.
    void Action(float frameTime) override;
    void SetActive(bool active) override;

    v3d_FrmActorPtr actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override;
    void callObj(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CCompObj* param) override;

    // The steps; requester names whoever asked, in the reports and as the state contexts' info.

    /// Nothing for an empty name; otherwise the stream step on the file, which replaces an existing
    /// file only when the store reaches its end.
    void StoreFile(const v3d_CUtilStr& fileName, const v3d_CUtilStr& requester);
    /// Nothing for an empty name, but for destroyFirst, which then destroys the child alone; otherwise
    /// the stream step on the file.
    void LoadFile(const v3d_CUtilStr& fileName, const v3d_CUtilStr& requester, bool destroyFirst);
    /// Writes one state block at the stream's position, which ends behind it.
    void StoreStream(v3d_CUtilStream* stream, const v3d_CUtilStr& requester);
    /// Reads one state block at the stream's position; once the block's head has been accepted the
    /// stream ends behind the block, also when the load is refused.
    void LoadStream(v3d_CUtilStream* stream, const v3d_CUtilStr& requester, bool destroyFirst);
    /// The component state alone, into the stream.
    void StoreRaw(v3d_CUtilStream* stream, const v3d_CUtilStr& requester);
    /// The component state alone, from the stream; false when nothing was loaded.
    bool LoadRaw(v3d_CUtilStream* stream, const v3d_CUtilStr& requester, bool destroyFirst);
    /// Tells the child it is done and lets it go, between the two delete notifications.
    void DestroyChild();

    v3d_CFrmActor* GetChild() const noexcept { return m_child.Get(); }
    v3d_CFrmAdmin* GetInnerScope() const noexcept { return m_scope.Get(); }
    v3d_CModCoreSerializeDel* GetDeleg() const noexcept { return m_deleg.Get(); }

private:
    /// The six notifications, in the order of the configuration.
    enum class Note { DeletePre, DeletePost, StorePre, StorePost, LoadPre, LoadPost };
    static constexpr int kNoteCount = 6;

    void Request(bool store, bool load, const v3d_CUtilStr& fileName, v3d_CFrmActor* sender, int delay);
    /// Stores into, or loads from, the stream that `param` wraps, for the sender.
    void PerformStream(bool store, v3d_CFrmActor* sender, v3d_CCompObj* param);
    void ClearRequests() noexcept;
    void Notify(Note note);
    /// The inner scope, the environment's resource manager and the outside target, as the state names
    /// them; the environment comes first.
    void SerializeKnown(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& requester);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_outsideEntry;
    v3d_CFrmAdminEntry m_ownEntry;
    v3d_CFrmAdminEntry m_delegEntry;
    v3d_CUtilPtr<v3d_CModCoreSerializeDel> m_deleg;
    v3d_CUtilEye<v3d_CFrmActor> m_delegTarget;
    v3d_CUtilEye<v3d_CFrmActor> m_outsideTarget;
    v3d_FrmActorPtr m_child;
    v3d_CUtilStr m_ident;
    int m_serVersionId = 0;
    v3d_CUtilEye<v3d_CFrmActor> m_notifyTarget;
    v3d_CUtilStr m_notifyCmds[kNoteCount];
    bool m_storeRequested = false;
    bool m_loadRequested = false;
    v3d_CUtilStr m_fileName;
    v3d_CUtilStr m_requester;
    int m_delay = 0;
};
