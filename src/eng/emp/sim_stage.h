/// The simulation stage: computes where things are. It keeps its own view of every mode and position
/// and evaluates each position's world transforms lazily, from its local transform, its parents, its
/// modes, its switch values and its position generator (or, with a physics world, from a physics
/// body), caching the result until something it depends on changes.
///
/// A delegate: each command is passed on to the target after the stage's own work, except the two
/// clock steps, which are passed on first. Changes travel as one-shot notices: a position that is
/// read registers its observers with its parents and modes; a change invalidates the position and,
/// through those observers, every position below it at once; a moving mode invalidates its
/// positions once per step of its clock for as long as they are read between steps. Positions are
/// evaluated only when read, at most once between invalidations, and a command that changes no
/// stored value invalidates nothing.
///
/// Ownership: the stage holds counted references to its message handler, temporary allocator (used
/// for generator output inside a frame of its own), the two definition managers it reads and the
/// physics world it makes from the factory (none without a factory: then only the positions'
/// physics states and the local clock are kept). Observers given to it are borrowed and detached
/// without a call when their mode or position goes.
///
/// Failure: a command on a mode or position id beyond the arrays throws the pointer array's
/// out-of-range error ("SetAt" for the destroy commands, "operator[]" for the others; create
/// commands grow the arrays); a command on an empty slot is passed on untouched (the store behind
/// reports it). A negative index or count throws the array's out-of-range error before anything
/// changes. Reading operations give the stated defaults for missing objects. Single-threaded.
#pragma once

#include "eng/emp/def_mgr.h"
#include "eng/emp/delegate.h"
#include "eng/emp/mode_phase.h"
#include "eng/emp/notify_int.h"
#include "eng/emp/pos_source.h"
#include "eng/interf/phys_world.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/cont/array.h"
#include "util/cont/dlist.h"
#include "util/cont/notify.h"
#include "util/cont/ptr_array.h"
#include "util/mem/mem_stack.h"

class v3d_CEngEmpSim : public v3d_CEngEmpDelegate, public v3d_CEngEmpPosSource {
public:
    struct Config {
        /// The local clock and the physics steps follow `AdvanceSimTime` instead of `AdvanceLocalTime`.
        bool localFollowsSim = false;
        /// Position generators work on the final version of their resources.
        bool finalData = false;
    };

    /// Every pointer may be null; without a memory stack no generator runs (its positions get no
    /// world transform).
    v3d_CEngEmpSim(v3d_CUtilMsgHandler* handler, v3d_CUtilMemStack* memStack, v3d_CEngEmpPosGenDefMgr* posGens,
                   v3d_CEngEmpModelDefMgr* models, v3d_CEngPhysFactory* physFactory, Config config);
    ~v3d_CEngEmpSim() override;

    void Reset() override;
    void AdvanceSimTime(float dt) override;
    void AdvanceLocalTime(float dt) override;
    void CreateMode(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyMode(int id) override;
    void SetModeEnable(int id, bool on) override;
    void SetModeProperty(int id, int bits) override;
    void JumpModePhase(int id, float phase) override;
    void MarkModeJump(int id) override;
    void SetModeVel(int id, float vel) override;
    void SetModeTarget(int id, float target, float phase) override;
    void CreatePos(int id, int incarn, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyPos(int id) override;
    void SetPosEnable(int id, bool on) override;
    void SetPosPosGen(int id, int posGenId) override;
    void SetPosTransf(int id, const v3d_EngTranslQuatf& transf) override;
    void SetPosParentCount(int id, int n) override;
    void SetPosParentAt(int id, int index, int posId) override;
    void SetPosModeCount(int id, int n) override;
    void SetPosModeAt(int id, int index, int modeId) override;
    void SetPosSwitchCount(int id, int n) override;
    void SetPosSwitchAt(int id, int index, int value) override;
    void SetPosModel(int id, int modelId) override;
    void SetPosPhys(int id, const v3d_CUtilStr& phys) override;
    void SetPosPhysState(int id, const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) override;
    /// Called on this stage directly, never along a pipeline: the aliased transform query reads the
    /// alias's world transform in place of the position's.
    void SetPosAlias(int posId, int aliasId) override;
    /// The alias, or posId itself without one; 0 for a missing position.
    int GetPosAlias(int posId) override;

    double GetSimTime() const noexcept { return m_simTime; }
    double GetLocalTime() const noexcept { return m_localTime; }

    // Modes, brought to the clocks first; 0 (false) for a missing mode.
    float GetModePhase(int id) override;
    float GetModeTarget(int id);
    /// Without bringing the mode to the clocks.
    int GetModeProperty(int id) const;
    bool IsModeMoving(int id);
    float GetModeRemaining(int id);
    float GetModeTimeToTarget(int id);
    /// Tells the observer once at the mode's next change, or at the next step of its clock while it
    /// moves; nothing for a missing mode.
    void AddModeNotify(int id, v3d_CUtilNotify* observer);

    void AddPosNotify(int id, v3d_CUtilNotify* observer) override;
    /// The local transform; the zero transform for a missing position.
    v3d_EngTranslQuatf GetPosTransf(int id) const;
    bool GetPosEnable(int id) const;
    /// Evaluates; false for a missing position.
    bool IsPosValid(int id);
    v3d_EngTranslQuatf GetPosTotalTransf(int id) override;
    /// The same from the last evaluation, without evaluating.
    v3d_EngTranslQuatf GetPosLastTotalTransf(int id) const;
    /// Evaluates and appends every world transform; one zero transform for a missing position and
    /// none for an invalid one.
    void GetPosTotalTransfList(int id, v3d_CUtilArray<v3d_EngTranslQuatf>& out);
    void GetPosTotalTransfArray(int id, v3d_CUtilMemStack& stack,
                                v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) override;
    /// Zero transforms for a position without physics state.
    void GetPosPhysState(int id, v3d_EngTranslQuatf& a, v3d_EngTranslQuatf& b) const;

private:
    struct Mode;
    struct Link;
    struct Phys;
    struct Pos;

    Mode* FindMode(int id) const;
    Pos* FindPos(int id) const;
    // The record of a commanded id: out of range throws, an empty slot gives null.
    Mode* CommandedMode(int id) const;
    Pos* CommandedPos(int id) const;

    template <class Operation>
    void ChangeMode(int id, Operation operation);
    void UpdateMode(Mode& mode);
    void AttachClock(Mode& mode);
    void OnModeClock(int modeId);

    void InvalidatePos(int posId);
    void Invalidate(Pos& pos);
    void Register(Pos& pos);
    void Evaluate(Pos& pos);
    bool GatherInputs(Pos& pos);
    void Generate(Pos& pos);
    const v3d_CUtilArray<v3d_EngTranslQuatf>& WorldOf(const Pos& pos) const;

    void SetLinkCount(int id, int n, bool parents);
    void SetLinkAt(int id, int index, int linkedId, bool parents);
    void DropBody(Pos& pos);
    void ForgetFirstWorld(int id);
    void PhysicsStep(float dt);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    v3d_CUtilPtr<v3d_CEngEmpPosGenDefMgr> m_posGens;
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> m_models;
    v3d_CUtilPtr<v3d_CEngPhysWorld> m_phys;
    Config m_config;
    double m_simTime = 0;
    double m_localTime = 0;
    v3d_CUtilPtrArrayBase<Mode> m_modes;
    v3d_CUtilPtrArrayBase<Pos> m_positions;
    v3d_CUtilNotifyMgr m_simClockObservers;
    v3d_CUtilNotifyMgr m_localClockObservers;
    /// The physics states of the positions that the last physics step moved.
    v3d_CUtilDList m_physList;
    v3d_CUtilArray<int> m_moved;
    /// The first world transform of each evaluated position without physics state, by id in one
    /// dense array, so that a frame reads the transforms of its instances from contiguous memory.
    /// A slot is ready exactly while its position stays evaluated; physics moves the others without
    /// invalidating them.
    struct FirstWorld {
        v3d_EngTranslQuatf transf{};
        bool ready = false;
    };
    v3d_CUtilArray<FirstWorld> m_firstWorld;
};
