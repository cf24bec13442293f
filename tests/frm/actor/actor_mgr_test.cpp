/*
 * Checks how an actor manager numbers, steps, notifies, removes and stores its members, with
 * scripted actors that change the manager while it walks over them. A fixture builds a manager
 * with an environment and keeps its own reference to every probe, so tests can look at actors the
 * manager has let go. Most tests change an actor's state, which moves it between the manager's
 * sets, and then call `Action`, which does the removal. A derived fixture writes a manager to a
 * memory stream and reads it back, once with a damaged member count. A global count of living
 * probes shows after each test that no reference was left over.
 */
#include "frm/actor/actor_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "frm/actor/frm_fixture.h"
#include "util/stream/mem_stream.h"

namespace {

// Raised by the constructor and lowered by the destructor of `Probe`; the fixture expects 0 at the
// end, so a leaked reference in one test shows there.
int probesAlive = 0;

// An actor that counts what its owner does to it and runs a scripted deed when stepped, called or
// torn down.
class Probe : public v3d_CFrmActor {
public:
    Probe() { ++probesAlive; }
    ~Probe() override { --probesAlive; }

    // The step is counted before the scripted deed runs, so the count is right even if the deed
    // changes the actor's state or re-enters the manager.
    void Action(float) override {
        ++steps;
        if (onAction) onAction();
    }
    void SetActive(bool active) override { activations.push_back(active); }
    void DoneActor() override {
        ++dones;
        if (onDone) onDone();
    }
    // Stores whether there was an owner at the time of each notice: true after an insertion, false
    // after a detach.
    void OnOwnerSet() override { ownerSets.push_back(GetOwner() != nullptr); }
    // The command is recorded before the script runs, so in a nested broadcast the outer command
    // stands before the inner one in `calls`.
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        calls.emplace_back(cmd.GetChars());
        lastInfo = info;
        lastSender = sender;
        if (onCall) onCall(cmd.GetChars());
    }
    // Stores just what the base class stores. Counters, lists and scripts are left out, so a
    // loaded probe starts with its own fresh ones.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }

    int steps = 0;
    int dones = 0;
    std::vector<bool> activations;
    std::vector<bool> ownerSets;
    std::vector<std::string> calls;
    v3d_CUtilStr lastInfo;
    v3d_CFrmActor* lastSender = nullptr;
    std::function<void()> onAction;
    std::function<void()> onDone;
    std::function<void(const std::string&)> onCall;
};

// This entry name and the module name below together form "mgrtest.probe", the type that `Make`
// gives its probes; the spellings must agree, or a stored probe can't be made again on loading.
constexpr v3d_CompTableEntry kMgrActors[] = {v3d_CompEntry<Probe>("probe")};

// The static module is built on the first call and shared by all later fixtures in the process.
v3d_CCompModuleEntry* MgrModule(const char* buildTag) {
    static v3d_CCompTableModule module("mgrtest", kMgrActors);
    return module.Admit(buildTag);
}

class ActorMgrTest : public FrmTest {
protected:
    // The module is admitted so that the factory dispatcher can create probes when a state is
    // loaded. The environment is set before any insertion, because a manager without one throws on
    // `Insert`.
    ActorMgrTest() {
        env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "mgrtest", MgrModule, nullptr);
        mgr = new v3d_CFrmActorMgr;
        mgr->SetEnv(env.Get());
    }
    // The manager goes first and the fixture's references second. After both, a probe still alive
    // is held by something else, which the count reveals.
    ~ActorMgrTest() override {
        mgr.Reset();
        probes.clear();
        EXPECT_EQ(probesAlive, 0);
    }

    // Makes a probe without inserting it. The reference returned stays valid after the manager
    // drops the actor, because `probes` holds it until the fixture ends. The state is set before
    // there is an owner, so `Insert` meets it as the starting state.
    Probe& Make(const char* name, v3d_FrmActorState state = v3d_FrmActorState::Active) {
        v3d_CUtilPtr<Probe> probe = new Probe;
        probe->SetCompType("mgrtest.probe", v3d_CompBuildKey);
        probe->SetEnv(env.Get());
        probe->SetName(name);
        probe->SetActorState(state);
        probes.push_back(probe);
        return *probe;
    }
    Probe& Add(const char* name, v3d_FrmActorState state = v3d_FrmActorState::Active) {
        Probe& probe = Make(name, state);
        mgr->Insert("test", &probe);
        return probe;
    }
    // Takes a member function pointer so that `DumpInfo` and `GetChildNames` share one path, and
    // copies the lines to standard strings that compare easily and print well on failure.
    std::vector<std::string> Lines(void (v3d_CFrmActorMgr::*list)(v3d_FrmLines&) const) const {
        v3d_FrmLines lines;
        (mgr.Get()->*list)(lines);
        std::vector<std::string> texts;
        for (const v3d_CUtilStr& line : lines) texts.emplace_back(line.View());
        return texts;
    }

    v3d_CUtilPtr<v3d_CFrmActorMgr> mgr;
    std::vector<v3d_CUtilPtr<Probe>> probes;
};

TEST_F(ActorMgrTest, IdsStartAtOneAndTheLastFreedIsGivenFirst) {
    Probe& a = Add("a");
    Probe& b = Add("b");
    Probe& c = Add("c");
    EXPECT_EQ(a.GetId(), 1);
    EXPECT_EQ(b.GetId(), 2);
    EXPECT_EQ(c.GetId(), 3);
    EXPECT_EQ(a.GetOwner(), mgr.Get());

    // Setting the state doesn't remove the actor; the following `Action` does, and that is when id
    // 2 becomes free.
    b.SetActorState(v3d_FrmActorState::Destroy);
    mgr->Action(0.1f);
    EXPECT_EQ(b.GetId(), 2) << "a removed actor keeps its id";
    EXPECT_EQ(b.GetOwner(), nullptr);
    EXPECT_EQ(b.dones, 1);
    EXPECT_EQ(mgr->FindById("2"), nullptr);
    EXPECT_EQ(Add("d").GetId(), 2);

    // Freed in insertion order 1 then 3: 3 comes back first, then 1, then a new number.
    a.SetActorState(v3d_FrmActorState::Destroy);
    c.SetActorState(v3d_FrmActorState::Destroy);
    mgr->Action(0.1f);
    EXPECT_EQ(Add("e").GetId(), 3);
    EXPECT_EQ(Add("f").GetId(), 1);
    // Ids 1, 2 and 3 are taken again by f, d and e, so no freed one is left and the count goes on
    // at 4.
    EXPECT_EQ(Add("g").GetId(), 4);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ActorMgrTest, AnActorWithAnIdIsReportedAndLeftAlone) {
    Probe& a = Add("lamp.qlm|3,1");
    mgr->Insert("cfg.qlm|9,2", &a);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_mgr.id_twice");
    // The report names the place of the failed insertion first and the name of the actor second.
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "cfg.qlm|9,2");
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "lamp.qlm|3,1");
    EXPECT_EQ(mgr->GetCount(), 1);

    // Another manager without environment throws, and the actor keeps its first owner.
    v3d_CUtilPtr<v3d_CFrmActorMgr> other = new v3d_CFrmActorMgr;
    EXPECT_THROW(other->Insert("x", &a), v3d_CUtilMsg);
    EXPECT_EQ(a.GetOwner(), mgr.Get());
    // A null actor is ignored: no throw, no report, and the count stays at 1.
    mgr->Insert("x", nullptr);
    EXPECT_EQ(mgr->GetCount(), 1);
}

TEST_F(ActorMgrTest, MembersLearnWhetherTheyAreActiveOnEveryStateNotice) {
    Probe& idle = Add("idle", v3d_FrmActorState::Deactive);
    // The manager isn't active yet and the actor is deactive, but insertion still brings one
    // notice, with false.
    EXPECT_EQ(idle.activations, std::vector<bool>{false});
    EXPECT_EQ(idle.ownerSets, std::vector<bool>{true});

    mgr->SetActive(true);
    EXPECT_EQ(idle.activations, std::vector<bool>{false}) << "only the active set is told";
    Probe& busy = Add("busy");
    EXPECT_EQ(busy.activations, std::vector<bool>{true});

    idle.SetActorState(v3d_FrmActorState::Active);
    // Leaving the active set for the recycled one counts as deactivation, so busy hears false here
    // and nothing more when the manager itself is switched off below.
    busy.SetActorState(v3d_FrmActorState::Recycle);
    EXPECT_EQ(idle.activations, (std::vector<bool>{false, true}));
    EXPECT_EQ(busy.activations, (std::vector<bool>{true, false}));
    EXPECT_EQ(mgr->GetFirstRecycled(), &busy);

    mgr->SetActive(false);
    EXPECT_EQ(idle.activations, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(busy.activations, (std::vector<bool>{true, false}));
}

// The cast, in insertion order: a destroys itself; b deactivates d and switches e off and on; c inserts
// n; f broadcasts, and g, told by the broadcast, switches itself off and on; n, the last, tries to
// step and activate the manager again. Every member but d steps once per frame.
TEST_F(ActorMgrTest, MembersChangingTheManagerDuringActionLeaveEveryOtherMemberSteppedOnce) {
    mgr->SetActive(true);
    Probe& a = Add("a");
    Probe& b = Add("b");
    Probe& c = Add("c");
    Probe& d = Add("d");
    Probe& e = Add("e");
    Probe& f = Add("f");
    Probe& g = Add("g");
    Probe& h = Add("h");
    // Made but not inserted; c inserts it in the middle of the first step.
    Probe& n = Make("n");
    a.onAction = [&] { a.SetActorState(v3d_FrmActorState::Destroy); };
    b.onAction = [&] {
        d.SetActorState(v3d_FrmActorState::Deactive);
        e.SetActorState(v3d_FrmActorState::Deactive);
        e.SetActorState(v3d_FrmActorState::Active);
    };
    c.onAction = [&] {
        // c is stepped in the second frame too. Without this test it would insert n again, which
        // is reported as an error and would break the final check for no errors.
        if (n.GetOwner() == nullptr) mgr->Insert("c", &n);
    };
    // Every member hears the ping, whatever its set: a, which has asked to be destroyed but isn't
    // removed yet, d, which is deactive, and n, which has just joined.
    f.onAction = [&] { mgr->CallAll("f", &f, "ping"); };
    // g leaves the active set and returns to it before its own turn. It must still be stepped
    // once, neither skipped nor doubled.
    g.onCall = [&](const std::string&) {
        g.SetActorState(v3d_FrmActorState::Deactive);
        g.SetActorState(v3d_FrmActorState::Active);
    };
    n.onAction = [&] {
        // This nested step must do nothing; otherwise the members, n included, would show more
        // than one step.
        mgr->Action(1.0f);
        mgr->SetActive(true);
    };
    // Drops the notices from insertion, so the checks below see just what happened during the
    // step.
    for (Probe* p : {&a, &b, &c, &d, &e, &f, &g, &h}) p->activations.clear();

    mgr->Action(0.1f);
    const std::vector<std::pair<Probe*, int>> afterOne = {{&a, 1}, {&b, 1}, {&c, 1}, {&d, 0}, {&e, 1},
                                                          {&f, 1}, {&g, 1}, {&h, 1}, {&n, 1}};
    for (const auto& [p, steps] : afterOne) {
        EXPECT_EQ(p->steps, steps) << p->GetName().View();
        EXPECT_EQ(p->calls, std::vector<std::string>{"ping"}) << p->GetName().View();
    }
    EXPECT_EQ(a.dones, 1);
    EXPECT_EQ(a.GetOwner(), nullptr);
    EXPECT_EQ(a.ownerSets.back(), false);
    // Eight were added and n makes nine; a has left.
    EXPECT_EQ(mgr->GetCount(), 8);
    // The id is 9 and not 1, since a still held its own id when c inserted n.
    EXPECT_EQ(n.GetId(), 9);
    // The stored activation reached nobody; the members heard only of their own state changes.
    EXPECT_TRUE(h.activations.empty());
    EXPECT_EQ(d.activations, std::vector<bool>{false});
    EXPECT_EQ(e.activations, (std::vector<bool>{false, true}));

    mgr->Action(0.1f);
    // In the second frame a is gone and d is still deactive, so the other seven go from one step
    // to two.
    for (Probe* p : {&b, &c, &e, &f, &g, &h, &n}) EXPECT_EQ(p->steps, 2) << p->GetName().View();
    EXPECT_EQ(a.steps, 1);
    EXPECT_EQ(d.steps, 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ActorMgrTest, ABroadcastInsideABroadcastReachesEveryMemberAndTheOuterOneGoesOn) {
    Probe& first = Add("first");
    Probe& second = Add("second");
    Probe& third = Add("third");
    second.onCall = [&](const std::string& cmd) {
        if (cmd == "outer") mgr->CallAll("inner info", &second, "inner");
    };
    third.onCall = [&](const std::string& cmd) {
        // Covers a different kind of walk, `ForEach`, nested in a broadcast; it runs when the
        // outer broadcast reaches the last member, so "job" ends all three lists.
        if (cmd == "outer") mgr->ForEach([](v3d_CFrmActor& actor) { actor.call("job", nullptr, "job"); });
    };
    mgr->CallAll("outer info", &first, "outer");

    EXPECT_EQ(first.calls, (std::vector<std::string>{"outer", "inner", "job"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"outer", "inner", "job"}));
    // third hears "inner" first: second starts the inner broadcast during its own outer call, and
    // that one runs to its end before the outer one reaches third.
    EXPECT_EQ(third.calls, (std::vector<std::string>{"inner", "outer", "job"}));
}

TEST_F(ActorMgrTest, ForEachPerformsAJobOnEveryMemberInInsertionOrder) {
    // `ForEach` takes an object with a `Perform` method as well as a lambda. It must work on the
    // caller's object and not on a copy, as `order` is read from it afterwards.
    struct Job {
        void Perform(v3d_CFrmActor* actor) { order += actor->GetName().View(); }
        std::string order;
    } job;
    Add("1");
    Add("2", v3d_FrmActorState::Deactive);
    Add("3", v3d_FrmActorState::Recycle);
    mgr->ForEach(job);
    EXPECT_EQ(job.order, "123");
}

TEST_F(ActorMgrTest, AMemberLeavingLeavesOnlyAfterItsTearDownAndFreesItsIdLast) {
    mgr->SetActive(true);
    Probe& keep = Add("keep");
    Probe& leave = Add("leave");
    Probe& late = Make("late");
    std::vector<std::string> order;
    // Inserts another actor in the middle of the tear-down, when the leaving one still has its
    // owner and its id.
    leave.onDone = [&] {
        order.push_back(leave.GetOwner() == mgr.Get() ? "done while owned" : "done after detach");
        mgr->Insert("done", &late);
    };
    leave.SetActorState(v3d_FrmActorState::Destroy);
    mgr->Action(0.1f);

    EXPECT_EQ(order, std::vector<std::string>{"done while owned"});
    EXPECT_EQ(leave.ownerSets.back(), false);
    EXPECT_EQ(late.GetId(), 3) << "the id of the member being removed was still in use";
    EXPECT_EQ(mgr->FindById("3"), &late);
    EXPECT_EQ(mgr->FindById("1"), &keep);
    EXPECT_EQ(mgr->FindById("2"), nullptr);
    EXPECT_EQ(late.GetOwner(), mgr.Get());
    // Once the removal is complete, id 2 is free and goes to the next actor.
    EXPECT_EQ(Add("next").GetId(), 2);
}

TEST_F(ActorMgrTest, ClearAndDestructionDetachEveryMemberSoThatSurvivorsNeverReachTheDeadManager) {
    Probe& a = Add("a");
    Probe& b = Add("b", v3d_FrmActorState::Deactive);
    mgr->Clear();
    EXPECT_EQ(a.dones, 1);
    EXPECT_EQ(b.dones, 1);
    EXPECT_EQ(a.GetOwner(), nullptr);
    EXPECT_EQ(b.GetOwner(), nullptr);
    EXPECT_EQ(mgr->GetCount(), 0);
    EXPECT_EQ(Add("c").GetId(), 1) << "ids start again";

    Probe& d = Add("d");
    // The fixture's `probes` keeps d alive past its manager, which is the case under test: its
    // owner must have been cleared.
    mgr.Reset();
    EXPECT_EQ(d.dones, 0) << "destruction gives no tear-down";
    EXPECT_EQ(d.GetOwner(), nullptr);
    d.SetActorState(v3d_FrmActorState::Destroy);  // would reach the freed manager through a stale owner
    EXPECT_EQ(d.ownerSets.back(), false);
}

// A container that never steps or activates its manager, as a group of the game keeps its children.
TEST_F(ActorMgrTest, AManagerUsedOnlyToHoldItsMembersNeedsNeitherActionNorActivation) {
    Probe& a = Add("a");
    Probe& b = Add("b", v3d_FrmActorState::Deactive);
    EXPECT_EQ(a.GetOwner(), mgr.Get());
    // `GetById` takes a number and `FindById` a text; both must lead to the members.
    EXPECT_EQ(mgr->GetById(1), &a);
    EXPECT_EQ(mgr->FindById("2"), &b);
    EXPECT_EQ(a.GetActorState(), v3d_FrmActorState::Active) << "the member's own state is left as it is";

    mgr->CallAll("group", nullptr, "ping");
    EXPECT_EQ(a.calls, std::vector<std::string>{"ping"});
    EXPECT_EQ(b.calls, std::vector<std::string>{"ping"});

    // Asking to be destroyed moves the member, but only a step would remove it.
    a.SetActorState(v3d_FrmActorState::Destroy);
    EXPECT_EQ(mgr->GetCount(), 2);
    EXPECT_EQ(mgr->GetById(1), &a);
    EXPECT_EQ(a.dones, 0);

    mgr->Clear();
    for (Probe* p : {&a, &b}) {
        EXPECT_EQ(p->dones, 1) << p->GetName().View();
        EXPECT_EQ(p->steps, 0) << p->GetName().View();
        EXPECT_EQ(p->GetOwner(), nullptr) << p->GetName().View();
        // Notices with false are allowed, as insertion gives one; a true would mean that something
        // activated the member.
        EXPECT_EQ(std::count(p->activations.begin(), p->activations.end(), true), 0) << p->GetName().View();
    }
    EXPECT_EQ(mgr->GetCount(), 0);
    Probe& c = Add("c");
    EXPECT_EQ(c.GetId(), 1);
    EXPECT_EQ(mgr->GetById(1), &c);
    EXPECT_FALSE(mgr->IsActive());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ActorMgrTest, AManagerReleasedByAMemberDuringAWalkFinishesTheWalk) {
    Probe& a = Add("a");
    Probe& b = Add("b");
    // Drops the fixture's reference to the manager in the middle of its own walk. The manager must
    // stay alive until the walk ends, or going on to b would touch freed memory.
    a.onCall = [&](const std::string&) { mgr.Reset(); };
    // A raw pointer is needed, as `mgr` is empty after the script has run. It must not be used
    // once the call below has returned.
    v3d_CFrmActorMgr* raw = mgr.Get();
    raw->CallAll("x", nullptr, "go");
    EXPECT_EQ(b.calls, std::vector<std::string>{"go"});
    EXPECT_EQ(a.GetOwner(), nullptr);

    // Stepping goes on to the destroy pass.
    mgr = new v3d_CFrmActorMgr;
    Probe& c = Add("c");
    // d starts in the destroy state, so its tear-down shows that `Action` went on to its destroy
    // pass after c had released the manager during the stepping.
    Probe& d = Add("d", v3d_FrmActorState::Destroy);
    c.onAction = [&] { mgr.Reset(); };
    raw = mgr.Get();
    raw->Action(0.1f);
    EXPECT_EQ(d.dones, 1);
    EXPECT_EQ(d.GetOwner(), nullptr);
    EXPECT_EQ(c.GetOwner(), nullptr);
}

TEST_F(ActorMgrTest, DumpAndChildNamesListTheMembersBySetAndId) {
    Add("a");
    Add("b", v3d_FrmActorState::Recycle);
    Add("c", v3d_FrmActorState::Deactive);
    Add("d", v3d_FrmActorState::Destroy);
    // A recycled member is listed as "unknown state"; this exact text is expected, as are the
    // brackets and the trailing space.
    EXPECT_EQ(Lines(&v3d_CFrmActorMgr::DumpInfo),
              (std::vector<std::string>{"- 1 [active] ", "- 2 [unknown state] ", "- 3 [deactive] ", "- 4 [destroy] "}));
    EXPECT_EQ(Lines(&v3d_CFrmActorMgr::GetChildNames), (std::vector<std::string>{"1", "2", "3", "4"}));

    const struct {
        const char* text;
        // Null means that no member may be found. The whole text must be the number of a member:
        // "1x" is refused in spite of its leading 1, and "99999999999" doesn't fit in 32 bits. "4"
        // finds d although it waits to be destroyed.
        const char* found;
    } cases[] = {{"1", "a"},    {"4", "d"},     {"0", nullptr},  {"5", nullptr},          {"-1", nullptr},
                 {"", nullptr}, {"x", nullptr}, {"1x", nullptr}, {"99999999999", nullptr}};
    for (const auto& c : cases) {
        v3d_CFrmActor* actor = mgr->FindById(c.text);
        if (c.found == nullptr) {
            EXPECT_EQ(actor, nullptr) << c.text;
        } else {
            ASSERT_NE(actor, nullptr) << c.text;
            EXPECT_EQ(actor->GetName(), c.found) << c.text;
        }
    }
}

TEST_F(ActorMgrTest, DestroyAllTakesActiveAndDeactiveMembersAndLeavesTheirStateFields) {
    Probe& a = Add("a");
    Probe& b = Add("b", v3d_FrmActorState::Deactive);
    Probe& c = Add("c", v3d_FrmActorState::Recycle);
    mgr->DestroyAll();
    // `DestroyAll` moves the members to the destroy set without touching their state fields, so
    // the field still says active while the dump, which goes by the set, says destroy.
    EXPECT_EQ(a.GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(b.GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_EQ(Lines(&v3d_CFrmActorMgr::DumpInfo),
              (std::vector<std::string>{"- 1 [destroy] ", "- 2 [destroy] ", "- 3 [unknown state] "}));
    mgr->Action(0.1f);
    EXPECT_EQ(a.steps, 0);
    // Just c is left: `DestroyAll` doesn't take recycled members.
    EXPECT_EQ(mgr->GetCount(), 1);
    EXPECT_EQ(mgr->GetFirstRecycled(), &c);

    Probe& d = Add("d", v3d_FrmActorState::Recycle);
    mgr->DestroyRecycled();
    // Unlike `DestroyAll`, `DestroyRecycled` does change the state field of the members it takes.
    EXPECT_EQ(c.GetActorState(), v3d_FrmActorState::Destroy);
    EXPECT_EQ(d.GetActorState(), v3d_FrmActorState::Destroy);
    EXPECT_EQ(mgr->GetFirstRecycled(), nullptr);
    mgr->Action(0.1f);
    EXPECT_TRUE(mgr->IsEmpty());
    // Each of the two gets its tear-down; the sum is enough here, as neither was torn down before.
    EXPECT_EQ(c.dones + d.dones, 2);
}

class ActorMgrSerTest : public ActorMgrTest {
protected:
    // Registers the environment as a known object, so the stored manager can refer to it. `Load`
    // must register the same object at the same point, or the reference wouldn't resolve.
    void Store(v3d_CUtilPtr<v3d_CFrmActorMgr>& held) {
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        v3d_CompSerKnownObj(ctx, "store", env.Get());
        v3d_CompSer(ctx, "store", held);
        ctx.CheckDone();
    }
    // Rewinds first, because storing leaves the stream at its end. If reading throws, the
    // exception passes on to the caller, which the test of bad counts relies on.
    v3d_CUtilPtr<v3d_CFrmActorMgr> Load() {
        stream->SetPos(0);
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        v3d_CUtilPtr<v3d_CFrmActorMgr> read;
        v3d_CompSer(ctx, "load", read);
        return read;
    }

    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
};

TEST_F(ActorMgrSerTest, MembersComeBackInOrderWithTheirStatesAndFreshIds) {
    mgr->SetActive(true);
    Add("one");
    Add("two", v3d_FrmActorState::Deactive);
    Add("three", v3d_FrmActorState::Recycle);
    // Removing "one" frees id 1, which "four" then gets although it is inserted last. The order 2,
    // 3, 1 thus differs from the order of ids, and the test can tell which of the two is stored.
    mgr->GetById(1)->SetActorState(v3d_FrmActorState::Destroy);
    mgr->Action(0.1f);
    Add("four", v3d_FrmActorState::Active);
    ASSERT_EQ(Lines(&v3d_CFrmActorMgr::GetChildNames), (std::vector<std::string>{"2", "3", "1"}));

    Store(mgr);
    const v3d_CUtilPtr<v3d_CFrmActorMgr> read = Load();
    ASSERT_TRUE(read);
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(read->GetEnv(), env.Get());
    EXPECT_TRUE(read->IsActive());
    v3d_FrmLines lines;
    read->DumpInfo(lines);
    ASSERT_EQ(lines.GetCount(), 3);
    // Ids are given anew in stored order: "two", which had id 2, is now 1, and "four", which had
    // 1, is now 3.
    EXPECT_EQ(lines[0], "- 1 [deactive] ");
    EXPECT_EQ(lines[1], "- 2 [unknown state] ");
    EXPECT_EQ(lines[2], "- 3 [active] ");
    const char* names[] = {"two", "three", "four"};
    for (int id = 1; id <= 3; ++id) {
        v3d_CFrmActor* member = read->GetById(id);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->GetName(), names[id - 1]);
        EXPECT_EQ(member->GetOwner(), read.Get());
    }
    // The manager was stored active, so its active member must be told on loading too. Lists of
    // notices aren't stored, so this one comes from the load.
    EXPECT_EQ(dynamic_cast<Probe*>(read->GetById(3))->activations.back(), true);
}

TEST_F(ActorMgrSerTest, AStoredMemberCountThatCannotBeTrueThrows) {
    Add("one");
    Store(mgr);
    // Known environment id, sub-object marker, id and tag, environment reference, active flag: the
    // count follows at byte 15.
    const std::int32_t counts[] = {-1, 1000, 0x7fffffff};
    for (const std::int32_t count : counts) {
        const auto u = static_cast<std::uint32_t>(count);
        // The count is written with its highest byte first: 1000 is 0x3e8 and becomes 0, 0, 3,
        // 0xe8, and -1 becomes four times 0xff.
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                                      static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
        // Overwrites the same four bytes on every round and leaves the rest of the state as
        // stored. If fields are added before the count, this position must move with them.
        stream->SetPos(15);
        stream->Write(4, bytes);
        try {
            Load();
            ADD_FAILURE() << count;
        } catch (const v3d_CUtilMsg& msg) {
            EXPECT_EQ(msg.m_Code, "comp/state/comp_ser.read_count") << count;
        }
    }
}

}  // namespace
