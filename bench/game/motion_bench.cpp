// What the walking code costs per frame.
//
// Avoidance: every walker with avoidance on scans all registered characters once per update, so the
// steering of one walker grows linearly with the number of characters; the counter "pairs" is walker
// times character per second, which stays flat from 1 to 64 walkers when that holds. Steering takes no
// heap block. Smoothing: a path over a graph round a wall is shortened with at most 10 sweeps a run
// ("sweeps" is the largest run seen); the benchmark fails beyond. Walking: 20 characters walk to goals
// over a floor round each other, one update each per iteration; "allocs_per_iter" shows what a frame
// takes (re-plans make a path, nothing else should).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "eng/state/state_imp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/character/motion_manager.h"
#include "game/character/obstacle_avoider.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "model_builder.h"
#include "nav_graph_writer.h"
#include "support/alloc_count.h"
#include "support/model_files.h"
#include "support/report_count.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

using nav::NavVec3f;

namespace {

using bench::AllocationCounter;
using bench::Allocations;

/// Serves files by name.
class FilesResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    // Each request gets a stream of its own filled from the stored bytes, so two readers do not
    // share a position. The answer is marked final before the lookup, so that holds for an unknown
    // name too, which leaves the caller's stream as it was.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        final = true;
        const auto found = files.find(std::string(name.View()));
        if (found == files.end()) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        mem->Write(static_cast<int>(found->second.size()), found->second.data());
        mem->SetPos(0);
        stream = mem;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    // Keys are compared whole, folder included, and an entry must be in place before a factory or
    // actor asks for it.
    std::map<std::string, std::vector<std::uint8_t>> files;
};

/// Hands out fixed engine objects as scene actors do.
class HandleActor final : public v3d_CModEngUtilPosBase {
public:
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor*) override { return pos; }
    // The object members start empty and are filled by whoever made the handle, so one class can
    // stand for a state, a mode or a body. Commands not listed go on to the base class.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_boxobj") return v3d_FrmObjPtr(box.Get());
        if (cmd == "get_modeobj") return v3d_FrmObjPtr(mode.Get());
        if (cmd == "get_stateobj") return state;
        return v3d_CModEngUtilPosBase::objCall(info, sender, cmd);
    }
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngBox> box;
    v3d_CUtilPtr<v3d_CEngMode> mode;
    v3d_FrmObjPtr state;
    v3d_CFrmAdminEntry entry;
};

// Stands in the object manager for a body. Its empty InitActor lets it do without a configuration;
// its position comes from the actor passed to Bind.
class BenchCharacter final : public world::PositionBase {
public:
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Bind(v3d_CFrmActor* posActor) { SetPosActor(posActor); }
};

v3d_CUtilQlmChunkPtr Chunk(const std::string& text) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg");
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// A 4 x 4 cell of the graph tool's text form, linked to its neighbours.
std::string Cell(int index, float x, float y, const std::vector<int>& links) {
    std::string s = "node " + std::to_string(index) + "\n";
    // The corners run round the square in order. Cell(1, 0, 0, {2}) gives (0,0), (4,0), (4,4),
    // (0,4) and then a link to node 2.
    const float corners[4][2] = {{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}};
    for (const auto& c : corners) s += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " 0\n";
    for (const int l : links) s += "link " + std::to_string(l) + " auto\n";
    return s;
}

// Appends twelve triangles to the model's first frame, which must already exist. Vertices and
// triangles already there are kept.
void AddBox(ModelSource& m, const NavVec3f& lo, const NavVec3f& hi) {
    auto& v = m.frames[0].vertices;
    // The three low bits of the index choose the high side in x, y and z: corner 5 is binary 101,
    // which is high x, low y, high z.
    const auto corner = [&](int i) { return NavVec3f{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    // Each row goes round one side of the box, with neighbouring corners differing in one bit.
    // This lets the split below cut the side in two along the diagonal from its first to its third
    // corner.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const NavVec3f centre = (lo + hi) * 0.5f;
    for (const auto& f : faces) {
        for (const auto& tri : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
            NavVec3f p[3] = {corner(tri[0]), corner(tri[1]), corner(tri[2])};
            // Turns triangles that face inwards. For the first one, corners 0, 2, 6, the cross
            // product points to +x while the side lies at low x, so the dot product is negative
            // and two corners are swapped. The test relies on the centre being inside the box.
            if ((p[1] - p[0]).Cross(p[2] - p[0]).Dot(p[0] - centre) < 0) std::swap(p[1], p[2]);
            // The index is taken before the three vertices are pushed. Triangles share no
            // vertices, so a box adds 36.
            const int first = static_cast<int>(v.size());
            for (const NavVec3f& q : p) v.push_back({q, {}, {}, {}});
            m.triangles.push_back({{first, first + 1, first + 2}, 0});
        }
    }
}

// Every group marks one state as its default. The names "Stopped" and "walk" are used again by the
// segments in World::Manager and must stay the same in both places.
constexpr const char* kMetaStates = R"(name "metastates" root_state_groups
  { group_name "fb" states { state_name "no-Y" default 1 } { state_name "forward" } { state_name "backwards" } }
  { group_name "side" states { state_name "no-X" default 1 } { state_name "left" } { state_name "right" } }
  { group_name "speed" states { state_name "Stopped" default 1 } { state_name "walk" } { state_name "Run" } }
  { group_name "slope" states { state_name "slope_flat" default 1 } { state_name "slope_ascend" }
                              { state_name "slope_decend" } }
  { group_name "slopetype" states { state_name "slopetype_normal" default 1 } { state_name "slopetype_stairs" } }
  { group_name "lookh" states { state_name "NotLookHorizontal" default 1 } { state_name "look_left" } }
  { group_name "lookv" states { state_name "NotLookVertical" default 1 } { state_name "look_down" } })";

/// An engine state with a floor of 60 by 60, a wall across its middle and a graph of 4 x 4 cells that
/// leads round the wall's east end; a scope whose factory makes the game's actors.
struct World {
    // Declared first, so it is destroyed last: the factory, the environment and the dispatcher are
    // all given its handler.
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<FilesResMgr> files = new FilesResMgr;
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory = new v3d_CEngModelStdModelFactory;
    // Needs the stack, so it must stay declared after it; members are initialised in the order of
    // their declaration.
    v3d_CUtilPtr<v3d_CEngImpState> state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, {});
    v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    std::vector<v3d_CUtilPtr<v3d_CEngModel>> models;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> scenePositions;
    std::vector<v3d_CUtilPtr<v3d_CEngInst>> instances;
    std::vector<v3d_CUtilPtr<HandleActor>> handles;
    std::vector<v3d_CUtilPtr<BenchCharacter>> characters;
    v3d_FrmActorPtr navGraph;
    v3d_FrmActorPtr metaStates;

    World() {
        base::ResetGameBase();
        ModelSource floor;
        floor.name = "floor";
        floor.usage = 0x8;
        floor.frames.resize(1);
        bench::AddGrid(floor, 4, 30, [](float, float) { return 0.0f; });
        ModelSource wall;
        wall.name = "wall";
        wall.usage = 0x8;
        wall.frames.resize(1);
        // The wall covers x from -30 to 8 and y from 5.5 to 6.5, which leaves the floor open to
        // the east of x = 8.
        AddBox(wall, {-30, 5.5f, 0}, {8, 6.5f, 2});
        const ModelSource sources[] = {floor, wall};
        const ModelBuild build = ModelBuilder_Build(sources);
        if (!build.chunk) return;
        // Stored before Place is called, because the factory reads the models through this
        // resource manager. The part before the "#" in a model's name is this key.
        files->files["yard.smr"] = ModelBuilder_Store(build.chunk.Get(), false);
        v3d_CEngObjFactoryEnv factoryEnv;
        factoryEnv.msgHandler = reports.Handler();
        factoryEnv.resMgr = files.Get();
        factory->SetEnv(factoryEnv, "bench");
        Place("yard.smr#floor", 0x1);
        Place("yard.smr#wall", 0xA);

        // The cells form a U: 1 to 3 go east below the wall, 4 passes its end over x 8 to 12 and y
        // 4 to 8, and 5 to 7 lead back west above it. No cell covers the walled part between them.
        // Links are written from both sides, so cell 1 names 2 and cell 2 names 1.
        const std::string graph = Cell(1, 0, 0, {2}) + Cell(2, 4, 0, {1, 3}) + Cell(3, 8, 0, {2, 4}) +
                                  Cell(4, 8, 4, {3, 5}) + Cell(5, 8, 8, {4, 6}) + Cell(6, 4, 8, {5, 7}) +
                                  Cell(7, 0, 8, {6});
        const NavGraphSource source = NavGraphSource_Parse(graph);
        std::vector<std::uint8_t> bytes;
        NavGraphWriter_Write(source, bytes);
        // The key carries the folder although the graph actor is configured with "yard.nav" alone,
        // because the resource manager matches whole names.
        files->files["art/locations/pathfinder/yard.nav"] = bytes;

        env->SetMsgHandler(reports.Handler());
        env->SetResMgr(files.Get());
        env->SetMemStack(stack.Get());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(reports.Handler(), "bench", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        disp->Admit(reports.Handler(), "bench", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        // Registered before the actors below are made, since their configurations refer to "state"
        // and to the mode actors by name.
        Handle("state")->state = state.Get();
        for (const char* mode : {"look_h", "look_v", "extra"}) {
            HandleActor* actor = Handle(mode);
            actor->mode = state->NewMode("bench", mode);
            actor->mode->SetEnable(true);
        }
        // The graph and the meta states belong to the whole world and are shared: each motion
        // manager names both in its configuration, so they must exist before Manager is called.
        navGraph =
            Make("mod_engobj_zantor.navigationgraphactor", "name \"navgraph\" filename \"yard.nav\" state \"state\"");
        metaStates = Make("mod_action_zantor.metastate_engine", kMetaStates);
    }
    ~World() {
        // The characters are taken out of the object manager while they still exist, and only then
        // released. A world that registered none may have no object manager, hence the test.
        if (world::ObjectManager* objects = world::ObjectManager::Find())
            for (auto& c : characters) objects->UnregisterKinds(c.Get());
        characters.clear();
        base::ResetGameBase();
    }

    void Place(const char* model, int kind) {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "bench", "", model, nullptr, nullptr);
        auto* def = dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get());
        // A model that cannot be made is left out without a message from here. SmoothingRun would
        // notice a lost wall by its path having too few points.
        if (def == nullptr) return;
        models.push_back(state->NewModelFromDef("bench", def));
        scenePositions.push_back(state->NewPos("bench", model));
        scenePositions.back()->SetEnable(true);
        // The vertices are already given in world coordinates, so the instance is placed without
        // an offset or a turn.
        scenePositions.back()->SetTransf(v3d_EngTranslQuatf::Identity());
        instances.push_back(state->NewInst("bench", model));
        instances.back()->SetKindBase(1);
        instances.back()->SetIlkInt(kind);
        instances.back()->SetModel(models.back().Get());
        instances.back()->SetPos(scenePositions.back().Get());
    }
    v3d_FrmActorPtr Make(const char* type, const std::string& config) {
        // The parsed chunk is a temporary that lives until the call has returned.
        return v3d_FrmCreateActor(env.Get(), "bench", type, scope.Get(), Chunk(config).Get());
    }
    // The returned pointer is borrowed; the handles list keeps the actor for as long as the world
    // lives. The name is what other actors' configurations use to find it.
    HandleActor* Handle(const std::string& name) {
        v3d_CUtilPtr<HandleActor> actor = new HandleActor;
        actor->SetEnv(env.Get());
        actor->SetName(name.c_str());
        scope->Register("bench", actor->entry, name.c_str(), actor.Get());
        handles.push_back(actor);
        return actor.Get();
    }
    /// A character's body at the point, registered under the kind "Character".
    HandleActor* Body(const std::string& name, const NavVec3f& at, bool character = true) {
        HandleActor* body = Handle(name);
        body->pos = state->NewPos("bench", name.c_str());
        body->pos->SetEnable(true);
        body->pos->SetTransf({at, {0, 0, 0, 1}});
        body->box = state->NewBox("bench", name.c_str());
        body->box->SetPos(body->pos.Get());
        body->box->SetBounds({0, 0, 0.9f}, {0.3f, 0.3f, 0.9f});
        // Walk goals pass false here, so they have a position and a box but are not among the
        // registered characters that avoidance scans.
        if (character) {
            v3d_CUtilPtr<BenchCharacter> c = new BenchCharacter;
            // Bound before it is registered, so the object manager does not receive a character
            // without a position.
            c->Bind(body);
            world::ObjectManager::Get()->RegisterKind("Character", c.Get());
            characters.push_back(c);
        }
        return body;
    }
    // The body serves as both position and box actor and must have been made under this name
    // first. The result is null when the actor cannot be created or has another type.
    v3d_CUtilPtr<character::NewMotionManager> Manager(const std::string& name, const std::string& body) {
        const std::string config =
            "name \"" + name + "\" state \"state\" pos_actor \"" + body + "\" box_actor \"" + body +
            "\" navigationpath_actor \"navgraph\" meta_state_actor \"metastates\" lookvertical_mode \"look_v\" "
            "lookhorizontal_mode \"look_h\" extraaction_mode \"extra\" retargetsegments "
            "{ state \"Stopped\" speed_min 0.0 speed_max 0.0 trigger_down 0.0 trigger_up 0.05 } "
            "{ state \"walk\" speed_min 0.05 speed_max 1.0 trigger_down 0.05 trigger_up 1.0 }";
        // The returned pointer takes its reference before the temporary from Make lets go, so the
        // manager survives the end of this statement.
        return dynamic_cast<character::NewMotionManager*>(Make("mod_action_zantor.motionmanager", config).Get());
    }
};

void AvoidanceSteering(benchmark::State& state) {
    World world;
    const int walkers = static_cast<int>(state.range(0));
    std::vector<character::ObstacleAvoider> avoiders;
    std::vector<HandleActor*> bodies;
    for (int i = 0; i < walkers; ++i) {
        // Rows of eight, 1.5 apart, all heading north.
        const NavVec3f at{-20.0f + 1.5f * float(i % 8), -20.0f + 1.5f * float(i / 8), 0};
        bodies.push_back(world.Body("walker" + std::to_string(i), at));
    }
    // Room for every avoider is taken at once, so adding one does not move those already built.
    avoiders.reserve(std::size_t(walkers));
    for (HandleActor* body : bodies) avoiders.emplace_back(body->pos.Get(), body->box.Get(), nullptr);
    float sink = 0;
    auto steerAll = [&] {
        for (int i = 0; i < walkers; ++i) {
            // Each target lies 10 north of the walker's own position. The steering result goes
            // only into the sum and this loop moves no body, so the rounds all measure the same
            // arrangement.
            const NavVec3f target = bodies[std::size_t(i)]->pos->GetTransf().t + NavVec3f{0, 10, 0};
            sink += avoiders[std::size_t(i)].Steer(0.016f, target).x;
        }
    };
    // One round runs before counting starts, so blocks taken only on a first call do not fail the
    // benchmark.
    steerAll();
    {
        AllocationCounter allocations(state, Allocations::Forbidden);
        for (auto _ : state) {
            steerAll();
            benchmark::DoNotOptimize(sink);
        }
    }
    // The rate multiplies the pairs of one round by the iterations and divides by the time: 64
    // walkers give 4,096 pairs a round.
    state.counters["pairs"] =
        benchmark::Counter(double(walkers) * double(walkers), benchmark::Counter::kIsIterationInvariantRate);
    world.reports.FailOnErrors(state);
}
BENCHMARK(AvoidanceSteering)->RangeMultiplier(2)->Range(1, 64);

void SmoothingRun(benchmark::State& state) {
    World world;
    HandleActor* hero = world.Body("hero", {2, 2, 0});
    HandleActor* goal = world.Body("goal", {2, 10, 0}, false);
    const v3d_CUtilPtr<character::NewMotionManager> m = world.Manager("hero_motion", "hero");
    // The walk is ordered once to set the goal; the loop then repeats only the planning. A missing
    // manager and a refused walk end the benchmark alike.
    if (!m || !m->WalkTo(goal, character::FindPathMode::Dynamic, true, false, 0, 0, false, 1.0f, false)) {
        state.SkipWithError("no walk");
        return;
    }
    int most = 0;
    int points = 0;
    for (auto _ : state) {
        // The hero is put back at the start so that each plan solves the same way, from cell 1
        // below the wall to cell 7 above it.
        hero->pos->SetTransf({{2, 2, 0}, {0, 0, 0, 1}});
        m->GetMoveTo().Replan();
        // The largest count over all iterations is kept, so a single run beyond the limit fails
        // the benchmark even if later ones are short.
        most = std::max(most, m->GetMoveTo().GetLastSmoothSweeps());
        // Without a tracker the count is 0, which the check after the loop also rejects. The value
        // judged there is the last iteration's.
        points = m->GetMoveTo().GetPathTracker() ? m->GetMoveTo().GetPathTracker()->Count() : 0;
    }
    state.counters["sweeps"] = most;
    state.counters["path_points"] = points;
    if (most > 10) state.SkipWithError("more than 10 sweeps in a smoothing run");
    // A straight path needs only its start and its end. More points show that the path went round
    // the wall and that there was something to smooth.
    if (points <= 2) state.SkipWithError("the wall did not block the straight way");
    world.reports.FailOnErrors(state);
}
BENCHMARK(SmoothingRun);

void WalkingCharacters(benchmark::State& state) {
    World world;
    const int walkers = static_cast<int>(state.range(0));
    std::vector<v3d_CUtilPtr<character::NewMotionManager>> managers;
    std::vector<HandleActor*> ends[2];
    // Rows 1.5 apart below the wall, every other one walking the other way.
    const auto start = [](int i, int end) {
        const float west = -25.0f, east = 25.0f;
        // For end 0, even rows give the west side and odd rows the east; for end 1 it is the other
        // way round. Row 3 starts at (25, -20.5) and its other end is (-25, -20.5).
        return NavVec3f{(i % 2 == end) ? west : east, -25.0f + 1.5f * float(i), 0};
    };
    for (int i = 0; i < walkers; ++i) {
        const std::string name = "walker" + std::to_string(i);
        // The walker starts at its end 0. Two separate bodies mark the ends, so the goals stay
        // where they are while the walker moves.
        world.Body(name, start(i, 0));
        for (int end = 0; end < 2; ++end)
            ends[end].push_back(world.Body(name + "_end" + std::to_string(end), start(i, end), false));
        managers.push_back(world.Manager(name + "_motion", name));
    }
    // Holds the end each walker goes to next. It begins at 1 because they all stand at end 0.
    std::vector<int> heading(std::size_t(walkers), 1);
    auto frame = [&] {
        for (int i = 0; i < walkers; ++i) {
            character::NewMotionManager& m = *managers[std::size_t(i)];
            // WalkTo is called nowhere else in this benchmark, so a walker's first walk also
            // starts here and depends on a manager without a goal counting as arrived.
            if (m.GetMoveTo().IsArrived()) {
                // Back and forth between the row's two ends.
                int& end = heading[std::size_t(i)];
                m.WalkTo(ends[end][std::size_t(i)], character::FindPathMode::Dynamic, true, false, 0, 0, false, 1.0f,
                         false);
                // Turned only after the walk was ordered: the first goes to end 1, the next to end
                // 0.
                end = 1 - end;
            }
            m.Action(0.016f);
            m.Update();
        }
    };
    // These frames give the first walks and their paths time to be set up before allocations are
    // counted.
    for (int i = 0; i < 10; ++i) frame();
    {
        // Allocations are counted but not forbidden here, unlike in AvoidanceSteering, because
        // planning a path takes memory.
        AllocationCounter allocations(state);
        for (auto _ : state) frame();
    }
    world.reports.FailOnErrors(state);
}
// The last of the 20 rows lies at y = 3.5, south of the wall at 5.5. More walkers would not fit
// this layout: a 22nd row would be at 6.5, on the wall's edge.
BENCHMARK(WalkingCharacters)->Arg(20);

}  // namespace
