// What the game skeleton costs per frame. A limb solve and a physics chain step allocate nothing: the
// solver is a fixed run of products and the meshes are sized when their rig is read. The skeleton's
// pose is computed once per frame per record, so ten users of one generator name cost about what one
// does, while ten names cost ten poses. Each benchmark fails when the measured code allocates or when
// a user of a shared name gets another pose than the frame's. Ten characters' IK trackers and poses per
// frame are measured together, for comparison with the courtyard's frame (bench/app/frame_bench.cpp).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "game/anim/alt_bone_skel_pose.h"
#include "game/anim/ik_chain.h"
#include "game/anim/phys_mesh.h"
#include "game/ten_characters.h"
#include "support/alloc_count.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;
using Transform = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;

zt_CBoneData Bone(int index, Vec3 t, Quat q = Quat::Identity()) {
    zt_CBoneData bone;
    bone.index = index;
    bone.rest = {t, q};
    bone.maxRotation = 0.6f;
    return bone;
}

void LimbSolve(benchmark::State& state) {
    const zt_CBoneData bones[3] = {Bone(2, {0.1f, 0, 0}, {0, 0, 1, 0}), Bone(3, {0, 0, -0.45f}),
                                   Bone(4, {0, 0, -0.42f})};
    zt_CIKChainData chain(zt_IKChain::RightLeg, bones, 0, false);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    std::vector<Transform> goals;
    for (int i = 0; i < 256; ++i)
        goals.push_back(Transform{{u(rng), u(rng), -0.5f + u(rng)}, Quat::Identity()}.GetInverse());
    zt_IkanRotations out;
    long long solved = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        std::size_t i = 0;
        for (auto _ : state) {
            solved += chain.Solve(goals[i++ & 255], -1.5707964f, out) ? 1 : 0;
            benchmark::DoNotOptimize(out);
        }
    }
    if (solved != static_cast<long long>(state.iterations())) state.SkipWithError("a reachable goal was not solved");
}
BENCHMARK(LimbSolve);

/// A mesh of two hanging chains of six bones around a capsule.
struct HairRig {
    v3d_CUtilPtr<anim::PhysMesh> mesh = new anim::PhysMesh;
    std::vector<v3d_CUtilPtr<zt_CPhysicsCollData>> shapes;

    HairRig() {
        for (int c = 0; c < 2; ++c) {
            std::vector<zt_CBoneData> bones;
            for (int k = 0; k < 6; ++k)
                bones.push_back(Bone(10 * c + k, {0, 0, 0.08f}, Quat::FromAxisAngle({0, 1, 0}, 0.1f)));
            mesh->AddChain(new anim::PhysChain(bones, 0.08f));
        }
        mesh->AddLink(2, 12, 0.1f);
        mesh->drag = 0.5f;
        shapes.push_back(new zt_CPhysicsCollData(zt_PhysShape::Capsule, 0.1f, std::vector<zt_CBoneData>(2)));
        shapes[0]->transforms = {Transform{{0, -0.2f, 1.4f}, Quat::Identity()},
                                 Transform{{0, 0.2f, 1.4f}, Quat::Identity()}};
    }
    void Step(float angle) {
        for (std::size_t c = 0; c < mesh->chains.size(); ++c) {
            mesh->lastRootTransforms[c] = mesh->rootTransforms[c];
            mesh->rootTransforms[c] = {{0.1f * std::cos(angle + c), 0.1f * std::sin(angle + c), 1.6f},
                                       Quat::Identity()};
        }
        mesh->Step(shapes, 1.0f / 60, {0.5f, 0.2f, 0});
    }
};

void PhysicsChainStep(benchmark::State& state) {
    HairRig rig;
    for (int i = 0; i < 4; ++i) rig.Step(0);
    float angle = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) rig.Step(angle += 0.02f);
    }
    if (!rig.mesh->particles.back().position.IsFinite()) state.SkipWithError("the chain left finite space");
}
BENCHMARK(PhysicsChainStep);

/// A body of 30 bones with a right leg chain and the hair mesh, as one skeleton record.
v3d_CUtilPtr<zt_CAlteredBoneSkelData> Body() {
    v3d_CUtilPtr<zt_CAlteredBoneSkelData> skel = new zt_CAlteredBoneSkelData;
    for (int i = 0; i < 30; ++i) {
        skel->boneNames.push_back("b");
        skel->parents.push_back(i - 1);
        skel->restTransforms.push_back({{0, 0, i == 0 ? 1.0f : -0.05f}, Quat::Identity()});
    }
    skel->restTransforms[3] = {{0.1f, 0, 0}, {0, 0, 1, 0}};
    skel->restTransforms[4] = {{0, 0, -0.45f}, Quat::Identity()};
    skel->restTransforms[5] = {{0, 0, -0.42f}, Quat::Identity()};
    const zt_CBoneData leg[3] = {Bone(3, skel->restTransforms[3].t, skel->restTransforms[3].q), Bone(4, {0, 0, -0.45f}),
                                 Bone(5, {0, 0, -0.42f})};
    skel->ikChains[0] = new zt_CIKChainData(zt_IKChain::RightLeg, leg, 0, false);
    skel->meshes.push_back(HairRig().mesh);
    zt_AltBoneSkelPrepare(*skel);
    return skel;
}

/// users positions pose from names records each frame.
void SkeletonFrame(benchmark::State& state) {
    const int names = static_cast<int>(state.range(0));
    const int users = static_cast<int>(state.range(1));
    std::vector<v3d_CUtilPtr<zt_CAlteredBoneSkelData>> records;
    for (int i = 0; i < names; ++i) records.push_back(Body());
    std::vector<float> modes(11, 0.0f);
    modes[0] = modes[1] = 1;
    modes[8] = 1.0f / 60;
    modes[10] = 1;
    std::vector<Transform> inputs(30, Transform{});
    for (int i = 0; i < 10; ++i) inputs.push_back(Transform::Identity());
    inputs[31] = Transform{};
    inputs[30] = {{0.15f, 0.1f, 0.4f}, Quat::Identity()};
    std::uint32_t frame = 0;
    for (int i = 0; i < 4; ++i) {
        for (auto& r : records) zt_AltBoneSkelPose(*r, modes, inputs, ++frame, {});
    }
    bool shared = true;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            ++frame;
            for (auto& r : records) {
                const auto first = zt_AltBoneSkelPose(*r, modes, inputs, frame, {});
                for (int u = 1; u < users; ++u) {
                    // Another user, with other inputs: still the frame's pose.
                    inputs[2].t.x = static_cast<float>(u);
                    shared = shared && zt_AltBoneSkelPose(*r, modes, inputs, frame, {}).data() == first.data();
                }
                inputs[2] = Transform{};
            }
        }
    }
    if (!shared) state.SkipWithError("a second user of a name got a pose of its own");
    state.counters["poses_per_frame"] = names;
}
BENCHMARK(SkeletonFrame)->Args({1, 1})->Args({1, 10})->Args({10, 1})->Unit(benchmark::kMicrosecond);

/// Ten characters, each with IK over two playing walk animations and two hair chains, per frame: the
/// trackers' step over the ground probes and the pose. Allocates nothing once the animations play.
void TenCharactersWithIK(benchmark::State& state) {
    bench::TenCharacters people;
    for (int i = 0; i < 8; ++i) people.Frame();
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) people.Frame();
    }
    if (!people.IsFinite()) state.SkipWithError("a pose left finite space");
    state.counters["characters"] = 10;
}
BENCHMARK(TenCharactersWithIK)->Unit(benchmark::kMicrosecond);

}  // namespace
