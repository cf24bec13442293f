// The group: which children it keeps and steps, with which frame time, and what a restored group
// still steps.

#include "game/world/group.h"

#include "game/base/globals.h"
#include "game/world/locations_fixture.h"

namespace {

class GroupTest : public LocationsTest {
protected:
    // The extra text goes in front of "children", so the child blocks end the configuration. The
    // returned raw pointer stays valid through the reference kept in the group member.
    zt_Group* MakeGroup(std::string_view children, std::string_view more = "") {
        group = Make("mod_engobj_zantor.group", std::string(more) + " children " + std::string(children), "grp");
        return As<zt_Group>(group);
    }

    // Keeps the group alive for the test and is what the round trip saves.
    v3d_FrmActorPtr group;
};

// "menu" is listed first but logged last: the children without special_delta step first, in listed
// order, and the real-time ones follow. "idle" starts in state 0 and is passed over.
TEST_F(GroupTest, StepsActiveChildrenInOrderAndRealTimeChildrenWithTheRealFrameTime) {
    zt_Group* g = MakeGroup(
        "{ type \"loctest.step\" param { name \"menu\" } special_delta 1 }\n"
        "{ type \"loctest.step\" param { name \"a\" } }\n"
        "{ type \"loctest.step\" param { name \"idle\" state 0 } }\n"
        "{ type \"loctest.step\" param { name \"b\" } }\n");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_TRUE(g->IsActive());

    // Paused: the game's frame time is 0, the shell's real one goes on.
    base::Globals().realFrameTime = 0.05f;
    // Two steps at frame time 0 show that pausing does not skip the normal children; they are
    // stepped with 0, while "menu" gets 0.05 both times.
    g->Action(0.0f);
    g->Action(0.0f);
    EXPECT_EQ(StepLog(), (std::vector<std::string>{"a 0", "b 0", "menu 0.05", "a 0", "b 0", "menu 0.05"}));

    StepLog().clear();
    // Once activated, "idle" steps between "a" and "b", so an inactive child keeps its place in
    // the list.
    Step("idle")->SetActorState(v3d_FrmActorState::Active);
    g->Action(0.02f);
    EXPECT_EQ(StepLog(), (std::vector<std::string>{"a 0.02", "idle 0.02", "b 0.02", "menu 0.05"}));
}

TEST_F(GroupTest, ListsOnlyTheChildrenTheManagerOwns) {
    // The counter is static and shared by the steppers, so the test compares against its value
    // before the group was made.
    const int aliveBefore = Stepper::alive;
    zt_Group* g = MakeGroup(
        "{ type \"loctest.step\" param { name \"gone\" state 3 } }\n"
        "{ type \"loctest.step\" param { name \"recycled\" state 2 } special_delta 1 }\n"
        "{ type \"loctest.nothing\" param { } }\n"
        "{ type \"loctest.step\" param { name \"kept\" } }\n"
        "{ type \"mod_engobj_zantor.initposition\" param { target \"kept\" } }\n");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Codes().front(), "comp/core/comp_obj.factory.unknown_type");
    EXPECT_EQ(Stepper::alive, aliveBefore + 1) << "children that asked to go are released at once";
    // Five blocks leave one child: "gone" and "recycled" ask to be released, "loctest.nothing" has
    // no factory, and the initposition does not stay either.
    EXPECT_EQ(g->GetMgr()->GetCount(), 1);
    EXPECT_EQ(g->GetNormalChildren().GetCount(), 1);
    EXPECT_EQ(g->GetRealTimeChildren().GetCount(), 0);
    g->Action(0.1f);
    EXPECT_EQ(StepLog(), std::vector<std::string>{"kept 0.1"});

    // Finishing the group finishes its child and empties the manager. The Action afterwards must
    // cope with both lists having nothing left to step.
    g->DoneActor();
    EXPECT_EQ(StepLog().back(), "kept done");
    EXPECT_EQ(g->GetMgr()->GetCount(), 0);
    StepLog().clear();
    g->Action(0.1f);
    EXPECT_TRUE(StepLog().empty()) << "a finished group steps nothing";
}

TEST_F(GroupTest, ActivateNowFalseLeavesTheGroupInactive) {
    zt_Group* g = MakeGroup("{ type \"loctest.step\" param { name \"a\" } }", "activate_now 0");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_TRUE(Step("a")->IsActive()) << "activation is not passed down";
}

TEST_F(GroupTest, ARestoredGroupStepsBothListsAgain) {
    // The real frame time of 0.25 differs from the 0.5 passed to Action below, so the log tells
    // which list a restored child landed in.
    base::Globals().realFrameTime = 0.25f;
    MakeGroup(
        "{ type \"loctest.step\" param { name \"a\" } }\n"
        "{ type \"loctest.step\" param { name \"m\" } special_delta 1 }\n");
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip({group});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* restored = As<zt_Group>(loaded[0]);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetMgr()->GetCount(), 2);

    StepLog().clear();
    restored->Action(0.5f);
    EXPECT_EQ(StepLog(), (std::vector<std::string>{"a 0.5", "m 0.25"}));
    // The copy is looked up in the loaded scope, while Step("a") finds the original. Counts of 1
    // and 0 prove that the restored lists do not point back at the old children.
    auto* restoredChild = dynamic_cast<Stepper*>(loadedScope->FindActor("a"));
    ASSERT_NE(restoredChild, nullptr);
    EXPECT_EQ(restoredChild->steps, 1);
    EXPECT_EQ(Step("a")->steps, 0) << "the restored group steps its own children";
}

}  // namespace
