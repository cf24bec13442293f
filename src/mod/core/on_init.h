/// The one-shot sender ("mod_core.oninit"): sends one `call` when it is set up, then asks its owner
/// to drop it.
///
///     type "mod_core.oninit"  param { target "door" cmd "open" }
///
/// It registers no name and holds nothing; whether or not the target was found (a missing one is
/// reported by the scope's look-up), set-up ends in state 3 (destroy).
#pragma once

#include "frm/actor/actor.h"

class v3d_CModCoreOnInit final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The actor base's state alone.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
};
