/// The interpolation stage of a client image: turns the received simulation steps, one per server
/// frame, into continuous motion at the client's own frame rate.
///
/// A delegate stage between the image's first fan-out and its display simulation. It keeps a display
/// time that trails the received simulation time by at most the two most recent received steps and
/// moves it with the client's local time steps; to the display simulation it passes, for that display
/// time, interpolated position transforms, physics states and mode phases, and it hands a mode's
/// motion over to the display simulation once the display has caught up with it. Every other command
/// passes through unchanged; `ExecBlock` and the alias operations stop here.
///
/// A position change that comes with a jump (`IncPosJumpCount`) is shown without a blend: the
/// position passes on as the zero transform ("no transform") until the new value has reached both
/// ends of the segment. Each position also carries an offset, applied before its received transform
/// (`SetPosOffset`, `CorrectPos`), with which the client shifts what it shows.
///
/// Failures: a mode command on an id outside the mode table throws the pointer array's range error
/// ("operator[]"); a mode or physics command on an id without a record is passed on unchanged, for the
/// store behind to refuse; `SetPosTransf` and `SetPosPhysState` without a record do nothing. A create
/// with a negative id throws the range error ("SetAt"). Single-threaded.
#pragma once

#include "eng/emp/delegate.h"
#include "eng/emp/mode_phase.h"
#include "util/cont/dlist.h"
#include "util/cont/ptr_array.h"

/// One mode: its clock follows the received commands; the phases are the ends of the segment shown.
class v3d_CEngEmpInterpMode : public v3d_CUtilPtrBase {
public:
    explicit v3d_CEngEmpInterpMode(int modeId) noexcept : id(modeId), node(this) {}

    int id;
    EngEmp_ModeState clock;
    float fromPhase = 0;
    float toPhase = 0;
    v3d_CUtilDListNode node;
};

/// One position: the received transform, the offset applied before it, and the segment shown.
class v3d_CEngEmpInterpRaw : public v3d_CUtilPtrBase {
public:
    explicit v3d_CEngEmpInterpRaw(int posId) noexcept : id(posId), node(this) {}

    int id;
    v3d_EngTranslQuatf offset = v3d_EngTranslQuatf::Identity();
    v3d_EngTranslQuatf from;
    v3d_EngTranslQuatf to;
    /// Always received after offset.
    v3d_EngTranslQuatf latest;
    v3d_EngTranslQuatf received;
    v3d_CUtilDListNode node;
};

/// The physics state of one position with a physics name: its two transforms, each with its segment.
class v3d_CEngEmpInterpPhys : public v3d_CUtilPtrBase {
public:
    explicit v3d_CEngEmpInterpPhys(int posId) noexcept : id(posId), node(this) {}

    int id;
    v3d_EngTranslQuatf from[2];
    v3d_EngTranslQuatf to[2];
    v3d_EngTranslQuatf latest[2];
    v3d_CUtilDListNode node;
};

class v3d_CEngEmpInterp : public v3d_CEngEmpDelegate {
public:
    using v3d_CEngEmpDelegate::v3d_CEngEmpDelegate;

    /// Seconds by which the display may still trail the received state.
    float GetDelay() const noexcept { return m_remainingSpan + m_nextSpan; }
    /// The display jumps to the newest received state; the spans stay.
    void Snap();
    /// Seven zeros for a position without a record.
    v3d_EngTranslQuatf GetPosOffset(int id) const;
    void SetPosOffset(int id, const v3d_EngTranslQuatf& offset);
    /// Both ends of the shown segment are moved by correction, applied first.
    void CorrectPos(int id, const v3d_EngTranslQuatf& correction);

    void Reset() override;
    void ExecBlock(const v3d_CUtilStr& context, const v3d_CUtilStr& resource, int checksum) override;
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
    void SetPosTransf(int id, const v3d_EngTranslQuatf& transf) override;
    void IncPosJumpCount(int id) override;
    void SetPosPhys(int id, const v3d_CUtilStr& phys) override;
    void SetPosPhysState(int id, const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) override;
    void PlaySound(int id, float elapsed, float remaining) override;

private:
    /// The mode's record, synchronised with the received clock; null (after the range check) when the
    /// id has none.
    v3d_CEngEmpInterpMode* SyncMode(int id);
    void ApplyActivityRule(v3d_CEngEmpInterpMode& mode);
    v3d_CEngEmpInterpRaw* FindPos(int id) const;
    v3d_CEngEmpInterpPhys* FindPhys(int id) const;
    void QueuePos(v3d_CEngEmpInterpRaw& pos);
    void QueuePhys(v3d_CEngEmpInterpPhys& phys);

    void Step(float dt);
    void Capture();
    void Shift();
    void Blend(float f);
    void Emit();
    void EmitModes();
    void EmitPoss();
    void EmitPhys();

    v3d_CUtilPtrArrayBase<v3d_CEngEmpInterpMode> m_modes;
    v3d_CUtilPtrArrayBase<v3d_CEngEmpInterpRaw> m_poss;
    v3d_CUtilPtrArrayBase<v3d_CEngEmpInterpPhys> m_phys;
    v3d_CUtilDList m_activeModes;
    v3d_CUtilDList m_activePoss;
    v3d_CUtilDList m_activePhys;
    double m_localTime = 0;
    double m_passedTime = 0;
    double m_fromTime = 0;
    double m_toTime = 0;
    double m_receivedTime = 0;
    float m_remainingSpan = 0;
    float m_nextSpan = 0;
};
