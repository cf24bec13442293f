// The engine factory, state factory and state actors: states made from configuration, handed out,
// advanced, written as reference blocks, and saved and loaded with the scene and its responders.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "frm/actor/actor_ser.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/eng_factory_actor.h"
#include "mod/engbase/factory_fixture.h"
#include "mod/engbase/state_actor.h"
#include "support/mutation.h"

namespace {

/// Makes a position in the state of its "state" actor, registers itself for it in the state's
/// registry, answers `HasCmd("touch")` and counts the "touched" commands it gets.
class Responder final : public v3d_CFrmActor {
public:
    // Looks the state actor up by name in the scope, so that actor has to exist first; the tests
    // call MakeState before they make a responder. The state and its registry are both fetched by
    // command, and the new position then goes into the registry with this actor as its responder,
    // which is how a later Notify on that position gets here.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CUtilStr statePath;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Require("state", statePath).Finish();
        cfg.Register(m_entry);
        v3d_CFrmActor* state = scope->FindActorReq(GetName(), statePath);
        const auto engState =
            FrmActorUtil_CallObj<v3d_CEngState>(GetMsgHandler(), GetName(), state, this, "get_stateobj");
        const auto resp =
            FrmActorUtil_CallObj<v3d_CModEngUtilResp>(GetMsgHandler(), GetName(), state, this, "get_respobj");
        // Without a state or a registry the actor stays in place, with a null pos and no entry in
        // any registry.
        if (!engState || !resp) return;
        pos = engState->NewPos("responder", "door");
        // An easily recognised place with the identity rotation; the loading test looks for its y
        // of 2.
        pos->SetTransf({{1, 2, 3}, {0, 0, 0, 1}});
        resp->AddEntry(GetMsgHandler(), GetName(), pos.Get(), this);
    }
    // This answers to "touch", while call counts "touched"; the loading test passes both names to
    // Notify.
    bool HasCmd(v3d_CFrmCmd cmd) override { return cmd == "touch"; }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "touched") {
            ++touched;
            return;
        }
        v3d_CFrmActor::call(info, sender, cmd);
    }
    // Runs for storing and loading alike, so the order of base, scope entry and position is the
    // layout in the stream. The counter is left out: a loaded responder starts at 0 and counts
    // just what it gets after loading.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_entry);
        EngSer_PosPtr(ctx, GetName(), pos);
    }

    v3d_CUtilPtr<v3d_CEngPos> pos;
    int touched = 0;

private:
    // Filled by cfg.Register when the actor is made from configuration, and by Serialize when it
    // is loaded.
    v3d_CFrmAdminEntry m_entry;
};

// The state actor's class is listed here under a second name, so it can be created as
// "ebstate.world" as well as "mod_engbase.state"; the holder type test depends on that.
constexpr v3d_CompTableEntry kStateTestActors[] = {
    v3d_CompEntry<Responder>("responder"),
    v3d_CompEntry<v3d_CModEngBaseState>("world"),
};

// The module is a function static: the first call builds it, and later calls share the same object
// until the process ends.
v3d_CCompModuleEntry* StateTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("ebstate", kStateTestActors);
    return module.Admit(buildTag);
}

// Refers to the engine factory by its name "eng", so an actor of that name must be in the scope
// before this configuration is used.
constexpr const char* kStateFactory = R"(name "sf" engfactory "eng" modelfactory "" posgenfactory "" physfactory ""
    shaderfactory "" texfactory "" wavefactory "")";
// The configuration MakeState builds for its default name, for tests that append an entry or
// create the actor under another type.
constexpr const char* kState = R"(name "state_world" statefactory_actor "sf" statefactory_cmd "create_stateobj")";

// Admits the "ebstate" module in the constructor, before a test body can ask for one of its types.
class StateActorTest : public FactoryTest {
protected:
    StateActorTest() { disp->Admit(rec.Handler(), "shell", "ebstate", StateTestModule, nullptr); }

    // The engine factory comes first because the state factory looks it up while it is being made.
    void MakeFactories() {
        eng = Make("mod_engbase.engfactory", R"(name "eng" factory_type "eng_imp.eng_factory")");
        sf = Make("mod_engbase.statefactory", kStateFactory);
    }
    // Needs "sf" in the scope, so MakeFactories has to run first. The name is a parameter so that
    // one scope can hold several state actors.
    v3d_CUtilPtr<v3d_CModEngBaseState> MakeState(const char* name = "state_world") {
        const std::string config =
            std::string("name \"") + name + R"(" statefactory_actor "sf" )" + R"(statefactory_cmd "create_stateobj")";
        return MakeAs<v3d_CModEngBaseState>("mod_engbase.state", config);
    }
    // The process id keeps test processes that run at the same time from writing to the same file.
    std::string TempPath(const char* name) const {
        return std::string(::testing::TempDir()) + name + std::to_string(::getpid());
    }
    // Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives the
    // empty string too.
    static std::string FileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    v3d_FrmActorPtr eng;
    v3d_FrmActorPtr sf;
};

TEST_F(StateActorTest, EachStateActorGetsItsOwnStateWithRegistryAndTreeManager) {
    MakeFactories();
    const auto first = MakeState("first");
    const auto second = MakeState("second");
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    ASSERT_NE(first->GetState(), nullptr);
    ASSERT_NE(second->GetState(), nullptr);
    EXPECT_NE(first->GetState(), second->GetState());

    // The objects handed out by command must be the very ones the actor holds, and the two actors
    // must share neither state nor tree manager.
    auto* state = ObjOf<v3d_CEngState>(first.Get(), "get_stateobj");
    auto* resp = ObjOf<v3d_CModEngUtilResp>(first.Get(), "get_respobj");
    auto* trees = ObjOf<v3d_CEngFrmTreeMgr>(first.Get(), "get_treemgrobj");
    EXPECT_EQ(state, first->GetState());
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->GetState(), state);
    EXPECT_NE(trees, nullptr);
    EXPECT_NE(trees, ObjOf<v3d_CEngFrmTreeMgr>(second.Get(), "get_treemgrobj"));
    EXPECT_EQ(state->GetOwner(), first->GetHolder());
    EXPECT_EQ(first->intCall("test", nullptr, "get_answer_to_ultimate_question"), 42);
    EXPECT_TRUE(first->IsActive());

    // The holder's type name is the actor's own type name with "_hol" appended.
    v3d_CUtilStr typeName, typeVersion;
    first->GetHolder()->GetCompType(typeName, typeVersion);
    EXPECT_EQ(typeName, "mod_engbase.state_hol");
    v3d_CUtilStr refInfo, refName;
    state->GetRefStateRes(refInfo, refName);
    EXPECT_EQ(refName, "") << "no reference state without ref_res";
    EXPECT_EQ(dynamic_cast<v3d_CModEngBaseStateFactory*>(sf.Get())->GetEngFactory(),
              ObjOf<v3d_CEngFactory>(eng.Get(), "get_engfactoryobj"));
}

TEST_F(StateActorTest, TheHolderTypeFollowsTheTypeTheActorWasCreatedUnder) {
    MakeFactories();
    const auto actor = MakeAs<v3d_CModEngBaseState>("ebstate.world", kState);
    v3d_CUtilStr typeName, typeVersion;
    actor->GetHolder()->GetCompType(typeName, typeVersion);
    EXPECT_EQ(typeName, "ebstate.world_hol");
}

TEST_F(StateActorTest, TheStepAdvancesBothClocksByTheFrameTime) {
    MakeFactories();
    const auto actor = MakeState();
    v3d_CEngState* state = actor->GetState();
    const double sim = state->GetSimTime(), local = state->GetLocalTime();
    actor->Action(0.25F);
    actor->Action(0.5F);
    EXPECT_DOUBLE_EQ(state->GetSimTime() - sim, 0.75);
    EXPECT_DOUBLE_EQ(state->GetLocalTime() - local, 0.75);
}

TEST_F(StateActorTest, TheReferenceResourceIsLoadedByName) {
    MakeFactories();
    const auto actor =
        MakeAs<v3d_CModEngBaseState>("mod_engbase.state", std::string(kState) + R"( ref_res "levels/ref.state")");
    // The resource name comes back as configured, and the info starts with the configuration file
    // it was read from; the 8 characters compared are "cfg.qlm" and the bar.
    v3d_CUtilStr refInfo, refName;
    actor->GetState()->GetRefStateRes(refInfo, refName);
    EXPECT_EQ(refName, "levels/ref.state");
    EXPECT_EQ(refInfo.View().substr(0, 8), "cfg.qlm|");
    EXPECT_NE(std::find(files->requested.begin(), files->requested.end(), "levels/ref.state"), files->requested.end());
}

TEST_F(StateActorTest, AReferenceBlockIsWrittenIntoTheNamedFileAndAnEmptyOneWithoutState) {
    MakeFactories();
    const auto actor = MakeState();
    const std::string path = TempPath("ref_state");
    actor->callStr("test", nullptr, "store_ref_into_file", v3d_CUtilStr(path.c_str()));
    const std::string text = FileText(path);
    // An assertion, not an expectation, because substr(4) throws on a text shorter than four
    // bytes.
    ASSERT_GT(text.size(), 4 + std::string(v3d_CompBuildKey).size());
    EXPECT_EQ(text.substr(4, std::string(v3d_CompBuildKey).size()), v3d_CompBuildKey)
        << "a checksum word, then the code version";

    // The command succeeds and returns an object, but one of the wrong type. That is reported
    // once, and the actor is still created, with a null state.
    const auto stateless = MakeAs<v3d_CModEngBaseState>(
        "mod_engbase.state", R"(name "none" statefactory_actor "eng" statefactory_cmd "get_engfactoryobj")");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"frm/actor/frm_actor_util.call_obj_assert_type"}))
        << "an engine factory is no state";
    EXPECT_EQ(stateless->GetState(), nullptr);
    for (const char* call : {"get_stateobj", "get_respobj", "get_treemgrobj"})
        EXPECT_EQ(stateless->objCall("test", nullptr, call).Get(), nullptr) << call;
    EXPECT_EQ(stateless->intCall("test", nullptr, "get_answer_to_ultimate_question"), 0);
    // Stepping and storing must both cope with the null state. The store reuses the path of the
    // block written above, so leftover content would show up in the comparison.
    stateless->Action(0.1F);
    stateless->callStr("test", nullptr, "store_ref_into_file", v3d_CUtilStr(path.c_str()));
    EXPECT_EQ(FileText(path), "") << "the old file is replaced by an empty one";
    std::remove(path.c_str());
}

// The missing factory is reported while the state factory is made, yet the actor exists and
// answers create_stateobj with null.
TEST_F(StateActorTest, AStateFactoryWithoutEngineFactoryMakesNoState) {
    sf = Make("mod_engbase.statefactory", kStateFactory);
    EXPECT_EQ(ErrorsWithFirstArg(), (std::vector<std::string>{"frm/actor/frm_admin.name_not_found level"}));
    EXPECT_EQ(sf->objCall("test", nullptr, "create_stateobj").Get(), nullptr);
    MakeFactories();
    // Both results are held at once, so the second state cannot reuse the first one's address and
    // the pointer comparison means something.
    const v3d_FrmObjPtr a = sf->objCall("test", nullptr, "create_stateobj");
    const v3d_FrmObjPtr b = sf->objCall("test", nullptr, "create_stateobj");
    EXPECT_NE(dynamic_cast<v3d_CEngState*>(a.Get()), nullptr);
    EXPECT_NE(a.Get(), b.Get()) << "every call makes a new state";
}

// Saves a state actor and its responder, loads them into a second scope while the originals are
// still alive, and checks that the copies are linked to each other and not to the originals.
TEST_F(StateActorTest, SavingAndLoadingRestoresTheSceneAndEachResponderOnce) {
    MakeFactories();
    const auto stateActor = MakeState();
    const v3d_FrmActorPtr responder = Make("ebstate.responder", R"(name "door" state "state_world")");
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
    stateActor->Action(2.0F);

    // Objects that exist on both sides of the stream are declared as known instead of being saved.
    // Writing and reading must declare them in the same order; the scope is the one that differs,
    // which moves the loaded actors into the new one.
    const auto known = [&](v3d_CCompSerCtx& ctx, v3d_CFrmAdmin* in) {
        v3d_CompSerKnownObj(ctx, "known", files.Get());
        v3d_CompSerKnownObj(ctx, "known", in);
        v3d_CompSerKnownObj(ctx, "known", sf.Get());
    };
    Write([&](v3d_CCompSerCtx& ctx) {
        known(ctx, scope.Get());
        // v3d_FrmSerActor is also used to fill its argument on loading, so storing hands it local
        // pointers. The state goes first, and Read below has to keep that order.
        v3d_FrmActorPtr state = stateActor.Get(), other = responder;
        v3d_FrmSerActor(ctx, "store", state);
        v3d_FrmSerActor(ctx, "store", other);
    });
    ASSERT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];

    // A scope of its own lets the loaded actors carry the same names as the originals.
    loadedScope = NewScope("loaded");
    v3d_FrmActorPtr loadedState, loadedResponder;
    Read([&](v3d_CCompSerCtx& ctx) {
        known(ctx, loadedScope.Get());
        v3d_FrmSerActor(ctx, "load", loadedState);
        v3d_FrmSerActor(ctx, "load", loadedResponder);
    });
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];

    auto* state = dynamic_cast<v3d_CModEngBaseState*>(loadedState.Get());
    auto* door = dynamic_cast<Responder*>(loadedResponder.Get());
    ASSERT_NE(state, nullptr);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(state->GetState(), nullptr);
    EXPECT_NE(state->GetState(), stateActor->GetState()) << "a fresh state, filled from the stream";
    EXPECT_EQ(state->GetState()->GetOwner(), state->GetHolder());
    EXPECT_EQ(loadedScope->FindActor("state_world"), state);
    ASSERT_NE(door->pos.Get(), nullptr);
    EXPECT_EQ(door->pos->GetState(), state->GetState());
    EXPECT_EQ(door->pos->GetTransf().t.y, 2.0F);

    // One entry means the responder was neither lost nor entered twice, and a single Notify must
    // therefore raise the count to exactly 1.
    v3d_CModEngUtilResp* resp = state->GetHolder()->GetResp();
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->GetState(), state->GetState());
    EXPECT_EQ(resp->GetEntryCount(), 1);
    resp->Notify(door->pos.Get(), "touch", "test", nullptr, "touched");
    EXPECT_EQ(door->touched, 1);
    EXPECT_EQ(dynamic_cast<Responder*>(responder.Get())->touched, 0) << "the saved responder is not called";

    // The loaded state must still take a step and answer commands, not just compare well.
    loadedState->Action(1.0F);
    EXPECT_EQ(state->intCall("test", nullptr, "get_answer_to_ultimate_question"), 42);
}

TEST_F(StateActorTest, ADamagedSavedStateThrowsAMessageAndNeverCrashes) {
    MakeFactories();
    const auto stateActor = MakeState();
    const v3d_FrmActorPtr responder = Make("ebstate.responder", R"(name "door" state "state_world")");
    const auto known = [&](v3d_CCompSerCtx& ctx, v3d_CFrmAdmin* in) {
        v3d_CompSerKnownObj(ctx, "known", files.Get());
        v3d_CompSerKnownObj(ctx, "known", in);
        v3d_CompSerKnownObj(ctx, "known", sf.Get());
    };
    Write([&](v3d_CCompSerCtx& ctx) {
        known(ctx, scope.Get());
        v3d_FrmActorPtr state = stateActor.Get(), other = responder;
        v3d_FrmSerActor(ctx, "store", state);
        v3d_FrmSerActor(ctx, "store", other);
    });
    // Takes the intact save as raw bytes; the stream stands at its end after writing and has to be
    // rewound before reading.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(stream->GetSize()));
    stream->SetPos(0);
    stream->Read(static_cast<int>(image.size()), image.data());

    // Every damaged copy gets its own stream and scope, so nothing a broken load leaves behind can
    // reach the next one. The actors are declared after the scope and are therefore released
    // before it.
    const MutationReport report = RunMutations(image, 41, 300, [&](std::span<const std::uint8_t> bytes) {
        const v3d_CUtilPtr<v3d_CUtilMemStream> damaged = new v3d_CUtilMemStream(nullptr, "state", "state");
        damaged->Write(static_cast<int>(bytes.size()), bytes.data());
        damaged->SetPos(0);
        const v3d_CUtilPtr<v3d_CFrmAdmin> into = NewScope("loaded");
        v3d_FrmActorPtr a, b;
        ReadFrom(damaged.Get(), [&](v3d_CCompSerCtx& ctx) {
            known(ctx, into.Get());
            v3d_FrmSerActor(ctx, "load", a);
            v3d_FrmSerActor(ctx, "load", b);
        });
        // An actor may come out of a damaged stream, and then it has to survive a step as well.
        if (a) a->Action(0.1F);
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
