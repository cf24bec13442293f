/*
 * Writes actors and scopes to a memory stream, reads them back and compares the copies with the
 * originals. The fixture admits a table of component types to the environment's factory, so that
 * reading can create new objects from stored type names. Tests hand lambdas to `Write` and `Read`;
 * where a state is read back, the reading lambda repeats the steps of the writing one in the same
 * order. Further tests cover what is refused: actors that cannot be stored, objects that are no
 * actors, references to actors not given, and names registered twice.
 */
#include "frm/actor/actor_ser.h"

#include "frm/actor/admin.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/frm_fixture.h"
#include "util/stream/mem_stream.h"

namespace {

// A storable actor with every kind of member that actor state holds: its scope and name record, a
// child it owns, a peer it watches, maths values and a text.
class Stored : public v3d_CFrmActor {
public:
    // One method serves both directions, so the order of the calls and members below is also the
    // order in the stream.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        // Comes first because on reading it restores the name that the next line passes on.
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_child, m_peer, m_pos, m_rot, m_place, m_text);
    }

    // Declared before the record, so it is released after the record is destroyed and the record
    // can still leave its scope.
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<Stored> m_child;
    // Weak, so that two actors can point at each other. If this were strong, lamp and bulb would
    // keep each other alive for good.
    v3d_CUtilEye<v3d_CFrmActor> m_peer;
    v3d_FrmVec3f m_pos;
    v3d_FrmQuatf m_rot;
    v3d_FrmTranslQuatf m_place;
    v3d_CUtilStr m_text;
};

// A storable component that is not an actor.
class Thing : public v3d_CCompSerObj {
public:
    // Answers with the full name, module and entry, under which the table below lists the class.
    void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const override {
        typeName = "ser.thing";
        typeVersion = v3d_CompBuildKey;
    }
    void Serialize(v3d_CCompSerCtx&, const v3d_CUtilStr&) override {}
};

// The names here are completed by the module name: "stored" in module "ser" is created as
// "ser.stored".
constexpr v3d_CompTableEntry kStoredActors[] = {
    v3d_CompEntry<Stored>("stored"),
    v3d_CompEntry<TestActor>("plain"),
    v3d_CompEntry<Thing>("thing"),
};

v3d_CCompModuleEntry* StoredModule(const char* buildTag) {
    // Built on the first call and kept until the program ends, so all tests in the process share
    // one module.
    static v3d_CCompTableModule module("ser", kStoredActors);
    return module.Admit(buildTag);
}

class FrmSerTest : public FrmStateTest {
protected:
    FrmSerTest() { env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "ser", StoredModule, nullptr); }

    v3d_CUtilPtr<Stored> MakeStored(const char* name) {
        v3d_CUtilPtr<Stored> actor = new Stored;
        // An actor made with `new` has not passed through the factory, so its component type is
        // set by hand. It must match the table, since reading creates the copy by this name.
        actor->SetCompType("ser.stored", v3d_CompBuildKey);
        actor->SetEnv(env.Get());
        actor->SetName(name);
        return actor;
    }
};

// Only the level and lamp are written directly. Bulb is reached as lamp's child, and room as the
// scope that both actors hold.
TEST_F(FrmSerTest, TreeWithScopeNamesAndCyclicWeakReferencesComesBackWhole) {
    v3d_CUtilPtr<v3d_CFrmAdmin> level = new v3d_CFrmAdmin;
    level->SetEnv(env.Get());
    level->SetName("level");
    v3d_CUtilPtr<v3d_CFrmAdmin> room = new v3d_CFrmAdmin;
    room->SetEnv(env.Get());
    room->SetName("room");
    room->SetParent(level.Get());

    v3d_CUtilPtr<Stored> lamp = MakeStored("lamp.qlm|1,1");
    v3d_CUtilPtr<Stored> bulb = MakeStored("lamp.qlm|5,1");
    lamp->m_scope = room;
    bulb->m_scope = room;
    room->Register("cfg", lamp->m_entry, "lamp", lamp.Get());
    room->Register("cfg", bulb->m_entry, "bulb", bulb.Get());
    lamp->m_child = bulb;
    lamp->m_peer = bulb.Get();
    bulb->m_peer = lamp.Get();  // a cycle through weak references
    lamp->m_pos = {1, -2, 3.5f};
    lamp->m_rot = {0.5f, 0.25f, 0.125f, 2};
    lamp->m_place = {{7, 8, 9}, {0, 1, 0, 0}};
    lamp->m_text = "warm";
    // The two actors get different states, so a mix-up between them on reading would show.
    lamp->SetActorState(v3d_FrmActorState::Active);
    bulb->SetActorState(v3d_FrmActorState::Recycle);
    // The level scope is held by its creator, outside the stored tree: its content is stored where
    // the tree names it strong, here through a holder of its own.
    v3d_CUtilPtr<v3d_CFrmAdmin> levelHolder = level;

    Write([&](v3d_CCompSerCtx& ctx) {
        // The level goes in ahead of the tree whose scope names it as parent, and the reading side
        // keeps that order.
        v3d_CompSerSubAdmin(ctx, "store", levelHolder, true);
        // The call also fills its argument when reading, so it needs a variable of exactly this
        // pointer type; lamp is a pointer to `Stored`.
        v3d_FrmActorPtr root = lamp;
        v3d_FrmSerActor(ctx, "store", root);
    });
    ASSERT_EQ(rec.ErrorCount(), 0);

    v3d_FrmActorPtr read;
    // A scope does not keep its parent alive, so the new level needs a holder of its own or room's
    // copy would lose its parent.
    v3d_CUtilPtr<v3d_CFrmAdmin> levelRead;
    Read([&](v3d_CCompSerCtx& ctx) {
        v3d_CompSerSubAdmin(ctx, "load", levelRead, true);
        v3d_FrmSerActor(ctx, "load", read);
    });
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* lamp2 = dynamic_cast<Stored*>(read.Get());
    ASSERT_NE(lamp2, nullptr);
    // A different address shows that a new actor was created and the living original was not
    // handed back.
    ASSERT_NE(lamp2, lamp.Get());
    Stored* bulb2 = lamp2->m_child.Get();
    ASSERT_NE(bulb2, nullptr);

    EXPECT_EQ(lamp2->GetName(), "lamp.qlm|1,1");
    EXPECT_EQ(lamp2->GetEnv(), env.Get());
    EXPECT_EQ(lamp2->GetTypeName(), "ser.stored");
    EXPECT_EQ(lamp2->GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(bulb2->GetActorState(), v3d_FrmActorState::Recycle);
    // The weak references must lead to the new pair, not to the originals, which are still alive.
    EXPECT_EQ(lamp2->m_peer.Get(), bulb2);
    EXPECT_EQ(bulb2->m_peer.Get(), lamp2);
    EXPECT_EQ(lamp2->m_pos, (v3d_FrmVec3f{1, -2, 3.5f}));
    EXPECT_EQ(lamp2->m_rot.x, 0.5f);
    // The stored quaternion is not of unit length, so a w of exactly 2 also shows that reading
    // does not normalise it.
    EXPECT_EQ(lamp2->m_rot.w, 2.0f);
    EXPECT_EQ(lamp2->m_place.t, (v3d_FrmVec3f{7, 8, 9}));
    EXPECT_EQ(lamp2->m_place.q.y, 1.0f);
    EXPECT_EQ(lamp2->m_text, "warm");

    // One new scope, shared, with both names registered again and its parent restored.
    v3d_CFrmAdmin* room2 = lamp2->m_scope.Get();
    ASSERT_NE(room2, nullptr);
    EXPECT_NE(room2, room.Get());
    // Both actors held one scope before, so they must share one afterwards, not get a copy each.
    EXPECT_EQ(bulb2->m_scope.Get(), room2);
    EXPECT_EQ(room2->GetName(), "room");
    EXPECT_EQ(room2->GetEnv(), env.Get());
    EXPECT_EQ(room2->GetParent(), levelRead.Get());
    EXPECT_EQ(room2->FindActor("lamp"), lamp2);
    EXPECT_EQ(room2->FindActor("bulb"), bulb2);
    EXPECT_EQ(lamp2->m_entry.GetAdmin(), room2);
    EXPECT_EQ(room->FindActor("lamp"), lamp.Get()) << "the original stays as it was";

    // Writing the copy gives the same bytes.
    const std::vector<std::uint8_t> first(stream->GetData().begin(), stream->GetData().end());
    // The old bytes are already copied into `first`, so the stream can be replaced. The objects
    // written now lie at other addresses, so equal bytes show that no address gets into the
    // stream.
    stream = new v3d_CUtilMemStream(nullptr, "state", "state");
    Write([&](v3d_CCompSerCtx& ctx) {
        v3d_CompSerSubAdmin(ctx, "store", levelRead, true);
        v3d_FrmSerActor(ctx, "store", read);
    });
    const std::vector<std::uint8_t> second(stream->GetData().begin(), stream->GetData().end());
    EXPECT_EQ(first, second);
}

class RecordingOwner : public v3d_CFrmActorOwner {
public:
    void ActorStateChanged(v3d_CFrmActor* actor) override { seen.push_back(static_cast<int>(actor->GetActorState())); }
    std::vector<int> seen;
};

TEST_F(FrmSerTest, ReadingTheBaseReplacesNameAndStateAndTellsTheOwner) {
    v3d_CUtilPtr<Stored> source = MakeStored("door");
    source->SetActorState(v3d_FrmActorState::Destroy);
    // Calls the base part alone, so the stream holds no members of `Stored`, and the target must
    // read it with the same call.
    Write([&](v3d_CCompSerCtx& ctx) { source->SerializeBase(ctx, "ignored"); });

    v3d_CUtilPtr<Stored> target = MakeStored("other");
    RecordingOwner owner;
    target->SetOwner(&owner);
    // Setting the owner already reports the current state once. Clearing that leaves just what
    // reading causes.
    owner.seen.clear();
    Read([&](v3d_CCompSerCtx& ctx) { target->SerializeBase(ctx, "ignored"); });
    EXPECT_EQ(target->GetName(), "door");
    EXPECT_EQ(target->GetActorState(), v3d_FrmActorState::Destroy);
    // Destroy has the value 3, and reading it gives one notice, not one for each base field.
    EXPECT_EQ(owner.seen, std::vector<int>{3});
}

// The factory can create a `TestActor`, but the class has no way to store itself. The failure
// leaves `Write` as an exception and the handler hears nothing, which the error count of 0 at the
// end confirms.
TEST_F(FrmSerTest, ActorWithoutSerializeThrowsEvenWithAHandler) {
    v3d_FrmActorPtr plain = v3d_FrmCreateActor(env.Get(), "crate.qlm|2,2", "ser.plain", nullptr, nullptr);
    ASSERT_TRUE(plain);
    try {
        Write([&](v3d_CCompSerCtx& ctx) { v3d_FrmSerActor(ctx, "store", plain); });
        FAIL() << "no throw";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "frm/actor/frm_actor_.cannot_serialize");
        EXPECT_EQ(msg.FormatText(),
                  "store: Cannot serialize actor \"crate.qlm|2,2\" of type \"ser.plain\" / \"(anonymous "
                  "namespace)::TestActor\".");
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmSerTest, ObjectThatIsNoActorIsRefusedOnReading) {
    v3d_CUtilPtr<Thing> thing = new Thing;
    // Written through the general object function, since a `Thing` cannot be passed as an actor.
    // The factory knows its type, so the refusal comes from the type check on reading.
    Write([&](v3d_CCompSerCtx& ctx) { v3d_CompSerWriteObj(ctx, "store", thing.Get(), true); });
    try {
        Read([&](v3d_CCompSerCtx& ctx) { v3d_FrmSerReadActor(ctx, "load"); });
        FAIL() << "no throw";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "comp/core/comp_obj.factory.wrong_type");
        EXPECT_TRUE(msg.GetArg(1).IsEmpty());
    }
}

TEST_F(FrmSerTest, CheckGivenPassesWrittenAndKnownActorsOnly) {
    v3d_CUtilPtr<Stored> written = MakeStored("written");
    v3d_CUtilPtr<Stored> given = MakeStored("given");
    v3d_CUtilPtr<Stored> stranger = MakeStored("stranger");
    try {
        Write([&](v3d_CCompSerCtx& ctx) {
            // Given is made known to the context without being stored through the actor call,
            // which is the second way to pass the check.
            v3d_CompSerKnownObj(ctx, "store", given.Get());
            v3d_FrmActorPtr root = written;
            v3d_FrmSerActor(ctx, "store", root);
            // Null, a written actor and a known actor pass in turn. The message below names
            // "stranger", which proves that the last call threw and none of these.
            v3d_FrmSerCheckGiven(ctx, "check", nullptr);
            v3d_FrmSerCheckGiven(ctx, "check", written.Get());
            v3d_FrmSerCheckGiven(ctx, "check", given.Get());
            v3d_FrmSerCheckGiven(ctx, "check", stranger.Get());
        });
        FAIL() << "no throw";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "frm/actor/frm_serutil.actor_not_given");
        EXPECT_EQ(msg.FormatText(),
                  "check: Referenced actor \"stranger\" of type \"(anonymous namespace)::Stored\" "
                  "is not a given actor.");
    }
}

TEST_F(FrmSerTest, RestoredRecordObeysTheRegistrationRules) {
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
    scope->SetEnv(env.Get());
    scope->SetName("room");
    v3d_CUtilPtr<Stored> door = MakeStored("door");
    door->m_scope = scope;
    scope->Register("cfg", door->m_entry, "door", door.Get());
    v3d_CFrmAdminEntry loose;  // a record that is registered nowhere comes back unregistered
    Write([&](v3d_CCompSerCtx& ctx) {
        v3d_FrmActorPtr root = door;
        v3d_FrmSerActor(ctx, "store", root);
        loose.Serialize(ctx, "loose");
        // Stores door's record a second time, outside its actor, so that reading meets the same
        // name in the same scope twice.
        door->m_entry.Serialize(ctx, "again");
    });

    v3d_FrmActorPtr read;
    v3d_CFrmAdminEntry looseRead;
    v3d_CFrmAdminEntry second;
    Read([&](v3d_CCompSerCtx& ctx) {
        v3d_FrmSerActor(ctx, "load", read);
        looseRead.Serialize(ctx, "loose");
        second.Serialize(ctx, "again");
    });
    EXPECT_FALSE(looseRead.IsRegistered());
    // Door's own record was read first and holds the name. This one is reported as a duplicate and
    // stays unregistered.
    EXPECT_FALSE(second.IsRegistered());
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_twice"});
    auto* door2 = dynamic_cast<Stored*>(read.Get());
    ASSERT_NE(door2, nullptr);
    // The refused duplicate has not displaced the first registration.
    EXPECT_EQ(door2->m_scope->FindActor("door"), door2);
}

}  // namespace
