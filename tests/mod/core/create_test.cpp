/*
 * Checks the mod_core.create actor: it looks up a factory by name, asks it for one child and
 * registers that child under child_name in the scope. The tests cover what the factory is told,
 * what remains when it is unknown or answers with nothing, and what a stored and restored create
 * actor holds. The fixture's factory must be alive while a create actor is made, since the lookup
 * and the request happen then.
 */
#include "mod/core/create.h"

#include "mod/core/core_fixture.h"

namespace {

class CreateTest : public ModCoreTest {
protected:
    CreateTest() { factory = dynamic_cast<ProbeFactory*>(Make("test.factory", "name \"maker\"").Get()); }

    // The scope holds the factory only by name; the test keeps it alive.
    v3d_CUtilPtr<ProbeFactory> factory;
};

TEST_F(CreateTest, AsksTheFactoryOnceAndRegistersTheChildButPassesItNothing) {
    const int aliveBefore = Probe::alive;
    v3d_FrmActorPtr create = Make("mod_core.create", "factory \"maker\"\nchild_name \"crate\"");
    ASSERT_TRUE(create);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(factory->count, 1);
    EXPECT_EQ(factory->askedSender, create.Get());
    EXPECT_EQ(factory->askedScope, scope.Get());
    EXPECT_EQ(factory->askedInfo, "cfg.qlm|1,1") << "the position of the factory field";

    auto* child = Find<Probe>("crate");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child, static_cast<v3d_CModCoreCreate*>(create.Get())->GetChild());

    // Activation, a time step and shutdown are run on the create actor, so an empty event list and
    // a step count of 0 show that none of them is handed on to the child.
    create->SetActive(true);
    create->Action(0.5f);
    create->DoneActor();
    EXPECT_TRUE(child->events.empty());
    EXPECT_EQ(child->steps, 0);
    EXPECT_EQ(create->GetActorState(), v3d_FrmActorState::Deactive);

    create = nullptr;
    EXPECT_EQ(Probe::alive, aliveBefore) << "the child lived through the create actor alone";
    EXPECT_EQ(scope->FindActor("crate"), nullptr);
}

TEST_F(CreateTest, WithoutFactoryOrAnswerThereIsNoChildAndNoName) {
    v3d_FrmActorPtr missing = Make("mod_core.create", "factory \"nobody\" child_name \"crate\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    EXPECT_EQ(static_cast<v3d_CModCoreCreate*>(missing.Get())->GetChild(), nullptr);
    EXPECT_EQ(scope->FindActor("crate"), nullptr);

    factory->makeNothing = true;
    v3d_FrmActorPtr empty = Make("mod_core.create", "factory \"maker\" child_name \"crate\"");
    EXPECT_EQ(rec.ErrorCount(), 1) << "an empty answer is no error";
    EXPECT_EQ(factory->count, 0);
    EXPECT_EQ(scope->FindActor("crate"), nullptr);

    // Codes() accumulates within the test: the lookup error from above stays first, and the empty
    // configuration adds one error for each of two absent fields.
    v3d_FrmActorPtr bare = Make("mod_core.create", "");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"frm/actor/frm_admin.name_not_found",
                                                 "util/quilm/util_qlm_extract.field_not_found",
                                                 "util/quilm/util_qlm_extract.field_not_found"}));
}

TEST_F(CreateTest, RestoredCreateHoldsItsChildUnderTheSameName) {
    v3d_FrmActorPtr create = Make("mod_core.create", "factory \"maker\" child_name \"crate\"");
    factory = nullptr;  // not part of the stored tree
    v3d_FrmActorPtr read = RoundTrip(create);
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* copy = dynamic_cast<v3d_CModCoreCreate*>(read.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetChild(), nullptr);
    EXPECT_NE(copy->GetChild(), Find<Probe>("crate"));
    EXPECT_EQ(restoredScope->FindActor("crate"), copy->GetChild());
    // The child has two names: "crate" is its entry in the scope, while its own name is still
    // "made 1" after the round trip.
    EXPECT_EQ(copy->GetChild()->GetName(), "made 1");
}

}  // namespace
