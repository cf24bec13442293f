/// The game's bone skeleton: the engine's standard skeleton (names, parents and rest transforms) with
/// a rig over it: up to four limb IK chains, physics meshes of simulated chains, and the collision
/// shapes those chains are kept out of. Read from two files (alt_bone_skel_read.h), posed once per
/// frame (alt_bone_skel_pose.h).
///
/// One record per loaded skeleton file, counted and shared by every generator of that file; a reload
/// replaces it, so chains, meshes and shapes start afresh. The pose cache and the physics state live
/// here too, which is why every user of one generator name sees one pose per frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/anim/ik_chain.h"
#include "game/anim/phys_collision.h"
#include "game/anim/phys_mesh.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"

class zt_CAlteredBoneSkelData final : public v3d_CUtilPtrBase {
public:
    using Transform = v3d_CUtilTranslQuat<float>;
    /// One override of a bone's animated transform: an IK result or a physics placement.
    struct Override {
        int bone = 0;
        Transform transform;
    };

    int GetBoneCount() const { return static_cast<int>(boneNames.size()); }
    /// The first bone of that name, -1 when there is none.
    int FindBone(const v3d_CUtilStr& boneName) const;
    /// The chain of that kind, null when the rig defines none.
    zt_CIKChainData* GetChain(zt_IKChain type) const { return ikChains[static_cast<int>(type)].Get(); }

    v3d_CUtilStr name;
    std::vector<v3d_CUtilStr> boneNames;
    /// One per bone (the reader pads short arrays with roots and identities).
    std::vector<int> parents;
    std::vector<Transform> restTransforms;

    std::array<v3d_CUtilPtr<zt_CIKChainData>, 6> ikChains;
    std::vector<v3d_CUtilPtr<anim::PhysMesh>> meshes;
    std::vector<v3d_CUtilPtr<zt_CPhysicsCollData>> collisions;

    /// The pose of the last computation and the frame it was made in (none yet: no frame).
    std::vector<Transform> result;
    bool hasFrame = false;
    std::uint32_t frame = 0;
    /// Scratch of one computation, sized at load so that posing allocates nothing.
    std::vector<Override> ikOverrides;
    std::vector<Override> physicsResults;
    std::vector<Transform> worldScratch;
};
