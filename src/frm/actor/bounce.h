/// The bounce: an actor that sends every call and command straight back to the actor that sent it,
/// under its own name.
///
/// Each of the 27 call slots calls the same slot of the sender, with the bounce's name as info, the
/// sender as sender and the same command and parameters, and answers the sender's answer. Without a
/// sender nothing is called and a value call answers the zero of its type. The bounce never looks at
/// the command and reports nothing itself; what the sender does not understand, the sender reports.
/// The sender is held counted for the length of the call. A bounce holds no state of its own: it is
/// not storable on its own, and a derived actor stores its bounce part with the actor's `SerializeBase`.
#pragma once

#include "frm/actor/actor.h"

class v3d_CFrmBounce : public v3d_CFrmActor {
public:
    v3d_CFrmBounce() noexcept;
    ~v3d_CFrmBounce() override;

    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)
};
