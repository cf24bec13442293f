#include "mod/entity/mark.h"

#include "mod/entity/entity_fixture.h"

namespace {

using MarkTest = EntityTest;

const v3d_FrmTranslQuatf kPlace{{1, 2, 3}, {0, 0, 0.6f, 0.8f}};

TEST_F(MarkTest, RemembersAnActorUntilATransformationIsSet) {
    Mover* guard = AddMover("guard");
    guard->transf = kPlace;
    const v3d_CUtilPtr<v3d_CModEntityMark> mark = MakeAs<v3d_CModEntityMark>("mod_entity.mark", "name \"m\"", "m");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_FALSE(mark->IsActive());
    EXPECT_TRUE(mark->GetTransf(nullptr).IsAllZero()) << "a new mark holds all zero";

    mark->callActor("c", nullptr, "set_actor", guard);
    EXPECT_EQ(mark->actorCall("c", nullptr, "get_actor").Get(), guard);
    EXPECT_EQ(mark->GetTransf(nullptr), kPlace);
    EXPECT_EQ(mark->GetTotalTransf(nullptr), kPlace);
    guard->transf.t = {4, 5, 6};
    EXPECT_EQ(mark->GetTransf(nullptr).t, (v3d_FrmVec3f{4, 5, 6})) << "the actor is asked each time";

    const v3d_FrmTranslQuatf step{{1, 0, 0}, {0, 0, 0, 1}};
    mark->AddMotion(nullptr, step);
    EXPECT_EQ(mark->actorCall("c", nullptr, "get_actor").Get(), nullptr) << "a change fixes the transformation";
    EXPECT_EQ(mark->GetTransf(nullptr), guard->transf.Concat(step));

    mark->callActor("c", nullptr, "set_actor", guard);
    mark->UpdateTransf(nullptr, kPlace);
    EXPECT_EQ(mark->actorCall("c", nullptr, "get_actor").Get(), nullptr);
    probes.clear();
    EXPECT_EQ(mark->GetTransf(nullptr), kPlace);
}

TEST_F(MarkTest, TheTransformationVocabularyWorksOnTheActorOrTheFixedValue) {
    Mover* guard = AddMover("guard");
    guard->transf = kPlace;
    const v3d_FrmActorPtr mark = Make("mod_entity.mark", "name \"m\"", "m");
    EXPECT_TRUE(mark->translquatfCall("c", nullptr, "get_transf").IsAllZero());
    mark->callActor("c", nullptr, "set_actor", guard);
    EXPECT_EQ(mark->translquatfCall("c", nullptr, "get_totaltransf"), kPlace);

    const v3d_FrmTranslQuatf step{{0, 0, 1}, {0, 0, 0, 1}};
    mark->callTranslquatf("c", nullptr, "add_motion", step);
    EXPECT_EQ(mark->actorCall("c", nullptr, "get_actor").Get(), nullptr);
    // (1, 2, 3) plus the step turned about z, which leaves it (0, 0, 1).
    EXPECT_EQ(mark->translquatfCall("c", nullptr, "get_transf"), (v3d_FrmTranslQuatf{{1, 2, 4}, kPlace.q}));
    EXPECT_TRUE(CallLog().empty()) << "the remembered actor is only asked, never moved";

    mark->callActor("c", nullptr, "set_actor", guard);
    mark->callTranslquatf("c", nullptr, "update_transf", step);
    EXPECT_EQ(mark->actorCall("c", nullptr, "get_actor").Get(), nullptr);
    EXPECT_EQ(mark->translquatfCall("c", nullptr, "get_transf"), step);
    mark->call("c", nullptr, "jump_transf");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(MarkTest, HandsItsActorOnAndTakesOneFromAnother) {
    Mover* guard = AddMover("guard");
    Mover* holder = AddMover("holder");
    holder->answerActor = guard;
    const v3d_FrmActorPtr a = Make("mod_entity.mark", "name \"a\"", "a");
    const v3d_CUtilPtr<v3d_CModEntityMark> b = MakeAs<v3d_CModEntityMark>("mod_entity.mark", "name \"b\"", "b");

    a->callActor("c", nullptr, "set_actor_by_actor", holder);
    EXPECT_EQ(a->actorCall("c", nullptr, "get_actor").Get(), guard);
    a->callActor("c", nullptr, "send_actor_to", b.Get());
    EXPECT_EQ(b->actorCall("c", nullptr, "get_actor").Get(), guard);

    a->callActor("c", nullptr, "set_actor_by_actor", nullptr);
    EXPECT_EQ(a->actorCall("c", nullptr, "get_actor").Get(), nullptr);
    b->UpdateTransf(nullptr, kPlace);
    b->callActor("c", nullptr, "set_actor", guard);
    a->callActor("c", nullptr, "send_actor_to", b.Get());
    EXPECT_EQ(b->actorCall("c", nullptr, "get_actor").Get(), nullptr) << "null is handed on too";
    EXPECT_TRUE(b->GetTransf(nullptr).IsAllZero()) << "set_actor clears the fixed transformation";
    a->callActor("c", nullptr, "send_actor_to", nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(MarkTest, MarksThatRememberEachOtherAnswerAllZero) {
    const v3d_CUtilPtr<v3d_CModEntityMark> a = MakeAs<v3d_CModEntityMark>("mod_entity.mark", "name \"a\"", "a");
    const v3d_CUtilPtr<v3d_CModEntityMark> b = MakeAs<v3d_CModEntityMark>("mod_entity.mark", "name \"b\"", "b");
    a->callActor("c", nullptr, "set_actor", a.Get());
    EXPECT_TRUE(a->GetTransf(nullptr).IsAllZero());
    a->callActor("c", nullptr, "set_actor", b.Get());
    b->callActor("c", nullptr, "set_actor", a.Get());
    EXPECT_TRUE(a->GetTransf(nullptr).IsAllZero());
    EXPECT_TRUE(b->GetTransf(nullptr).IsAllZero());
}

TEST_F(MarkTest, StoredMarkKeepsItsActorOrItsTransformation) {
    Mover* guard = AddMover("guard");
    guard->transf = kPlace;
    v3d_FrmActorPtr follower = Make("mod_entity.mark", "name \"f\"", "f");
    v3d_CUtilPtr<v3d_CModEntityMark> fixed = MakeAs<v3d_CModEntityMark>("mod_entity.mark", "name \"x\"", "x");
    follower->callActor("c", nullptr, "set_actor", guard);
    fixed->UpdateTransf(nullptr, kPlace);
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({guard, follower, fixed});
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(loaded[1]->actorCall("c", nullptr, "get_actor").Get(), loaded[0].Get());
    EXPECT_EQ(dynamic_cast<v3d_CModEntityMark&>(*loaded[2]).GetTransf(nullptr), kPlace);
    EXPECT_EQ(loadedScope->FindActor("x"), loaded[2].Get());
}

}  // namespace
