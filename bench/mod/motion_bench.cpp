// What a collision move of the motion server costs: a character's box swept over a ground of built
// model geometry, pressed against a wall and sliding along it, with floor and touch watches and a
// contact target configured. The move's working arrays live in a frame of the temporary allocator and
// the watches keep their lists while the floor and the touched objects stay the same, so once warm a
// move must not touch the heap. The benchmark fails when one move allocates, when anything is
// reported, or when the character stops standing on the ground or touching the wall.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "eng/state/state_imp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/engbase/resp_registry.h"
#include "mod/entity/module.h"
#include "mod/entity/motion_server.h"
#include "model_builder.h"
#include "support/alloc_count.h"
#include "support/model_files.h"
#include "support/report_count.h"
#include "support/worker_actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;
using bench::OneFileResMgr;

constexpr int kWarmUpMoves = 8;

/// A gently rolling ground of 32 by 32 quads over 40 by 40 units and a wall at x = 5 up to z = 4, in
/// one collision model.
std::vector<std::uint8_t> Scene() {
    std::vector<ModelSource> models(1);
    ModelSource& m = models[0];
    m.name = "scene";
    m.usage = 0x8 | 0x10;
    m.frames.resize(1);
    auto& v = m.frames[0].vertices;
    bench::AddGrid(m, 32, 20, [](float x, float y) { return 0.05f * std::sin(x * 0.7f) * std::cos(y * 0.5f); });
    const int w = static_cast<int>(v.size());
    for (const auto& p : {v3d_CUtilVec3<float>{5, -20, -1}, {5, 20, -1}, {5, 20, 4}, {5, -20, 4}})
        v.push_back({p, {}, {}, {}});
    m.triangles.push_back({{w, w + 1, w + 2}, 0});
    m.triangles.push_back({{w, w + 2, w + 3}, 0});
    const ModelBuild build = ModelBuilder_Build(models);
    return ModelBuilder_Store(build.chunk.Get(), false);
}

/// Answers the state, its registry, the character's position and its box.
class World final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "get_stateobj") return state.Get();
        if (cmd == "get_respobj") return resp.Get();
        if (cmd == "get_posobj") return pos.Get();
        if (cmd == "get_boxobj") return box.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd, const v3d_CUtilStr&) override {}
    void callObj(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, v3d_CCompObj*) override {
        if (cmd == "floor_on" || cmd == "touch_on") ++begins;
    }
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        if (cmd == "contact") ++contacts;
    }

    v3d_CFrmAdminEntry entry;
    v3d_CUtilPtr<v3d_CEngState> state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> resp;
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngBox> box;
    long long begins = 0;
    long long contacts = 0;
};

constexpr std::string_view kServer =
    "name \"server\" state \"world\" pos_actor \"world\" box_actor \"world\" coll_enable 1 collprec 0.001 "
    "maxmoveout 0.5 updir 0. 0. 1. floor_eps 0.05 floor_step 0.3 squeeze_limit 0.01 squeeze_cmd_begin \"\" "
    "squeeze_cmd_end \"\" floor_cmd_begin \"floor_on\" floor_target \"world\" touch_cmd_begin \"touch_on\" "
    "touch_target \"world\" coll_target \"world\" coll_cmd \"contact\"";

struct Level {
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<OneFileResMgr> resMgr = new OneFileResMgr(Scene());
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory = new v3d_CEngModelStdModelFactory;
    v3d_CUtilPtr<v3d_CEngImpState> state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, {});
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    v3d_CUtilPtr<World> world = new World;
    v3d_CUtilPtr<v3d_CEngModel> model;
    v3d_CUtilPtr<v3d_CEngPos> groundPos;
    v3d_CUtilPtr<v3d_CEngInst> ground;
    v3d_CUtilPtr<v3d_CModEntityMotionServer> server;

    Level() {
        v3d_CEngObjFactoryEnv factoryEnv;
        factoryEnv.msgHandler = reports.Handler();
        factoryEnv.resMgr = resMgr.Get();
        factory->SetEnv(factoryEnv, "bench");
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "bench", "", "scene.smr#scene", nullptr, nullptr);
        auto* def = dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get());
        if (def == nullptr) return;
        model = state->NewModelFromDef("bench", def);
        groundPos = state->NewPos("bench", "ground");
        groundPos->SetEnable(true);
        groundPos->SetTransf(v3d_FrmTranslQuatf::Identity());
        ground = state->NewInst("bench", "ground");
        ground->SetKindBase(0x1 | 0x2);
        ground->SetModel(model.Get());
        ground->SetPos(groundPos.Get());

        world->state = state.Get();
        world->resp = new v3d_CModEngUtilResp;
        world->resp->SetState(state.Get());
        world->pos = state->NewPos("bench", "body");
        world->pos->SetEnable(true);
        world->pos->SetTransf({{4.5f, 0, 0.95f}, {0, 0, 0, 1}});
        world->box = state->NewBox("bench", "body");
        world->box->SetBounds({0, 0, 0}, {0.4f, 0.4f, 0.9f});

        env->SetMsgHandler(reports.Handler());
        const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(reports.Handler(), "bench", "mod_entity", v3d_ModEntityEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        world->SetEnv(env.Get());
        world->SetName("world");
        scope->Register("bench", world->entry, "world", world.Get());
        v3d_FrmActorPtr actor =
            v3d_FrmCreateActor(env.Get(), "server", "mod_entity.motionserver", scope.Get(), Config(kServer).Get());
        server = dynamic_cast<v3d_CModEntityMotionServer*>(actor.Get());
    }
    ~Level() {
        if (server) server->DoneActor();
    }

    v3d_CUtilQlmChunkPtr Config(std::string_view text) const {
        const v3d_CUtilPtr<v3d_CUtilMemStream> stream =
            new v3d_CUtilMemStream(reports.Handler(), "server", "server.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(reports.Handler(), "server", stream.Get(), true, encoding, chunk);
        return chunk;
    }
};

/// Pressing into the wall while sliding along it, back and forth, under gravity.
void MotionServerCollisionMove(benchmark::State& state) {
    Level level;
    if (!level.server) {
        level.reports.FailOnErrors(state);
        if (!state.error_occurred()) state.SkipWithError("the motion server was not made");
        return;
    }
    const v3d_FrmTranslQuatf forth{{0.3f, 0.2f, -0.1f}, {0, 0, 0, 1}};
    const v3d_FrmTranslQuatf back{{0.3f, -0.2f, -0.1f}, {0, 0, 0, 1}};
    v3d_CModEntityMotionServer& server = *level.server;
    const v3d_CUtilStr info = "bench";
    int i = 0;
    // Each move is one frame of the state, which takes in the position's new transformation.
    const auto move = [&](int k) {
        server.callTranslquatf(info, nullptr, "add_perform_motion", k % 2 ? back : forth);
        level.state->AdvanceTime(1.0f / 60);
    };
    for (; i < kWarmUpMoves; ++i) move(i);
    // The temporary allocator keeps the blocks it has taken; where the gathered geometry varies along
    // the way its high-water mark may still rise once, which is growth of the allocator, not a cost
    // of each move. It is given its working size up front.
    {
        const v3d_CUtilMemStackFrame frame(*level.stack);
        for (int k = 0; k < 64; ++k) level.stack->Alloc(4000);
    }
    const long long beginsBefore = level.world->begins;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) move(++i);
    }
    if (level.reports.FailOnErrors(state)) return;
    if (server.GetFloor() != level.groundPos.Get()) state.SkipWithError("the character left the ground");
    if (level.world->begins != beginsBefore) state.SkipWithError("the floor or a touch began again while moving");
    if (level.world->contacts == 0) state.SkipWithError("no contact was reported");
    state.counters["contacts_per_move"] =
        benchmark::Counter(double(level.world->contacts) / double(i), benchmark::Counter::kDefaults);
}
BENCHMARK(MotionServerCollisionMove);

}  // namespace
