/// The change delta of a server image: brings a client image that is reached through a link up to
/// date, sending exactly the commands that make what the client has equal to the engine state.
///
/// The server image keeps a copy of what its client was sent: its own store (the sent store) and its
/// own dependency tracker (the image tracker), both fed by the commands that go out. The generator
/// compares the engine state's store (the current store) with the sent store and emits the
/// differences into the image's command target. It learns what changed from the state's watch stage,
/// either as a watch target that hears of every command (not selective) or only through one-shot
/// watchers on objects already sent, plus explicit requests (selective). Once per frame `Flush` sends
/// the clocks, then every changed object with whatever it refers to first, so that the client never
/// meets a reference before the creation of what it names; in selective mode it hides changed objects
/// that nobody asked for and may drop those not asked for within a time-out. `Connect` names the
/// state's reference state resource for both ends to check, then queues the whole state.
///
/// What goes out:
/// - An object that left the current store, also one that left unnoticed, is taken from the client:
///   every reference to it that the image tracker lists is cleared first, then it is destroyed.
/// - A reference to an object that the client does not have goes out as 0 (none), and compares so.
/// - Parameter blocks go out as runs of differing bytes, merged across gaps of up to 8 equal bytes,
///   and shrink on the client when the current block is shorter.
/// - Times reach the sent store as float steps; the generator remembers the exact clock, texture and
///   sound times it last sent, so that rounding never makes an unchanged time look changed.
///
/// Ownership: stores, trackers, watch stage and output are borrowed and must outlive the generator,
/// which holds its records. Destroying it leaves the watch stage's targets and reset watchers.
/// Nothing is reported: every comparison works on what the stores hold. Single-threaded.
#pragma once

#include <array>
#include <tuple>

#include "eng/emp/notify_int.h"
#include "eng/emp/obj_kind.h"
#include "eng/emp/store.h"
#include "eng/emp/tracker.h"
#include "eng/emp/watch_stage.h"
#include "util/cont/dlist.h"
#include "util/cont/notify.h"
#include "util/cont/ptr_array.h"

class v3d_CEngEmpUpdate;

/// What the generator knows of one object: whether it changed since it was last sent, whether it or
/// something it refers to must be visited at the next flush, and how long nobody needed it.
class v3d_CEngEmpUpdateRec : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpUpdateRec(v3d_CEngEmpUpdate* owner, void (v3d_CEngEmpUpdate::*tell)(int), int objId) noexcept
        : id(objId), knownNode(this), dirtyNode(this), staleNode(this), watcher(owner, tell, objId) {}

    int id;
    v3d_CUtilDListNode knownNode;
    v3d_CUtilDListNode dirtyNode;
    v3d_CUtilDListNode staleNode;
    /// Seconds of simulation time since the object was last flushed or needed by a flushed object.
    float age = 0;
    v3d_CEngEmpNotifyObjInt<v3d_CEngEmpUpdate> watcher;
    bool dirty = true;
    bool pending = true;
};

using v3d_CEngEmpUpdateShader = v3d_CEngEmpUpdateRec;
using v3d_CEngEmpUpdateModel = v3d_CEngEmpUpdateRec;
using v3d_CEngEmpUpdateWave = v3d_CEngEmpUpdateRec;
using v3d_CEngEmpUpdatePosGen = v3d_CEngEmpUpdateRec;
using v3d_CEngEmpUpdateBox = v3d_CEngEmpUpdateRec;

class v3d_CEngEmpUpdateTex : public v3d_CEngEmpUpdateRec {
public:
    using v3d_CEngEmpUpdateRec::v3d_CEngEmpUpdateRec;
    /// The start time the client's copy stands for.
    double sentStart = v3d_EngEmpNoTime;
};

class v3d_CEngEmpUpdateMode : public v3d_CEngEmpUpdateRec {
public:
    using v3d_CEngEmpUpdateRec::v3d_CEngEmpUpdateRec;
    int lastChangeCount = 0;
    bool changePending = true;  ///< a `JumpModePhase` is due
    int lastJumpCount = 0;
    bool jumpPending = true;  ///< a `MarkModeJump` is due
};

class v3d_CEngEmpUpdatePos : public v3d_CEngEmpUpdateRec {
public:
    using v3d_CEngEmpUpdateRec::v3d_CEngEmpUpdateRec;
    int lastJumpCount = 0;
    bool jumpPending = true;  ///< an `IncPosJumpCount` is due
};

class v3d_CEngEmpUpdateInst : public v3d_CEngEmpUpdateRec {
public:
    using v3d_CEngEmpUpdateRec::v3d_CEngEmpUpdateRec;
    int lastNoticeCount = 0;
};

class v3d_CEngEmpUpdateSound : public v3d_CEngEmpUpdateRec {
public:
    using v3d_CEngEmpUpdateRec::v3d_CEngEmpUpdateRec;
    /// The playing times the client's copy stands for.
    double sentStart = v3d_EngEmpNoTime;
    double sentEnd = v3d_EngEmpNoTime;
};

/// The record class of a kind.
template <v3d_EngEmpKind K>
using v3d_CEngEmpUpdateOf = std::tuple_element_t<
    static_cast<std::size_t>(K),
    std::tuple<v3d_CEngEmpUpdateShader, v3d_CEngEmpUpdateModel, v3d_CEngEmpUpdateWave, v3d_CEngEmpUpdatePosGen,
               v3d_CEngEmpUpdateTex, v3d_CEngEmpUpdateMode, v3d_CEngEmpUpdatePos, v3d_CEngEmpUpdateInst,
               v3d_CEngEmpUpdateBox, v3d_CEngEmpUpdateSound>>;

class v3d_CEngEmpUpdate : public v3d_CUtilPtrBase, public v3d_CEngEmpWatchTarget {
public:
    /// The engine state's store, dependency tracker and watch stage; attaches to the reset watchers.
    v3d_CEngEmpUpdate(const v3d_CEngEmpStore* current, const v3d_CEngEmpDep* stateTracker, v3d_CEngEmpWatch* watch);
    ~v3d_CEngEmpUpdate() override;

    /// Where the commands go (the server image's first stage), and the copy they keep up to date; set
    /// before any other call.
    void SetOutput(v3d_CEngEmpBase* output, const v3d_CEngEmpStore* sent, const v3d_CEngEmpDep* imageTracker);
    void SetDropIdle(bool on) noexcept { m_dropIdle = on; }
    /// Seconds of simulation time.
    void SetDropTimeout(float seconds) noexcept { m_dropTimeout = seconds; }
    /// Selective: send only what is requested (and what that refers to). Not selective: hear of every
    /// command and queue everything now.
    void SetSelective(bool on);

    /// Brings a fresh client up to date: a reset when the client has anything, the reference state
    /// block to check, then the whole current state queued.
    void Connect(const v3d_CUtilStr& context, const v3d_CUtilStr& resource, int checksum);
    void QueueAll();
    /// Nothing when the current store has no such object.
    void QueuePos(int id);
    void QueueInst(int id);
    void QueueBox(int id);
    void QueueSound(int id);
    /// Sends what is due; once per frame.
    void Flush();

    void OnReset() override;
    void OnSimTime() override {}
    void OnLocalTime() override {}
    void OnShader(int id) override;
    void OnModel(int id) override;
    void OnWave(int id) override;
    void OnPosGen(int id) override;
    void OnTex(int id) override;
    void OnMode(int id) override;
    void OnPos(int id) override;
    void OnInst(int id) override;
    void OnBox(int id) override;
    void OnSound(int id) override;

private:
    using K = v3d_EngEmpKind;
    template <K Kind>
    using Table = v3d_CUtilPtrArrayBase<v3d_CEngEmpUpdateOf<Kind>>;
    template <K Kind>
    using Rec = v3d_CEngEmpUpdateOf<Kind>;

    template <K Kind>
    Table<Kind>& TableOf() noexcept {
        return std::get<static_cast<std::size_t>(Kind)>(m_tables);
    }
    template <K Kind>
    Rec<Kind>* Find(int id) noexcept;
    template <K Kind>
    Rec<Kind>& GetOrCreate(int id);
    template <K Kind>
    void Queue(int id);
    template <K Kind>
    void Changed(int id);
    template <K Kind>
    void Remove(int id);
    void ClearRecords();
    void EmitReset();

    void MarkMode(int id);
    void MarkPos(int id);
    void MarkInst(int id);
    template <K Kind>
    void SetPending(int id);

    void SendClocks();
    void SendDirty();
    void DropIdle(float dt);
    void HideStale();

    template <K Kind>
    void SendRes(int id);
    void SendTex(int id);
    void SendMode(int id);
    void SendPos(int id);
    void SendInst(int id);
    void SendBox(int id);
    void SendSound(int id);
    /// The record's own test before its fields are compared: false when there is nothing to send.
    template <K Kind>
    bool TakeDirty(Rec<Kind>& rec);
    template <K Kind>
    bool TakePending(int id, Rec<Kind>*& rec);
    void SendParams(int id, const EngEmp_ParamBlock& current);

    template <K Kind>
    void Touch(int id);
    void RefreshPos(int id);
    void RefreshInst(int id);
    void RefreshSound(int id);

    /// id when the client has that object, else 0.
    template <K Kind>
    int Ref(int id) const;

    const v3d_CEngEmpStore* m_current;
    const v3d_CEngEmpDep* m_stateTracker;
    v3d_CEngEmpWatch* m_watch;
    v3d_CEngEmpBase* m_output = nullptr;
    const v3d_CEngEmpStore* m_sent = nullptr;
    const v3d_CEngEmpDep* m_imageTracker = nullptr;

    bool m_dropIdle = false;
    double m_lastFlushTime = 0;
    float m_dropTimeout = 0;
    /// The clocks the client's copy stands for.
    double m_sentSimTime = 0;
    double m_sentLocalTime = 0;
    v3d_CUtilNotifyObj<v3d_CEngEmpUpdate> m_resetObserver;

    std::tuple<Table<K::Shader>, Table<K::Model>, Table<K::Wave>, Table<K::PosGen>, Table<K::Tex>, Table<K::Mode>,
               Table<K::Pos>, Table<K::Inst>, Table<K::Box>, Table<K::Sound>>
        m_tables;
    std::array<v3d_CUtilDList, v3d_EngEmpKindCount> m_known;
    std::array<v3d_CUtilDList, v3d_EngEmpKindCount> m_dirty;
    /// Used for modes, positions, instances, boxes and sounds.
    std::array<v3d_CUtilDList, v3d_EngEmpKindCount> m_stale;
};
