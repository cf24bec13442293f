/// One collision shape that physics chains are kept out of: a capsule between two bones or a thick
/// triangle over three, both attached to the skeleton. The skeleton's pose computation refreshes the
/// bones' world transforms before each physics step.
#pragma once

#include <vector>

#include "game/anim/bone_data.h"
#include "util/base/ptr.h"
#include "util/math/transl_quat.h"

enum class zt_PhysShape : int { Capsule = 0, Triangle = 1 };

class zt_CPhysicsCollData final : public v3d_CUtilPtrBase {
public:
    zt_CPhysicsCollData(zt_PhysShape type, float radius, std::vector<zt_CBoneData> bones)
        : transforms(bones.size(), v3d_CUtilTranslQuat<float>::Identity()),
          radius(radius),
          type(type),
          bones(std::move(bones)) {}

    /// The current world transform of each bone, one per bone.
    std::vector<v3d_CUtilTranslQuat<float>> transforms;
    float radius;
    zt_PhysShape type;
    /// Two for a capsule, three for a triangle (the rig reader refuses fewer).
    std::vector<zt_CBoneData> bones;
};
