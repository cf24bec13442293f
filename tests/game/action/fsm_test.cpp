/*
 * Tests state machines made of two actors: a definition that lists states, allowed transitions and
 * events, and a machine that refers to it by name and holds the current state and a stack. Probes
 * log the commands that events send, so each test can compare results, stack and calls. A
 * definition must exist before its machine, and the actors an event names before the definition.
 * Later tests save and load a machine, feed it damaged data and run it without a usable
 * definition.
 */
#include "game/action/fsm_actors.h"

#include <sstream>

#include "game/action/action_fixture.h"
#include "game/world/save_game.h"
#include "support/mutation.h"

namespace {

// "idle" is the default and so index 0; then walk 1, run 2, in the order the text first names them.
constexpr const char* kModes = R"(
name "modes" default "idle"
states
    { name "walk" next "run" "idle" "walk"
      on_enter { actor "hud" cmd "show" param "walking" }
      on_exit { actor "hud" cmd "leave_walk" except_states "run" } { actor "cam" cmd "calm" call_on_load 1 } }
    { name "run" next "walk" whatever 1
      on_enter { actor "cam" cmd "shake" call_on_load 1 } { actor "ghost" cmd "boo" } }
    { name "idle" next "walk"
      on_enter { actor "hud" cmd "idle_in" }
      on_exit { actor "hud" cmd "idle_out" call_on_load 1 } }

)";

/// Sends "clear_stack" to its target whenever it is called: an event that empties the machine's stack.
class StackClearer : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        m_scope = scope;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
    }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(cmd);
        // Runs in the middle of a transition of that same machine, since the call comes from one
        // of its events. A null target makes it do nothing.
        if (v3d_CFrmActor* fsm = target.Get()) fsm->call(info, sender, "clear_stack");
    }

    // Set by the test once the machine exists, because the machine needs its definition and the
    // definition needs this actor.
    v3d_CUtilEye<v3d_CFrmActor> target;

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
};

class FsmTest : public ActionTest {
protected:
    // Both probes come first, so that the events of a definition made later find them by name.
    FsmTest() {
        AddProbe("hud");
        AddProbe("cam");
    }

    /// A definition actor, held by the fixture.
    zt_CModFSMDef* Def(std::string_view config, const char* name) {
        // The returned plain pointer stays good while the fixture lives: growing the vector moves
        // the holders, not the actors.
        defs.push_back(Init<zt_CModFSMDef>(config, name));
        return defs.back().Get();
    }

    // The definition is found by name at this moment, so Def() has to come first; the defaults fit
    // kModes.
    v3d_CUtilPtr<zt_CModFSM> Machine(const char* name = "machine", const char* def = "modes") {
        return Init<zt_CModFSM>(std::string("name \"") + name + "\" def_actor \"" + def + "\"", name);
    }

    /// The probes' log without the caller info, and emptied.
    static std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const std::string& line : CallLog()) {
            std::istringstream words(line);
            std::string word, out;
            for (int i = 0; words >> word; ++i)
                if (i != 2) out += (out.empty() ? "" : " ") + word;
            sent.push_back(out);
        }
        CallLog().clear();
        return sent;
    }

    // Copies the stack into a plain vector of state indices, which compares and prints easily in
    // an expectation.
    static std::vector<int> Stack(const zt_CFSM& fsm) { return {fsm.GetStack().begin(), fsm.GetStack().end()}; }

    std::vector<v3d_CUtilPtr<zt_CModFSMDef>> defs;
};

TEST_F(FsmTest, DefinitionNamesStatesInOrderAndReportsMissingTargets) {
    zt_CModFSMDef* def = Def(kModes, "modes");
    // The event for "ghost" belongs to entering "run"; its absence is reported once, while the
    // definition is read, and not again when the event is due.
    EXPECT_EQ(TakeCodes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"}) << "only \"ghost\"";
    v3d_FrmLines lines;
    def->DumpInfo(lines);
    EXPECT_EQ(lines, (v3d_FrmLines{"State machine definition:", "idle(0) walk(1) run(2) "}));

    const auto fsm = Machine();
    lines.Clear();
    fsm->DumpInfo(lines);
    EXPECT_EQ(lines, (v3d_FrmLines{"State:", "idle"}));
    EXPECT_TRUE(fsm->IsActive());
    EXPECT_TRUE(Sent().empty()) << "starting sends nothing";

    // "limbo" and "b" have no entry of their own, yet they become states because the default and a
    // "next" name them. Having no "next" list, "limbo" allows no way out, so "a" and "b" are
    // refused although they exist.
    Def("name \"stuck\" default \"limbo\" states { name \"a\" next \"b\" }", "stuck");
    const auto held = Machine("held", "stuck");
    EXPECT_EQ(held->GetFSM().GetCurrentName(), "limbo") << "a state only named exists";
    EXPECT_EQ(held->GetFSM().SetState("a"), zt_FSMResult::NotAllowed);
    EXPECT_EQ(held->GetFSM().SetState("limbo"), zt_FSMResult::AlreadyThere);
    EXPECT_EQ(held->GetFSM().SetState("b"), zt_FSMResult::NotAllowed);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FsmTest, TransitionsSendLeaveThenEnterCommandsInOrder) {
    Def(kModes, "modes");
    rec.errors.clear();
    using R = zt_FSMResult;
    // Each case starts a new machine in "idle". Results are compared one by one with the requests,
    // and the sent commands as a single list over the whole case. Staying in place or being
    // refused sends nothing, which is why "walk" requested twice shows "walking" once.
    const struct {
        std::vector<const char*> states;
        std::vector<R> results;
        std::vector<std::string> sent;
    } cases[] = {
        {{"walk"}, {R::Changed}, {"hud call idle_out", "hud callStr show walking"}},
        {{"run", "idle", "nosuch", ""}, {R::NotAllowed, R::AlreadyThere, R::NoSuchState, R::NoSuchState}, {}},
        {{"walk", "walk"}, {R::Changed, R::AlreadyThere}, {"hud call idle_out", "hud callStr show walking"}},
        // Leaving walk for run skips the event that excepts run; the missing "ghost" gets nothing.
        {{"walk", "run", "walk"},
         {R::Changed, R::Changed, R::Changed},
         {"hud call idle_out", "hud callStr show walking", "cam call calm", "cam call shake",
          "hud callStr show walking"}},
        {{"walk", "idle"},
         {R::Changed, R::Changed},
         {"hud call idle_out", "hud callStr show walking", "hud call leave_walk", "cam call calm", "hud call idle_in"}},
    };
    for (const auto& c : cases) {
        const auto fsm = Machine();
        std::vector<R> results;
        for (const char* state : c.states) results.push_back(fsm->GetFSM().SetState(state));
        EXPECT_EQ(results, c.results) << c.states.back();
        // Also empties the log, so the next machine starts with a clean one.
        EXPECT_EQ(Sent(), c.sent) << c.states.back();
    }
    const auto fsm = Machine();
    fsm->callStr("test", nullptr, "set_state", "walk");
    ASSERT_FALSE(CallLog().empty());
    // Reads the raw log, since Sent() would strip the info; rfind() from position 0 tests whether
    // the line starts with this text.
    EXPECT_EQ(CallLog()[0].rfind("hud call cfg.qlm|", 0), 0u) << "the caller info is the position of \"cmd\"";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FsmTest, PushAndPopKeepTheStackOnlyForTransitionsThatHappen) {
    Def(kModes, "modes");
    const auto actor = Machine();
    zt_CFSM& fsm = actor->GetFSM();
    using R = zt_FSMResult;
    EXPECT_EQ(fsm.PopState(), R::NotAllowed) << "empty stack";
    // A push stores the index of the state being left and not of the one requested. Pushing "idle"
    // while in it changes nothing but stores 0.
    EXPECT_EQ(fsm.PushState("idle"), R::AlreadyThere);
    EXPECT_EQ(Stack(fsm), std::vector<int>{0}) << "pushed all the same";
    // A refused or unknown target must leave the stack as it was, or a later pop would go back to
    // a state that was never left.
    EXPECT_EQ(fsm.PushState("run"), R::NotAllowed);
    EXPECT_EQ(fsm.PushState("nosuch"), R::NoSuchState);
    EXPECT_EQ(fsm.PushState("walk"), R::Changed);
    EXPECT_EQ(fsm.PushState("run"), R::Changed);
    // One 0 from pushing "idle" onto itself, another 0 from leaving it for "walk", and 1 from
    // leaving "walk" for "run".
    EXPECT_EQ(Stack(fsm), (std::vector<int>{0, 0, 1}));

    // The machine is in "run", so a pop meant for "walk" does nothing; the next one names "run"
    // and goes back to 1.
    actor->callStr("test", nullptr, "pop_state", "walk");
    EXPECT_EQ(fsm.GetCurrentName(), "run") << "a named pop only in that state";
    actor->callStr("test", nullptr, "pop_state", "run");
    EXPECT_EQ(fsm.GetCurrentName(), "walk");
    actor->call("test", nullptr, "pop_state");
    EXPECT_EQ(fsm.GetCurrentName(), "idle");
    EXPECT_EQ(Stack(fsm), std::vector<int>{0});

    // SetState() leaves the stack alone, so the 0 on top now belongs to "idle", which "run" may
    // not enter. The refused pop keeps its entry.
    fsm.SetState("walk");
    fsm.SetState("run");
    EXPECT_EQ(fsm.PopState(), R::NotAllowed) << "run may not go back to idle";
    EXPECT_EQ(Stack(fsm), std::vector<int>{0});
    // Clearing forgets the way back but does not change the current state.
    actor->call("test", nullptr, "clear_stack");
    EXPECT_TRUE(Stack(fsm).empty());
    EXPECT_EQ(fsm.GetCurrentName(), "run");
    actor->callStr("test", nullptr, "push_state", "walk");
    EXPECT_EQ(Stack(fsm), std::vector<int>{2});
}

// Guards the order inside PopState(): leaving "b" runs an event that clears the stack before the
// pop has finished, so the pop must not take an entry from a stack that is already empty.
TEST_F(FsmTest, APopWhoseEventsEmptyTheStackRemovesNothingMore) {
    v3d_CUtilPtr<StackClearer> clearer = Init<StackClearer>("name \"clearer\"", "clearer");
    Def(R"(name "loop" states
        { name "a" next "b" }
        { name "b" next "a" on_exit { actor "clearer" cmd "go" } })",
        "loop");
    const auto actor = Machine("machine", "loop");
    clearer->target = actor.Get();
    zt_CFSM& fsm = actor->GetFSM();
    // No default is given and the machine starts in "a", so this push stores 0 and leaves a single
    // entry for the pop.
    EXPECT_EQ(fsm.PushState("b"), zt_FSMResult::Changed);
    EXPECT_EQ(fsm.PopState(), zt_FSMResult::Changed);
    EXPECT_EQ(fsm.GetCurrentName(), "a");
    EXPECT_TRUE(Stack(fsm).empty());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FsmTest, LoadingFiresOnlyTheEventsMarkedForIt) {
    Def(kModes, "modes");
    const auto saved = Machine();
    saved->GetFSM().PushState("walk");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    saved->callObj("test", nullptr, "save", save.Get());
    saved->callObj("test", nullptr, "save", save.Get());
    // The two fields are the state and the stack; a second save that added its values would give
    // four.
    EXPECT_EQ(save->GetChunk()->m_Fields.GetCount(), 2) << "saving again replaces the values";
    // Sent through the stored bytes and back, so the load below sees what a reader would get and
    // not the chunk still in memory.
    const v3d_CUtilQlmChunkPtr read = Loaded(Stored(save->GetChunk()));
    // Throws away what the saved machine sent, so that what follows comes from loading alone.
    Sent();

    const auto fresh = Machine();
    const v3d_CUtilPtr<world::SaveGame> load = new world::SaveGame(read, 1);
    fresh->callObj("test", nullptr, "load", load.Get());
    EXPECT_EQ(fresh->GetFSM().GetCurrentName(), "walk");
    EXPECT_EQ(Stack(fresh->GetFSM()), std::vector<int>{0});
    // Going from "idle" to "walk" would normally send both commands, but of the two only the one
    // for leaving "idle" has "call_on_load".
    EXPECT_EQ(Sent(), std::vector<std::string>{"hud call idle_out"}) << "not \"show\"";

    // Goes from "walk" to "run". "leave_walk" stays out as it is not marked, while "calm" and
    // "shake" are.
    fresh->GetFSM().Load(*Chunk("state 2"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"cam call calm", "cam call shake"}));
    EXPECT_EQ(Stack(fresh->GetFSM()), std::vector<int>{0}) << "no \"stack\" keeps the stack";
    // A "stack" field without values empties the stack, unlike a field that is absent. Loading
    // "run" into "run" fires its marked event again, where SetState() would send nothing.
    fresh->GetFSM().Load(*Chunk("state 2 stack"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"cam call shake"}) << "also into the same state";
    EXPECT_TRUE(Stack(fresh->GetFSM()).empty());
}

TEST_F(FsmTest, ALoadOutsideTheDefinitionIsIgnored) {
    Def(kModes, "modes");
    const auto actor = Machine();
    actor->GetFSM().PushState("walk");
    Sent();
    // A load is taken whole or not at all. With three states the valid indices are 0 to 2, so 3,
    // -1 and 70000 are out of range; a float or a name is no index either. In the last two a good
    // state comes with one bad stack entry, and that alone must reject the load.
    for (const char* bad : {"", "stack 1", "state", "state 1.0", "state \"walk\"", "state 3", "state -1", "state 70000",
                            "state 1 stack 0 3", "state 1 stack -2"}) {
        actor->GetFSM().Load(*Chunk(bad));
        EXPECT_EQ(actor->GetFSM().GetCurrentName(), "walk") << bad;
        EXPECT_EQ(Stack(actor->GetFSM()), std::vector<int>{0}) << bad;
        EXPECT_TRUE(Sent().empty()) << bad;
    }
}

TEST_F(FsmTest, DamagedSavedStateIsSurvived) {
    Def(kModes, "modes");
    const auto saved = Machine();
    saved->GetFSM().PushState("walk");
    saved->GetFSM().PushState("run");
    const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    saved->GetFSM().Save(*chunk);
    const std::vector<std::uint8_t> image = Stored(chunk.Get());

    const auto actor = Machine();
    // One machine takes the damaged data of every run, so a bad value accepted once would show up
    // in later runs too. Bytes that no longer give a chunk are skipped; what does load must leave
    // a named state and stack indices from 0 to 2.
    const auto load = [&](std::span<const std::uint8_t> bytes) {
        const v3d_CUtilQlmChunkPtr read = Loaded(bytes);
        if (read) actor->GetFSM().Load(*read);
        EXPECT_FALSE(actor->GetFSM().GetCurrentName().IsEmpty());
        for (const int index : Stack(actor->GetFSM())) EXPECT_TRUE(index >= 0 && index < 3) << index;
    };
    MutationReport report = RunMutations(image, 16, 1500, load);
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // Cuts the image short as well, which reaches ends of data that changed bytes may miss.
    report = RunTruncations(image, load);
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

TEST_F(FsmTest, AMachineWithoutDefinitionIsReportedAndChangesNothing) {
    const auto lost = Machine("lost", "nosuch");
    // An unknown name gives two reports, one from the look-up and one from the machine. In the
    // next case "hud" is found but is not a definition, so the machine alone complains.
    EXPECT_EQ(TakeCodes(), (std::vector<std::string>{"frm/actor/frm_admin.name_not_found",
                                                     "vorak_ext/mod/action/metastate.ambigious_definition"}));
    const auto wrong = Machine("wrong", "hud");
    // Stops the test if there is no report, since the next lines read the first one.
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "vorak_ext/mod/action/metastate.ambigious_definition")
        << "a probe is no definition";
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "hud");
    EXPECT_EQ(rec.errors[0].msg.GetArg(0).View().substr(0, 8), "cfg.qlm|") << "at the \"def_actor\" field";
    rec.errors.clear();
    // Both machines exist but have no definition, so each command must be ignored silently. Even
    // "state 0 stack 0", which fits any definition with a state, must not load: the current name
    // stays empty, and so does the stack.
    for (const auto& fsm : {lost, wrong}) {
        fsm->callStr("test", nullptr, "set_state", "walk");
        fsm->callStr("test", nullptr, "push_state", "walk");
        fsm->call("test", nullptr, "pop_state");
        fsm->GetFSM().Load(*Chunk("state 0 stack 0"));
        EXPECT_EQ(fsm->GetFSM().GetCurrentName(), "");
        EXPECT_TRUE(Stack(fsm->GetFSM()).empty());
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
