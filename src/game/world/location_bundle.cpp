#include "game/world/location_bundle.h"

bool LocationBundle_Load(v3d_CFrmEnv*, v3d_CEngState*, v3d_CFrmActor*, const v3d_CUtilStr&) {
    return false;
}

void LocationBundle_ReleaseBuffers() noexcept {}
