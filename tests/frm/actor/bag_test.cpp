/*
 * Checks how a bag actor passes commands, steps, activation, tear-down and member operations on to
 * the manager it holds. The members made by the fixture share one journal, so a single list of
 * texts shows both who was reached and in which order. Reports go to the fixture's recorder
 * instead, and a bag without a manager leaves the journal out of it. Several tests let a member
 * act back on the bag, or on a parameter, in the middle of a broadcast. The last test sends a bag
 * with its members through a memory stream and compares what comes back.
 */
#include "frm/actor/bag.h"

#include <gtest/gtest.h>

#include <functional>

#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm_fixture.h"
#include "slot_table.h"
#include "util/stream/mem_stream.h"

namespace {

// A recorder that also writes its steps, activations and tear-down into the journal, and may do
// something more while it handles a typed command.
class Member : public SlotRecorder {
public:
    explicit Member(const char* name) : SlotRecorder(name) {}

    // The journal pointer is used unchecked here, so it has to be set before the first step,
    // activation or tear-down reaches the member.
    void Action(float t) override { journal->push_back(Text(this) + ": action " + Text(t)); }
    // Only switching on is written down; switching off leaves no trace in the journal.
    void SetActive(bool on) override {
        if (on) journal->push_back(Text(this) + ": active");
    }
    void DoneActor() override { journal->push_back(Text(this) + ": done"); }
    // The line is recorded before the hook runs, so in a nested broadcast a member's outer line
    // stands ahead of the inner lines it causes.
    void callInt(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, int param) override {
        SlotRecorder::callInt(info, sender, cmd, param);
        if (onCommand) onCommand(cmd);
    }
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        SlotRecorder::call(info, sender, cmd);
        if (onCommand) onCommand(cmd);
    }
    void callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CFrmActor* param) override {
        SlotRecorder::callActor(info, sender, cmd, param);
        if (onCommand) onCommand(cmd);
    }

    // Empty unless a test sets it. It runs for callInt, call and callActor; the other slots are
    // only recorded.
    std::function<void(v3d_CFrmCmd)> onCommand;
};

class FrmBagTest : public FrmTest {
protected:
    // The bag gets a name and an environment but no manager. That comes with Fill, so a test that
    // skips Fill sees the bag without one.
    FrmBagTest() {
        bag->SetName("bag");
        bag->SetEnv(env.Get());
        mgr->SetEnv(env.Get());
    }

    // Gives the bag a manager with the members a, b and c, in this order, all active.
    void Fill() {
        // The manager has to be in place first: a bag without one drops what is inserted.
        bag->SetActorMgr(mgr.Get());
        for (const char* name : {"a", "b", "c"}) {
            v3d_CUtilPtr<Member> m = new Member(name);
            m->journal = &journal;
            m->SetEnv(env.Get());
            // Filling writes nothing into the journal, which the tests rely on when they compare
            // it without clearing it first.
            m->SetActorState(v3d_FrmActorState::Active);
            bag->InsertActor("fill", m.Get());
            members.push_back(m);
        }
    }

    // True for a command slot such as callInt, false for a value slot such as intCall, and false
    // for callTranslquatf although it is a command.
    bool IsForwarded(const SlotCase& c) const { return c.isCommand && std::string(c.slot) != "callTranslquatf"; }

    v3d_CUtilPtr<v3d_CFrmActorMgrBag> bag = new v3d_CFrmActorMgrBag;
    v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = new v3d_CFrmActorMgr;
    // Holds a reference of its own to each member, so a test can still question one that the
    // manager has let go. Indexes 0, 1 and 2 are a, b and c, which get the ids 1, 2 and 3.
    std::vector<v3d_CUtilPtr<Member>> members;
    std::vector<std::string> journal;
    v3d_FrmActorPtr sender = NamedActor("sender");
};

TEST_F(FrmBagTest, EveryCommandButTheTransformReachesEachMemberInOrderAsReceived) {
    Fill();
    for (const SlotCase& c : SlotCases()) {
        // Journal and reports are emptied for each slot, so that the comparison and errors[0]
        // below speak of this slot alone.
        journal.clear();
        rec.errors.clear();
        EXPECT_EQ(c.invoke(*bag, "caller", sender.Get()), c.zero) << c.slot;
        std::vector<std::string> expected;
        // For a slot that is not forwarded the expected list stays empty, so the comparison also
        // proves that no member was called.
        if (IsForwarded(c))
            for (const char* name : {"a", "b", "c"})
                expected.push_back(name + (": " + Recorded(c, "caller", "sender")));
        EXPECT_EQ(journal, expected) << c.slot;

        // What the bag does not pass on, it reports itself as not understood.
        if (IsForwarded(c)) {
            EXPECT_EQ(rec.ErrorCount(), 0) << c.slot;
        } else {
            // This must be an ASSERT, since the lines after it read errors[0], which does not
            // exist in an empty list.
            ASSERT_EQ(rec.ErrorCount(), 1) << c.slot;
            EXPECT_EQ(rec.errors[0].msg.m_Code, "frm/actor/frm_actor_.unknown_cmd");
            EXPECT_EQ(rec.errors[0].msg.GetArg(0), "caller");
            EXPECT_EQ(rec.errors[0].msg.GetArg(1), "bag");
            EXPECT_EQ(rec.errors[0].msg.GetArg(2), c.signature);
        }
    }
}

TEST_F(FrmBagTest, WithoutManagerEverythingIsDroppedButTheNotUnderstood) {
    // The reports pile up over the whole loop and are counted from the same table, so the total
    // follows the table when slots are added.
    int reports = 0;
    for (const SlotCase& c : SlotCases()) {
        EXPECT_EQ(c.invoke(*bag, "caller", sender.Get()), c.zero) << c.slot;
        if (!IsForwarded(c)) ++reports;
    }
    EXPECT_EQ(rec.ErrorCount(), reports);
    bag->Action(0.5f);
    bag->SetActive(true);
    bag->DoneActor();
    bag->DestroyAll();
    bag->DestroyRecycled();
    bag->InsertActor("info", sender.Get());
    // The id is still 0, so the dropped insertion has left the actor untouched.
    EXPECT_EQ(sender->GetId(), 0);
    v3d_FrmLines lines;
    bag->DumpMembers(lines);
    bag->GetMemberNames(lines);
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_EQ(bag->FindMember("1"), nullptr);
}

// A member that broadcasts again through the same bag while it handles a broadcast: every member
// gets the inner command, and the outer walk goes on where it was.
TEST_F(FrmBagTest, NestedBroadcastReachesEveryMemberAndTheOuterOneGoesOn) {
    Fill();
    // b receives the inner commands as well, but its hook matches only the outer names, and that
    // ends the recursion.
    members[1]->onCommand = [&](v3d_CFrmCmd cmd) {
        if (cmd == "outer") bag->callInt("b", members[1].Get(), "inner", 2);
        if (cmd == "plain outer") bag->call("b", members[1].Get(), "plain inner");
    };
    bag->callInt("caller", sender.Get(), "outer", 1);
    // The outer walk reaches a and b, b's hook then runs a complete inner walk over a, b and c,
    // and only after it does the outer walk arrive at c.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "a: callInt caller sender outer 1",
                           "b: callInt caller sender outer 1",
                           "a: callInt b b inner 2",
                           "b: callInt b b inner 2",
                           "c: callInt b b inner 2",
                           "c: callInt caller sender outer 1",
                       }));
    journal.clear();
    bag->call("caller", sender.Get(), "plain outer");
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "a: call caller sender plain outer",
                           "b: call caller sender plain outer",
                           "a: call b b plain inner",
                           "b: call b b plain inner",
                           "c: call b b plain inner",
                           "c: call caller sender plain outer",
                       }));
}

TEST_F(FrmBagTest, ActorParameterThatDiesDuringTheBroadcastReachesLaterMembersAsNull) {
    Fill();
    v3d_FrmActorPtr param = NamedActor("param");
    // The test holds the parameter's only lasting reference, and a drops it. The line of a still
    // shows the name because it is written before the hook runs.
    members[0]->onCommand = [&](v3d_CFrmCmd) { param = nullptr; };
    bag->callActor("caller", sender.Get(), "take", param.Get());
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "a: callActor caller sender take param",
                           "b: callActor caller sender take null",
                           "c: callActor caller sender take null",
                       }));
}

// The walk keeps the manager it walks, even when a member takes it from the bag meanwhile.
TEST_F(FrmBagTest, MemberThatReplacesTheManagerDoesNotCutTheBroadcast) {
    Fill();
    mgr = nullptr;  // the bag holds the only reference
    members[0]->onCommand = [&](v3d_CFrmCmd) { bag->SetActorMgr(nullptr); };
    bag->callInt("caller", sender.Get(), "go", 1);
    // a empties the bag during its own call, yet b and c are still reached, which makes three
    // lines.
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_EQ(bag->GetActorMgr(), nullptr);
    EXPECT_EQ(members[2]->GetOwner(), nullptr) << "the manager is gone and has let its members go";
}

TEST_F(FrmBagTest, StepsActivationAndTearDownGoToTheManager) {
    Fill();
    bag->SetActive(true);
    bag->Action(0.5f);
    // The journal is not cleared between the two calls, so the list also shows that each call
    // finishes its round before the next begins.
    EXPECT_EQ(journal, (std::vector<std::string>{"a: active", "b: active", "c: active", "a: action 0.5",
                                                 "b: action 0.5", "c: action 0.5"}));
    journal.clear();
    bag->DoneActor();
    EXPECT_EQ(journal, (std::vector<std::string>{"a: done", "b: done", "c: done"}));
    EXPECT_EQ(mgr->GetCount(), 0);
    EXPECT_EQ(bag->GetActorMgr(), mgr.Get()) << "cleared, not dropped";
}

TEST_F(FrmBagTest, MemberOperationsReachTheManager) {
    Fill();
    members[1]->SetActorState(v3d_FrmActorState::Recycle);
    v3d_FrmLines dump, names;
    bag->DumpMembers(dump);
    bag->GetMemberNames(names);
    ASSERT_EQ(dump.GetCount(), 3);
    // The dump and the name list show members by id, not by their names a, b and c.
    EXPECT_EQ(dump[0], "- 1 [active] ");
    EXPECT_EQ(dump[1], "- 2 [unknown state] ");
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_EQ(names[2], "3");
    EXPECT_EQ(bag->FindMember("2"), members[1].Get());
    EXPECT_EQ(bag->FindMember("x"), nullptr);

    // Destroying takes two stages: the recycled member is set to Destroy here, and the count is
    // checked after the next Action, when it is 2. DestroyAll below is followed by a step for the
    // same reason.
    bag->DestroyRecycled();
    EXPECT_EQ(members[1]->GetActorState(), v3d_FrmActorState::Destroy);
    bag->Action(0.1f);
    EXPECT_EQ(mgr->GetCount(), 2);
    bag->DestroyAll();
    bag->Action(0.1f);
    EXPECT_EQ(mgr->GetCount(), 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmBagTest, InsertingAMemberTwiceIsReported) {
    Fill();
    // The second insertion is reported and changes nothing: the count stays 3.
    bag->InsertActor("again", members[0].Get());
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_mgr.id_twice"});
    EXPECT_EQ(mgr->GetCount(), 3);
}

// A storable bag and storable members, for the round trip.
class StoredBag : public v3d_CFrmActorMgrBag {
public:
    // Adds no data of its own to what the base stores.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};
class Plain : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};

// These names follow the module's name and a dot, so the full types are "bagtest.bag" and
// "bagtest.plain", as passed to SetCompType below.
constexpr v3d_CompTableEntry kBagActors[] = {
    v3d_CompEntry<StoredBag>("bag"),
    v3d_CompEntry<Plain>("plain"),
};

v3d_CCompModuleEntry* BagModule(const char* buildTag) {
    // Static, so the module outlives the call and a repeated call admits the same one.
    static v3d_CCompTableModule module("bagtest", kBagActors);
    return module.Admit(buildTag);
}

TEST_F(FrmBagTest, StoredBagComesBackWithAManagerOfItsOwn) {
    // The module has to be admitted before loading, because the read context gets this dispatcher
    // to create the objects.
    env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "bagtest", BagModule, nullptr);
    v3d_CUtilPtr<StoredBag> stored = new StoredBag;
    // The object is made with new and not by the factory, so its type name is set by hand and must
    // match the table.
    stored->SetCompType("bagtest.bag", v3d_CompBuildKey);
    stored->SetEnv(env.Get());
    stored->SetName("stored bag");
    stored->SetActorMgr(mgr.Get());
    for (const char* name : {"first", "second"}) {
        v3d_FrmActorPtr m = new Plain;
        m->SetCompType("bagtest.plain", v3d_CompBuildKey);
        m->SetEnv(env.Get());
        m->SetName(name);
        m->SetActorState(v3d_FrmActorState::Active);
        stored->InsertActor("fill", m.Get());
    }

    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
    {
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        // The environment is made known before the root actor, here and in the same place on
        // reading.
        v3d_CompSerKnownObj(ctx, "store", env.Get());
        v3d_FrmActorPtr root = stored;
        v3d_FrmSerActor(ctx, "store", root);
        ctx.CheckDone();
    }
    // Writing left the position behind the data, so reading has to start again from 0.
    stream->SetPos(0);
    v3d_FrmActorPtr read;
    {
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 1, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        v3d_FrmSerActor(ctx, "load", read);
    }
    ASSERT_EQ(rec.ErrorCount(), 0);
    // The cast succeeds only if the stored type name led to a StoredBag and not merely to some
    // actor.
    auto* bag2 = dynamic_cast<StoredBag*>(read.Get());
    ASSERT_NE(bag2, nullptr);
    EXPECT_EQ(bag2->GetName(), "stored bag");
    ASSERT_NE(bag2->GetActorMgr(), nullptr);
    EXPECT_NE(bag2->GetActorMgr(), mgr.Get());
    v3d_FrmLines names;
    bag2->GetMemberNames(names);
    ASSERT_EQ(names.GetCount(), 2);
    // The names are ids, so each member is looked up by its id first and then asked for its own
    // name; this also proves the order.
    EXPECT_EQ(v3d_FrmGetActorName(bag2->FindMember(names[0])), "first");
    EXPECT_EQ(v3d_FrmGetActorName(bag2->FindMember(names[1])), "second");
    EXPECT_EQ(bag2->FindMember(names[1])->GetActorState(), v3d_FrmActorState::Active);
}

}  // namespace
