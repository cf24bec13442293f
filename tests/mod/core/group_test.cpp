/*
 * Builds a group from configuration text and checks which children it keeps, how it steps them and
 * when it lets them go. The fixture owns the current group, and the tests work on raw pointers
 * into it, so replacing or finishing the group ends the life of those pointers' targets. Problems
 * in the configuration are checked through the recorded error codes, in the order they were
 * reported. The last test writes a group out, reads it back and steps the copy.
 */
#include "mod/core/group.h"

#include "mod/core/core_fixture.h"

namespace {

class GroupTest : public ModCoreTest {
protected:
    v3d_CModCoreGroup* MakeGroup(std::string_view children, std::string_view more = "") {
        group =
            Make("mod_core.group", std::string(more) + (more.empty() ? "" : " ") + "children " + std::string(children));
        return dynamic_cast<v3d_CModCoreGroup*>(group.Get());
    }

    // Owns the group under test. Assigning a new one drops the reference to the former, so a
    // pointer from an earlier MakeGroup must not be used afterwards.
    v3d_FrmActorPtr group;
};

TEST_F(GroupTest, KeepsTheChildrenThatEndSetUpDeactiveOrActive) {
    // The probe count is compared with this starting value, so the checks hold whatever the count
    // was before the test.
    const int aliveBefore = Probe::alive;
    v3d_CModCoreGroup* g = MakeGroup(
        "{ type \"test.probe\" param { name \"a\" state 1 } }\n"
        "{ type \"test.probe\" param { name \"b\" } }\n"
        "{ type \"test.probe\" param { name \"c\" state 3 } }\n"
        "{ type \"test.probe\" param { name \"d\" state 2 } }\n"
        "{ type \"test.nothing\" param { } }\n"
        "{ type \"test.probe\" param { name \"e\" state 1 } }\n");
    ASSERT_GE(rec.ErrorCount(), 1);
    EXPECT_EQ(Codes().front(), "comp/core/comp_obj.factory.unknown_type");
    EXPECT_EQ(Codes().back(), "frm/actor/frm_actor.wrong_type") << "all from the one failed creation";
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetActorState(), v3d_FrmActorState::Active);
    // Six children are listed: c and d end set-up in state 3 and 2, and the unknown type is not
    // created, which leaves a, b and e.
    EXPECT_EQ(g->GetMgr()->GetCount(), 3);
    EXPECT_EQ(Probe::alive, aliveBefore + 3) << "children in state 2 or 3 are released at once";
    EXPECT_EQ(scope->FindActor("c"), nullptr);
    EXPECT_EQ(scope->FindActor("d"), nullptr);
    auto* a = Find<Probe>("a");
    auto* b = Find<Probe>("b");
    auto* e = Find<Probe>("e");
    ASSERT_TRUE(a && b && e) << "the children register in the group's scope";
    EXPECT_EQ(a->GetName(), "cfg.qlm|1,12") << "named by the position of their type field";

    g->Action(0.5f);
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 0) << "a deactive child waits";
    EXPECT_EQ(e->steps, 1);
    g->SetActive(true);
    EXPECT_EQ(a->events.back(), "active");
    EXPECT_EQ(e->events.back(), "active");
    // b was created without a state and so missed the first step; once active it takes part in the
    // second, giving one step against two for a.
    b->SetActorState(v3d_FrmActorState::Active);
    g->Action(0.5f);
    EXPECT_EQ(b->steps, 1);

    // Setting the state only marks the child; the group drops it during the next Action. From then
    // on `a` points at a destroyed probe, so the checks go by count and name.
    a->SetActorState(v3d_FrmActorState::Destroy);
    g->Action(0.5f);
    EXPECT_EQ(g->GetMgr()->GetCount(), 2);
    EXPECT_EQ(scope->FindActor("a"), nullptr) << "removed and destroyed after the step";

    // The eye does not keep b alive and turns false when b is destroyed, which a raw pointer could
    // not show.
    v3d_CUtilEye<Probe> bEye = b;
    g->DoneActor();
    EXPECT_EQ(g->GetMgr()->GetCount(), 0);
    EXPECT_FALSE(bEye) << "finished and released";
    EXPECT_EQ(Probe::alive, aliveBefore);
}

TEST_F(GroupTest, WithoutChildrenTheGroupIsEmptyAndActivateNowIsHonoured) {
    v3d_CModCoreGroup* g = MakeGroup("{ type \"test.probe\" param { } }", "activate_now 0");
    EXPECT_EQ(g->GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_EQ(g->GetMgr()->GetCount(), 1);

    // The old group is replaced, so `g` has to be fetched again. The text gives two reports:
    // `children` is missing and `colour` is unknown.
    group = Make("mod_core.group", "colour 3");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found",
                                                 "util/quilm/util_qlm_extract.field_unknown"}));
    g = static_cast<v3d_CModCoreGroup*>(group.Get());
    ASSERT_NE(g->GetMgr(), nullptr);
    EXPECT_TRUE(g->GetMgr()->IsEmpty());
    g->Action(0.1f);

    // Recorded errors pile up over the test, so they are cleared before the exact list is compared
    // again.
    rec.errors.clear();
    // The first child lacks `type` and is not made. The second lacks `param` and has an unknown
    // `size`, yet is made, hence three reports and one child.
    MakeGroup("{ param { } } { type \"test.probe\" size 2 }");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"util/quilm/util_qlm_extract.field_not_found",
                                                 "util/quilm/util_qlm_extract.field_not_found",
                                                 "util/quilm/util_qlm_extract.field_unknown"}));
    EXPECT_EQ(static_cast<v3d_CModCoreGroup*>(group.Get())->GetMgr()->GetCount(), 1)
        << "a child without param is made with no parameters";
}

TEST_F(GroupTest, ACapsuleThatDestroysItselfFromInsideIsRemovedAtTheEndOfTheStep) {
    // The onaction child inside the capsule sends "destroy" to "ctl", the capsule's own local
    // name, so the capsule is marked while the group is still walking its members. Probes before
    // and after it show that the walk goes on undisturbed.
    v3d_CModCoreGroup* g = MakeGroup(
        "{ type \"test.probe\" param { name \"before\" state 1 } }\n"
        "{ type \"mod_core.capsule\" param {\n"
        "    local_name \"ctl\" export_deleg_name \"box\" deleg_target \"ctl\" scope \"box\"\n"
        "    child_type \"mod_core.onaction\" child_param { target \"ctl\" cmd \"destroy\" } } }\n"
        "{ type \"test.probe\" param { name \"after\" state 1 } }\n");
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_EQ(g->GetMgr()->GetCount(), 3);
    v3d_CUtilEye<v3d_CFrmActor> box = scope->FindActor("box");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->IsActive());

    g->Action(0.25f);
    EXPECT_FALSE(box) << "removed and destroyed at the end of the step";
    EXPECT_EQ(g->GetMgr()->GetCount(), 2);
    EXPECT_EQ(Find<Probe>("before")->steps, 1);
    EXPECT_EQ(Find<Probe>("after")->steps, 1) << "the members after it were stepped";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(GroupTest, RestoredGroupHoldsTheSameChildrenInOrderAndState) {
    MakeGroup(
        "{ type \"test.probe\" param { name \"a\" state 1 answer 1 } }\n"
        "{ type \"test.probe\" param { name \"b\" answer 2 } }\n");
    // A value set by hand shows that the count was stored: after loading, one step must give 5,
    // not 1.
    Find<Probe>("a")->steps = 4;
    const v3d_FrmActorPtr read = RoundTrip(group);
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* copy = dynamic_cast<v3d_CModCoreGroup*>(read.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetMgr()->GetCount(), 2);
    auto* a = Find<Probe>("a", restoredScope.Get());
    auto* b = Find<Probe>("b", restoredScope.Get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->answer, 1);
    EXPECT_EQ(b->answer, 2);
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    // The child names come in member order and serve as ids, so looking up the first and second
    // must give a and b.
    v3d_FrmLines lines;
    copy->GetMgr()->GetChildNames(lines);
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(copy->GetMgr()->FindById(lines[0]), a);
    EXPECT_EQ(copy->GetMgr()->FindById(lines[1]), b);
    copy->Action(0.1f);
    EXPECT_EQ(a->steps, 5);
    EXPECT_EQ(b->steps, 0);
}

}  // namespace
