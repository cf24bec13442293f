// The navigation graph actor made by the game's module, over a graph file served as a resource and an
// engine state with standard models that the model builder makes.
#include "game/nav/navigation_graph_actor.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/nav/nav_graph_fixture.h"
#include "game/nav/nav_scene.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

using nav::NavigationGraphActor;
using nav::NavVec3f;

namespace {

/// Answers "get_stateobj" with the scene's engine state.
class StateActor final : public v3d_CFrmActor {
public:
    // Commands other than "get_stateobj" go to the base class. Once a test clears the state, the
    // answer is an empty pointer, which stands for a state that is gone.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmObjPtr state;
    // Filled when the fixture registers this actor in its scope.
    v3d_CFrmAdminEntry entry;
};

/// The twelve triangles of the box from lo to hi, each facing outwards.
std::vector<Triangle> Box(const NavVec3f& lo, const NavVec3f& hi) {
    std::vector<Triangle> out;
    // Bits 0, 1 and 2 of i choose hi over lo for x, y and z: corner 5 is (hi.x, lo.y, hi.z).
    const auto corner = [&](int i) { return NavVec3f{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    // Pairs of faces for x, y and z, the lo side before the hi side. Each lists its corners in
    // order round the rim, so the diagonal from the first to the third splits it into two
    // triangles.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const NavVec3f centre = (lo + hi) * 0.5f;
    for (const auto& f : faces) {
        Triangle a{corner(f[0]), corner(f[1]), corner(f[2])};
        Triangle b{corner(f[0]), corner(f[2]), corner(f[3])};
        for (Triangle* t : {&a, &b}) {
            // The cross product is the triangle's normal. If it points towards the box's centre,
            // the dot product is negative, and swapping two corners turns the triangle round.
            if ((t->at(1) - t->at(0)).Cross(t->at(2) - t->at(0)).Dot(t->at(0) - centre) < 0)
                std::swap(t->at(1), t->at(2));
            out.push_back(*t);
        }
    }
    return out;
}

// Sets up what an actor needs to be made from text: an environment with resources and the game's
// module, and a scope in which the engine state can be found by name.
class NavigationGraphActorTest : public NavSceneTest {
protected:
    NavigationGraphActorTest() : env(new v3d_CFrmEnv), disp(new v3d_CCompFactoryDisp), scope(new v3d_CFrmAdmin) {
        env->SetMsgHandler(rec.Handler());
        env->SetResMgr(resMgr.Get());
        env->SetMemStack(stack.Get());
        // The name admitted here is the part before the dot in the type names that the tests pass
        // to Make.
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        stateActor = new StateActor;
        stateActor->SetEnv(env.Get());
        stateActor->SetName("state");
        stateActor->state = state.Get();
        // This is the name that state "state" in the configurations refers to; another name, such
        // as "ghost", is not found.
        scope->Register("fixture", stateActor->entry, "state", stateActor.Get());
    }

    // Makes an actor as the game would, from configuration text. The stream's name, cfg.qlm, is
    // what error reports give as their place.
    v3d_FrmActorPtr Make(const char* type, const std::string& config) {
        v3d_CUtilPtr<v3d_CUtilMemStream> text = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        text->Write(static_cast<int>(config.size()), config.data());
        // Writing leaves the position at the end, so it is set back for the parser to read from
        // the start.
        text->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr param;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", text.Get(), true, encoding, param);
        return v3d_FrmCreateActor(env.Get(), "made", type, scope.Get(), param.Get());
    }
    // Gives null if no actor was made or it is of another class, so tests assert the result before
    // use. The pointer returned by Make lives until the result has been built from the cast.
    v3d_CUtilPtr<NavigationGraphActor> MakeGraphActor(const std::string& config) {
        return dynamic_cast<NavigationGraphActor*>(Make("mod_engobj_zantor.navigationgraphactor", config).Get());
    }

    std::vector<std::string> ErrorKeys() const {
        std::vector<std::string> keys;
        for (const auto& e : rec.errors) keys.emplace_back(e.msg.m_Code.View());
        return keys;
    }

    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<StateActor> stateActor;
};

TEST_F(NavigationGraphActorTest, LoadsItsGraphFileAndFindsPaths) {
    // The configuration names only yard.nav; the actor looks for it in this folder.
    resMgr->Put("art/locations/pathfinder/yard.nav",
                GraphFile(Cell(1, 0, 0, {2}) + Cell(2, 4, 0, {1, 3}) + Cell(3, 8, 0, {2})));
    const v3d_CUtilPtr<NavigationGraphActor> actor =
        MakeGraphActor("name \"navgraph\" filename \"yard.nav\" state \"state\"");
    ASSERT_TRUE(actor);
    EXPECT_TRUE(rec.errors.empty());
    // Asserted, because back() on an empty list is undefined.
    ASSERT_FALSE(rec.infos.empty());
    EXPECT_EQ(rec.infos.back().msg.m_Code, "vorak_ext/mod/engobj/navigationgraphactor.init");
    nav::DynamicNavGraph& graph = actor->GetGraph();
    nav::NavGraphNode* start = graph.FindNodeNear({1, 1, 0});
    nav::NavGraphNode* goal = graph.FindNodeNear({11, 1, 0});
    ASSERT_TRUE(start && goal);
    const v3d_CUtilPtr<nav::Path> path = actor->FindPath(*start, *goal);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->nodes.size(), 3u);
    graph.BlockObstacle({6, 2, 0}, 0.5f);
    EXPECT_GT(graph.GetNextDynamicIndex(), 3) << "pieces count up from the highest loaded index";
}

TEST_F(NavigationGraphActorTest, AMissingOrTruncatedFileIsReportedAndLeavesTheGraphEmpty) {
    const v3d_CUtilPtr<NavigationGraphActor> missing =
        MakeGraphActor("name \"a\" filename \"gone.nav\" state \"state\"");
    ASSERT_TRUE(missing);
    // Asserted, so that errors[0] below exists. Its argument 1 carries the full path, folder
    // included.
    ASSERT_EQ(ErrorKeys(), std::vector<std::string>{"NavigationGraphActor::LoadNavigationGraph"});
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "art/locations/pathfinder/gone.nav");
    EXPECT_EQ(missing->GetGraph().FindNodeNear({1, 1, 0}), nullptr);

    // Cleared so that the check on the second actor sees only its own reports.
    rec.errors.clear();
    std::vector<std::uint8_t> bytes = GraphFile(Cell(1, 0, 0, {2}) + Cell(2, 4, 0, {1}));
    bytes.resize(bytes.size() - 2);
    resMgr->Put("art/locations/pathfinder/cut.nav", bytes);
    const v3d_CUtilPtr<NavigationGraphActor> cut = MakeGraphActor("name \"b\" filename \"cut.nav\" state \"state\"");
    ASSERT_TRUE(cut) << "set-up goes on";
    // The reader's report is the only one: the actor adds none of its own for a file that was
    // found but could not be read.
    EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"game/nav/nav_graph.truncated"});
    EXPECT_EQ(cut->GetGraph().FindNodeNear({1, 1, 0}), nullptr);
}

TEST_F(NavigationGraphActorTest, LineOfSightMeasuresFromTheRaisedStart) {
    // A wall (0xA) across x = 5, from z = 0 to 3: seen by the collision segment test.
    Place("wall", Box({5, -3, 0}, {5.2f, 3, 3}), Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 0xA);
    const v3d_CUtilPtr<NavigationGraphActor> actor = MakeGraphActor("name \"a\" filename \"\" state \"state\"");
    ASSERT_TRUE(actor);
    // A clear line answers 1.0 and a blocked one the distance to the hit, so this 1.0 is not a
    // length: the line is 4 long and ends before the wall.
    EXPECT_FLOAT_EQ(actor->LineOfSight({0, 0, 0}, {4, 0, 0}), 1.0f);
    EXPECT_NEAR(actor->LineOfSight({0, 0, 0}, {10, 0, 0}), 5.0f, 1e-4f);
    // The line climbs 3 over 8, so at x = 5 it has risen 1.875. The distance is sqrt(25 + 3.516),
    // about 5.34, counted from the raised start and not from the ground.
    EXPECT_NEAR(actor->LineOfSight({0, 0, 0}, {8, 0, 3}), (NavVec3f{5, 0, 1.875f}).GetLength(), 1e-3f);
    // Without the raise, the line would be at z = 2.75 when it meets x = 5, below the wall's top
    // at 3, and would hit.
    EXPECT_FLOAT_EQ(actor->LineOfSight({0, 0, 0}, {10, 0, 5.5f}), 1.0f) << "over the wall once raised";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(actor->LineOfSight({nan, 0, 0}, {10, 0, 0}), -1.0f);

    // The placed objects, the state actor and the fixture each let go, so that nothing in the test
    // still holds the state. Both queries must then refuse: -1.0, and false for the sweep.
    m_placed.clear();
    stateActor->state = nullptr;
    state = nullptr;
    EXPECT_FLOAT_EQ(actor->LineOfSight({0, 0, 0}, {10, 0, 0}), -1.0f) << "once the state is gone";
    EXPECT_FALSE(actor->SweepTest({0, 0, 0}, {10, 0, 0}, 0.3f, 0.3f, 0, 0));
}

TEST_F(NavigationGraphActorTest, TheSweepIsRefusedByAGapNarrowerThanTheBody) {
    // Two blocks at x 4.5 to 5.5 leave a gap of 1.0 around y = 0.
    Place("north", Box({4.5f, 0.5f, -1}, {5.5f, 5, 3}), Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 0);
    Place("south", Box({4.5f, -5, -1}, {5.5f, -0.5f, 3}), Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 0);
    // Place answers the position's id, which a case below passes as the walker so that the sweep
    // ignores this one body.
    const int post = Place("post", Box({7, -0.2f, -1}, {7.4f, 0.2f, 3}), Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 0);
    Place("ghost", Box({8, -1, -1}, {8.4f, 1, 3}), Placement({0, 0, 0}, {0, 0, 1}, 0, 1), 0x4);
    const v3d_CUtilPtr<NavigationGraphActor> actor = MakeGraphActor("name \"a\" filename \"\" state \"state\"");
    ASSERT_TRUE(actor);
    // Half sizes of 0.3 and 0.7 make bodies 0.6 and 1.4 wide against a gap of 1.0. The first two
    // moves end at x = 6.5, so the slim body, reaching 6.8, stays short of the post at 7.
    const struct {
        NavVec3f to;
        float halfSize;
        int walker;
        bool free;
        const char* what;
    } cases[] = {
        {{6.5f, 0, 0}, 0.3f, 0, true, "a slim body passes the gap"},
        {{6.5f, 0, 0}, 0.7f, 0, false, "a wide body is refused"},
        {{10, 0, 0}, 0.3f, 0, false, "the post stops it beyond the gap"},
        {{10, 0, 0}, 0.3f, post, true, "unless the post is the walker's own; the ghost (bit 2) never counts"},
        {{0, 0, 0}, 0.7f, 0, true, "a move of length 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(actor->SweepTest({0, 0, 0}, c.to, c.halfSize, c.halfSize, c.walker, 0), c.free) << c.what;
    }
}

TEST_F(NavigationGraphActorTest, BadConfigurationIsReportedAtItsPlaceAndTheActorsSurvive) {
    // In turn: no fields at all, fields of the wrong type, and well-formed text whose state name
    // is not registered in the scope.
    const struct {
        const char* config;
        const char* code;
    } cases[] = {
        {"", "util/quilm/util_qlm_extract.field_not_found"},
        {"name \"a\" filename 5 state 3", "util/quilm/util_qlm_access."},
        {"name \"a\" filename \"x.nav\" state \"ghost\"", "frm/actor/frm_admin.name_not_found"},
    };
    for (const char* type : {"mod_engobj_zantor.navigationgraphactor", "mod_engobj_zantor.pathfindermakegraph"}) {
        for (const auto& c : cases) {
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(type, c.config);
            ASSERT_TRUE(actor) << type << " " << c.config;
            // One configuration can bring several reports, so the expected code may be any of
            // them.
            bool found = false;
            for (const auto& e : rec.errors) {
                // Compared as a prefix: the second case ends in a dot and accepts any code of that
                // group.
                found = found || std::string(e.msg.m_Code.View()).starts_with(c.code);
                // Argument 0 is the place of the error, and it must lie in the configuration text
                // for every report, not only the expected one.
                EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm")) << type << " " << e.msg.m_Code.View();
            }
            EXPECT_TRUE(found) << type << " " << c.config << " gives no " << c.code;
            // The queries run only on actors of this class; the cast gives null for others.
            if (auto* graph = dynamic_cast<NavigationGraphActor*>(actor.Get())) {
                EXPECT_EQ(graph->GetGraph().FindNodeNear({0, 0, 0}), nullptr);
                // Blocking on an empty graph has no polygon to cut and must simply return.
                graph->GetGraph().BlockObstacle({0, 0, 0}, 1);
                // None of the three has a state to ask.
                EXPECT_FLOAT_EQ(graph->LineOfSight({0, 0, 0}, {1, 0, 0}), -1.0f) << c.config;
                EXPECT_FALSE(graph->SweepTest({0, 0, 0}, {1, 0, 0}, 0.3f, 0.3f, 0, 0)) << c.config;
            }
        }
    }
}

}  // namespace
