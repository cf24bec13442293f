/*
 * Exercises the actor base class: its command slots, the notices to an owner, weak references and
 * the scoped hold. `AllSlots` pairs the signature text of each slot with a lambda that calls it,
 * so one loop can check both the report and the zero answer. A report goes to the environment's
 * handler, where the fixture records it in `rec`, and is thrown if there is no environment or no
 * handler. Other tests use a derived actor, a recording owner and counters of destroyed actors.
 */
#include "frm/actor/actor.h"

#include <functional>
#include <string>
#include <vector>

#include "frm/actor/admin.h"
#include "frm/actor/env.h"
#include "frm/actor/frm_fixture.h"

namespace {

// Compares exactly, without a tolerance: negative zero passes, NaN does not, and an empty span
// counts as zero. The span does not own its values; temporaries passed by the callers live until
// the call has returned.
bool IsZero(std::span<const float> values) {
    for (float v : values) {
        if (v != 0.0f) return false;
    }
    return true;
}

// One call of each base slot and whether its answer is the zero of its type, with the signature text
// that its report must carry, letter for letter as the system's messages give it.
struct SlotCase {
    const char* signature;
    // Takes the actor to call and then the sender, and gives true if the answer was zero or the
    // slot returns nothing.
    std::function<bool(v3d_CFrmActor&, v3d_CFrmActor*)> callIsZero;
};

std::vector<SlotCase> AllSlots() {
    // Static, so the lambdas can use it without capturing it and it still exists when they run.
    // The info and the command are locals, and `[=]` copies them into each lambda that names them.
    static v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    const v3d_CUtilStr info("caller|1,2");
    const v3d_CFrmCmd cmd = "open";
    return {
        {"int intCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.intCall(info, s, cmd) == 0; }},
        {"float floatCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.floatCall(info, s, cmd) == 0.0f; }},
        {"str strCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.strCall(info, s, cmd).IsEmpty(); }},
        {"chunk chunkCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.chunkCall(info, s, cmd) == nullptr; }},
        {"vec3f vec3fCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             // The components are gathered in a vector because `IsZero` needs its floats side by
             // side.
             const v3d_FrmVec3f v = a.vec3fCall(info, s, cmd);
             return IsZero(std::vector<float>{v.x, v.y, v.z});
         }},
        {"mat3x3f mat3x3fCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return IsZero(a.mat3x3fCall(info, s, cmd).m); }},
        {"quatf quatfCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             // Zero here means all four components, w included. The identity rotation, with w = 1,
             // would fail.
             const v3d_FrmQuatf q = a.quatfCall(info, s, cmd);
             return IsZero(std::vector<float>{q.x, q.y, q.z, q.w});
         }},
        {"translQuatf translquatfCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             // Checks seven floats, three of the translation and four of the rotation, so an
             // identity transform would fail here too.
             const v3d_FrmTranslQuatf t = a.translquatfCall(info, s, cmd);
             return IsZero(std::vector<float>{t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w});
         }},
        {"vec4f vec4fCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             const v3d_FrmVec4f v = a.vec4fCall(info, s, cmd);
             return IsZero(std::vector<float>{v.x, v.y, v.z, v.w});
         }},
        {"mat4x4f mat4x4fCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return IsZero(a.mat4x4fCall(info, s, cmd).m); }},
        {"actor actorCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.actorCall(info, s, cmd) == nullptr; }},
        {"actor actorCallAdmin( str info, actor sender, str cmd, admin adm )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             // This slot takes a scope as an extra argument. An empty one without name or
             // environment will do, because the base is expected to answer null whatever it is
             // given.
             v3d_CFrmAdmin scope;
             return a.actorCallAdmin(info, s, cmd, &scope) == nullptr;
         }},
        {"obj objCall( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.objCall(info, s, cmd) == nullptr; }},
        {"void call( str info, actor sender, str cmd )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.call(info, s, cmd), true; }},
        {"void callInt( str info, actor sender, str cmd, int param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callInt(info, s, cmd, 7), true; }},
        {"void callIntInt( str info, actor sender, str cmd, int param1, int param2 )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callIntInt(info, s, cmd, 7, 8), true; }},
        {"void callFloat( str info, actor sender, str cmd, float param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callFloat(info, s, cmd, 0.5f), true; }},
        {"void callStr( str info, actor sender, str cmd, str param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callStr(info, s, cmd, "text"), true; }},
        {"void callChunk( str info, actor sender, str cmd, chunk param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callChunk(info, s, cmd, chunk.Get()), true; }},
        {"void callVec3f( str info, actor sender, str cmd, vec3f param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             // A slot that returns nothing has no answer to test. The comma operator makes the
             // call first and then yields true, so for these slots the check lies in the report
             // alone.
             return a.callVec3f(info, s, cmd, {1, 2, 3}), true;
         }},
        {"void callMat3x3f( str info, actor sender, str cmd, mat3x3f param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             return a.callMat3x3f(info, s, cmd, v3d_FrmMat3x3f::Identity()), true;
         }},
        {"void callQuatf( str info, actor sender, str cmd, quatf param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callQuatf(info, s, cmd, v3d_FrmQuatf::Identity()), true; }},
        {"void callTranslquatf( str info, actor sender, str cmd, translquatf param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             return a.callTranslquatf(info, s, cmd, v3d_FrmTranslQuatf::Identity()), true;
         }},
        {"void callVec4f( str info, actor sender, str cmd, vec4f param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             return a.callVec4f(info, s, cmd, {1, 2, 3, 4}), true;
         }},
        {"void callMat4x4f( str info, actor sender, str cmd, mat4x4f param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) {
             return a.callMat4x4f(info, s, cmd, v3d_FrmMat4x4f::Identity()), true;
         }},
        {"void callActor( str info, actor sender, str cmd, actor param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callActor(info, s, cmd, s), true; }},
        {"void callObj( str info, actor sender, str cmd, obj param )",
         [=](v3d_CFrmActor& a, v3d_CFrmActor* s) { return a.callObj(info, s, cmd, s), true; }},
    };
}

using FrmActorTest = FrmTest;

TEST_F(FrmActorTest, EveryBaseSlotReportsItsOwnSignatureAndAnswersZero) {
    v3d_CFrmActor actor;
    actor.SetEnv(env.Get());
    actor.SetName("door");
    // The sender has no environment. The report must still be recorded, because it goes through
    // the environment of the called actor.
    v3d_CFrmActor sender;
    const std::vector<SlotCase> slots = AllSlots();
    // There are 13 slots with an answer and 14 without. The fixed count catches an entry lost from
    // the table, which the loop alone would pass over.
    ASSERT_EQ(slots.size(), 27u);
    for (const SlotCase& slot : slots) {
        // Cleared for each slot, so that the count of 1 below belongs to this call and index 0 is
        // its report.
        rec.errors.clear();
        EXPECT_TRUE(slot.callIsZero(actor, &sender)) << slot.signature;
        // An assertion that ends the test, since the next line would otherwise read the first
        // element of an empty list.
        ASSERT_EQ(rec.ErrorCount(), 1) << slot.signature;
        const v3d_CUtilMsg& msg = rec.errors[0].msg;
        EXPECT_EQ(msg.m_Code, "frm/actor/frm_actor_.unknown_cmd");
        // Argument 1 is the actor's name, 2 the signature and 3 the command; the next test checks
        // the other two.
        EXPECT_EQ(msg.GetArg(2), slot.signature);
        EXPECT_EQ(msg.FormatText(), std::string("caller|1,2: Function \"") + slot.signature +
                                        "\" of actor \"door\" does not understand the command \"open\". ");
    }
}

TEST_F(FrmActorTest, UnknownCommandWithoutEnvironmentIsThrown) {
    v3d_CFrmActor actor;
    actor.SetName("loose");
    try {
        // With no environment there is nowhere to report to, so the message itself arrives as the
        // exception. A null sender is accepted.
        actor.call("here", nullptr, "jump");
        FAIL() << "no throw";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "frm/actor/frm_actor_.unknown_cmd");
        EXPECT_EQ(msg.GetArg(1), "loose");
        EXPECT_EQ(msg.GetArg(3), "jump");
    }
    // An environment without handler throws too; information goes nowhere.
    actor.SetEnv(new v3d_CFrmEnv);
    EXPECT_THROW(actor.intCall("here", nullptr, "jump"), v3d_CUtilMsg);
    EXPECT_NO_THROW(actor.ReportInfo(v3d_CUtilMsg("k", "t")));
}

// An actor that answers a few commands and hands every other one to the base.
class Door : public v3d_CFrmActor {
public:
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        // Counts and leaves in one statement, so a command that is understood does not reach the
        // base and causes no report.
        if (cmd == "open") return void(++opened);
        // The base call comes after all known commands. Without it an unknown command would vanish
        // silently.
        v3d_CFrmActor::call(info, sender, cmd);
    }
    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "get_opened") return opened;
        return v3d_CFrmActor::intCall(info, sender, cmd);
    }
    int opened = 0;
};

TEST_F(FrmActorTest, DerivedActorAnswersItsCommandsAndPassesTheRestOn) {
    Door door;
    door.SetEnv(env.Get());
    door.call("i", nullptr, "open");
    // Sends the same command from a string object instead of a literal; both must match, which
    // gives the count of 2 below.
    door.call("i", nullptr, v3d_CUtilStr("open"));
    EXPECT_EQ(door.intCall("i", nullptr, "get_opened"), 2);
    EXPECT_EQ(rec.ErrorCount(), 0);
    // Commands are compared with case, so "Open" is unknown and the counter stays as it is.
    door.call("i", nullptr, "Open");
    // "opened" is not a command either. The 0 is the base's answer, not the counter, which stands
    // at 2.
    EXPECT_EQ(door.intCall("i", nullptr, "opened"), 0);
    EXPECT_EQ(Codes(),
              (std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd", "frm/actor/frm_actor_.unknown_cmd"}));
}

class RecordingOwner : public v3d_CFrmActorOwner {
public:
    // Reads the state from the actor during the call, so the list also shows that the new state is
    // already set when the owner is told.
    void ActorStateChanged(v3d_CFrmActor* actor) override { seen.push_back(static_cast<int>(actor->GetActorState())); }
    std::vector<int> seen;
};

TEST_F(FrmActorTest, OwnerHearsEachChangeOnceAndTheStateOnSetOwner) {
    TestActor actor;
    RecordingOwner owner;
    actor.SetActorState(v3d_FrmActorState::Active);  // no owner yet: nobody to tell
    actor.SetOwner(&owner);
    // The owner is told the current state as soon as it is set, here Active with the value 1,
    // although that state was set earlier.
    EXPECT_EQ(owner.seen, std::vector<int>{1});
    EXPECT_EQ(actor.events, std::vector<std::string>{"owner_set"});
    // Setting the same state again tells nobody. From {1}, Active adds nothing, Recycle adds 2,
    // Destroy adds 3, and the second Destroy adds nothing.
    actor.SetActorState(v3d_FrmActorState::Active);
    actor.SetActorState(v3d_FrmActorState::Recycle);
    actor.SetActorState(v3d_FrmActorState::Destroy);
    actor.SetActorState(v3d_FrmActorState::Destroy);
    EXPECT_EQ(owner.seen, (std::vector<int>{1, 2, 3}));
    // Removing the owner still raises the actor's own "owner_set" event, hence two events at the
    // end, but the former owner gets no further notice.
    actor.SetOwner(nullptr);
    actor.SetActorState(v3d_FrmActorState::Deactive);
    EXPECT_EQ(owner.seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(actor.events, (std::vector<std::string>{"owner_set", "owner_set"}));
}

TEST_F(FrmActorTest, DyingActorClearsItsEyesAndNamesNullAsEmpty) {
    v3d_CUtilEye<v3d_CFrmActor> eye;
    {
        v3d_CUtilPtr<TestActor> actor = new TestActor;
        // The eye watches without counting as a reference, so the actor dies at the end of this
        // block, when its one pointer goes.
        eye = actor.Get();
        EXPECT_EQ(eye.Get(), actor.Get());
    }
    EXPECT_EQ(ActorLives::destroyed, 1);
    EXPECT_EQ(eye.Get(), nullptr);
    EXPECT_TRUE(v3d_FrmGetActorName(nullptr).IsEmpty());
}

TEST_F(FrmActorTest, HoldKeepsACountedActorAliveAndLeavesAnUncountedOneAlone) {
    auto* counted = new TestActor;
    {
        // Takes the first reference to the actor. The hold adds a second, so after `Reset` one is
        // left, and the actor dies only when the hold ends with the block.
        v3d_CUtilPtr<TestActor> owner = counted;
        v3d_CFrmActorHold hold(counted);
        owner.Reset();  // the last outside reference goes during the call
        EXPECT_EQ(ActorLives::destroyed, 0);
        EXPECT_EQ(hold->GetRefCount(), 1);
    }
    EXPECT_EQ(ActorLives::destroyed, 1);

    // Nothing owns this actor by reference, so its count is 0. If the hold took a reference and
    // gave it back, the count would fall to 0 again and the actor would be deleted although it
    // lives on the stack.
    TestActor onStack;
    { v3d_CFrmActorHold hold(&onStack); }
    EXPECT_EQ(ActorLives::destroyed, 1);
    EXPECT_EQ(onStack.GetRefCount(), 0);
    // A hold on null is allowed and tests as false.
    v3d_CFrmActorHold none(nullptr);
    EXPECT_FALSE(none);
}

}  // namespace
