/*
 * Checks that a pool hands out recycled members first and turns to its factory only when none is
 * free. Each test makes a pool that finds the fixture's factory by name, takes members from it and
 * changes their state by command. The factory's count tells reuse from new production, and the
 * commands a member heard tell how often it was handed out.
 */
#include "mod/core/pool.h"

#include "mod/core/member_actors.h"

namespace {

class PoolTest : public ContainerTest {
protected:
    // The factory must be registered as "maker" before a pool is made, since the pool looks it up
    // by name while it is set up.
    PoolTest() { factory = Create<MemberFactory>("test.member_factory", "name \"maker\""); }

    // `deleg_name` is the name under which the pool's manager can be found in the scope; `extra`
    // adds further fields such as `pre_produce`.
    v3d_CUtilPtr<v3d_CModCorePool> MakePool(std::string_view extra) {
        return Create<v3d_CModCorePool>("mod_core.pool",
                                        std::string("name \"sparks\" deleg_name \"sparks_all\" factory \"maker\" ") +
                                            "appear_cmd \"appear\" " + std::string(extra));
    }

    // The member stays owned by the pool, so the returned pointer is good only while the pool
    // keeps it.
    Member* Produce(v3d_CModCorePool& pool) {
        return v3d_CompCast<Member>(pool.actorCall("", nullptr, "produce").Get());
    }

    v3d_CUtilPtr<MemberFactory> factory;
};

// Counts how often the command came, so that a second hand-out shows as 2.
int Heard(const Member* m, const char* cmd) {
    int n = 0;
    for (const v3d_CUtilStr& s : m->heard) n += s == cmd ? 1 : 0;
    return n;
}

TEST_F(PoolTest, ReusesRecycledMembersBeforeItAsksItsFactory) {
    v3d_CUtilPtr<v3d_CModCorePool> pool = MakePool("pre_produce 2");
    ASSERT_TRUE(pool);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(factory->made, 2);
    // Both times the factory was given the scope in which the pool itself was created.
    EXPECT_EQ(factory->scopes, (std::vector<v3d_CFrmAdmin*>{scope.Get(), scope.Get()}));
    // The pool numbers its members from 1 and finds them by that number, not by the factory's
    // "member 1".
    auto* first = v3d_CompCast<Member>(pool->FindChild("1"));
    auto* second = v3d_CompCast<Member>(pool->FindChild("2"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetActorState(), v3d_FrmActorState::Recycle);
    EXPECT_EQ(second->GetActorState(), v3d_FrmActorState::Recycle);
    EXPECT_EQ(Heard(first, "appear"), 0) << "pre-produced members are not sent the command";

    // Handing out moves the member from Recycle to Deactive and sends the appear command with the
    // pool as sender and its name as info.
    EXPECT_EQ(Produce(*pool), first);
    EXPECT_EQ(first->GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_EQ(Heard(first, "appear"), 1);
    EXPECT_EQ(first->lastSender, pool.Get());
    EXPECT_EQ(first->lastInfo, pool->GetName());
    EXPECT_EQ(Produce(*pool), second);
    EXPECT_EQ(factory->made, 2);

    // Both pre-produced members are now Deactive, so none is free for reuse.
    Member* third = Produce(*pool);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(factory->made, 3) << "the third produce asks the factory";
    EXPECT_EQ(pool->FindChild("3"), third);
    EXPECT_EQ(Heard(third, "appear"), 1);

    // A member that recycles itself is handed out again, and stays while the pool steps.
    second->call("", nullptr, "recycle");
    pool->Action(0.1f);
    EXPECT_EQ(pool->FindChild("2"), second);
    // Sent as a plain call, the command hands out a member just the same but returns nothing, so
    // the effect is read from `second`.
    pool->call("", nullptr, "produce");
    EXPECT_EQ(second->GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_EQ(Heard(second, "appear"), 2);
    EXPECT_EQ(factory->made, 3);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PoolTest, DestroyAllKeepsOnlyTheRecycledMembers) {
    v3d_CUtilPtr<v3d_CModCorePool> pool = MakePool("");
    Member* a = Produce(*pool);
    Produce(*pool);
    Member* c = Produce(*pool);
    // The three members are now active, deactive and recycled, one of each, and only the last may
    // survive.
    a->call("", nullptr, "activate");
    c->call("", nullptr, "recycle");
    pool->call("", nullptr, "destroy_all");
    pool->Action(0.1f);
    // The survivor keeps its number 3; `a` must not be used from here on.
    EXPECT_EQ(Names(pool.Get()), std::vector<std::string>{"3"});
    EXPECT_EQ(MemberLives::destroyed, 2);
    EXPECT_EQ(Produce(*pool), c);
    EXPECT_EQ(factory->made, 3);
    EXPECT_EQ(pool->intCall("", nullptr, "is_empty"), 0);
}

TEST_F(PoolTest, WithoutAFactoryProduceAnswersNullAfterOneReport) {
    v3d_CUtilPtr<v3d_CModCorePool> pool = Create<v3d_CModCorePool>(
        "mod_core.pool", "name \"p\" deleg_name \"p_all\" factory \"nobody\" appear_cmd \"appear\" pre_produce 3");
    // The failed lookup is reported once while the pool is set up; the three pre-produce attempts
    // and the later produce add nothing.
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    EXPECT_EQ(pool->actorCall("", nullptr, "produce"), nullptr);
    EXPECT_EQ(pool->intCall("", nullptr, "is_empty"), 1);
    EXPECT_EQ(MemberLives::made, 0);
    EXPECT_EQ(rec.ErrorCount(), 1);

    v3d_FrmLines lines;
    pool->DumpInfo(lines);
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines[0], "Factory=''.");
}

TEST_F(PoolTest, DumpNamesTheFactoryBeforeTheMembers) {
    v3d_CUtilPtr<v3d_CModCorePool> pool = MakePool("pre_produce 1");
    // Produce hands out the recycled member 1, which then becomes active. The next call finds none
    // free and makes member 2, which stays deactive.
    Produce(*pool)->call("", nullptr, "activate");
    Produce(*pool);
    v3d_FrmLines lines;
    pool->DumpInfo(lines);
    ASSERT_EQ(lines.GetCount(), 3);
    // The factory appears by its actor name, which Create sets to the position text, not by its
    // registered name "maker".
    EXPECT_EQ(lines[0], "Factory='cfg.qlm|1,1'.");
    EXPECT_EQ(lines[1], "- 1 [active] ");
    EXPECT_EQ(lines[2], "- 2 [deactive] ");
}

TEST_F(PoolTest, StoredPoolReusesItsRecycledMembersAfterLoading) {
    v3d_CUtilPtr<v3d_CModCorePool> pool = MakePool("pre_produce 1");
    // Member 1 comes from pre-production; being active it is not free, so the factory makes member
    // 2, which is then recycled. The step that follows reaches member 1 and gives it a count to
    // store.
    Produce(*pool)->call("", nullptr, "activate");
    Produce(*pool)->call("", nullptr, "recycle");
    pool->Action(0.1f);

    v3d_CUtilPtr<v3d_CModCorePool> back;
    // The factory is passed as a known object, so the loaded pool is tied to the same one and its
    // count goes on from 2. The original pool is dropped in between, leaving its names free.
    RoundTrip([&](v3d_CCompSerCtx& ctx) { v3d_FrmSerWriteActor(ctx, "store", pool.Get(), true); },
              [&](v3d_CCompSerCtx& ctx) { back = v3d_CompCast<v3d_CModCorePool>(v3d_FrmSerReadActor(ctx, "load")); },
              [&] { pool = nullptr; }, factory.Get());
    ASSERT_TRUE(back);
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(back->GetMgr()->GetTypeName(), "mod_core.pool_mgr");
    EXPECT_EQ(scope->FindActor("sparks_all"), back->GetMgr());
    auto* stepped = v3d_CompCast<Member>(back->FindChild("1"));
    ASSERT_NE(stepped, nullptr);
    EXPECT_EQ(stepped->steps, 1);
    EXPECT_EQ(Heard(stepped, "appear"), 1);

    // Member 2 had heard the command once before storing, so a second time proves that the loaded
    // pool still knows it. With no member free after that, the next produce brings the factory to
    // 3.
    Member* reused = Produce(*back);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused, back->FindChild("2")) << "the recycled member is handed out again";
    EXPECT_EQ(Heard(reused, "appear"), 2) << "the appear command was stored";
    Produce(*back);
    EXPECT_EQ(factory->made, 3) << "the factory eye was restored";
}

}  // namespace
