/// Simulated bone chains (hair, cloth strips, chains): strings of point masses that hang from a root
/// which the animated skeleton moves, stepped together as one mesh. The simulation is position-based:
/// fixed sub-steps of 1/60 s, gravity and gusting wind once per frame, distance constraints, per-bone
/// angle limits, and collision against the skeleton's capsules and triangles.
///
/// A mesh is built by the rig reader (chains, then links), owned by its skeleton, and stepped by the
/// skeleton's pose computation once per frame after it has set each chain's root transform; afterwards
/// each chain's rotations hold the new bone rotations. All storage is sized when chains and links are
/// added: a step allocates nothing.
///
/// Degenerate geometry (particles at one place, a segment meeting a shape's axis, a bone along the
/// root's x axis) applies no correction, and a bone without a usable direction keeps its previous
/// rotation. A step whose root transforms or time are not finite is skipped, so the chain keeps its
/// previous pose.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/anim/bone_data.h"
#include "game/anim/phys_collision.h"
#include "util/base/ptr.h"
#include "util/math/transl_quat.h"

namespace anim {

struct PhysParticle {
    v3d_CUtilVec3<float> position;
    v3d_CUtilVec3<float> previous;
    v3d_CUtilVec3<float> acceleration;
    /// Penetration collected since the last integration; it damps the particle's next move.
    float contact = 0;
};

struct PhysConstraint {
    uint8_t a = 255;
    uint8_t b = 255;
    float restLength = 0;
    bool collides = true;
    /// Wind acts on particle b alone; one constraint without it makes every constraint share its
    /// wind between both particles.
    bool windAtEnd = true;
};

/// One chain of bones from root to tip.
class PhysChain final : public v3d_CUtilPtrBase {
public:
    PhysChain(std::vector<zt_CBoneData> bones, float lastBoneLength);

    int GetBoneCount() const { return static_cast<int>(bones.size()); }
    /// The rest transform that leads from bone k's origin to its end: the next bone's, or for the last
    /// bone its own.
    const v3d_CUtilTranslQuat<float>& EndOffset(int k) const;

    std::vector<zt_CBoneData> bones;
    /// One per bone, relative to the world; the identity until the first step.
    std::vector<v3d_CUtilQuat<float>> rotations;
    float lastBoneLength;
};

class PhysMesh final : public v3d_CUtilPtrBase {
public:
    /// The most particles a mesh can index.
    static constexpr int kMaxParticles = 256;

    /// Appends the chain with its n + 1 particles and n constraints. False, changing nothing, when the
    /// chain has no bones or would take the mesh past `kMaxParticles`.
    bool AddChain(const v3d_CUtilPtr<PhysChain>& chain);
    /// The particle at the end of the chain bone with this skeleton index, searching the chains in
    /// order; -1 when no chain has that bone.
    int ParticleOfBone(int skeletonIndex) const;
    /// A constraint between the end particles of two bones; false when either bone has none.
    bool AddLink(int skeletonIndex1, int skeletonIndex2, float length);

    /// Advances the mesh by the frame time `dt` (seconds) under `wind`, kept out of `shapes`.
    void Step(std::span<const v3d_CUtilPtr<zt_CPhysicsCollData>> shapes, float dt, const v3d_CUtilVec3<float>& wind);

    float radius = 0;
    float mass = 1;
    float drag = 0;
    /// Read from the rig and kept; the simulation does not use it.
    float compress = 0;
    float maxVelocity = 6;
    /// While above 0, each step re-initialises the particles along the rest pose and settles them.
    int resetCounter = 3;

    std::vector<v3d_CUtilPtr<PhysChain>> chains;
    /// Set by the caller before each step, one per chain: the world transform of the chain's first bone.
    std::vector<v3d_CUtilTranslQuat<float>> rootTransforms;
    std::vector<v3d_CUtilTranslQuat<float>> lastRootTransforms;
    std::vector<PhysParticle> particles;
    std::vector<PhysConstraint> constraints;
    std::vector<int> rootParticles;

private:
    bool InputsFinite(float dt) const;
    void Reset();
    void RunSubSteps(std::span<const v3d_CUtilPtr<zt_CPhysicsCollData>> shapes, int count,
                     const v3d_CUtilVec3<float>& wind);
    void ApplyForces(const v3d_CUtilVec3<float>& wind);
    void Integrate(float h);
    void Relax(std::span<const v3d_CUtilPtr<zt_CPhysicsCollData>> shapes, float f);
    void PinRoots(float f);
    void SatisfyDistances();
    void FinalDistancePass();
    void LimitAngles();
    void Collide(std::span<const v3d_CUtilPtr<zt_CPhysicsCollData>> shapes);
    void CollideCapsule(const zt_CPhysicsCollData& shape, float reach);
    void CollideTriangle(const zt_CPhysicsCollData& shape, float reach);
    void PushApart(PhysConstraint& c, const v3d_CUtilVec3<float>& v, float reach);
    void UpdateRotations();
};

}  // namespace anim
