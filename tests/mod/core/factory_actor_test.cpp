/*
 * Checks an actor that builds a new actor from a stored type and parameter chunk each time it gets
 * the create command. The caller passes the scope in which the new actor registers, and the
 * returned pointer is its only reference. Commands can replace type and parameters between
 * creations, and a stored and reloaded factory must give the same results.
 */
#include "mod/core/factory_actor.h"

#include "mod/core/mod_fixture.h"
#include "mod/core/switch.h"

namespace {

using FactoryActorTest = ModTest;

// The text before type, name "spawner" and a space, fills 15 columns, so type begins at column 16.
// Actors made from this text are therefore named cfg.qlm|1,16.
constexpr const char* kSpawner =
    "name \"spawner\" type \"mod_core.switch\" param { name \"s\" target \"t\" cmd_on \"a\" cmd_off \"b\" value 1 }";

TEST_F(FactoryActorTest, EachCreateMakesANewActorInTheCallersScope) {
    const v3d_FrmActorPtr spawner = Make("mod_core.factory", kSpawner, "spawner");
    ASSERT_TRUE(spawner);
    EXPECT_EQ(scope->FindActor("spawner"), spawner.Get());
    // The probe is registered in the outer scope only. Although room has that scope as its parent,
    // the switch made in room does not find "t", so the lookup does not climb to the parent.
    AddProbe("t");
    const v3d_CUtilPtr<v3d_CFrmAdmin> room = NewScope("room");
    room->SetParent(scope.Get());

    const v3d_FrmActorPtr first = spawner->actorCallAdmin("c", nullptr, "create", room.Get());
    const v3d_FrmActorPtr second = spawner->actorCallAdmin("c", nullptr, "create", NewScope("hall").Get());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetRefCount(), 1) << "the factory keeps no reference";
    EXPECT_EQ(room->FindActor("s"), first.Get());
    EXPECT_EQ(first->GetName(), "cfg.qlm|1,16") << "named by the position of \"type\"";
    EXPECT_EQ(first->intCall("c", nullptr, "get_value"), 1);
    EXPECT_EQ(Codes(), std::vector<std::string>(2, "frm/actor/frm_admin.name_not_found"))
        << "each switch looks its target up in its own scope, where there is none";
}

TEST_F(FactoryActorTest, SetTypeAndSetParamReplaceWhatIsMade) {
    const v3d_FrmActorPtr spawner = Make("mod_core.factory", kSpawner, "spawner");
    // An unknown type is noticed only at create, which then answers null. Each reported error
    // carries the factory's name as its first argument.
    spawner->callStr("c", nullptr, "set_type", "mod_core.nothing");
    EXPECT_FALSE(spawner->actorCallAdmin("c", nullptr, "create", scope.Get()));
    ASSERT_FALSE(rec.errors.empty());
    for (const auto& e : rec.errors) EXPECT_EQ(e.msg.GetArg(0), "spawner") << e.msg.m_Code;

    rec.errors.clear();
    spawner->callStr("c", nullptr, "set_type", "test.probe");
    spawner->callChunk("c", nullptr, "set_param", Chunk("name \"p\"").Get());
    const v3d_FrmActorPtr probe = spawner->actorCallAdmin("c", nullptr, "create", scope.Get());
    EXPECT_EQ(scope->FindActor("p"), probe.Get());
    // After set_type the made actor is named after the factory, since the type no longer comes
    // from a configuration position.
    EXPECT_EQ(probe->GetName(), "spawner");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FactoryActorTest, CreateWithoutScopeAnswersNull) {
    const v3d_FrmActorPtr spawner = Make("mod_core.factory", kSpawner, "spawner");
    // A null scope gives null without an error, so the single unknown_cmd below belongs to the
    // make command.
    EXPECT_FALSE(spawner->actorCallAdmin("c", nullptr, "create", nullptr));
    EXPECT_FALSE(spawner->actorCallAdmin("c", nullptr, "make", scope.Get()));
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(FactoryActorTest, StoredFactoryMakesTheSameActors) {
    v3d_FrmActorPtr spawner = Make("mod_core.factory", kSpawner, "spawner");
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({spawner});
    ASSERT_EQ(rec.ErrorCount(), 0);
    // The original is released first, so the copy has to create from its own stored type and
    // parameters. The position used as a name is stored as well.
    spawner.Reset();
    EXPECT_EQ(loadedScope->FindActor("spawner"), loaded[0].Get());
    const v3d_FrmActorPtr made = loaded[0]->actorCallAdmin("c", nullptr, "create", loadedScope.Get());
    ASSERT_NE(dynamic_cast<v3d_CModCoreSwitch*>(made.Get()), nullptr);
    EXPECT_EQ(made->GetName(), "cfg.qlm|1,16");
    EXPECT_EQ(made->intCall("c", nullptr, "get_value"), 1);
}

}  // namespace
