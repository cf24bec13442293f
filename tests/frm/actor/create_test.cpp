/*
 * Checks v3d_FrmCreateActor, which turns a type name into an initialised actor. A plain actor has
 * its type texts, environment and name set before its init runs, whereas a factory object supplies
 * an actor of its own. Failure gives a null pointer, silent when a precondition is missing and
 * reported when the type is unknown or the object is of the wrong kind. ActorLives counts
 * constructions and destructions, so the tests can also see objects that were not handed out.
 */
#include "frm/actor/create.h"

#include "frm/actor/admin.h"
#include "frm/actor/frm_fixture.h"

namespace {

using FrmCreateTest = FrmTest;

TEST_F(FrmCreateTest, ActorGetsPooledTypeStringsEnvironmentAndNameBeforeInit) {
    v3d_CFrmAdmin scope;
    v3d_CUtilQlmChunkPtr param = QlmChunk_New();
    v3d_FrmActorPtr first = v3d_FrmCreateActor(env.Get(), "level.qlm|4,2", "test.actor", &scope, param.Get());
    // Built from string views at run time rather than passed as literals, so the shared blocks
    // checked below do not depend on the caller handing in the same text objects.
    v3d_FrmActorPtr second = v3d_FrmCreateActor(env.Get(), v3d_CUtilStr(std::string_view("level.qlm|4,2")),
                                                v3d_CUtilStr(std::string_view("test.actor")), &scope, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(rec.ErrorCount(), 0);

    auto* actor = dynamic_cast<TestActor*>(first.Get());
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetName(), "level.qlm|4,2");
    EXPECT_EQ(actor->GetEnv(), env.Get());
    EXPECT_EQ(actor->GetTypeName(), "test.actor");
    EXPECT_EQ(actor->GetTypeVersion(), "cvsds5o_h82m9b");
    EXPECT_EQ(actor->initScope, &scope);
    EXPECT_EQ(actor->initParam, param.Get());
    EXPECT_EQ(actor->initCount, 1);
    EXPECT_GE(actor->refCountInInit, 1) << "a set-up that hands itself around must not be able to destroy itself";
    // Creation runs the init but does not activate the actor by itself.
    EXPECT_EQ(actor->GetActorState(), v3d_FrmActorState::Deactive);

    // Texts built apart end up in one buffer through the pool.
    EXPECT_TRUE(first->GetName().SharesBlockWith(second->GetName()));
    EXPECT_TRUE(first->GetTypeName().SharesBlockWith(second->GetTypeName()));
    EXPECT_TRUE(first->GetTypeVersion().SharesBlockWith(second->GetTypeVersion()));
}

TEST_F(FrmCreateTest, ActorFactoryAnswersForItselfAndIsLetGo) {
    v3d_FrmActorPtr actor = v3d_FrmCreateActor(env.Get(), "here", "test.factory", nullptr, nullptr);
    ASSERT_TRUE(actor);
    EXPECT_EQ(actor->GetName(), "made by factory: here");
    EXPECT_TRUE(actor->GetTypeName().IsEmpty()) << "the factory's own set-up is not touched";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmCreateTest, SilentNullWithoutTypeEnvironmentOrDispatcher) {
    EXPECT_FALSE(v3d_FrmCreateActor(env.Get(), "here", "", nullptr, nullptr));
    EXPECT_FALSE(v3d_FrmCreateActor(nullptr, "here", "test.actor", nullptr, nullptr));
    v3d_CUtilPtr<v3d_CFrmEnv> bare = new v3d_CFrmEnv;
    // The handler is there so that a report would be counted; what this environment lacks is a
    // factory dispatcher.
    bare->SetMsgHandler(rec.Handler());
    EXPECT_FALSE(v3d_FrmCreateActor(bare.Get(), "here", "test.actor", nullptr, nullptr));
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(ActorLives::made, 0);
}

TEST_F(FrmCreateTest, NonActorIsReportedAndDestroyed) {
    EXPECT_FALSE(v3d_FrmCreateActor(env.Get(), "level.qlm|9,1", "test.not_actor", nullptr, nullptr));
    // The object is really built before its kind can be tested, so one life must begin and also
    // end.
    EXPECT_EQ(ActorLives::made, 1);
    EXPECT_EQ(ActorLives::destroyed, 1);
    ASSERT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor.wrong_type"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "level.qlm|9,1: Object \"test.not_actor\" is no actor and no actor factory. ");
}

TEST_F(FrmCreateTest, FailedCreationEndsInWrongTypeAfterTheFactoryReports) {
    EXPECT_FALSE(v3d_FrmCreateActor(env.Get(), "here", "test.missing", nullptr, nullptr));
    const std::vector<std::string> codes = Codes();
    // Checking the first and last code leaves room for further reports between them.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), "comp/core/comp_obj.factory.unknown_type");
    EXPECT_EQ(codes.back(), "frm/actor/frm_actor.wrong_type");
}

}  // namespace
