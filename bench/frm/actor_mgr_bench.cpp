// What a frame of actors costs: an actor manager steps a few hundred active members, each of which
// moves a little and reads its neighbour through an eye, and nothing of it may allocate. A second
// benchmark lets some members deactivate and reactivate their neighbours while the manager steps, so
// that members also move between the manager's sets. Each benchmark reports its heap allocations per
// frame and fails when one frame allocates.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/actor_mgr.h"
#include "support/alloc_count.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 4;

// Moves along its velocity each step and answers how often it stepped; every member of a manager
// asks its neighbour that once a step, as members of a real tree ask one another.
class Mover : public v3d_CFrmActor {
public:
    explicit Mover(float speed) : velocity{speed, 0.5f * speed, -speed} {}

    void Action(float frameTime) override {
        ++steps;
        position = position + velocity * frameTime;
        const v3d_CFrmActorHold other(neighbour.Get());
        if (other) seen += other->intCall(GetName(), this, "steps");
    }
    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "steps") return steps;
        return v3d_CFrmActor::intCall(info, sender, cmd);
    }

    v3d_FrmVec3f position{0, 0, 0};
    v3d_FrmVec3f velocity;
    v3d_CUtilEye<v3d_CFrmActor> neighbour;
    int steps = 0;
    long long seen = 0;
    /// Switches the neighbour between active and deactive at every step, when set.
    bool toggles = false;
};

// Flips its neighbour's state on every step before it moves on.
class Toggler : public Mover {
public:
    using Mover::Mover;

    void Action(float frameTime) override {
        Mover::Action(frameTime);
        const v3d_CFrmActorHold other(neighbour.Get());
        if (!other) return;
        other->SetActorState(other->IsActive() ? v3d_FrmActorState::Deactive : v3d_FrmActorState::Active);
    }
};

struct Scene {
    v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = new v3d_CFrmActorMgr;
    std::vector<v3d_CUtilPtr<Mover>> members;

    /// Members named "mover <i>", active, each watching the one inserted before it; every
    /// `toggleEvery`-th member (0: none) is a toggler of the member after it.
    Scene(int count, int toggleEvery) {
        mgr->SetActive(true);
        for (int i = 0; i < count; ++i) {
            const bool toggler = toggleEvery > 0 && i % toggleEvery == 0;
            v3d_CUtilPtr<Mover> member =
                toggler ? new Toggler(0.1f * static_cast<float>(i % 7)) : new Mover(0.1f * static_cast<float>(i % 7));
            member->SetName(v3d_CUtilStr("mover " + std::to_string(i)));
            member->toggles = toggler;
            mgr->Insert("bench", member.Get());
            member->SetActorState(v3d_FrmActorState::Active);
            members.push_back(member);
        }
        for (int i = 0; i < count; ++i) {
            if (members[i]->toggles) {
                if (i + 1 < count) members[i]->neighbour = members[i + 1].Get();
            } else if (i > 0) {
                members[i]->neighbour = members[i - 1].Get();
            }
        }
    }

    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) mgr->Action(kFrameTime);
    }
};

void ActorMgrStepActive(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), 0);
    scene.Frames(kWarmUpFrames);
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) scene.mgr->Action(kFrameTime);
    }
    const long long frames = kWarmUpFrames + static_cast<long long>(state.iterations());
    for (const auto& member : scene.members) {
        if (member->steps != frames) {
            state.SkipWithError("a member was not stepped exactly once per frame");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ActorMgrStepActive)->Arg(64)->Arg(300);

void ActorMgrStepWithStateChanges(benchmark::State& state) {
    // Every fourth member flips the member after it, which is then stepped only on the frames it
    // is switched on, ahead of the walk's position.
    constexpr int kToggleEvery = 4;
    const int size = static_cast<int>(state.range(0));
    Scene scene(size, kToggleEvery);
    scene.Frames(kWarmUpFrames);
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) scene.mgr->Action(kFrameTime);
    }
    // Switched off on the first frame, on at the second, ...: a flipped member steps on every
    // second frame.
    const long long frames = kWarmUpFrames + static_cast<long long>(state.iterations());
    for (int i = 0; i < size; ++i) {
        const bool flipped = i % kToggleEvery == 1;
        const long long expected = flipped ? frames / 2 : frames;
        if (scene.members[i]->steps != expected) {
            state.SkipWithError("a member was not stepped as its state asked");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(ActorMgrStepWithStateChanges)->Arg(300);

}  // namespace
