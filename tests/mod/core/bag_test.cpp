/*
 * Exercises a bag that holds actors under numeric ids, and the manager companion through which
 * commands reach all of them. Members enter by "insert_actor" and change state by their own
 * commands, but the bag acts on those states only in its next `Action`: it steps active members
 * and lets go of those to recycle or destroy. The cases therefore check the contents before and
 * after a step. The last one stores a filled bag and reads it back.
 */
#include "mod/core/bag.h"

#include "mod/core/member_actors.h"

namespace {

class BagTest : public ContainerTest {
protected:
    BagTest() {
        bag = Create<v3d_CModCoreBag>("mod_core.bag", "name \"crates\" deleg_name \"crates_all\"");
        giver = NewMember("giver");
    }

    // Inserts through the command interface with `giver` as the sender, whose name then heads
    // error reports. The returned pointer keeps the member alive after the bag has dropped it, so
    // its counters can still be read.
    v3d_CUtilPtr<Member> Insert(const char* name) {
        v3d_CUtilPtr<Member> member = NewMember(name);
        bag->callActor("", giver.Get(), "insert_actor", member.Get());
        return member;
    }

    v3d_CUtilPtr<v3d_CModCoreBag> bag;
    v3d_CUtilPtr<Member> giver;
};

TEST_F(BagTest, SetUpRegistersBagAndItsManagerCompanion) {
    ASSERT_TRUE(bag);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_TRUE(bag->IsActive());
    EXPECT_EQ(scope->FindActor("crates"), bag.Get());
    v3d_CModCoreBagMgr* mgr = bag->GetMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(scope->FindActor("crates_all"), mgr);
    EXPECT_EQ(mgr->GetTypeName(), "mod_core.bag_mgr");
    EXPECT_EQ(mgr->GetTypeVersion(), v3d_CompBuildKey);
    EXPECT_EQ(mgr->GetName(), "cfg.qlm|1,15") << "the companion is named by the position of deleg_name";
    EXPECT_EQ(mgr->GetEnv(), env.Get());

    v3d_CUtilPtr<v3d_CModCoreBag> idle = Create<v3d_CModCoreBag>("mod_core.bag",
                                                                 "name \"b\" deleg_name \"m\" "
                                                                 "activate_now 0");
    EXPECT_FALSE(idle->IsActive());
}

TEST_F(BagTest, IsEmptyAnswersWhetherTheBagHoldsMembers) {
    v3d_CModCoreBag unset;
    EXPECT_EQ(unset.intCall("", nullptr, "is_empty"), 1) << "no manager before set-up";
    EXPECT_EQ(bag->intCall("", nullptr, "is_empty"), 1);
    v3d_CUtilPtr<Member> member = Insert("a");
    EXPECT_EQ(bag->intCall("", nullptr, "is_empty"), 0);
    // The command only marks the member; the `Action` after it does the removal, and without that
    // step the bag would still answer 0.
    member->call("", nullptr, "recycle");
    bag->Action(0.1f);
    EXPECT_EQ(bag->intCall("", nullptr, "is_empty"), 1);
}

TEST_F(BagTest, RecycledMemberStaysUntilTheNextActionAndIsThenGone) {
    v3d_CUtilPtr<Member> a = Insert("a");
    v3d_CUtilPtr<Member> b = Insert("b");
    v3d_CUtilPtr<Member> c = Insert("c");
    EXPECT_EQ(Names(bag.Get()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(bag->FindChild("2"), b.Get());
    // Ids start at 1, and the whole text has to be a number in use: "2x" doesn't find member 2.
    for (const char* other : {"0", "4", "two", "2x", ""}) EXPECT_EQ(bag->FindChild(other), nullptr) << other;

    b->call("", nullptr, "recycle");
    a->call("", nullptr, "activate");
    EXPECT_EQ(bag->FindChild("2"), b.Get()) << "still present until the next step";
    bag->Action(0.1f);
    // Removal leaves a gap. The third member keeps id 3 instead of moving down to 2.
    EXPECT_EQ(Names(bag.Get()), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(bag->FindChild("2"), nullptr);
    EXPECT_EQ(b->dones, 1);
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_EQ(a->steps, 1) << "active members are stepped";
    EXPECT_EQ(c->steps, 0);

    // Gives up the test's own reference, so the destructor can run only if the bag holds none
    // either.
    b = nullptr;
    EXPECT_EQ(MemberLives::destroyed, 1) << "the bag has let go of it";
}

TEST_F(BagTest, DestroyAllEmptiesTheBagAtTheNextAction) {
    // A braced list is evaluated from left to right, so the members get the ids 1, 2 and 3. They
    // are then put into different states, active, untouched and recycled, to show that destroy_all
    // overrides each.
    v3d_CUtilPtr<Member> members[] = {Insert("a"), Insert("b"), Insert("c")};
    members[0]->call("", nullptr, "activate");
    members[2]->call("", nullptr, "recycle");
    bag->call("", nullptr, "destroy_all");
    EXPECT_EQ(Names(bag.Get()).size(), 3u);
    bag->Action(0.1f);
    EXPECT_TRUE(Names(bag.Get()).empty());
    // The count is exactly 1 for the third member too, although it was marked for recycling before
    // destroy_all.
    for (const auto& m : members) EXPECT_EQ(m->dones, 1) << m->GetName().View();
    EXPECT_EQ(members[0]->steps, 0) << "members to destroy are not stepped";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(BagTest, CommandsToTheManagerReachEveryMemberButActivationDoesNot) {
    v3d_CUtilPtr<Member> a = Insert("a");
    v3d_CUtilPtr<Member> b = Insert("b");
    a->activations.clear();
    b->activations.clear();
    // Goes to the name of the companion, not of the bag. Info and sender must arrive at the
    // members unchanged.
    scope->FindActor("crates_all")->call("door.qlm|3,1", giver.Get(), "shake");
    for (Member* m : {a.Get(), b.Get()}) {
        ASSERT_EQ(m->heard.GetCount(), 1);
        EXPECT_EQ(m->heard[0], "shake");
        EXPECT_EQ(m->lastInfo, "door.qlm|3,1");
        EXPECT_EQ(m->lastSender, giver.Get());
    }
    a->call("", nullptr, "activate");
    a->activations.clear();
    bag->SetActive(true);
    EXPECT_TRUE(a->activations.empty()) << "the bag passes no activation on";

    // Tear-down ends the members at once, active or not, without waiting for an `Action`.
    bag->DoneActor();
    EXPECT_EQ(a->dones, 1);
    EXPECT_EQ(b->dones, 1);
    EXPECT_TRUE(Names(bag.Get()).empty());
}

TEST_F(BagTest, ActorThatAlreadyHasAnIdIsReportedAndLeftWhereItIs) {
    v3d_CUtilPtr<v3d_CModCoreBag> other = Create<v3d_CModCoreBag>("mod_core.bag", "name \"o\" deleg_name \"o_all\"");
    v3d_CUtilPtr<Member> member = NewMember("a");
    other->callActor("", giver.Get(), "insert_actor", member.Get());
    // Tried twice to show that a refused insertion changes nothing: the second attempt gives the
    // same report, the member stays in `other` and this bag stays empty.
    bag->callActor("", giver.Get(), "insert_actor", member.Get());
    bag->callActor("", giver.Get(), "insert_actor", member.Get());
    ASSERT_EQ(Codes(),
              (std::vector<std::string>{"frm/actor/frm_actor_mgr.id_twice", "frm/actor/frm_actor_mgr.id_twice"}));
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "giver: Actor \"a\" already has an ID and so can't be inserted.");
    EXPECT_EQ(other->FindChild("1"), member.Get());
    EXPECT_EQ(bag->intCall("", nullptr, "is_empty"), 1);
}

TEST_F(BagTest, StoredBagComesBackWithItsMembersStatesAndNames) {
    v3d_CUtilPtr<Member> a = Insert("a");
    v3d_CUtilPtr<Member> b = Insert("b");
    v3d_CUtilPtr<Member> c = Insert("c");
    a->call("", nullptr, "activate");
    c->call("", nullptr, "recycle");
    bag->Action(0.5f);  // c leaves, a steps once
    v3d_CUtilPtr<Member> d = Insert("d");
    d->call("", nullptr, "recycle");

    v3d_CUtilPtr<v3d_CModCoreBag> back;
    RoundTrip([&](v3d_CCompSerCtx& ctx) { v3d_FrmSerWriteActor(ctx, "store", bag.Get(), true); },
              [&](v3d_CCompSerCtx& ctx) { back = v3d_CompCast<v3d_CModCoreBag>(v3d_FrmSerReadActor(ctx, "load")); },
              [&] {
                  // Every reference to the old objects goes between writing and reading. Otherwise
                  // the old bag would still hold the names "crates" and "crates_all" when the
                  // restored one registers them.
                  bag = nullptr;
                  a = b = c = d = nullptr;
                  EXPECT_EQ(scope->FindActor("crates"), nullptr);
              });
    ASSERT_TRUE(back);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scope->FindActor("crates"), back.Get());
    EXPECT_EQ(scope->FindActor("crates_all"), back->GetMgr());
    EXPECT_EQ(back->GetMgr()->GetTypeName(), "mod_core.bag_mgr");
    EXPECT_TRUE(back->IsActive());
    // The members a, b and d return in their old order as 1, 2 and 3.
    EXPECT_EQ(Names(back.Get()), (std::vector<std::string>{"1", "2", "3"})) << "ids are given anew";
    auto* a2 = v3d_CompCast<Member>(back->FindChild("1"));
    auto* d2 = v3d_CompCast<Member>(back->FindChild("3"));
    ASSERT_TRUE(a2 && d2);
    EXPECT_EQ(a2->GetName(), "a");
    // One step was taken before storing, so the count was stored as well and the next `Action`
    // brings it to 2.
    EXPECT_EQ(a2->steps, 1);
    EXPECT_TRUE(a2->IsActive());
    EXPECT_EQ(d2->GetActorState(), v3d_FrmActorState::Recycle);

    // Drops d, which was stored while marked. `d2` is a plain pointer to an object that the bag
    // alone keeps, so it must not be used after this step.
    back->Action(0.5f);
    EXPECT_EQ(Names(back.Get()), (std::vector<std::string>{"1", "2"})) << "the restored bag drops its recycled member";
    EXPECT_EQ(a2->steps, 2);
}

}  // namespace
