/// The stages of an engine state as one set: what a server image reads while it shows the state and
/// what a client image joined to it answers from.
#pragma once

#include "eng/state/state_imp.h"
#include "eng/view/scene_stages.h"

/// Fills out with counted references to the state's stages; the distributor is the fan-out behind the
/// state's simulation, which every command reaches after the simulation took it.
void v3d_EngLinkGetStateStages(v3d_CEngImpState& state, v3d_CEngSceneStages& out);
