/// The "bounce" actor: a bounce (frm/actor/bounce.h) under a name in the scope, so that any actor can
/// send a call to the name and have it come back to itself, under the bounce's name.
///
/// Configuration: "name" (required). The bounce holds nothing but its registration; it keeps its
/// state. What the sender does not understand, the sender reports.
#pragma once

#include "frm/actor/admin.h"
#include "frm/actor/bounce.h"

class v3d_CModCoreBounce final : public v3d_CFrmBounce {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

private:
    v3d_CFrmAdminEntry m_entry;
};
