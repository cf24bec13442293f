/*
 * Generates one body per slot that turns the call round to its sender, which is held counted until
 * the answer is back. Sender and receiver are then the same actor.
 */
#include "frm/actor/bounce.h"

v3d_CFrmBounce::v3d_CFrmBounce() noexcept = default;

v3d_CFrmBounce::~v3d_CFrmBounce() = default;

// The name is copied before the call: the sender may rename or release this bounce meanwhile.
#define V3D_FRM_BOUNCE_SLOT(slot, R, params, args, sig)           \
    R v3d_CFrmBounce::slot(V3D_FRM_SLOT_PARAMS params) {          \
        v3d_FrmUnused(info);                                      \
        if (sender == nullptr) {                                  \
            v3d_FrmUnused(cmd V3D_FRM_EXPAND args);               \
            return v3d_FrmCallDefault<R>();                       \
        }                                                         \
        const v3d_CFrmActorHold back(sender);                     \
        const v3d_CUtilStr self = GetName();                      \
        return back->slot(self, sender, cmd V3D_FRM_EXPAND args); \
    }
// Value and command slots share the body, since C++ lets a void function return a void call.
V3D_FRM_CALLS(V3D_FRM_BOUNCE_SLOT)
#undef V3D_FRM_BOUNCE_SLOT
