/*
 * Forwards calls to a watched target and inspection to a watched local target. The call slots are
 * stamped out by one macro, so they share the same order of steps: the enabled check, taking hold
 * of the target, the report when there is none, and the call. Both targets are looked up afresh
 * for each call, so a replaced or dead one takes effect at once.
 */
#include "frm/actor/deleg.h"

#include <string_view>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"

namespace {

constexpr v3d_UtilMsgDef kNoTarget{
    "frm/actor/frm_deleg.no_target",
    "[0:]Actor has no delegation target to delegate command \"[2]\" received from \"[1]\". "};

// Text and chunk queries reach the target even while the delegate is disabled: they read what the
// target holds rather than tell it to act, and their callers rely on the answer.
constexpr bool PassesWhenDisabled(std::string_view slot) {
    // The texts must match the slots' spelling in the code, since the macro below passes `#slot`;
    // a renamed slot would silently stop passing.
    return slot == "strCall" || slot == "chunkCall";
}

}  // namespace

v3d_CFrmDeleg::v3d_CFrmDeleg() noexcept = default;

v3d_CFrmDeleg::~v3d_CFrmDeleg() = default;

void v3d_CFrmDeleg::ReportNoTarget(const v3d_CUtilStr& info, v3d_CFrmActor*, v3d_CFrmCmd cmd) const {
    if (m_quiet) return;
    ReportError(kNoTarget, GetName(), info, cmd.GetChars());
}

bool v3d_CFrmDeleg::HasCmd(v3d_CFrmCmd cmd) {
    // A disabled delegate claims no command, whatever its target knows.
    if (!m_enabled) return false;
    const v3d_CFrmActorHold target(m_target.Get());
    return target && target->HasCmd(cmd);
}

void v3d_CFrmDeleg::Action(float frameTime) {
    if (!m_enabled) return;
    const v3d_CFrmActorHold target(m_target.Get());
    if (target) target->Action(frameTime);
}

void v3d_CFrmDeleg::DumpInfo(v3d_FrmLines& lines) {
    // The enabled flag is not consulted here or in the next two methods, so inspection works on a
    // disabled delegate as well.
    const v3d_CFrmActorHold local(m_localTarget.Get());
    if (local) local->DumpInfo(lines);
}

void v3d_CFrmDeleg::GetChildNames(v3d_FrmLines& lines) {
    const v3d_CFrmActorHold local(m_localTarget.Get());
    if (local) local->GetChildNames(lines);
}

v3d_CFrmActor* v3d_CFrmDeleg::FindChild(const v3d_CUtilStr& name) {
    const v3d_CFrmActorHold local(m_localTarget.Get());
    // The hold ends on return, so the child comes back as a plain pointer that nothing here keeps
    // alive.
    return local ? local->FindChild(name) : nullptr;
}

// The name is copied before the call: the target may rename or release this delegate meanwhile.
#define V3D_FRM_DELEG_SLOT(slot, R, params, args, sig)              \
    R v3d_CFrmDeleg::slot(V3D_FRM_SLOT_PARAMS params) {             \
        if (!m_enabled && !PassesWhenDisabled(#slot)) {             \
            v3d_FrmUnused(info, sender V3D_FRM_EXPAND args);        \
            return v3d_FrmCallDefault<R>();                         \
        }                                                           \
        const v3d_CFrmActorHold target(m_target.Get());             \
        if (!target) {                                              \
            ReportNoTarget(info, sender, cmd);                      \
            return v3d_FrmCallDefault<R>();                         \
        }                                                           \
        const v3d_CUtilStr self = GetName();                        \
        return target->slot(self, sender, cmd V3D_FRM_EXPAND args); \
    }
// One method per slot. When disabled, `callInt` gives its default without a report, while
// `strCall` goes on to the target.
V3D_FRM_CALLS(V3D_FRM_DELEG_SLOT)
#undef V3D_FRM_DELEG_SLOT

void v3d_CFrmDeleg::SerializeBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    v3d_CFrmActor::SerializeBase(ctx, info);
    // The order of these values is the stored layout; changing it makes states written earlier
    // unreadable.
    v3d_CompSer(ctx, GetName(), m_target, m_localTarget, m_enabled, m_quiet);
}
