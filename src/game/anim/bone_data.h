/// One bone of a rig definition (an IK chain, a physics chain or a collision shape), as the rig
/// reader found it in the skeleton: the name it was given, where it sits, and its rest pose.
#pragma once

#include "util/base/str.h"
#include "util/math/transl_quat.h"

/// The limb and foot kinds that IK data name. A rig defines only the four limb chains; the feet
/// serve the animation IK records.
enum class zt_IKChain : int { RightLeg = 0, RightFoot = 1, LeftLeg = 2, LeftFoot = 3, RightArm = 4, LeftArm = 5 };

struct zt_CBoneData {
    v3d_CUtilStr name;
    /// Index in the skeleton; -1 when the name is not one of its bones.
    int index = -1;
    /// Relative to the parent bone; the identity for a bone that was not found.
    v3d_CUtilTranslQuat<float> rest = v3d_CUtilTranslQuat<float>::Identity();
    /// Largest turn of a physics bone away from its reference direction, radians; 0 is unlimited.
    float maxRotation = 0;
};
