/*
 * Checks the search actor against a real engine state built on fake factories. The search gets the
 * state and the responder registry from a StateHolder, lays its box around the translation of the
 * player, filters the instances it meets, and collects the responders registered for their
 * positions. Extract then takes the results out one by one. Tests therefore place instances first,
 * set the parameters, send "search" and only then read the count or extract.
 */
#include "mod/entity/search.h"

#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/space/space_scene.h"
#include "eng/state/state_imp.h"
#include "mod/engbase/resp_registry.h"
#include "mod/entity/entity_fixture.h"
#include "util/mem/mem_stack.h"

namespace {

/// Answers "get_stateobj" and "get_respobj" with the engine state and its registry.
class StateHolder : public Probe {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state.Get();
        if (cmd == "get_respobj") return resp.Get();
        return Probe::objCall(info, sender, cmd);
    }

    // The SearchTest constructor fills both before any search is made, since a search already asks
    // for them while it is being built.
    v3d_CUtilPtr<v3d_CEngState> state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> resp;
};

constexpr v3d_CompTableEntry kSearchTestActors[] = {v3d_CompEntry<StateHolder>("state")};

v3d_CCompModuleEntry* SearchTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("stest", kSearchTestActors);
    return module.Admit(buildTag);
}

/// A scene of unit boxes (half extent 0.5) whose instances have kind 0x10, an ilk number and text,
/// each on its own position with the given responders registered for it.
class SearchTest : public EntityTest {
protected:
    SearchTest() {
        // The module has to be admitted before "stest.state" can be made from its configuration
        // below.
        disp->Admit(rec.Handler(), "shell", "stest", SearchTestModule, nullptr);
        v3d_CEngDefFactories factories;
        factories.model = objs.Get();
        factories.posGen = objs.Get();
        factories.shader = shaders.Get();
        factories.tex = texs.Get();
        factories.wave = waves.Get();
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, factories);
        // Half the diagonal of this box is 0.5 × √3, about 0.866, which the precision cases
        // enclose with 0.8 and 0.9.
        v3d_CUtilPtr<v3d_CEngModelDef> def(new TestModelDef(TestMesh::Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
        model = state->NewModelFromDef("test", def.Get());

        const v3d_CUtilPtr<StateHolder> held = MakeAs<StateHolder>("stest.state", "name \"world\"", "world");
        probes.push_back(held.Get());
        holder = held.Get();
        holder->state = state.Get();
        holder->resp = new v3d_CModEngUtilResp;
        holder->resp->SetState(state.Get());
        player = AddMover("player");
        door = AddMover("door");
        chest = AddMover("chest");
        // Only the door understands "open", so an actor kind of "open" leaves the chest out.
        door->understood = {"open"};
    }

    void Place(const char* name, const v3d_FrmVec3f& at, int ilk, const char* ilkText,
               std::initializer_list<v3d_CFrmActor*> responders) {
        v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("test", name);
        pos->SetEnable(true);
        pos->SetTransf({at, {0, 0, 0, 1}});
        v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("test", name);
        inst->SetKindBase(0x10);
        inst->SetIlkInt(ilk);
        inst->SetIlkStr(ilkText);
        inst->SetModel(model.Get());
        inst->SetPos(pos.Get());
        // Responders belong to the position, not to the instance, and one actor may be registered
        // for several positions.
        for (v3d_CFrmActor* actor : responders) holder->resp->AddEntry(rec.Handler(), "test", pos.Get(), actor);
        positions.push_back(pos);
        insts.push_back(inst);
    }

    v3d_CUtilPtr<v3d_CModEntitySearch> MakeSearch(const std::string& extra = "") {
        return MakeAs<v3d_CModEntitySearch>(
            "mod_entity.search", "name \"finder\" state \"world\" transf_actor \"player\" " + extra, "finder");
    }

    /// The results, handed out last-appended first, by registered name.
    static std::vector<std::string> Extract(v3d_CFrmActor& search) {
        std::vector<std::string> names;
        // Read once before the loop, because each extraction takes a result away. Afterwards the
        // search is empty.
        const int count = search.intCall("c", nullptr, "get_actor_count");
        for (int i = 0; i < count; ++i)
            names.push_back(Text(v3d_FrmGetActorName(search.actorCall("c", nullptr, "extract_actor").Get())));
        EXPECT_EQ(search.actorCall("c", nullptr, "extract_actor").Get(), nullptr) << "one more is null";
        return names;
    }

    // Members are released in reverse order of declaration, so the fixture gives up instances,
    // positions and model before the state, and the state before the factories it was built with.
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<v3d_CEngModel> model;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    std::vector<v3d_CUtilPtr<v3d_CEngInst>> insts;
    StateHolder* holder = nullptr;
    Mover* player = nullptr;
    Mover* door = nullptr;
    Mover* chest = nullptr;
};

TEST_F(SearchTest, FindsRespondersByRangeIlkAndKind) {
    // The player stands at the origin. With range 1 the box ends at 1: the door spans x from 0.5
    // to 1.5 and is met, the chest starts at x = 2.5, and the edge starts at y = 1, where a mere
    // touch is no hit.
    Place("door", {1, 0, 0}, 4, "door_a", {door});
    Place("chest", {3, 0, 0}, 8, "chest", {chest, door});
    Place("edge", {0, 1.5f, 0}, 0, "door_b", {door});  // touches the box of range 1 and no more
    const v3d_CUtilPtr<v3d_CModEntitySearch> search = MakeSearch();
    ASSERT_EQ(rec.ErrorCount(), 0);

    // A responder is listed once for each instance found, so range 3 gives the door three times
    // and the chest once. A mask of 0 and empty texts filter nothing. With mask 0x5 only ilk 4
    // passes, as 4 & 5 is 4 while 8 & 5 and 0 & 5 are 0. The pattern is held against the ilk text,
    // so "door*" drops the chest's instance together with the door registered there.
    const struct {
        const char* what;
        float range;
        int kindMask;
        const char* pattern;
        const char* actorKind;
        float enumPrec;
        std::vector<std::string> found;  // in the order extract_actor hands them out
    } cases[] = {
        {"range 1", 1, 0, "", "", 0, {"door"}},
        {"range 3", 3, 0, "", "", 0, {"door", "door", "chest", "door"}},
        {"mask 0x5", 3, 0x5, "", "", 0, {"door"}},
        {"pattern", 3, 0, "door*", "", 0, {"door", "door"}},
        {"actor kind", 3, 0, "", "open", 0, {"door", "door", "door"}},
        {"precision above the half diagonal", 3, 0, "", "", 0.9f, {}},
        {"precision below it", 1, 0, "", "", 0.8f, {"door"}},
    };
    for (const auto& c : cases) {
        // All five parameters are set in every round, because the same search serves all cases and
        // would keep those of the case before.
        search->callFloat("c", nullptr, "set_range", c.range);
        search->callInt("c", nullptr, "set_kind_mask", c.kindMask);
        search->callStr("c", nullptr, "set_kind_pattern", c.pattern);
        search->callStr("c", nullptr, "set_actor_kind", c.actorKind);
        search->callFloat("c", nullptr, "set_enum_prec", c.enumPrec);
        search->call("c", nullptr, "search");
        std::vector<std::string> found = Extract(*search);
        // The enumeration's order is the state's own: compare as sets with their counts.
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = c.found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.what;
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(SearchTest, TheBoxFollowsTheReferenceTranslationButNotItsRotation) {
    Place("door", {6, 1, 0}, 4, "door_a", {door});
    // From (4, 1, 0) this box covers x from 4 to 6 and y from 0.9 to 1.1, and meets the door,
    // which begins at x = 5.5. Turned with the player by a quarter about z it would run along +y
    // near x = 4 and miss.
    const v3d_CUtilPtr<v3d_CModEntitySearch> search = MakeSearch("range_min 0.0 -0.1 -0.1 range_max 2.0 0.1 0.1");
    player->transf = {{4, 1, 0}, v3d_FrmQuatf::FromAxisAngle({0, 0, 1}, 1.5707964f)};
    search->call("c", nullptr, "search");
    EXPECT_EQ(Extract(*search), std::vector<std::string>{"door"}) << "along world +x from (4, 1, 0)";

    player->transf = {};
    search->call("c", nullptr, "search");
    EXPECT_EQ(search->intCall("c", nullptr, "get_actor_count"), 0) << "an all-zero reference finds nothing";
    player->transf = {{0, 0, 0}, {0, 0, 0, 1}};
    // Replaces the narrow box by one that reaches 7 to each side, far enough for the door at x =
    // 6.
    search->callFloat("c", nullptr, "set_range", 7);
    search->call("c", nullptr, "search");
    EXPECT_EQ(search->intCall("c", nullptr, "get_actor_count"), 1) << "only w = 1: searched at the origin";
    // The one result was not extracted, so the count of 0 shows that the reset drops results as
    // well as parameters.
    search->call("c", nullptr, "reset_params");
    EXPECT_EQ(search->intCall("c", nullptr, "get_actor_count"), 0);
    search->call("c", nullptr, "search");
    EXPECT_EQ(search->intCall("c", nullptr, "get_actor_count"), 0) << "no reference actor after the reset";
}

TEST_F(SearchTest, ABrokenPatternIsReportedAndMatchesNothing) {
    Place("door", {1, 0, 0}, 4, "door_a", {door});
    const v3d_CUtilPtr<v3d_CModEntitySearch> search = MakeSearch("kind_pattern \"[door\"");
    // The door is well within reach, so finding nothing is due to the pattern alone.
    search->callFloat("c", nullptr, "set_range", 2);
    search->call("c", nullptr, "search");
    EXPECT_EQ(search->intCall("c", nullptr, "get_actor_count"), 0);
    EXPECT_EQ(rec.LastCode(), "util/pattern/util_wildcard.syntax");
}

TEST_F(SearchTest, AStateActorWithoutStateIsReportedAtItsField) {
    const v3d_FrmActorPtr wrong = Add<WrongObj>("wrong", "oddball");
    rec.errors.clear();
    const v3d_FrmActorPtr search = Make("mod_entity.search", "name \"s\" state \"oddball\"", "s");
    // The two requests for an object, one for the state and one for the registry, fail separately,
    // and each is reported.
    ASSERT_EQ(rec.ErrorCount(), 2) << "neither the state nor the registry";
    for (const auto& e : rec.errors) {
        EXPECT_EQ(e.msg.m_Code, "frm/actor/frm_actor_util.call_obj_assert_type");
        EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm|1,")) << e.msg.GetArg(0).View();
    }
}

}  // namespace
