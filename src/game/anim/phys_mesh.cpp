/*
 * Simulates hanging bone chains as particles joined by distance constraints. Velocity is not
 * stored but implied by the gap between a particle's current and previous position, so whatever
 * moves a particle also decides whether it gains speed. A step sets the forces once, then
 * alternates integration with a relaxation that pins the roots, restores lengths, limits angles
 * and resolves collisions. Bone rotations are derived last, from the settled positions. Root
 * transforms, current and last, must be in place before a step.
 */
#include "game/anim/phys_mesh.h"

#include <algorithm>
#include <cmath>

#include "game/nav/segment_geometry.h"
#include "platform/random.h"
#include "util/math/quat_convert.h"

namespace anim {

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transform = v3d_CUtilTranslQuat<float>;
using Shapes = std::span<const v3d_CUtilPtr<zt_CPhysicsCollData>>;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kResetSteps = 60;
/// Bounds the sub-steps of one frame (ten seconds of simulation) so that the count stays an int.
constexpr float kMaxSubSteps = 600;
constexpr int kConstraintPasses = 5;
constexpr float kDragFactor = 3.0f;
constexpr float kVelocityFactor = 1.0f;
// Compared with a squared displacement after scaling by the squared step, so it stands for a speed
// of 0.02 units per second.
constexpr float kRestThreshold = 0.0004f;
constexpr float kContactFactor = 10.0f;
constexpr float kJumpDistance = 2.0f;
constexpr Vec3 kGravity{0, 0, -15};

}  // namespace

// The rotations are sized from the member, not the emptied parameter, so bones must be initialised
// first.
PhysChain::PhysChain(std::vector<zt_CBoneData> chainBones, float lastLength)
    : bones(std::move(chainBones)), rotations(bones.size(), Quat::Identity()), lastBoneLength(lastLength) {}

const Transform& PhysChain::EndOffset(int k) const {
    // The last bone has no successor and reuses its own offset: of three bones, k = 0, 1, 2 give
    // bones 1, 2, 2.
    const int next = k + 1 < GetBoneCount() ? k + 1 : k;
    return bones[next].rest;
}

bool PhysMesh::AddChain(const v3d_CUtilPtr<PhysChain>& chain) {
    const int n = chain->GetBoneCount();
    const int first = static_cast<int>(particles.size());
    // A chain of n bones needs n + 1 particles, since each bone spans two. Three bones in an empty
    // mesh take particles 0 to 3, and the next chain starts at 4. Refusing here, before any
    // change, leaves the mesh intact.
    if (n == 0 || first + n + 1 > kMaxParticles) return false;
    chains.push_back(chain);
    rootTransforms.push_back(Transform::Identity());
    lastRootTransforms.push_back(Transform::Identity());
    rootParticles.push_back(first);
    particles.resize(first + n + 1);
    for (int i = 0; i < n; ++i) {
        PhysConstraint c;
        c.a = static_cast<uint8_t>(first + i);
        c.b = static_cast<uint8_t>(first + i + 1);
        c.restLength = i + 1 < n ? chain->bones[i + 1].rest.t.GetLength() : chain->lastBoneLength;
        // The first segment hangs on the pinned root and is exempt from collision.
        c.collides = i != 0;
        c.windAtEnd = true;
        constraints.push_back(c);
    }
    return true;
}

int PhysMesh::ParticleOfBone(int skeletonIndex) const {
    for (size_t c = 0; c < chains.size(); ++c) {
        const auto& bones = chains[c]->bones;
        for (size_t k = 0; k < bones.size(); ++k) {
            // The answer is the particle at the bone's far end, hence the extra one; a root
            // particle is never returned.
            if (bones[k].index == skeletonIndex) return rootParticles[c] + static_cast<int>(k) + 1;
        }
    }
    return -1;
}

bool PhysMesh::AddLink(int skeletonIndex1, int skeletonIndex2, float length) {
    const int a = ParticleOfBone(skeletonIndex1);
    const int b = ParticleOfBone(skeletonIndex2);
    if (a < 0 || b < 0) return false;
    PhysConstraint c;
    c.a = static_cast<uint8_t>(a);
    c.b = static_cast<uint8_t>(b);
    c.restLength = length;
    c.collides = true;
    // One such link makes ApplyForces split the wind between both ends of every constraint.
    c.windAtEnd = false;
    constraints.push_back(c);
    return true;
}

void PhysMesh::Step(Shapes shapes, float dt, const Vec3& wind) {
    if (chains.empty() || !InputsFinite(dt)) return;
    const Vec3 usableWind = wind.IsFinite() ? wind : Vec3{};
    // Only the first chain's root is measured, but a jump resets all chains.
    const float jump = (rootTransforms[0].t - lastRootTransforms[0].t).GetLength();
    if (jump > kJumpDistance || resetCounter > 0) {
        Reset();
        RunSubSteps(shapes, kResetSteps, usableWind);
        --resetCounter;
    } else if (dt != 0) {
        float count = std::floor(dt / kStep);
        // At least one step runs, and the remainder is dropped: 0.04 s gives 2 steps, 0.01 s gives
        // 1. The cap has to apply before the cast to int.
        if (!(count >= 1)) count = 1;
        RunSubSteps(shapes, static_cast<int>(std::min(count, kMaxSubSteps)), usableWind);
    } else {
        ApplyForces(usableWind);
        // With a zero step the speed limit is zero too, so particles stay put and lose their
        // implied velocity; the relaxation then carries them along with the roots.
        Integrate(0);
        Relax(shapes, 1);
    }
}

bool PhysMesh::InputsFinite(float dt) const {
    if (!v3d_UtilIsFinite(dt)) return false;
    for (size_t c = 0; c < chains.size(); ++c) {
        if (!rootTransforms[c].IsFinite() || !lastRootTransforms[c].IsFinite()) return false;
    }
    return true;
}

void PhysMesh::Reset() {
    for (size_t c = 0; c < chains.size(); ++c) {
        const PhysChain& chain = *chains[c];
        // With both transforms equal, the roots stand still during the settling steps that follow.
        lastRootTransforms[c] = rootTransforms[c];
        Transform t = rootTransforms[c];
        PhysParticle& root = particles[rootParticles[c]];
        root.position = root.previous = t.t;
        for (int k = 0; k < chain.GetBoneCount(); ++k) {
            t = t.Concat(chain.EndOffset(k));
            PhysParticle& end = particles[rootParticles[c] + k + 1];
            end.position = end.previous = t.t;
        }
        std::fill(chains[c]->rotations.begin(), chains[c]->rotations.end(), Quat::Identity());
    }
}

void PhysMesh::RunSubSteps(Shapes shapes, int count, const Vec3& wind) {
    ApplyForces(wind);
    for (int i = 0; i < count; ++i) {
        Integrate(kStep);
        // The fraction moves the roots evenly over the frame: four steps use 0.25, 0.5, 0.75 and
        // 1.
        Relax(shapes, static_cast<float>(i + 1) / static_cast<float>(count));
    }
}

void PhysMesh::ApplyForces(const Vec3& wind) {
    for (PhysParticle& p : particles) p.acceleration = kGravity;
    // A massless mesh has no share per particle to divide by: it feels no wind.
    if (wind.IsZero() || mass == 0) return;
    const bool shared =
        std::any_of(constraints.begin(), constraints.end(), [](const PhysConstraint& c) { return !c.windAtEnd; });
    // The inverse of one particle's share of the mass.
    const float perParticle = static_cast<float>(particles.size()) / mass;
    for (const PhysConstraint& c : constraints) {
        const Vec3 d = particles[c.a].position - particles[c.b].position;
        // A draw of 0 gives 0.1 of the wind, a draw of 32767 gives 0.2.
        const float gust = (static_cast<float>(platform::NextRandom()) * 3.05185e-05f + 1.0f) * 0.1f;
        const Vec3 w = wind * gust;
        const Vec3 f = w * ((1 - std::fabs(w.Dot(d))) * perParticle);
        if (c.windAtEnd && !shared) {
            particles[c.b].acceleration += f;
        } else {
            particles[c.a].acceleration += f * 0.5f;
            particles[c.b].acceleration += f * 0.5f;
        }
    }
}

void PhysMesh::Integrate(float h) {
    const float damping = std::max(0.0f, 1 - drag * kDragFactor * h);
    const float largest = maxVelocity * kVelocityFactor * h;
    const float restLimit = kRestThreshold * h * h;
    for (PhysParticle& p : particles) {
        float k = damping;
        if (p.contact != 0) {
            // Contact depth from the last relaxation acts as friction for one step: 0.05 halves
            // the movement, 0.1 or more stops it.
            k = std::max(0.0f, (1 - p.contact * kContactFactor) * damping);
            p.contact = 0;
        }
        Vec3 v = p.position - p.previous;
        const float speed2 = v.GetSquaredLength();
        if (speed2 > largest * largest) v = v * (largest / std::sqrt(speed2));
        if (v.GetSquaredLength() < restLimit) v = {};
        p.previous = p.position;
        p.position += (p.acceleration * (h * h) + v) * k;
    }
}

void PhysMesh::Relax(Shapes shapes, float f) {
    // The order matters. SatisfyDistances moves both ends of a segment, roots included, so the
    // roots are pinned again after it. The final pass moves only the second end, which is never a
    // root, and so keeps the pins. Rotations come last because they read the finished positions.
    PinRoots(f);
    SatisfyDistances();
    LimitAngles();
    Collide(shapes);
    PinRoots(f);
    SatisfyDistances();
    PinRoots(f);
    FinalDistancePass();
    UpdateRotations();
}

void PhysMesh::PinRoots(float f) {
    for (size_t c = 0; c < chains.size(); ++c) {
        const Vec3& from = lastRootTransforms[c].t;
        particles[rootParticles[c]].position = from + (rootTransforms[c].t - from) * f;
    }
}

void PhysMesh::SatisfyDistances() {
    for (int pass = 0; pass < kConstraintPasses; ++pass) {
        for (const PhysConstraint& c : constraints) {
            Vec3& a = particles[c.a].position;
            Vec3& b = particles[c.b].position;
            const Vec3 d = b - a;
            const float len = d.GetLength();
            if (!(len > 0)) continue;
            // Each end takes half the error: length 1.5 against a rest length of 1 moves both by
            // 0.25.
            const float share = (len - c.restLength) / (2 * len);
            a += d * share;
            b -= d * share;
        }
    }
}

void PhysMesh::FinalDistancePass() {
    for (const PhysConstraint& c : constraints) {
        const Vec3& a = particles[c.a].position;
        Vec3& b = particles[c.b].position;
        const Vec3 d = b - a;
        const float len = d.GetLength();
        if (!(len > 0)) continue;
        // Here the second end takes the whole error. Chain constraints run from root to tip, so
        // each starts from an end already corrected.
        b -= d * ((len - c.restLength) / len);
    }
}

void PhysMesh::LimitAngles() {
    for (size_t c = 0; c < chains.size(); ++c) {
        const PhysChain& chain = *chains[c];
        const int first = rootParticles[c];
        for (int k = 0; k < chain.GetBoneCount(); ++k) {
            const float limit = chain.bones[k].maxRotation;
            // A limit of zero or nearly zero means the bone is free.
            if (!(limit > 1e-6f)) continue;
            const Vec3& start = particles[first + k].position;
            PhysParticle& end = particles[first + k + 1];
            const Vec3 seg = end.position - start;
            // Measured against the segment before, already limited in this pass; the first bone
            // uses its rest direction under the root.
            const Vec3 ref = k > 0 ? start - particles[first + k - 1].position
                                   : rootTransforms[c].Concat(chain.EndOffset(0)).t - rootTransforms[c].t;
            const float segLength = seg.GetLength();
            const float refLength = ref.GetLength();
            if (!(segLength > 0) || !(refLength > 0)) continue;
            const float cosine = ref.Dot(seg) / (refLength * segLength);
            if (!(cosine >= -1 && cosine <= 1)) continue;
            if (!(std::acos(cosine) > limit)) continue;
            const Vec3 axis = ref.Cross(seg);
            if (!(axis.GetSquaredLength() > 0)) continue;
            // Swings the reference by exactly the limit towards the segment, keeping the segment's
            // length.
            const Vec3 turned = Quat::FromAxisAngle(axis, limit).RotateVector(ref * (segLength / refLength));
            const Vec3 offset = start + turned - end.position;
            if (!offset.IsFinite()) continue;
            end.position += offset;
            // Moving the previous position as well keeps the correction from turning into
            // velocity.
            end.previous += offset;
        }
    }
}

void PhysMesh::Collide(Shapes shapes) {
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const zt_CPhysicsCollData& shape = **it;
        const float reach = shape.radius + radius;
        if (shape.type == zt_PhysShape::Capsule && shape.transforms.size() >= 2) {
            CollideCapsule(shape, reach);
        } else if (shape.type == zt_PhysShape::Triangle && shape.transforms.size() >= 3) {
            CollideTriangle(shape, reach);
        }
    }
}

// `v` must run from the shape to the segment, as both ends move along it. With reach 0.3 and
// distance 0.2 they shift by 0.1, and that depth is added to contact for the next Integrate. At
// distance zero there is no direction to push in.
void PhysMesh::PushApart(PhysConstraint& c, const Vec3& v, float reach) {
    const float dist = v.GetLength();
    if (!(dist < reach) || !(dist > 0)) return;
    const Vec3 offset = v * ((reach - dist) / dist);
    for (PhysParticle* p : {&particles[c.a], &particles[c.b]}) {
        p->position += offset;
        p->previous += offset;
        p->contact += reach - dist;
    }
}

void PhysMesh::CollideCapsule(const zt_CPhysicsCollData& shape, float reach) {
    const Vec3& p0 = shape.transforms[0].t;
    const Vec3& p1 = shape.transforms[1].t;
    for (PhysConstraint& c : constraints) {
        if (!c.collides) continue;
        PushApart(c, nav::SegmentSegmentClosest(p0, p1, particles[c.a].position, particles[c.b].position), reach);
    }
}

void PhysMesh::CollideTriangle(const zt_CPhysicsCollData& shape, float reach) {
    const Vec3 p[3] = {shape.transforms[0].t, shape.transforms[1].t, shape.transforms[2].t};
    // The corner order decides which way the normal points. A triangle without area has a zero
    // normal and pushes nothing.
    const Vec3 n = (p[1] - p[0]).Cross(p[2] - p[1]);
    const float nLength = n.GetLength();
    for (PhysConstraint& c : constraints) {
        if (!c.collides) continue;
        for (int e = 0; e < 3; ++e) {
            const Vec3 v =
                nav::SegmentSegmentClosest(p[e], p[(e + 1) % 3], particles[c.a].position, particles[c.b].position);
            const float dist = v.GetLength();
            // An edge pushes only against the normal; the face test below handles pushes along it.
            if (dist < reach && dist > 0 && n.Dot(v * ((reach - dist) / dist)) < 0) PushApart(c, v, reach);
        }
        if (!(nLength > 0)) continue;
        // The face is raised by the reach, so an end counts as too deep once it is below the
        // raised plane. Each end is lifted by its own depth: -0.05 and 0.2 move only the first.
        const Vec3 lift = n * (reach / nLength);
        float qa = 0;
        float qb = 0;
        if (!nav::SegmentTriangleStraddle(particles[c.a].position, particles[c.b].position, p[0] + lift, p[1] + lift,
                                          p[2] + lift, qa, qb)) {
            continue;
        }
        for (auto [particle, q] : {std::pair{&particles[c.a], qa}, std::pair{&particles[c.b], qb}}) {
            if (!(q < 0)) continue;
            const Vec3 push = n * (-q / nLength);
            particle->position += push;
            particle->previous += push;
            particle->contact += -q;
        }
    }
}

void PhysMesh::UpdateRotations() {
    for (size_t c = 0; c < chains.size(); ++c) {
        PhysChain& chain = *chains[c];
        const Quat& r = rootTransforms[c].q;
        // The root's x axis in world space, the first column of its rotation matrix. It fixes each
        // bone's spin about its own length.
        const Vec3 ref = nav::NormalisedOrZero(
            {r.w * r.w + r.x * r.x - r.y * r.y - r.z * r.z, 2 * (r.x * r.y + r.w * r.z), 2 * (r.x * r.z - r.w * r.y)});
        const int first = rootParticles[c];
        for (int k = 0; k < chain.GetBoneCount(); ++k) {
            const Vec3 dir = nav::NormalisedOrZero(particles[first + k + 1].position - particles[first + k].position);
            const Vec3 perp = nav::NormalisedOrZero(ref - dir * ref.Dot(dir));
            // A segment without length, or one parallel to the reference, defines no frame, so the
            // bone keeps its last rotation.
            if (dir.IsZero() || perp.IsZero()) continue;
            const Quat q = v3d_UtilQuatFromMat3x3(v3d_CUtilMat3x3<float>::FromColumns(perp, dir.Cross(perp), dir));
            if (q.IsZero() || !q.IsFinite()) continue;
            chain.rotations[k] = q.GetNormalized();
        }
    }
}

}  // namespace anim
