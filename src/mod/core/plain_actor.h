/// The plain actor ("mod_core.actor"): an actor without commands or configuration whose state can be
/// stored.
///
/// It registers no name and reads nothing from its chunk, so it reports no field as unknown; every
/// call ends in the actor base's "does not understand" report. Stored state is the actor base's alone.
#pragma once

#include "frm/actor/actor.h"

class v3d_CModCoreActor final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
};
