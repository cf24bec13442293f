/*
 * Runs the chain simulation frame by frame and checks the resulting particles and bone rotations.
 * Chain builds straight test chains, and Rig owns a mesh with one such chain, feeds it root
 * transforms and steps it. Most tests settle the chain first, then disturb it with a moving root,
 * a collider, wind or bad numbers. Since a chain starts in its rest pose, a test that needs it
 * hanging has to settle it beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/anim/phys_mesh.h"
#include "platform/random.h"

using anim::PhysChain;

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transform = v3d_CUtilTranslQuat<float>;
using Shapes = std::vector<v3d_CUtilPtr<zt_CPhysicsCollData>>;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

/// A chain of `count` bones of 0.1 along +z, skeleton indices from 10, whose root is turned so that
/// its rest pose points along +x: from rest it has to swing down.
v3d_CUtilPtr<PhysChain> Chain(int count, float maxRotation = 0, int firstIndex = 10) {
    std::vector<zt_CBoneData> bones;
    for (int i = 0; i < count; ++i) {
        zt_CBoneData bone;
        bone.index = firstIndex + i;
        bone.rest = {{0, 0, 0.1f}, Quat::Identity()};
        bone.maxRotation = maxRotation;
        bones.push_back(bone);
    }
    return new PhysChain(bones, 0.1f);
}

const Quat kSideways = Quat::FromAxisAngle({0, 1, 0}, kPi / 2);

struct Rig {
    v3d_CUtilPtr<anim::PhysMesh> mesh = new anim::PhysMesh;
    Shapes shapes;

    explicit Rig(v3d_CUtilPtr<PhysChain> chain) {
        mesh->drag = 1.0f;
        EXPECT_TRUE(mesh->AddChain(chain));
    }
    void StepAt(const Transform& root, float dt = kFrame, Vec3 wind = {}) {
        // The old root has to be saved before the new one overwrites it. In the other order both
        // would be equal and the step would see a root that never moved.
        mesh->lastRootTransforms[0] = mesh->rootTransforms[0];
        mesh->rootTransforms[0] = root;
        mesh->Step(shapes, dt, wind);
    }
    void Settle(const Transform& root, int frames = 120) {
        for (int i = 0; i < frames; ++i) StepAt(root);
    }
    const Vec3& At(int particle) const { return mesh->particles[particle].position; }
    // A chain of n bones has n + 1 particles from root to tip, and the rig holds a single chain,
    // so the last particle is the tip.
    int Tip() const { return static_cast<int>(mesh->particles.size()) - 1; }
};

TEST(PhysMeshTest, ChainHangsUnderGravityAtItsLengths) {
    Rig rig(Chain(4));
    const Transform root{{0, 0, 2}, kSideways};
    rig.Settle(root);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(rig.At(k).x, 0, 0.01f) << k;
        EXPECT_NEAR(rig.At(k).y, 0, 1e-5f) << k;
        EXPECT_NEAR(rig.At(k).z, 2 - 0.1f * k, 0.01f) << k;
        // The lengths are held a hundred times tighter than the positions above: a little leftover
        // swing is acceptable, stretch is not.
        EXPECT_NEAR((rig.At(k) - rig.At(k - 1)).GetLength(), 0.1f, 1e-4f) << k;
    }
    // The bone rotations follow the particles: each bone's z axis points down the chain.
    for (const Quat& q : rig.mesh->chains[0]->rotations) {
        EXPECT_NEAR(q.RotateVector({0, 0, 1}).z, -1, 0.01f);
    }
}

TEST(PhysMeshTest, ChainTrailsWhenTheBodyTurns) {
    Rig rig(Chain(4));
    auto shoulder = [](float angle) {
        return Transform{{0.3f * std::cos(angle), 0.3f * std::sin(angle), 2}, kSideways};
    };
    rig.Settle(shoulder(0));
    float angle = 0;
    // Twenty steps of 0.05 carry the root 1 rad around a circle of radius 0.3. Only its position
    // turns; the orientation stays the same, so the lag comes from the chain's own motion.
    for (int i = 0; i < 20; ++i) rig.StepAt(shoulder(angle += 0.05f));
    const float rootAngle = std::atan2(rig.At(0).y, rig.At(0).x);
    const float tipAngle = std::atan2(rig.At(rig.Tip()).y, rig.At(rig.Tip()).x);
    EXPECT_NEAR(rootAngle, angle, 1e-4f);
    EXPECT_LT(tipAngle, rootAngle - 0.05f);
}

TEST(PhysMeshTest, ChainStaysOutsideACapsule) {
    // A bar across the chain's way down, 0.15 below the root.
    for (bool withCapsule : {false, true}) {
        Rig rig(Chain(4));
        if (withCapsule) {
            std::vector<zt_CBoneData> ends(2);
            auto capsule =
                v3d_CUtilPtr<zt_CPhysicsCollData>(new zt_CPhysicsCollData(zt_PhysShape::Capsule, 0.05f, ends));
            capsule->transforms = {Transform{{0.03f, -1, 1.85f}, Quat::Identity()},
                                   Transform{{0.03f, 1, 1.85f}, Quat::Identity()}};
            rig.shapes.push_back(capsule);
        }
        rig.Settle({{0, 0, 2}, kSideways});
        float nearest = 1e9f;
        for (const anim::PhysConstraint& c : rig.mesh->constraints) {
            if (!c.collides) continue;
            const Vec3 a = rig.At(c.a);
            const Vec3 b = rig.At(c.b);
            // Both particles of a link can be outside while the link between them cuts through, so
            // points along it are sampled, about 0.001 apart. The bar runs along y, so the
            // distance to its axis needs only x and z.
            for (int s = 0; s <= 100; ++s) {
                const Vec3 p = a + (b - a) * (s / 100.0f);
                nearest = std::min(nearest, std::hypot(p.x - 0.03f, p.z - 1.85f));
            }
        }
        if (withCapsule) {
            // Allows the links to sink 0.005 into the capsule's radius of 0.05.
            EXPECT_GT(nearest, 0.045f);
        } else {
            EXPECT_LT(nearest, 0.04f) << "the bar must be in the chain's way";
        }
    }
}

TEST(PhysMeshTest, JumpOfTheRootResetsTheChainInsteadOfDraggingIt) {
    const struct {
        float jump;
        // The jump that triggers a reset lies between 1.9 and 2.5 in one frame. Below it the chain
        // is dragged along, its tip trailing more than 0.1 behind the root.
        bool resets;
    } cases[] = {{2.5f, true}, {1.9f, false}};
    for (const auto& c : cases) {
        Rig rig(Chain(4));
        rig.Settle({{0, 0, 2}, kSideways});
        rig.StepAt({{c.jump, 0, 2}, kSideways});
        const Vec3 tip = rig.At(rig.Tip());
        if (c.resets) {
            // Started afresh from the rest pose, which points along +x, and settled for a second.
            EXPECT_GT(tip.x, c.jump);
            EXPECT_LT(tip.z, 1.75f);
        } else {
            EXPECT_LT(tip.x, c.jump - 0.1f) << tip.x << " " << tip.z;
        }
    }
}

TEST(PhysMeshTest, NonFiniteInputsKeepThePreviousPose) {
    const float nan = std::nanf("");
    const Transform bad[] = {{{nan, 0, 2}, kSideways}, {{0, 0, 2}, {0, nan, 0, 1}}};
    for (const Transform& root : bad) {
        Rig rig(Chain(3));
        rig.Settle({{0, 0, 2}, kSideways});
        const std::vector<anim::PhysParticle> before = rig.mesh->particles;
        const std::vector<Quat> rotations = rig.mesh->chains[0]->rotations;
        // Set directly instead of through StepAt, so the bad root never becomes the last root. The
        // good one is restored below, before Settle copies it there, and so the second Step has
        // only its time step as bad input.
        rig.mesh->rootTransforms[0] = root;
        rig.mesh->Step(rig.shapes, kFrame, {});
        rig.mesh->rootTransforms[0] = {{0, 0, 2}, kSideways};
        rig.mesh->Step(rig.shapes, std::nanf(""), {});
        // Exact equality, because a rejected step must change nothing at all. NaN compares unequal
        // to itself, so a poisoned position fails here too.
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(rig.At(static_cast<int>(i)), before[i].position);
        EXPECT_EQ(rig.mesh->chains[0]->rotations, rotations);
        // One good frame afterwards shows that no NaN stayed behind in state the comparisons do
        // not cover.
        rig.Settle({{0, 0, 2}, kSideways}, 1);
        EXPECT_TRUE(rig.At(rig.Tip()).IsFinite());
    }
}

TEST(PhysMeshTest, DegenerateGeometryStaysFinite) {
    // Bones of length 0 put every particle at one place; a one-bone chain limits its angle against its
    // own rest offset; a root turned so that its x axis runs along the chain gives no bone frame.
    std::vector<zt_CBoneData> flat(3);
    for (zt_CBoneData& b : flat) b.rest = Transform::Identity();
    Rig zero(new PhysChain(flat, 0));
    zero.Settle({{0, 0, 1}, Quat::Identity()}, 5);
    Rig single(Chain(1, 0.5f));
    single.Settle({{0, 0, 1}, kSideways}, 60);
    // This turn points the root's x axis straight up, so the chain lines up with it once it hangs
    // down.
    Rig alongX(Chain(2));
    alongX.Settle({{0, 0, 1}, Quat::FromAxisAngle({0, 1, 0}, -kPi / 2)}, 60);
    for (const Rig* rig : {&zero, &single, &alongX}) {
        for (const anim::PhysParticle& p : rig->mesh->particles) EXPECT_TRUE(p.position.IsFinite());
        for (const Quat& q : rig->mesh->chains[0]->rotations) EXPECT_TRUE(q.IsFinite());
    }
    // The one-bone chain's rest points along +x; it may droop only 0.5 rad below that.
    const Vec3 bone = single.At(1) - single.At(0);
    // Gravity alone would pull the bone to π/2, so an angle of 0.5 shows the limit holding it.
    EXPECT_NEAR(std::atan2(-bone.z, bone.x), 0.5f, 0.02f);
}

TEST(PhysMeshTest, WindDrawsOneGustPerConstraintAndFrame) {
    const struct {
        const char* what;
        Vec3 wind;
        float mass;
        float dt;
        int draws;
    } cases[] = {
        {"three sub-steps, one set of forces", {1, 0, 0}, 1, 0.05f, 4},
        {"one sub-step", {1, 0, 0}, 1, 0.01f, 4},
        {"no wind", {}, 1, 0.05f, 0},
        {"massless mesh", {1, 0, 0}, 0, 0.05f, 0},
    };
    for (const auto& c : cases) {
        Rig rig(Chain(4));
        rig.mesh->mass = c.mass;
        rig.Settle({{0, 0, 2}, kSideways}, 3);
        // Seeded right before the measured frame, so the position in the shared random stream
        // tells how many values that frame drew. After four draws the next value must be the fifth
        // of an independent generator with the same seed. Four bones give four constraints, and
        // the count must not grow with the sub-steps.
        platform::SeedRandom(99);
        rig.StepAt({{0, 0, 2}, kSideways}, c.dt, c.wind);
        platform::Random expected(99);
        for (int i = 0; i < c.draws; ++i) expected.Next();
        EXPECT_EQ(platform::NextRandom(), expected.Next()) << c.what;
    }
}

TEST(PhysMeshTest, WindBlowsTheChainDownwind) {
    Rig rig(Chain(4));
    rig.Settle({{0, 0, 2}, kSideways});
    for (int i = 0; i < 120; ++i) rig.StepAt({{0, 0, 2}, kSideways}, kFrame, {0, 30, 0});
    // Without wind the settled chain stays within 1e-5 of y = 0, so this offset is the wind's
    // doing.
    EXPECT_GT(rig.At(rig.Tip()).y, 0.05f);
}

TEST(PhysMeshTest, ParticlesAndLinksOfBones) {
    anim::PhysMesh mesh;
    ASSERT_TRUE(mesh.AddChain(Chain(2, 0, 10)));
    ASSERT_TRUE(mesh.AddChain(Chain(3, 0, 20)));
    EXPECT_EQ(mesh.particles.size(), 7u);
    EXPECT_EQ(mesh.ParticleOfBone(11), 2);
    // The first chain takes particles 0 to 2 and the second 3 to 6, its root being 3. A bone maps
    // to the particle at its far end, so bone 20 gives 4.
    EXPECT_EQ(mesh.ParticleOfBone(20), 4);
    EXPECT_EQ(mesh.ParticleOfBone(99), -1);
    EXPECT_TRUE(mesh.AddLink(11, 22, 0.3f));
    EXPECT_FALSE(mesh.AddLink(11, 99, 0.3f));
    // Two and three bone constraints plus the one accepted link; the refused link adds nothing.
    EXPECT_EQ(mesh.constraints.size(), 6u);
    EXPECT_FALSE(mesh.constraints.front().collides);
    EXPECT_FALSE(mesh.constraints.back().windAtEnd);
    // 8-bit particle indices: a chain that would pass 256 particles is refused whole.
    EXPECT_FALSE(mesh.AddChain(Chain(250)));
    EXPECT_FALSE(mesh.AddChain(new PhysChain({}, 0.1f)));
    EXPECT_EQ(mesh.particles.size(), 7u);
    EXPECT_TRUE(mesh.AddChain(Chain(248)));
    EXPECT_EQ(mesh.particles.size(), 256u);
}

}  // namespace
