// What the animation system's update costs per frame for a character with twelve packages in four
// groups, four of them playing and one fading: the step reads modes and meta states and allocates
// nothing. A cross-fade every 64 frames (a start and an exit) is measured beside it, allowed to
// allocate where the engine's mode commands do.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/posgen/bone_anim.h"
#include "eng/state/state_imp.h"
#include "frm/actor/admin.h"
#include "frm/actor/env.h"
#include "game/action/criteria_collector.h"
#include "game/action/meta_state_engine.h"
#include "game/anim/anim_system.h"
#include "support/alloc_count.h"
#include "support/model_files.h"
#include "support/report_count.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

/// Four groups of three channels; clips 0..3 along the first bone.
std::string AnimFile() {
    std::string text = R"(format "vorak3d_std_bone_anim_runtime_2x1x2"
data { anim_set_array { name "body" bone_count 2 group_array)";
    // Both counters run on through all the groups, so no two groups or channels share a number. A
    // group takes one slot and each of its channels two more: group 0 has slot 0 and its channels
    // 1 and 2, 3 and 4, 5 and 6, so group 1 begins at slot 7, while its channels take 3 to 5 from
    // sw.
    int slot = 0, sw = 0;
    for (int g = 0; g < 4; ++g) {
        text += " { mode_idx " + std::to_string(slot++) + " channel_array";
        for (int c = 0; c < 3; ++c) {
            text += " 0 " + std::to_string(sw++) + " " + std::to_string(slot) + " " + std::to_string(slot + 1);
            slot += 2;
        }
        text += " }";
    }
    text += " anim_array";
    for (int a = 0; a < 4; ++a)
        text += " { name \"c" + std::to_string(a) + "\" duration 1.5 track_array { bone 1 time_array 0. 1. " +
                "transf_array 0. 0. 0. 0. 0. 0. 1.  0. 0. 1. 0. 0. 0. 1. } }";
    return text + " } }\n";
}

v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    // The write leaves the position behind the text, so the stream goes back to its start before
    // the loader reads from it.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// Answers "get_posobj" with the skeleton's position.
class SkelActor final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        // The animation system's chunk names this actor as its skel_actor. Commands other than
        // this one go on to the base class.
        if (cmd == "get_posobj") return pos.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CFrmAdminEntry entry;
};

// Members are destroyed in the reverse of their order here: the animation system goes first, and
// reports, whose handler the factory environment, the state and env are given, goes last. A new
// member belongs below whatever it uses.
struct Character {
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<bench::OneFileResMgr> files;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims = new v3d_CEngPosGenStdBoneAnimFactory;
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    v3d_CUtilPtr<SkelActor> skel = new SkelActor;
    v3d_CUtilPtr<zt_CModMetaStateEngine> states = new zt_CModMetaStateEngine;
    v3d_CUtilPtr<zt_CModCriteriaCollector> criteria = new zt_CModCriteriaCollector;
    v3d_CUtilPtr<zt_CModAnimationSystem> anim = new zt_CModAnimationSystem;

    Character() {
        const std::string text = AnimFile();
        files = new bench::OneFileResMgr({text.begin(), text.end()});
        v3d_CEngObjFactoryEnv fenv;
        fenv.msgHandler = reports.Handler();
        fenv.resMgr = files.Get();
        anims->SetEnv(fenv, "bench");
        v3d_CEngDefFactories f;
        f.posGen = anims.Get();
        state = new v3d_CEngImpState(reports.Handler(), stack.Get(), files.Get(), f);
        env->SetMsgHandler(reports.Handler());
        scope->SetEnv(env.Get());
        scope->SetName("bench");
        skel->SetEnv(env.Get());
        skel->SetName("skel");
        skel->pos = state->NewPos("bench", "skel");
        skel->pos->SetEnable(true);
        // The name has to match skel_actor in the animation system's chunk below.
        scope->Register("bench", skel->entry, "skel", skel.Get());
        // Four groups of states: one per group plays, the body alternates between walk and run.
        std::string groups = R"(name "avatar_metastate" root_state_groups)";
        std::string packages;
        for (int g = 0; g < 4; ++g) {
            groups += " { group_name \"g" + std::to_string(g) + "\" states";
            for (int s = 0; s < 3; ++s) {
                // State, package and state_req share this one name, so making a state active is
                // what asks for its package. The first digit is the group and the second the
                // state: s31 is state 1 of group 3, with groupidx 3 and animidx 1.
                const std::string name = "s" + std::to_string(g) + std::to_string(s);
                groups += " { state_name \"" + name + "\" }";
                packages += " { package_name \"" + name + "\" groupidx " + std::to_string(g) + " animidx " +
                            std::to_string(s) + " looped 1 state_req \"" + name +
                            "\" enter_conditions { enter_type \"blend\" enter_vel 4.0 }"
                            " exit_conditions { exit_type \"blend\" exit_vel 4.0 }"
                            " notify { notif_cmd \"set_query_state\" notif_phase 0.5 notif_actor \"avatar_metastate\""
                            " notif_param \"" +
                            name + "\" } }";
            }
            groups += " }";
        }
        // The animation system is set up last because its chunk refers by name to the skeleton,
        // the criteria and the meta states, which are all in the scope by then. Its posgen ends in
        // the name that AnimFile gives the animation set, so the two have to change together.
        states->SetEnv(env.Get());
        states->InitActor(scope.Get(), Chunk(groups).Get());
        criteria->SetEnv(env.Get());
        criteria->InitActor(scope.Get(), Chunk(R"(name "criteria")").Get());
        anim->SetEnv(env.Get());
        anim->InitActor(scope.Get(), Chunk(R"(name "avatar_animsystem" skel_actor "skel" criteria_actor "criteria"
            metastate_actor "avatar_metastate" posgen "bench.bpr#body" packages)" +
                                           packages)
                                         .Get());
    }
    // Stops the packages while the state, the skeleton and the other actors still exist; the
    // members are released only after this body.
    ~Character() { anim->StopAll(); }

    void Frame() {
        // Time moves on before the system steps, so the update works at the new frame's time.
        state->AdvanceTime(1.0f / 60);
        anim->Update();
    }
};

/// The steady frame: four packages play, nothing starts or ends.
void AnimSystemSteadyUpdate(benchmark::State& state) {
    Character c;
    // A setup that reported an error ends here, before a frame is timed, since the figures would
    // describe a character that is not fully set up.
    if (c.reports.FailOnErrors(state)) return;
    // 120 frames of 1/60 are 2 seconds, longer than the clips' 1.5, so the looped packages have
    // gone past their notification at phase 0.5 and wrapped once before allocations are forbidden.
    for (int i = 0; i < 120; ++i) c.Frame();
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) c.Frame();
    }
    // The first package written is s00, the first state of group 0. Without this check, a system
    // that plays nothing would pass as a very cheap one.
    if (c.anim->GetSystemDef()->packages[0]->state != kAnimPlaying) state.SkipWithError("the default did not play");
}
BENCHMARK(AnimSystemSteadyUpdate);

/// A cross-fade in the body group every 64 frames.
void AnimSystemCrossFades(benchmark::State& state) {
    Character c;
    if (c.reports.FailOnErrors(state)) return;
    long long frame = 0;
    {
        AllocationCounter count(state, Allocations::Reported);
        for (auto _ : state) {
            // The low six bits are zero on every 64th frame, and bit 64 then picks the side: frame
            // 64 asks for s31, frame 128 for s30, frame 192 for s31 again. Both states are in
            // group 3, so the other three groups play on undisturbed.
            if ((++frame & 63) == 0) c.states->SetStateActiveByName((frame & 64) != 0 ? "s31" : "s30");
            c.Frame();
        }
    }
}
BENCHMARK(AnimSystemCrossFades);

}  // namespace
