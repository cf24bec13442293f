// What a frame of the engine object module's stepping actors costs: 1,000 activation controls,
// waker, instance notifiers and volume notifiers around a player standing in a small scene of boxes.
// Once the watched sets have settled, a frame allocates nothing on the heap: the scene queries live
// on the state's temporary allocator and an unchanged watch sends and stores nothing. The benchmark
// fails when a frame allocates, when anything is reported, or when a notifier lost its positions.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "comp/util/factory_disp.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/space/space_scene.h"
#include "eng/state/state_imp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/engbase/resp_registry.h"
#include "mod/engobj/module.h"
#include "mod/engobj/notifiers.h"
#include "support/alloc_count.h"
#include "support/report_count.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

// Dealt out by i % 4 into 500 activation controls, 250 instance notifiers and 250 volume
// notifiers.
constexpr int kActors = 1000;
constexpr int kBoxes = 16;
constexpr int kWarmUpFrames = 4;

/// The world the actors name: it hands out the state and its registry, selects instances by name and
/// answers the player's transformation.
class World : public v3d_CFrmActor {
public:
    // "get_instobj" answers whatever the last "select_inst" chose, so a caller has to select first
    // and fetch afterwards.
    v3d_FrmObjPtr objCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "get_stateobj") return state;
        if (cmd == "get_respobj") return resp;
        if (cmd == "get_instobj") return selected;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override {
        if (cmd != "select_inst") return v3d_CFrmActor::callStr(info, sender, cmd, param);
        // Instances are named by their index in insts. An index outside the list, such as "16"
        // with 16 boxes, selects null; text that is no number makes std::stoi throw.
        const int index = std::stoi(std::string(param.View()));
        selected = index >= 0 && index < static_cast<int>(insts.size()) ? insts[index].Get() : nullptr;
    }
    v3d_FrmTranslQuatf translquatfCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd != "get_totaltransf") return v3d_CFrmActor::translquatfCall(info, sender, cmd);
        // The player never moves, so the watched sets can settle. At x = 0.25 it is inside box 0,
        // which spans -0.5 to 0.5, and exactly on the near face of box 1, at 0.75 - 0.5. The final
        // check for one box per volume notifier relies on that touching face not counting.
        return {{0.25F, 0, 0}, {0, 0, 0, 1}};
    }
    void callObj(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, v3d_CCompObj*) override { ++told; }

    v3d_CFrmAdminEntry entry;
    v3d_FrmObjPtr state;
    v3d_FrmObjPtr resp;
    std::vector<v3d_CUtilPtr<v3d_CEngInst>> insts;
    v3d_FrmObjPtr selected;
    long long told = 0;
};

// Members are destroyed in reverse order, so the actors go before the world, the state and the
// factories they were built on. Keep actors declared after those.
struct Level {
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> resp = new v3d_CModEngUtilResp;
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    v3d_CUtilPtr<World> world = new World;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    std::vector<v3d_FrmActorPtr> actors;
    // This list and the next borrow pointers from actors and are valid only as long as it holds
    // them.
    std::vector<v3d_CModEngObjNotifyVol*> volumes;
    std::vector<v3d_CModEngObjNotifyInst*> nears;

    // The module, the state and the registered world have to be in place before the actor loop,
    // because each configuration names "world" and each type is looked up in "mod_engobj".
    Level() {
        env->SetMsgHandler(reports.Handler());
        const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(reports.Handler(), "bench", "mod_engobj", v3d_ModEngObjEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texs.Get();
        f.wave = waves.Get();
        state = new v3d_CEngImpState(reports.Handler(), stack.Get(), nullptr, f);
        resp->SetState(state.Get());
        world->SetEnv(env.Get());
        world->SetName("world");
        world->state = state.Get();
        world->resp = resp.Get();
        scope->Register("bench", world->entry, "world", world.Get());

        // Boxes in a row along x, every one a volume, near and wakeable; the player stands in the first.
        v3d_CUtilPtr<v3d_CEngModelDef> def(new TestModelDef(TestMesh::Box({-0.5F, -0.5F, -0.5F}, {0.5F, 0.5F, 0.5F})));
        // One model serves all the boxes; only their positions differ.
        const v3d_CUtilPtr<v3d_CEngModel> model = state->NewModelFromDef("bench", def.Get());
        for (int i = 0; i < kBoxes; ++i) {
            const v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("bench", "box");
            pos->SetEnable(true);
            // Boxes are 1 wide but 0.75 apart, so neighbours overlap by 0.25. Box i spans 0.75i -
            // 0.5 to 0.75i + 0.5, and the last one ends at 11.75.
            pos->SetTransf({{static_cast<float>(i) * 0.75F, 0, 0}, {0, 0, 0, 1}});
            const v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("bench", "box");
            inst->SetKindBase(8 | 16);
            inst->SetModel(model.Get());
            inst->SetPos(pos.Get());
            positions.push_back(pos);
            // The place in this list is the name that "select_inst" understands; the name "box" is
            // the same for all.
            world->insts.push_back(inst);
        }

        for (int i = 0; i < kActors; ++i) {
            const int kind = i % 4;
            std::string type, config;
            if (kind < 2) {
                type = "mod_engobj.activectrl";
                // The index wraps at 16, so actor 17 names box 1. As only kinds 0 and 1 come here,
                // the controls share boxes 0, 1, 4, 5, 8, 9, 12 and 13.
                config = "state \"world\" inst_actor \"world\" inst_name \"" + std::to_string(i % kBoxes) +
                         "\" wait 1.0 target \"\" cmd_activate \"\" cmd_deactivate \"\"";
            } else if (kind == 2) {
                type = "mod_engobj.notifyinst";
                // From x = 0.25 a range of 2.0 reaches 2.25, past the near faces of boxes 1, 2 and
                // 3 at 0.25, 1.0 and 1.75. The final check asks for just two, which leaves room
                // for how the range is measured.
                config =
                    "state \"world\" transf_actor \"world\" sender \"\" enum_range 2.0 enum_prec 0.0 "
                    "cmd_begin \"near\" cmd_end \"far\" kind \"k\" target \"world\"";
            } else {
                type = "mod_engobj.notifyvol";
                config =
                    "state \"world\" transf_actor \"world\" sender \"\" enum_prec 0.0 max_step 0.1 kind \"k\" "
                    "cmd_enter \"in\" cmd_leave \"out\" target \"world\"";
            }
            const v3d_FrmActorPtr actor =
                v3d_FrmCreateActor(env.Get(), "bench", type.c_str(), scope.Get(), Config(config).Get());
            // A failed creation is left out, so the benchmark notices it by the size of actors.
            if (!actor) continue;
            if (kind < 2) actor->call("bench", nullptr, "activate_for_ever");
            if (auto* v = dynamic_cast<v3d_CModEngObjNotifyVol*>(actor.Get())) volumes.push_back(v);
            if (auto* n = dynamic_cast<v3d_CModEngObjNotifyInst*>(actor.Get())) nears.push_back(n);
            actors.push_back(actor);
        }
    }

    // Reading reports to the level's handler, so a mistake in a configuration fails the benchmark
    // through FailOnErrors.
    v3d_CUtilQlmChunkPtr Config(const std::string& text) const {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(reports.Handler(), "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(reports.Handler(), "cfg", stream.Get(), true, encoding, chunk);
        return chunk;
    }

    // Activity is asked anew each frame, so an actor that has gone inactive costs only the test.
    // The step is fixed at 0.02, which keeps frames alike whatever the machine's speed.
    void Frame() {
        for (const v3d_FrmActorPtr& actor : actors)
            if (actor->IsActive()) actor->Action(0.02F);
    }
};

void EngObjFrameOfSteppingActors(benchmark::State& state) {
    Level level;
    // After this the timed loop below does not run, though the warm-up frames still do.
    if (level.actors.size() != kActors) state.SkipWithError("not every actor was made");
    // The first frames fill the watched sets and may allocate, so they have to run before the
    // counter starts.
    for (int i = 0; i < kWarmUpFrames; ++i) level.Frame();
    {
        // The counter's block closes right after the loop, so the checks below are not counted.
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) level.Frame();
    }
    if (level.reports.FailOnErrors(state)) return;
    // These checks show that the frames did real work: a notifier that found nothing would also
    // allocate nothing and look fast.
    for (const v3d_CModEngObjNotifyVol* v : level.volumes)
        if (v->GetWatch().GetCount() != 1) return state.SkipWithError("a volume notifier lost the player's box");
    for (const v3d_CModEngObjNotifyInst* n : level.nears)
        if (n->GetWatch().GetCount() < 2) return state.SkipWithError("an instance notifier found too little");
    state.counters["actors"] = static_cast<double>(level.actors.size());
}
// The time is for a whole frame of 1,000 actors, so a reading of 50 microseconds means 50
// nanoseconds an actor.
BENCHMARK(EngObjFrameOfSteppingActors)->Unit(benchmark::kMicrosecond);

}  // namespace
