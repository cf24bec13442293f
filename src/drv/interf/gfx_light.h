/// One light as the renderer hands it to `SetLights`: a plain value in the camera frame, copied by the
/// driver during the call. Lights are collected ordered by weight, greatest first, so a driver with fewer
/// lights than offered keeps the strongest.
#pragma once

#include "util/math/vec.h"

struct v3d_CDrvGfxLight {
    /// Camera frame, in world units.
    v3d_CUtilVec3<float> position;
    /// Linear colour times intensity; components may exceed 1.
    v3d_CUtilVec3<float> colour;
    /// Distance in world units beyond which the light adds nothing; 0 or less: unlimited.
    float range = 0;
    /// Ordering key of collection; the driver ignores it.
    float weight = 0;
    /// Camera frame, unit length, the way the light shines; zero for a point light.
    v3d_CUtilVec3<float> direction;
    /// Full opening angle in radians of a spot light; 0 or less: no cone.
    float cone = 0;
};
