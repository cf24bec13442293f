/*
 * Tests a delegate that holds a set of command names and answers HasCmd from that set, while calls
 * still go to its target. The storage tests run it through the inherited Write and Read, once
 * decoding the stream piece by piece to fix the order of the fields and once rebuilding whole
 * objects. For rebuilding, the small module "dk" is admitted to the environment's factory
 * dispatcher, and each stored object carries a matching type name.
 */
#include "frm/actor/deleg_kind_set.h"

#include <gtest/gtest.h>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm_fixture.h"
#include "slot_table.h"

namespace {

// A target that can be stored and built again; it writes nothing beyond the base part, which holds
// the name checked after loading.
class Plain : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};

constexpr v3d_CompTableEntry kKindActors[] = {
    v3d_CompEntry<Plain>("plain"),
    v3d_CompEntry<v3d_CFrmDelegKindSet>("kinds"),
};

v3d_CCompModuleEntry* KindModule(const char* buildTag) {
    static v3d_CCompTableModule module("dk", kKindActors);
    return module.Admit(buildTag);
}

class FrmDelegKindSetTest : public FrmStateTest {
protected:
    FrmDelegKindSetTest() {
        // Loading creates objects by type name through this dispatcher, so the module has to be
        // admitted before the first Read.
        env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "dk", KindModule, nullptr);
        kinds->SetName("kinds");
        kinds->SetEnv(env.Get());
        // The object comes from new and not from the factory, so its type name is set by hand. It
        // joins the module and the table entry: "dk" and "kinds" give "dk.kinds".
        kinds->SetCompType("dk.kinds", v3d_CompBuildKey);
        kinds->SetTarget(target.Get());
    }

    v3d_FrmActorPtr MakePlain(const char* name) {
        v3d_FrmActorPtr actor = new Plain;
        actor->SetCompType("dk.plain", v3d_CompBuildKey);
        actor->SetEnv(env.Get());
        actor->SetName(name);
        return actor;
    }

    v3d_CUtilPtr<v3d_CFrmDelegKindSet> kinds = new v3d_CFrmDelegKindSet;
    v3d_CUtilPtr<SlotRecorder> target = new SlotRecorder;
};

std::vector<std::string> Texts(const v3d_CUtilSet<v3d_CUtilStr>& set) {
    std::vector<std::string> out;
    for (const v3d_CUtilStr& s : set) out.emplace_back(s.View());
    return out;
}

TEST_F(FrmDelegKindSetTest, HasCmdAnswersTheKindsAloneAndCallsStillGoToTheTarget) {
    // The result tells whether the kind was there before: false for the first insertion, true for
    // the second.
    EXPECT_FALSE(kinds->AddKind("touch"));
    EXPECT_TRUE(kinds->AddKind("touch")) << "no duplicate";
    EXPECT_TRUE(kinds->HasCmd("touch"));
    EXPECT_FALSE(kinds->HasCmd("look"));
    EXPECT_FALSE(kinds->HasCmd("Touch"));

    kinds->SetTarget(nullptr);
    kinds->SetEnabled(false);
    EXPECT_TRUE(kinds->HasCmd("touch")) << "neither the target nor the flag decide";
    EXPECT_FALSE(kinds->RemoveKind("look"));
    // One removal is enough although "touch" was added twice.
    EXPECT_TRUE(kinds->RemoveKind("touch"));
    EXPECT_FALSE(kinds->HasCmd("touch"));

    kinds->SetEnabled(true);
    kinds->SetTarget(target.Get());
    kinds->call("watcher", nullptr, "touch");
    // "touch" is no longer a kind at this point and the call still arrives, with the delegate's
    // name in place of "watcher".
    EXPECT_EQ(target->calls, std::vector<std::string>{"call kinds null touch"});
}

// The delegate part comes first (the actor base, target, local target, enabled, quiet), then the kinds.
TEST_F(FrmDelegKindSetTest, StoresTheDelegatePartThenTheKinds) {
    kinds->SetTarget(nullptr);
    kinds->SetEnabled(false);
    kinds->SetQuietNoTarget(true);
    kinds->AddKind("touch");
    kinds->AddKind("look");
    kinds->SetActorState(v3d_FrmActorState::Active);
    Write([&](v3d_CCompSerCtx& ctx) { kinds->Serialize(ctx, "store"); });

    v3d_CFrmActor base;
    v3d_FrmActorPtr readTarget, readLocal;
    // Both flags start as the opposite of what was stored, so a value that is not read shows up.
    bool enabled = true, quiet = false;
    v3d_CUtilSet<v3d_CUtilStr> set;
    Read([&](v3d_CCompSerCtx& ctx) {
        base.SerializeBase(ctx, "load");
        readTarget = v3d_FrmSerReadActor(ctx, "load");
        readLocal = v3d_FrmSerReadActor(ctx, "load");
        enabled = v3d_CompSerReadBool(ctx, "load");
        quiet = v3d_CompSerReadBool(ctx, "load");
        v3d_CompSerReadStrSet(ctx, "load", set);
    });
    EXPECT_EQ(base.GetName(), "kinds");
    EXPECT_EQ(base.GetActorState(), v3d_FrmActorState::Active);
    EXPECT_EQ(readTarget, nullptr);
    EXPECT_EQ(readLocal, nullptr);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(quiet);
    // The kinds come out sorted, not in the order they were added.
    EXPECT_EQ(Texts(set), (std::vector<std::string>{"look", "touch"}));
    EXPECT_EQ(stream->GetRemain(), 0);
}

TEST_F(FrmDelegKindSetTest, ComesBackWithItsTargetsFlagsAndKinds) {
    v3d_FrmActorPtr door = MakePlain("door");
    v3d_FrmActorPtr room = MakePlain("room");
    kinds->SetTarget(door.Get());
    kinds->SetLocalTarget(room.Get());
    kinds->SetEnabled(false);
    kinds->SetQuietNoTarget(true);
    kinds->AddKind("touch");
    Write([&](v3d_CCompSerCtx& ctx) {
        v3d_FrmActorPtr root = kinds;
        // The delegate does not own its targets, so door and room are stored as counted pointers
        // of their own; after loading, door2 and room2 keep them alive.
        v3d_CompSer(ctx, "store", door, room, root);
    });
    ASSERT_EQ(rec.ErrorCount(), 0);

    v3d_FrmActorPtr door2, room2, root2;
    Read([&](v3d_CCompSerCtx& ctx) { v3d_CompSer(ctx, "load", door2, room2, root2); });
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto* kinds2 = dynamic_cast<v3d_CFrmDelegKindSet*>(root2.Get());
    ASSERT_NE(kinds2, nullptr);
    ASSERT_NE(kinds2, kinds.Get());
    EXPECT_EQ(kinds2->GetName(), "kinds");
    EXPECT_EQ(kinds2->GetTarget(), door2.Get());
    EXPECT_EQ(kinds2->GetLocalTarget(), room2.Get());
    EXPECT_EQ(door2->GetName(), "door");
    EXPECT_FALSE(kinds2->IsEnabled());
    EXPECT_TRUE(kinds2->IsQuietNoTarget());
    EXPECT_EQ(Texts(kinds2->GetKinds()), std::vector<std::string>{"touch"});
}

}  // namespace
