/// The delegate: an actor that stands in for another and answers no command of its own.
///
/// Every call slot, `Action` and `HasCmd` go on to the target; the inspection operations (`DumpInfo`,
/// `GetChildNames`, `FindChild`) go to a second, local target. Both are watched, never owned: a
/// target that dies reads as absent, and configuration can wire actors to a delegate whose target is
/// set or replaced later. The target receives the delegate's name as info, so its reports point at
/// the delegate, and is held counted for the length of each call.
///
/// Disabling stops all forwarding silently, except that text and chunk queries (`strCall`,
/// `chunkCall`) still pass. A call that finds no target is reported as "frm/actor/frm_deleg.no_target"
/// through the actor's reports (thrown without a handler), unless the delegate is quiet, and answers
/// the zero of its type. `SetActive`, set-up and tear-down stay with the delegate itself.
/// A delegate is not storable on its own; derived actors store it with `SerializeBase`.
#pragma once

#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/str.h"

class v3d_CFrmDeleg : public v3d_CFrmActor {
public:
    v3d_CFrmDeleg() noexcept;
    ~v3d_CFrmDeleg() override;

    void SetTarget(v3d_CFrmActor* target) noexcept { m_target = target; }
    v3d_CFrmActor* GetTarget() const noexcept { return m_target.Get(); }
    void SetLocalTarget(v3d_CFrmActor* target) noexcept { m_localTarget = target; }
    v3d_CFrmActor* GetLocalTarget() const noexcept { return m_localTarget.Get(); }
    void SetEnabled(bool enabled) noexcept { m_enabled = enabled; }
    bool IsEnabled() const noexcept { return m_enabled; }
    /// When set, a call without target is dropped without a report.
    void SetQuietNoTarget(bool quiet) noexcept { m_quiet = quiet; }
    bool IsQuietNoTarget() const noexcept { return m_quiet; }

    /// "no_target" with this delegate's name, the caller's info and the command; nothing when quiet.
    void ReportNoTarget(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) const;

    bool HasCmd(v3d_CFrmCmd cmd) override;
    void Action(float frameTime) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void GetChildNames(v3d_FrmLines& lines) override;
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override;

    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)

    /// The first step of a derived actor's `Serialize`: the actor base, the target and the local target
    /// as weak references, enabled, quiet, each with the delegate's name as info.
    void SerializeBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info);

private:
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilEye<v3d_CFrmActor> m_localTarget;
    bool m_enabled = true;
    bool m_quiet = false;
};
